/*
 * Fetches favourites from NetEase, Apple Music and Kugou through three gateways built to the same
 * plan. checkAvailability runs checkFrame: the install check first, then the gateway's own
 * _checkLogin, whose exceptions become an availability. loadSection turns the cursor into an
 * offset or a page number and runs _load inside loadFrame; _load picks the service call by section
 * id, copies the answer into items and decides whether a next cursor follows. No paging position
 * is kept in the gateways, so the cursor alone says where the next load goes on.
 */
#include "features/unified_favorites/data/apple_favorite_source_gateway.h"
#include "features/unified_favorites/data/kugou_favorite_source_gateway.h"
#include "features/unified_favorites/data/netease_favorite_source_gateway.h"

#include "data/models/json_value_readers.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "features/unified_favorites/domain/favorite_timed_wait.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Network and server failures share the general error status; only a missing sign-in and an
// unsupported service keep a status of their own. The failure's message is carried along in each
// case.
FavoriteAvailability availabilityOfFailure(const FavoriteGatewayFailure &failure)
{
    switch (failure.kind()) {
    case FavoriteFailureKind::unauthenticated: return {FavoriteAvailabilityStatus::unauthenticated, failure.message()};
    case FavoriteFailureKind::unsupported: return {FavoriteAvailabilityStatus::unsupported, failure.message()};
    case FavoriteFailureKind::network:
    case FavoriteFailureKind::server: break;
    }
    return {FavoriteAvailabilityStatus::error, failure.message()};
}

// The common frame: the app must be installed on the player, then the sign-in must hold; an
// error while checking the sign-in is an availability of its own.
template <typename Check>
QCoro::Task<FavoriteAvailability> checkFrame(DeviceFavoriteAvailabilityService &availability, FavoriteSource source,
                                             Check checkLogin, QString fallback)
{
    // The coroutine keeps a reference to the availability service, and checkLogin holds the
    // gateway's this pointer, so both must live until the task ends. If the app is not available,
    // that answer goes back unchanged and no sign-in check is made.
    const FavoriteAvailability installed = co_await availability.check(source);
    if (installed.status != FavoriteAvailabilityStatus::available)
        co_return installed;
    std::exception_ptr error;
    try {
        co_return co_await checkLogin();
    } catch (...) {
        error = std::current_exception();
    }
    co_return availabilityOfFailure(normalizeFavoriteFailure(error, fallback));
}

// The counterpart of checkFrame for loads: a failure is thrown on in normalized form and not
// turned into a value. The closure is taken by value, so it stays in the coroutine frame, with the
// definition it captured, after loadSection has returned.
template <typename Load>
QCoro::Task<FavoritePage> loadFrame(Load load, QString fallback)
{
    std::exception_ptr error;
    try {
        co_return co_await load();
    } catch (...) {
        error = std::current_exception();
    }
    throw normalizeFavoriteFailure(error, fallback);
}

// Gives JSON values a common text form, so that codes and flags can be compared whatever type they
// were sent in: the number 200 and the string "200" give the same text, a boolean gives true or
// false, null gives an empty string. Arrays and objects come out as their JSON text.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Integers have to be taken before the is_number test, which holds for them too: as a double,
    // 1234567 would be written as 1.23457e+06.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

// The first spelling wins when both are present, even if the second holds something else; the
// result is null when neither is found.
const Json *eitherMember(const Json &object, const char *first, const char *second)
{
    const Json *value = StrictJson::find(object, first);
    return value ? value : StrictJson::find(object, second);
}

// A library read's value; a failed read as the gateway's failure.
template <typename T>
T readOrFail(ServiceResult<T> read, const QString &fallback)
{
    if (!read)
        throw normalizeFavoriteFailure(read.failure(), fallback);
    return std::move(read).value();
}

QString netEaseLoadFallback() { return QStringLiteral("网易云音乐收藏加载失败"); }
QString kugouLoadFallback() { return QStringLiteral("KUGOU HiFi收藏加载失败"); }

