/*
 * Draws the floating card at the bottom of the shell, made of a handle strip, a mini player slot
 * and a collapsible tab bar, and opens the player when the handle is tapped or the card is pulled
 * up. syncFromShell copies the shell's state, the rule methods derive from it what is mounted,
 * shown and reserved, refresh applies that, and relayout turns it into geometry and an input mask.
 * Two animation controllers hold the tab bar's share and the pull, and their changes run relayout.
 * Scroll reports and reveal requests edit the copied state, so they sync first and call
 * pushToShell afterwards, or the next sync would overwrite their result. The page behind the card
 * is grabbed, blurred and cached, and paints behind the card ask for a new grab.
 */
#include "screens/shell/bottom_chrome.h"

#include "screens/shell/shell_scroll_notification.h"
#include "screens/shell/bottom_chrome_shell_state.h"
#include "screens/shell/chrome_scroll_notification.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_scope.h"
#include "providers/theme_provider.h"
#include "core/utils/log_utils.h"
#include "kit/navigation/player_navigator.h"
#include "screens/shell/home_volume_control.h"
#include "screens/shell/mini_player_binding.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "kit/widgets/common/scroll_end_inset.h"
#include "screens/shell/bottom_chrome_tab_bar.h"
#include "kit/navigation/root_popup_route_provider.h"

#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kTabBarHeight = 70;
// The two reserved heights differ by exactly kTabBarHeight (148 - 78 = 70), so a change to the tab
// bar's height has to be carried into them. The bottom inset is not included;
// _bottomChromeReservedHeight adds it.
constexpr int kReservedWithTabBar = 148;
constexpr int kReservedWithoutTabBar = 78;
constexpr int kPullAreaHeight = BottomChrome::kHandleHeight + BottomChrome::kMiniPlayerHeight;
constexpr int kVolumeBand = 58;
constexpr int kDragSlop = 6;
// Blur of the backdrop: rendered at a quarter of its size, three box passes of radius 5
// come close to a Gaussian of sigma 20 at full size.
constexpr double kBackdropScale = 0.25;
constexpr int kBackdropBoxRadius = 5;
// The shadow picture reaches 24 pixels beyond the card on every side and is painted 8 pixels lower
// than the card.
constexpr int kShadowBlur = 24;
constexpr int kShadowOffset = 8;

// Paints the chrome's shadow from below it, over the same rectangle, and lets every event
// through to the page.
class ChromeShadowLayer final : public QWidget {
public:
    ChromeShadowLayer(BottomChrome *chrome, QWidget *parent)
        : QWidget(parent)
        , m_chrome(chrome)
    {
        setObjectName(QStringLiteral("bottom-chrome-shadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The layer is a sibling of the chrome, so a grab of their common parent would paint it
        // too. It draws nothing then, which keeps the shadow out of the blurred backdrop.
        if (!m_chrome || m_chrome->isRenderingBackdrop())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_chrome->paintShadow(p);
    }

private:
    // The layer belongs to the chrome's parent and not to the chrome, hence a pointer that turns
    // null when the chrome goes first.
    QPointer<BottomChrome> m_chrome;
};

// One box-blur pass along rows (horizontal) or columns, on premultiplied ARGB.
void boxBlurPass(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    if (length == 0 || radius <= 0)
        return;
    // The pixels are reached through one pointer: the picture is detached once, not per pixel.
    QRgb *pixels = reinterpret_cast<QRgb *>(image.bits());
    // Rows may be padded, so the step from one row to the next comes from bytesPerLine and not
    // from the width. The cast needs a format of 32 bits per pixel, as both callers' pictures
    // have.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype along = horizontal ? 1 : stride;
    const qsizetype across = horizontal ? stride : 1;
    // Results are written over the source, so every line is copied first; the window must subtract
    // the original values, not blurred ones.
    std::vector<QRgb> line(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        QRgb *first = pixels + l * across;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[i * along];
        // The window's sums, the edge pixel standing in for those beyond the ends. They stay in
        // locals, which keeps this loop fast in the unoptimised builds too.
        int sa = 0, sr = 0, sg = 0, sb = 0;
        // With radius 5 the window holds 11 pixels. For the first output pixel the indices -5 to 0
        // all clamp to 0, so the edge pixel counts six times.
        for (int i = -radius; i <= radius; ++i) {
            const QRgb c = line[size_t(std::clamp(i, 0, length - 1))];
            sa += qAlpha(c);
            sr += qRed(c);
            sg += qGreen(c);
            sb += qBlue(c);
        }
        const QRgb *in = line.data();
        for (int i = 0; i < length; ++i) {
            // The division truncates all four channels alike. A premultiplied colour never exceeds
            // its alpha, so neither do the sums, and the result is still valid premultiplied data.
            first[i * along] = qRgba(sr / window, sg / window, sb / window, sa / window);
            // The pixel that enters the window next and the one that leaves it.
            const QRgb entering = in[std::min(i + radius + 1, length - 1)];
            // Both ends clamp the way the starting sums did, so what is subtracted is exactly what
            // was added before. The cost per pixel therefore does not depend on the radius.
            const QRgb leaving = in[std::max(i - radius, 0)];
            sa += qAlpha(entering) - qAlpha(leaving);
            sr += qRed(entering) - qRed(leaving);
            sg += qGreen(entering) - qGreen(leaving);
            sb += qBlue(entering) - qBlue(leaving);
        }
    }
}

// Repeated box passes approach a Gaussian. One call with radius r can carry a pixel's colour up to
// 3 * r pixels in each direction, which the callers' margins have to allow for.
void blur(QImage &image, int radius)
{
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(image, radius, true);
        boxBlurPass(image, radius, false);
    }
}

// The pill of the handle strip; a tap opens the player.
class HandleStrip : public QWidget {
public:
    std::function<void()> onTap;
    // May be left empty; the strip then paints for a dark surface.
    std::function<bool()> darkSurface;

