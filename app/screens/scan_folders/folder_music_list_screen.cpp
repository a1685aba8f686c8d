/*
 * Shows a folder's songs page by page and sends play commands for one song or the folder. The
 * constructor builds the widgets, then a deferred step looks up the music provider and starts the
 * first load. That load fills the song model and starts a background prefetch; reads near the
 * list's end continue from there. The three loading coroutines share one paged loader, whose
 * request tokens let a resumed coroutine see that a newer load has replaced it. After each wait
 * they therefore check that the page still exists and then that their request is current, before
 * touching any member.
 */
#include "screens/scan_folders/folder_music_list_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/scan_folder_client.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "screens/library/list_position_strip.h"
#include "screens/scan_folders/folder_picker_widgets.h"
#include "screens/storage/storage_bar_action.h"
#include "screens/storage/storage_body_stack.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playing_song_repaint.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <nlohmann/json.hpp>

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// A title that is present wins even when it is an empty string; the name is used only when there
// is no title at all.
QString songTitle(const MusicModel &song)
{
    return song.title() ? *song.title() : song.name();
}

QString num(qint64 n) { return QString::number(n); }

// Both 0 and 1 count as success in replies, so a check for just one of them would turn good pages
// into errors.
bool goodCode(qint64 code) { return code == 1 || code == 0; }

// The round play-all button of the bar.
class PlayAllAction : public QAbstractButton {
public:
    explicit PlayAllAction(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("folderMusicPlayAll"));
        setToolTip(localizeHardcodedUiText(QStringLiteral("播放全部")));
        // Reads the tooltip back, so it has to come after setToolTip; screen readers then get the
        // same localized text.
        setAccessibleName(toolTip());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = p.isWhite ? QColor(Qt::black) : QColor::fromRgba(0xFF52C8FF);
        QColor ring = ink;
        // Hover and press share the stronger tint: alpha 60 instead of 30 on the same ink colour.
        ring.setAlpha(underMouse() || isDown() ? 60 : 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        // Both shapes are centred in the fixed 40 by 40 button: the circle leaves 4 on each side
        // (4 + 32 + 4), the icon 10 (10 + 20 + 10). A change to the fixed size needs new numbers
        // here.
        painter.drawEllipse(QRectF(4, 4, 32, 32));
        MusicIcons::paint(painter, MusicIcons::Icon::play, QRectF(10, 10, 20, 20), ink);
    }
};

} // namespace

