/*
 * Opens the action sheet for a recently played streaming song, with one entry function per music
 * service that install() registers with the recent-music sheet. Each entry function reduces the
 * song to trimmed texts and fills the service's sheet with callbacks, which hold their own copies
 * and a guarded pointer to the asking page because they run long after the function has returned.
 * The Kugou lookups and most Apple Music actions are coroutines that sign in or search first and
 * then open a page or show a toast. Searches go from the most exact match to the first result, so
 * an id is looked up by name only when the song does not supply one.
 */
#include "screens/recent_music/recent_streaming_sheets.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/service_result.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/models/kugou_search_payloads.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "neteasemusic/presentation/widgets/netease_song_actions.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/picked_playlist_add.h"
#include "kit/widgets/music/sheet_messages.h"
#include "kit/widgets/music/song_action_sheet.h"


namespace RecentStreamingSheets {

namespace {

const QString kDeleteIcon = QStringLiteral("assets/images/icon_delete.png");
// The cloud-music sheet's remove row, in that sheet's own icon set.
const QString kNetEaseDeleteIcon = QStringLiteral("assets/images/icon_net_delete.svg");
// The Apple Music actions' and the Kugou pages' texts; coroutines pick them by name.
const QString kQueueAdded = QStringLiteral("已添加到当前播放列表");
const QString kQueueAddFailed = QStringLiteral("添加到当前播放列表失败");
const QString kLibraryAdded = QStringLiteral("已添加到资料库");
const QString kLibraryAddFailed = QStringLiteral("添加到资料库失败");
const QString kPlaylistAdded = QStringLiteral("已添加到我的歌单");
const QString kPlaylistAddFailed = QStringLiteral("添加到我的歌单失败");
const QString kSingerDetails = QStringLiteral("歌手详情");
const QString kAlbumDetails = QStringLiteral("专辑详情");

// A missing text and a blank one both come out empty, so callers need a single isEmpty() test.
QString trimmed(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Of a list that is not empty: the first item whose name, trimmed, is `name` in any letter case;
// else (and for a blank name) the first item.
template <typename Item>
const Item &sameNameOrFirst(const QList<Item> &items, const QString &name, QString Item::*nameOf)
{
    // Only the items' names are trimmed here, so `name` has to arrive trimmed. The result refers
    // into `items`, which must outlive it; the callers keep their list in a local for that reason.
    if (!name.isEmpty())
        for (const Item &item : items)
            if (sameText((item.*nameOf).trimmed(), name))
                return item;
    return items.first();
}

// Opens the page `page` builds over the page that asked, or says `missing` when there is none.
void openOrSay(const QPointer<QWidget> &context, bool known, const QString &missing, AppPageRoute::Builder page)
{
    if (!known)
        return ToastUtils::show(context, missing);
    // Callers may get here after waiting for the network, when the asking page can already be
    // gone; then no page is pushed.
    if (context)
        AppNavigator::push(context.data(), std::move(page));
}

} // namespace

SongTexts songTexts(const MusicModel &song)
{
    SongTexts texts;
    texts.title = song.displayTitle().trimmed();
    texts.artist = trimmed(song.artist());
    // The fallback also applies to an artist made of spaces: "  " with the source subtitle "Ann"
    // gives "Ann". The cover falls back to the source's picture in the same way, while the album
    // has no second source and stays empty.
    if (texts.artist.isEmpty())
        texts.artist = trimmed(song.sourceSubtitle());
    texts.album = trimmed(song.album());
    texts.artwork = trimmed(song.coverArt());
    if (texts.artwork.isEmpty())
        texts.artwork = trimmed(song.sourceCoverUrl());
    // The favourite mark is a number that may be missing. Only 1 counts as liked; missing becomes
    // 0, and other values are not liked either.
    texts.isFavorite = song.isFavorite().value_or(0) == 1;
    return texts;
}

void install()
{
    // streamingSheet() hands out a reference to the slot for a service, and these lines store the
    // function in it. Running this again stores the same pointers.
    RecentMusicActionSheet::streamingSheet(RecentMusicActionSheetType::appleMusic) = &showAppleMusicSheet;
    RecentMusicActionSheet::streamingSheet(RecentMusicActionSheetType::netease) = &showNetEaseSheet;
    RecentMusicActionSheet::streamingSheet(RecentMusicActionSheetType::kugou) = &showKugouSheet;
}

// ---- NetEase ----

void showNetEaseSheet(const RecentStreamingSheetRequest &request)
{
    if (!request.context)
        return;
    const SongTexts texts = songTexts(request.song);
    // The lambdas below capture this guarded pointer and the texts, not `request`, which is only
    // borrowed for the length of this call.
    const QPointer<QWidget> context = request.context;
    NetEaseSongActionSheetArgs args;
    args.title = texts.title;
    args.subtitle = texts.artist;
    args.coverUrl = texts.artwork;
    args.songId = request.songId;
    args.isLiked = texts.isFavorite;
    args.showFavoriteAction = request.showFavoriteAction;
    args.onViewArtistTap = [context, texts] {
        NetEaseCard card;
        // The texts carry an artist name but no artist id, so the name fills the id, the title and
        // the artist alike. The album card below leaves its id unset.
        card.id = texts.artist;
        card.title = texts.artist;
        card.subtitle = QStringLiteral("艺人");
        card.coverUrl = texts.artwork;
        card.resourceType = QStringLiteral("artist");
        card.artist = texts.artist;
        openOrSay(context, !texts.artist.isEmpty(), QStringLiteral("暂无艺人信息"), [card] { return new NetEaseArtistDetailPage(card); });
    };
    args.onViewAlbumTap = [context, texts] {
        NetEaseCard card;
        card.title = texts.album;
        card.subtitle = texts.artist;
        card.coverUrl = texts.artwork;
        card.resourceType = QStringLiteral("album");
        card.artist = texts.artist;
        openOrSay(context, !texts.album.isEmpty(), QStringLiteral("暂无专辑信息"), [card] { return new NetEaseAlbumDetailPage(card, false); });
    };
    // The remove row appears only when the caller supplied a callback for it.
    if (request.onRemoveRecent)
        args.additionalOptions.append({S::of().remove(), kNetEaseDeleteIcon, request.onRemoveRecent});
    showNetEaseSongActionSheet(context.data(), std::move(args));
}

// ---- Apple Music ----

AppleMusicTrack appleTrackOf(const MusicModel &song, const QString &songId)
{
    const SongTexts texts = songTexts(song);
    AppleMusicTrack track;
    track.id = songId;
    // Both ids are the recent entry's id. The texts and the target link matter later too: the
    // artist and album actions build their page items from them.
    track.playableSongId = songId;
    track.type = QStringLiteral("songs");
    track.title = texts.title;
    track.subtitle = texts.artist;
    track.artistName = texts.artist;
    track.albumName = texts.album;
    track.artworkUrl = texts.artwork;
    track.targetUrl = trimmed(song.platformURL());
    track.durationText = song.formattedDuration();
    // An unknown duration is stored as 0.
    track.durationMs = song.duration().value_or(0);
    return track;
}

std::optional<AppleMusicItem> _bestAppleAlbum(const QList<AppleMusicItem> &albums, const AppleMusicTrack &track)
{
    // An empty list is the one case without an answer. Otherwise title and artist together win,
    // then the title alone, then the first result. For "Hits" by "Ann", the list "Hits"/"Bob",
    // "hits"/"Ann Lee" gives the second; with only "Hits"/"Bob" and "Other"/"Ann" it gives the
    // first.
    if (albums.isEmpty())
        return std::nullopt;
    const QString album = track.albumName.trimmed().toLower();
    const QString artist = track.artistName.trimmed().toLower();
    for (const AppleMusicItem &item : albums)
        if (item.title.toLower() == album && (artist.isEmpty() || item.subtitle.toLower().contains(artist)))
            return item;
    for (const AppleMusicItem &item : albums)
        if (item.title.toLower() == album)
            return item;
    return albums.first();
}

// Each action catches its own failure: a sign-in or web-API call that throws ends in the
// action's failure toast, never in an error no one sees.
QCoro::Task<> appleAddToQueue(QPointer<QWidget> context, AppleMusicTrack track)
{
    AppleMusicDeviceControlService &device = AppleMusicDeviceControlService::instance();
    // Declared outside the try block so that the success, refusal and exception paths all meet in
    // the one toast at the end.
    QString message;
    try {
        (void)co_await device.login();
        // The sign-in result above is dropped, so only an exception from it prevents this call. A
        // refusal is not an exception: it comes back in the answer and picks the failure text as
        // fallback.
        const AppleMusicDeviceControlService::Answer answer = co_await device.addToCurrentPlaylistFromTrack(track);
        const bool ok = AppleMusicDeviceControlService::isSuccess(answer);
        message = AppleMusicDeviceControlService::messageOf(answer, ok ? kQueueAdded : kQueueAddFailed);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("RecentStreamingSheets: apple music queue add failed: ") + errorText(error));
        message = QStringLiteral("添加到当前播放列表失败");
    }
    ToastUtils::show(context, message);
}

QCoro::Task<> appleAddToLibrary(QPointer<QWidget> context, std::shared_ptr<AppleMusicService> service, AppleMusicTrack track)
{
    const QString id = track.resolvedSongId().trimmed();
    // Tested before the sign-in, so that a song without an id does not make the user sign in for
    // nothing.
    if (id.isEmpty()) {
        ToastUtils::show(context, QStringLiteral("歌曲信息缺失，暂时无法添加到资料库"));
        co_return;
    }
    try {
        (void)co_await AppleMusicDeviceControlService::instance().login();
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("RecentStreamingSheets: apple music library add failed: ") + errorText(error));
        ToastUtils::show(context, kLibraryAddFailed);
        co_return;
    }
    // `service` is a shared pointer held by value, so it stays alive while this call is suspended,
    // even when the sheet and its callbacks are gone.
    const ServiceResult<bool> added = co_await service->addSongToLibrary(id);
    if (!added)
        LogUtils::w(QStringLiteral("RecentStreamingSheets: apple music library add failed: ") + added.failure().message);
    // Two outcomes end in the failure text: a failed call, which was logged above, and a call that
    // worked but answered false, which is not logged.
    ToastUtils::show(context, added.valueOr(false) ? kLibraryAdded : kLibraryAddFailed);
}

