/*
 * Builds the music library page: an app bar, a scrolling tab bar and a stack with one host widget
 * for each tab. The page holds the state that the tabs share, such as the serial number, sort
 * type, grid modes, counts and refresh counters. A change follows one path: a handler stores the
 * new value and calls _rebuild, which passes the current values to the tabs built so far. Tabs
 * report back through callbacks, which store a value and rebuild only if it changed. Tabs are
 * built by _ensureTab when first needed, so selectTab calls it before it switches the stack.
 */
#include "screens/library/music_management_page.h"
#include "kit/widgets/common/content_column.h"

#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/media_sync_manager.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/library/albums_tab.h"
#include "screens/library/artists_tab.h"
#include "screens/library/genre_list_screen.h"
#include "screens/library/music_library_overview_tab.h"
#include "screens/search/search_results_screen.h"
#include "screens/library/songs_tab_screen.h"
#include "screens/library/sort_options_popup.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/music_icons.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;
constexpr int kMaxWideColumn = ContentColumn::kWideMaxWidth;
constexpr int kAppBarHeight = 48;
constexpr int kTabBarHeight = 38;

// A round button that paints its own disc and icon. The colours are read from the palette at each
// paint, so a repaint is enough to follow a change of theme.
class ActionButton : public QAbstractButton {
public:
    ActionButton(MusicIcons::Icon icon, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the button when the pointer enters or leaves. Without it the hover
        // disc, which depends on underMouse, could appear late or stay behind.
        setAttribute(Qt::WA_Hover);
    }
    void setIcon(MusicIcons::Icon icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusFrame::shows(this) || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? p.rowPressed : p.rowHover);
            painter.drawEllipse(QRectF(rect()));
        }
        if (m_icon == MusicIcons::Icon::back && layoutDirection() == Qt::RightToLeft) {
            // Moves the origin to the right edge and then flips the x axis, so a point at x = 4
            // lands at 28 on the 32 pixel button. The arrow then points to the right for
            // right-to-left languages.
            painter.translate(width(), 0);
            painter.scale(-1, 1);
        }
        // The 24 pixel icon with 4 pixels on each side fills the fixed 32 pixel button exactly.
        MusicIcons::paint(painter, m_icon, QRectF(4, 4, 24, 24), p.isWhite ? QColor(Qt::black) : QColor(Qt::white));
    }

private:
    MusicIcons::Icon m_icon;
};

// The library page's route: a back request off the overview tab returns to it instead.
class LibraryPageRoute : public AppPageRoute {
public:
    using AppPageRoute::AppPageRoute;
    bool willPop() override
    {
        // The cast gives null if the route's page is missing or of another class, and the route
        // then pops as usual.
        if (auto *page = qobject_cast<MusicManagementPage *>(this->page()))
            return page->_handleSystemBack();
        return true;
    }
};

} // namespace

// ---- The tab bar.

