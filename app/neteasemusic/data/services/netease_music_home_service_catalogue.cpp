/*
 * Builds the music home page from the open API: quick cards, playlists, heart songs, artists,
 * charts, albums and radar cards. The section getters go through _loadHomeBundle, which keeps one
 * shared load, so concurrent and later callers get the same result until clearHomeCache drops it.
 * _fetchRemoteBundle fills the bundle: it cannot do without the token and the daily mix blocks,
 * while each later section may fail alone and stay empty. Heart songs and artists turn to other
 * sources when their first one gives nothing. _unplaySongIds also lasts between calls and feeds
 * the next roaming request.
 */
#include "neteasemusic/data/services/netease_home_catalogue.h"
#include "neteasemusic/data/services/netease_open_api_local_config.h"
#include "neteasemusic/data/services/netease_home_service_support.h"

#include "core/config/app_config.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "neteasemusic/data/services/netease_open_api_response_adapter.h"
#include "neteasemusic/data/services/netease_settled_task.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <utility>
#include <vector>

using Json = nlohmann::ordered_json;
using Card = NetEaseCard;
using Cards = QList<NetEaseCard>;

namespace {

const QString kDailyMixPath = QStringLiteral("/openapi/music/basic/recommend/daily/mix");
const QString kDailyImagePath = QStringLiteral("/openapi/music/basic/recommend/daily/image");
const QString kPrivateFmPath = QStringLiteral("/openapi/music/basic/private/fm/roaming/song/list");
const QString kToplistPath = QStringLiteral("/openapi/music/basic/toplist/get/v2");
const QString kRadarPath = QStringLiteral("/openapi/music/basic/playlist/radar/get");
const QString kIntelligencePath = QStringLiteral("/openapi/music/basic/song/play/intelligence/get");
const QString kRecommendSongsPath = QStringLiteral("/openapi/music/basic/recommend/songlist/get/v2");
const QString kArtistTabsPath = QStringLiteral("/openapi/music/basic/artist/zone/tab/list");
const QString kArtistsByTabPath = QStringLiteral("/openapi/music/basic/artist/zone/get/by/tab");

constexpr int kSectionLimit = 12;
// Upper limit on the extra preview requests in one pass of _attachToplistPreviewSongs. A failed
// request uses up its share too.
constexpr int kPreviewBudget = 8;
// The order matters: _fetchToplists puts the charts in front in this order. The words are matched
// with case, so they must be written as they appear in the titles.
const QStringList kToplistKeywords{QStringLiteral("soaring"), QStringLiteral("new songs"), QStringLiteral("hot songs"),
                                   QStringLiteral("original"), QStringLiteral("selling")};

using Service = NetEaseHomeCatalogue;
using namespace NetEaseHomeSupport;

const QString &placeholderCover()
{
    static const QString cover = QString::fromLatin1(NetEaseCard::kPlaceholderCover);
    return cover;
}

// A cover that says something: not blank and not the default cover.
bool hasOwnCover(const QString &cover)
{
    const QString trimmed = cover.trimmed();
    return !trimmed.isEmpty() && trimmed != placeholderCover();
}

// A negative limit means no limit. mid() copes with lists shorter than the limit.
Cards firstCards(const Cards &cards, int limit) { return limit < 0 ? cards : cards.mid(0, limit); }

} // namespace

// A base URL made only of spaces counts as not configured.
bool NetEaseOpenApiLocalConfig::canUseOpenApi() { return !AppConfig::value(ConfigKeys::neteaseOpenApiBaseUrl).trimmed().isEmpty(); }

// ---- bundle cache ----

struct NetEaseHomeCatalogue::HomeBundleLoad {
    // Fires once, after bundle or error has been set. Waiting callers read those two fields only
    // after this.
    AsyncOnce completion;
    // Set when the load succeeded. Exactly one of bundle and error is filled by the time
    // completion is done.
    std::optional<_NetEaseHomeBundle> bundle;
    std::exception_ptr error;
};

// Forgets the load but does not stop it. A load under way lives on through the pointers held by
// its own coroutine and its waiters, who still get its result, while the next getter starts a new
// one.
void NetEaseHomeCatalogue::clearHomeCache() { _homeBundleFuture.reset(); }

// The first caller does the loading and the others share its outcome. A finished load stays in
// _homeBundleFuture, success or failure, so a stored error is thrown to later callers as well
// until clearHomeCache is called.
QCoro::Task<NetEaseHomeCatalogue::_NetEaseHomeBundle> NetEaseHomeCatalogue::_loadHomeBundle()
{
    // The local copy of the pointer keeps the load alive across the wait, even if the cache is
    // cleared meanwhile.
    if (std::shared_ptr<HomeBundleLoad> running = _homeBundleFuture) {
        // The signal does not fire a second time, so waiting for it after the load is done would
        // never end.
        if (!running->completion.isDone())
            co_await qCoro(&running->completion, &AsyncOnce::finished);
        if (running->error)
            std::rethrow_exception(running->error);
        co_return _NetEaseHomeBundle(*running->bundle);
    }
    auto load = std::make_shared<HomeBundleLoad>();
    // Stored before the first co_await. A second caller can arrive while this one is suspended,
    // and would start another remote load if it found nothing here.
    _homeBundleFuture = load;
    try {
        load->bundle = co_await _fetchRemoteBundle();
    } catch (...) {
        // Kept rather than thrown at once, because finish() below must run in either case. Leaving
        // early would strand the callers that wait for the signal.
        load->error = std::current_exception();
        log(QStringLiteral("remote load failed: ") + errorText(load->error));
    }
    load->completion.finish();
    if (load->error)
        std::rethrow_exception(load->error);
    co_return _NetEaseHomeBundle(*load->bundle);
}

