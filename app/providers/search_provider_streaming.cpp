// The outside-service lanes of the search engine: Kugou HiFi, NetEase and Apple Music songs,
// albums and artists. Each lane decides for itself whether its service can be asked and ends
// with the empty list on any failure; the engine drops the list of a search it has left.

#include "providers/search_provider.h"
#include "providers/search_streaming_support.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/data/services/apple_music_service.h"
#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/optional_text.h"
#include "data/models/json_value_readers.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_music_home_service.h"

#include <QtCore/QPointer>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kKugouPageSize = 20;
constexpr int kNeteaseLimit = 20;
constexpr int kAppleCatalogLimit = 20;
const QString kUnknownSong = QStringLiteral("Unknown Song");
const QString kKugouSongPath = QStringLiteral("external_com.velmora.kugouhifi:");
const QString kAppleSongPath = QStringLiteral("applemusic:song:");
const QString kAppleSourcePlatform = QStringLiteral("com.velmora.vlmapplemusic");

std::optional<qint64> integerOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> positiveOrNone(qint64 value) { return value >= 1 ? std::optional<qint64>(value) : std::nullopt; }

QString lowerTrimmed(const Json &value) { return QString::fromStdString(value.get<std::string>()).trimmed().toLower(); }

bool isTrueText(const Json &value)
{
    const QString text = lowerTrimmed(value);
    return text == QLatin1String("1") || text == QLatin1String("true");
}

const Json *firstMember(const Json &map, const char *key, const char *other)
{
    const Json *value = StrictJson::present(map, key);
    return value ? value : StrictJson::present(map, other);
}

struct AppleCatalogFlight {
    AsyncOnce done;
    AppleMusicSearchPayload result;
};

// The service a lane asks, made on its first use.
template <class Service>
std::shared_ptr<Service> madeOnce(std::shared_ptr<Service> &service)
{
    if (!service)
        service = std::make_shared<Service>();
    return service;
}

} // namespace

MusicModel mapAppleCatalogTrackToSearchMusic(const AppleMusicTrack &track)
{
    const std::optional<QString> id = trimmedNonBlank(track.resolvedSongId());
    const std::optional<QString> title = trimmedNonBlank(track.title);
    const std::optional<QString> artist = trimmedNonBlank(track.artistName);
    const std::optional<QString> cover = trimmedNonBlank(track.artworkUrl);
    MusicModel::Builder song(title.value_or(kUnknownSong), id ? kAppleSongPath + *id : QString());
    song.set(MusicModel::Text::musicId, id)
        .set(MusicModel::Text::title, title)
        .set(MusicModel::Text::artist, artist)
        .set(MusicModel::Text::album, trimmedNonBlank(track.albumName))
        .set(MusicModel::Text::coverArt, cover)
        .set(MusicModel::Int::duration, positiveOrNone(track.durationMs))
        .set(MusicModel::Int::trackId, integerOrNone(id))
        .set(MusicModel::Text::sourcePlatform, kAppleSourcePlatform)
        .set(MusicModel::Text::sourceId, id.value_or(QString()))
        .set(MusicModel::Text::sourceCategory, QStringLiteral("song"))
        .set(MusicModel::Text::sourceTitle, title.value_or(QString()))
        .set(MusicModel::Text::sourceSubtitle, artist.value_or(QString()))
        .set(MusicModel::Text::sourceCoverUrl, cover.value_or(QString()))
        .set(MusicModel::Text::platformURL, track.targetUrl.trimmed());
    return song.build();
}

bool isAppleCatalogTrackSearchable(const AppleMusicTrack &track)
{
    if (track.resolvedSongId().trimmed().isEmpty())
        return false;
    return !track.playabilityKnown || (track.isPlayable && track.hasPlayParameters);
}

MusicModel SearchProvider::_mapKugouSearchSongToMusicModel(const KugouSong &song)
{
    const std::optional<QString> id = trimmedNonBlank(song.songId);
    const std::optional<QString> name = trimmedNonBlank(song.songName);
    MusicModel::Builder music(name.value_or(kUnknownSong), id ? kKugouSongPath + *id : QString());
    music.set(MusicModel::Text::musicId, id)
        .set(MusicModel::Text::title, name)
        .set(MusicModel::Text::artist, trimmedNonBlank(song.singerName))
        .set(MusicModel::Text::album, trimmedNonBlank(song.albumName))
        .set(MusicModel::Text::coverArt, trimmedNonBlank(song.coverUrl))
        .set(MusicModel::Int::duration, positiveOrNone(song.duration))
        .set(MusicModel::Text::format, trimmedNonBlank(song.qualityLabel))
        .set(MusicModel::Int::trackId, integerOrNone(id));
    return music.build();
}