namespace {

// The song into the chosen playlist; an answer of false is a failure like any other, and a
// failed call keeps its kind, so that a cancelled one says nothing.
QCoro::Task<ServiceResult<void>> addToApplePlaylist(std::shared_ptr<AppleMusicService> service, QString playlistId, QString songId)
{
    const QStringList songIds{songId};
    ServiceResult<bool> added = false;
    if (const ApplePlaylistWrite &standIn = standInForTesting<ApplePlaylistWrite>())
        added = co_await standIn(playlistId, songIds);
    else
        added = co_await service->addSongsToLibraryPlaylist(playlistId, songIds);
    // The result has two layers. A failed call is passed on unchanged, an answer of false becomes
    // a failure of unknown kind with an empty message, and only true ends as success.
    if (!added) {
        LogUtils::w(QStringLiteral("RecentStreamingSheets: apple music playlist add failed: ") + added.failure().message);
        co_return added.failure();
    }
    if (!added.value())
        co_return ServiceFailure{ServiceFailureKind::unknown, std::nullopt, QString()};
    co_return ServiceResult<void>();
}

} // namespace

QCoro::Task<> appleAddToPlaylist(QPointer<QWidget> context, std::shared_ptr<AppleMusicService> service, AppleMusicTrack track)
{
    const QString id = track.resolvedSongId().trimmed();
    if (id.isEmpty()) {
        ToastUtils::show(context, QStringLiteral("歌曲信息缺失，暂时无法添加到歌单"));
        co_return;
    }
    // The flow object carries the steps as callbacks: choose a playlist, add the song, word the
    // outcome. They capture copies, as they run across several suspensions.
    PickedPlaylistAdd<AppleMusicItem> flow;
    flow.pageShown = [context] { return !context.isNull(); };
    flow.messages = SheetMessages::toasts(context);
    // The picker reads the user's playlists itself.
    flow.pick = [context, service, track](QList<AppleMusicItem>) {
        // The picker gets a raw service pointer. It stays valid because this coroutine holds the
        // shared pointer until the awaited flow has finished.
        return showAppleMusicPlaylistPickerSheet(context.data(), service.get(), track.artistName, track.title, track.artworkUrl);
    };
    flow.add = [service, id](const AppleMusicItem &chosen) { return addToApplePlaylist(service, chosen.id, id); };
    flow.failedText = [](const ServiceFailure &) { return kPlaylistAddFailed; };
    flow.addedText = [](const AppleMusicItem &) { return kPlaylistAdded; };
    try {
        (void)co_await AppleMusicDeviceControlService::instance().login();
        // Sign-in and flow share one try block, so an exception from either ends in the same log
        // entry and toast.
        co_await addToPickedPlaylist(std::move(flow));
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("RecentStreamingSheets: apple music playlist pick failed: ") + errorText(error));
        ToastUtils::show(context, kPlaylistAddFailed);
    }
}

