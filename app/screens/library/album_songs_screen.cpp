/*
 * Shows one album's songs under a painted header and lets the user favourite the whole album. The
 * constructor configures the base page and starts _initializeAndLoadData(), which reads the local
 * cache or fetches pages through fetchPage(). Header keeps only a pointer to the screen and reads
 * m_params and the two favourite flags as it paints, so a change to them needs m_header->update().
 * The coroutines that touch the page after a wait hold a QPointer and test it first, as the page
 * can be closed meanwhile.
 */
#include "screens/library/album_songs_screen.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/library_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/device_scope.h"
#include "screens/library/album_card_widget.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/song_list_actions.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/search_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHeaderHeight = 172;
constexpr int kCover = 132;

} // namespace

// The album header: the large cover, the name and favourite button, the artist and the count.
class AlbumSongsScreen::Header : public LibraryPageHeader {
public:
    explicit Header(AlbumSongsScreen *screen)
        : LibraryPageHeader(QStringLiteral("albumHeader"), kHeaderHeight)
        , m_screen(screen)
    {
        setCursor(Qt::ArrowCursor);
        setMouseTracking(true);
        // A cover may not be ready at the first paint; the repaint on imageReady asks
        // ArtworkResolver again and replaces the default cover.
        connect(&ArtworkNotifier::instance(), &ArtworkNotifier::imageReady, this, qOverload<>(&QWidget::update));
    }
    // The favourite button: at least 96 px, wide enough for its label up to the text column.
    QRect favoriteRect() const
    {
        // The cap is the text column beside the cover: a 360 px header leaves 360 - 32 - 132 - 16
        // = 180. A 30 px label needs 76 and gets 96; a 200 px label needs 246 and gets 180. The
        // inner std::max keeps the upper bound at 96 or more on a narrow header, since std::clamp
        // needs its bounds in order.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int label = QFontMetrics(ThemePalette::of(this).captionFont()).horizontalAdvance(favoriteLabel());
        const int w = std::clamp(12 + 16 + 6 + label + 12, 96, std::max(96, width() - 32 - kCover - 16));
        return rtl ? QRect(16, 66, w, 32) : QRect(width() - 16 - w, 66, w, 32);
    }
    QString favoriteLabel() const
    {
        return m_screen->isAlbumFavorite() ? S::of(this).cancel() : S::of(this).favoriteAction();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (favoriteRect().contains(event->position().toPoint()) && !m_screen->isTogglingAlbumFavorite())
            QCoro::connect(m_screen->_toggleAlbumFavorite(), m_screen, [] {});
    }
    void paintHeader(QPainter &painter, const ThemePalette &p) override
    {
        const Params &params = m_screen->params();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF cover(rtl ? width() - 16 - kCover : 16, 16, kCover, kCover);
        QPainterPath clip;
        clip.addRoundedRect(cover, 12, 12);
        // The rounded clip is for the cover only. Without the restore() below, the text and button
        // would be cut away, as they lie outside it.
        painter.save();
        painter.setClipPath(clip);
        QImage image;
        if (const std::optional<QString> url = ArtworkResolver::deviceCoverUrl(params.coverArt)) {
            // Asked for in device pixels so the cover stays sharp: a ratio of 1.5 gives 198 px for
            // 132. No URL, or no picture yet, leaves the image null and leads to the default
            // cover.
            const int px = int(std::lround(kCover * devicePixelRatioF()));
            image = ArtworkResolver::imageFor({{ArtworkResolver::Source::Kind::network, *url, {}}}, QSize(px, px), this, {});
        }
        if (!image.isNull())
            painter.drawImage(cover, image);
        else
            LibraryCards::buildDefaultCover(painter, params.album, cover);
        painter.restore();

        const QRect text = rtl ? QRect(16, 20, width() - 32 - kCover - 16, kCover) : QRect(16 + kCover + 16, 20, width() - 32 - kCover - 16, kCover);
        // AlignAbsolute stops Qt from mirroring the alignment a second time, as rtl has already
        // chosen the side.
        const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        QFont title = p.headlineFont();
        painter.setFont(title);
        painter.setPen(p.primaryText);
        const QFontMetrics tm(title);
        painter.drawText(QRect(text.left(), text.top(), text.width(), tm.height() + 4), lead | Qt::AlignVCenter,
                         tm.elidedText(params.album, Qt::ElideRight, text.width()));
        const S &s = S::of(this);
        painter.setFont(p.bodyFont());
        painter.setPen(p.secondaryText);
        const QString artist = params.artist.isEmpty() ? s.unknownArtist() : params.artist;
        painter.drawText(QRect(text.left(), text.top() + 96, text.width(), 20), lead | Qt::AlignVCenter,
                         QFontMetrics(p.bodyFont()).elidedText(artist, Qt::ElideRight, text.width()));
        painter.drawText(QRect(text.left(), text.top() + 118, text.width(), 20), lead | Qt::AlignVCenter, s.songsCount(m_screen->shownSongCount()));

        // The favourite button.
        const QRect fav = favoriteRect();
        const bool favourite = m_screen->isAlbumFavorite();
        painter.setPen(QPen(favourite ? MusicIcons::heartRed() : p.divider, 1));
        painter.setBrush(p.surfaceAlt);
        painter.drawRoundedRect(QRectF(fav).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        const QRectF icon(rtl ? fav.right() - 12 - 16 : fav.left() + 12, fav.center().y() - 8, 16, 16);
        // The spinner has no running timer: each paint during a toggle schedules the next one 40
        // ms later, and the chain ends with the first paint after the flag clears.
        if (m_screen->isTogglingAlbumFavorite()) {
            MusicItemWidget::paintSpinner(painter, icon, QDateTime::currentMSecsSinceEpoch(), p.primaryText);
            QTimer::singleShot(40, this, qOverload<>(&QWidget::update));
        } else {
            FavoriteStateIcon::paint(painter, icon, favourite, p.primaryText);
        }
        painter.setFont(p.captionFont());
        painter.setPen(p.primaryText);
        const QRect label = rtl ? fav.adjusted(8, 0, -(12 + 16 + 6), 0) : fav.adjusted(12 + 16 + 6, 0, -8, 0);
        painter.drawText(label, lead | Qt::AlignVCenter,
                         QFontMetrics(p.captionFont()).elidedText(favoriteLabel(), Qt::ElideRight, label.width()));
    }

private:
    AlbumSongsScreen *m_screen;
};

AlbumSongsScreen::AlbumSongsScreen(const Params &params, QWidget *parent)
    : LibrarySongPage(S::of(parent).albumDetail(), parent)
    , m_params(params)
    , m_header(new Header(this))
{
    // A QCoro task runs at once until its first real wait, so the load below can reach the views
    // and the song list before this constructor returns. setUp() and the empty view therefore come
    // first.
    setUp(_actionsConfig(), QStringLiteral("albumSongsScreen"), m_header, kHeaderHeight);
    setEmptyView(S::of(this).noSong(), S::of(this).noSongsInAlbum(), QString(), {});
    QCoro::connect(_initializeAndLoadData(), this, [] {});
    reloadOnLibraryChange([this] { QCoro::connect(_reloadAlbumDataAndCheckStatus(), this, [] {}); });
}

AlbumSongsScreen::~AlbumSongsScreen()
{
    m_load.cancel(QStringLiteral("page closed"));
}

void AlbumSongsScreen::open(QWidget *context, const Params &params)
{
    AppNavigator::push(context, [params] { return new AlbumSongsScreen(params); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/album_songs"), {}}));
}

QCoro::Task<> AlbumSongsScreen::_initializeAndLoadData()
{
    QPointer<AlbumSongsScreen> self(this);
    try {
        PreferencesUtils::instance().init();
        // Only a missing deviceSn is filled in; one given by the opener stays, even if empty.
        // _actionsConfig() uses it later to choose the Started mode.
        if (!m_params.deviceSn)
            m_params.deviceSn = PreferencesUtils::instance().getDeviceSn();
        if (m_params.dataSource == AlbumDataSource::local)
            co_await _loadLocal();
        else
            co_await _loadFirstPage(true);
        if (self)
            _checkAlbumFavoriteStatus();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        LogUtils::w(QStringLiteral("AlbumSongsScreen: 初始化失败 - ") + errorText(error));
        setErrorView(QStringLiteral("初始化失败: ") + errorText(error), S::of(this).retry(), [this] {
            QCoro::connect(_initializeAndLoadData(), this, [] {});
        });
        setView(View::error);
    }
}

QCoro::Task<> AlbumSongsScreen::_loadLocal()
{
    QPointer<AlbumSongsScreen> self(this);
    // The generation is read after the cancel, so it belongs to this read. If another load takes
    // over during the wait, the numbers differ and the late songs are dropped instead of replacing
    // the newer list.
    m_load.cancel(QStringLiteral("local album read"));
    const int generation = m_load.generation();
    setView(View::loading);
    const QList<MusicModel> songs = co_await SearchProvider::instance().getAlbumSongs(m_params.album);
    if (!self || generation != m_load.generation()) {
        LogUtils::i(QStringLiteral("AlbumSongsScreen: 忽略已过期的本地专辑歌曲响应"));
        co_return;
    }
    if (songs.isEmpty()) {
        // The local cache does not hold this album (yet): its songs come from the player, so a
        // tile that shows the album never opens an empty one.
        LogUtils::i(QStringLiteral("AlbumSongsScreen: 本地缓存无此专辑歌曲，改从设备读取: ") + m_params.album);
        // The switch lasts as long as the page: later refreshes, reloads and the footer text
        // follow the albumApi branch too.
        m_params.dataSource = AlbumDataSource::albumApi;
        co_await _loadFirstPage(true);
        co_return;
    }
    m_songs->replaceAll(songs);
    showContentOrEmpty();
    _checkAlbumFavoriteStatus();
    m_header->update();
}

QCoro::Task<CollectListResponse> AlbumSongsScreen::fetchPage(int page)
{
    // The collect list is looked up by albumKey(), which falls back to the album name; the album
    // list takes the name itself. A local page has no remote pages and gets a reply with a
    // message, not an exception.
    if (m_params.dataSource == AlbumDataSource::collectApi)
        co_return co_await DeviceScope::of(this).library().getCollectList(albumKey(), page, 1, kPageSize);
    if (m_params.dataSource == AlbumDataSource::albumApi)
        co_return co_await DeviceScope::of(this).library().getAlbumMusicList(m_params.album, page);
    CollectListResponse failure = CollectListResponse::defaultValue();
    failure.message = QStringLiteral("本地专辑歌曲不支持远端分页加载");
    co_return failure;
}

// Goes by the reply's total first, then the opener's count, then the page size. With a total of
// 450, 400 loaded songs ask for more and 450 do not. With no total and a count of 12, loading
// stops at 12. With neither, a full page suggests more and a shorter one ends the list.
bool AlbumSongsScreen::_shouldLoadMoreAlbum(const CollectListResponse &reply, int loaded, qint64 songCount)
{
    if (reply.total > 0)
        return loaded < reply.total;
    if (songCount > 0)
        return loaded < songCount;
    return reply.data.size() >= kPageSize;
}

bool AlbumSongsScreen::moreAfter(const CollectListResponse &reply, int loaded, int) const
{
    return _shouldLoadMoreAlbum(reply, loaded, m_params.songCount);
}

QString AlbumSongsScreen::firstPageError(const CollectListResponse &reply) const
{
    return QStringLiteral("Exception: ") + reply.message;
}

QString AlbumSongsScreen::completeFooterText() const
{
    return m_params.dataSource == AlbumDataSource::albumApi ? S::of(this).loadedAllSongs(m_songs->rowCount()) : QString();
}

// An opener's count of 12 over 10 rows gives 12; a count of 0 gives 10 and then follows the list
// as it grows.
qint64 AlbumSongsScreen::shownSongCount() const
{
    return m_params.songCount > 0 ? m_params.songCount : qint64(m_songs->rowCount());
}

// The repaint is unconditional because the song count may change while the favourite state does
// not, and _checkAlbumFavoriteStatus() repaints only for the latter.
void AlbumSongsScreen::listChanged()
{
    _checkAlbumFavoriteStatus();
    m_header->update();
}

// Derives the album's state from the loaded songs: all of them must have addalbum equal to 1, and
// a missing value counts as 0, so 1, 1 and none gives false. An empty list keeps the last state;
// without that early return the loop would leave all at true.
void AlbumSongsScreen::_checkAlbumFavoriteStatus()
{
    const QList<MusicModel> &songs = m_songs->songs();
    if (songs.isEmpty())
        return;
    bool all = true;
    for (const MusicModel &song : songs)
        all = all && song.addalbum().value_or(0) == 1;
    if (all != m_isAlbumFavorite) {
        m_isAlbumFavorite = all;
        m_header->update();
    }
}

QCoro::Task<> AlbumSongsScreen::pullRefresh()
{
    try {
        if (m_params.dataSource == AlbumDataSource::local)
            co_await _loadLocal();
        else
            co_await _loadFirstPage(false);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("AlbumSongsScreen: 刷新失败: ") + errorText(error));
    }
}

QCoro::Task<> AlbumSongsScreen::_reloadAlbumDataAndCheckStatus()
{
    QPointer<AlbumSongsScreen> self(this);
    try {
        QList<MusicModel> collected;
        if (m_params.dataSource == AlbumDataSource::local) {
            collected = co_await SearchProvider::instance().getAlbumSongs(m_params.album);
        } else {
            // Reads as many pages as the list had reached, and at least one: a currentPage() of 3
            // gives pages 0, 1 and 2. A refused page ends the loop, and the pages before it are
            // still used.
            const int pages = std::max(1, currentPage());
            for (int page = 0; page < pages; ++page) {
                const CollectListResponse reply = co_await fetchPage(page);
                if (!self)
                    co_return;
                if (reply.code != 1 && reply.code != 200)
                    break;
                collected.append(reply.data);
            }
        }
        if (!self)
            co_return;
        // The pages go in together as page 0, so the rows change once instead of page by page. An
        // empty result leaves the list as it is.
        if (!collected.isEmpty())
            m_songs->applyPage(0, collected, true);
    } catch (const std::exception &) {
    }
    if (self)
        _checkAlbumFavoriteStatus();
}

QCoro::Task<> AlbumSongsScreen::_toggleAlbumFavorite()
{
    QPointer<AlbumSongsScreen> self(this);
    // The flag is set before the first wait, so a second tap returns here instead of sending
    // another command. The paths below meet again at the line that clears it, unless the page is
    // gone.
    if (m_isTogglingAlbumFavorite)
        co_return;
    m_isTogglingAlbumFavorite = true;
    m_header->update();
    if (!mainPathUsable()) {
        ToastUtils::show(this, QStringLiteral("设备未连接，无法收藏专辑"));
    } else {
        // Fixed before the wait, so the command, the new state and the toast agree even if a list
        // change alters m_isAlbumFavorite meanwhile. The state changes only once the call reports
        // success.
        const bool next = !m_isAlbumFavorite;
        try {
            const bool ok = co_await mdns()->favorites().collectAlbumViaWebSocket(albumKey(), m_params.artist.isEmpty() ? std::nullopt
                                                                                                              : std::optional<QString>(m_params.artist),
                                                                      next ? 1 : 0);
            if (!self)
                co_return;
            if (ok) {
                m_isAlbumFavorite = next;
                ToastUtils::show(this, next ? QStringLiteral("正在收藏专辑...") : QStringLiteral("正在取消收藏..."));
            } else {
                ToastUtils::show(this, QStringLiteral("收藏专辑指令发送失败"));
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            ToastUtils::show(this, QStringLiteral("收藏专辑失败: ") + errorText(error));
        }
    }
    if (!self)
        co_return;
    m_isTogglingAlbumFavorite = false;
    m_header->update();
}

SongListActions::Config AlbumSongsScreen::_actionsConfig()
{
    // The callbacks are stored in the config and may run after the page has closed, so they hold a
    // QPointer rather than this. They read m_params when called and so follow a switch from local
    // to albumApi.
    QPointer<AlbumSongsScreen> self(this);
    SongListActions::Config config = libraryActions(MusicDetailBottomSheet::Variant::album, [self] {
        return self && self->m_params.dataSource != AlbumDataSource::collectApi;
    });
    config.texts = [](SongListActions::Texts &texts, const S &) { texts.emptyList = QStringLiteral("专辑中没有歌曲"); };
    config.playAllType = QStringLiteral("album");
    config.playAllSource = [self] { return self ? self->albumKey() : QString(); };
    config.rowSource = [self](const MusicModel &) { return self ? self->albumKey() : QString(); };
    config.rowSourceType = [](const MusicModel &) { return QStringLiteral("album"); };
    // A refused album queue falls back to queueing the song alone, then plays it.
    config.onRowQueueRefused = [self](MusicModel song) -> QCoro::Task<> {
        if (!self)
            co_return;
        LogUtils::w(QStringLiteral("AlbumSongsScreen: play_music_all failed for album=") + self->m_params.album + QStringLiteral(", fallback to single queue"));
        const bool added = co_await self->mdns()->libraryCommands().addSingleMusicToPlaylistViaWebSocket(songTitleOrName(song), song.path(), song.trackId());
        if (!self)
            co_return;
        if (!added)
            LogUtils::w(QStringLiteral("AlbumSongsScreen: addSingleMusicToPlaylist fallback failed path=") + song.path()
                        + QStringLiteral(" trackId=") + QString::number(song.trackId().value_or(0)));
        LogUtils::w(QStringLiteral("播放全部指令发送失败"));
    };
    config.started = [self] {
        return self && !self->m_params.deviceSn.value_or(QString()).isEmpty() ? SongListActions::Started::playingThenSong
                                                                                : SongListActions::Started::playingOnly;
    };
    config.favoriteRows = SongListActions::FavoriteRows::untouched;
    return config;
}