// Picks one list out of the shared bundle through a member pointer, so a new section needs a field
// and a one-line getter. A failed load becomes the failure value of the result instead of an
// exception.
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::_homeSection(Cards _NetEaseHomeBundle::*section, int limit)
{
    const ServiceResult<_NetEaseHomeBundle> bundle = co_await serviceResultOf(_loadHomeBundle());
    if (!bundle)
        co_return bundle.failure();
    co_return firstCards(bundle.value().*section, limit);
}

// Asking for several sections at once costs one remote load, not one per section. The limits here
// only cut the copy handed out; the cached bundle keeps its full lists.
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getQuickCards() { return _homeSection(&_NetEaseHomeBundle::quickCards, 3); }
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getRecommendPlaylists() { return _homeSection(&_NetEaseHomeBundle::recommendPlaylists, kSectionLimit); }
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getHeartSongs() { return _homeSection(&_NetEaseHomeBundle::heartSongs, kSectionLimit); }
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getArtists() { return _homeSection(&_NetEaseHomeBundle::artists, kSectionLimit); }
// -1 hands out the whole chart list, which _fetchToplists does not cut either.
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getToplists() { return _homeSection(&_NetEaseHomeBundle::toplists, -1); }
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getAlbumCards() { return _homeSection(&_NetEaseHomeBundle::albumCards, kSectionLimit); }
QCoro::Task<ServiceResult<Cards>> NetEaseHomeCatalogue::getRadarCards() { return _homeSection(&_NetEaseHomeBundle::radarCards, kSectionLimit); }

// ---- the bundle, step by step ----

QCoro::Task<NetEaseHomeCatalogue::_NetEaseHomeBundle> NetEaseHomeCatalogue::_fetchRemoteBundle()
{
    // This call and the next are not guarded. If either throws, the whole bundle fails, and the
    // error reaches each section getter.
    const QString token = co_await _resolveMusicAccessToken();
    const QList<Json> blocks = co_await _fetchDailyMixBlocks(token);

    QString dailyImage;
    // The daily picture is a nicety: without it _buildQuickCards uses the block's own image or the
    // built-in one.
    try {
        const Json answer = co_await _openApiGet(kDailyImagePath, token, QStringLiteral("{}"), true);
        const Json &data = _mapRef(_at(answer, "data"));
        dailyImage = _normalizeImageUrl(_firstNonEmptyString({_at(data, "imgUrl"), _at(data, "ImgUrl")}));
    } catch (...) {
        dailyImage.clear();
    }

    QString roamingCover;
    try {
        // One song is requested just for its cover. Passing false leaves _unplaySongIds alone, so
        // drawing the home page does not shift the roaming queue.
        const Cards roaming = co_await _fetchPrivateFmSongs(1, token, false);
        for (const Card &card : roaming) {
            if (hasOwnCover(card.coverUrl)) {
                roamingCover = card.coverUrl.trimmed();
                break;
            }
        }
    } catch (...) {
        roamingCover.clear();
    }

    // Sections that fail or come back empty stay empty: the pages show their own empty and
    // error states rather than invented content.
    _NetEaseHomeBundle bundle;
    // Needs the blocks and both covers from above, but sends no request itself.
    bundle.quickCards = _buildQuickCards(blocks, dailyImage, roamingCover);
    // Each section task is named before it is handed on: a task made inside the awaited call
    // itself would be destroyed twice by this compiler.
    QCoro::Task<Cards> playlists = _fetchRecommendPlaylists(token);
    // The sections load one after another, since each is awaited before the next task is made.
    // Total time is therefore the sum of the sections, and a failing one gives an empty list
    // without stopping those after it.
    bundle.recommendPlaylists = co_await _safeSection(std::move(playlists), QStringLiteral("recommend playlists"));
    QCoro::Task<Cards> heart = _fetchHeartSongs(blocks, kSectionLimit, token);
    bundle.heartSongs = co_await _safeSection(std::move(heart), QStringLiteral("heart songs"));
    QCoro::Task<Cards> artists = _fetchArtists(blocks, token);
    bundle.artists = co_await _safeSection(std::move(artists), QStringLiteral("artists"));
    QCoro::Task<Cards> toplists = _fetchToplists(token);
    bundle.toplists = co_await _safeSection(std::move(toplists), QStringLiteral("toplists"));
    QCoro::Task<Cards> albums = _fetchAlbumCards(token);
    bundle.albumCards = co_await _safeSection(std::move(albums), QStringLiteral("albums"));
    QCoro::Task<Cards> radar = _fetchRadarCards(token);
    bundle.radarCards = co_await _safeSection(std::move(radar), QStringLiteral("radar"));
    co_return bundle;
}

// Takes over the task and turns an exception into a log line and an empty list. The name serves
// only the log. Callers cannot tell a failed section from one that had no entries.
QCoro::Task<Cards> NetEaseHomeCatalogue::_safeSection(QCoro::Task<Cards> section, QString name)
{
    try {
        co_return co_await std::move(section);
    } catch (...) {
        log(QStringLiteral("section failed: ") + name + QStringLiteral(", ") + errorText(std::current_exception()));
    }
    co_return Cards();
}

// The blocks are copied out of the answer, which ends with this coroutine. Both the quick cards
// and the artist and heart sections use them later. Errors are passed on to the caller.
QCoro::Task<QList<Json>> NetEaseHomeCatalogue::_fetchDailyMixBlocks(QString accessToken)
{
    const Json answer = co_await _openApiGet(kDailyMixPath, accessToken, QStringLiteral("{}"), true);
    const Json &data = _mapRef(_at(answer, "data"));
    QList<Json> blocks;
    for (const Json &block : _toList(_at(data, "blocks")))
        blocks.append(_toMap(&block));
    co_return blocks;
}