QCoro::Task<> appleOpenAlbum(QPointer<QWidget> context, std::shared_ptr<AppleMusicService> service, AppleMusicTrack track)
{
    std::optional<AppleMusicItem> album = AppleMusicSongLinks::albumItemFor(track.targetUrl, track.albumName, track.artistName, track.artworkUrl);
    // The link is tried first because it needs no search. The catalogue is asked only when the
    // link gives nothing and there is an album name to search for; a failed search leaves `album`
    // empty and leads to the toast.
    if (!album && !track.albumName.trimmed().isEmpty()) {
        const ServiceResult<AppleMusicSearchPayload> found = co_await service->searchCatalog(track.albumName.trimmed(), 10);
        if (found)
            album = _bestAppleAlbum(found.value().albums, track);
    }
    // The empty item merely gives the lambda something to capture. openOrSay() checks has_value()
    // before it uses the builder, so no page is opened for it.
    const AppleMusicItem item = album.value_or(AppleMusicItem());
    openOrSay(context, album.has_value(), QStringLiteral("暂无专辑信息"), [item] { return new AppleMusicAlbumDetailPage(item); });
}

namespace {

// Starts a sheet action; an error thrown in it is logged rather than lost with the task.
void start(QPointer<QWidget> context, QCoro::Task<> action)
{
    // A QCoro task starts running when its coroutine is called, so `action` is already under way
    // on arrival. The test decides whether it is handed to runDetached(), not whether it begins.
    if (context)
        runDetached(std::move(action), QStringLiteral("[RecentSheet] song action"));
}

} // namespace

