#include "main.h"

#include "my_app.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

void appMain(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *root = new MyApp(view);
    layout->addWidget(root);
}