LibraryTabBar::LibraryTabBar(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(labels)
{
    setObjectName(QStringLiteral("libraryTabBar"));
    setFixedHeight(kTabBarHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QSize LibraryTabBar::sizeHint() const
{
    return QSize(contentWidth(), kTabBarHeight);
}

// Adds up the widths of the tabs before this one, less the scroll offset. With two labels 40
// pixels wide, each tab is 40 + 28 = 68 wide; the first starts at 12 and the second at 12 + 68 + 4
// = 84. An index out of range gives an empty rectangle, which contains no point.
QRect LibraryTabBar::tabRect(int index) const
{
    const QFontMetrics fm(ThemePalette::of(this).bodyFont());
    int x = 12;
    for (int i = 0; i < m_labels.size(); ++i) {
        const int w = fm.horizontalAdvance(m_labels.at(i)) + 28;
        if (i == index) {
            const QRect r(x - m_offset, 4, w, height() - 8);
            if (layoutDirection() == Qt::RightToLeft)
                return QRect(width() - r.right() - 1, r.top(), r.width(), r.height());
            return r;
        }
        x += w + 4;
    }
    return QRect();
}

// Repeats the sums of tabRect, so the paddings must be changed in both. The last gap of 4 and the
// final 8 leave 12 pixels after the last tab, the same as before the first.
int LibraryTabBar::contentWidth() const
{
    const QFontMetrics fm(ThemePalette::of(this).bodyFont());
    int x = 12;
    for (const QString &label : m_labels)
        x += fm.horizontalAdvance(label) + 28 + 4;
    return x + 8;
}

// How many pixels of tabs still lie beyond the trailing edge: content of 500 in a bar of 300,
// scrolled by 150, leaves 50. It is 0 when all tabs fit.
int LibraryTabBar::remainingScroll() const
{
    return std::max(0, contentWidth() - width() - m_offset);
}

// The fade starts 40 pixels before the trailing edge and is complete 4 pixels before it, given as
// fractions of the width. A width of 400 gives 0.9 and 0.99. In a bar of 20 the first value would
// be negative and is clamped to 0. A width of 0 is answered first, as it would divide by zero.
std::pair<double, double> LibraryTabBar::fadeStops(double w)
{
    if (w <= 0)
        return {1.0, 1.0};
    return {std::clamp((w - 40) / w, 0.0, 1.0), std::clamp((w - 4) / w, 0.0, 1.0)};
}

void LibraryTabBar::scrollBy(int dx)
{
    // This is 0 when the tabs fit into the bar, which then cannot scroll at all.
    const int max = std::max(0, contentWidth() - width());
    const int next = std::clamp(m_offset + dx, 0, max);
    if (next == m_offset)
        return;
    m_offset = next;
    // The signal goes out just when the fade switches on or off, not on every scroll step.
    if (showsFade() != m_fade) {
        m_fade = showsFade();
        Q_EMIT fadeChanged(m_fade);
    }
    update();
}

void LibraryTabBar::setCurrentIndex(int index)
{
    m_current = index;
    // Keep the selected tab in view, measured from the leading edge in either direction.
    QRect r = tabRect(index);
    // Undoes the mirroring of tabRect, because the scroll offset counts from the leading edge in
    // both directions.
    if (layoutDirection() == Qt::RightToLeft)
        r.moveLeft(width() - r.right() - 1);
    // Scrolls far enough to leave 24 pixels beside the tab, so part of its neighbour can show. In
    // a bar 300 wide, a tab ending at 320 scrolls by 44 and then ends at 276. One starting at -10
    // scrolls by -34 and starts at 24, unless scrollBy stops at either end of the content.
    if (r.right() > width() - 8)
        scrollBy(r.right() - width() + 24);
    else if (r.left() < 8)
        scrollBy(r.left() - 24);
    // Needed even after scrollBy, which does not repaint when the offset stays the same, while the
    // highlight has moved.
    update();
}

void LibraryTabBar::resizeEvent(QResizeEvent *)
{
    // A step of 0 changes nothing but clamps the offset to the new width. With content of 500 and
    // an offset of 200, widening the bar from 300 to 400 brings the offset down to 100 and leaves
    // no gap after the last tab.
    scrollBy(0);
    // Set here as well, because scrollBy returns early when the offset did not have to change.
    m_fade = showsFade();
}

void LibraryTabBar::wheelEvent(QWheelEvent *event)
{
    // The plain wheel scrolls the page; Shift or a sideways wheel moves the tabs.
    if (!SidewaysRow::isSideways(event)) {
        SidewaysRow::passToPage(this, event);
        // Accepted so that Qt does not send the same event on to the parent a second time.
        event->accept();
        return;
    }
    // Touchpads can report exact pixels. An ordinary wheel reports just an angle, 120 for one
    // notch, which becomes 60 pixels here.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    // The sign is turned round because a wheel moved towards the user gives a negative value and
    // should go forward through the tabs. The sideways part is used if there is one, otherwise the
    // vertical part, as with Shift held.
    scrollBy(-(delta.x() != 0 ? delta.x() : delta.y()));
    event->accept();
}

void LibraryTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_labels.size(); ++i)
        if (tabRect(i).contains(event->position().toPoint())) {
            // The bar only reports the tap. The highlight moves when the page's selectTab calls
            // setCurrentIndex, so the bar and the stack change together. A release in the gap
            // between two tabs reports nothing.
            Q_EMIT tapped(i);
            return;
        }
}

void LibraryTabBar::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        // Right means forward in left-to-right layouts and backward in right-to-left ones, and
        // Left is the reverse.
        const int step = (event->key() == Qt::Key_Right) != rtl ? 1 : -1;
        // At either end the clamp repeats the current index, which selectTab ignores.
        Q_EMIT tapped(std::clamp(m_current + step, 0, int(m_labels.size()) - 1));
        return;
    }
    // Other keys go to the base class, so that the parent can still receive them.
    QWidget::keyPressEvent(event);
}