void showAppleMusicSheet(const RecentStreamingSheetRequest &request)
{
    if (!request.context)
        return;
    const QPointer<QWidget> context = request.context;
    const AppleMusicTrack track = appleTrackOf(request.song, request.songId);
    // One service is shared by the callbacks and the coroutines they start; it lives until the
    // last of them lets go.
    auto service = std::make_shared<AppleMusicService>();
    AppleMusicSongSheetActions options;
    if (request.showFavoriteAction)
        options.addToLibrary = [context, service, track] { start(context, appleAddToLibrary(context, service, track)); };
    options.addToMyPlaylist = [context, service, track] { start(context, appleAddToPlaylist(context, service, track)); };
    options.addToCurrentPlaylist = [context, track] { start(context, appleAddToQueue(context, track)); };
    options.openArtist = [context, track] {
        // The artist item is built from the track's own data without waiting, so this action needs
        // no coroutine, unlike the album one.
        const std::optional<AppleMusicItem> artist = AppleMusicSongLinks::artistItemFor(track.artistName, track.id, track.artworkUrl, track.targetUrl);
        openOrSay(context, artist.has_value(), QStringLiteral("暂无艺人信息"),
                  [item = artist.value_or(AppleMusicItem())] { return new AppleMusicArtistDetailPage(item); });
    };
    options.openAlbum = [context, service, track] { start(context, appleOpenAlbum(context, service, track)); };
    if (request.onRemoveRecent)
        options.more.append(SongActionOption{S::of().remove(), kDeleteIcon, request.onRemoveRecent});
    start(context, showAppleMusicSongActionSheet(context.data(), track.title, track.artistName, track.artworkUrl, options));
}

// ---- Kugou ----

std::optional<KugouSong> _pickKugouSong(const QList<KugouSong> &found, const SongTexts &texts, const QString &songId)
{
    // An id match is looked for in the whole list before titles are compared, so a later entry
    // with the right id beats an earlier one with the right title. With no id match, "Sun" by
    // "Ann" accepts "sun" sung by "Ann, Bob", since the artist need only be contained. Failing
    // that the first hit is taken, so a result may be a different recording.
    if (found.isEmpty())
        return std::nullopt;
    const QString id = songId.trimmed();
    if (!id.isEmpty()) {
        for (const KugouSong &song : found)
            if (song.songId.trimmed() == id)
                return song;
    }
    for (const KugouSong &song : found)
        if (sameText(song.songName.trimmed(), texts.title)
            && (texts.artist.isEmpty() || song.singerName.contains(texts.artist, Qt::CaseInsensitive)))
            return song;
    return found.first();
}

