#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

// The sound-processing state of the connected player. Until the sound screens read the
// device's status, refresh() has nothing to adopt and answers false; clear() resets and notifies.
class SoundProcessingProvider : public QObject {
    Q_OBJECT
public:
    explicit SoundProcessingProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    QCoro::Task<bool> refresh()
    {
        ++m_refreshCount;
        co_return false;
    }
    void clear()
    {
        ++m_clearCount;
        Q_EMIT changed();
    }
    void dispose() { m_disposed = true; }

    int refreshCount() const { return m_refreshCount; }
    int clearCount() const { return m_clearCount; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    int m_refreshCount = 0;
    int m_clearCount = 0;
    bool m_disposed = false;
};