// Fetches roaming songs and, if asked, remembers those not yet played. The remembered ids go out
// with the next request whether or not that request updates the list.
QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchPrivateFmSongs(int limit, QString accessToken, bool updateUnplayHistory)
{
    Json biz = Json::object();
    biz["limit"] = limit;
    biz["type"] = "mode";
    biz["code"] = "DEFAULT";
    biz["qualityFlag"] = true;
    if (!_unplaySongIds.isEmpty()) {
        Json ids = Json::array();
        for (const QString &id : std::as_const(_unplaySongIds))
            ids.push_back(id.toStdString());
        // The service wants the list as a JSON text inside the body, not as an array.
        biz["unplaySongIds"] = ids.dump();
    }
    // The owner can be destroyed while the request is under way. The guard is tested before
    // _unplaySongIds is written; the mapping in between uses no members of the object.
    QPointer<QObject> self(lifetimeOwner());
    const Json answer = co_await _openApiGet(kPrivateFmPath, accessToken, dumped(biz), true);
    Cards cards;
    for (const Json &record : _toList(_at(answer, "data"))) {
        if (cards.size() >= limit)
            break;
        if (auto card = _mapSongRecordToCard(_mapRef(&record), QStringLiteral("song")))
            cards.append(*card);
    }
    if (updateUnplayHistory && self) {
        QStringList ids;
        for (const Card &card : std::as_const(cards)) {
            // The song id proper is preferred to the card id. Blank ids are left out, so the list
            // can be shorter than the cards.
            const QString id = card.extSongId.value_or(card.id).trimmed();
            if (!id.isEmpty())
                ids.append(id);
        }
        // The first song counts as the one about to play, the rest as unplayed: ids 7, 8, 9 store
        // 8 and 9. With one id or none the list is emptied.
        _unplaySongIds = ids.size() >= 2 ? ids.mid(1) : QStringList();
    }
    co_return cards;
}

// Built-in entries, one for each of the three main kinds. _buildQuickCards takes covers from them
// and fills gaps with them, matching on resourceType, so these types must equal the ones it orders
// by.
Cards NetEaseHomeCatalogue::_sampleQuickCards()
{
    const auto quick = [](const char *id, const char *title, const char *subtitle, const char *cover, const char *type) {
        Card card;
        card.id = QString::fromLatin1(id);
        card.title = QString::fromLatin1(title);
        card.subtitle = QString::fromLatin1(subtitle);
        card.coverUrl = QString::fromLatin1(cover);
        card.resourceType = QString::fromLatin1(type);
        return card;
    };
    return {quick("quick_daily", "Daily Picks", "Today's songs", "assets/images/icon_album_details_one.png", "daily_song_rec"),
            quick("quick_heart", "Heart Mode", "Similar songs", "assets/images/icon_album_details_three.png", "user_like"),
            quick("quick_roam", "Roam", "Endless listening", "assets/images/icon_home_album.png", "fm")};
}

// Makes at most three cards, the main kinds first. Blocks of type fm, radar and daily_song_rec
// come out as daily_song_rec, fm, radar; the row is then full and the built-in user_like card is
// not added. With no blocks at all the result is the three built-in cards.
Cards NetEaseHomeCatalogue::_buildQuickCards(const QList<Json> &blocks, const QString &dailyImageUrl, const QString &roamingCoverUrl)
{
    const Cards samples = _sampleQuickCards();
    const auto typeOf = [](const Json &block) { return _asString(_at(block, "resourceType")); };
    // The pointers refer to elements of the caller's list, which does not change during this call.
    QList<const Json *> ordered;
    for (const char *kind : {"daily_song_rec", "user_like", "fm"}) {
        for (const Json &block : blocks) {
            if (typeOf(block) == QLatin1String(kind))
                ordered.append(&block);
        }
    }
    for (const Json &block : blocks) {
        const QString type = typeOf(block);
        if (type != QLatin1String("daily_song_rec") && type != QLatin1String("user_like") && type != QLatin1String("fm"))
            ordered.append(&block);
    }
    Cards cards;
    for (const Json *blockPtr : std::as_const(ordered)) {
        if (cards.size() >= 3)
            break;
        const Json &block = *blockPtr;
        const QString type = typeOf(block);
        // A block without a type could neither be matched to a built-in entry nor opened by kind.
        if (type.isEmpty())
            continue;
        const Json &extData = _mapRef(_at(block, "extData"));
        const QString songId = _asString(_at(extData, "songId"));
        const QString playlist = _asString(_at(extData, "playlist"));
        // Builds a fallback id from the parts that are present: type user_like, playlist 5 and
        // song 9 give user_like_5_9, and without a playlist it is user_like_9.
        QStringList keyParts;
        for (const QString &part : {type, playlist, songId}) {
            if (!part.isEmpty())
                keyParts.append(part);
        }
        // Wrapped as JSON because _firstNonEmptyString takes pointers to JSON values. Both values
        // must outlive the calls below.
        const Json key(keyParts.join(u'_').toStdString());
        const Json typeJson(type.toStdString());
        Card card;
        // For user_like the playlist id comes before the block's resourceId; the other kinds begin
        // with resourceId.
        card.id = type == QLatin1String("user_like") ? _firstNonEmptyString({_at(extData, "playlist"), _at(block, "resourceId"), &key, &typeJson})
                                                     : _firstNonEmptyString({_at(block, "resourceId"), &key, &typeJson});
        card.title = _firstNonEmptyString({_at(block, "subTitle"), _at(block, "title"), &typeJson});
        card.subtitle = optionalText(_firstNonEmptyString({_at(block, "simplifiedTitle"), _at(block, "title")}));
        const Json &imageInfo = _mapRef(_at(block, "imageInfo"));
        if (type == QLatin1String("daily_song_rec") && !dailyImageUrl.isEmpty())
            card.coverUrl = dailyImageUrl;
        else if (type == QLatin1String("fm") && !roamingCoverUrl.isEmpty())
            card.coverUrl = roamingCoverUrl;
        else
            card.coverUrl = _resolveImageUrl(block, {_at(imageInfo, "url")});
        // Only the three main kinds have a built-in cover. A block of another type without an
        // image keeps its blank one.
        if (card.coverUrl.trimmed().isEmpty()) {
            for (const Card &sample : samples) {
                if (sample.resourceType == type)
                    card.coverUrl = sample.coverUrl;
            }
        }
        card.resourceType = type;
        card.extSongId = optionalText(songId);
        cards.append(card);
    }
    // The missing kinds are filled with the built-in entries: each opens its real list.
    for (const Card &sample : samples) {
        if (cards.size() >= 3)
            break;
        // Compared by type, not by id, so a kind the service has already supplied is not added a
        // second time.
        const bool present = std::any_of(cards.begin(), cards.end(), [&](const Card &c) { return c.resourceType == sample.resourceType; });
        if (!present)
            cards.append(sample);
    }
    return cards.mid(0, 3);
}