    explicit HandleStrip(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("bottom-chrome-handle"));
        setAccessibleName(QStringLiteral("Open player"));
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = darkSurface ? darkSurface() : true;
        const QColor pill = dark ? QColor(255, 255, 255, qRound(0.24 * 255)) : QColor(0, 0, 0, qRound(0.22 * 255));
        // The pill is 36 by 4 pixels, centred in the strip. The strip itself is the full width of
        // the card, so the tap target is much larger than the pill.
        const QRectF r((width() - 36) / 2.0, (height() - 4) / 2.0, 36, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(pill);
        p.drawRoundedRect(r, 2, 2);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Pressing another button clears the flag. The base class is not called, so the event
        // stays accepted and the strip also receives the matching release.
        m_pressed = event->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A tap counts only if it began with the left button on the strip and ends inside it, so
        // sliding off before letting go cancels it.
        if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        m_pressed = false;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onTap)
            return onTap();
        QWidget::keyPressEvent(event);
    }

public:
    // Called when a press turns into a pull. The chrome's event filter swallows the release of a
    // pull, so mouseReleaseEvent never runs to clear the flag.
    void cancelPress() { m_pressed = false; }

private:
    bool m_pressed = false;
};

// Paints of the widgets behind the card, seen app-wide, refresh the chrome's backdrop.
class BackdropPaintWatcher : public QObject {
public:
    using QObject::QObject;
    // The filter sits on the application object and sees the events of every widget, so the cheap
    // type test comes before this callback. It always returns false, as it only observes.
    std::function<bool(QWidget *, const QRect &)> paintsBehind;
    std::function<void()> onPaintBehind;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && paintsBehind
            && paintsBehind(static_cast<QWidget *>(watched), static_cast<QPaintEvent *>(event)->rect()))
            onPaintBehind();
        return false;
    }
};

} // namespace

QList<int> BottomChromeShellState::visibleTabPageIndices() const
{
    // Pages keep their own indices: without page 3 the last tab is still 4, so the numbers can be
    // compared with currentTab directly.
    return dacOnly() ? QList<int>{0, 1, 2, 4} : QList<int>{0, 1, 2, 3, 4};
}

BottomChrome::BottomChrome(QWidget *parent)
    : QWidget(parent)
    , m_chromeController(new AnimationController(kShowDurationMs, kHideDurationMs, this))
    , m_pullController(new AnimationController(kPullDurationMs, kPullDurationMs, this))
    , m_scope(new BottomChromeScope(this))
    , m_overlap(new BottomChromeOverlap(this))
    , m_pullArea(new QWidget(this))
    , m_handle(new HandleStrip(m_pullArea))
    , m_miniPlayerSlot(new QWidget(m_pullArea))
    , m_tabClip(new QWidget(this))
    , m_tabBar(new BottomChromeTabBar(m_tabClip))
    , m_tabOpacity(new QGraphicsOpacityEffect(m_tabClip))
    , m_backdropTimer(new QTimer(this))
    , m_pullResetTimer(new QTimer(this))
{
    m_backdropTimer->setSingleShot(true);
    // A zero interval runs the refresh once the pending events are handled, so a burst of paints
    // behind the card leads to one grab.
    m_backdropTimer->setInterval(0);
    connect(m_backdropTimer, &QTimer::timeout, this, &BottomChrome::refreshBackdrop);
    setObjectName(QStringLiteral("bottom-chrome-combined-shell"));
    setAttribute(Qt::WA_TranslucentBackground);
    installBottomChromeAccessibility();
    // Start with the tab bar fully out and the card not pulled. The values are set before the
    // signals are connected, so they cause no layout.
    m_chromeController->setValue(1.0);
    m_pullController->setValue(0.0);
    m_pullArea->setObjectName(QStringLiteral("bottom-chrome-player-open-gesture"));
    m_miniPlayerSlot->setObjectName(QStringLiteral("bottom-chrome-player-bar"));
    auto *handle = static_cast<HandleStrip *>(m_handle);
    handle->onTap = [this] { _openPlayerFromBottomHandle(); };
    handle->darkSurface = [this] { return _isDarkSurface(); };
    // The widget takes ownership of the effect.
    m_tabClip->setGraphicsEffect(m_tabOpacity);
    installPullFilter(m_pullArea);

    m_pullResetTimer->setSingleShot(true);
    m_pullResetTimer->setInterval(kPullResetDelayMs);
    // Once the player has been opened, the card drops back without animation, after the delay.
    connect(m_pullResetTimer, &QTimer::timeout, this, [this] { _resetBottomPlayerPull(false); });

    // The parts are built once; each tick only moves and clips them.
    connect(m_chromeController, &AnimationController::valueChanged, this, &BottomChrome::relayout);
    // isTabBarSettled also depends on whether the animation is still running, so the end of one
    // needs its own layout to let the tabs take the mouse again.
    connect(m_chromeController, &AnimationController::statusChanged, this, &BottomChrome::relayout);
    connect(m_pullController, &AnimationController::valueChanged, this, &BottomChrome::relayout);
    connect(m_tabBar, &BottomChromeTabBar::tabPressed, this, &BottomChrome::tabPressed);
    connect(m_tabBar, &BottomChromeTabBar::tabTapped, this, &BottomChrome::tabTapped);
    connect(this, &BottomChrome::pullDragStarted, this, [handle] { handle->cancelPress(); });
    // The guarded pointer turns a reveal request into nothing once the chrome is destroyed.
    m_scope->setRevealAction([self = QPointer<BottomChrome>(this)] {
        if (self)
            self->revealFromDescendant();
    });
    refresh();
}

BottomChrome::~BottomChrome()
{
    m_pullResetTimer->stop();
    // The layer is a child of the chrome's parent, so Qt does not delete it along with the chrome.
    delete m_shadowLayer.data();
}

// The shadow layer is a sibling, so Qt does not move, hide, reparent or restack it with the
// chrome. Every event that changes one of these brings the layer back in line.
bool BottomChrome::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        syncShadowLayer();
        break;
    default:
        break;
    }
    return handled;
}

void BottomChrome::syncShadowLayer()
{
    QWidget *parent = parentWidget();
    if (!parent) {
        if (m_shadowLayer)
            m_shadowLayer->hide();
        return;
    }
    // Reparenting hides a widget and stackUnder works only between siblings, so the parent is
    // settled before the visibility and the stacking below.
    if (!m_shadowLayer)
        m_shadowLayer = new ChromeShadowLayer(this, parent);
    else if (m_shadowLayer->parentWidget() != parent)
        m_shadowLayer->setParent(parent);
    if (m_shadowLayer->geometry() != geometry())
        m_shadowLayer->setGeometry(geometry());
    // isHidden tells whether the chrome itself was hidden, not whether an ancestor is. The layer
    // thus keeps its shown state under a hidden parent and reappears with it.
    m_shadowLayer->setVisible(!isHidden());
    m_shadowLayer->stackUnder(this);
    m_shadowLayer->update();
}