// Unknown playability counts as playable. Only when it is known must both the flag and the play
// parameters be there: known and playable but without parameters gives false, while unknown gives
// true whatever the other two say.
bool applePlayable(bool known, bool playable, bool hasParameters)
{
    return !(known && (!playable || !hasParameters));
}

} // namespace

// The first sign that decides ends the search: a code of 1 or 200 means signed in, a code of 0
// means not, and another code, or none, leaves it to the flags in data and then at the top level.
// So code 0 with isLogin true gives false, while code 500 with isLogin 1 inside data gives true.
// With no sign at all the result is false.
bool isNetEaseLoginSuccess(const Json &answer)
{
    const Json *code = StrictJson::find(answer, "code");
    if (code && code->is_number() && (code->get<double>() == 1 || code->get<double>() == 200))
        return true;
    // Covers codes sent as text, with blanks around them trimmed; a numeric 0 also comes through
    // here, as the text 0.
    const QString codeText = code ? textOf(*code).trimmed() : QString();
    if (codeText == QLatin1String("1") || codeText == QLatin1String("200"))
        return true;
    if (codeText == QLatin1String("0"))
        return false;
    // A boolean data is itself the verdict, and a flag found inside a data object is final too, so
    // the top-level flag is read only when data holds neither.
    if (const Json *data = StrictJson::find(answer, "data")) {
        if (data->is_boolean())
            return data->get<bool>();
        if (data->is_object()) {
            if (const Json *flag = eitherMember(*data, "is_login", "isLogin")) {
                if (flag->is_boolean())
                    return flag->get<bool>();
                // A flag that is not a boolean counts as set only if its text is true, in any
                // letter case, or 1; the number 1 passes, the text yes does not.
                const QString text = textOf(*flag).trimmed().toLower();
                return text == QLatin1String("true") || text == QLatin1String("1");
            }
        }
    }
    if (const Json *flag = eitherMember(answer, "is_login", "isLogin")) {
        if (flag->is_boolean())
            return flag->get<bool>();
        const QString text = textOf(*flag).trimmed();
        return text.toLower() == QLatin1String("true") || text == QLatin1String("1");
    }
    return false;
}

// NetEase

NetEaseFavoriteSourceGateway::NetEaseFavoriteSourceGateway(DeviceFavoriteAvailabilityService &availability,
                                                           std::unique_ptr<NetEaseFavoriteService> service)
    : m_availability(availability), m_service(std::move(service))
{
}

QList<FavoriteSectionDefinition> NetEaseFavoriteSourceGateway::sections() const
{
    return FavoriteSections::of(FavoriteSource::netease);
}

QCoro::Task<FavoriteAvailability> NetEaseFavoriteSourceGateway::checkAvailability()
{
    return checkFrame(m_availability, FavoriteSource::netease, [this] { return _checkLogin(); },
                      QStringLiteral("网易云音乐登录检查失败"));
}

QCoro::Task<FavoriteAvailability> NetEaseFavoriteSourceGateway::_checkLogin()
{
    if (!m_service->canUseOpenApi())
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::unsupported, QStringLiteral("当前版本暂不支持网易云音乐")};
    // The wait is given m_loginTimeout as its limit; whatever it throws goes up to checkFrame,
    // which turns it into an availability.
    const std::optional<Json> answer =
        co_await favoriteWithin(m_service->deviceLogin(), m_loginTimeout, QStringLiteral("网易云音乐登录检查超时"));
    // No answer says nothing about the sign-in, so it is reported as an error and not as
    // unauthenticated, which would tell the user to sign in.
    if (!answer)
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::error, QStringLiteral("暂时无法确认网易云音乐登录状态")};
    // The service layer gets the user token whatever the verdict.
    const bool tokenTaken = m_service->takeDeviceLoginToken(answer);
    // Both are needed: a good verdict without a token still ends as unauthenticated.
    if (tokenTaken && isNetEaseLoginSuccess(*answer))
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()};
    co_return FavoriteAvailability{FavoriteAvailabilityStatus::unauthenticated, QStringLiteral("请先在设备端登录网易云音乐")};
}

