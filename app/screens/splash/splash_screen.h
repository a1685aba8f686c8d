#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AnimationController;
class Route;

// The first screen: the animated word mark over the splash picture while it finds out whether a
// device was ever set up, then it replaces itself with the shell (Home tab) or the first-time
// add-device page and tells the root that the UI is ready.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    // true: no saved device was found, the initial device set-up follows.
    using UiReadyCallback = std::function<void(bool isInitialDeviceSetup)>;
    // Answers whether saved devices exist (network players or DACs).
    using SavedDeviceCheck = std::function<QCoro::Task<bool>()>;

    static constexpr int kIntroDelayMs = 500;
    static constexpr int kIntroDurationMs = 2100;
    // The word mark's design box.
    static constexpr double kDesignWidth = 225.92;
    static constexpr double kDesignHeight = 35.0;

    enum class LogoRevealDirection { horizontal, vertical };
    // One letter of the word mark in design units; the ring letter has no outline.
    struct LogoLetterDefinition {
        double left = 0;
        double width = 0;
        QPainterPath path;
        LogoRevealDirection direction = LogoRevealDirection::horizontal;
        bool isRing() const { return path.isEmpty(); }
    };

    explicit SplashScreen(UiReadyCallback onUiReady = {}, QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The route the root makes the navigator's home; the settings screens push it again after a factory reset.
    static Route *createRoute(UiReadyCallback onUiReady = {});
    // The first-time add-device page, opened with its first-launch flag; registered by the device screens.
    static void setInitialDevicePageBuilder(std::function<QWidget *(bool isFirstLaunch)> builder);

    // Replaces the check against the app's device state (set before the screen is first shown).
    void setSavedDeviceCheck(SavedDeviceCheck check) { m_savedDeviceCheck = std::move(check); }

    // The intro animation's value, 0..1.
    double animationValue() const;
    // Draws a fixed frame (screenshots); stops the running intro.
    void setAnimationValue(double value);

    // Ease-out cubic over (t - a) / (b - a), clamped to 0..1.
    static double _intervalValue(double t, double a, double b);
    // The seven letters laid out in the design box, left to right; the fifth is the ring.
    static const QList<LogoLetterDefinition> &logoLetters();
    // Paints the word mark into box at reveal progress p (no fade or glow).
    static void paintGlyphLayer(QPainter &painter, const QRectF &box, double progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _start();
    void _playIntroAnimation();
    void _completeIntro();
    void _loadSavedDeviceState();
    void _completeSavedDevices(bool result);
    void _navigateAfterSplash();
    QCoro::Task<bool> _defaultSavedDeviceCheck();
    QImage _glowImage(const QSizeF &box, double progress) const;

    UiReadyCallback m_onUiReady;
    SavedDeviceCheck m_savedDeviceCheck;
    AnimationController *m_animationController;
    QElapsedTimer m_introClock;
    bool m_started = false;
    bool m_introDone = false;
    std::optional<bool> m_savedDevices;
    bool m_navigated = false;
    // The last glow made and what it was made for.
    QImage m_glow;
    double m_glowWidth = 0;
    double m_glowHeight = 0;
    double m_glowProgress = -1;
    qreal m_glowDpr = 0;
};