QCoro::Task<std::optional<KugouSong>> resolveKugouSong(KugouMusicHomeService &service, SongTexts texts, QString songId)
{
    // No title, a failed search and a search without hits all look the same to the callers: no
    // song.
    if (texts.title.trimmed().isEmpty())
        co_return std::nullopt;
    const ServiceResult<KugouSearchPagePayload<KugouSong>> page = co_await service.fetchSearchSongs(texts.title.trimmed(), 10);
    if (!page)
        co_return std::nullopt;
    co_return _pickKugouSong(page.value().items, texts, songId);
}

QCoro::Task<KugouSingerTarget> resolveKugouSinger(KugouMusicHomeService &service, SongTexts texts, QString songId, QString name,
                                                  QString preferredId, QString preferredImage)
{
    // The values passed in take priority: the steps that read the found song fill only fields that
    // are still empty. A tapped singer with id "9" and no picture keeps the 9 and takes the
    // picture from the song's entry with the same name.
    KugouSingerTarget target{preferredId.trimmed(), name.trimmed(), preferredImage.trimmed()};
    const std::optional<KugouSong> song = co_await resolveKugouSong(service, texts, songId);
    if (target.id.isEmpty() && song && !song->singers.isEmpty())
        target.id = song->singers.first().singerId.trimmed();
    if (target.name.isEmpty())
        target.name = song ? song->singerName.trimmed() : texts.artist;
    if (song && !song->singers.isEmpty()) {
        // The list was just checked to be non-empty, as sameNameOrFirst() requires, and `song`
        // lives in this coroutine, so the pointer into it stays valid.
        const KugouSongSinger *chosen = &sameNameOrFirst(song->singers, target.name, &KugouSongSinger::singerName);
        if (target.id.isEmpty())
            target.id = chosen->singerId.trimmed();
        if (target.name.isEmpty())
            target.name = chosen->singerName.trimmed();
        if (target.image.isEmpty())
            target.image = chosen->avatarUrl.trimmed();
    }
    // The last resort, a search by name, runs only while the id is missing; a known id saves the
    // request.
    if (target.id.isEmpty() && !target.name.isEmpty()) {
        const ServiceResult<KugouSearchPagePayload<KugouSearchSinger>> result = co_await service.fetchSearchSingers(target.name, 10);
        // A failed search is treated as an empty list, which leaves the target without an id for
        // the caller to report.
        const QList<KugouSearchSinger> items = result ? result.value().items : QList<KugouSearchSinger>();
        if (!items.isEmpty()) {
            const KugouSearchSinger *pick = &sameNameOrFirst(items, target.name, &KugouSearchSinger::singerName);
            target.id = pick->singerId.trimmed();
            // The hit's name and picture replace the earlier ones unless they are blank, so that
            // they belong to the id just taken. A hit without a picture keeps the one already
            // known.
            target.name = pick->singerName.trimmed().isEmpty() ? target.name : pick->singerName.trimmed();
            target.image = pick->avatarUrl.trimmed().isEmpty() ? target.image : pick->avatarUrl.trimmed();
        }
    }
    co_return target;
}

QCoro::Task<KugouAlbumTarget> resolveKugouAlbum(KugouMusicHomeService &service, SongTexts texts, QString songId)
{
    const std::optional<KugouSong> song = co_await resolveKugouSong(service, texts, songId);
    KugouAlbumTarget target;
    // The four fields come from one source: the found song when there is one, otherwise the recent
    // entry's texts, which have no album id. Blank fields of a found song are not filled up from
    // the texts.
    target.id = song ? song->albumId.trimmed() : QString();
    target.name = song ? song->albumName.trimmed() : texts.album;
    target.singer = song ? song->singerName.trimmed() : texts.artist;
    target.image = song ? song->coverUrl.trimmed() : texts.artwork;
    if (target.id.isEmpty() && !target.name.isEmpty()) {
        const ServiceResult<KugouSearchPagePayload<KugouSearchAlbum>> result = co_await service.fetchSearchAlbums(target.name, 10);
        const QList<KugouSearchAlbum> items = result ? result.value().items : QList<KugouSearchAlbum>();
        if (!items.isEmpty()) {
            const KugouSearchAlbum *pick = &sameNameOrFirst(items, target.name, &KugouSearchAlbum::albumName);
            // Here the hit replaces all four fields, blank ones included, so that they describe
            // the same album; the singer lookup above keeps its old values instead.
            target.id = pick->albumId.trimmed();
            target.name = pick->albumName.trimmed();
            target.singer = pick->singerName.trimmed();
            target.image = pick->coverUrl.trimmed();
        }
    }
    co_return target;
}

