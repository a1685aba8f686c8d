#pragma once

#include <QtCore/QObject>

// The full-screen remote's state. The root only creates and publishes it.
class RemoteControlProvider : public QObject {
    Q_OBJECT
public:
    explicit RemoteControlProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

Q_SIGNALS:
    void changed();
};