void LibraryTabBar::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    // The tabs are drawn into a transparent image first, because the fade erases pixels. Done
    // directly on the widget, it would cut into the page background as well. At a pixel ratio of 2
    // a bar of 390 by 38 gets an image of 780 by 76, so the text stays sharp.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn to the widget, as an image
        // should not be used as a source while it is still being painted on.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(p.bodyFont());
        for (int i = 0; i < m_labels.size(); ++i) {
            const QRect r = tabRect(i);
            if (i == m_current) {
                QColor pill = p.isWhite ? QColor(0, 0, 0, 20) : QColor(255, 255, 255, 36);
                painter.setPen(Qt::NoPen);
                painter.setBrush(pill);
                painter.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
                painter.setPen(p.primaryText);
            } else {
                painter.setPen(p.secondaryText);
            }
            painter.drawText(r, Qt::AlignCenter, m_labels.at(i));
        }
        if (FocusFrame::shows(this)) {
            painter.setPen(QPen(p.accent, 1));
            painter.setBrush(Qt::NoBrush);
            const QRect r = tabRect(m_current).adjusted(1, 1, -1, -1);
            painter.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
        }
        if (m_fade && width() > 0) {
            // Fades out towards the trailing edge while more tabs lie beyond.
            const auto [from, to] = fadeStops(width());
            // Right-to-left layouts mirror the stops. At a width of 400, the mask is solid up to
            // 0.9 and clear from 0.99; mirrored, it is clear up to 0.01 and solid from 0.1.
            QLinearGradient mask(0, 0, width(), 0);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            mask.setColorAt(rtl ? 1 - from : from, QColor(0, 0, 0, 255));
            mask.setColorAt(rtl ? 1 - to : to, QColor(0, 0, 0, 0));
            mask.setColorAt(rtl ? 0.0 : 1.0, QColor(0, 0, 0, 0));
            mask.setColorAt(rtl ? 1.0 : 0.0, QColor(0, 0, 0, 255));
            // Keeps what is already in the layer and multiplies it by the mask's alpha. The mask's
            // black is never seen, only its transparency counts.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(rect(), mask);
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, layer);
}

// ---- The page.