QCoro::Task<FavoritePage> NetEaseFavoriteSourceGateway::loadSection(FavoriteSectionDefinition definition, int limit,
                                                                    std::optional<FavoritePageCursor> cursor)
{
    // Worked out before the closure is made, since cursor is a parameter of this plain function
    // and is gone once the task has been returned.
    const int offset = int(favoriteCursorAs<FavoriteOffsetCursor>(cursor).value_or(FavoriteOffsetCursor{}).offset);
    return loadFrame([this, definition, limit, offset] { return _load(definition, limit, offset); }, netEaseLoadFallback());
}

QCoro::Task<FavoritePage> NetEaseFavoriteSourceGateway::_load(FavoriteSectionDefinition definition, int limit, int offset)
{
    const QString &id = definition.id;
    QList<NetEaseCard> cards;
    if (id == QLatin1String("netease_created_playlists"))
        cards = readOrFail(co_await m_service->createdPlaylists(limit, offset), netEaseLoadFallback());
    else if (id == QLatin1String("netease_liked_songs"))
        cards = readOrFail(co_await m_service->likedSongs(limit, offset), netEaseLoadFallback());
    else if (id == QLatin1String("netease_collected_playlists"))
        cards = readOrFail(co_await m_service->collectedPlaylists(limit, offset), netEaseLoadFallback());
    else if (id == QLatin1String("netease_albums"))
        cards = readOrFail(co_await m_service->collectedAlbums(limit, offset), netEaseLoadFallback());
    else if (id == QLatin1String("netease_artists"))
        cards = readOrFail(co_await m_service->collectedArtists(limit, offset), netEaseLoadFallback());
    else
        throw FavoriteGatewayFailure(FavoriteFailureKind::unsupported, QStringLiteral("暂不支持此网易云音乐分类"));
    FavoritePage out;
    for (const NetEaseCard &card : cards) {
        FavoriteItem item{.source = FavoriteSource::netease, .resourceType = definition.resourceType, .role = definition.role,
                          .ref = NetEaseCardFavoriteRef{card}};
        item.title = card.title;
        // An artist that is missing or empty gives way to the card's subtitle, and to an empty
        // string if that is missing too.
        item.subtitle = card.artist && !card.artist->isEmpty() ? *card.artist : card.subtitle.value_or(QString());
        item.artworkUrl = card.coverUrl;
        // Playability follows the section and not the card: entries of a song section are
        // playable, those of playlist, album and artist sections are not.
        item.isPlayable = definition.resourceType == FavoriteResourceType::song;
        out.items.append(std::move(item));
    }
    // A full page is taken as a sign of more: with limit 30 at offset 60, 30 cards give a cursor
    // at offset 90 and 12 cards give none. When the list ends exactly on a page boundary, one
    // further load comes back empty and ends the paging.
    if (out.items.size() == limit)
        out.nextCursor = FavoriteOffsetCursor{offset + out.items.size()};
    co_return out;
}

// Apple Music

AppleFavoriteSourceGateway::AppleFavoriteSourceGateway(DeviceFavoriteAvailabilityService &availability,
                                                       std::unique_ptr<AppleFavoriteService> service)
    : m_availability(availability), m_service(std::move(service))
{
}

QList<FavoriteSectionDefinition> AppleFavoriteSourceGateway::sections() const
{
    return FavoriteSections::of(FavoriteSource::appleMusic);
}

QCoro::Task<FavoriteAvailability> AppleFavoriteSourceGateway::checkAvailability()
{
    return checkFrame(m_availability, FavoriteSource::appleMusic, [this] { return _checkLogin(); },
                      QStringLiteral("Apple Music登录检查失败"));
}

