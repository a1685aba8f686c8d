#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The Home hub's streaming-app shortcuts. It follows the device key the root hands it; the
// app list itself comes with the Home screens.
class QuickAppsProvider : public QObject {
    Q_OBJECT
public:
    explicit QuickAppsProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    QCoro::Task<> initialize()
    {
        m_initialized = true;
        co_return;
    }
    // A changed key (trimmed, empty = none) resets the options and notifies.
    void setActiveDevice(const std::optional<QString> &key)
    {
        std::optional<QString> next;
        if (key && !key->trimmed().isEmpty())
            next = key->trimmed();
        if (!m_initialized || next == m_activeDeviceKey)
            return;
        m_activeDeviceKey = next;
        Q_EMIT changed();
    }
    void dispose() { m_disposed = true; }

    bool isInitialized() const { return m_initialized; }
    const std::optional<QString> &activeDeviceKey() const { return m_activeDeviceKey; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    bool m_initialized = false;
    bool m_disposed = false;
    std::optional<QString> m_activeDeviceKey;
};
