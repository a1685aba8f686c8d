#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"

#include "kit/widgets/music/picked_playlist_add.h"
#include "kit/widgets/music/sheet_messages.h"
#include "kit/widgets/music/sheet_row_button.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_singer_picker_sheet.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

constexpr quint32 kSheetPanel = 0xFF17171A;
constexpr quint32 kSheetDivider = 0x1FFFFFFF;
constexpr quint32 kRowHover = 0x14FFFFFF;

// The readiness memo: process-wide, on the monotonic clock.
struct ReadinessMemo {
    std::optional<qint64> checkedAt;
    bool synced = false;
    QString userId;
    std::function<qint64()> clock;
    KugouSongActions::Restorer restorer;
    qint64 now() const
    {
        if (clock)
            return clock();
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    }
};

ReadinessMemo &memo()
{
    static ReadinessMemo m;
    return m;
}

// The session's favourite changes by user, then by song id.
QHash<QString, QHash<QString, bool>> &songFavorites()
{
    static QHash<QString, QHash<QString, bool>> states;
    return states;
}

bool shown(const QPointer<QWidget> &context) { return context && context->isVisible(); }

// The sheet panel: dark, rounded upper corners.
void paintPanel(QWidget *w) { paintRoundedSheetPanel(w, QColor::fromRgba(kSheetPanel), QColor(255, 255, 255, 60), 36, 20); }

