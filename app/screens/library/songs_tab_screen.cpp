/*
 * Runs one tab of a music library: a long list or grid of songs read from a device page by page,
 * with only the pages near the view kept in memory. Loads go through _loadMusicList, which takes a
 * request from m_load, reads a page and applies it to m_model; _applyView then picks the visible
 * view from those two. _keepNearView drops distant pages and _refillPage reads them back, with a
 * generation number and cancel tokens keeping late answers out. Coroutines hold a QPointer to the
 * tab, because it can be destroyed while they wait.
 */
#include "screens/library/songs_tab_screen.h"
#include "screens/library/library_index_tab.h"
#include "screens/library/list_position_strip.h"

#include "core/utils/error_text.h"
#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/music_repository.h"
#include "data/services/cover_sync_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/list_more_footer.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/music/playing_song_repaint.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Used for the footer's fixed height, for its geometry and for the room added below the rows; the
// three must agree or the footer covers a row or leaves a gap.
constexpr int kFooterHeight = 40;

} // namespace

// ---- The position strip.

ListPositionStrip::ListPositionStrip(SmoothListView *list, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
{
    setObjectName(QStringLiteral("songsPositionStrip"));
    setFixedWidth(16);
    setCursor(Qt::PointingHandCursor);
    // The strip keeps no position of its own: paintEvent reads the scroll bar, so a change of
    // value or range only has to ask for a repaint.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
}

// Maps a height on the strip to a scroll offset in proportion. With a range of 0 to 2000 and a
// strip 400 high, y = 100 gives 500; y = 450 is clamped to 400 and gives 2000. No offset comes
// back when the strip has no height, which would divide by zero, or when there is nothing to
// scroll.
std::optional<int> ListPositionStrip::offsetFor(double y, double height, int minimum, int maximum)
{
    if (height <= 0 || maximum <= minimum)
        return std::nullopt;
    return minimum + int((maximum - minimum) * std::clamp(y, 0.0, height) / height);
}

void ListPositionStrip::jumpTo(double y)
{
    // Range and height are read at each jump, since pages arriving between two mouse events change
    // the range.
    QScrollBar *bar = m_list->verticalScrollBar();
    if (const std::optional<int> offset = offsetFor(y, height(), bar->minimum(), bar->maximum()))
        m_list->scrollToOffset(*offset, 0);
}

void ListPositionStrip::mousePressEvent(QMouseEvent *event)
{
    jumpTo(event->position().y());
}

void ListPositionStrip::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking Qt sends moves only while a button is down; the test narrows that to
    // the left one, so a drag with another button does not scroll.
    if (event->buttons() & Qt::LeftButton)
        jumpTo(event->position().y());
}

void ListPositionStrip::paintEvent(QPaintEvent *)
{
    QScrollBar *bar = m_list->verticalScrollBar();
    // With an empty range there is nothing to show, and the division for the thumb's top below
    // would be by zero.
    if (bar->maximum() <= bar->minimum())
        return;
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The range leaves out the part in view, so a page step is added to get the full height. With
    // a range of 0 to 2000, a page step of 400 and a strip 400 high, the total is 2400 and the
    // thumb about 67; at value 1000 its top is half of the remaining 333, about 167.
    const double total = bar->maximum() - bar->minimum() + bar->pageStep();
    // The floor of 28 pixels keeps the thumb visible in a very long list; the top is worked out
    // from the height left over, so the thumb still ends at the strip's bottom.
    const double thumb = std::max(28.0, height() * bar->pageStep() / total);
    const double top = (height() - thumb) * (bar->value() - bar->minimum()) / double(bar->maximum() - bar->minimum());
    QColor c = p.secondaryText;
    c.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawRoundedRect(QRectF(width() - 7, top, 4, thumb), 2, 2);
}

// ---- The tab.