// ---- charts ----

QString NetEaseHomeCatalogue::_joinArtistNames(const Json *artists)
{
    // Keeps the order of the service and drops blank and repeated names: A, B, A gives A/B.
    QStringList names;
    for (const Json &artist : _toList(artists)) {
        const QString name = _asString(_at(_mapRef(&artist), "name"));
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names.join(u'/');
}

// Collects up to three songs from whichever of the four keys hold lists. The limit counts across
// the keys, so two songs under tracks leave room for one under songs.
QList<NetEaseToplistPreviewSong> NetEaseHomeCatalogue::_parseToplistPreviewSongs(const Json &record)
{
    QList<NetEaseToplistPreviewSong> out;
    for (const char *key : {"tracks", "trackList", "songList", "songs"}) {
        for (const Json &item : _toList(_at(record, key))) {
            if (out.size() >= 3)
                return out;
            const Json &entry = _mapRef(&item);
            if (entry.empty())
                continue;
            // The details may sit on the entry itself or in a nested song object, so both are
            // consulted for title, artist and cover.
            const Json &song = _mapRef(_at(entry, "song"));
            const Json &album = _mapRef(_at(song, "album"));
            const Json &entryAlbum = _mapRef(_at(entry, "album"));
            const QString title = _firstNonEmptyString({_at(entry, "first"), _at(entry, "name"), _at(entry, "songName"), _at(entry, "trackName"),
                                                        _at(song, "name"), _at(song, "title")});
            // A title is the one thing a preview needs. Artist and cover may stay empty.
            if (title.isEmpty())
                continue;
            // The plain text fields are tried first, then the artist lists of the entry and of the
            // song, and last the song's single artistName.
            QString artist = _firstNonEmptyString({_at(entry, "second"), _at(entry, "artistName"), _at(entry, "artistsName"), _at(entry, "artist")});
            if (artist.isEmpty())
                artist = _joinArtistNames(_at(entry, "artists"));
            if (artist.isEmpty())
                artist = _joinArtistNames(_at(song, "artists"));
            if (artist.isEmpty())
                artist = _asString(_at(song, "artistName"));
            QString cover = _resolveImageUrl(entry, {_at(entry, "coverImgUrl"), _at(entry, "picUrl"), _at(song, "coverImgUrl"), _at(song, "picUrl"),
                                                     _at(album, "coverImgUrl"), _at(album, "picUrl"), _at(entryAlbum, "coverImgUrl"),
                                                     _at(entryAlbum, "picUrl")});
            // The default cover becomes an empty string, so that _mapToplistRecordToCard can
            // recognise a missing cover and use the chart's own picture.
            if (cover == placeholderCover())
                cover.clear();
            out.append(NetEaseToplistPreviewSong{title, artist, cover});
        }
    }
    return out;
}

std::optional<Card> NetEaseHomeCatalogue::_mapToplistRecordToCard(const Json &record)
{
    std::optional<Card> named = _namedCard(record);
    if (!named)
        return std::nullopt;
    // A reference into the optional, so the changes below are part of what is returned.
    Card &card = *named;
    card.subtitle = optionalText(_firstNonEmptyString({_at(record, "updateFrequency"), _at(record, "describe")}));
    card.category = optionalText(_asString(_at(record, "category")));
    card.previewSongs = _parseToplistPreviewSongs(record);
    // The first preview's cover stands for the chart if there is one. Covers of the second and
    // third previews are not considered.
    const QString previewCover = card.previewSongs.isEmpty() ? QString() : card.previewSongs.first().coverUrl.trimmed();
    card.coverUrl = previewCover.isEmpty() ? _resolveImageUrl(record) : previewCover;
    card.resourceType = QStringLiteral("toplist");
    return named;
}

// Decides whether a chart deserves one of the limited preview requests. Official charts do,
// whatever their title; others need one of the keywords in the title, with matching case, so "hot
// songs weekly" passes and "Hot Songs" does not.
bool NetEaseHomeCatalogue::_shouldFetchToplistPreview(const Card &card)
{
    if (_normalizeForMatch(card.category.value_or(QString())) == QLatin1String("official"))
        return true;
    const QString title = card.title.trimmed();
    if (title.isEmpty())
        return false;
    return std::any_of(kToplistKeywords.begin(), kToplistKeywords.end(), [&](const QString &word) { return title.contains(word, Qt::CaseSensitive); });
}

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchToplists(QString accessToken)
{
    const Json answer = co_await _openApiGet(kToplistPath, accessToken, QStringLiteral("{}"), true);
    const Cards cards = mapped(_toList(_at(answer, "data")), [](const Json &record) { return _mapToplistRecordToCard(_mapRef(&record)); });
    if (cards.isEmpty())
        co_return cards;
    // For each keyword the first matching chart moves to the front, and the rest follow in the
    // order of the service. Titles original, misc, soaring come out as soaring, original, misc.
    // This order also decides who gets the preview requests.
    Cards featured;
    QSet<QString> taken;
    for (const QString &word : kToplistKeywords) {
        for (const Card &card : std::as_const(cards)) {
            if (card.title.contains(word, Qt::CaseSensitive)) {
                // One title can hold two keywords. The chart is then placed once, at the earlier
                // word, and the later word does not go on to look for a substitute.
                if (!taken.contains(card.id)) {
                    taken.insert(card.id);
                    featured.append(card);
                }
                break;
            }
        }
    }
    for (const Card &card : std::as_const(cards)) {
        if (!taken.contains(card.id))
            featured.append(card);
    }
    co_return co_await _attachToplistPreviewSongs(featured, accessToken);
}

// Starts the needed preview requests in a first pass and collects them in a second. The result has
// the same cards in the same order; a chart whose request fails or brings nothing is returned as
// it was.
QCoro::Task<Cards> NetEaseHomeCatalogue::_attachToplistPreviewSongs(Cards cards, QString accessToken)
{
    if (cards.isEmpty())
        co_return cards;
    using Previews = QList<NetEaseToplistPreviewSong>;
    using Outcome = NetEaseSettled<Previews>;
    // The budget is claimed in list order before any answer arrives; the requests run together.
    int budget = kPreviewBudget;
    // One slot per card, empty where no request is made, so index i means the same chart in both
    // lists. Skipping a push for a card would attach previews to the wrong charts.
    std::vector<std::optional<QCoro::Task<Outcome>>> pending;
    for (const Card &card : std::as_const(cards)) {
        const QString id = card.id.trimmed();
        // With ten charts in need of previews the first eight get a request and the last two stay
        // as they are. Cards that already have previews or lack an id use none of the budget.
        if (!card.previewSongs.isEmpty() || !_shouldFetchToplistPreview(card) || id.isEmpty() || budget <= 0) {
            pending.emplace_back(std::nullopt);
            continue;
        }
        --budget;
        // A QCoro task starts running when it is made, not when it is awaited, which is what lets
        // the requests overlap. The settled wrapper delivers an error as a value, so one failure
        // does not break off the loop that collects the others.
        pending.emplace_back(neteaseSettled(_fetchToplistPreviewSongsByPlaylistId(id, accessToken)));
    }
    Cards out;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const Card &card = cards.at(i);
        if (!pending[size_t(i)]) {
            out.append(card);
            continue;
        }
        // Awaited in list order, whichever answer arrives first. The task is moved out, so a slot
        // can be used only once.
        const Outcome outcome = co_await std::move(*pending[size_t(i)]);
        if (outcome.second) {
            log(QStringLiteral("fetch toplist preview songs failed: playlistId=") + card.id.trimmed() + QStringLiteral(", error=")
                + errorText(outcome.second));
            out.append(card);
            continue;
        }
        if (!outcome.first || outcome.first->isEmpty()) {
            out.append(card);
            continue;
        }
        Card copy = card;
        copy.previewSongs = *outcome.first;
        // A preview showing the default cover says nothing: the chart keeps its own.
        const QString cover = copy.previewSongs.first().coverUrl.trimmed();
        if (hasOwnCover(cover))
            copy.coverUrl = cover;
        copy.qualityLevel.reset();
        copy.isSpatialAudio = false;
        out.append(copy);
    }
    co_return out;
}