MusicManagementPage::MusicManagementPage(int initialTabIndex, QWidget *parent)
    : QWidget(parent)
    , _currentTabIndex(std::clamp(initialTabIndex, 0, kTabCount - 1))
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("musicManagementPage"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *appBar = new QWidget(m_column);
    appBar->setFixedHeight(kAppBarHeight);
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 0, 16, 0);
    bar->setSpacing(8);
    auto *back = new ActionButton(MusicIcons::Icon::back, appBar);
    back->setObjectName(QStringLiteral("music-library-back"));
    back->setAccessibleName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Acts like _handleSystemBack: from any other tab it returns to the overview, and from the
        // overview it leaves the page.
        if (_currentTabIndex != 0) {
            selectTab(0);
            return;
        }
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    bar->addWidget(back);
    m_title = new ThemedLabel(QString(), ThemedLabel::Role::headline, appBar);
    m_title->setObjectName(QStringLiteral("musicLibraryTitle"));
    bar->addWidget(m_title, 1);
    m_actions = new QWidget(appBar);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(16);
    // The key serves as object name, accessible name and lookup key. _rebuild looks the buttons up
    // by it and uses the result without a null test, so a key must be changed in both places.
    auto addAction = [this, actions](const QString &key, MusicIcons::Icon icon, std::function<void()> run) {
        auto *button = new ActionButton(icon, m_actions);
        button->setObjectName(key);
        button->setAccessibleName(key);
        connect(button, &QAbstractButton::clicked, this, std::move(run));
        actions->addWidget(button);
        m_actionButtons.insert(key, button);
    };
    addAction(QStringLiteral("music-library-view-switch"), MusicIcons::Icon::viewList, [this] { _toggleCurrentTabView(); });
    addAction(QStringLiteral("music-library-sort"), MusicIcons::Icon::sort, [this] { _showSortOptionsPopup(); });
    addAction(QStringLiteral("music-library-search"), MusicIcons::Icon::search, [this] { SearchHistoryScreen::open(this); });
    // Works through the controller that _ensureTab hands to the sources tab. _rebuild shows this
    // button on that tab alone, so the tab has been built before anyone can click it.
    addAction(QStringLiteral("music-library-add-source"), MusicIcons::Icon::addSource, [this] { _scanLibraryTabController.addFolder(); });
    bar->addWidget(m_actions);
    // The app bar and the tab bar keep to the content column on every tab, so they stay put
    // when a tab with a wide grid comes and goes.
    appBar->setMaximumWidth(ContentColumn::kMaxWidth);
    appBar->setSizePolicy(QSizePolicy::Expanding, appBar->sizePolicy().verticalPolicy());
    column->addWidget(appBar, 0, Qt::AlignHCenter);

    // The labels must follow the order of the tab indexes, because the position of a tapped label
    // goes straight to selectTab.
    m_tabBar = new LibraryTabBar({s.allTab(), s.songsTab(), s.albumsTab(), s.artistsTab(), s.genreTab(), s.musicSourcesTab()}, m_column);
    connect(m_tabBar, &LibraryTabBar::tapped, this, &MusicManagementPage::selectTab);
    connect(m_tabBar, &LibraryTabBar::fadeChanged, m_tabBar, qOverload<>(&QWidget::update));
    m_tabBar->setMaximumWidth(ContentColumn::kMaxWidth);
    m_tabBar->setSizePolicy(QSizePolicy::Expanding, m_tabBar->sizePolicy().verticalPolicy());
    column->addWidget(m_tabBar, 0, Qt::AlignHCenter);

    m_stack = new QStackedWidget(m_column);
    // Every tab gets an empty host at once, so the stack's index equals the tab's index even
    // though the tabs themselves are built later and in any order.
    for (int i = 0; i < kTabCount; ++i) {
        m_tabs[size_t(i)] = new QWidget(m_stack);
        auto *host = new QVBoxLayout(m_tabs[size_t(i)]);
        host->setContentsMargins(0, 0, 0, 0);
        m_stack->addWidget(m_tabs[size_t(i)]);
    }
    column->addWidget(m_stack, 1);

    // The songs tab exists from the start and keeps its state; it loads only while shown.
    _ensureTab(songs);
    // Does nothing more if the page opens on the songs tab, which has just been built.
    _ensureTab(_currentTabIndex);
    m_tabBar->setCurrentIndex(_currentTabIndex);
    m_stack->setCurrentIndex(_currentTabIndex);
    _rebuild();

    QPointer<MusicManagementPage> self(this);
    // The page is passed as a parameter and not captured. Captures live in the lambda object,
    // which is gone when the constructor returns, while parameters are copied into the coroutine's
    // frame and last through the wait.
    auto start = [](QPointer<MusicManagementPage> self) -> QCoro::Task<> {
        try {
            PreferencesUtils::instance().init();
            if (!self)
                co_return;
            self->_deviceSn = PreferencesUtils::instance().getDeviceSn();
            LogUtils::i(QStringLiteral("MusicManagementPage: 当前设备SN: ")
                        + maskedLogValue(self->_deviceSn, QStringLiteral("null")));
            // Without a serial number no sync is started, and the tabs keep an empty one.
            if (self->_deviceSn) {
                LogUtils::i(QStringLiteral("MusicManagementPage: 启动智能媒体同步服务"));
                co_await MediaSyncManager::instance().startSmartSync(*self->_deviceSn);
            }
        } catch (const std::exception &error) {
            LogUtils::w(QStringLiteral("MusicManagementPage: 初始化失败: ") + errorText(error));
        }
    };
    // Exceptions derived from std::exception end inside start, so this rebuild also follows a
    // start that failed that way. The context argument drops it if the page has been destroyed.
    QCoro::connect(start(self), this, [this] {
        // The tabs get the serial number with the next rebuild; the songs tab takes it as a device change.
        _rebuild();
    });
}