MusicModel SearchProvider::_mapNeteaseCardToMusicModel(const NetEaseCard &card)
{
    std::optional<QString> id = trimmedNonBlank(card.extSongId);
    if (!id)
        id = trimmedNonBlank(card.id);
    const std::optional<QString> title = trimmedNonBlank(card.title);
    const std::optional<QString> subtitle = trimmedNonBlank(card.subtitle);
    std::optional<QString> artist = trimmedNonBlank(card.artist);
    if (!artist)
        artist = subtitle;
    // The card's subtitle holds the performers: a search song carries them as its album too.
    MusicModel::Builder music(title.value_or(kUnknownSong), card.id.trimmed());
    music.set(MusicModel::Text::musicId, id)
        .set(MusicModel::Text::title, title)
        .set(MusicModel::Text::artist, artist)
        .set(MusicModel::Text::album, subtitle)
        .set(MusicModel::Text::coverArt, trimmedNonBlank(card.coverUrl))
        .set(MusicModel::Int::trackId, integerOrNone(id));
    return music.build();
}

std::shared_ptr<KugouMusicHomeService> SearchProvider::kugouHomeService() { return madeOnce(m_kugouHome); }

std::shared_ptr<NetEaseMusicHomeService> SearchProvider::neteaseHomeService() { return madeOnce(m_neteaseHome); }

std::shared_ptr<AppleMusicService> SearchProvider::appleMusicService() { return madeOnce(m_appleMusic); }

// ---- Kugou HiFi ----