SongsTab::SongsTab(const Params &params, QWidget *parent)
    : QWidget(parent)
    , m_params(params)
    , m_model(new TrackListModel(this))
    , m_listDelegate(new TrackRowDelegate(TrackRowPainter(TrackRowPainter::Style::cover), this))
    , m_gridDelegate(MusicItemWidget::makeGridDelegate(m_model, this))
    , m_actions(new SongListActions(this, _actionsConfig()))
{
    setObjectName(QStringLiteral("songsTab"));
    _bindActions();
    // The sort the loads use. It is kept beside m_params.sortType because the device's answer can
    // change it in _syncSortTypeFromResponse.
    _sortType = params.sortType;

    m_stack = new QStackedLayout(this);
    m_loadingView = CommonStateWidgets::buildLoadingState(this, S::of(this).loadingMusicList());
    m_stack->addWidget(m_loadingView);
    // An empty host at first: _applyView fills it with an error widget when there is an error to
    // show.
    m_errorView = addStateHost(m_stack, this);
    m_emptyView = CommonStateWidgets::buildMusicEmptyState(this);
    m_stack->addWidget(m_emptyView);

    m_contentView = new QWidget(this);
    auto *row = new QHBoxLayout(m_contentView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new SmoothListView(m_contentView);
    m_list->setObjectName(QStringLiteral("songsList"));
    m_list->setModel(m_model);
    row->addWidget(m_list, 1);
    m_strip = new ListPositionStrip(m_list, m_contentView);
    row->addWidget(m_strip);
    // A spinner with "Loading..." or how many songs are all loaded.
    m_footer = new ListMoreFooter(QStringLiteral("songsFooterText"), m_list);
    m_footer->setObjectName(QStringLiteral("songsFooter"));
    m_footer->setFixedHeight(kFooterHeight);
    m_footer->layout()->setContentsMargins(0, 0, 0, 0);
    m_footer->hide();
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &SongsTab::_placeFooter);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SongsTab::_placeFooter);
    m_stack->addWidget(m_contentView);
    m_pull = new PullToRefresh(m_list);
    // Comes after the list, the footer and both delegates exist, because _setGridMode uses all of
    // them.
    _setGridMode(params.isGridMode);

    // m_music is looked up in showEvent, later than this, so the check tests the pointer on each
    // call instead of capturing a provider.
    auto playing = [this](const MusicModel &song) { return m_music && m_music->isMusicPlaying(song); };
    m_listDelegate->setShowFavorite(true);
    m_model->setPlayingCheck(playing);
    // Both delegates are wired once to the same handlers, so a switch between list and grid only
    // swaps the delegate and never reconnects.
    for (QObject *delegate : {static_cast<QObject *>(m_listDelegate), static_cast<QObject *>(m_gridDelegate)}) {
        auto tap = [this](int row) {
            // songAt gives null for a row whose page is out of memory, so a tap there does
            // nothing. The song is copied into the coroutine, since the model may drop the row
            // while it waits.
            if (const MusicModel *song = m_model->songAt(row))
                QCoro::connect(_playMusic(*song), this, [] {});
        };
        auto heart = [this](int row) {
            if (const MusicModel *song = m_model->songAt(row))
                QCoro::connect(_toggleFavorite(*song), this, [] {});
        };
        auto more = [this](int row) { _showMusicOptions(row); };
        if (auto *d = qobject_cast<TrackRowDelegate *>(delegate)) {
            connect(d, &TrackRowDelegate::tapped, this, tap);
            connect(d, &TrackRowDelegate::favoriteTapped, this, heart);
            connect(d, &TrackRowDelegate::moreTapped, this, more);
        } else if (auto *g = qobject_cast<CardDelegate *>(delegate)) {
            connect(g, &CardDelegate::tapped, this, tap);
            connect(g, &CardDelegate::favoriteTapped, this, heart);
            connect(g, &CardDelegate::moreTapped, this, more);
        }
    }
    connect(m_list, &SmoothListView::activatedRow, this, [this](int row) {
        if (const MusicModel *song = m_model->songAt(row))
            QCoro::connect(_playMusic(*song), this, [] {});
    });
    connect(m_list, &SmoothListView::cellSizeChanged, this, [this](const QSize &cell) { m_gridDelegate->setCellSize(cell); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &SongsTab::_onScroll);
    // A range change also covers new rows and a resized view, which can bring missing pages near
    // the view without any scroll.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SongsTab::_keepNearView);
    // Single shot: a failed refill arms it, and its timeout looks at the view again, so a page
    // that is no longer near is not asked for again.
    m_refillRetry = new QTimer(this);
    m_refillRetry->setSingleShot(true);
    m_refillRetry->setInterval(kRefillRetryMs);
    connect(m_refillRetry, &QTimer::timeout, this, &SongsTab::_keepNearView);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // Runs when the coroutine finishes, whether the read succeeded, failed or was turned away,
        // so the pull indicator cannot stay on.
        QCoro::connect(_refreshMusicList(), this, [this] { m_pull->setRefreshing(false); });
    });

    m_busyTicker = new QTimer(this);
    // 40 ms makes 25 repaints a second; _updateBusyTicker runs it only while a row is marked busy.
    m_busyTicker->setInterval(40);
    connect(m_busyTicker, &QTimer::timeout, m_list->viewport(), qOverload<>(&QWidget::update));

    _applyView();
    // The handlers go in once the tab is up, as the page's first frame has been drawn.
    QTimer::singleShot(0, this, &SongsTab::_installHandlers);

    QPointer<SongsTab> self(this);
    // The tab is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, while captures live in the lambda object and would be lost if that went away during a
    // wait.
    auto init = [](QPointer<SongsTab> self) -> QCoro::Task<> {
        try {
            co_await MusicRepository::instance().initialize();
            PreferencesUtils::instance().init();
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            // Loading has to end before the error can appear, because shownView tests for loading
            // first.
            self->m_load.showLoaded();
            self->m_load.setError(S::of(self.data()).remoteControlInitFailed(errorText(error)));
            self->_applyView();
            co_return;
        }
        if (!self)
            co_return;
        // Until this is set, update() starts no load on activation or on a device change; the
        // check just below makes the first load, with whatever parameters have arrived by then.
        self->_isInitialized = true;
        if (self->m_params.isActive)
            co_await self->_loadMusicList();
    };
    // Started once the tab sits in its page, where the app-wide objects can be found.
    QTimer::singleShot(0, this, [this, init] {
        AppScope::findIfUnset(this, m_mdns);
        QCoro::connect(init(QPointer<SongsTab>(this)), this, [] {});
    });
}

// The cover service and the device provider are app-wide and can outlive the tab, so its requests
// are cancelled and its callbacks taken out before it goes.
SongsTab::~SongsTab()
{
    _cancelRefills();
    _cancelActiveMusicListRequest(QStringLiteral("SongsTab disposed"));
    _clearHandlers();
}

void SongsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    AppScope::findIfUnset(this, m_mdns);
    // Looked up until found and then kept; the guard also keeps the repaint connection from being
    // made again on each show.
    if (!m_music) {
        m_music = AppScope::find<MusicProvider>(this);
        if (m_music)
            repaintOnPlayingSongChange(m_music, m_list->viewport());
    }
    // The room below the rows is the chrome's inset plus the footer if visible: an inset of 80
    // gives 120 with the footer and 80 without. _applyView and _setGridMode compute the same sum,
    // so change the three together.
    const int inset = BottomChromeScope::contentBottomInsetOf(this);
    m_list->setBottomInset(inset + (m_footer->isVisible() ? kFooterHeight : 0));
    MainTabView::watchScrollArea(m_list);
}

// Each hook holds one handler, so an assignment replaces the one before. The handlers capture a
// QPointer and test it, as the objects they sit on do not know when the tab is gone.
void SongsTab::_installHandlers()
{
    AppScope::findIfUnset(this, m_mdns);
    QPointer<SongsTab> self(this);
    if (m_mdns) {
        m_mdns->onFavoritesChanged = [self] {
            if (self)
                self->m_list->viewport()->update();
        };
        m_mdns->onSongFavoriteConfirmed = [self](const QString &name, bool favourite) {
            // The hook reports a song by name for the whole app; a tab that has no such song in
            // memory stays quiet.
            if (!self || !self->_containsSongName(name))
                return;
            const S &s = S::of(self.data());
            ToastUtils::show(self.data(), favourite ? s.favoriteAdded() : s.favoriteRemoved());
        };
        m_mdns->onSongFavoriteFailed = [self](const QString &name, bool restore) {
            if (!self || !self->_containsSongName(name))
                return;
            // The row already shows the state that was asked for, so the refusal writes back the
            // one to restore before the message appears.
            self->_rollbackFavoriteStatus(name, restore);
            ToastUtils::show(self.data(), S::of(self.data()).favoriteFailed());
        };
    }
    CoverSyncService &covers = CoverSyncService::instance();
    covers.onCoversUpdated = [self] {
        if (self)
            self->_scheduleCoverRefresh();
    };
    covers.onSyncComplete = [self] {
        if (!self)
            return;
        // The reload below does what the pending timer would have done, so the timer is dropped.
        // The pointer must be nulled, since _scheduleCoverRefresh arms a new timer only when it is
        // null.
        if (self->_coverRefreshTimer) {
            self->_coverRefreshTimer->stop();
            self->_coverRefreshTimer->deleteLater();
            self->_coverRefreshTimer = nullptr;
        }
        LogUtils::i(QStringLiteral("SongsTab: 封面全部同步完成，立即刷新"));
        QCoro::connect(self->_reloadMusicListQuietly(), self.data(), [] {});
    };
    // Lets _clearHandlers tell whether the hooks were set from here.
    m_handlersInstalled = true;
}