MusicManagementPage::~MusicManagementPage()
{
    // Ends the sync begun in the constructor. The manager is a shared instance that outlives the
    // page, so the sync would not stop by itself.
    MediaSyncManager::instance().stopAllSync();
}

void MusicManagementPage::open(QWidget *context, int initialTabIndex)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return;
    // Asked for last, once there is a navigator to lock. A call that does not get the lock returns
    // without pushing a page.
    if (!AppNavigator::_tryLockTransition(navigator, AppRouteMotion::standard))
        return;
    navigator->push(new LibraryPageRoute([initialTabIndex] { return new MusicManagementPage(initialTabIndex); }, AppRouteChrome::standard,
                                         AppRouteMotion::standard, BottomBarBehavior::hideOnScroll,
                                         RouteSettings{QStringLiteral("/music_library"), {}}));
}

QAbstractButton *MusicManagementPage::actionButton(const QString &key) const
{
    // An unknown key gives a null pointer.
    return m_actionButtons.value(key);
}

// The result tells the route whether it may pop. From the albums tab the first back request
// selects the overview and returns false, and the second returns true and closes the page.
bool MusicManagementPage::_handleSystemBack()
{
    if (_currentTabIndex == 0)
        return true;
    selectTab(0);
    return false;
}

// Builds a tab inside its host with the values the page holds now. Later changes reach it through
// _rebuild, so a value added to a tab's parameters has to be added there too.
void MusicManagementPage::_ensureTab(int index)
{
    QWidget *host = m_tabs[size_t(index)];
    // A filled host means that the tab exists, so calling this again neither builds a second tab
    // nor resets the first.
    if (host->layout()->count() > 0)
        return;
    QWidget *tab = nullptr;
    switch (index) {
    case songs: {
        // The second value tells the songs tab whether it is on show. It reads _currentTabIndex,
        // so selectTab must set the index before it calls this method.
        SongsTab::Params p{_deviceSn, _currentTabIndex == songs, _songsSortType, _libraryRefreshCounter, _tabGridViewModes.value(songs)};
        m_songsTab = new SongsTab(p, host);
        m_songsTab->onRefresh = [this] { _refreshAllData(); };
        m_songsTab->onSortTypeResolved = [this](const QString &sort) { _handleSongsSortTypeResolved(sort); };
        tab = m_songsTab;
        break;
    }
    case albums:
        m_albumsTab = new AlbumsTab({_deviceSn, _libraryRefreshCounter, _tabGridViewModes.value(albums)}, host);
        m_albumsTab->onRefresh = [this] { _refreshAllData(); };
        tab = m_albumsTab;
        break;
    case artists:
        m_artistsTab = new ArtistsTab({_libraryRefreshCounter, _tabGridViewModes.value(artists)}, host);
        m_artistsTab->onRefresh = [this] { _refreshAllData(); };
        tab = m_artistsTab;
        break;
    case sources:
        m_sourcesTab = new ScanLibraryTab({_deviceSn, _libraryRefreshCounter, _sourceCount}, &_scanLibraryTabController,
                                          [this](int count) { _handleSourceCountChanged(count); }, host);
        m_sourcesTab->onRefresh = [this] { _refreshAllData(); };
        tab = m_sourcesTab;
        break;
    case genres:
        m_genresTab = new GenreListScreen(_deviceSn, host);
        tab = m_genresTab;
        break;
    // The overview has no case of its own and is built here.
    default:
        m_overviewTab = new MusicLibraryOverviewTab({[this](int index) { selectTab(index); }, _overviewRefreshCounter,
                                                     // The overview's counts go into the tab titles.
                                                     [this](const MusicLibraryOverviewData &data) {
                                                         setCounts(int(data.songCount), int(data.albumCount), int(data.artistCount), int(data.sourceCount));
                                                     }},
                                                    host);
        tab = m_overviewTab;
        break;
    }
    host->layout()->addWidget(tab);
}

