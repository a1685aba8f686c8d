/*
 * Decides whether a favourites source can be shown, from the device connection and the device's
 * list of installed apps. A check answers at once from a list already held and refreshes it in the
 * background; with no list it waits for a refresh, up to a limit. Concurrent refreshes share one
 * flight kept in State. The coroutines work on a shared copy of State and not on the service, so
 * they may finish after the service is gone.
 */
#include "features/unified_favorites/device_favorite_availability_service.h"

#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/streaming_apps_response.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QElapsedTimer>

#include <QCoro/QCoroTimer>

DeviceFavoriteAvailabilityService::DeviceFavoriteAvailabilityService(MdnsDeviceProvider *provider)
    : m_state(std::make_shared<State>())
{
    m_state->provider = provider;
}

// Names are trimmed and lower-cased before matching, so the patterns below must be lower case. An
// app that matches but is not installed does not end the search.
FavoriteAvailability DeviceFavoriteAvailabilityService::fromApps(FavoriteSource source, const StreamingAppsResponse &apps)
{
    QString shownName;
    std::function<bool(const QString &)> matches;
    // Each source either sets matches or returns here. A source left out would reach the loop with
    // an empty std::function, and calling that throws.
    switch (source) {
    case FavoriteSource::netease:
        shownName = QStringLiteral("网易云音乐");
        matches = [](const QString &n) { return n.contains(QStringLiteral("网易云")) || n.contains(QLatin1String("netease")); };
        break;
    case FavoriteSource::appleMusic:
        shownName = QStringLiteral("Apple Music");
        // The spaced name must match whole: " Apple Music " passes after trimming, while "Apple
        // Music Classical" does not.
        matches = [](const QString &n) { return n == QLatin1String("apple music") || n.contains(QLatin1String("applemusic")); };
        break;
    case FavoriteSource::kugou:
        shownName = QStringLiteral("KUGOU HiFi");
        matches = [](const QString &n) { return n.contains(QLatin1String("kugou")) || n.contains(QStringLiteral("酷狗")); };
        break;
    case FavoriteSource::local:
    case FavoriteSource::recent:
        return {FavoriteAvailabilityStatus::available, QString()};
    }
    // Only the maker's music apps count; the other groups are not looked at.
    for (const StreamingApp &app : apps.vlmMusicApp)
        if (app.isInstalled() && matches(app.appName.trimmed().toLower()))
            return {FavoriteAvailabilityStatus::available, QString()};
    return {FavoriteAvailabilityStatus::uninstalled, shownName + QStringLiteral("尚未安装")};
}

QCoro::Task<bool> DeviceFavoriteAvailabilityService::_refreshApps(std::shared_ptr<State> state)
{
    // One refresh at a time: a caller that comes while one runs waits for that one.
    std::shared_ptr<AsyncOnce> flight = state->flight;
    if (!flight) {
        flight = std::make_shared<AsyncOnce>();
        state->flight = flight;
    }
    // Becomes null if the provider is destroyed, so the closure can test it before use. Both uses
    // of the capture come before the await; the code after it needs only ok.
    QPointer<MdnsDeviceProvider> provider = state->provider;
    bool failed = false;
    const std::function<QCoro::Task<>()> refresh = [provider]() -> QCoro::Task<> {
        if (!provider)
            throw std::runtime_error("device provider gone");
        // The flight's task carries no value, so a false answer is turned into an exception to
        // reach the catch below.
        const bool ok = co_await provider->remoteCommands().getStreamingAppsLibrary();
        if (!ok)
            throw std::runtime_error("streaming apps not read");
    };
    QCoro::Task<> refreshing = flight->run(refresh);
    try {
        co_await std::move(refreshing);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("DeviceFavoriteAvailabilityService: 刷新应用列表失败: ") + errorText(error));
        failed = true;
    }
    // Clear only the flight this caller waited on. Say A and B share one flight: A clears it, C
    // starts another, and B, resuming last, must leave C's in place.
    if (state->flight == flight)
        state->flight.reset();
    co_return !failed;
}

// Gives false both for a failed refresh and for one that has not answered in time. The result slot
// is shared because the detached refresh may write to it after this coroutine has ended.
QCoro::Task<bool> DeviceFavoriteAvailabilityService::_refreshBounded(std::shared_ptr<State> state)
{
    // The refresh keeps running past the limit; only this caller stops waiting.
    auto done = std::make_shared<std::optional<bool>>();
    // Takes its data as parameters, which are copied into the coroutine frame; captures would die
    // with this local lambda while the detached refresh still ran.
    auto refresh = [](std::shared_ptr<State> shared, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        const bool ok = co_await _refreshApps(shared);
        *out = ok;
    };
    runDetached(refresh(state, done), QStringLiteral("DeviceFavoriteAvailabilityService refresh"));
    QElapsedTimer clock;
    clock.start();
    // The slot is tested before each sleep, so a refresh that is already done costs no wait. The
    // limit is checked every 20 ms or so: a test passed at 7990 ms ends the wait near 8010.
    while (!done->has_value() && clock.elapsed() < kRefreshTimeout.count())
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return done->value_or(false);
}

// The connection is tested before the source, so the library and the history are also reported as
// disconnected without a device.
QCoro::Task<FavoriteAvailability> DeviceFavoriteAvailabilityService::check(FavoriteSource source)
{
    std::shared_ptr<State> state = m_state;
    QPointer<MdnsDeviceProvider> provider = state->provider;
    if (!provider || !provider->isHttpMainPathUsable())
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::disconnected, QStringLiteral("请先连接设备")};
    if (source == FavoriteSource::local || source == FavoriteSource::recent)
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()};
    if (const std::optional<StreamingAppsResponse> &held = provider->remoteCommands().streamingAppsLibrary()) {
        // Worked out before the refresh starts, since held is a reference and the refresh may
        // replace the list. An app installed meanwhile therefore shows at a later check.
        const FavoriteAvailability answer = fromApps(source, *held);
        // A silent refresh keeps the held list fresh for the next asker.
        QCoro::connect(_refreshBounded(state), provider.data(), [](bool) {});
        co_return answer;
    }
    const bool ok = co_await _refreshBounded(state);
    // The provider may have gone during the wait, so it is tested again, and before it is
    // dereferenced.
    if (!provider || !ok || !provider->remoteCommands().streamingAppsLibrary())
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::error, QStringLiteral("暂时无法获取流媒体应用状态")};
    co_return fromApps(source, *provider->remoteCommands().streamingAppsLibrary());
}