QCoro::Task<FavoriteAvailability> AppleFavoriteSourceGateway::_checkLogin()
{
    // The service takes the time limit itself and reports its passing as a status, so there is no
    // favoriteWithin here. An unknown status falls out of the switch to the general error, so the
    // user is not told to sign in on a guess.
    switch (co_await m_service->deviceLoginStatus(kLoginTimeout)) {
    case AppleMusicDeviceLoginStatus::loggedIn:
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()};
    case AppleMusicDeviceLoginStatus::loggedOut:
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::unauthenticated, QStringLiteral("请先在设备端登录Apple Music")};
    case AppleMusicDeviceLoginStatus::timeout:
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::error, QStringLiteral("Apple Music登录检查超时")};
    case AppleMusicDeviceLoginStatus::unknown:
        break;
    }
    co_return FavoriteAvailability{FavoriteAvailabilityStatus::error, QStringLiteral("暂时无法确认Apple Music登录状态")};
}

// Matching is by part of the text and in a fixed order: library-songs is a song, and a text naming
// both song and playlist is a song as well. A text with none of the four words, the empty one
// included, takes the section's type.
FavoriteResourceType AppleFavoriteSourceGateway::itemType(const QString &typeText, FavoriteResourceType sectionType)
{
    const QString type = typeText.toLower();
    if (type.contains(QLatin1String("song")))
        return FavoriteResourceType::song;
    if (type.contains(QLatin1String("playlist")))
        return FavoriteResourceType::playlist;
    if (type.contains(QLatin1String("artist")))
        return FavoriteResourceType::artist;
    if (type.contains(QLatin1String("album")))
        return FavoriteResourceType::album;
    return sectionType;
}

QCoro::Task<FavoritePage> AppleFavoriteSourceGateway::loadSection(FavoriteSectionDefinition definition, int limit,
                                                                  std::optional<FavoritePageCursor> cursor)
{
    const int offset = int(favoriteCursorAs<FavoriteOffsetCursor>(cursor).value_or(FavoriteOffsetCursor{}).offset);
    return loadFrame([this, definition, limit, offset] { return _load(definition, limit, offset); },
                     QStringLiteral("Apple Music收藏加载失败"));
}

QCoro::Task<FavoritePage> AppleFavoriteSourceGateway::_load(FavoriteSectionDefinition definition, int limit, int offset)
{
    const QString &id = definition.id;
    FavoritePage out;
    int pageLimit = limit;
    if (id == QLatin1String("apple_songs")) {
        // The Apple service returns plain lists and no ServiceResult, so there is no readOrFail
        // here: a failure has to come as an exception, which loadFrame normalizes.
        const QList<AppleMusicTrack> tracks = co_await m_service->librarySongs(limit, offset);
        for (const AppleMusicTrack &track : tracks) {
            FavoriteItem item{.source = FavoriteSource::appleMusic, .resourceType = FavoriteResourceType::song,
                              .role = definition.role, .ref = AppleTrackFavoriteRef{track}};
            item.title = track.title;
            // An artist name of nothing but blanks is replaced by the track's subtitle; the
            // trimming is only for the test, and the name is shown as it came.
            item.subtitle = track.artistName.trimmed().isEmpty() ? track.subtitle : track.artistName;
            item.artworkUrl = track.artworkUrl;
            item.isPlayable = applePlayable(track.playabilityKnown, track.isPlayable, track.hasPlayParameters);
            out.items.append(std::move(item));
        }
    } else {
        QList<AppleMusicItem> items;
        if (id == QLatin1String("apple_playlists"))
            items = co_await m_service->libraryPlaylists(limit, offset);
        else if (id == QLatin1String("apple_recently_added")) {
            // The request carries the caller's limit, but with limit 50 a full answer holds 25
            // entries. Measured against 50 it would look like the last page; measured against a
            // pageLimit of 25 the paging goes on, at offset 25 after the first load.
            items = co_await m_service->recentlyAdded(limit, offset);
            // The service gives at most 25 recently added entries a request.
            pageLimit = std::clamp(limit, 1, 25);
        } else if (id == QLatin1String("apple_albums"))
            items = co_await m_service->libraryAlbums(limit, offset);
        else if (id == QLatin1String("apple_artists"))
            items = co_await m_service->libraryArtists(limit, offset);
        else
            throw FavoriteGatewayFailure(FavoriteFailureKind::unsupported, QStringLiteral("暂不支持此Apple Music分类"));
        for (const AppleMusicItem &entry : items) {
            // Decided for each entry, so one list can hold several kinds; the section's type is
            // only the fallback.
            const FavoriteResourceType type = itemType(entry.type, definition.resourceType);
            FavoriteItem item{.source = FavoriteSource::appleMusic, .resourceType = type, .role = definition.role,
                              .ref = AppleItemFavoriteRef{entry}};
            item.title = entry.title;
            item.subtitle = entry.subtitle;
            item.artworkUrl = entry.artworkUrl;
            item.isPlayable = type == FavoriteResourceType::song
                              && applePlayable(entry.playabilityKnown, entry.isPlayable, entry.hasPlayParameters);
            out.items.append(std::move(item));
        }
    }
    if (out.items.size() == pageLimit)
        out.nextCursor = FavoriteOffsetCursor{offset + out.items.size()};
    co_return out;
}

