#include "my_app.h"

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyApp"));
    setFocusPolicy(Qt::StrongFocus);
}