QRegion BottomChrome::volumeControlShape() const
{
    // isVisibleTo asks whether the control would show if the chrome did, so the shape is also
    // right while the chrome itself is hidden.
    if (!m_volumeControl || !m_volumeControl->isVisibleTo(this))
        return {};
    const auto *control = qobject_cast<const HomeVolumeControl *>(m_volumeControl.data());
    if (!control)
        return QRegion(m_volumeControl->geometry());
    // The control reports its shape in its own coordinates; the shift by its position gives the
    // chrome's. Any other kind of widget counts with its whole rectangle.
    return control->visibleShape().translated(m_volumeControl->pos());
}

double BottomChrome::pullValue() const
{
    // The controller runs from 0 to 1; this is the pull in pixels, at most kMaxPull.
    return m_pullController->value() * kMaxPull;
}

double BottomChrome::visibleTabBarFraction() const
{
    // Unmounted navigation counts as zero while the controller keeps its value, so the tab bar
    // returns at that value when it is mounted again.
    return m_navigationMounted ? m_chromeController->value() : 0.0;
}

bool BottomChrome::isTabBarSettled() const
{
    // Both conditions matter: a bar at 0.99 that is still moving is not settled, nor is one
    // resting at 0.5.
    return visibleTabBarFraction() >= 0.98 && !m_chromeController->isAnimating();
}

// Rules.

bool BottomChrome::_isPopupOpen() const
{
    // A popup above the whole shell counts for every tab, while a tab's own popups count only when
    // that tab is current.
    return m_state.rootPopupDepth >= 1 || m_state.current().popupDepth >= 1;
}

bool BottomChrome::_isHiddenForDisconnectedDevice() const
{
    // Concerns only tab 2, and only while neither a usable network player nor a connected DAC is
    // there.
    return m_state.currentTab == 2 && !m_state.networkPlayerUsable && !m_state.dacConnected;
}

bool BottomChrome::_shouldMountBottomChrome() const
{
    return !_isHiddenForDisconnectedDevice() && !_isPopupOpen() && m_state.current().behavior != BottomBarBehavior::hidden;
}

bool BottomChrome::_shouldMountBottomNavigation() const
{
    // The stricter of the two mount rules: miniPlayerOnly mounts the card but no tab bar. Whenever
    // this holds, _shouldMountBottomChrome holds too.
    const BottomBarBehavior b = m_state.current().behavior;
    return !_isHiddenForDisconnectedDevice() && !_isPopupOpen()
           && (b == BottomBarBehavior::fixed || b == BottomBarBehavior::hideOnScroll);
}

// Gives the target of the tab bar's controller, 1 or 0, and not the visibility of the widget. For
// miniPlayerOnly the controller goes to 1 although no tab bar is mounted, so a tab that has one
// next finds it fully out.
bool BottomChrome::_shouldShowBottomChrome() const
{
    if (_isHiddenForDisconnectedDevice() || _isPopupOpen())
        return false;
    switch (m_state.current().behavior) {
    case BottomBarBehavior::fixed: return true;
    case BottomBarBehavior::hideOnScroll: return m_state.current().scrollReveal;
    case BottomBarBehavior::miniPlayerOnly: return true;
    case BottomBarBehavior::hidden: return false;
    }
    return false;
}

// Only a pushed page (routeDepth above 1) with a fixed bar ends above the card. Elsewhere the page
// runs on beneath it, and refresh reports the covered height as page overlap instead.
bool BottomChrome::_shouldReserveBottomChromeSpace() const
{
    return m_state.current().routeDepth > 1 && _shouldMountBottomChrome() && m_state.current().behavior == BottomBarBehavior::fixed;
}

bool BottomChrome::_shouldShowHomeVolumeControl() const
{
    return m_state.currentTab == 0 && m_state.tabs[0].routeDepth == 1 && _shouldMountBottomChrome() && !m_state.dacOnly();
}

int BottomChrome::_bottomChromeBottomInset() const
{
    return 10;
}

// With the inset this is 158 with a tab bar, 88 without one and 0 when nothing is mounted. It
// follows what is mounted and not the current fraction, so the room for the pages does not change
// while scrolling folds the bar.
int BottomChrome::_bottomChromeReservedHeight() const
{
    if (!_shouldMountBottomChrome())
        return 0;
    return _bottomChromeBottomInset() + (_shouldMountBottomNavigation() ? kReservedWithTabBar : kReservedWithoutTabBar);
}

// DAC-only mode comes before the theme. Without a theme provider the dark colour is used.
QColor BottomChrome::_bottomChromeSurfaceColor() const
{
    if (m_state.dacOnly())
        return QColor::fromRgba(0xFF111111);
    const ThemeProvider *theme = AppScope::find<ThemeProvider>(this);
    if (theme && theme->isWhite())
        return QColor::fromRgba(0xFFF2F4F7);
    return QColor::fromRgba(0xFF141414);
}

// Compares with the single light colour that _bottomChromeSurfaceColor returns; the two literals
// must stay equal, or the light theme would get the pill and border of the dark one.
bool BottomChrome::_isDarkSurface() const
{
    return _bottomChromeSurfaceColor() != QColor::fromRgba(0xFFF2F4F7);
}

// Always makes room for the tab bar and a full pull, so the widget keeps its size while the card
// moves inside it. That gives 158 + kMaxPull, and 58 more where the home volume control shows.
int BottomChrome::overlayHeight() const
{
    return _bottomChromeBottomInset() + kReservedWithTabBar + int(kMaxPull) + (_shouldShowHomeVolumeControl() ? kVolumeBand : 0);
}