// The initializers depend on member order: the body stack takes m_listPage and the footer takes
// m_list as parent, so both must be declared earlier in the class. _actionsConfig() also runs in
// this list, before the later members are set, which works because it merely stores callbacks and
// reads no widget.
FolderMusicListScreen::FolderMusicListScreen(const QString &folderPath, const QString &folderName, QWidget *parent)
    : StoragePageFrame(folderName, parent)
    , m_folderPath(folderPath)
    , m_folderName(folderName)
    , m_songs(new TrackListModel(this))
    , m_actions(new SongListActions(this, _actionsConfig()))
    , m_list(new SmoothListView)
    , m_listPage(new QWidget)
    , m_body(new StorageBodyStack(m_listPage, column()))
    , m_footer(new ThemedLabel(QString(), ThemedLabel::Role::secondary, m_list))
{
    setObjectName(QStringLiteral("folderMusicListScreen"));
    m_actions->bindModel(m_songs);
    // The title is a folder name, and Qt's automatic text format could take a name with tags in it
    // for markup. Plain text shows it literally.
    titleLabel()->setTextFormat(Qt::PlainText);
    auto *playAll = new PlayAllAction(column());
    auto *refresh = new StorageBarAction(StorageBarAction::Kind::refresh, QStringLiteral("folderMusicRefresh"), column());
    refresh->setToolTip(localizeHardcodedUiText(QStringLiteral("刷新")));
    // The buttons are created under column(); adding them to the layout that holds the back button
    // moves them into that bar, after the items already there.
    if (auto *bar = qobject_cast<QHBoxLayout *>(backButton()->parentWidget()->layout())) {
        bar->addWidget(playAll);
        bar->addWidget(refresh);
    }
    // A QCoro task starts running as soon as it is called, so the slot returns at the first
    // suspension. The empty callback means nothing here waits for the result.
    connect(playAll, &QAbstractButton::clicked, this, [this] { QCoro::connect(_playAllMusic(), this, [] {}); });
    connect(refresh, &QAbstractButton::clicked, this, [this] { QCoro::connect(_loadFolderMusic(), this, [] {}); });
    // The shortcut works only while the focus is in this page or one of its children, so the
    // refresh key does not reload this folder from elsewhere in the window.
    auto *key = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, [this] { QCoro::connect(_loadFolderMusic(), this, [] {}); });

    auto *layout = new QVBoxLayout(m_listPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list->setParent(m_listPage);
    m_list->setObjectName(QStringLiteral("folderMusicList"));
    m_list->setModel(m_songs);
    auto *delegate = new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::cover), m_list);
    // m_music stays null until the deferred step below has run, so before that no row is reported
    // as playing.
    m_songs->setPlayingCheck([this](const MusicModel &song) { return m_music && m_music->isMusicPlaying(song); });
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setListMargins(16, 0, 16, 0);
    layout->addWidget(m_list, 1);
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setObjectName(QStringLiteral("folderMusicFooter"));
    m_footer->setContentsMargins(0, 6, 0, 6);
    // The row after the songs: in the room kept under the list, above the mini player.
    m_footer->hide();
    m_list->installEventFilter(this);
    auto *strip = new ListPositionStrip(m_list, m_listPage);
    strip->setObjectName(QStringLiteral("folderMusicPositionStrip"));
    m_pull = new PullToRefresh(m_list);
    // The refreshing state is cleared when the load's task ends, on success and on a failed
    // request alike, because _loadFolderMusic handles request errors itself. The prefetch is not
    // awaited there, so the gesture ends with the first page.
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        QCoro::connect(_loadFolderMusic(), this, [this] { m_pull->setRefreshing(false); });
    });
    // Shared by a tap on a row and by activation in the list view. songAt can give null for a row
    // without a song, and such a row is ignored.
    auto tap = [this](int row) {
        if (const MusicModel *song = m_songs->songAt(row))
            QCoro::connect(_playMusic(*song), this, [] {});
    };
    connect(delegate, &TrackRowDelegate::tapped, this, tap);
    connect(m_list, &SmoothListView::activatedRow, this, tap);
    connect(delegate, &TrackRowDelegate::moreTapped, this, &FolderMusicListScreen::_showMusicOptionsBottomSheet);
    // Starts a read only when no first load, scroll read or prefetch is running and pages remain.
    // _loadMoreMusic checks the prefetch flag again, and startMore can still refuse.
    connect(m_list, &SmoothListView::nearEnd, this, [this] {
        if (!m_prefetching && !m_load.isLoading() && !m_load.isLoadingMore() && m_load.hasMore())
            QCoro::connect(_loadMoreMusic(), this, [] {});
    });
    connect(&WebSocketService::instance(), &WebSocketService::messageReceived, this, &FolderMusicListScreen::_handleWebSocketMessage);
    bodyLayout()->addWidget(m_body, 1);
    m_body->showLoading();

    // open() creates the page without a parent, so lookups that start from this widget have to
    // wait until the constructor has returned and the event loop runs again. The list's geometry
    // is read here for the same reason.
    QTimer::singleShot(0, this, [this, strip] {
        m_music = AppScope::find<MusicProvider>(this);
        if (m_music)
            repaintOnPlayingSongChange(m_music, m_list->viewport());
        const QRect area = m_list->geometry();
        strip->setGeometry(area.right() - 16 + 1, area.top(), 16, area.height());
        strip->raise();
        // The page is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures live in the lambda object, which is gone once this
        // timer callback returns.
        auto start = [](QPointer<FolderMusicListScreen> page) -> QCoro::Task<> {
            try {
                PreferencesUtils::instance().init();
                co_await page->_loadFolderMusic();
            } catch (const std::exception &error) {
                // _loadFolderMusic deals with failed requests itself, so this branch is chiefly
                // for init() throwing. The page may have been closed by then, hence the check. The
                // error is stored first because showError reads it back from the loader, and its
                // retry goes straight to the song load.
                if (page) {
                    page->m_load.setError(S::of(page).initializationFailed(errorText(error)));
                    page->m_load.stop(false);
                    page->m_body->showError(*page->m_load.error(), [p = page.data()] { QCoro::connect(p->_loadFolderMusic(), p, [] {}); });
                }
            }
        };
        QCoro::connect(start(this), this, [] {});
    });
}