// Asks for the first three songs of the chart, treated as a playlist. Errors are not caught here;
// _attachToplistPreviewSongs logs them together with the playlist id.
QCoro::Task<QList<NetEaseToplistPreviewSong>> NetEaseHomeCatalogue::_fetchToplistPreviewSongsByPlaylistId(QString playlistId, QString accessToken)
{
    const Json answer = co_await _openApiGet(kPlaylistSongsPath, accessToken, dumped(playlistSongsBiz(playlistId, 3, 0)), true);
    const NetEaseRecordListPayload extraction = NetEaseOpenApiResponseAdapter::instance().extractPlaylistSongsV3(answer);
    QList<NetEaseToplistPreviewSong> out;
    if (!extraction.found || extraction.records.isEmpty())
        co_return out;
    const Cards cards = mapped(extraction.records, [](const Json &record) { return _mapSongRecordToCard(record, QStringLiteral("song")); });
    for (const Card &card : _deduplicateCards(cards, 3)) {
        // The subtitle steps in only when the card has no artist value at all. An artist that is
        // present but blank stays blank.
        const QString artist = card.artist.value_or(card.subtitle.value_or(QString())).trimmed();
        out.append(NetEaseToplistPreviewSong{card.title, artist, card.coverUrl.trimmed()});
    }
    co_return out;
}