void BottomChrome::refresh()
{
    syncFromShell();
    const bool mount = _shouldMountBottomChrome();
    const bool mountNavigation = _shouldMountBottomNavigation();
    const bool changed = mount != m_mounted || mountNavigation != m_navigationMounted;
    // Stored before relayout runs, because cardRect and visibleTabBarFraction read
    // m_navigationMounted.
    m_mounted = mount;
    m_navigationMounted = mountNavigation;
    m_tabBar->setTabs(m_state.visibleTabPageIndices(), m_state.currentTab, _isDarkSurface());
    m_scope->update(mountNavigation, _bottomChromeReservedHeight());
    if (m_volumeControl)
        m_volumeControl->setVisible(_shouldShowHomeVolumeControl());
    setVisible(mount);
    const QColor surface = _bottomChromeSurfaceColor();
    const bool surfaceChanged = surface != m_lastSurface;
    if (surfaceChanged) {
        m_lastSurface = surface;
        Q_EMIT surfaceColorChanged(surface);
    }
    // A sheet or dialog over the shell takes the chrome away only for a while: the tabs and the
    // pages in them keep their room, so a list scrolled to its end does not move under the sheet.
    if (!_isPopupOpen()) {
        if (m_shell)
            m_shell->setReservedBottomHeight(_shouldReserveBottomChromeSpace() ? _bottomChromeReservedHeight() : 0);
        // What lies over the pages' bottom edge: nothing where the tabs already end above the card.
        m_overlap->setPageOverlap(_shouldReserveBottomChromeSpace() ? 0 : _bottomChromeReservedHeight());
    }
    if (changed)
        m_shadow = QImage();
    relayout();
    // The card paints its surface and its shadow; the layout repaints what moved.
    if (changed || surfaceChanged)
        update();
}

// Takes ownership of the widget by parenting it to the slot and deletes the previous one later.
// Null leaves the slot empty.
void BottomChrome::setMiniPlayer(QWidget *miniPlayer)
{
    if (m_miniPlayer)
        m_miniPlayer->deleteLater();
    m_miniPlayer = miniPlayer;
    if (miniPlayer) {
        miniPlayer->setParent(m_miniPlayerSlot);
        miniPlayer->setGeometry(m_miniPlayerSlot->rect());
        // Changing the parent hides a widget, so it has to be shown again.
        miniPlayer->show();
        installPullFilter(miniPlayer);
    }
    relayout();
}

void BottomChrome::setHomeVolumeControl(QWidget *control)
{
    if (m_volumeControl)
        m_volumeControl->deleteLater();
    m_volumeControl = control;
    if (control) {
        // The control becomes a child of the chrome and not of the pull area, so drags on it do
        // not pull the card.
        control->setParent(this);
        control->setVisible(_shouldShowHomeVolumeControl());
        // Its visible part grows and shrinks as it opens and closes: the input shape follows.
        if (auto *home = qobject_cast<HomeVolumeControl *>(control))
            connect(home, &HomeVolumeControl::shapeChanged, this, &BottomChrome::relayout);
    }
    relayout();
}

void BottomChrome::setBackdropSource(QWidget *source)
{
    m_backdropSource = source;
    // The watcher is installed once. Later calls only swap the source, which paintsBehindCard
    // reads anew each time; with a null source it reports nothing.
    if (source && !m_backdropWatcher) {
        auto *watcher = new BackdropPaintWatcher(this);
        watcher->paintsBehind = [this](QWidget *widget, const QRect &rect) { return paintsBehindCard(widget, rect); };
        watcher->onPaintBehind = [this] { scheduleBackdropRefresh(); };
        qApp->installEventFilter(watcher);
        m_backdropWatcher = watcher;
    }
    scheduleBackdropRefresh();
}

// Motion.

void BottomChrome::_driveBottomChrome(bool show, bool animated)
{
    const double target = show ? 1.0 : 0.0;
    const double value = m_chromeController->value();
    if (std::abs(value - target) < 0.001)
        return;
    // A running animation would overwrite the value set below.
    m_chromeController->stop();
    if (!animated) {
        m_chromeController->setValue(target);
        return;
    }
    const int base = show ? kShowDurationMs : kHideDurationMs;
    // The time shrinks with the distance left: from 0.25 up to 1.0 it is three quarters of
    // kShowDurationMs, though never less than kMinDriveDurationMs.
    const int duration = std::clamp(int(std::lround(base * std::abs(value - target))), kMinDriveDurationMs, base);
    m_chromeController->animateTo(target, duration, QEasingCurve::OutCubic);
}

// The refresh comes first, because the target is computed from the state it copies from the shell.
void BottomChrome::driveToCurrent(bool animated)
{
    refresh();
    _driveBottomChrome(_shouldShowBottomChrome(), animated);
}

void BottomChrome::_handleScrollNotification(const ChromeScrollNotification &n)
{
    if (m_state.current().behavior != BottomBarBehavior::hideOnScroll || !_shouldMountBottomNavigation() || _isPopupOpen()
        || n.axis != Qt::Vertical)
        return;
    switch (n.kind) {
    case ChromeScrollNotification::Kind::userScroll:
        // An idle report does not erase the last real direction, which the settling at the end of
        // the scroll still needs.
        if (n.direction != ChromeScrollDirection::idle)
            m_state.lastScrollDirection = n.direction;
        return;
    case ChromeScrollNotification::Kind::update: {
        // Movement beyond the list's range, such as a bounce at its end, must not fold or unfold
        // the tab bar.
        if (n.delta == 0 || n.outOfRange)
            return;
        m_scrollMovedSinceSettle = true;
        m_state.lastScrollDirection = n.delta > 0 ? ChromeScrollDirection::reverse : ChromeScrollDirection::forward;
        const double value = m_chromeController->value();
        // The bar follows the list directly. A positive delta folds it: half of
        // kScrollCollapseDistance takes it from 1.0 to 0.5, and the same distance back restores
        // it.
        const double next = std::clamp(value - n.delta / kScrollCollapseDistance, 0.0, 1.0);
        // At either limit the clamped value stays the same, so further scrolling causes no
        // layouts.
        if (std::abs(next - value) >= 0.001) {
            // A settling animation still running from an earlier scroll would otherwise work
            // against the list.
            m_chromeController->stop();
            m_chromeController->setValue(next);
        }
        return;
    }
    case ChromeScrollNotification::Kind::end:
        // Back at the top of a list the tab bar always shows, however the list got there (a
        // short last flick, a rebuild that moved it, a jump to the start).
        if (n.atStart) {
            m_state.lastScrollDirection = ChromeScrollDirection::idle;
            m_state.current().scrollReveal = true;
            m_scrollMovedSinceSettle = false;
            _driveBottomChrome(true, true);
            return;
        }
        // The list and the shell each report the end of one scroll, a moment apart; the second,
        // or one that comes after a reveal asked for since, has nothing left to settle.
        if (!m_scrollMovedSinceSettle)
            return;
        m_scrollMovedSinceSettle = false;
        _settleScrollBottomChrome();
        return;
    }
}