FolderMusicListScreen::~FolderMusicListScreen()
{
    // The page's QPointers are still set while this body runs, since Qt clears them in the base
    // class destructors. A coroutine that resumes after that finds null and returns without
    // touching the loader.
    m_load.cancel(QStringLiteral("folder songs closed"));
}

void FolderMusicListScreen::open(QWidget *context, const QString &folderPath, const QString &folderName)
{
    // The factory copies both strings, so it does not depend on the caller's references staying
    // valid.
    AppNavigator::push(context, [folderPath, folderName] { return new FolderMusicListScreen(folderPath, folderName); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/folder_music_list"), {}}));
}

bool FolderMusicListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The footer lies outside the list's layout, so a change in the list's size has to move it by
    // hand. The event is then passed on, not consumed.
    if (watched == m_list && event->type() == QEvent::Resize)
        placeFooter();
    return StoragePageFrame::eventFilter(watched, event);
}

void FolderMusicListScreen::placeFooter()
{
    // isHidden() tells whether the footer itself was hidden, whereas isVisible() would also be
    // false while the whole page is not on screen yet, and no room would be kept.
    const bool shown = !m_footer->isHidden();
    const int height = shown ? m_footer->sizeHint().height() : 0;
    // With a bottom inset of 60 and a footer 30 high, the list keeps 60 + 12 + 30 = 102 free; with
    // the footer hidden it keeps 72. m_footerInset starts at -1, so the first real value is
    // applied, and later calls with an equal value leave the list alone.
    const int inset = listBottomInset() + 12 + height;
    if (inset != m_footerInset) {
        m_footerInset = inset;
        m_list->setBottomInset(inset);
    }
    if (shown) {
        // Read after the inset is set, so that the new room counts. QRect::bottom() is the last
        // row inside: a viewport with top 0 and height 500 gives 499, and the footer starts at
        // 500. The footer is a child of the list, so the coordinates match.
        const QRect area = m_list->viewport()->geometry();
        m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
        m_footer->raise();
    }
}

void FolderMusicListScreen::insetsChanged()
{
    placeFooter();
    // Found by the object name set in the constructor; the two strings must stay equal or the
    // strip keeps its old place.
    if (QWidget *strip = m_listPage->findChild<QWidget *>(QStringLiteral("folderMusicPositionStrip"))) {
        const QRect area = m_list->geometry();
        // The strip is 16 wide and sits at the trailing edge. For a list from x 0 with width 400,
        // right() is 399, so it starts at 384 and covers 384 to 399; in a right-to-left layout it
        // starts at the left edge.
        strip->setGeometry(layoutDirection() == Qt::RightToLeft ? area.left() : area.right() - 16 + 1, area.top(), 16, area.height());
        strip->raise();
    }
}

void FolderMusicListScreen::showError(const QString &text)
{
    // The fixed Chinese texts from _actionsConfig are localized here, at the moment they are
    // shown.
    showScanSnack(this, localizeHardcodedUiText(text), ScanSnackTone::failure, 2000);
}

void FolderMusicListScreen::updateFooter()
{
    const S &s = S::of(this);
    // The footer stays visible while more pages exist, even when nothing is being read. During the
    // prefetch isLoadingMore() is false, so the label keeps the idle text. Placing comes last
    // because the height depends on both visibility and text.
    m_footer->setVisible(m_load.hasMore() || isLoadingMore());
    m_footer->setText(isLoadingMore() ? s.statusLoading() : s.loadingMore());
    placeFooter();
}

void FolderMusicListScreen::showContentOrEmpty()
{
    updateFooter();
    if (m_songs->rowCount() == 0)
        m_body->showEmpty(CommonStateWidgets::buildEmptyState(this, S::of(this).noData(), S::of(this).noMusicFilesFound()));
    else
        m_body->showContent();
}

// Compares by playback identity. One unknown song is enough for false, so a page that mixes known
// and new songs counts as new; an empty page gives true.
bool FolderMusicListScreen::bringsNothingNew(const QList<MusicModel> &page) const
{
    QSet<QString> shown;
    for (const MusicModel &song : m_songs->songs())
        shown.insert(song.playbackIdentity());
    for (const MusicModel &song : page) {
        if (!shown.contains(song.playbackIdentity()))
            return false;
    }
    return true;
}

// Loads the first page, for the opening, a refresh or a retry. Starting a new first request makes
// earlier ones stale, so replies still on their way are dropped. Songs already listed stay on
// screen meanwhile; the loading view appears only when the list is empty.
QCoro::Task<> FolderMusicListScreen::_loadFolderMusic()
{
    QPointer<FolderMusicListScreen> self(this);
    const PagedLoader::Request request = m_load.startFirst();
    LogUtils::i(QStringLiteral("FolderMusicListScreen: 开始加载文件夹歌曲列表 - ") + m_folderPath);
    m_load.showLoading();
    // A prefetch left from the previous load will find its request stale and return without
    // touching this flag, so it has to be cleared here, or scroll reads would stay blocked.
    m_prefetching = false;
    if (m_songs->rowCount() == 0)
        m_body->showLoading();
    auto retry = [this] { QCoro::connect(_loadFolderMusic(), this, [] {}); };
    // Empties the model, so a failed refresh also drops the songs shown before. The loader keeps
    // the message as received; only the displayed copy is localized.
    auto fail = [this, request, retry](const QString &message) {
        m_songs->clear();
        m_load.arrived(request, 0, kPageSize, false);
        m_load.setError(message);
        m_body->showError(localizeHardcodedUiText(message), retry);
    };
    try {
        const ScanMusicListResponse reply = co_await DeviceScope::of(this).scanFolders().getScanMusicList(m_folderName, m_folderPath, request.page);
        // The page check must come first: m_load is a member and cannot be read once the page is
        // gone.
        if (!self || m_load.isStale(request)) {
            LogUtils::i(QStringLiteral("FolderMusicListScreen: 忽略已过期的文件夹歌曲列表响应"));
            co_return;
        }
        m_load.release(request);
        if (!goodCode(reply.code)) {
            fail(reply.message.isEmpty() ? S::of(this).getMusicListFailed() : reply.message);
            co_return;
        }
        m_songs->setSongs(reply.data);
        m_load.arrived(request, reply.data.size(), kPageSize);
        LogUtils::i(QStringLiteral("FolderMusicListScreen: 首屏加载完成，当前总数: ") + num(m_songs->rowCount()) + QStringLiteral(", hasMore=")
                    + (m_load.hasMore() ? u"true" : u"false"));
        showContentOrEmpty();
        // With the limit of 5, next pages 1 to 4 are fetched in the background and page 5 is left
        // to scrolling. The call is not awaited, so this load ends while the prefetch goes on.
        if (m_load.hasMore() && m_load.nextPage() < kPrefetchBefore)
            QCoro::connect(_prefetchInitialMusicPages(request), this, [] {});
    } catch (const std::exception &error) {
        // The actual exception goes to the log only; the player of this screen sees the general
        // network error text.
        LogUtils::w(QStringLiteral("FolderMusicListScreen: 加载异常 = ") + errorText(error));
        if (!self || m_load.isStale(request))
            co_return;
        m_load.release(request);
        fail(S::of(this).wsErrorNetworkError());
    }
}

bool FolderMusicListScreen::applyPrefetchedPage(const PagedLoader::Request &request, const QList<MusicModel> &songs)
{
    if (songs.isEmpty() || bringsNothingNew(songs)) {
        // The player ignored the page: the list ends with what it shows.
        m_songs->truncate(request.page * kPageSize);
        m_load.arrived(request, 0, kPageSize);
        return false;
    }
    // The last argument marks the final page: 137 songs are fewer than 200 and end the list, a
    // full 200 do not.
    m_songs->applyPage(request.page, songs, songs.size() < kPageSize);
    m_load.arrived(request, songs.size(), kPageSize);
    return true;
}

QCoro::Task<> FolderMusicListScreen::_prefetchInitialMusicPages(PagedLoader::Request first)
{
    if (m_prefetching || m_load.nextPage() >= kPrefetchBefore)
        co_return;
    QPointer<FolderMusicListScreen> self(this);
    m_prefetching = true;
    try {
        // The first request stands for the whole load: it has to stay current while further pages
        // are started and turns stale when a new first load begins, which ends the loop.
        while (self && !m_load.isStale(first) && m_load.hasMore() && m_load.nextPage() < kPrefetchBefore) {
            const std::optional<PagedLoader::Request> started = m_load.startMore();
            if (!started)
                break;
            const PagedLoader::Request request = *started;
            LogUtils::i(QStringLiteral("FolderMusicListScreen: 后台预取文件夹歌曲 page=") + num(request.page) + QStringLiteral("/4, pageSize=200"));
            const ScanMusicListResponse reply = co_await DeviceScope::of(this).scanFolders().getScanMusicList(m_folderName, m_folderPath, request.page);
            // m_prefetching is left as it is on purpose: a newer load has already reset it and may
            // have set it again for its own prefetch.
            if (!self || m_load.isStale(request))
                co_return;
            m_load.release(request);
            if (!goodCode(reply.code)) {
                // A failed or cut-off page ends the prefetch, not the list: scrolling asks again.
                LogUtils::w(QStringLiteral("FolderMusicListScreen: 后台预取失败 - ") + reply.message);
                m_load.showLoaded();
                break;
            }
            if (!applyPrefetchedPage(request, reply.data)) {
                LogUtils::i(QStringLiteral("FolderMusicListScreen: 后台预取返回空列表，停止预取"));
                break;
            }
            LogUtils::i(QStringLiteral("FolderMusicListScreen: 后台预取完成 page=") + num(request.page) + QStringLiteral(", 当前总数 ")
                        + num(m_songs->rowCount()) + QStringLiteral(" 首歌曲，hasMore=") + (m_load.hasMore() ? u"true" : u"false"));
            updateFooter();
        }
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("FolderMusicListScreen: 后台预取异常 = ") + errorText(error));
        // Returning to the loaded state keeps the songs already fetched on screen; a prefetch
        // failure reaches the log, not the error view.
        if (self && !m_load.isStale(first))
            m_load.showLoaded();
    }
    if (self && !m_load.isStale(first)) {
        m_prefetching = false;
        updateFooter();
        LogUtils::i(QStringLiteral("FolderMusicListScreen: 后台预取结束，当前总数 ") + num(m_songs->rowCount()) + QStringLiteral(" 首歌曲，下一页=")
                    + num(m_load.nextPage()) + QStringLiteral(", hasMore=") + (m_load.hasMore() ? u"true" : u"false"));
    }
}

