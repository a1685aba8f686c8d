#pragma once

#include <QtCore/QObject>

// The app-wide favourites state. The root only creates and publishes it; the favourites
// screens fill it in.
class FavoriteProvider : public QObject {
    Q_OBJECT
public:
    explicit FavoriteProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

Q_SIGNALS:
    void changed();
};