void SongsTab::_clearHandlers()
{
    // A tab destroyed before its handlers went in must not clear hooks that belong to someone
    // else.
    if (!m_handlersInstalled)
        return;
    // This runs from the destructor, where an exception that got out would end the program.
    try {
        if (m_mdns) {
            m_mdns->onFavoritesChanged = nullptr;
            m_mdns->onSongFavoriteConfirmed = nullptr;
            m_mdns->onSongFavoriteFailed = nullptr;
        }
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("dispose时清除回调失败: ") + errorText(error));
    }
    CoverSyncService::instance().onCoversUpdated = nullptr;
    CoverSyncService::instance().onSyncComplete = nullptr;
    if (_coverRefreshTimer)
        _coverRefreshTimer->stop();
}

// Turns the page's sort key into the device's. No key stays no key, while an unknown one falls
// back to NAME_ASC, so "abc" and "nameAZ" give the same order.
std::optional<QString> SongsTab::_toBackendSortType(const std::optional<QString> &ui)
{
    if (!ui)
        return std::nullopt;
    if (*ui == QLatin1String("nameAZ"))
        return QStringLiteral("NAME_ASC");
    // The two display labels are accepted beside the key and mean the same descending order.
    if (*ui == QLatin1String("nameZA") || *ui == QStringLiteral("名称Z-A") || *ui == QLatin1String("Name Z-A"))
        return QStringLiteral("NAME_DESC");
    if (*ui == QLatin1String("addedTimeAsc"))
        return QStringLiteral("CREATED_ASC");
    if (*ui == QLatin1String("addedTimeDesc"))
        return QStringLiteral("CREATED_DESC");
    return QStringLiteral("NAME_ASC");
}

// Not a full inverse of _toBackendSortType: an unknown value gives nothing here instead of a
// default, so an unfamiliar answer leaves the current sort alone.
std::optional<QString> SongsTab::_fromBackendSortType(const std::optional<QString> &backend)
{
    if (!backend)
        return std::nullopt;
    if (*backend == QLatin1String("NAME_ASC"))
        return QStringLiteral("nameAZ");
    if (*backend == QLatin1String("NAME_DESC"))
        return QStringLiteral("nameZA");
    if (*backend == QLatin1String("CREATED_ASC"))
        return QStringLiteral("addedTimeAsc");
    if (*backend == QLatin1String("CREATED_DESC"))
        return QStringLiteral("addedTimeDesc");
    return std::nullopt;
}

// The order of the tests decides: loading hides an error, and an error hides rows. Code that wants
// rows seen must therefore end loading and clear the error.
SongsTab::View SongsTab::shownView() const
{
    // The second half covers the time before the first answer: no rows, no error and nothing
    // loaded yet reads as loading, so the empty view does not flash up.
    if (m_load.isLoading() || (!m_load.hasLoaded() && !m_load.error() && m_model->rowCount() == 0))
        return View::loading;
    if (m_load.error())
        return View::error;
    if (m_model->rowCount() > 0)
        return View::content;
    return View::empty;
}

// Nothing calls this by itself when the loader or the model changes; a method that changes either
// calls it afterwards, once both are in their final state.
void SongsTab::_applyView()
{
    const View view = shownView();
    switch (view) {
    case View::loading:
        m_stack->setCurrentWidget(m_loadingView);
        break;
    case View::error:
        // The error widget is rebuilt only when its text differs, so repeated calls keep the same
        // Retry button. Reading the optional is valid here because shownView returns error only
        // when one is set.
        if (m_errorShown != *m_load.error()) {
            m_errorShown = *m_load.error();
            QLayout *layout = m_errorView->layout();
            CommonStateWidgets::clearLayout(layout);
            layout->addWidget(CommonStateWidgets::buildErrorState(m_errorView, S::of(this).loadFailed(), *m_load.error(), [this] {
                QCoro::connect(_refreshMusicList(), this, [] {});
            }));
        }
        m_stack->setCurrentWidget(m_errorView);
        break;
    case View::content:
        m_stack->setCurrentWidget(m_contentView);
        break;
    case View::empty:
        m_stack->setCurrentWidget(m_emptyView);
        break;
    }
    // The footer: the follow-up spinner, or the end of the list.
    const bool loadingMore = m_load.isLoadingMore();
    // With more pages left and none being read the footer is hidden; it shows during a follow-up
    // read, or at the end of a list that has rows.
    const bool showFooter = loadingMore || (!m_load.hasMore() && m_model->rowCount() > 0);
    if (loadingMore)
        m_footer->showLoading();
    else
        m_footer->showText(S::of(this).loadedAllSongs(m_model->rowCount()));
    // Skipped only when the footer is not visible and need not be. While it is wanted, room and
    // position are set again, because the number of rows may have changed.
    if (showFooter != m_footer->isVisible() || showFooter) {
        m_footer->setVisible(showFooter);
        const int inset = BottomChromeScope::contentBottomInsetOf(this);
        m_list->setBottomInset(inset + (showFooter ? kFooterHeight : 0));
        _placeFooter();
    }
}

void SongsTab::_placeFooter()
{
    // The footer follows the last row: the list runs under the bottom chrome, and the room
    // below its rows holds the footer, then the chrome.
    if (!m_footer || !m_footer->isVisible())
        return;
    const QRect vp = m_list->viewport()->geometry();
    // Content height less scroll value gives the end of the rows in the view: 3000 pixels of rows
    // scrolled by 2600 put the footer at 400. The viewport's top is added because the footer is
    // placed in the list's coordinates.
    const int y = vp.top() + m_list->contentHeight() - m_list->verticalScrollBar()->value();
    m_footer->setGeometry(0, y, m_list->width(), kFooterHeight);
    // The footer and the viewport are siblings, so it has to be raised to be seen above the rows.
    m_footer->raise();
}