QCoro::Task<> FolderMusicListScreen::_loadMoreMusic()
{
    // A prefetch and a scroll read would both ask the loader for the next page, so the scroll read
    // gives way.
    if (m_prefetching)
        co_return;
    const std::optional<PagedLoader::Request> started = m_load.startMore();
    if (!started)
        co_return;
    const PagedLoader::Request request = *started;
    QPointer<FolderMusicListScreen> self(this);
    // Has to follow startMore, because the footer takes its loading text from the loader's state.
    updateFooter();
    try {
        const ScanMusicListResponse reply = co_await DeviceScope::of(this).scanFolders().getScanMusicList(m_folderName, m_folderPath, request.page);
        if (!self || m_load.isStale(request)) {
            LogUtils::i(QStringLiteral("FolderMusicListScreen: 忽略已过期的加载更多响应"));
            co_return;
        }
        m_load.release(request);
        if (!goodCode(reply.code)) {
            // The default reply of a cut-off or failed page: the next scroll asks for it again.
            m_load.showLoaded();
            updateFooter();
            co_return;
        }
        // A player that answers every page number with the same songs would otherwise grow the
        // list with repeats at each scroll. Such a page is reported as zero songs and not
        // appended.
        if (reply.data.isEmpty() || bringsNothingNew(reply.data)) {
            m_load.arrived(request, 0, kPageSize);
        } else {
            m_songs->appendSongs(reply.data);
            m_load.arrived(request, reply.data.size(), kPageSize);
        }
        LogUtils::i(QStringLiteral("FolderMusicListScreen: 加载更多成功，当前总数: ") + num(m_songs->rowCount()));
        updateFooter();
    } catch (const std::exception &) {
        if (!self || m_load.isStale(request)) {
            LogUtils::i(QStringLiteral("FolderMusicListScreen: 忽略已过期的加载更多异常"));
            co_return;
        }
        m_load.release(request);
        // No message is shown for a failed scroll read; the listed songs stay and the loader goes
        // back to its loaded state.
        m_load.showLoaded();
        updateFooter();
    }
}

