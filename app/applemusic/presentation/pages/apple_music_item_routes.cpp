/*
 * Decides what a tap on an Apple Music item does and carries out the actions of a song's sheet. A
 * tap is sorted by routeFor and then plays the song or opens a detail page. Writes to the library
 * sign in first, stop if that fails or the page has gone, and report through a show callback that
 * ends in showPlaybackSnackBar. Queue commands also sign in first but are sent even if the page
 * closes. Coroutines that touch the page after a wait check a QPointer to it first, because the
 * page may close meanwhile.
 */
#include "applemusic/presentation/pages/apple_music_item_routes.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_detail_routes.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/picked_playlist_add.h"
#include "kit/widgets/music/sheet_messages.h"

namespace AppleMusicItemRoutes {

namespace {

// The player's sign-in, then the write (none when there is nothing to write), its outcome in a
// snack bar over context while it is shown.
QCoro::Task<> runLibraryWrite(QPointer<QWidget> context, QString what, QString addedText, QString failedText,
                              std::function<QCoro::Task<std::optional<ServiceResult<bool>>>()> write)
{
    // Handed to the sign-in and to the result, both of which can finish after the page has closed;
    // the QPointer then reads null and the message is dropped.
    const auto show = [context](bool ok, const QString &text) {
        if (context)
            showPlaybackSnackBar(context, ok, text);
    };
    auto signIn = signInForLibraryWrite(kApplePageTag + what, failedText, show);
    const bool signedIn = co_await std::move(signIn);
    // Context is checked as well as the sign-in, so if the page closes during the sign-in, write
    // is not called and nothing reaches the library.
    if (!signedIn || !context)
        co_return;
    // write is a by-value parameter, so the closure it holds stays in this frame until the wait
    // below ends. That matters when the closure is itself a coroutine using its captures, as the
    // one from addSongToLibrary is.
    auto writing = write();
    const std::optional<ServiceResult<bool>> added = co_await std::move(writing);
    if (added)
        showLibraryWrite(*added, addedText, failedText, kApplePageTag + what, show);
}

} // namespace

// Matches by substring, so plural and prefixed types work too: "library-albums" fails the "song"
// test, then matches "album" and gives Route::album. The first match wins, and an empty or
// unfamiliar type gives Route::none.
Route routeFor(const QString &type)
{
    const QString lower = type.toLower();
    if (lower.contains(QLatin1String("song")))
        return Route::play;
    if (lower.contains(QLatin1String("album")))
        return Route::album;
    if (lower.contains(QLatin1String("playlist")))
        return Route::playlist;
    if (lower.contains(QLatin1String("artist")))
        return Route::artist;
    return Route::none;
}

void handleItemTap(QWidget *context, const AppleMusicItem &item)
{
    const Route route = routeFor(item.type);
    if (route == Route::play)
        runDetached(playSingleSong(item), kApplePageTag + QStringLiteral("play"));
    else if (route != Route::none)
        openDetail(context, route, item);
}

void openDetail(QWidget *context, Route route, const AppleMusicItem &item)
{
    if (!context)
        return;
    // play and none do nothing here. The library collection page relies on that: it passes any
    // route except play straight to this function.
    switch (route) {
    case Route::album:
        AppleMusicDetailRoutes::openAlbum(context, item);
        return;
    case Route::playlist:
        AppleMusicDetailRoutes::openPlaylist(context, item);
        return;
    case Route::artist:
        AppleMusicDetailRoutes::openArtist(context, item);
        return;
    case Route::play:
    case Route::none:
        return;
    }
}

QCoro::Task<> playSingleSong(AppleMusicItem item)
{
    // The tiles' marks and the mini player show what the player makes of it.
    auto play = AppleMusicDeviceControlService::instance().playSingleFromItem(item);
    co_await std::move(play);
}

// The arguments are taken by value because they are read after the wait, when the caller's
// temporaries may have gone. show is called without a test of any widget, so it has to cope with a
// closed page itself.
QCoro::Task<bool> signInForLibraryWrite(QString what, QString failedText, std::function<void(bool, const QString &)> show)
{
    try {
        auto login = AppleMusicDeviceControlService::instance().login();
        co_await std::move(login);
    } catch (...) {
        DiagnosticLogService::instance().reportUncaughtError(what, std::current_exception());
        show(false, failedText);
        co_return false;
    }
    co_return true;
}

void showLibraryWrite(const ServiceResult<bool> &added, const QString &addedText, const QString &failedText, const QString &what,
                      const std::function<void(bool, const QString &)> &show)
{
    // There are two levels of result: added converts to true when the call itself went through,
    // and value() is the service's answer. A call that went through with false shows failedText in
    // the failure colour and is not logged.
    if (added) {
        show(added.value(), added.value() ? addedText : failedText);
        return;
    }
    LogUtils::w(what + QStringLiteral(" failed: ") + added.failure().message);
    ServiceFailureRoute::showActionFailure(added.failure(), failedText, [&show](const QString &text) { show(false, text); });
}

void showPlaybackSnackBar(QWidget *context, bool success, const QString &text)
{
    // One static pointer serves all callers of this overload, so a new message replaces a bar
    // raised by another page. The QPointer goes null by itself when the bar is deleted. A null
    // context leaves the current bar alone.
    static QPointer<QWidget> shown;
    if (context)
        showPlaybackSnackBar(shown, context, success, text);
}

void showPlaybackSnackBar(QPointer<QWidget> &shown, QWidget *context, bool success, const QString &text)
{
    // The cast holds because the pointer is set at the end of this function, from a SnackBar. A
    // caller that owns shown must put no other kind of widget in it.
    if (shown)
        static_cast<SnackBar *>(shown.data())->dismiss();
    SnackBar *bar = SnackBar::show(context, localizedUiText(context, text));
    if (bar)
        bar->setProperty("background", success ? AppleMusicStyle::dark().snackSuccess : AppleMusicStyle::dark().snackFailure);
    shown = bar;
}

QCoro::Task<> showSongActionSheet(QWidget *context, AppleMusicItem song, ServiceSource services)
{
    QPointer<QWidget> guard(context);
    // Each row runs after the sheet has gone, and only while the list is still shown.
    auto later = [guard](std::function<void(QWidget *)> run) { return sheetAction(guard, run); };
    // services() is called inside a row's action, not while the sheet is built, so a source that
    // makes a new client per action makes none for rows left untouched.
    AppleMusicSongSheetActions options{
        .addToLibrary = later([song, services](QWidget *w) {
            runDetached(addSongToLibrary(w, song, services()), kApplePageTag + QStringLiteral("add to library"));
        }),
        .addToMyPlaylist = later([song, services](QWidget *w) {
            runDetached(addSongToMyPlaylist(w, song, services()), kApplePageTag + QStringLiteral("add to my playlist"));
        }),
        .addToCurrentPlaylist = later([song](QWidget *w) {
            runDetached(addSongToCurrentPlaylist(w, song), kApplePageTag + QStringLiteral("add to current playlist"));
        }),
        .openArtist = later([song](QWidget *w) { openArtistDetailFromSong(w, song); }),
        .openAlbum = later([song](QWidget *w) { openAlbumDetailFromSong(w, song); }),
    };
    auto sheet = showAppleMusicSongActionSheet(context, song.title, song.subtitle, song.artworkUrl, options);
    co_await std::move(sheet);
}

QCoro::Task<> addSongToLibrary(QWidget *context, AppleMusicItem song, std::shared_ptr<AppleMusicService> service)
{
    // Tested before the sign-in, so a song without a usable id costs no request. An id of spaces
    // alone is trimmed to empty and ends here too.
    const QString id = song.resolvedSongId().trimmed();
    if (id.isEmpty()) {
        showPlaybackSnackBar(context, false, QStringLiteral("当前内容暂无可添加曲目"));
        co_return;
    }
    auto write = [service, id]() -> QCoro::Task<std::optional<ServiceResult<bool>>> { co_return co_await service->addSongToLibrary(id); };
    auto run = runLibraryWrite(context, QStringLiteral("add song to library"), QStringLiteral("已添加到资料库"), QStringLiteral("添加到资料库失败"),
                               write);
    co_await std::move(run);
}

QCoro::Task<> addSongToMyPlaylist(QWidget *context, AppleMusicItem song, std::shared_ptr<AppleMusicService> service)
{
    QPointer<QWidget> guard(context);
    const QString id = song.resolvedSongId().trimmed();
    if (id.isEmpty()) {
        showPlaybackSnackBar(context, false, QStringLiteral("当前内容暂无可添加曲目"));
        co_return;
    }
    const auto show = [guard](bool ok, const QString &text) {
        if (guard)
            showPlaybackSnackBar(guard, ok, text);
    };
    auto add = addToPickedLibraryPlaylist(context, service, {id}, song.title, song.subtitle, song.artworkUrl,
                                          kApplePageTag + QStringLiteral("add to my playlist"), show);
    co_await std::move(add);
}

namespace {

// A write the service refused (false) fails as one that failed outright; only the latter is logged.
QCoro::Task<ServiceResult<void>> addToLibraryPlaylist(std::shared_ptr<AppleMusicService> service, QString playlistId, QStringList songIds,
                                                      QString what)
{
    const ServiceResult<bool> added = co_await service->addSongsToLibraryPlaylist(playlistId, songIds);
    if (!added) {
        LogUtils::w(what + QStringLiteral(" failed: ") + added.failure().message);
        co_return added.failure();
    }
    // The refusal is turned into a failure so that the picker flow sees one kind of bad outcome.
    // The message can stay empty because the flow's failedText ignores the failure it is given.
    if (!added.value())
        co_return ServiceFailure{ServiceFailureKind::unknown, std::nullopt, QString()};
    co_return ServiceResult<void>();
}

} // namespace

QCoro::Task<> addToPickedLibraryPlaylist(QWidget *context, std::shared_ptr<AppleMusicService> service, QStringList songIds, QString title,
                                         QString subtitle, QString artworkUrl, QString what, std::function<void(bool, const QString &)> show)
{
    QPointer<QWidget> guard(context);
    const QString failed = QStringLiteral("添加到我的歌单失败");
    auto signIn = signInForLibraryWrite(what, failed, show);
    const bool signedIn = co_await std::move(signIn);
    if (!signedIn || !guard)
        co_return;
    // The picker reads the user's playlists itself.
    PickedPlaylistAdd<AppleMusicItem> flow;
    flow.pageShown = [guard] { return !guard.isNull(); };
    flow.messages = SheetMessages(show);
    // service.get() hands the sheet a bare pointer. This coroutine's own service parameter keeps
    // the client alive until the co_await at the end returns.
    flow.pick = [guard, service, title, subtitle, artworkUrl](QList<AppleMusicItem>) {
        return showAppleMusicPlaylistPickerSheet(guard, service.get(), title, subtitle, artworkUrl);
    };
    flow.add = [service, songIds, what](const AppleMusicItem &chosen) { return addToLibraryPlaylist(service, chosen.id, songIds, what); };
    flow.failedText = [failed](const ServiceFailure &) { return failed; };
    flow.addedText = [](const AppleMusicItem &) { return QStringLiteral("已添加到我的歌单"); };
    co_await addToPickedPlaylist(std::move(flow));
}

QCoro::Task<> runQueueCommand(QWidget *context, std::function<QCoro::Task<AppleMusicDeviceControlService::Answer>()> send, QString what,
                              std::function<void(bool, const QString &)> show)
{
    using Service = AppleMusicDeviceControlService;
    QPointer<QWidget> guard(context);
    // Stays default-built if the sign-in or the send throws, and then goes through isSuccess and
    // messageOf like a received answer, since the catch block logs and falls through.
    Service::Answer answer;
    try {
        auto login = Service::instance().login();
        co_await std::move(login);
        auto sent = send();
        answer = co_await std::move(sent);
    } catch (...) {
        DiagnosticLogService::instance().reportUncaughtError(what, std::current_exception());
    }
    // Checked after the send, not before it, so closing the page drops the message and not the
    // command.
    if (!guard)
        co_return;
    const bool ok = Service::isSuccess(answer);
    show(ok, Service::messageOf(answer, ok ? QStringLiteral("已添加到当前播放列表") : QStringLiteral("添加到当前播放列表失败")));
}

// A song's and a track's queue command, answered in a snack bar over context.
static QCoro::Task<> addToCurrentPlaylist(QWidget *context, std::function<QCoro::Task<AppleMusicDeviceControlService::Answer>()> send)
{
    // A bare pointer is enough here: runQueueCommand checks its own guard on the same widget right
    // before it calls show.
    const auto show = [context](bool ok, const QString &text) { showPlaybackSnackBar(context, ok, text); };
    auto run = runQueueCommand(context, std::move(send), kApplePageTag + QStringLiteral("add to current playlist"), show);
    co_await std::move(run);
}

QCoro::Task<> addSongToCurrentPlaylist(QWidget *context, AppleMusicItem song)
{
    // Not a coroutine itself, it returns the inner task. The lambda owns a copy of the song and is
    // moved into that task's frame, so it outlives this call.
    return addToCurrentPlaylist(context, [song] { return AppleMusicDeviceControlService::instance().addToCurrentPlaylistFromItem(song); });
}

QCoro::Task<> addTrackToCurrentPlaylist(QWidget *context, AppleMusicTrack track)
{
    return addToCurrentPlaylist(context, [track] { return AppleMusicDeviceControlService::instance().addToCurrentPlaylistFromTrack(track); });
}

void openArtistDetailFromSong(QWidget *context, const AppleMusicItem &song)
{
    // The two link helpers take their arguments in different orders: subtitle, id, artwork, url
    // here, but url, title, subtitle, artwork for the album.
    std::optional<AppleMusicItem> artist = AppleMusicSongLinks::artistItemFor(song.subtitle, song.id, song.artworkUrl, song.url);
    if (!artist) {
        showPlaybackSnackBar(context, true, QStringLiteral("暂无艺人信息"));
        return;
    }
    openDetail(context, Route::artist, *artist);
}

void openAlbumDetailFromSong(QWidget *context, const AppleMusicItem &song)
{
    const std::optional<AppleMusicItem> album = AppleMusicSongLinks::albumItemFor(song.url, song.title, song.subtitle, song.artworkUrl);
    if (!album) {
        showPlaybackSnackBar(context, true, QStringLiteral("暂无专辑信息"));
        return;
    }
    openDetail(context, Route::album, *album);
}

} // namespace AppleMusicItemRoutes