QString MusicManagementPage::_buildPageTitle() const
{
    const S &s = S::of(this);
    // An unknown count shows as "--", so the title tells a library not counted yet, "(--)", from
    // an empty one, "(0)".
    auto count = [](const std::optional<int> &n) { return n ? QString::number(*n) : QStringLiteral("--"); };
    switch (_currentTabIndex) {
    case songs:
        return s.songsTab() + u'(' + count(_songCount) + u')';
    case albums:
        return s.albumsTab() + u'(' + count(_albumCount) + u')';
    case artists:
        return s.artistsTab() + u'(' + count(_artistCount) + u')';
    case genres:
        return s.genreTab() + QStringLiteral("(14)");
    case sources:
        return s.musicSourcesTab() + u'(' + count(_sourceCount) + u')';
    default:
        break;
    }
    return s.musicLibrary();
}

// Brings the title, the buttons, the tabs and the column width in line with the page's state. It
// runs after every change, so most of what it passes on is often unchanged.
void MusicManagementPage::_rebuild()
{
    m_title->setText(_buildPageTitle());
    // Relies on songs, albums and artists being neighbours in the tab order. A tab added between
    // them would get the view switch as well.
    const bool listTab = _currentTabIndex >= songs && _currentTabIndex <= artists;
    m_actionButtons.value(QStringLiteral("music-library-view-switch"))->setVisible(listTab);
    // The cast holds because addAction, which makes an ActionButton each time, is what fills this
    // map.
    static_cast<ActionButton *>(m_actionButtons.value(QStringLiteral("music-library-view-switch")))
        ->setIcon(_isCurrentTabGridView() ? MusicIcons::Icon::viewGrid : MusicIcons::Icon::viewList);
    m_actionButtons.value(QStringLiteral("music-library-sort"))->setVisible(_currentTabIndex == songs);
    m_actionButtons.value(QStringLiteral("music-library-add-source"))->setVisible(_currentTabIndex == sources);
    // A tab that has not been built yet is skipped and gets the current values when _ensureTab
    // creates it.
    if (m_songsTab)
        m_songsTab->update({_deviceSn, _currentTabIndex == songs, _songsSortType, _libraryRefreshCounter, _tabGridViewModes.value(songs)});
    if (m_albumsTab)
        m_albumsTab->update({_deviceSn, _libraryRefreshCounter, _tabGridViewModes.value(albums)});
    if (m_artistsTab)
        m_artistsTab->update({_libraryRefreshCounter, _tabGridViewModes.value(artists)});
    if (m_sourcesTab)
        m_sourcesTab->update({_deviceSn, _libraryRefreshCounter, _sourceCount});
    if (m_genresTab)
        m_genresTab->setDeviceSn(_deviceSn);
    if (m_overviewTab)
        m_overviewTab->setRefreshGeneration(_overviewRefreshCounter);
    // The permitted width depends on the tab and its grid mode, so it can change without any
    // resize of the window.
    _layoutColumn();
}

void MusicManagementPage::selectTab(int index)
{
    index = std::clamp(index, 0, kTabCount - 1);
    // Also stops the tab bar's arrow keys at either end from causing a rebuild.
    if (index == _currentTabIndex)
        return;
    const int previous = _currentTabIndex;
    _currentTabIndex = index;
    // Coming back to the overview raises its counter, so the next _rebuild passes it a new
    // generation. The other tabs keep their counter and are not asked to reload by a switch.
    if (index == overview && previous != overview)
        ++_overviewRefreshCounter;
    LogUtils::i(QStringLiteral("MusicManagementPage: 切换到标签页 ") + QString::number(index));
    // The tab is built before the stack turns to it, so an empty host is not shown.
    _ensureTab(index);
    m_tabBar->setCurrentIndex(index);
    m_stack->setCurrentIndex(index);
    _rebuild();
}