// ---- albums, radar, playlists ----

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchAlbumCards(QString accessToken)
{
    // The albums come from song records mapped as album cards. _fetchStyleSongArtistFallbackCards
    // reads the same path and list for artist names, so a change in that answer touches both.
    Json biz = Json::object();
    biz["limit"] = kSectionLimit;
    const Json answer = co_await _openApiGet(kStyleSongsPath, accessToken, dumped(biz), true);
    Cards cards;
    QSet<QString> ids;
    for (const Json &record : _toList(_at(_mapRef(_at(answer, "data")), "songListVos"))) {
        if (cards.size() >= kSectionLimit)
            break;
        appendNewCard(cards, ids, _mapSongRecordToCard(_mapRef(&record), QStringLiteral("album")));
    }
    co_return cards;
}

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchRadarCards(QString accessToken)
{
    Json biz = Json::object();
    biz["originalCoverFlag"] = true;
    const Json answer = co_await _openApiGet(kRadarPath, accessToken, dumped(biz), true);
    Cards cards;
    for (const Json &item : _toList(_at(answer, "data"))) {
        // Tested on the cards made, not on the records read: unusable records do not use up
        // places.
        if (cards.size() >= kSectionLimit)
            break;
        // A radar playlist reads like any recommended playlist.
        std::optional<Card> card = _mapPlaylistRecordToCard(_mapRef(&item));
        if (!card)
            continue;
        // Replaces the playlist type set by the mapper, so it has to come after that call.
        card->resourceType = QStringLiteral("radar");
        cards.append(*card);
    }
    co_return cards;
}

// Shared by recommended playlists and radar cards. A record that _namedCard rejects gives no card,
// and both callers skip it.
std::optional<Card> NetEaseHomeCatalogue::_mapPlaylistRecordToCard(const Json &record)
{
    std::optional<Card> named = _namedCard(record);
    if (!named)
        return std::nullopt;
    Card &card = *named;
    card.subtitle = optionalText(_firstNonEmptyString({_at(record, "describe"), _at(record, "creatorNickName")}));
    card.coverUrl = _resolveImageUrl(record);
    card.resourceType = QStringLiteral("playlist");
    return named;
}

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchRecommendPlaylists(QString accessToken)
{
    const Json answer = co_await _openApiGet(kRecommendPlaylistPath, accessToken, dumped(pagingBiz(kSectionLimit, 0)), true);
    Cards cards;
    for (const Json &record : _toList(_at(_mapRef(_at(answer, "data")), "records"))) {
        if (cards.size() >= kSectionLimit)
            break;
        if (auto card = _mapPlaylistRecordToCard(_mapRef(&record)))
            cards.append(*card);
    }
    co_return cards;
}

// ---- heart mode and recommended songs ----

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchHeartSongs(QList<Json> blocks, int count, QString accessToken)
{
    // Stays an empty object when there is no user_like block, in which case the playlist id has to
    // come from _fetchStarPlaylistId.
    Json userLike = Json::object();
    for (const Json &block : std::as_const(blocks)) {
        if (_asString(_at(block, "resourceType")) == QLatin1String("user_like")) {
            userLike = block;
            break;
        }
    }
    const Json extData = _toMap(_at(userLike, "extData"));
    QString playlistId = _asString(_at(extData, "playlist"));
    if (playlistId.isEmpty())
        playlistId = co_await _fetchStarPlaylistId(accessToken);
    if (!playlistId.isEmpty()) {
        Json biz = Json::object();
        biz["playlistId"] = playlistId.toStdString();
        // May be an empty text when the block names no song; the field is sent all the same.
        biz["songId"] = _asString(_at(extData, "songId")).toStdString();
        biz["type"] = "fromPlayAll";
        biz["count"] = count;
        // The variant that does not throw is needed here, so that a failed request still leads to
        // the recommended songs below.
        const std::optional<Json> answer = co_await _tryOpenApiGet(accessToken, dumped(biz), kIntelligencePath);
        if (answer) {
            Cards cards;
            for (const Json &record : _toList(_at(*answer, "data"))) {
                if (cards.size() >= count)
                    break;
                if (auto card = _mapSongRecordToCard(_mapRef(&record), QStringLiteral("song")))
                    cards.append(*card);
            }
            if (!cards.isEmpty())
                co_return cards;
        }
    }
    // Reached without a playlist id, after a failed request or when no record could be mapped. An
    // error here is passed on, and _safeSection turns it into an empty section.
    co_return co_await _fetchRecommendSongs(count, accessToken);
}

QString NetEaseHomeCatalogue::buildRecommendSongsBizContent(int limit)
{
    Json biz = Json::object();
    biz["limit"] = limit;
    biz["qualityFlag"] = true;
    return dumped(biz);
}

// An answer whose data is missing or not an array gives an empty list instead of an error. The
// limit is applied again here, in case more records arrive than were asked for.
Cards NetEaseHomeCatalogue::mapRecommendSongsResponse(const Json &response, int limit)
{
    Cards cards;
    const Json *data = _at(response, "data");
    if (!data || !data->is_array())
        return cards;
    for (const Json &record : *data) {
        if (cards.size() >= limit)
            break;
        if (auto card = _mapSongRecordToCard(_mapRef(&record), QStringLiteral("song")))
            cards.append(*card);
    }
    return cards;
}

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchRecommendSongs(int count, QString accessToken)
{
    const Json answer = co_await _openApiGet(kRecommendSongsPath, accessToken, buildRecommendSongsBizContent(count), true);
    co_return mapRecommendSongsResponse(answer, count);
}

