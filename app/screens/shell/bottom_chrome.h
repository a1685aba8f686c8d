#pragma once

#include "kit/navigation/app_navigator.h"
#include "screens/shell/bottom_chrome_shell_state.h"
#include "screens/shell/chrome_scroll_notification.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/shell_bottom_chrome.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <array>

class AnimationController;
class QPainter;
class BottomChromeScope;
class BottomChromeOverlap;
class DeviceSettingsProvider;
class MusicProvider;
class VolumeSliderSettingsProvider;
class BottomChromeTabBar;
class QGraphicsOpacityEffect;
class QTimer;
class RootPopupRouteProvider;

// The floating card at the bottom of the five-tab shell: a pull handle, the mini player and the
// tab bar, with the Home volume control riding above it. It follows scrolling (96 px collapse
// the tab bar), animates between shown and collapsed, and opens the player when pulled up.
// The overlay is pinned to the bottom of the content column; only the card and the volume
// control take input, the rest lets events through to the tabs.
class BottomChrome : public QWidget, public ShellBottomChrome {
    Q_OBJECT
public:
    static constexpr int kShowDurationMs = 300;
    static constexpr int kHideDurationMs = 280;
    static constexpr int kMinDriveDurationMs = 90;
    static constexpr int kPullDurationMs = 180;
    static constexpr double kMaxPull = 80;
    static constexpr double kOpenPullDistance = 76;
    static constexpr double kOpenFlingVelocity = -400;
    static constexpr int kPullResetDelayMs = 90;
    static constexpr double kScrollCollapseDistance = 96;
    static constexpr int kHandleHeight = 14;
    static constexpr int kMiniPlayerHeight = 64;
    static constexpr int kCardMargin = 12;
    static constexpr int kCardRadius = 36;
    static constexpr int kVolumeHeight = 52;

    explicit BottomChrome(QWidget *parent = nullptr);
    ~BottomChrome() override;

    // Builds the whole chrome (tab bar, mini player, Home volume control) and mounts it on the
    // shell; providers left null are looked up above the shell.
    static BottomChrome *mountOn(MainTabView *shell, MusicProvider *music = nullptr, DeviceSettingsProvider *settings = nullptr,
                                 VolumeSliderSettingsProvider *slider = nullptr);
    // Follows the shell: its tab state, scroll notifications and tab bar presses.
    void attachToShell(MainTabView *shell);
    MainTabView *shell() const { return m_shell; }

    // What the shell calls.
    void driveToCurrentState(bool animated) override;
    void revealFromDescendant() override;
    bool shouldRevealCurrent() const override;
    QSize sizeHint() const override;

    BottomChromeShellState &shellState() { return m_state; }
    const BottomChromeShellState &shellState() const { return m_state; }
    // Re-reads the rules after the shell changed its state: mounts or removes the chrome and the
    // tab bar, updates the scope and the tab buttons. Moves the chrome's value only through drive.
    void refresh();

    // The widgets the card hosts; the chrome takes ownership.
    void setMiniPlayer(QWidget *miniPlayer);
    void setHomeVolumeControl(QWidget *control);
    // The widget painted blurred behind the card (the tab stack, a sibling below the chrome).
    void setBackdropSource(QWidget *source);

    BottomChromeScope *scope() const { return m_scope; }
    BottomChromeOverlap *overlap() const { return m_overlap; }
    BottomChromeTabBar *tabBar() const { return m_tabBar; }
    QWidget *handle() const { return m_handle; }
    AnimationController *chromeController() const { return m_chromeController; }
    AnimationController *pullController() const { return m_pullController; }
    double pullValue() const;
    double accumulatedPullDistance() const { return m_pullDistance; }
    bool isPullOpenTriggered() const { return m_pullOpenTriggered; }
    // The tab bar's share shown now: the chrome's value when the tab bar is built, else 0.
    double visibleTabBarFraction() const;
    bool isTabBarSettled() const;
    QRectF cardRect() const;

    // Rules for the current tab.
    bool _isPopupOpen() const;
    bool _isHiddenForDisconnectedDevice() const;
    bool _shouldMountBottomChrome() const;
    bool _shouldMountBottomNavigation() const;
    bool _shouldShowBottomChrome() const;
    bool _shouldReserveBottomChromeSpace() const;
    bool _shouldShowHomeVolumeControl() const;
    int _bottomChromeBottomInset() const;
    int _bottomChromeReservedHeight() const;
    QColor _bottomChromeSurfaceColor() const;
    bool _isDarkSurface() const;
    int overlayHeight() const;

