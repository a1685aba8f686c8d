#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"

#include "kit/widgets/music/picked_playlist_add.h"
#include "kit/widgets/music/song_sheet_parts.h"

#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/models/kugou_song_singers.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/state/kugou_session_favorites.h"
#include "kugoumusic/presentation/state/kugou_sign_in_readiness.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_sheet_look.h"
#include "kugoumusic/presentation/widgets/kugou_singer_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

bool shown(const QPointer<QWidget> &context) { return context && context->isVisible(); }

void say(QWidget *page, const QString &text) { KugouPageMessages::toast(page, text); }

} // namespace

KugouMusicHomeService &KugouSongActions::homeService()
{
    static KugouMusicHomeService *home = new KugouMusicHomeService;
    return *home;
}

// Rows

QList<KugouSongActionSheetOption> KugouSongActions::optionsFor(QWidget *context, const KugouSongActionSheetArgs &args)
{
    return songSheetRows(args, [context, &args] {
        const KugouSongActionContext song{args.songId.trimmed(), args.title.trimmed(), args.subtitle.trimmed(),
                                          args.coverUrl.trimmed(), args.albumName.trimmed(), args.songExtraId.trimmed()};
        const QString albumId = args.albumId.trimmed();
        const QString singerId = args.singerId.trimmed();
        const QString singerName = args.singerName.trimmed();
        const QList<KugouSongSinger> singers = kugouSongSingers(singerId, singerName, args.singers);
        QPointer<QWidget> guard(context);
        // Each row's action runs while the page stands; what it throws is logged, not lost.
        const auto later = [guard](auto make) { return sheetTask(guard, QStringLiteral("[KugouSongAction] song action"), make); };
        SongSheetDefaultRows rows;

        rows.addToQueue = {QStringLiteral("添加到当前播放"), QStringLiteral("assets/images/icon_add_play.png"),
                           later([song](QWidget *page) { return _performAddToCurrentPlaylist(page, song); })};
        // A page with its own favourite handling knows the state; otherwise what the user last did
        // to the song wins over what the page was given.
        const bool favorite = args.onFavoriteTap ? args.isFavorite : KugouSessionFavorites::known(song.songId).value_or(args.isFavorite);
        const auto onFavoriteTap = args.onFavoriteTap;
        rows.favorite = {favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏"),
                         favorite ? QStringLiteral("assets/images/icon_collection_yes.png") : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                         [onFavoriteTap, favorite, set = later([song, favorite](QWidget *page) { return _performSetFavorite(page, song, !favorite); })] {
                             if (onFavoriteTap)
                                 onFavoriteTap(!favorite);
                             else
                                 set();
                         }};
        rows.addToPlaylist = {QStringLiteral("添加到自建歌单"), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                              later([song](QWidget *page) { return _performCollectToMinePlaylist(page, song); })};
        const QString singerUnavailable = (!singerId.isEmpty() || !singerName.isEmpty()) ? QStringLiteral("歌手详情暂未接入")
                                                                                           : QStringLiteral("歌手信息暂不可用");
        const auto onArtist = args.onViewArtistTap;
        const auto onSinger = args.onViewSingerTap;
        rows.artist = {QStringLiteral("歌手"), QStringLiteral("assets/images/icon_net_singer.png"),
                       later([singerUnavailable, onArtist, onSinger, singers](QWidget *page) {
                           return _handleViewArtistAction(page, singerUnavailable, onArtist, onSinger, singers);
                       })};
        const QString albumUnavailable = (!albumId.isEmpty() || !song.albumName.isEmpty()) ? QStringLiteral("专辑详情暂未接入")
                                                                                           : QStringLiteral("专辑信息暂不可用");
        const auto onAlbum = args.onViewAlbumTap;
        rows.album = {QStringLiteral("专辑"), QStringLiteral("assets/images/icon_net_album.png"), [guard, onAlbum, albumUnavailable] {
                          if (onAlbum)
                              onAlbum();
                          else if (guard)
                              say(guard.data(), albumUnavailable);
                      }};
        return rows;
    });
}

// Actions