void SongsTab::_setGridMode(bool grid)
{
    if (grid) {
        m_list->setItemDelegate(m_gridDelegate);
        m_list->setGridLayout(3, MusicItemWidget::kGridAspect, 8, 8, 12);
        // Read after setGridLayout, which decides the cell size; the delegate gets it now rather
        // than at the next cellSizeChanged.
        m_gridDelegate->setCellSize(m_list->cellSize());
    } else {
        m_list->setItemDelegate(m_listDelegate);
        m_list->setListLayout();
    }
    const int inset = BottomChromeScope::contentBottomInsetOf(this);
    m_list->setBottomInset(inset + (m_footer && m_footer->isVisible() ? kFooterHeight : 0));
}

bool SongsTab::_mainPathUsable() const
{
    // A missing provider counts as no path, so callers need no null test of their own.
    return m_mdns && m_mdns->isHttpMainPathUsable();
}

void SongsTab::_cancelActiveMusicListRequest(const QString &reason)
{
    // cancel() tells whether there was a request to cancel, so idle calls leave no log line.
    if (m_load.cancel(reason))
        LogUtils::i(QStringLiteral("SongsTab: 取消旧音乐列表请求: ") + reason);
}

// Takes the page's new parameters and works out from the old ones what has to be read. The name
// hides QWidget::update() inside the class, so a plain repaint of the tab needs the qualified
// name.
void SongsTab::update(const Params &next)
{
    const Params previous = m_params;
    // Replaced before anything is compared, because _loadMusicList returns at once unless
    // m_params.isActive is already true.
    m_params = next;
    // 1. Shown or hidden.
    if (previous.isActive && !next.isActive) {
        // A hidden tab reads nothing: refills and the running request are cancelled, but the rows
        // stay for the next visit.
        _cancelRefills();
        _cancelActiveMusicListRequest(QStringLiteral("SongsTab became inactive"));
        m_load.stop(m_model->rowCount() > 0);
        _applyView();
    } else if (!previous.isActive && next.isActive && _isInitialized) {
        // An empty list is read on activation, from the cache first unless a refresh was asked for
        // while hidden. A list with rows is read again only for such a refresh; otherwise it shows
        // as it was left.
        if (m_model->rowCount() == 0) {
            const bool useCache = !_pendingRefresh;
            _pendingRefresh = false;
            QCoro::connect(_loadMusicList(false, useCache), this, [] {});
        } else if (_pendingRefresh) {
            _pendingRefresh = false;
            QCoro::connect(_loadMusicList(false, false), this, [] {});
        }
    }
    if (previous.isGridMode != next.isGridMode)
        _setGridMode(next.isGridMode);
    // 2. Same device: a new sort, or a refresh.
    if (previous.deviceSn == next.deviceSn) {
        // Tested against _sortType as well, since a sort the device chose comes back through the
        // parameters and is already in use.
        if (next.sortType != previous.sortType && next.sortType != _sortType) {
            _sortType = next.sortType;
            _setList({});
            m_load.showLoading();
            _applyView();
            // On a hidden tab this returns at once; the list was just emptied, so the next
            // activation reads it. Returning here also skips the refresh counter, which would ask
            // for the same read twice.
            QCoro::connect(_loadMusicList(false, false), this, [] {});
            return;
        }
        if (next.refreshCounter != previous.refreshCounter) {
            LogUtils::i(QStringLiteral("SongsTab: 检测到 refreshCounter 变化，触发刷新"));
            if (next.isActive)
                QCoro::connect(_loadMusicList(), this, [] {});
            else
                _pendingRefresh = true;
        }
        return;
    }
    // 3. Another device.
    _cancelActiveMusicListRequest(QStringLiteral("device changed"));
    _sortType = next.sortType;
    if (!_isInitialized)
        return;
    // A serial number that is missing, empty or only spaces counts as no device: the list is
    // cleared and no read starts.
    const bool hasDevice = !next.deviceSn.value_or(QString()).trimmed().isEmpty();
    _setList({});
    m_load.reset(hasDevice);
    _applyView();
    if (hasDevice && next.isActive)
        QCoro::connect(_loadMusicList(), this, [] {});
}

void SongsTab::_setList(const QList<MusicModel> &songs)
{
    // Refills are tied to row positions in the old list and would write its songs into the new
    // one.
    _cancelRefills();
    // The new rows have not been given local cover paths yet, so a refill need not add them until
    // the next quiet reload.
    _localPathRows = 0;
    m_model->setSongs(songs);
}

void SongsTab::_syncSortTypeFromResponse(const std::optional<QString> &sortType)
{
    const std::optional<QString> ui = _fromBackendSortType(sortType);
    // Also leaves when the device sent no sort; past this point sortType is set, so it can be read
    // for the log.
    if (!ui)
        return;
    if (*ui != _sortType) {
        LogUtils::i(QStringLiteral("SongsTab: 同步服务端排序 sortType=") + *sortType + QStringLiteral(", uiSortType=") + *ui);
        // Set before the callback, which may lead straight back into update(); that call then
        // finds the sort equal and starts nothing.
        _sortType = ui;
        // The page passes it back as its choice; equal to ours, it asks for no second load.
        m_params.sortType = ui;
        if (onSortTypeResolved)
            onSortTypeResolved(*ui);
    }
}

void SongsTab::_cacheSongsIfNeeded(const std::optional<QString> &sort)
{
    // _loadMusicList asks for the cached first screen only in this order, so storing another one
    // would show songs in the wrong places. A missing sort does not match either.
    if (sort != QStringLiteral("NAME_ASC"))
        return;
    try {
        const std::optional<QString> sn = PreferencesUtils::instance().getDeviceSn();
        // The first page, while it is in memory (away, it was cached when it was read).
        if (sn && !sn->isEmpty() && m_model->isRangePresent(0, kPageSize))
            MusicRepository::instance().setFirstScreenSongs(*sn, m_model->songs().mid(0, kPageSize));
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("SongsTab: 更新缓存失败: ") + errorText(error));
    }
}

