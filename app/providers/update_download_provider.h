#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

// The app-update download state. The desktop build downloads nothing: an update opens the
// download page instead, so there is never a tracked download to refresh or discard.
class UpdateDownloadProvider : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownloadProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    QCoro::Task<> initialize()
    {
        m_initialized = true;
        co_return;
    }
    QCoro::Task<> refreshStatus() { co_return; }
    QCoro::Task<> discardTrackedDownloadIfOutdated() { co_return; }
    void dispose() { m_disposed = true; }

    bool isInitialized() const { return m_initialized; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    bool m_initialized = false;
    bool m_disposed = false;
};