QCoro::Task<> KugouSongActions::_performAddToCurrentPlaylist(QPointer<QWidget> context, KugouSongActionContext song)
{
    if (!takeSheetSongId(KugouPageMessages::on(context), song.songId, QStringLiteral("歌曲信息缺失，暂时无法添加")))
        co_return;
    KugouDeviceTrack track;
    track.id = song.songId;
    track.title = song.title.isEmpty() ? QStringLiteral("-") : song.title;
    track.artist = song.subtitle;
    track.album = song.albumName;
    track.coverUrl = song.coverUrl;
    track.resourceType = QStringLiteral("song");
    auto add = KugouMusicDeviceControlService::instance().addSingleToCurrentPlaylist(track);
    const std::optional<KugouMusicDeviceControlService::Json> reply = co_await std::move(add);
    if (!shown(context))
        co_return;
    QString message;
    if (KugouMusicDeviceControlService::isSuccess(reply)) {
        message = KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("已添加到当前播放"));
        if (message.trimmed().isEmpty() || message.trimmed().toLower() == QLatin1String("success"))
            message = QStringLiteral("已添加到当前播放");
    } else {
        message = KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("添加到当前播放失败"));
    }
    say(context.data(), message);
}

QCoro::Task<> KugouSongActions::_performSetFavorite(QPointer<QWidget> context, KugouSongActionContext song, bool wanted)
{
    if (!takeSheetSongId(KugouPageMessages::on(context), song.songId, QStringLiteral("歌曲信息缺失，暂时无法操作")))
        co_return;
    auto ready = KugouSignInReadiness::ensure();
    co_await std::move(ready);
    const ServiceResult<KugouFavoriteState> set = co_await homeService().setSongFavorite(wanted, song.songExtraId, song.songId);
    // The change holds on the service whether or not the page is still there.
    if (set)
        KugouSessionFavorites::remember(song.songId, wanted);
    if (!shown(context))
        co_return;
    if (!set) {
        const QString verb = wanted ? QStringLiteral("收藏") : QStringLiteral("取消收藏");
        KugouPageMessages::on(context).failed(set.failure(), verb + QStringLiteral("失败：") + _formatActionError(set.failure()));
        co_return;
    }
    say(context.data(), wanted ? QStringLiteral("已收藏") : QStringLiteral("已取消收藏"));
}

QCoro::Task<> KugouSongActions::_performCollectToMinePlaylist(QPointer<QWidget> context, KugouSongActionContext song)
{
    if (!takeSheetSongId(KugouPageMessages::on(context), song.songId, QStringLiteral("歌曲信息缺失，暂时无法添加")))
        co_return;
    PickedPlaylistAdd<KugouMinePlaylist> flow;
    flow.pageShown = [context] { return shown(context); };
    flow.messages = KugouPageMessages::on(context);
    flow.load = []() -> QCoro::Task<ServiceResult<QList<KugouMinePlaylist>>> {
        auto ready = KugouSignInReadiness::ensure();
        co_await std::move(ready);
        co_return co_await KugouPlaylistPickerSheet::loadPlaylists();
    };
    // The picker may replace its list after a creation: the chosen playlist is read from it.
    flow.pick = [context](QList<KugouMinePlaylist> items) {
        return pickFromSheet<KugouMinePlaylist, KugouPlaylistPickerSheet>(
            context.data(), QStringLiteral("/kugou_playlist_picker"), items, [items] { return new KugouPlaylistPickerSheet(items); },
            [](const KugouPlaylistPickerSheet &sheet) { return sheet.playlists(); });
    };
    const QString songId = song.songId;
    flow.add = [songId](const KugouMinePlaylist &chosen) { return homeService().addSongToMinePlaylist(chosen.playlistId, songId); };
    flow.failedText = [](const ServiceFailure &failure) { return QStringLiteral("添加到歌单失败：") + _formatActionError(failure); };
    flow.addedText = [](const KugouMinePlaylist &chosen) { return QStringLiteral("已加入歌单：") + chosen.playlistName; };
    co_await addToPickedPlaylist(std::move(flow));
}

QCoro::Task<> KugouSongActions::_handleViewArtistAction(QPointer<QWidget> context, QString unavailableMessage,
                                                        std::function<void()> onViewArtistTap,
                                                        std::function<void(const KugouSongSinger &)> onViewSingerTap,
                                                        QList<KugouSongSinger> singers)
{
    if (singers.size() >= 2 && onViewSingerTap) {
        if (!context)
            co_return;
        auto pick = pickFromSheet<KugouSongSinger>(context.data(), QStringLiteral("/kugou_singer_picker"), singers,
                                                      [singers] { return new KugouSingerPickerSheet(singers); });
        const std::optional<KugouSongSinger> singer = co_await std::move(pick);
        if (singer && shown(context))
            onViewSingerTap(*singer);
        co_return;
    }
    if (onViewSingerTap && singers.size() == 1) {
        onViewSingerTap(singers.first());
        co_return;
    }
    if (onViewArtistTap) {
        onViewArtistTap();
        co_return;
    }
    say(context.data(), unavailableMessage);
}

