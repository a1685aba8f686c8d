/*
 * Reads a profile, a summary and the player's quality setting together, and sends changes of that
 * setting to the player. Both coroutines emit changed() once their work has begun and again when
 * they settle, so a listener can reread the accessors on each signal. A load is kept or dropped
 * according to m_load, while a quality change has its own flag, so neither waits for the other.
 */
#include "neteasemusic/presentation/state/netease_mine_provider.h"

#include "core/utils/error_text.h"
#include "data/models/json_value_readers.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/data/services/netease_settled_task.h"

#include <QtCore/QPointer>

using Json = nlohmann::ordered_json;

NetEaseMineProvider::NetEaseMineProvider(QObject *parent)
    : QObject(parent)
    , m_service(new NetEaseMusicHomeService(this))
{
}

NetEaseMineProvider::~NetEaseMineProvider() = default;

QCoro::Task<> NetEaseMineProvider::loadMineData()
{
    const PagedLoader::Request request = m_load.startFirst();
    // The object can be destroyed while the coroutine is suspended, so members may be touched
    // after an await only once this pointer has been tested.
    QPointer<NetEaseMineProvider> self(this);
    m_load.setError(std::nullopt);
    Q_EMIT changed();
    // All three reads are created before the first await. QCoro tasks start at once, so they
    // overlap instead of queuing.
    auto profileRead = m_service->getMineProfile();
    auto summaryRead = m_service->getMineSummary();
    auto qualityRead = neteaseSettled(NetEaseDeviceCommands::instance().playbackQuality());
    const ServiceResult<NetEaseMineProfile> profile = co_await std::move(profileRead);
    const ServiceResult<NetEaseMineSummaryPayload> summary = co_await std::move(summaryRead);
    const NetEaseSettled<std::optional<Json>> quality = co_await std::move(qualityRead);
    // self is tested first because m_load lives inside the object. A superseded load leaves here
    // without storing or signalling.
    if (!self || !m_load.finish(request))
        co_return;
    if (!profile || !summary || quality.second) {
        // Only one message is shown when several reads fail: the profile's comes first, then the
        // summary's, then the player's.
        const QString failure = !profile ? profile.failure().message : !summary ? summary.failure().message : errorText(quality.second);
        m_load.setError(S::of().neteasePlaylistLoadFailed(failure));
    } else {
        m_profile = profile.value();
        m_summary = summary.value();
        const std::optional<Json> answer = *quality.first;
        // An answer that names no known preference keeps the old one, and an empty list below
        // likewise keeps the old choices.
        if (const auto preference = NetEasePlaybackQuality::fromResponse(answer))
            m_preference = *preference;
        const QList<NetEasePlaybackQualityPreference> supported = NetEasePlaybackQuality::supportedFromResponse(answer);
        if (!supported.isEmpty())
            m_supported = supported;
    }
    Q_EMIT changed();
}

QCoro::Task<bool> NetEaseMineProvider::setPlaybackQualityPreference(NetEasePlaybackQualityPreference preference)
{
    // This test precedes the support check, so asking for the current preference succeeds even if
    // m_supported lacks it.
    if (m_isUpdatingPlaybackQuality || preference == m_preference)
        co_return true;
    if (!m_supported.contains(preference))
        co_return false;
    QPointer<NetEaseMineProvider> self(this);
    m_isUpdatingPlaybackQuality = true;
    Q_EMIT changed();
    std::optional<Json> answer;
    try {
        answer = co_await NetEaseDeviceCommands::instance().setPlaybackQuality(NetEasePlaybackQuality::wireValue(preference));
    } catch (...) {
        // The flag must be cleared before rethrowing, or every later change would be ignored as
        // already in progress.
        if (self) {
            m_isUpdatingPlaybackQuality = false;
            Q_EMIT changed();
        }
        throw;
    }
    if (!self)
        co_return false;
    // Only the player's echo of the asked preference counts: a bare 200 leaves the old one.
    const QString code = answer && answer->is_object() && answer->contains("code") ? JsonValueReaders::textForm(answer->at("code")).trimmed() : QString();
    // An answer without a known preference compares unequal. Asking for dolby and getting code 200
    // with qualityKey "hires" is therefore refused.
    const bool accepted = (code == QLatin1String("1") || code == QLatin1String("200")) && NetEasePlaybackQuality::fromResponse(answer) == preference;
    if (accepted)
        m_preference = preference;
    m_isUpdatingPlaybackQuality = false;
    Q_EMIT changed();
    co_return accepted;
}
