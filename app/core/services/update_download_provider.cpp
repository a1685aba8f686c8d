/*
 * Runs a one-time initialisation that any number of callers can share, and announces it through
 * signals. initialize() hands the work to an AsyncOnce, so _initialize() runs for the first caller
 * while the others wait for its end. The download state keeps its initial idle value, since no
 * code here changes it.
 */
#include "core/services/update_download_provider.h"

#include "core/services/app_update_service.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QDebug>

QString updateDownloadStateName(UpdateDownloadState state)
{
    switch (state) {
    case UpdateDownloadState::idle:
        return QStringLiteral("UpdateDownloadState.idle");
    case UpdateDownloadState::downloading:
        return QStringLiteral("UpdateDownloadState.downloading");
    case UpdateDownloadState::downloaded:
        return QStringLiteral("UpdateDownloadState.downloaded");
    case UpdateDownloadState::failed:
        break;
    }
    // The failed case leaves the switch to arrive here, as does a value outside the enumerators,
    // so every path returns a name.
    return QStringLiteral("UpdateDownloadState.failed");
}

UpdateDownloadProvider::UpdateDownloadProvider(QObject *parent)
    : QObject(parent)
    , m_init(new AsyncOnce(this))
{
    // Nothing is asked of it on the desktop; it exists for the life of the app.
    (void)AppUpdateService::instance();
}

UpdateDownloadProvider::~UpdateDownloadProvider() = default;

QCoro::Task<> UpdateDownloadProvider::initialize()
{
    // The body is a named local: the compiler mishandles closures made inside a co_await expression.
    std::function<QCoro::Task<>()> body = [this]() { return _initialize(); };
    co_await m_init->run(std::move(body));
}

QCoro::Task<> UpdateDownloadProvider::_initialize()
{
    // An exception from the preferences is logged and goes no further, so both signals still go
    // out and the object still counts as initialised.
    try {
        PreferencesUtils::instance().init();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[AppUpdate] 初始化后台下载 Provider 失败: ") + errorText(error);
    }
    if (!m_readyCompleted) {
        m_readyCompleted = true;
        Q_EMIT ready();
    }
    Q_EMIT changed();
    m_initialized = true;
    co_return;
}

QCoro::Task<bool> UpdateDownloadProvider::discardTrackedDownloadIfOutdated()
{
    co_await initialize();
    co_return false;
}

void UpdateDownloadProvider::dispose()
{
    // A null receiver and method match every connection of the named signal, whoever made it.
    // Other signals, such as destroyed(), stay connected.
    disconnect(this, &UpdateDownloadProvider::changed, nullptr, nullptr);
    disconnect(this, &UpdateDownloadProvider::ready, nullptr, nullptr);
}