// The one entry for first pages and follow-ups. It takes a request from the loader, shows
// something at once, makes sure the device can be reached, reads the page and applies the answer.
// After each wait it checks that the tab still exists before touching members.
QCoro::Task<> SongsTab::_loadMusicList(bool loadMore, bool useCache)
{
    QPointer<SongsTab> self(this);
    if (!m_params.isActive)
        co_return;
    AppScope::findIfUnset(this, m_mdns);
    // A new first page replaces whatever is running. A follow-up does not: if the loader is busy
    // or at the end, startMore gives no request and the call ends here.
    if (!loadMore)
        _cancelActiveMusicListRequest(QStringLiteral("new first-page request"));
    const std::optional<PagedLoader::Request> started = loadMore ? m_load.startMore() : m_load.startFirst();
    if (!started) {
        LogUtils::i(QStringLiteral("SongsTab: 没有更多数据或已有列表请求正在进行"));
        co_return;
    }
    const PagedLoader::Request request = *started;
    // Fixed for the whole read, so the cache decision, the request and the later caching use one
    // order even if _sortType changes during a wait.
    const std::optional<QString> backend = _toBackendSortType(_sortType);
    LogUtils::i(QStringLiteral("SongsTab: 开始加载音乐列表，loadMore=") + flagText(loadMore) + QStringLiteral(", sortType=")
                + backend.value_or(QStringLiteral("null")));
    // Every way out releases the request.
    const LoadLease lease{self, request};
    if (loadMore)
        _applyView();
    else
        _showFirstScreen(useCache && backend == QStringLiteral("NAME_ASC"));
    // False also covers a tab destroyed during the wait, so nothing may be touched on this way
    // out.
    if (!co_await _mainPathRestored(request))
        co_return;
    const PageRead read = co_await _readPage(request, backend);
    // The tab is tested before any member. A cancelled read changes nothing, because the code that
    // cancelled it sets the view itself.
    if (!self || read.cancelled)
        co_return;
    // An answer can still arrive after another request took over; applying it would overwrite
    // newer rows.
    if (m_load.isStale(request)) {
        LogUtils::i(read.failure.isEmpty() ? QStringLiteral("SongsTab: 忽略已过期的音乐列表响应") : QStringLiteral("SongsTab: 忽略已过期的音乐列表异常"));
        co_return;
    }
    // Two things can go wrong: the call can fail, or the device can answer with a code other than
    // 1. Both end in the same place, with the failure text or the device's own message.
    if (read.failure.isEmpty() && read.reply.code == 1)
        _applyReply(request, read.reply, backend);
    else
        _showReadFailure(read.failure.isEmpty() ? read.reply.message : read.failure);
}

// Runs when the coroutine's frame goes, after its last statement or at an early co_return. The tab
// may be gone by then, hence the test.
SongsTab::LoadLease::~LoadLease()
{
    if (tab)
        tab->m_load.release(request);
}

// Turns exceptions into fields of the result, so the caller handles one value. After the wait it
// uses only its own parameters and locals, which is why it needs no QPointer to the tab.
QCoro::Task<SongsTab::PageRead> SongsTab::_readPage(PagedLoader::Request request, std::optional<QString> sort)
{
    PageRead read;
    try {
        read.reply = co_await MusicRepository::instance().getMusicList(request.page, kPageSize, sort, request.token);
    } catch (const ApiClientError &error) {
        // Kept apart from a failure: a cancel is wanted and must not put an error on the screen.
        if (error.kind() == ApiClientError::Kind::cancelled) {
            LogUtils::i(QStringLiteral("SongsTab: 音乐列表请求已取消: ") + errorText(error));
            read.cancelled = true;
            co_return read;
        }
        read.failure = errorText(error);
        LogUtils::w(QStringLiteral("SongsTab: 请求错误 = ") + read.failure);
    } catch (const std::exception &error) {
        read.failure = errorText(error);
        LogUtils::w(QStringLiteral("SongsTab: 调用异常 = ") + read.failure);
    }
    co_return read;
}

void SongsTab::_showReadFailure(const QString &message)
{
    m_load.showLoaded();
    // Since an error hides rows, it is set only when there are none; a failed refresh or follow-up
    // leaves the songs in view and is only logged.
    if (m_model->rowCount() == 0)
        m_load.setError(message.isEmpty() ? S::of(this).getMusicListFailed() : message);
    LogUtils::i(QStringLiteral("SongsTab: 请求失败 - ") + message);
    _applyView();
}

// A first read: the rows kept from the last visit show at once when there are any; otherwise the
// list reads as loading until the answer.
void SongsTab::_showFirstScreen(bool fromCache)
{
    // Shows loading before the cache is tried; a list that has rows keeps them until the cached
    // ones or the cleared list take over.
    if (m_model->rowCount() == 0) {
        m_load.showLoading();
        _applyView();
    }
    if (fromCache) {
        try {
            const std::optional<QString> sn = PreferencesUtils::instance().getDeviceSn();
            if (sn && !sn->isEmpty())
                if (const std::optional<QList<MusicModel>> cached = MusicRepository::instance().firstScreenSongs(*sn)) {
                    LogUtils::i(QStringLiteral("SongsTab: 使用首屏缓存数据，共 ") + QString::number(cached->size()) + QStringLiteral(" 首"));
                    // At most one page, so the cached rows fill exactly the places that page 0 of
                    // the answer will replace.
                    _setList(cached->mid(0, kPageSize));
                    // The device is still being read, but the view has to leave loading and drop
                    // an old error, or the cached rows would stay hidden behind them.
                    m_load.showLoaded();
                    m_load.setError(std::nullopt);
                    _applyView();
                    return;
                }
        } catch (const std::exception &error) {
            LogUtils::w(QStringLiteral("SongsTab: 获取缓存失败: ") + errorText(error));
        }
    }
    // Reached when the cache was not wanted, had nothing or threw: the old rows go and the answer
    // fills an empty list.
    m_load.showLoading();
    _setList({});
    _applyView();
}

// Whether the device's HTTP path can carry the read, after one try to restore it; when it
// cannot, the list says so.
QCoro::Task<bool> SongsTab::_mainPathRestored(PagedLoader::Request request)
{
    if (_mainPathUsable())
        co_return true;
    QPointer<SongsTab> self(this);
    LogUtils::i(QStringLiteral("SongsTab: HTTP主连接不可用，尝试恢复最后连接设备"));
    bool restored = false;
    if (m_mdns)
        restored = co_await m_mdns->checkAndReconnectMainConnectionIfNeeded();
    // The tab or the request may have been replaced while reconnecting; in that case the newer
    // request owns the view, so no error is set.
    if (!self || m_load.isStale(request))
        co_return false;
    // The provider's yes is not enough: the path is tested again. Unlike a failed read, this error
    // is set even when rows are present and so replaces them.
    if (!restored || !_mainPathUsable()) {
        LogUtils::i(QStringLiteral("SongsTab: HTTP主连接恢复失败"));
        m_load.showLoaded();
        m_load.setError(S::of(this).pleaseConnectDeviceFirst());
        _applyView();
        co_return false;
    }
    LogUtils::i(QStringLiteral("SongsTab: HTTP主连接恢复成功，继续加载音乐列表"));
    co_return true;
}