namespace {

QCoro::Task<bool> kugouSignedIn(bool forceRefresh)
{
    try {
        const KugouDeviceLoginState state = co_await KugouMusicDeviceControlService::instance().checkLogin(forceRefresh);
        co_return state.installed && state.loggedIn;
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace

QCoro::Task<bool> SearchProvider::_refreshKugouAuthForSearch() { co_return co_await kugouSignedIn(true); }

QCoro::Task<QList<MusicModel>> SearchProvider::_searchKugouHifiSongs(QString query)
{
    const QString keyword = query.trimmed();
    if (keyword.isEmpty())
        co_return QList<MusicModel>();
    QPointer<SearchProvider> self(this);
    if (!co_await kugouSignedIn(false) || !self)
        co_return QList<MusicModel>();
    // One id for the request and its repeat.
    const QString requestId = KugouMusicHomeService::createSearchRequestId();
    std::function<QCoro::Task<bool>()> refresh = [self]() -> QCoro::Task<bool> {
        return self ? self->_refreshKugouAuthForSearch() : kugouSignedIn(true);
    };
    std::shared_ptr<KugouMusicHomeService> client = kugouHomeService();
    std::function<QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSong>>>()> request = [client, keyword, requestId]() {
        return client->fetchSearchSongs(keyword, kKugouPageSize, 1, requestId);
    };
    const ServiceResult<KugouSearchPagePayload<KugouSong>> page =
        co_await runKugouRequestWithSingleAuthRefresh(std::move(refresh), std::move(request));
    if (!page) {
        LogUtils::w(QStringLiteral("SearchProvider: kugou hifi song search failed: ") + page.failure().message);
        co_return QList<MusicModel>();
    }
    QList<MusicModel> songs;
    songs.reserve(page.value().items.size());
    for (const KugouSong &song : page.value().items)
        songs.append(_mapKugouSearchSongToMusicModel(song));
    co_return songs;
}

namespace {

// An album or singer search of Kugou: a fresh request id for each attempt, the page as it is.
template <typename T>
QCoro::Task<QList<T>> kugouCatalogueSearch(QPointer<SearchProvider> self, QString keyword,
                                           QCoro::Task<ServiceResult<KugouSearchPagePayload<T>>> (KugouMusicHomeService::*fetch)(
                                               QString, int, int, std::optional<QString>))
{
    if (keyword.isEmpty())
        co_return QList<T>();
    if (!co_await kugouSignedIn(false) || !self)
        co_return QList<T>();
    std::function<QCoro::Task<bool>()> refresh = [self]() -> QCoro::Task<bool> {
        return self ? self->_refreshKugouAuthForSearch() : kugouSignedIn(true);
    };
    std::shared_ptr<KugouMusicHomeService> client = self->kugouHomeService();
    std::function<QCoro::Task<ServiceResult<KugouSearchPagePayload<T>>>()> request = [client, keyword, fetch]() {
        return (client.get()->*fetch)(keyword, kKugouPageSize, 1, KugouMusicHomeService::createSearchRequestId());
    };
    ServiceResult<KugouSearchPagePayload<T>> page = co_await runKugouRequestWithSingleAuthRefresh(std::move(refresh), std::move(request));
    co_return page ? std::move(page).value().items : QList<T>();
}

} // namespace

QCoro::Task<QList<KugouSearchAlbum>> SearchProvider::_searchKugouHifiAlbums(QString query)
{
    co_return co_await kugouCatalogueSearch<KugouSearchAlbum>(QPointer<SearchProvider>(this), query.trimmed(),
                                                                 &KugouMusicHomeService::fetchSearchAlbums);
}

QCoro::Task<QList<KugouSearchSinger>> SearchProvider::_searchKugouHifiArtists(QString query)
{
    co_return co_await kugouCatalogueSearch<KugouSearchSinger>(QPointer<SearchProvider>(this), query.trimmed(),
                                                                  &KugouMusicHomeService::fetchSearchSingers);
}

// ---- NetEase ----

bool SearchProvider::_isNeteaseDeviceLoginSuccess(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object())
        return false;
    const Json &reply = *answer;
    if (const Json *code = StrictJson::present(reply, "code")) {
        if (code->is_number_integer()) {
            const qint64 value = code->get<qint64>();
            if (value == 0)
                return false;
            if (value == 1 || value == 200)
                return true;
        } else if (code->is_string()) {
            const QString text = lowerTrimmed(*code);
            if (text == QLatin1String("1") || text == QLatin1String("200"))
                return true;
            if (text == QLatin1String("0"))
                return false;
        }
    }
    if (const Json *flag = firstMember(reply, "is_login", "isLogin")) {
        if (flag->is_boolean())
            return flag->get<bool>();
        if (flag->is_number())
            return flag->get<double>() != 0;
        if (flag->is_string())
            return isTrueText(*flag);
    }
    const Json *data = StrictJson::present(reply, "data");
    if (!data || !data->is_object())
        return false;
    if (const Json *flag = firstMember(*data, "is_login", "isLogin")) {
        if (flag->is_boolean())
            return flag->get<bool>();
        if (flag->is_number())
            return flag->get<double>() != 0;
        if (flag->is_string() && isTrueText(*flag))
            return true;
    }
    QString token;
    if (const Json *value = StrictJson::present(*data, "access_token"); value && value->is_string())
        token = QString::fromStdString(value->get<std::string>()).trimmed();
    if (token.isEmpty())
        if (const Json *value = StrictJson::present(*data, "accessToken"); value && value->is_string())
            token = QString::fromStdString(value->get<std::string>()).trimmed();
    return !token.isEmpty();
}

QCoro::Task<bool> SearchProvider::_loginToNeteaseForSearch()
{
    std::optional<Json> answer;
    try {
        std::optional<std::optional<Json>> within = co_await searchStepWithin(NetEaseDeviceCommands::instance().login(false), m_streamingLimits.neteaseLogin);
        if (within)
            answer = std::move(*within);
    } catch (const std::exception &) {
        answer.reset();
    }
    if (!NetEaseMusicHomeService::updateDeviceLoginAccessTokenFromResponse(answer))
        co_return false;
    co_return _isNeteaseDeviceLoginSuccess(answer);
}

QCoro::Task<QList<MusicModel>> SearchProvider::_searchNeteaseSongsWithLogin(QString query)
{
    QPointer<SearchProvider> self(this);
    const bool signedIn = co_await _loginToNeteaseForSearch();
    if (!signedIn || !self)
        co_return QList<MusicModel>();
    const std::shared_ptr<NetEaseMusicHomeService> client = neteaseHomeService();
    const ServiceResult<QList<NetEaseCard>> cards = co_await client->searchSongs(query, kNeteaseLimit);
    if (!cards) {
        LogUtils::w(QStringLiteral("SearchProvider: netease song search failed: ") + cards.failure().message);
        co_return QList<MusicModel>();
    }
    QList<MusicModel> songs;
    songs.reserve(cards.value().size());
    for (const NetEaseCard &card : cards.value())
        songs.append(_mapNeteaseCardToMusicModel(card));
    co_return songs;
}

QCoro::Task<QList<NetEaseCard>> SearchProvider::_searchNeteaseAlbumsWithLogin(QString query)
{
    QPointer<SearchProvider> self(this);
    const bool signedIn = co_await _loginToNeteaseForSearch();
    if (!signedIn || !self)
        co_return QList<NetEaseCard>();
    const std::shared_ptr<NetEaseMusicHomeService> client = neteaseHomeService();
    co_return (co_await client->searchAlbums(query, kNeteaseLimit, 0)).valueOr({});
}

QCoro::Task<QList<NetEaseCard>> SearchProvider::_searchNeteaseArtistsWithLogin(QString query)
{
    QPointer<SearchProvider> self(this);
    const bool signedIn = co_await _loginToNeteaseForSearch();
    if (!signedIn || !self)
        co_return QList<NetEaseCard>();
    const std::shared_ptr<NetEaseMusicHomeService> client = neteaseHomeService();
    co_return (co_await client->searchArtists(query, kNeteaseLimit)).valueOr({});
}

// ---- Apple Music ----

QCoro::Task<bool> SearchProvider::_ensureAppleCatalogToken()
{
    if (AppleMusicLocalConfig::hasDeveloperToken())
        co_return true;
    try {
        (void)co_await AppleMusicDeviceControlService::instance().ensureCatalogToken(false, m_streamingLimits.appleToken);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return AppleMusicLocalConfig::hasDeveloperToken();
}

QCoro::Task<QList<MusicModel>> SearchProvider::_searchAppleCatalogSongs(QString query)
{
    const QString term = query.trimmed();
    if (term.isEmpty())
        co_return QList<MusicModel>();
    QPointer<SearchProvider> self(this);
    try {
        const std::shared_ptr<AppleMusicService> client = appleMusicService();
        const std::chrono::milliseconds limit = m_streamingLimits.appleRequest;
        if (!co_await _ensureAppleCatalogToken() || !self)
            co_return QList<MusicModel>();
        const std::optional<QList<AppleMusicTrack>> tracks =
            co_await searchStepWithin(client->_searchCatalogSongs(term), limit, client);
        QList<MusicModel> songs;
        if (!tracks)
            co_return songs;
        for (const AppleMusicTrack &track : *tracks)
            if (isAppleCatalogTrackSearchable(track))
                songs.append(mapAppleCatalogTrackToSearchMusic(track));
        co_return songs;
    } catch (const std::exception &) {
        co_return QList<MusicModel>();
    }
}

QCoro::Task<AppleMusicSearchPayload> SearchProvider::_requestAppleCatalog(QString query)
{
    QPointer<SearchProvider> self(this);
    try {
        const std::shared_ptr<AppleMusicService> client = appleMusicService();
        const std::chrono::milliseconds limit = m_streamingLimits.appleRequest;
        if (!co_await _ensureAppleCatalogToken() || !self)
            co_return AppleMusicSearchPayload();
        std::optional<AppleMusicSearchPayload> result = co_await searchStepWithin(client->_searchCatalog(query, kAppleCatalogLimit), limit, client);
        co_return result ? std::move(*result) : AppleMusicSearchPayload();
    } catch (const std::exception &) {
        co_return AppleMusicSearchPayload();
    }
}

QCoro::Task<AppleMusicSearchPayload> SearchProvider::_getAppleCatalogSearchFuture(QString query)
{
    const QString term = query.trimmed();
    if (term.isEmpty())
        co_return AppleMusicSearchPayload();
    if (m_appleCatalogSlot && m_appleCatalogSlot->query == term) {
        // The flight lives with this frame, should the engine go while this waits.
        auto flight = std::static_pointer_cast<AppleCatalogFlight>(m_appleCatalogSlot->flight);
        if (!flight->done.isDone())
            co_await qCoro(&flight->done, &AsyncOnce::finished);
        co_return copyOf(flight->result);
    }
    auto flight = std::make_shared<AppleCatalogFlight>();
    auto mine = std::make_shared<RequestSlot>(RequestSlot{term, flight});
    m_appleCatalogSlot = mine;
    QPointer<SearchProvider> self(this);
    AppleMusicSearchPayload result = co_await _requestAppleCatalog(term);
    flight->result = result;
    if (self && m_appleCatalogSlot == mine)
        m_appleCatalogSlot.reset();
    flight->done.finish();
    co_return result;
}

QCoro::Task<QList<AppleMusicItem>> SearchProvider::_searchAppleCatalogAlbums(QString query)
{
    const AppleMusicSearchPayload result = co_await _getAppleCatalogSearchFuture(query);
    co_return result.albums;
}

QCoro::Task<QList<AppleMusicItem>> SearchProvider::_searchAppleCatalogArtists(QString query)
{
    const AppleMusicSearchPayload result = co_await _getAppleCatalogSearchFuture(query);
    co_return result.artists;
}
