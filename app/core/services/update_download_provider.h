#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

class AsyncOnce;

enum class UpdateDownloadState { idle, downloading, downloaded, failed };

// "UpdateDownloadState.idle" and so on.
QString updateDownloadStateName(UpdateDownloadState state);

// The app-update download state shared by every screen. On the desktop no download is
// tracked: the state stays idle and the object only initialises itself.
class UpdateDownloadProvider : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownloadProvider(QObject *parent = nullptr);
    ~UpdateDownloadProvider() override;

    UpdateDownloadState state() const { return m_state; }
    bool isInitialized() const { return m_initialized; }

    // The same initialisation for every call; later calls wait for the first.
    QCoro::Task<> initialize();
    // No tracked download exists on the desktop: false after initialisation.
    QCoro::Task<bool> discardTrackedDownloadIfOutdated();
    void dispose();

Q_SIGNALS:
    void changed();
    // Completed once, by the first initialisation.
    void ready();

private:
    QCoro::Task<> _initialize();

    UpdateDownloadState m_state = UpdateDownloadState::idle;
    bool m_initialized = false;
    bool m_readyCompleted = false;
    AsyncOnce *m_init = nullptr;
};