void SongsTab::_applyReply(const PagedLoader::Request &request, const MusicResponse &reply, const std::optional<QString> &backend)
{
    // Comes first, so the sort is settled before the views are updated and the first page is
    // cached.
    _syncSortTypeFromResponse(reply.sortType);
    if (reply.data.isEmpty()) {
        // An empty first page means an empty list, so old or cached rows go. An empty follow-up
        // only marks the end and keeps the rows before it.
        if (!request.more)
            _setList({});
        m_load.arrived(request, 0, kPageSize);
        _applyView();
        LogUtils::i(QStringLiteral("SongsTab: 请求成功但数据为空"));
        return;
    }
    // A page shorter than kPageSize is taken as the last. If the number of songs is an exact
    // multiple, the last page is full and the follow-up can come back empty, which the branch
    // above handles.
    const bool full = reply.data.size() >= kPageSize;
    // A follow-up page drops the rows behind it only when it is short; a first page always.
    m_model->applyPage(request.page, reply.data, request.more ? !full : true);
    // Told to the loader before _applyView, whose footer depends on hasMore().
    m_load.arrived(request, reply.data.size(), kPageSize);
    if (!full)
        LogUtils::i(QStringLiteral("SongsTab: 已加载全部数据"));
    _applyView();
    // The order the device reports wins over the one asked for, because it describes the rows that
    // actually came.
    _cacheSongsIfNeeded(reply.sortType ? reply.sortType : backend);
    _keepNearView();
    LogUtils::i(QStringLiteral("SongsTab: 数据加载完成，当前总数 ") + QString::number(m_model->rowCount()) + QStringLiteral(" 首歌曲，hasMore=")
                + flagText(m_load.hasMore()));
    // A scroll to the end while this read ran (over the rows kept from the last visit) asked for
    // more and was turned away; once the read has let go of the loader, the end is looked at again.
    QTimer::singleShot(0, this, &SongsTab::_onScroll);
}

QCoro::Task<> SongsTab::_refreshMusicList()
{
    QPointer<SongsTab> self(this);
    co_await _loadMusicList();
    // Called after a failed read as well, so it means the refresh is over, not that it worked. The
    // tab is tested first, since onRefresh is one of its members.
    if (self && onRefresh)
        onRefresh();
}

void SongsTab::_onScroll()
{
    if (!m_params.isActive)
        return;
    _keepNearView();
    QScrollBar *bar = m_list->verticalScrollBar();
    // Starts 200 pixels before the end: with a maximum of 5000, from 4800 on. When the rows fit
    // the view the maximum is 0 and the test holds at once, so a short first page still leads to
    // the next.
    if (bar->value() >= bar->maximum() - 200 && m_load.hasMore() && !m_load.isLoadingMore() && !m_load.isLoading()) {
        LogUtils::i(QStringLiteral("SongsTab: 滚动到底部，开始加载更多"));
        QCoro::connect(_loadMusicList(true), this, [] {});
    }
}

// Keeps a window of pages around the view. Pages outside the wider keep range are dropped and
// their refills cancelled; missing pages inside the narrower want range are read. The row count
// stays the same, so the scroll bar does not move.
void SongsTab::_keepNearView()
{
    const int rows = m_model->rowCount();
    const int content = m_list->contentHeight();
    const int viewHeight = m_list->viewport()->height();
    if (!m_params.isActive || m_load.isLoading() || rows == 0 || content <= 0 || viewHeight <= 0)
        return;
    // The rows shown, by the share of the rows' height above and in the view (rows are of one
    // height, in a list as in a grid); the margins below are wide enough for the rounding.
    const int value = m_list->verticalScrollBar()->value();
    // Take 1000 rows in 64000 pixels, a view 640 high and a scroll value of 32000: rows 500 to 510
    // are shown, 11 in number. Were kReadAheadScreens 2 and kPageSize 100, ahead would be 22,
    // pages 4 to 5 wanted and pages 3 to 6 kept.
    const double rowsPerPixel = double(rows) / content;
    const int first = std::clamp(int(value * rowsPerPixel), 0, rows - 1);
    const int last = std::clamp(int(std::ceil((value + viewHeight) * rowsPerPixel)), first, rows - 1);
    const int ahead = kReadAheadScreens * (last - first + 1);
    const int wantFirst = std::max(0, first - ahead) / kPageSize;
    const int wantLast = std::min(rows - 1, last + ahead) / kPageSize;
    // One page wider than the want range on each side, so small scrolls back and forth do not drop
    // a page and read it again.
    const int keepFirst = std::max(0, first - ahead - kPageSize) / kPageSize;
    const int keepLast = std::min(rows - 1, last + ahead + kPageSize) / kPageSize;
    const int pages = (rows + kPageSize - 1) / kPageSize;
    for (int page = 0; page < pages; ++page) {
        if (page == keepFirst) {
            // Jumps over the keep range: the loop's own increment then goes on with the page after
            // keepLast.
            page = keepLast;
            continue;
        }
        if (const auto refill = m_refills.constFind(page); refill != m_refills.cend()) {
            // Copied and taken out of the map before the cancel: should the cancel end the read at
            // once, its Release finds no entry, and the iterator is no longer used.
            CancelToken token = *refill;
            m_refills.erase(refill);
            token.cancel(QStringLiteral("page left the view"));
        }
        // Leaving the range forgets that the page came back short, so a later visit may try it
        // once more.
        m_shortPages.remove(page);
        if (!m_model->isRowPresent(page * kPageSize))
            continue;
        m_model->dropRows(page * kPageSize, kPageSize);
    }
    for (int page = wantFirst; page <= wantLast; ++page)
        if (!m_model->isRowPresent(page * kPageSize) && !m_refills.contains(page) && !m_shortPages.contains(page))
            QCoro::connect(_refillPage(page), this, [] {});
}