// Only writes to the log and changes nothing on the page. "message" is preferred and "msg" is used
// when it is absent, so {"msg": "addPlaylist success"} is logged. Text that does not parse ends in
// the catch, and JSON that is no object is ignored.
void FolderMusicListScreen::_handleWebSocketMessage(const QString &text)
{
    try {
        const nlohmann::ordered_json decoded = parseJsonText(text.toStdString());
        if (!decoded.is_object())
            return;
        const char *key = decoded.contains("message") ? "message" : "msg";
        if (decoded.contains(key) && decoded.at(key).is_string() && decoded.at(key).get<std::string>() == "addPlaylist success")
            LogUtils::i(QStringLiteral("WebSocket添加到播放列表成功"));
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("处理WebSocket消息异常: ") + errorText(error));
    }
}

// The song is taken by value: the coroutine keeps its own copy, so a reload that replaces the
// model's songs during the wait cannot pull it away.
QCoro::Task<> FolderMusicListScreen::_playMusic(MusicModel song)
{
    if (!m_actions->ensureConnected())
        co_return;
    LogUtils::i(QStringLiteral("FolderMusicListScreen: 准备播放歌曲 title=") + songTitle(song) + QStringLiteral(", path=") + song.path()
                + QStringLiteral(", trackId=") + (song.trackId() ? num(*song.trackId()) : QStringLiteral("null")));
    co_await m_actions->playFromRow(song);
}