QCoro::Task<> openKugouSinger(QPointer<QWidget> context, SongTexts texts, QString songId, QString name, QString preferredId,
                              QString preferredImage)
{
    auto service = std::make_shared<KugouMusicHomeService>();
    // The resolver takes the service by reference. The shared pointer in this coroutine's frame
    // keeps it alive until the awaited call returns.
    const KugouSingerTarget target = co_await resolveKugouSinger(*service, texts, songId, name, preferredId, preferredImage);
    // The page may have been closed during the lookups; then neither a toast nor a new page
    // appears.
    if (!context)
        co_return;
    if (target.id.isEmpty()) {
        ToastUtils::show(context, kSingerMissing);
        co_return;
    }
    KugouSingerPageInputs inputs;
    inputs.singerId = target.id;
    // The id alone is enough to open the page, so a missing name is replaced by a general heading
    // rather than treated as an error.
    inputs.singerName = target.name.isEmpty() ? kSingerDetails : target.name;
    inputs.avatarUrl = target.image;
    KugouDetailOpeners::openSinger(context.data(), inputs);
}

QCoro::Task<> openKugouAlbum(QPointer<QWidget> context, SongTexts texts, QString songId)
{
    auto service = std::make_shared<KugouMusicHomeService>();
    const KugouAlbumTarget target = co_await resolveKugouAlbum(*service, texts, songId);
    if (!context)
        co_return;
    // A target can have a name and still no id, when the search failed or found nothing; the page
    // is opened by id, so that ends in the toast.
    if (target.id.isEmpty()) {
        ToastUtils::show(context, kAlbumMissing);
        co_return;
    }
    KugouAlbumPageInputs inputs;
    inputs.albumId = target.id;
    inputs.title = target.name.isEmpty() ? kAlbumDetails : target.name;
    inputs.coverUrl = target.image;
    inputs.artistName = target.singer;
    KugouDetailOpeners::openAlbum(context.data(), inputs);
}

void showKugouSheet(const RecentStreamingSheetRequest &request)
{
    if (!request.context)
        return;
    const QPointer<QWidget> context = request.context;
    const SongTexts texts = songTexts(request.song);
    const QString songId = request.songId;
    KugouSongActionSheetArgs args;
    args.coverUrl = texts.artwork;
    args.subtitle = texts.artist;
    args.title = texts.title;
    args.songId = songId;
    args.albumName = texts.album;
    args.singerName = texts.artist;
    args.isFavorite = texts.isFavorite;
    args.showFavoriteAction = request.showFavoriteAction;
    if (request.onRemoveRecent)
        args.additionalOptions.append({S::of().remove(), kDeleteIcon, request.onRemoveRecent});
    // A singer tapped in the sheet brings its own name, id and picture, which the resolver then
    // prefers. The artist row below knows only the name and passes empty texts, so its id has to
    // be looked up.
    args.onViewSingerTap = [context, texts, songId](const KugouSongSinger &singer) {
        start(context, openKugouSinger(context, texts, songId, singer.singerName, singer.singerId, singer.avatarUrl));
    };
    // Without an artist name this callback stays unset, as there would be nothing to pass on as
    // the singer's name.
    if (!texts.artist.isEmpty())
        args.onViewArtistTap = [context, texts, songId] {
            start(context, openKugouSinger(context, texts, songId, texts.artist, QString(), QString()));
        };
    // Without an album name the sheet's own album handling applies.
    if (!texts.album.isEmpty())
        args.onViewAlbumTap = [context, texts, songId] { start(context, openKugouAlbum(context, texts, songId)); };
    showKugouSongActionSheet(context.data(), std::move(args));
}

} // namespace RecentStreamingSheets