QCoro::Task<> SongsTab::_refillPage(int page)
{
    QPointer<SongsTab> self(this);
    // Rows are addressed by position, so the answer fits only the list it was asked for; a changed
    // number means that list is gone.
    const int generation = m_load.generation();
    const std::optional<QString> backend = _toBackendSortType(_sortType);
    CancelToken token;
    // Entered before the first wait, so another call of _keepNearView while this one reads does
    // not start the same page twice.
    m_refills.insert(page, token);
    struct Release {
        QPointer<SongsTab> tab;
        int page;
        CancelToken token;
        ~Release()
        {
            if (!tab)
                return;
            const auto mine = tab->m_refills.constFind(page);
            // By now the entry may belong to a newer refill of the same page; comparing the token
            // states makes sure only this one's entry is erased.
            if (mine != tab->m_refills.cend() && mine->state() == token.state())
                tab->m_refills.erase(mine);
        }
    } release{self, page, token};
    LogUtils::i(QStringLiteral("SongsTab: 重新读取第 ") + QString::number(page) + QStringLiteral(" 页"));
    MusicResponse reply;
    QString failure;
    try {
        reply = co_await MusicRepository::instance().getMusicList(page, kPageSize, backend, token);
        if (reply.code != 1)
            failure = reply.message.isEmpty() ? QStringLiteral("code ") + QString::number(reply.code) : reply.message;
    } catch (const ApiClientError &error) {
        if (error.kind() == ApiClientError::Kind::cancelled)
            co_return;
        failure = errorText(error);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self || (generation != m_load.generation() || token.isCancelled()))
        co_return;
    if (!failure.isEmpty()) {
        LogUtils::w(QStringLiteral("SongsTab: 重新读取第 ") + QString::number(page) + QStringLiteral(" 页失败: ") + failure);
        // Starting it again while it runs restarts the delay, so several failed pages share one
        // retry. The page's entry is gone by then, as Release runs on the way out.
        m_refillRetry->start();
        co_return;
    }
    const int offset = page * kPageSize;
    // Cut to the rows the list has: with 250 rows and pages of 100, page 2 takes 50. If the list
    // has become shorter than the offset the difference is negative, and the inner max makes it 0,
    // because a negative length passed to mid() does not mean none.
    QList<MusicModel> items = reply.data.mid(0, std::max(0, std::min(kPageSize, m_model->rowCount() - offset)));
    if (offset < _localPathRows) {
        // These rows had taken the covers kept here before they went.
        const std::optional<QString> sn = PreferencesUtils::instance().getDeviceSn();
        if (sn && !sn->isEmpty()) {
            // This is a second wait, so the same three checks follow before the items are used.
            QList<MusicModel> local = co_await MusicRepository::instance().updateMusicListWithLocalPaths(*sn, items);
            if (!self || (generation != m_load.generation() || token.isCancelled()))
                co_return;
            items = std::move(local);
        }
    }
    // Worked out again, as the list can have changed its length while the covers were looked up.
    const int slot = std::min(kPageSize, m_model->rowCount() - offset);
    if (slot <= 0)
        co_return;
    if (items.size() < slot) {
        LogUtils::w(QStringLiteral("SongsTab: 第 ") + QString::number(page) + QStringLiteral(" 页重新读取只有 ") + QString::number(items.size())
                    + QStringLiteral(" 首，列表有 ") + QString::number(slot) + QStringLiteral(" 首"));
        // Marked before fillRows, so anything that looks at the view because of the new rows
        // already finds the page marked.
        m_shortPages.insert(page);
    }
    m_model->fillRows(offset, items);
}

void SongsTab::_cancelRefills()
{
    // The map is emptied before the first cancel: a read that ends at once erases its entry from
    // m_refills, which must not happen to the map being walked.
    const QHash<int, CancelToken> refills = std::exchange(m_refills, {});
    for (CancelToken token : refills)
        token.cancel(QStringLiteral("list replaced"));
    m_shortPages.clear();
    if (m_refillRetry)
        m_refillRetry->stop();
}

void SongsTab::_updateBusyTicker()
{
    if (_pendingPlayIdentity)
        m_busyTicker->start();
    else
        m_busyTicker->stop();
}

QCoro::Task<> SongsTab::_playMusic(MusicModel song)
{
    co_await m_actions->playFromRow(song);
}

void SongsTab::_replaceFirst(const MusicModel &song, const MusicModel &with)
{
    // Goes by identity, not by a stored row, because rows can move or leave memory while an action
    // runs; nothing happens when the song is not found.
    const int row = m_model->indexOfIdentity(song.playbackIdentity());
    if (row >= 0)
        m_model->replaceSong(row, with);
}

QCoro::Task<> SongsTab::_toggleFavorite(MusicModel song)
{
    co_await m_actions->toggleFavorite(song);
}

// Sets up the shared song actions for this tab. The callbacks hold a QPointer instead of the tab
// itself, since an action can wait on the device and finish after the tab is gone.
SongListActions::Config SongsTab::_actionsConfig()
{
    QPointer<SongsTab> self(this);
    SongListActions::Config config;
    config.songName = &songTitleOrName;
    config.texts = [self](SongListActions::Texts &texts, const S &s) {
        texts.notConnected = s.deviceNotConnectedPleaseConnect();
        texts.rowQueueRefused = s.addFailedCheckConnection();
        texts.playRefused = s.playFailed();
        texts.playError = [self](const QString &error) { return S::of(self.data()).webSocketError(error); };
        texts.addedToQueue = s.addSuccess();
        texts.addToQueueRefused = s.addFailedCheckConnection();
        texts.addToQueueError = texts.playError;
        texts.addedToPlaylist = s.addSuccess();
        texts.addToPlaylistRefused = s.addFailedCheckConnection();
        texts.addToPlaylistError = texts.playError;
        // A confirmed favourite shows on its row and says nothing.
        texts.favoriteDone = [](const MusicModel &, bool) { return QString(); };
        texts.favoriteRefused = s.operationFailedCheckConnection();
        texts.favoriteError = texts.playError;
    };
    // The row being started turns busy until its play ended; a later tap takes over.
    config.rowPlaysDirect = true;
    config.latestRowPlayWins = true;
    config.rowPlayStarting = [self](const MusicModel &song) {
        if (!self)
            return;
        self->_pendingPlayIdentity = song.playbackIdentity();
        self->m_model->setBusyIdentity(song.playbackIdentity());
        self->_updateBusyTicker();
    };
    config.rowPlayEnded = [self](const MusicModel &song, bool latest) {
        // A finished play clears the busy mark only if it is the latest and its song still carries
        // the mark. Tap A, then B: when A ends it is no longer the latest, so B stays busy.
        if (self && latest && self->_pendingPlayIdentity == song.playbackIdentity()) {
            self->_pendingPlayIdentity.reset();
            self->m_model->setBusyIdentity(std::nullopt);
            self->_updateBusyTicker();
        }
    };
    config.started = [] { return SongListActions::Started::songThenPlaying; };
    config.favoriteUpdatesNowPlaying = true;
    config.favoriteMarksOnlyCurrentSong = true;
    config.currentCopy = [self](const MusicModel &song) {
        // Gives the row's present version, which may carry a newer favourite or cover than the one
        // the action started with; if the row cannot be found, the given song is used.
        const int row = self ? self->m_model->indexOfIdentity(song.playbackIdentity()) : -1;
        return row >= 0 ? self->m_model->songs().at(row) : song;
    };
    config.offerLibrarySheet(this, MusicDetailBottomSheet::Variant::library, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_refreshMusicList();
    });
    return config;
}

