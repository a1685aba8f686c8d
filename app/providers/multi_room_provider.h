#pragma once

#include <QtCore/QObject>

// The multi-room group state of the device screens. It runs no timers yet, so dispose() only
// marks it released.
class MultiRoomProvider : public QObject {
    Q_OBJECT
public:
    explicit MultiRoomProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    bool m_disposed = false;
};