// Kugou

KugouFavoriteSourceGateway::KugouFavoriteSourceGateway(DeviceFavoriteAvailabilityService &availability,
                                                       std::unique_ptr<KugouFavoriteService> service)
    : m_availability(availability), m_service(std::move(service))
{
}

QList<FavoriteSectionDefinition> KugouFavoriteSourceGateway::sections() const
{
    return FavoriteSections::of(FavoriteSource::kugou);
}

QCoro::Task<FavoriteAvailability> KugouFavoriteSourceGateway::checkAvailability()
{
    return checkFrame(m_availability, FavoriteSource::kugou, [this] { return _checkLogin(); },
                      QStringLiteral("KUGOU HiFi登录检查失败"));
}

QCoro::Task<FavoriteAvailability> KugouFavoriteSourceGateway::_checkLogin()
{
    if (co_await m_service->isLoggedIn())
        co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()};
    co_return FavoriteAvailability{FavoriteAvailabilityStatus::unauthenticated, QStringLiteral("请先登录KUGOU HiFi")};
}

QCoro::Task<FavoritePage> KugouFavoriteSourceGateway::loadSection(FavoriteSectionDefinition definition, int limit,
                                                                  std::optional<FavoritePageCursor> cursor)
{
    // Kugou pages are numbered from 1, and that is where a load without a cursor starts.
    const int page = int(favoriteCursorAs<FavoriteNumberedPageCursor>(cursor).value_or(FavoriteNumberedPageCursor{1}).page);
    return loadFrame([this, definition, limit, page] { return _load(definition, limit, page); }, kugouLoadFallback());
}

// Here n is the number of entries to count for paging, which can be larger than the number of
// items. A next page needs a full page and, where the total is known, entries beyond those covered
// so far: limit 30, page 2 and n 30 cover 60, so a total of 75 gives page 3 and a total of 60
// gives none. A total below 1 counts as unknown, and then only a short page ends the paging.
FavoritePage KugouFavoriteSourceGateway::kugouPage(QList<FavoriteItem> items, qint64 n, qint64 total, int page, int limit)
{
    FavoritePage out;
    out.items = std::move(items);
    if (n >= limit && (total < 1 || n + qint64(limit) * (page - 1) < total))
        out.nextCursor = FavoriteNumberedPageCursor{page + 1};
    if (total >= 1)
        out.total = total;
    return out;
}