// Decides whether a half-folded tab bar opens or closes once the list rests. The threshold depends
// on the last direction: a bar at 0.5 closes after reverse, which needs 0.72, and opens after
// forward, which needs more than 0.08, or after idle, which needs 0.45. The direction is then used
// up and returns to idle.
void BottomChrome::_settleScrollBottomChrome()
{
    const double v = visibleTabBarFraction();
    bool show = false;
    switch (m_state.lastScrollDirection) {
    case ChromeScrollDirection::reverse: show = v >= 0.72; break;
    case ChromeScrollDirection::forward: show = v > 0.08; break;
    case ChromeScrollDirection::idle: show = v >= 0.45; break;
    }
    m_state.lastScrollDirection = ChromeScrollDirection::idle;
    m_state.current().scrollReveal = show;
    _driveBottomChrome(show, true);
}

void BottomChrome::_revealBottomChromeFromDescendant()
{
    if (_isPopupOpen() || m_state.current().behavior == BottomBarBehavior::hidden)
        return;
    m_state.lastScrollDirection = ChromeScrollDirection::idle;
    // Tells a scroll end that arrives later that nothing is left to settle; it could otherwise
    // fold the bar that is being revealed here.
    m_scrollMovedSinceSettle = false;
    if (m_state.current().behavior == BottomBarBehavior::hideOnScroll && !m_state.current().scrollReveal)
        m_state.current().scrollReveal = true;
    _driveBottomChrome(true, true);
}

bool BottomChrome::_shouldRevealCurrentBottomChrome() const
{
    if (_isPopupOpen())
        return false;
    const double v = visibleTabBarFraction();
    switch (m_state.current().behavior) {
    case BottomBarBehavior::fixed: return v < 0.98;
    // The flag is tested besides the fraction: a bar still in view whose flag is false is on its
    // way out or due to go.
    case BottomBarBehavior::hideOnScroll: return !m_state.current().scrollReveal || v < 0.98;
    default: return false;
    }
}

// Pulling the card up.

void BottomChrome::_beginBottomPlayerPull()
{
    // The delayed reset of an earlier opening could otherwise drop the card in the middle of this
    // drag.
    m_pullResetTimer->stop();
    m_pullController->stop();
    m_pullOpenTriggered = false;
    m_pullDistance = 0;
}

void BottomChrome::_updateBottomPlayerPull(double deltaY)
{
    // After the player was opened, the rest of the same drag no longer moves the card.
    if (m_pullOpenTriggered)
        return;
    // Upward movement is negative and the sum keeps its sign: 10 pixels down and then 30 up leave
    // -20, which is a pull of 20 pixels if kMaxPull allows it. Below the starting point the card
    // stays at rest.
    m_pullDistance += deltaY;
    m_pullController->setValue(std::clamp(-m_pullDistance, 0.0, kMaxPull) / kMaxPull);
    // Tested on the raw distance and not on the clamped pull, so the threshold does not depend on
    // kMaxPull.
    if (m_pullDistance <= -kOpenPullDistance)
        _triggerBottomPlayerOpen();
}

// Takes pixels per second, negative upwards. A drag that already opened the player only clears its
// flag here and leaves the way down to m_pullResetTimer. Otherwise a fast enough fling still opens
// it, and a slower release lets the card slide back.
void BottomChrome::_endBottomPlayerPull(double velocityY)
{
    if (m_pullOpenTriggered) {
        m_pullOpenTriggered = false;
        m_pullDistance = 0;
        return;
    }
    m_pullDistance = 0;
    if (velocityY <= kOpenFlingVelocity) {
        _triggerBottomPlayerOpen();
        m_pullOpenTriggered = false;
        return;
    }
    _resetBottomPlayerPull(true);
}

void BottomChrome::_triggerBottomPlayerOpen()
{
    // One gesture opens the player at most once, although every further move past the threshold
    // would ask again.
    if (m_pullOpenTriggered)
        return;
    m_pullOpenTriggered = true;
    _openPlayerFromBottomHandle();
    m_pullResetTimer->start();
}

void BottomChrome::_resetBottomPlayerPull(bool animated)
{
    if (m_pullController->value() <= 0.0)
        return;
    if (animated) {
        m_pullController->animateTo(0.0, kPullDurationMs, QEasingCurve::OutCubic);
    } else {
        m_pullController->stop();
        m_pullController->setValue(0.0);
    }
}

void BottomChrome::_openPlayerFromBottomHandle()
{
    // Read once, so the signal and the navigator agree even if a connected slot changes the state.
    const bool dac = m_state.dacOnly();
    Q_EMIT playerOpenRequested(dac);
    if (dac)
        PlayerNavigator::openDacPlayer(this);
    else
        PlayerNavigator::openNowPlaying(this);
}

// Layout and painting.

QRectF BottomChrome::cardRect() const
{
    // The card is anchored 10 pixels above the chrome's lower edge and grows upwards. Its height
    // is the pull area, the pull in pixels and the shown part of the tab bar; at a fraction of 0.5
    // that part is 35.
    const double tab = m_navigationMounted ? std::clamp(visibleTabBarFraction(), 0.0, 1.0) * kTabBarHeight : 0.0;
    const double cardHeight = kPullAreaHeight + pullValue() + tab;
    const double bottom = height() - _bottomChromeBottomInset();
    return QRectF(kCardMargin, bottom - cardHeight, width() - 2 * kCardMargin, cardHeight);
}