QCoro::Task<> FolderMusicListScreen::_playAllMusic()
{
    if (!m_actions->ensureConnected())
        co_return;
    LogUtils::i(QStringLiteral("FolderMusicListScreen: 播放文件夹全部歌曲 - ") + m_folderPath);
    co_await m_actions->playAll();
}

void FolderMusicListScreen::_showMusicOptionsBottomSheet(int row)
{
    if (const MusicModel *song = m_songs->songAt(row))
        m_actions->showOptions(*song);
}

SongListActions::Config FolderMusicListScreen::_actionsConfig()
{
    // The callbacks are kept by m_actions and may run after a wait, so they hold a guarded pointer
    // and test it instead of using this directly.
    QPointer<FolderMusicListScreen> self(this);
    SongListActions::Config config;
    config.songName = &songTitle;
    config.texts = [](SongListActions::Texts &texts, const S &) {
        texts.noDeviceSn = QStringLiteral("设备未正确连接，请检查设备");
        texts.addToQueueError = SongListActions::prefixed(QStringLiteral("WebSocket操作失败: "));
        texts.addToPlaylistError = [](const QString &error) {
            LogUtils::w(QStringLiteral("添加到歌单指令异常: ") + error);
            return QStringLiteral("操作失败: ") + error;
        };
        texts.favoriteError = SongListActions::prefixed(QStringLiteral("WebSocket操作失败: "));
        texts.queueRefused = QStringLiteral("播放失败，请检查设备连接");
        texts.playAllStarted = QStringLiteral("开始播放文件夹全部歌曲");
        texts.playAllError = SongListActions::prefixed(QStringLiteral("操作失败: "));
    };
    config.showFailure = [self](const QString &text) {
        if (self)
            self->showError(text);
    };
    // Play all hands the player the folder: it reads and starts the folder itself.
    config.playAllType = QStringLiteral("scanLibrary");
    config.savesPlayAllType = false;
    // The folder's name goes out as the source and its path as the queue start; swapping them
    // would send the wrong value in each field. Both are empty once the page is gone.
    config.playAllSource = [self] { return self ? self->m_folderName : QString(); };
    config.playAllQueueStart = [self] { return self ? self->m_folderPath : QString(); };
    config.playAllChecksDeviceSn = false;
    config.playAllStarts = SongListActions::Started::nothing;
    // The player takes the song's title as the name of the one-song queue; no play type is kept.
    config.rowPlayType.clear();
    config.rowSourceType = [](const MusicModel &) { return QStringLiteral("scanLibrary"); };
    config.onRowQueueRefused = [](MusicModel) -> QCoro::Task<> {
        LogUtils::w(QStringLiteral("添加单个歌曲到播放列表指令发送失败"));
        co_return;
    };
    config.started = [] { return SongListActions::Started::songOnly; };
    // The callback given to the sheet reloads the folder from its first page, which replaces the
    // listed songs and starts paging anew.
    config.offerLibrarySheet(this, MusicDetailBottomSheet::Variant::album, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_loadFolderMusic();
    });
    return config;
}