// The sheet's rows take the clicks on their labels.
QLabel *plainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *label = kugouDetailLabel(text, px, weight, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A small square cover: the generated cover of the title over the address, or the default
// playlist cover.
class SheetCover : public QWidget {
public:
    SheetCover(const QString &title, const QString &coverUrl, bool defaultArtwork, int size, bool round, QWidget *parent)
        : QWidget(parent)
        , m_title(title)
        , m_url(coverUrl.trimmed())
        , m_default(defaultArtwork)
        , m_round(round)
    {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath clip;
        if (m_round)
            clip.addEllipse(r);
        else
            clip.addRoundedRect(r, 8, 8);
        p.setClipPath(clip);
        if (m_default) {
            QSvgRenderer svg(QStringLiteral(":/assets/images/svg/icon_kugou_playlist_default_cover.svg"));
            svg.render(&p, r);
            return;
        }
        KugouCoverSpec spec;
        spec.title = m_title;
        spec.label = m_title;
        spec.imageSource = m_url;
        spec.radius = m_round ? r.width() / 2 : 8;
        spec.labelInset = 4;
        KugouMusicGeneratedCover::paint(p, r, spec, m_covers.image(m_url, size()), devicePixelRatioF());
    }

private:
    QString m_title;
    QString m_url;
    bool m_default;
    bool m_round;
    KugouCoverLoader m_covers{this};
};

QPixmap renderSvg(const QString &resource, int size, qreal dpr)
{
    QSvgRenderer svg(resource);
    if (!svg.isValid())
        return QPixmap();
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    svg.render(&p, QRectF(0, 0, size * dpr, size * dpr));
    p.end();
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// The question mark in a circle standing in for a missing icon.
QPixmap questionIcon(int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    QFont f;
    f.setPixelSize(size * 2 / 3);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

class IconView : public QWidget {
public:
    IconView(const QPixmap &pixmap, QWidget *parent)
        : QWidget(parent)
        , m_pixmap(pixmap)
    {
        setFixedSize(22, 22);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(QRectF(rect()), m_pixmap, QRectF(m_pixmap.rect()));
    }

private:
    QPixmap m_pixmap;
};

QString displaySingerName(const KugouSongSingerDto &singer)
{
    const QString name = singer.singerName.trimmed();
    return name.isEmpty() ? QStringLiteral("未知歌手") : name;
}

KugouMusicHomeService &service()
{
    static KugouMusicHomeService *home = new KugouMusicHomeService;
    return *home;
}

KugouAuthService &authService()
{
    static KugouAuthService *auth = new KugouAuthService;
    return *auth;
}

// A message in the active language while the page that asked is shown, nothing once it has gone:
// a 2-second toast, or the page's 2-second hint bar at its bottom.
void say(QWidget *page, const QString &text, bool hint = false)
{
    if (!page || !page->isVisible())
        return;
    KugouSongActions::messagesForTesting().append(text);
    if (hint)
        SnackBar::show(page, localizedUiText(page, text), QString(), {}, 2000);
    else
        ToastUtils::show(page, text);
}

// The sheet's outcomes as toasts on the page that asked.
SheetMessages messagesOn(QPointer<QWidget> page)
{
    return SheetMessages([page](bool, const QString &text) { say(page.data(), text); });
}

// The favourite state the signed-in user last gave the song, none before that.
std::optional<bool> knownSongFavorite(const QString &songId)
{
    const QString user = KugouVipLocalConfig::userId().trimmed();
    const QString id = songId.trimmed();
    if (user.isEmpty() || id.isEmpty())
        return std::nullopt;
    const auto byUser = songFavorites().constFind(user);
    if (byUser == songFavorites().constEnd())
        return std::nullopt;
    const auto state = byUser->constFind(id);
    if (state == byUser->constEnd())
        return std::nullopt;
    return *state;
}

// The own playlists that may receive songs: page 1 of 40, the favourite containers left out.
QCoro::Task<ServiceResult<QList<KugouMinePlaylistDto>>> loadPickerPlaylists()
{
    const ServiceResult<KugouMinePlaylistPayload> payload = co_await service().fetchMineSelfPlaylists(1, 40);
    if (!payload)
        co_return payload.failure();
    QList<KugouMinePlaylistDto> items;
    for (const KugouMinePlaylistDto &playlist : payload.value().playlists)
        if (!playlist.playlistId.trimmed().isEmpty() && !KugouMusicHomeService::_isHiddenSelfPlaylist(playlist))
            items.append(playlist);
    co_return items;
}

// Names compared trimmed, without white space (unless compactSpaces is false) and lower-cased.
QString comparedName(const QString &name, bool compactSpaces = true)
{
    QString t = name.trimmed();
    if (compactSpaces) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        t.remove(blanks);
    }
    return t.toLower();
}

} // namespace

// Openers

void KugouDetailOpeners::openSinger(QWidget *context, const KugouSingerPageInputs &inputs)
{
    if (const SingerOpener &standIn = standInForTesting<SingerOpener>()) {
        standIn(context, inputs);
        return;
    }
    AppNavigator::push(context, [inputs] { return new KugouSingerDetailPage(inputs); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_singer_detail"), {}}));
}

bool KugouDetailOpeners::_openAlbumOverride(QWidget *context, const KugouAlbumPageInputs &inputs)
{
    const AlbumOpener &standIn = standInForTesting<AlbumOpener>();
    if (!standIn)
        return false;
    standIn(context, inputs);
    return true;
}

// Messages

QStringList &KugouSongActions::messagesForTesting()
{
    static QStringList messages;
    return messages;
}

void showKugouPageHint(QWidget *page, const QString &text) { say(page, text, true); }

// Favourite states

void KugouSongActions::_rememberSongFavorite(const QString &songId, bool isFavorite)
{
    const QString user = KugouVipLocalConfig::userId().trimmed();
    const QString id = songId.trimmed();
    if (!user.isEmpty() && !id.isEmpty())
        songFavorites()[user].insert(id, isFavorite);
}

void KugouSongActions::_forgetSongFavoritesForTesting() { songFavorites().clear(); }

// Rows

QList<KugouSongActionSheetOption> KugouSongActions::optionsFor(QWidget *context, const KugouSongActionSheetArgs &args)
{
    return songSheetRows(args, [context, &args] {
        QList<KugouSongActionSheetOption> rows;
        const KugouSongActionContext song{args.songId.trimmed(), args.title.trimmed(), args.subtitle.trimmed(),
                                          args.coverUrl.trimmed(), args.albumName.trimmed(), args.songExtraId.trimmed()};
        const QString albumId = args.albumId.trimmed();
        const QString albumName = args.albumName.trimmed();
        const QString singerId = args.singerId.trimmed();
        const QString singerName = args.singerName.trimmed();
        const QList<KugouSongSingerDto> singers = _normalizeActionSingers(singerId, singerName, args.singers);
        QPointer<QWidget> guard(context);
        // Each row's action runs while the page stands; what it throws is logged, not lost.
        const auto later = [guard](auto make) { return sheetTask(guard, QStringLiteral("[KugouSongAction] song action"), make); };

        rows.append({QStringLiteral("添加到当前播放"), QStringLiteral("assets/images/icon_add_play.png"),
                     later([song](QWidget *page) { return _performAddToCurrentPlaylist(page, song); })});
        if (args.showFavoriteAction) {
            // A page with its own favourite handling knows the state; otherwise what the user last
            // did to the song wins over what the page was given.
            const bool favorite = args.onFavoriteTap ? args.isFavorite : knownSongFavorite(song.songId).value_or(args.isFavorite);
            const auto onFavoriteTap = args.onFavoriteTap;
            rows.append({favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏"),
                         favorite ? QStringLiteral("assets/images/icon_collection_yes.png") : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                         [onFavoriteTap, favorite,
                          set = later([song, favorite](QWidget *page) { return _performSetFavorite(page, song, !favorite); })] {
                             if (onFavoriteTap)
                                 onFavoriteTap(!favorite);
                             else
                                 set();
                         }});
        }
        rows.append({QStringLiteral("添加到自建歌单"), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                     later([song](QWidget *page) { return _performCollectToMinePlaylist(page, song); })});
        const QString singerUnavailable = (!singerId.isEmpty() || !singerName.isEmpty()) ? QStringLiteral("歌手详情暂未接入")
                                                                                           : QStringLiteral("歌手信息暂不可用");
        const auto onArtist = args.onViewArtistTap;
        const auto onSinger = args.onViewSingerTap;
        rows.append({QStringLiteral("歌手"), QStringLiteral("assets/images/icon_net_singer.png"),
                     later([singerUnavailable, onArtist, onSinger, singers](QWidget *page) {
                         return _handleViewArtistAction(page, singerUnavailable, onArtist, onSinger, singers);
                     })});
        const QString albumUnavailable = (!albumId.isEmpty() || !albumName.isEmpty()) ? QStringLiteral("专辑详情暂未接入")
                                                                                        : QStringLiteral("专辑信息暂不可用");
        const auto onAlbum = args.onViewAlbumTap;
        rows.append({QStringLiteral("专辑"), QStringLiteral("assets/images/icon_net_album.png"), [guard, onAlbum, albumUnavailable] {
                         if (onAlbum)
                             onAlbum();
                         else if (guard)
                             say(guard.data(), albumUnavailable);
                     }});
        return rows;
    });
}

// Actions

QCoro::Task<> KugouSongActions::_performAddToCurrentPlaylist(QPointer<QWidget> context, KugouSongActionContext song)
{
    if (song.songId.isEmpty()) {
        say(context.data(), QStringLiteral("歌曲信息缺失，暂时无法添加"));
        co_return;
    }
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
    if (song.songId.isEmpty()) {
        say(context.data(), QStringLiteral("歌曲信息缺失，暂时无法操作"));
        co_return;
    }
    auto ready = _ensureSongActionAuthReady();
    co_await std::move(ready);
    const ServiceResult<KugouFavoriteState> set = co_await service().setSongFavorite(wanted, song.songExtraId, song.songId);
    // The change holds on the service whether or not the page is still there.
    if (set)
        _rememberSongFavorite(song.songId, wanted);
    if (!shown(context))
        co_return;
    if (!set) {
        const QString verb = wanted ? QStringLiteral("收藏") : QStringLiteral("取消收藏");
        messagesOn(context).failed(set.failure(), verb + QStringLiteral("失败：") + _formatActionError(set.failure()));
        co_return;
    }
    say(context.data(), wanted ? QStringLiteral("已收藏") : QStringLiteral("已取消收藏"));
}

QCoro::Task<> KugouSongActions::_performCollectToMinePlaylist(QPointer<QWidget> context, KugouSongActionContext song)
{
    if (song.songId.isEmpty()) {
        say(context.data(), QStringLiteral("歌曲信息缺失，暂时无法添加"));
        co_return;
    }
    PickedPlaylistAdd<KugouMinePlaylistDto> flow;
    flow.pageShown = [context] { return shown(context); };
    flow.messages = messagesOn(context);
    flow.load = []() -> QCoro::Task<ServiceResult<QList<KugouMinePlaylistDto>>> {
        auto ready = _ensureSongActionAuthReady();
        co_await std::move(ready);
        co_return co_await loadPickerPlaylists();
    };
    // The picker may replace its list after a creation: the chosen playlist is read from it.
    flow.pick = [context](QList<KugouMinePlaylistDto> items) {
        return pickFromSheet<KugouMinePlaylistDto, KugouPlaylistPickerSheet>(
            context.data(), QStringLiteral("/kugou_playlist_picker"), items, [items] { return new KugouPlaylistPickerSheet(items); },
            [](const KugouPlaylistPickerSheet &sheet) { return sheet.playlists(); });
    };
    const QString songId = song.songId;
    flow.add = [songId](const KugouMinePlaylistDto &chosen) { return service().addSongToMinePlaylist(chosen.playlistId, songId); };
    flow.failedText = [](const ServiceFailure &failure) { return QStringLiteral("添加到歌单失败：") + _formatActionError(failure); };
    flow.addedText = [](const KugouMinePlaylistDto &chosen) { return QStringLiteral("已加入歌单：") + chosen.playlistName; };
    co_await addToPickedPlaylist(std::move(flow));
}

QCoro::Task<> KugouSongActions::_handleViewArtistAction(QPointer<QWidget> context, QString unavailableMessage,
                                                        std::function<void()> onViewArtistTap,
                                                        std::function<void(const KugouSongSingerDto &)> onViewSingerTap,
                                                        QList<KugouSongSingerDto> singers)
{
    if (singers.size() >= 2 && onViewSingerTap) {
        if (!context)
            co_return;
        auto pick = pickFromSheet<KugouSongSingerDto>(context.data(), QStringLiteral("/kugou_singer_picker"), singers,
                                                      [singers] { return new KugouSingerPickerSheet(singers); });
        const std::optional<KugouSongSingerDto> singer = co_await std::move(pick);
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

// Singers

QStringList KugouSongActions::_splitActionSingerNames(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("\\s*(?:/|／|、|,|，)\\s*"));
    QStringList pieces;
    for (const QString &piece : trimmed.split(separators)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            pieces.append(t);
    }
    return pieces;
}

QList<KugouSongSingerDto> KugouSongActions::_normalizeActionSingers(const QString &singerId, const QString &singerName,
                                                                    const QList<KugouSongSingerDto> &singers)
{
    QList<KugouSongSingerDto> all = singers;
    if (singers.isEmpty()) {
        const QStringList names = _splitActionSingerNames(singerName);
        for (int i = 0; i < names.size(); ++i)
            all.append(KugouSongSingerDto{i == 0 ? singerId : QString(), names.at(i), QString()});
        if (singerName.trimmed().isEmpty() && !singerId.trimmed().isEmpty())
            all.append(KugouSongSingerDto{singerId.trimmed(), QString(), QString()});
    }
    QList<KugouSongSingerDto> out;
    QSet<QString> seen;
    for (const KugouSongSingerDto &singer : all) {
        const QString id = singer.singerId.trimmed();
        const QString name = singer.singerName.trimmed();
        if (id.isEmpty() && name.isEmpty())
            continue;
        const QString key = id.isEmpty() ? QStringLiteral("name:") + name.toLower() : QStringLiteral("id:") + id;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(KugouSongSingerDto{id, name, singer.avatarUrl.trimmed()});
    }
    return out;
}

// Errors

// Request errors carry no type prefix here, so only a plain error's prefix is taken off.
QString KugouSongActions::_formatActionError(const QString &textForm) { return sheetErrorText(textForm, QStringLiteral("操作失败")); }

QString KugouSongActions::_formatActionError(const ServiceFailure &failure) { return _formatActionError(kugouFailureText(failure)); }

// Sign-in readiness

void KugouSongActions::setRestorerForTesting(Restorer restorer) { memo().restorer = std::move(restorer); }
void KugouSongActions::setClockForTesting(std::function<qint64()> monotonicMs) { memo().clock = std::move(monotonicMs); }

void KugouSongActions::resetReadinessMemo()
{
    memo().checkedAt.reset();
    memo().synced = false;
    memo().userId.clear();
}

QCoro::Task<> KugouSongActions::_ensureSongActionAuthReady()
{
    ReadinessMemo &m = memo();
    const QString userId = KugouVipLocalConfig::userId().trimmed();
    if (m.checkedAt && KugouVipLocalConfig::hasUserAuth() && !userId.isEmpty() && userId == m.userId) {
        const qint64 limit = m.synced ? 300000 : 30000;
        if (m.now() - *m.checkedAt < limit)
            co_return;
    }
    std::optional<ServiceResult<KugouRuntimeAuthRestoreResult>> restored;
    if (m.restorer) {
        auto restore = m.restorer();
        restored = co_await std::move(restore);
    } else {
        auto restore = authService().restoreRuntimeAuthIfPossible(true);
        restored = co_await std::move(restore);
    }
    if (!*restored) {
        LogUtils::w(QStringLiteral("[KugouSongAction] sign-in restore failed: ") + restored->failure().message);
        co_return;
    }
    const KugouRuntimeAuthRestoreResult &result = restored->value();
    if (result.deviceSyncAttempted) {
        m.checkedAt = m.now();
        m.synced = result.deviceSyncSucceeded;
        m.userId = KugouVipLocalConfig::userId().trimmed();
    }
}

QString KugouSongActions::_playlistSubtitle(const KugouMinePlaylistDto &playlist)
{
    if (playlist.songCount < 1)
        return QStringLiteral("自建歌单");
    return QString::number(playlist.songCount) + QStringLiteral("首");
}

// Search picks

std::optional<KugouSearchSingerDto> KugouSongActions::_pickSearchSinger(const QList<KugouSearchSingerDto> &candidates, const QString &name,
                                                                        bool compactSpaces)
{
    QList<KugouSearchSingerDto> kept;
    for (const KugouSearchSingerDto &c : candidates)
        if (!c.singerId.trimmed().isEmpty())
            kept.append(c);
    const QString target = comparedName(name, compactSpaces);
    for (const KugouSearchSingerDto &c : kept) {
        const QString compared = comparedName(c.singerName, compactSpaces);
        if (!compared.isEmpty() && compared == target)
            return c;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.first();
}

std::optional<KugouSearchAlbumDto> KugouSongActions::_pickSearchAlbum(const QList<KugouSearchAlbumDto> &candidates, const QString &albumName,
                                                                      const QString &singerName)
{
    QList<KugouSearchAlbumDto> kept;
    for (const KugouSearchAlbumDto &c : candidates)
        if (!c.albumId.trimmed().isEmpty())
            kept.append(c);
    const QString album = comparedName(albumName);
    const QString singer = comparedName(singerName);
    for (const KugouSearchAlbumDto &c : kept) {
        const QString a = comparedName(c.albumName);
        const QString s = comparedName(c.singerName);
        if (!a.isEmpty() && a == album && !s.isEmpty() && s == singer)
            return c;
    }
    for (const KugouSearchAlbumDto &c : kept) {
        const QString a = comparedName(c.albumName);
        if (!a.isEmpty() && a == album)
            return c;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.first();
}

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

// The icon of an asset, or a null pixmap (the question mark stands in).
QPixmap sheetIcon(const QString &assetPath, int size, qreal dpr)
{
    const QString path = assetPath.trimmed();
    if (path.isEmpty() || path.contains(QLatin1String("..")) || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')))
        return QPixmap();
    if (KugouSongActionSheet::iconKindFor(path) == KugouSongActionSheet::IconKind::vector)
        return renderSvg(QStringLiteral(":/") + path, size, dpr);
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
    return renderSvg(QStringLiteral(":/") + path.left(dot) + QStringLiteral(".svg"), size, dpr);
}

SongActionSheetLook kugouSheetLook()
{
    SongActionSheetLook look;
    look.objectName = QStringLiteral("kugou-song-action-sheet");
    look.titleName = QStringLiteral("kugou-sheet-title");
    look.rowName = QStringLiteral("kugou-sheet-row-%1");
    look.hint = QSize(480, 24 + 64 + 1 + 16);
    look.margins = QMargins(0, 24, 0, 8);
    look.headerMargins = QMargins(16, 0, 16, 12);
    look.bottomSpacing = 8;
    look.paintPanel = &paintPanel;
    look.focusOnShow = true;
    look.label = [](const QString &text, bool title, QWidget *parent) {
        return title ? plainLabel(text, 16, QFont::DemiBold, Qt::white, parent)
                     : plainLabel(text, 13, QFont::Normal, QColor::fromRgba(KugouColors::grey), parent);
    };
    look.divider = QColor::fromRgba(kSheetDivider);
    look.hover = QColor::fromRgba(kRowHover);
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
                           return new SheetCover(title, coverUrl, useDefaultArtwork, 52, false, header);
                       }},
                      options, kugouSheetLook(), parent)
    , m_title(title.trimmed().isEmpty() ? QStringLiteral("-") : title.trimmed())
    , m_defaultArtwork(useDefaultArtwork)
{
}

// Pickers

namespace {

SongPickerLook kugouPickerLook(const QString &name, QFont::Weight titleWeight)
{
    SongPickerLook look;
    look.objectName = name;
    look.paintPanel = &paintPanel;
    look.focusOnShow = true;
    look.divider = QColor::fromRgba(kSheetDivider);
    look.hover = QColor::fromRgba(kRowHover);
    look.label = [titleWeight](const QString &text, SongPickerLook::Text role, QWidget *parent) {
        switch (role) {
        case SongPickerLook::Text::heading:
            return plainLabel(localizedUiText(parent, text), 17, QFont::DemiBold, Qt::white, parent);
        case SongPickerLook::Text::title:
            return plainLabel(text, 15, titleWeight, Qt::white, parent);
        case SongPickerLook::Text::subtitle:
            break;
        }
        return plainLabel(text, 12, QFont::Normal, QColor::fromRgba(KugouColors::grey), parent);
    };
    return look;
}

// A heading button: an icon (and a label) on a row that lights like the picker's rows.
SheetRowButton *headingButton(const QString &name, const QString &accessibleName, const QString &icon, QWidget *sheet)
{
    auto *button = new SheetRowButton(QColor::fromRgba(kRowHover), sheet);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    new QHBoxLayout(button);
    button->layout()->addWidget(new IconView(renderSvg(icon, 22, sheet->devicePixelRatioF()), button));
    return button;
}

SongPickerLook singerPickerLook(int singerCount)
{
    SongPickerLook look = kugouPickerLook(QStringLiteral("kugou-singer-picker"), QFont::Normal);
    look.hint = QSize(480, KugouSingerPickerSheet::heightFor(singerCount));
    look.margins = QMargins(0, 24, 0, 8);
    look.headingMargins = QMargins(20, 0, 12, 8);
    look.rowName = QStringLiteral("kugou-singer-row-%1");
    look.singleLine = true;
    look.trailing = [](QWidget *row) {
        return plainLabel(row->layoutDirection() == Qt::RightToLeft ? QStringLiteral("‹") : QStringLiteral("›"), 20, QFont::Normal,
                          QColor::fromRgba(KugouColors::grey), row);
    };
    return look;
}

QList<SongPickerRow> singerRows(const QList<KugouSongSingerDto> &singers)
{
    QList<SongPickerRow> rows;
    for (const KugouSongSingerDto &singer : singers) {
        const QString name = localizedUiText(nullptr, displaySingerName(singer));
        const QString avatar = singer.avatarUrl;
        rows.append({name, QString(), [name, avatar](QWidget *row) -> QWidget * { return new SheetCover(name, avatar, false, 44, true, row); }});
    }
    return rows;
}

SongPickerLook playlistPickerLook()
{
    SongPickerLook look = kugouPickerLook(QStringLiteral("kugou-playlist-picker"), QFont::Medium);
    look.hint = QSize(480, 420);
    look.margins = QMargins(0, 24, 0, 0);
    look.headingMargins = QMargins(20, 0, 12, 10);
    look.headingDivider = true;
    look.rowName = QStringLiteral("kugou-picker-row-%1");
    look.emptyTitle = QStringLiteral("暂无自建歌单");
    look.states.empty.margins = QMargins();
    look.states.empty.text = [](QWidget *box) {
        auto *empty = plainLabel(QString(), 14, QFont::Normal, QColor::fromRgba(KugouColors::grey), box);
        empty->setObjectName(QStringLiteral("kugou-playlist-picker-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(200);
        return empty;
    };
    return look;
}

QStringList playlistTitles(const QList<KugouMinePlaylistDto> &playlists)
{
    QStringList titles;
    for (const KugouMinePlaylistDto &p : playlists)
        titles.append(p.playlistName.trimmed().isEmpty() ? localizedUiText(nullptr, QStringLiteral("未命名歌单")) : p.playlistName.trimmed());
    return titles;
}

QList<SongPickerRow> playlistRows(const QList<KugouMinePlaylistDto> &playlists)
{
    QList<SongPickerRow> rows;
    const QStringList titles = playlistTitles(playlists);
    for (int i = 0; i < playlists.size(); ++i) {
        const QString name = playlists.at(i).playlistName;
        const QString cover = playlists.at(i).coverUrl;
        rows.append({titles.at(i), localizedUiText(nullptr, KugouSongActions::_playlistSubtitle(playlists.at(i))),
                     [name, cover](QWidget *row) -> QWidget * { return new SheetCover(name, cover, false, 48, false, row); }});
    }
    return rows;
}

} // namespace

int KugouSingerPickerSheet::heightFor(int singerCount) { return qBound(220, singerCount * 64 + 120, 460); }

KugouSingerPickerSheet::KugouSingerPickerSheet(const QList<KugouSongSingerDto> &singers, QWidget *parent)
    : SongPickerSheet(QStringLiteral("选择歌手"), singerRows(singers), singerPickerLook(int(singers.size())), parent)
{
    for (const SongPickerRow &row : singerRows(singers))
        m_names.append(row.title);
    SheetRowButton *close = headingButton(QStringLiteral("kugou-singer-picker-close"), S::of(this).closeAction(),
                                    QStringLiteral(":/assets/images/kugou_icons/close.svg"), this);
    close->setFixedSize(36, 36);
    close->layout()->setContentsMargins(7, 7, 7, 7);
    connect(close, &QAbstractButton::clicked, this, [this] { popSheetIfCurrent(this); });
    addHeadingWidget(close);
}

KugouPlaylistPickerSheet::KugouPlaylistPickerSheet(const QList<KugouMinePlaylistDto> &playlists, QWidget *parent)
    : SongPickerSheet(QStringLiteral("添加到自建歌单"), playlistRows(playlists), playlistPickerLook(), parent)
    , m_playlists(playlists)
{
    SheetRowButton *create = headingButton(QStringLiteral("kugou-playlist-picker-create"), S::of(this).newPlaylist(),
                                     QStringLiteral(":/assets/images/kugou_icons/add.svg"), this);
    create->setFixedHeight(34);
    auto *createLine = static_cast<QHBoxLayout *>(create->layout());
    createLine->setContentsMargins(10, 0, 10, 0);
    createLine->setSpacing(6);
    createLine->addWidget(plainLabel(S::of(this).newPlaylist(), 14, QFont::Medium, QColor::fromRgba(KugouColors::gold), create));
    connect(create, &QAbstractButton::clicked, this, [this] { runDetached(_handleCreatePlaylist(), QStringLiteral("[KugouSongAction] create playlist")); });
    m_create = create;
    addHeadingWidget(create);
}

QStringList KugouPlaylistPickerSheet::rowTitles() const { return playlistTitles(m_playlists); }

QCoro::Task<> KugouPlaylistPickerSheet::_handleCreatePlaylist()
{
    if (m_creating)
        co_return;
    QPointer<KugouPlaylistPickerSheet> self(this);
    std::optional<QString> name;
    if (const NameAsker &standIn = standInForTesting<NameAsker>()) {
        auto ask = standIn(this, S::of(this).newPlaylist());
        name = co_await std::move(ask);
    } else {
        auto ask = showKugouPlaylistNameDialog(this, S::of(this).newPlaylist(), QString());
        name = co_await std::move(ask);
    }
    if (!self || !name || name->trimmed().isEmpty() || m_creating)
        co_return;
    m_creating = true;
    m_create->setEnabled(false);
    update();
    std::optional<ServiceFailure> failure;
    QList<KugouMinePlaylistDto> reloaded;
    auto ready = KugouSongActions::_ensureSongActionAuthReady();
    co_await std::move(ready);
    const ServiceResult<void> created = co_await service().createMinePlaylist(name->trimmed());
    if (!created) {
        failure = created.failure();
    } else {
        ServiceResult<QList<KugouMinePlaylistDto>> load = co_await loadPickerPlaylists();
        if (load)
            reloaded = std::move(load).value();
        else
            failure = load.failure();
    }
    if (!self)
        co_return;
    if (failure) {
        messagesOn(this).failed(*failure, KugouSongActions::_formatActionError(*failure));
    } else {
        m_playlists = reloaded;
        setRows(playlistRows(m_playlists));
        say(this, QStringLiteral("歌单创建成功"));
    }
    m_creating = false;
    m_create->setEnabled(true);
}
