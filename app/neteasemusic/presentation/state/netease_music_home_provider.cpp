/*
 * Fills seven card lists and a radar title from the service, and publishes them through one
 * changed() signal at the end of a load. loadHomeData runs in two stages, first the sections and
 * then the profile that personalises the title, and checks after each stage that it is still the
 * current load. The two static helpers hold the decisions on the title and on whether the
 * catalogue counts as empty.
 */
#include "neteasemusic/presentation/state/netease_music_home_provider.h"

#include "core/utils/error_text.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <array>

NetEaseMusicHomeProvider::NetEaseMusicHomeProvider(QObject *parent)
    : QObject(parent)
    , m_service(new NetEaseMusicHomeService(this))
    , m_radarTitle(QStringLiteral("Radar Playlist"))
{
    m_load.reset(false);
}

NetEaseMusicHomeProvider::~NetEaseMusicHomeProvider() = default;

QString NetEaseMusicHomeProvider::radarTitleFor(const QString &nickname)
{
    const QString title = S::of().myPlaylistTitle();
    const QString name = nickname.trimmed();
    // The name is compared after trimming, so a nickname of spaces counts as blank and padding
    // around the default name does not hide it.
    if (name.isEmpty() || name == QLatin1String("NetEase Cloud Music User"))
        return title;
    return S::of().neteaseRadarTitleForNickname(name);
}

bool NetEaseMusicHomeProvider::hasServiceContent(const Cards &quickCards, std::initializer_list<const Cards *> sections)
{
    for (const Cards *section : sections) {
        if (!section->isEmpty())
            return true;
    }
    // The built-in quick entries open real lists but say nothing about the catalogue.
    const Cards builtIn = NetEaseMusicHomeService::_sampleQuickCards();
    return std::any_of(quickCards.begin(), quickCards.end(), [&](const NetEaseCard &card) { return !builtIn.contains(card); });
}

QCoro::Task<> NetEaseMusicHomeProvider::loadHomeData()
{
    const PagedLoader::Request request = m_load.startFirst();
    QPointer<NetEaseMusicHomeProvider> self(this);
    // self is tested before m_load is read, since m_load is gone once the provider is destroyed.
    const auto current = [&] { return self && !m_load.isStale(request); };
    // The neutral title stands until the profile arrives, so a reload that fails does not keep the
    // previous nickname.
    m_radarTitle = S::of().myPlaylistTitle();
    m_load.showLoading();
    // The cache has to be cleared before the getters below are called, or they could answer from
    // the previous load.
    m_service->clearHomeCache();
    Q_EMIT changed();
    // The seven getters share one read of the catalogue.
    std::array<QCoro::Task<ServiceResult<Cards>>, 7> reads{m_service->getQuickCards(), m_service->getRecommendPlaylists(), m_service->getHeartSongs(),
                                                           m_service->getArtists(),    m_service->getToplists(),           m_service->getAlbumCards(),
                                                           m_service->getRadarCards()};
    std::array<std::optional<ServiceResult<Cards>>, 7> results;
    // Every read is awaited, even after one has failed, and each result keeps the index of its
    // getter.
    for (size_t i = 0; i < reads.size(); ++i)
        results[i].emplace(co_await std::move(reads[i]));
    if (!current())
        co_return;
    std::optional<ServiceFailure> failure;
    // The first failure in getter order supplies the message; with any failure the stored sections
    // stay as they were.
    for (const std::optional<ServiceResult<Cards>> &result : results) {
        if (!*result) {
            failure = result->failure();
            break;
        }
    }
    if (!failure) {
        // The order must match the getters in reads, because results are copied across by index
        // alone.
        Cards *fields[] = {&m_quickCards, &m_recommendPlaylists, &m_heartSongs, &m_artists, &m_toplists, &m_albumCards, &m_radarCards};
        for (size_t i = 0; i < results.size(); ++i)
            *fields[i] = results[i]->value();
        const bool anyShown = hasServiceContent(m_quickCards, {&m_recommendPlaylists, &m_heartSongs, &m_artists, &m_toplists, &m_albumCards, &m_radarCards});
        // The new sections are already stored here. If the profile then fails, they stay in place
        // beside the error message.
        const ServiceResult<NetEaseMineProfile> profile = co_await m_service->getMineProfile();
        // The profile read is another suspension, so a newer load or destruction may have happened
        // since the first check.
        if (!current())
            co_return;
        if (!profile) {
            failure = profile.failure();
        } else {
            m_radarTitle = radarTitleFor(profile.value().nickname);
            if (!anyShown)
                m_load.setError(S::of().neteaseNoDisplayContentRetry());
        }
    }
    if (failure)
        m_load.setError(S::of().neteasePlaylistLoadFailed(failure->message));
    m_load.release(request);
    // Reached after success and failure alike, so a current load that failed still leaves the
    // loading state.
    m_load.showLoaded();
    Q_EMIT changed();
}

// Replaces the sections without asking the service for anything, and leaves the radar title as it
// was.
void NetEaseMusicHomeProvider::setSectionsForTesting(const Sections &sections)
{
    m_load.cancel(QString());
    m_quickCards = sections.quickCards;
    m_recommendPlaylists = sections.recommendPlaylists;
    m_heartSongs = sections.heartSongs;
    m_artists = sections.artists;
    m_toplists = sections.toplists;
    m_albumCards = sections.albumCards;
    m_radarCards = sections.radarCards;
    m_load.reset(false);
    Q_EMIT changed();
}