// Request errors carry no type prefix here, so only a plain error's prefix is taken off.
QString KugouSongActions::_formatActionError(const QString &textForm) { return sheetErrorText(textForm, QStringLiteral("操作失败")); }

QString KugouSongActions::_formatActionError(const ServiceFailure &failure) { return _formatActionError(kugouFailureText(failure)); }

// Opening the sheet

RouteFuture showKugouSongActionSheet(QWidget *context, KugouSongActionSheetArgs args)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    const QList<KugouSongActionSheetOption> options = KugouSongActions::optionsFor(context, args);
    return showSongActionSheet(context, options, QStringLiteral("/kugou_song_actions"), [args, options] {
        return new KugouSongActionSheet(args.title, args.subtitle, args.coverUrl, args.useDefaultArtwork, options);
    });
}

// Sheet view

KugouSongActionSheet::IconKind KugouSongActionSheet::iconKindFor(const QString &assetPath)
{
    return assetPath.toLower().endsWith(QLatin1String(".svg")) ? IconKind::vector : IconKind::raster;
}

namespace {

// The question mark in a circle standing in for a missing icon.
QPixmap questionIcon(int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintSheetHelpMark(p, QRectF(0, 0, size, size), QPen(QColor(255, 255, 255, 200), 1.5), size * 2 / 3);
    return pixmap;
}

// The icon of an asset, or a null pixmap (the question mark stands in).
QPixmap sheetIcon(const QString &assetPath, int size, qreal dpr)
{
    const QString path = assetPath.trimmed();
    if (path.isEmpty() || path.contains(QLatin1String("..")) || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')))
        return QPixmap();
    if (KugouSongActionSheet::iconKindFor(path) == KugouSongActionSheet::IconKind::vector)
        return KugouSheetLook::svg(QStringLiteral(":/") + path, size, dpr);
    QPixmap raster(QStringLiteral(":/") + path);
    if (!raster.isNull()) {
        raster = raster.scaled(QSize(size, size) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        raster.setDevicePixelRatio(dpr);
        return raster;
    }
    // Our own artwork draws the raster pictures the rows name, as vectors beside them.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QPixmap();
    return KugouSheetLook::svg(QStringLiteral(":/") + path.left(dot) + QStringLiteral(".svg"), size, dpr);
}

SongActionSheetLook kugouSheetLook()
{
    SongActionSheetLook look{KugouSheetLook::frame(QStringLiteral("kugou-song-action-sheet"))};
    look.titleName = QStringLiteral("kugou-sheet-title");
    look.rowName = QStringLiteral("kugou-sheet-row-%1");
    look.hint = QSize(480, 24 + 64 + 1 + 16);
    look.margins = QMargins(0, 24, 0, 8);
    look.headerMargins = QMargins(16, 0, 16, 12);
    look.bottomSpacing = 8;
    look.label = [](const QString &text, bool title, QWidget *parent) {
        return title ? KugouSheetLook::label(text, 16, QFont::DemiBold, Qt::white, parent)
                     : KugouSheetLook::label(text, 13, QFont::Normal, QColor::fromRgba(KugouColors::grey), parent);
    };
    look.icon = &sheetIcon;
    look.missingIcon = [](QPainter &p, const QRect &box) {
        const QPixmap mark = questionIcon(box.width(), p.device()->devicePixelRatioF());
        p.drawPixmap(QRectF(box), mark, QRectF(mark.rect()));
    };
    return look;
}

} // namespace

KugouSongActionSheet::KugouSongActionSheet(const QString &title, const QString &subtitle, const QString &coverUrl, bool useDefaultArtwork,
                                           const QList<KugouSongActionSheetOption> &options, QWidget *parent)
    : SongActionSheet({title.trimmed().isEmpty() ? QStringLiteral("-") : title.trimmed(), subtitle.trimmed(),
                       [title, coverUrl, useDefaultArtwork](QWidget *header) -> QWidget * {
                           return new KugouSheetCover(title, coverUrl, useDefaultArtwork, 52, false, header);
                       }},
                      options, kugouSheetLook(), parent)
    , m_title(title.trimmed().isEmpty() ? QStringLiteral("-") : title.trimmed())
    , m_defaultArtwork(useDefaultArtwork)
{
}