// Goes to the service on each call and does not touch the home bundle, so it also works when the
// stored load has failed. Errors are logged and then passed on.
QCoro::Task<Cards> NetEaseHomeCatalogue::_getDailyRecommendSongs()
{
    try {
        const QString token = co_await _resolveMusicAccessToken();
        co_return co_await _fetchRecommendSongs(30, token);
    } catch (...) {
        log(QStringLiteral("daily recommend songs failed: ") + errorText(std::current_exception()));
        throw;
    }
}

// Turns a failed request into an empty optional, for callers that have another source to try. Mind
// the argument order: token, body, path here, but path, token, body in _openApiGet. They are all
// strings, so the compiler does not notice a swap.
QCoro::Task<std::optional<Json>> NetEaseHomeCatalogue::_tryOpenApiGet(QString accessToken, QString bizContent, QString path)
{
    try {
        co_return co_await _openApiGet(path, accessToken, bizContent, true);
    } catch (...) {
        log(QStringLiteral("try request failed: ") + path + QStringLiteral(", ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// ---- artists ----

QString NetEaseHomeCatalogue::_pickTab(const Json &tabs)
{
    // Prefers the tab all, then the first tab, and falls back to all. Tabs x and y give x; if the
    // first value is blank the result is all, even when the second has a value.
    QStringList values;
    for (const Json &tab : _toList(&tabs))
        values.append(_asString(_at(_mapRef(&tab), "tab")));
    if (values.contains(QStringLiteral("all")))
        return QStringLiteral("all");
    if (!values.isEmpty() && !values.first().isEmpty())
        return values.first();
    return QStringLiteral("all");
}

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchArtists(QList<Json> blocks, QString accessToken)
{
    // These defaults remain in use when the tab request fails, so the artists can still be
    // requested.
    QString areaTab = QStringLiteral("all");
    QString bandTab = QStringLiteral("all");
    const std::optional<Json> tabs = co_await _tryOpenApiGet(accessToken, QStringLiteral("{}"), kArtistTabsPath);
    if (tabs) {
        const Json &data = _mapRef(_at(*tabs, "data"));
        areaTab = _pickTab(_toList(_at(data, "areaTabList")));
        bandTab = _pickTab(_toList(_at(data, "bandTabList")));
    }
    Json biz = Json::object();
    biz["areaTab"] = areaTab.toStdString();
    biz["bandTab"] = bandTab.toStdString();
    biz["limit"] = kSectionLimit;
    biz["offset"] = 0;
    const std::optional<Json> answer = co_await _tryOpenApiGet(accessToken, dumped(biz), kArtistsByTabPath);
    if (answer) {
        Cards cards;
        for (const Json &item : _toList(_at(_mapRef(_at(*answer, "data")), "artists"))) {
            if (cards.size() >= kSectionLimit)
                break;
            const Json &entry = _mapRef(&item);
            const QString id = _asString(_at(entry, "id"));
            const QString name = _asString(_at(entry, "name"));
            // Both are required: the id to open the artist, the name to show.
            if (id.isEmpty() || name.isEmpty())
                continue;
            Card card;
            card.id = id;
            card.title = name;
            card.coverUrl = _resolveImageUrl(entry);
            card.resourceType = QStringLiteral("artist");
            cards.append(card);
        }
        // An empty list is treated like a failed request, and the artists are then gathered from
        // other data.
        if (!cards.isEmpty())
            co_return cards;
    }
    co_return co_await _fetchArtistFallbackCards(blocks, accessToken);
}

// Picks likely artist names out of free text. Whitespace separates too, so "Foo, Bar/radar mix"
// gives Foo, Bar and mix. Pieces of more than 24 UTF-16 units and pieces containing a stop word in
// any case are dropped. Repeats are kept; the callers or the later merge deal with them.
QStringList NetEaseHomeCatalogue::_splitArtistNames(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,/&、，。｜\\s]+"));
    static const QStringList stopWords{QStringLiteral("radar"),    QStringLiteral("recommend"), QStringLiteral("artist"), QStringLiteral("song"),
                                       QStringLiteral("private"), QStringLiteral("playlist"),  QStringLiteral("mystery")};
    QStringList names;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return names;
    for (const QString &piece : trimmed.split(separators)) {
        const QString name = piece.trimmed();
        if (name.isEmpty() || name.size() > 24)
            continue;
        const QString lower = name.toLower();
        if (std::any_of(stopWords.begin(), stopWords.end(), [&](const QString &word) { return lower.contains(word); }))
            continue;
        names.append(name);
    }
    return names;
}

// Adds cards by name, ignoring case and outer spaces. For equal names the first card stays, except
// when only the later one has a real cover: then it replaces the whole card, id included, at the
// same position. Titles are trimmed before storing, which the comparison relies on.
void NetEaseHomeCatalogue::_mergeArtistFallbackCards(Cards &merged, const Cards &more)
{
    for (const Card &card : more) {
        const QString title = card.title.trimmed();
        if (title.isEmpty())
            continue;
        const QString key = title.toLower();
        Card stored = card;
        stored.title = title;
        stored.resourceType = QStringLiteral("artist");
        stored.isSpatialAudio = false;
        const auto existing = std::find_if(merged.begin(), merged.end(), [&](const Card &c) { return c.title.toLower() == key; });
        if (existing == merged.end()) {
            merged.append(stored);
            continue;
        }
        // The default cover counts as no cover: a later card with a real one takes the place.
        if (!hasOwnCover(existing->coverUrl) && hasOwnCover(stored.coverUrl))
            *existing = stored;
    }
}

// Fills up to twelve artists from three sources in turn. Each later source is used only while
// places are left, which can save the radar request; the daily mix step costs none, as its blocks
// are already loaded. An earlier source has precedence for equal names.
QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchArtistFallbackCards(QList<Json> blocks, QString accessToken)
{
    Cards merged;
    _mergeArtistFallbackCards(merged, co_await _fetchStyleSongArtistFallbackCards(accessToken));
    if (merged.size() < kSectionLimit)
        _mergeArtistFallbackCards(merged, _fetchDailyMixArtistFallbackCards(blocks));
    if (merged.size() < kSectionLimit)
        _mergeArtistFallbackCards(merged, co_await _fetchRadarArtistFallbackCards(accessToken));
    co_return merged.mid(0, kSectionLimit);
}

QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchStyleSongArtistFallbackCards(QString accessToken)
{
    Json biz = Json::object();
    // The merge folds artists of the same name together, so even 36 songs can yield fewer than
    // twelve artists.
    biz["limit"] = 36;
    const std::optional<Json> answer = co_await _tryOpenApiGet(accessToken, dumped(biz), kStyleSongsPath);
    Cards cards;
    if (!answer)
        co_return cards;
    const Json records = _toList(_at(_mapRef(_at(*answer, "data")), "songListVos"));
    for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
        const Json &record = _mapRef(&records[size_t(i)]);
        const QString cover = _resolveImageUrl(record);
        const QString recordId = _asString(_at(record, "id"));
        const Json artists = _toList(_at(record, "artists"));
        const auto add = [&](const QString &id, const QString &name) {
            Card card;
            card.id = id;
            card.title = name;
            card.coverUrl = cover;
            card.resourceType = QStringLiteral("artist");
            cards.append(card);
        };
        // Without an artist list the names come from the text field and get made-up ids: record 5
        // at index 2 with Foo,Bar gives artist_style_text_5_2_0 and artist_style_text_5_2_1.
        if (artists.empty()) {
            const QStringList names = _splitArtistNames(_asString(_at(record, "artistName")));
            for (qsizetype j = 0; j < names.size(); ++j)
                add(QStringLiteral("artist_style_text_%1_%2_%3").arg(recordId, QString::number(i), QString::number(j)), names.at(j));
            continue;
        }
        for (const Json &item : artists) {
            const Json &artist = _mapRef(&item);
            const QString name = _asString(_at(artist, "name"));
            if (name.isEmpty())
                continue;
            const QString artistId = _asString(_at(artist, "id"));
            // The service's own id is used when there is one. The made-up form marks an artist
            // known only by name.
            add(artistId.isEmpty() ? QStringLiteral("artist_style_%1_%2").arg(recordId, QString::number(i)) : artistId, name);
        }
    }
    co_return cards;
}

// Sends no request: the names are read from the titles of blocks already loaded. Only the
// artist_fm and radar types are read.
Cards NetEaseHomeCatalogue::_fetchDailyMixArtistFallbackCards(const QList<Json> &blocks)
{
    Cards cards;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Json &block = blocks.at(i);
        const QString type = _asString(_at(block, "resourceType"));
        if (type != QLatin1String("artist_fm") && type != QLatin1String("radar"))
            continue;
        QStringList names = _splitArtistNames(_asString(_at(block, "title")));
        // A name in both title and subtitle is taken once, at its place in the title.
        for (const QString &name : _splitArtistNames(_asString(_at(block, "subTitle")))) {
            if (!names.contains(name))
                names.append(name);
        }
        for (qsizetype j = 0; j < names.size(); ++j) {
            Card card;
            // i is the position among all the blocks, skipped ones included, so the ids differ
            // within one call. They can change when the service reorders its blocks.
            card.id = QStringLiteral("artist_fallback_%1_%2").arg(QString::number(i), QString::number(j));
            card.title = names.at(j);
            card.coverUrl = _resolveImageUrl(block);
            card.resourceType = QStringLiteral("artist");
            cards.append(card);
        }
    }
    return cards;
}

// Reads artist names out of the radar playlists' names. A failed request gives an empty list, so
// the artists merged so far are kept.
QCoro::Task<Cards> NetEaseHomeCatalogue::_fetchRadarArtistFallbackCards(QString accessToken)
{
    Json biz = Json::object();
    biz["originalCoverFlag"] = true;
    const std::optional<Json> answer = co_await _tryOpenApiGet(accessToken, dumped(biz), kRadarPath);
    Cards cards;
    if (!answer)
        co_return cards;
    const Json playlists = _toList(_at(*answer, "data"));
    for (qsizetype i = 0; i < qsizetype(playlists.size()); ++i) {
        const Json &playlist = _mapRef(&playlists[size_t(i)]);
        QString name = _asString(_at(playlist, "name"));
        if (name.isEmpty())
            continue;
        // Must happen before the split. Whitespace separates names, so "Foo, Bar and more" would
        // otherwise also yield the artists "and" and "more".
        name.replace(QStringLiteral(" and more"), QString());
        name.replace(QStringLiteral("and more"), QString());
        const QStringList names = _splitArtistNames(name);
        for (qsizetype j = 0; j < names.size(); ++j) {
            Card card;
            // The three values are passed in one arg() call, which fills all markers at once. In
            // chained calls a percent marker inside the playlist id could be replaced by a later
            // value.
            card.id = QStringLiteral("artist_radar_%1_%2_%3").arg(_asString(_at(playlist, "id")), QString::number(i), QString::number(j));
            card.title = names.at(j);
            card.coverUrl = _resolveImageUrl(playlist);
            card.resourceType = QStringLiteral("artist");
            cards.append(card);
        }
    }
    co_return cards;
}