void BottomChrome::relayout()
{
    if (m_shell) {
        // The shell places the chrome at its size hint.
        if (overlayHeight() != m_lastOverlayHeight) {
            m_lastOverlayHeight = overlayHeight();
            updateGeometry();
        }
    } else if (parentWidget()) {
        // Without a shell the chrome places itself along the bottom edge of its parent.
        const int h = overlayHeight();
        const QRect want(0, parentWidget()->height() - h, parentWidget()->width(), h);
        if (geometry() != want) {
            setGeometry(want);
            return; // resizeEvent lays out again
        }
    }
    const QRectF card = cardRect();
    const int cardX = int(card.left());
    const int cardW = int(card.width());
    // Widgets need whole pixels while the painted card keeps its fractions; rounding down starts
    // the pull area at or just above the card's edge.
    const int top = int(std::floor(card.top()));
    m_pullArea->setGeometry(cardX, top, cardW, kPullAreaHeight);
    m_handle->setGeometry(0, 0, cardW, kHandleHeight);
    m_miniPlayerSlot->setGeometry(0, kHandleHeight, cardW, kMiniPlayerHeight);
    if (m_miniPlayer)
        m_miniPlayer->setGeometry(m_miniPlayerSlot->rect());

    const double v = std::clamp(visibleTabBarFraction(), 0.0, 1.0);
    m_tabClip->setVisible(m_navigationMounted && v > 0.0);
    // The clip shrinks while the tab bar inside keeps its full 70 pixels, so the bar is cut from
    // below and not squeezed: at v = 0.5 its upper 35 pixels show. The pull is added to the
    // position, which opens the gap between mini player and tabs.
    m_tabClip->setGeometry(cardX, top + kPullAreaHeight + int(std::lround(pullValue())), cardW,
                           int(std::lround(v * kTabBarHeight)));
    m_tabBar->setGeometry(0, 0, cardW, kTabBarHeight);
    m_tabOpacity->setOpacity(v);
    // A tab that is moving or partly folded takes no taps; they go to the chrome underneath
    // instead.
    m_tabClip->setAttribute(Qt::WA_TransparentForMouseEvents, !isTabBarSettled());

    // Only the card and what the volume control shows take input; the shadow lies on a layer
    // below that takes none.
    QPainterPath cardShape;
    // A pixel wider than the card, so its anti-aliased edge is not cut.
    cardShape.addRoundedRect(card.adjusted(-1, -1, 1, 1), kCardRadius + 1, kCardRadius + 1);
    QRegion mask(cardShape.toFillPolygon().toPolygon());
    if (m_volumeControl && m_volumeControl->isVisibleTo(this)) {
        // Keeps the control 6 pixels above the card, so it rises with the pull and sinks as the
        // tab bar folds.
        const double fromBottom = v * kTabBarHeight + kPullAreaHeight + pullValue() + _bottomChromeBottomInset() + 6;
        const int bottom = height() - int(std::lround(fromBottom));
        m_volumeControl->setGeometry(14, bottom - kVolumeHeight, width() - 28, kVolumeHeight);
        // Comes after setGeometry, because the shape is shifted by the control's position.
        mask += volumeControlShape();
    }
    // A layout that moved nothing leaves the chrome and what lies behind it unpainted: the
    // player's poll lays it out every two seconds.
    if (mask == m_lastMask && card == m_lastCard)
        return;
    m_lastMask = mask;
    m_lastCard = card;
    setMask(mask);
    update();
    syncShadowLayer();
}

void BottomChrome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    scheduleBackdropRefresh();
}

// Keeps one picture, for the last card size; the returned reference holds until the next call. A
// card of 400 by 148 gives a picture of 224 by 98 with the rectangle of 200 by 74 placed at 12,
// 12.
const QImage &BottomChrome::shadowFor(const QSize &cardSize)
{
    if (cardSize == m_shadowSize && !m_shadow.isNull())
        return m_shadow;
    m_shadowSize = cardSize;
    // Drawn at half size and blurred; scaled up on paint.
    const QSize half((cardSize.width() + 2 * kShadowBlur) / 2, (cardSize.height() + 2 * kShadowBlur) / 2);
    m_shadow = QImage(half.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    {
        QPainter p(&m_shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, qRound(0.34 * 255)));
        p.drawRoundedRect(QRectF(kShadowBlur / 2.0, kShadowBlur / 2.0, cardSize.width() / 2.0, cardSize.height() / 2.0),
                          kCardRadius / 2.0, kCardRadius / 2.0);
    }
    // At half size the radius is 4, so three passes spread the edge by at most 12 pixels, which is
    // just the margin left around the rectangle. The blur fades out before the picture's border.
    blur(m_shadow, kShadowBlur / 6);
    return m_shadow;
}