QCoro::Task<FavoritePage> KugouFavoriteSourceGateway::_load(FavoriteSectionDefinition definition, int limit, int page)
{
    const QString &id = definition.id;
    const auto entry = [&definition](FavoriteResourceRef ref) {
        return FavoriteItem{.source = FavoriteSource::kugou, .resourceType = definition.resourceType, .role = definition.role,
                            .ref = std::move(ref)};
    };
    QList<FavoriteItem> items;
    if (id == QLatin1String("kugou_songs")) {
        const KugouMineFavoriteSongsPayload payload = readOrFail(co_await m_service->favoriteSongs(page, limit), kugouLoadFallback());
        for (const KugouPlaylistSong &song : payload.songs) {
            FavoriteItem item = entry(KugouSongFavoriteRef{.songId = song.songId, .title = song.songName, .artist = song.singerName,
                                                           .album = song.albumName, .coverUrl = song.coverUrl,
                                                           .qualityLabel = song.qualityLabel, .durationMs = song.duration,
                                                           .extraId = song.songExtraId});
            item.title = song.songName;
            item.subtitle = song.singerName;
            item.artworkUrl = song.coverUrl;
            // A song with a blank id is still listed but marked as not playable.
            item.isPlayable = !song.songId.trimmed().isEmpty();
            items.append(std::move(item));
        }
        // Counted before the call: the evaluation order of arguments is unspecified, so a size()
        // written beside std::move(items) might count an emptied list.
        const qint64 n = items.size();
        co_return kugouPage(std::move(items), n, payload.total, page, limit);
    }
    if (id == QLatin1String("kugou_albums")) {
        const KugouMineFavoriteAlbumPayload payload = readOrFail(co_await m_service->favoriteAlbums(page, limit), kugouLoadFallback());
        for (const KugouMineFavoriteAlbum &album : payload.albums) {
            FavoriteItem item = entry(KugouCollectionFavoriteRef{.id = album.albumId, .extraId = album.albumExtraId,
                                                                 .singerId = album.singerId, .singerName = album.singerName,
                                                                 .coverUrl = album.coverUrl, .intro = album.intro,
                                                                 .publishTime = album.publishTime,
                                                                 .qualityLabel = album.qualityLabel, .songCount = album.songCount});
            item.title = album.albumName;
            item.subtitle = album.singerName;
            item.artworkUrl = album.coverUrl;
            item.count = album.songCount;
            items.append(std::move(item));
        }
        const qint64 n = items.size();
        co_return kugouPage(std::move(items), n, payload.total, page, limit);
    }
    if (id == QLatin1String("kugou_artists")) {
        const KugouMineFavoriteSingerPayload payload = readOrFail(co_await m_service->favoriteSingers(page, limit), kugouLoadFallback());
        for (const KugouMineFavoriteSinger &singer : payload.singers) {
            FavoriteItem item = entry(KugouCollectionFavoriteRef{.id = singer.singerId, .singerId = singer.singerId,
                                                                 .singerName = singer.singerName, .coverUrl = singer.avatarUrl});
            item.title = singer.singerName;
            item.artworkUrl = singer.avatarUrl;
            items.append(std::move(item));
        }
        const qint64 n = items.size();
        co_return kugouPage(std::move(items), n, payload.total, page, limit);
    }
    // The two playlist sections share one payload type and one loop; self picks the service call
    // and is kept in the ref as isSelfBuilt. An id that matches no section is rejected here,
    // before any request.
    const bool self = id == QLatin1String("kugou_self_playlists");
    if (!self && id != QLatin1String("kugou_playlists"))
        throw FavoriteGatewayFailure(FavoriteFailureKind::unsupported, QStringLiteral("暂不支持此KUGOU HiFi分类"));
    const KugouMinePlaylistPayload payload = readOrFail(
        self ? co_await m_service->selfPlaylists(page, limit) : co_await m_service->favoritePlaylists(page, limit), kugouLoadFallback());
    // The list can be shorter than rawCount: with limit 30, 28 playlists and a rawCount of 30,
    // kugouPage still sees a full page.
    for (const KugouMinePlaylist &playlist : payload.playlists) {
        FavoriteItem item = entry(KugouCollectionFavoriteRef{.id = playlist.playlistId, .extraId = playlist.playlistExtraId,
                                                             .coverUrl = playlist.coverUrl, .intro = playlist.intro,
                                                             .songCount = playlist.songCount, .isSelfBuilt = self});
        item.title = playlist.playlistName;
        item.subtitle = QString::number(playlist.songCount) + QStringLiteral("首歌曲");
        item.artworkUrl = playlist.coverUrl;
        item.count = playlist.songCount;
        items.append(std::move(item));
    }
    // The raw entries count: hidden containers removed from a full page do not end the paging.
    co_return kugouPage(std::move(items), payload.rawCount, payload.total, page, limit);
}