void MusicManagementPage::_toggleCurrentTabView()
{
    if (_currentTabIndex < songs || _currentTabIndex > artists)
        return;
    // A tab without an entry counts as a list, so the first switch stores true and turns it into a
    // grid.
    _tabGridViewModes[_currentTabIndex] = !_tabGridViewModes.value(_currentTabIndex, false);
    _rebuild();
}

void MusicManagementPage::_showSortOptionsPopup()
{
    const S &s = S::of(this);
    const QList<SortOptionItem> options{{QStringLiteral("addedTimeDesc"), s.sortByAddedTimeDesc()},
                                        {QStringLiteral("addedTimeAsc"), s.sortByAddedTimeAsc()},
                                        {QStringLiteral("nameAZ"), s.sortByNameAZ()},
                                        {QStringLiteral("nameZA"), s.sortByNameZA()}};
    SortOptionsPopup::showBottomSheet(this, _songsSortType, options, s.sortBy()).then(this, [this](const QVariant &value) {
        // A sheet closed without a choice gives no usable value, and the sort type then stays as
        // it was.
        if (!value.isValid() || value.toString().isEmpty())
            return;
        _songsSortType = value.toString();
        _rebuild();
    });
}

void MusicManagementPage::_refreshAllData()
{
    LogUtils::i(QStringLiteral("MusicManagementPage: 刷新所有数据"));
    // The tabs are not called directly. Both counters go up, for example from 3 to 4, and _rebuild
    // passes the new numbers on to the tabs that take them.
    ++_libraryRefreshCounter;
    ++_overviewRefreshCounter;
    _rebuild();
}

void MusicManagementPage::_handleSongsSortTypeResolved(const QString &sortType)
{
    // Stops a loop: _rebuild passes the sort type to the songs tab, and if the tab reports the
    // same one again, the chain ends here.
    if (_songsSortType == sortType)
        return;
    _songsSortType = sortType;
    _rebuild();
}

void MusicManagementPage::_handleSourceCountChanged(int count)
{
    // The same stop as for the sort type, since _rebuild hands this count back to the sources tab
    // that reported it.
    if (_sourceCount == count)
        return;
    _sourceCount = count;
    _rebuild();
}

// Inside this method songs, albums and artists mean the parameters and hide the tab indexes of the
// same names, so a tab index cannot be used here by its short name.
void MusicManagementPage::setCounts(std::optional<int> songs, std::optional<int> albums, std::optional<int> artists, std::optional<int> sources)
{
    if (songs == _songCount && albums == _albumCount && artists == _artistCount && sources == _sourceCount)
        return;
    _songCount = songs;
    _albumCount = albums;
    _artistCount = artists;
    _sourceCount = sources;
    _rebuild();
}

void MusicManagementPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutColumn();
}

// The overview and the genres use the wide column at all times, the three list tabs only as a
// grid, and the sources tab not at all.
bool MusicManagementPage::showsWideTab() const
{
    switch (_currentTabIndex) {
    case overview:
    case genres:
        return true;
    case songs:
    case albums:
    case artists:
        return _isCurrentTabGridView();
    default:
        return false;
    }
}

void MusicManagementPage::_layoutColumn()
{
    // Lists stay in the content column; the overview's shelves and the grids widen with the
    // window and add columns.
    const int w = std::min(width(), showsWideTab() ? kMaxWideColumn : kMaxColumn);
    const QRect target((width() - w) / 2, 0, w, height());
    // Skips the call when nothing moved, since _rebuild comes here after each change of state.
    if (m_column->geometry() != target)
        m_column->setGeometry(target);
}

void MusicManagementPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}