QRect BottomChrome::backdropRegion() const
{
    // The region behind the card with a margin, so the blur has real pixels at the edges.
    const int margin = 40;
    return cardRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void BottomChrome::scheduleBackdropRefresh()
{
    // Rendering the source sends paint events to its widgets, which the watcher sees; without the
    // flag every refresh would ask for the next one. A timer already running is not restarted, so
    // constant repaints cannot postpone the grab.
    if (!m_renderingBackdrop && !m_backdropTimer->isActive())
        m_backdropTimer->start();
}

bool BottomChrome::paintsBehindCard(QWidget *widget, const QRect &rect) const
{
    // The chrome, its children and its shadow repaint after every new backdrop, so counting them
    // would never come to rest. Other windows do not lie behind the card.
    if (!m_backdropSource || widget == this || widget == m_shadowLayer || isAncestorOf(widget) || widget->window() != window())
        return false;
    if (widget != m_backdropSource && !m_backdropSource->isAncestorOf(widget))
        return false;
    const QRect inWindow(widget->mapTo(window(), rect.topLeft()), rect.size());
    const QRect behind(mapTo(window(), m_backdropRect.topLeft()), m_backdropRect.size());
    // Compared in window coordinates, as the painting widget may be nested at any depth. If the
    // card has moved since the last grab, m_backdropRect is out of date and any paint within the
    // source counts.
    return inWindow.intersects(behind) || m_backdropRect != backdropRegion();
}

void BottomChrome::refreshBackdrop()
{
    // Stays null when there is nothing to render, for instance while the chrome is hidden; the old
    // backdrop is then dropped as well.
    QImage image;
    const QRect region = backdropRegion();
    // Siblings map through their shared window.
    if (m_backdropSource && m_backdropSource->isVisible() && isVisible() && region.width() > 0
        && m_backdropSource->window() == window()) {
        const QPoint inSource = m_backdropSource == parentWidget()
                                    ? mapToParent(region.topLeft())
                                    : m_backdropSource->mapFrom(window(), mapTo(window(), region.topLeft()));
        // A region of 480 by 228 becomes a picture of 120 by 57. The minimum of one pixel keeps
        // the image valid for very small regions.
        const QSize small = (QSizeF(region.size()) * kBackdropScale).toSize().expandedTo(QSize(1, 1));
        image = QImage(small, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(kBackdropScale, kBackdropScale);
            // While this is set, the chrome and its shadow layer paint nothing and no refresh can
            // be scheduled. The flag falls back at the end of the block.
            const QScopedValueRollback<bool> guard(m_renderingBackdrop, true);
            m_backdropSource->render(&p, QPoint(), QRegion(QRect(inSource, region.size())),
                                     QWidget::DrawChildren | QWidget::DrawWindowBackground);
        }
    }
    // Whatever repaints behind the card asks for a new grab; most grabs are the last one again,
    // and their blur, most of the refresh, is the same too.
    if (region == m_backdropRect && image == m_backdropGrab)
        return;
    // The copy shares its pixels until blur writes to image, which then detaches; grab keeps the
    // sharp picture for the next comparison.
    QImage grab = image;
    if (!image.isNull())
        blur(image, kBackdropBoxRadius);
    // Repainting the card repaints what lies behind it too; an unchanged picture ends there.
    if (region == m_backdropRect && image == m_backdrop) {
        // Remembered although the blurred result is the same, so that the next equal grab is
        // dismissed before it is blurred.
        m_backdropGrab = std::move(grab);
        return;
    }
    m_backdropRect = region;
    m_backdrop = image;
    m_backdropGrab = std::move(grab);
    update();
}

void BottomChrome::paintBackdrop(QPainter &painter, const QPainterPath &card)
{
    // The card has moved since the last grab. The old picture is still drawn, at its own
    // rectangle, until the new one arrives.
    if (backdropRegion() != m_backdropRect)
        scheduleBackdropRefresh();
    if (m_backdrop.isNull())
        return;
    painter.save();
    painter.setClipPath(card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at the rectangle it was taken from and not stretched to the card, so it stays in line
    // with the page behind; the smooth transform hides the fourfold enlargement.
    painter.drawImage(QRectF(m_backdropRect), m_backdrop);
    painter.restore();
}

void BottomChrome::paintEvent(QPaintEvent *)
{
    // The backdrop renders the shell, which holds the chrome: the chrome stays out of it.
    if (m_renderingBackdrop)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    if (card.width() <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(card, kCardRadius, kCardRadius);
    paintBackdrop(p, path);
    QColor surface = _bottomChromeSurfaceColor();
    const bool dark = _isDarkSurface();
    // The surface covers the backdrop at three quarters, so a quarter of the blurred page shines
    // through. Without a backdrop the card is still painted, only plainer.
    surface.setAlphaF(0.75);
    p.fillPath(path, surface);
    p.setPen(QPen(dark ? QColor(255, 255, 255, qRound(0.08 * 255)) : QColor(0, 0, 0, qRound(0.08 * 255)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void BottomChrome::paintShadow(QPainter &p)
{
    // The layer has the same geometry as the chrome, so the card's rectangle holds in its
    // coordinates too.
    const QRectF card = cardRect();
    if (card.width() <= 0 || card.height() <= 0)
        return;
    const QImage &shadow = shadowFor(card.size().toSize());
    p.drawImage(QRectF(card.left() - kShadowBlur, card.top() - kShadowBlur + kShadowOffset, card.width() + 2 * kShadowBlur,
                       card.height() + 2 * kShadowBlur),
                shadow);
}

// The pull area's vertical drag, recognised over the handle and the mini player alike.

void BottomChrome::installPullFilter(QWidget *widget)
{
    // Covers the widget and the descendants it has now; those added later are picked up through
    // ChildAdded in eventFilter. Installing the filter twice on one object does not make it run
    // twice.
    widget->installEventFilter(this);
    const auto children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
}

bool BottomChrome::handlePullEvent(QEvent *event)
{
    // The cast relies on eventFilter, which passes on only press, move and release events.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press is only noted and passed on, so buttons in the mini player keep working. If a
        // child ignores it, it comes through again for the parent and sets the same values.
        m_pointerDown = true;
        m_dragging = false;
        m_pressGlobal = mouse->globalPosition();
        return false;
    case QEvent::MouseMove: {
        if (!m_pointerDown || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF d = mouse->globalPosition() - m_pressGlobal;
        if (!m_dragging) {
            // A drag needs at least 6 pixels of vertical movement and no more horizontal than
            // vertical: 4 across and 6 up starts one, 10 across and 8 up does not.
            if (std::abs(d.y()) < kDragSlop || std::abs(d.y()) < std::abs(d.x()))
                return false;
            m_dragging = true;
            m_dragClock.start();
            m_dragSamples.clear();
            // Counting starts at the press and not where the drag was recognised, so the first
            // step includes the distance already covered.
            m_lastDragY = m_pressGlobal.y();
            Q_EMIT pullDragStarted();
            _beginBottomPlayerPull();
        }
        const double y = mouse->globalPosition().y();
        _updateBottomPlayerPull(y - m_lastDragY);
        m_lastDragY = y;
        m_dragSamples.append({m_dragClock.elapsed(), y});
        // Keeps roughly the last 100 ms, and at least two samples, so the speed reflects the end
        // of the movement and not its average.
        while (m_dragSamples.size() > 2 && m_dragSamples.last().ms - m_dragSamples.first().ms > 100)
            m_dragSamples.removeFirst();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pointerDown || mouse->button() != Qt::LeftButton)
            return false;
        m_pointerDown = false;
        // Without a drag the release goes on to the widget, which can treat it as a tap.
        if (!m_dragging)
            return false;
        m_dragging = false;
        double velocity = 0;
        if (m_dragSamples.size() >= 2) {
            const DragSample &a = m_dragSamples.first();
            const DragSample &b = m_dragSamples.last();
            // 40 pixels upwards within 80 ms give -500 pixels per second. With one sample or no
            // time between them the speed stays 0, which avoids a division by zero.
            if (b.ms > a.ms)
                velocity = (b.y - a.y) * 1000.0 / double(b.ms - a.ms);
        }
        _endBottomPlayerPull(velocity);
        // Swallowed, so the widget under the pointer does not take the end of a pull for a click.
        return true;
    }
    default:
        return false;
    }
}

bool BottomChrome::eventFilter(QObject *watched, QEvent *event)
{
    // Only the added widget itself gets the filter. One that already brings children needs
    // installPullFilter, as setMiniPlayer does.
    if (event->type() == QEvent::ChildAdded && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w == m_pullArea || m_pullArea->isAncestorOf(w))
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
        || event->type() == QEvent::MouseButtonRelease) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The filter stays installed on a widget that is moved elsewhere, so its place in the pull
        // area is checked for every mouse event.
        if (w && (w == m_pullArea || m_pullArea->isAncestorOf(w)))
            return handlePullEvent(event);
        return false;
    }
    return false;
}

// Mounted on the shell.

namespace {

ChromeScrollDirection fromShell(ShellScrollNotification::Direction d)
{
    switch (d) {
    case ShellScrollNotification::Direction::forward: return ChromeScrollDirection::forward;
    case ShellScrollNotification::Direction::reverse: return ChromeScrollDirection::reverse;
    default: return ChromeScrollDirection::idle;
    }
}

ShellScrollNotification::Direction toShell(ChromeScrollDirection d)
{
    switch (d) {
    case ChromeScrollDirection::forward: return ShellScrollNotification::Direction::forward;
    case ChromeScrollDirection::reverse: return ShellScrollNotification::Direction::reverse;
    default: return ShellScrollNotification::Direction::idle;
    }
}

} // namespace

BottomChrome *BottomChrome::mountOn(MainTabView *shell, MusicProvider *music, DeviceSettingsProvider *settings,
                                    VolumeSliderSettingsProvider *slider)
{
    // Providers not passed in are looked up from the shell and may still be missing; without
    // settings there is no volume control.
    if (!music)
        music = AppScope::find<MusicProvider>(shell);
    if (!settings)
        settings = AppScope::find<DeviceSettingsProvider>(shell);
    if (!slider)
        slider = AppScope::find<VolumeSliderSettingsProvider>(shell);
    auto *chrome = new BottomChrome;
    auto *card = new MiniPlayerCard;
    chrome->setMiniPlayer(card);
    auto *binding = new MiniPlayerBinding(card, music, AppScope::find<MdnsDeviceProvider>(shell),
                                          AppScope::find<DacDeviceProvider>(shell), chrome);
    binding->setMessageHost(shell);
    binding->setVisualProvider(AppScope::find<NowPlayingVisualProvider>(shell));
    // As with the handle, the card never sees the release of a pull, so its press has to be ended
    // here.
    connect(chrome, &BottomChrome::pullDragStarted, card, &MiniPlayerCard::cancelPress);
    connect(chrome, &BottomChrome::surfaceColorChanged, binding, &MiniPlayerBinding::setSurfaceColor);
    if (settings)
        chrome->setHomeVolumeControl(new HomeVolumeControl(settings, slider));
    chrome->attachToShell(shell);
    // The constructor's refresh announced its colour before this connection existed, and the
    // signal comes only on a change, so the colour is handed over once. After attaching, it also
    // reflects the shell's state and theme.
    binding->setSurfaceColor(chrome->_bottomChromeSurfaceColor());
    return chrome;
}

void BottomChrome::attachToShell(MainTabView *shell)
{
    // Set first, because syncFromShell and relayout behave differently without a shell.
    m_shell = shell;
    shell->setBottomChrome(this, this);
    setBackdropSource(shell);
    AppScope::publish(shell, m_scope);
    AppScope::publish(shell, m_overlap);
    if (auto *theme = AppScope::find<ThemeProvider>(shell))
        connect(theme, &ThemeProvider::changed, this, &BottomChrome::refresh);
    m_popupProvider = AppScope::find<RootPopupRouteProvider>(shell);
    connect(shell, &MainTabView::tabStateChanged, this, &BottomChrome::refresh);
    connect(shell, &MainTabView::visibleTabsChanged, this, &BottomChrome::refresh);
    // A refresh updates what is mounted and reserved but does not move the tab bar; only the
    // driving methods do that.
    connect(shell, &MainTabView::currentIndexChanged, this, &BottomChrome::refresh);
    connect(shell, &MainTabView::scrollNotification, this, [this](const ShellScrollNotification &n) {
        syncFromShell();
        ChromeScrollNotification c;
        c.kind = n.kind == ShellScrollNotification::Kind::userScroll ? ChromeScrollNotification::Kind::userScroll
                 : n.kind == ShellScrollNotification::Kind::end      ? ChromeScrollNotification::Kind::end
                                                                     : ChromeScrollNotification::Kind::update;
        // The conversion above would turn a start into an update, so it has to leave before
        // anything is handled.
        if (n.kind == ShellScrollNotification::Kind::start)
            return;
        c.axis = n.axis;
        c.direction = fromShell(n.direction);
        c.delta = n.delta;
        c.outOfRange = !n.withinRange;
        c.atStart = n.atStart;
        _handleScrollNotification(c);
        pushToShell();
    });
    connect(this, &BottomChrome::tabPressed, shell, &MainTabView::prepareBottomTab);
    connect(this, &BottomChrome::tabTapped, shell, &MainTabView::handleBottomTabTap);
    refresh();
}

// Overwrites the copied state, including scrollReveal and lastScrollDirection, so local changes to
// these last only if pushToShell ran before. Without a shell the state stays as it is.
void BottomChrome::syncFromShell()
{
    if (!m_shell)
        return;
    m_state.currentTab = m_shell->currentIndex();
    for (int i = 0; i < 5; ++i) {
        BottomChromeTabState &t = m_state.tabs[size_t(i)];
        t.routeDepth = m_shell->routeDepth(i);
        t.popupDepth = m_shell->popupDepth(i);
        t.behavior = m_shell->bottomBarBehavior(i);
        t.scrollReveal = m_shell->scrollRevealed(i);
    }
    m_state.lastScrollDirection = fromShell(m_shell->lastScrollDirection());
    m_state.rootPopupDepth = m_popupProvider ? m_popupProvider->popupDepth() : 0;
    m_state.networkPlayerUsable = m_shell->isNetworkPlayerUsable();
    m_state.dacConnected = m_shell->isDacConnected();
}

// Writes back only the two things the chrome decides, the reveal flags and the last direction;
// everything else in the state flows one way, from the shell.
void BottomChrome::pushToShell()
{
    if (!m_shell)
        return;
    for (int i = 0; i < 5; ++i)
        m_shell->setScrollRevealed(i, m_state.tabs[size_t(i)].scrollReveal);
    m_shell->setLastScrollDirection(toShell(m_state.lastScrollDirection));
}

void BottomChrome::driveToCurrentState(bool animated)
{
    syncFromShell();
    driveToCurrent(animated);
}

void BottomChrome::revealFromDescendant()
{
    syncFromShell();
    _revealBottomChromeFromDescendant();
    pushToShell();
}

bool BottomChrome::shouldRevealCurrent() const
{
    // The query answers for the shell's present state, so it renews the copy first, although the
    // method is const.
    const_cast<BottomChrome *>(this)->syncFromShell();
    return _shouldRevealCurrentBottomChrome();
}

QSize BottomChrome::sizeHint() const
{
    // Only the height carries meaning, as the width is merely the current one. relayout calls
    // updateGeometry when this height changes, so the shell learns of it.
    return QSize(width(), overlayHeight());
}