void SongsTab::_bindActions()
{
    QPointer<SongsTab> self(this);
    // Only songs in memory are offered, so an action on the rows does not cover pages that were
    // dropped.
    m_actions->rows = [self] { return self ? self->m_model->presentSongs() : QList<MusicModel>(); };
    // The first row of the song shows the change; a refusal puts back the song as it was.
    m_actions->setRowFavorite = [self](const MusicModel &song, bool favorite) {
        if (!self)
            return;
        // A song without the value counts as not a favourite. For a song at 0, true writes a copy
        // with 1; a later refusal passes the same song with false, which equals its own state, so
        // the untouched original goes back.
        if (favorite == (song.isFavorite().value_or(0) == 1)) {
            self->_replaceFirst(song, song);
            return;
        }
        MusicModel::Overrides o;
        o.isFavorite = favorite ? 1 : 0;
        self->_replaceFirst(song, song.copyWith(o));
    };
}

void SongsTab::_rollbackFavoriteStatus(const QString &songName, bool favourite)
{
    // Rows away from memory are read again from the player, which holds the state.
    if (!m_model->containsTitle(songName))
        return;
    MusicModel::Overrides o;
    o.isFavorite = favourite ? 1 : 0;
    // The hook gives a title and no identity, so rows that share the title all change, as does the
    // current song if its title matches.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const MusicModel *song = m_model->songAt(row); song && song->displayTitle() == songName)
            m_model->replaceSong(row, song->copyWith(o));
    if (m_music && m_music->currentMusic() && m_music->currentMusic()->displayTitle() == songName)
        m_music->updateCurrentMusicFavoriteStatus(favourite);
}

bool SongsTab::_containsSongName(const QString &name) const
{
    return m_model->containsTitle(name);
}

void SongsTab::_scheduleCoverRefresh()
{
    // A throttle, not a restart: the first cover update arms the timer and later ones are ignored
    // until it fires, so a steady stream of updates still leads to a reload after each delay.
    if (_coverRefreshTimer)
        return;
    _coverRefreshTimer = new QTimer(this);
    _coverRefreshTimer->setSingleShot(true);
    connect(_coverRefreshTimer, &QTimer::timeout, this, [this] {
        _coverRefreshTimer->deleteLater();
        // Nulled before the reload starts, so covers that arrive during it arm a new timer and are
        // not missed.
        _coverRefreshTimer = nullptr;
        LogUtils::i(QStringLiteral("SongsTab: 封面同步回调触发（节流），重新加载音乐列表"));
        QCoro::connect(_reloadMusicListQuietly(), this, [] {});
    });
    _coverRefreshTimer->start(kCoverRefreshDelayMs);
}

// Only looks up local cover paths for rows already here. It bypasses m_load, so no loading view
// appears, the scroll position holds and running reads go on.
QCoro::Task<> SongsTab::_reloadMusicListQuietly()
{
    QPointer<SongsTab> self(this);
    if (!_mainPathUsable())
        co_return;
    try {
        PreferencesUtils::instance().init();
        const std::optional<QString> sn = PreferencesUtils::instance().getDeviceSn();
        if (!sn || sn->isEmpty()) {
            LogUtils::i(QStringLiteral("SongsTab: 无法获取设备SN码"));
            co_return;
        }
        // The rows in memory; the others take the covers when their pages are read again.
        QList<int> rows;
        QList<MusicModel> before;
        const int count = m_model->rowCount();
        for (int row = 0; row < count; ++row)
            if (const MusicModel *song = m_model->songAt(row)) {
                // The two lists run in step: with rows 0, 1 and 5 in memory, entry 2 belongs to
                // row 5. The songs are copied because pointers into the model may not survive the
                // wait below.
                rows.append(row);
                before.append(*song);
            }
        const QList<MusicModel> updated = co_await MusicRepository::instance().updateMusicListWithLocalPaths(*sn, before);
        if (!self)
            co_return;
        // Refills below this row add the cover paths too, so rows that left memory come back with
        // the same pictures. An unchanged row count is taken as the sign that the list is still
        // the one that was read.
        if (m_model->rowCount() == count)
            _localPathRows = count;
        const qsizetype n = std::min(before.size(), updated.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (!before.at(i).hasSamePlaybackIdentity(updated.at(i)))
                continue;
            // The first difference is enough: the inner loop then goes through all the rows
            // collected, and the method ends.
            if (before.at(i).localPath() != updated.at(i).localPath()) {
                // The covers are new files: rows keep their place, only their pictures change.
                if (m_model->rowCount() == count)
                    for (qsizetype j = 0; j < n; ++j) {
                        const MusicModel *current = m_model->songAt(rows.at(j));
                        // Rows may have been dropped or replaced during the wait, so each is
                        // checked again for presence, identity and a path that still differs
                        // before it is written.
                        if (current && current->localPath() != updated.at(j).localPath() && current->hasSamePlaybackIdentity(updated.at(j)))
                            m_model->replaceSong(rows.at(j), updated.at(j));
                    }
                LogUtils::i(QStringLiteral("SongsTab: 静默刷新完成，发现封面变化，更新了 ") + QString::number(updated.size()) + QStringLiteral(" 首歌曲"));
                co_return;
            }
        }
        LogUtils::i(QStringLiteral("SongsTab: 静默刷新完成，数据无变化，跳过重建"));
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("SongsTab: 静默刷新失败 = ") + errorText(error));
    }
}

void SongsTab::_showMusicOptions(int row)
{
    // A row out of memory has no song to show, so no sheet opens.
    if (const MusicModel *song = m_model->songAt(row))
        m_actions->showOptions(*song);
}