    // Motion.
    void _driveBottomChrome(bool show, bool animated = true);
    void driveToCurrent(bool animated);
    void _handleScrollNotification(const ChromeScrollNotification &notification);
    void _settleScrollBottomChrome();
    void _revealBottomChromeFromDescendant();
    bool _shouldRevealCurrentBottomChrome() const;

    // Pulling the card up.
    void _beginBottomPlayerPull();
    void _updateBottomPlayerPull(double deltaY);
    void _endBottomPlayerPull(double velocityY);
    void _triggerBottomPlayerOpen();
    void _resetBottomPlayerPull(bool animated);
    void _openPlayerFromBottomHandle();

Q_SIGNALS:
    // The player was asked to open: the DAC player when dac, else now playing.
    void playerOpenRequested(bool dac);
    // Carry the button's position among the visible tabs.
    void tabPressed(int position);
    void tabTapped(int position);
    // A vertical drag on the pull area began; presses inside it are cancelled.
    void pullDragStarted();
    // The card's surface colour changed (theme, DAC-only mode).
    void surfaceColorChanged(const QColor &color);

public:
    // The card's shadow: painted by a layer under the chrome that takes no input, so the
    // strip the shadow covers still belongs to the page below.
    QWidget *shadowLayer() const { return m_shadowLayer; }
    void paintShadow(QPainter &painter);
    bool isRenderingBackdrop() const { return m_renderingBackdrop; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void syncShadowLayer();
    // The part of the Home volume control that shows (its toggle, and its bar while open).
    QRegion volumeControlShape() const;
    // Reads the shell's state before a rule is evaluated; writes back what the chrome changed.
    void syncFromShell();
    void pushToShell();
    void installPullFilter(QWidget *widget);
    bool handlePullEvent(QEvent *event);
    void paintBackdrop(QPainter &painter, const QPainterPath &card);
    // The blurred backdrop is grabbed from the source outside any paint, when what lies behind
    // the card painted or the card moved, and cached until then.
    QRect backdropRegion() const;
    void scheduleBackdropRefresh();
    void refreshBackdrop();
    bool paintsBehindCard(QWidget *widget, const QRect &rect) const;
    const QImage &shadowFor(const QSize &cardSize);

    BottomChromeShellState m_state;
    bool m_mounted = false;
    bool m_navigationMounted = false;

    AnimationController *m_chromeController;
    AnimationController *m_pullController;
    BottomChromeScope *m_scope;
    // Whether the list moved since the chrome last settled or was revealed.
    bool m_scrollMovedSinceSettle = false;
    BottomChromeOverlap *m_overlap;
    QWidget *m_pullArea;
    QWidget *m_handle;
    QWidget *m_miniPlayerSlot;
    QPointer<QWidget> m_miniPlayer;
    QWidget *m_tabClip;
    BottomChromeTabBar *m_tabBar;
    QGraphicsOpacityEffect *m_tabOpacity;
    QPointer<QWidget> m_volumeControl;
    QPointer<QWidget> m_shadowLayer;
    QPointer<QWidget> m_backdropSource;
    QPointer<RootPopupRouteProvider> m_popupProvider;
    QPointer<MainTabView> m_shell;
    QColor m_lastSurface;
    int m_lastOverlayHeight = -1;
    QRegion m_lastMask;
    QRectF m_lastCard;
    bool m_renderingBackdrop = false;
    QObject *m_backdropWatcher = nullptr;
    QTimer *m_backdropTimer;
    QImage m_backdrop;
    // The grab m_backdrop was blurred from: a grab equal to it blurs to the same picture.
    QImage m_backdropGrab;
    QRect m_backdropRect;

    double m_pullDistance = 0;
    bool m_pullOpenTriggered = false;
    QTimer *m_pullResetTimer;

    // The drag recogniser of the pull area.
    struct DragSample {
        qint64 ms;
        double y;
    };
    bool m_pointerDown = false;
    bool m_dragging = false;
    QPointF m_pressGlobal;
    double m_lastDragY = 0;
    QElapsedTimer m_dragClock;
    QList<DragSample> m_dragSamples;

    QSize m_shadowSize;
    QImage m_shadow;
};
