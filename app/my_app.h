#pragma once

#include <QtWidgets/QWidget>

// The root element of the application.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
};
