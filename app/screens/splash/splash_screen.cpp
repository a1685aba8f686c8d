/*
 * Paints the start-up intro and decides which page follows it. Once the widget is first shown, two
 * independent jobs begin: a timed animation whose single value drives the painting, and an
 * asynchronous check for saved devices. Each job records its end in its own member and then calls
 * the same navigation step, which acts only when both are present, so either may finish first.
 * That step replaces the routes on the navigator with the main tabs or the page for adding a
 * device, and then reports to the callback. Letter outlines and the blurred glow are cached,
 * because repaints during the animation would otherwise rebuild them.
 */
#include "screens/splash/splash_screen.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "core/utils/log_utils.h"
#include "kit/theme/pixel_font.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <exception>
#include <vector>

namespace {

// The maker's slogan line under the word mark.
const char kSlogan[] = "PURE SOUND, AT HOME";
// The ring letter's slot in the design box.
constexpr double kRingLeft = 120.55;
// The ring ends at 120.55 + 34.9 = 155.45, so with the gap the left letters stop at 116.55 and the
// right ones start at 159.45.
constexpr double kRingWidth = 34.9;
// The other letters share the space left and right of the ring, with this gap beside it.
constexpr double kRingGap = 4.0;
// In logical pixels; _glowImage multiplies it by the device pixel ratio before blurring, so the
// glow looks equally wide on dense screens.
constexpr double kGlowSigma = 8.0;

// Holds the registered page builder in a function-local static, which is constructed on first use
// and so is ready even for a caller that runs during static initialisation. It is empty until
// setInitialDevicePageBuilder fills it.
std::function<QWidget *(bool)> &initialDevicePageBuilder()
{
    static std::function<QWidget *(bool)> builder;
    return builder;
}

// The splash's page route: it appears and goes without a transition.
class InstantRoute : public Route {
public:
    // Only stores the builder; the page widget is made when buildPage runs, so what the builder
    // reads is read at that moment and not when the route is created.
    explicit InstantRoute(std::function<QWidget *()> builder, QString name)
        : Route(Kind::page, RouteSettings{std::move(name), {}})
        , m_builder(std::move(builder))
    {
    }
    bool opaque() const override { return true; }
    int transitionDurationMs() const override { return 0; }
    int reverseTransitionDurationMs() const override { return 0; }

protected:
    QWidget *buildPage() override { return m_builder(); }

private:
    std::function<QWidget *()> m_builder;
};

// Until the device screens register it: the first-time page says what comes and shows the empty state.
QWidget *placeholderInitialDevicePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("deviceAddInitialScreen"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(CommonStateWidgets::buildEmptyState(page, QStringLiteral("添加设备"), QString()));
    return page;
}

// Builds the letters once: outlines from the app's font, each normalised into the design box so that
// the six outlines share one baseline and cap height and sit left and right of the ring.
QList<SplashScreen::LogoLetterDefinition> buildLetters()
{
    using Def = SplashScreen::LogoLetterDefinition;
    using Dir = SplashScreen::LogoRevealDirection;
    // The size of 100 sets only the precision of the outlines, since they are scaled to the design
    // height below. The font is read once, so a later change of the application font does not
    // reach the letters.
    QFont font = pixelFont(QApplication::font(), 100, QFont::DemiBold);
    const QString glyphs = QStringLiteral("VELMRA");
    const Dir directions[] = {Dir::horizontal, Dir::horizontal, Dir::vertical, Dir::horizontal, Dir::vertical,
                              Dir::horizontal};
    std::vector<QPainterPath> paths;
    QRectF capBox;
    for (const QChar c : glyphs) {
        QPainterPath p;
        p.addText(0, 0, font, QString(c));
        paths.push_back(p);
        // Each glyph is drawn with its baseline at y = 0, so the union gives one common top and
        // bottom. Scaling by single glyph heights would put letters with slightly different
        // extents on different baselines.
        capBox = capBox.united(p.boundingRect());
    }
    // A font that yields no outlines leaves an empty box; the 1 keeps the division below defined.
    const double height = capBox.height() > 0 ? capBox.height() : 1;
    const double scale = SplashScreen::kDesignHeight / height;
    // Left group: V E L M in [0, ring - gap]; right group: R A in [ring end + gap, design width].
    const auto layoutGroup = [&](int first, int count, double from, double to, QList<Def> &out) {
        double natural = 0;
        for (int i = first; i < first + count; ++i)
            natural += paths[i].boundingRect().width() * scale;
        const double span = to - from;
        double xScale = 1;
        // The letters keep their natural width and the rest of the span is shared between them.
        // For the left group the span is 116.55: letters of 100 in total leave gaps of 16.55 / 3,
        // about 5.5. Letters of 120 would give a negative gap, so the gap becomes 1.5 and the
        // letters are narrowed by (116.55 - 4.5) / 120, about 0.93. Only the width shrinks; the
        // height stays common to all.
        double gap = count > 1 ? (span - natural) / (count - 1) : 0;
        if (gap < 1.5) {
            gap = 1.5;
            xScale = (span - gap * (count - 1)) / natural;
        }
        double x = from;
        for (int i = first; i < first + count; ++i) {
            const QRectF b = paths[i].boundingRect();
            QTransform t;
            t.translate(x, 0);
            t.scale(scale * xScale, scale);
            // QTransform applies the last call first: the glyph is moved to the origin, then
            // scaled, then placed at x. The top comes from the common box and not from b, which
            // keeps the shared baseline. The stored path therefore already contains its position
            // in the design box.
            t.translate(-b.left(), -capBox.top());
            Def def;
            def.left = x;
            def.width = b.width() * scale * xScale;
            def.path = t.map(paths[i]);
            def.direction = directions[i];
            out << def;
            x += def.width + gap;
        }
    };
    QList<Def> letters;
    layoutGroup(0, 4, 0, kRingLeft - kRingGap, letters);
    // The ring gets no path; paintGlyphLayer draws it as an arc from left and width. It is added
    // between the groups, so the list runs from left to right.
    Def ring;
    ring.left = kRingLeft;
    ring.width = kRingWidth;
    ring.direction = Dir::horizontal;
    letters << ring;
    layoutGroup(4, 2, kRingLeft + kRingWidth + kRingGap, SplashScreen::kDesignWidth, letters);
    return letters;
}

// One box blur of radius r along each of lines lines of length samples: a line starts lineStep
// after the one before it, and its samples lie step apart.
void boxBlurLines(const std::vector<float> &src, std::vector<float> &dst, int lines, int length, int step, int lineStep, int r, float norm)
{
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? src[base + i * step] : 0;
        for (int i = 0; i < length; ++i) {
            dst[base + i * step] = sum * norm;
            const int add = i + r + 1, drop = i - r;
            sum += (add < length ? src[base + add * step] : 0) - (drop >= 0 ? src[base + drop * step] : 0);
        }
    }
}

// Three box blurs of the alpha channel approximate a Gaussian of the given sigma.
void blurAlpha(std::vector<float> &a, int w, int h, double sigma)
{
    const int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const int m = int(std::round((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4)));
    std::vector<float> tmp(a.size());
    for (int pass = 0; pass < n; ++pass) {
        const int r = ((pass < m ? wl : wu) - 1) / 2;
        const float norm = 1.0f / float(2 * r + 1);
        boxBlurLines(a, tmp, h, w, 1, w, r, norm);
        boxBlurLines(tmp, a, w, h, w, 1, r, norm);
    }
}

void logCheckFailure(const char *what)
{
    LogUtils::d(QStringLiteral("[SplashScreen] Saved device check failed: ") + QString::fromUtf8(what));
}

// Runs the check and turns any failure into an empty answer, logged.
QCoro::Task<std::optional<bool>> guardedCheck(SplashScreen::SavedDeviceCheck check)
{
    const char *failure = nullptr;
    std::string text;
    bool result = false;
    try {
        result = co_await check();
    } catch (const std::exception &error) {
        // Copied because the exception object may be gone after the handler, while failure is
        // still read below.
        text = error.what();
        failure = text.c_str();
    } catch (...) {
        failure = "unknown error";
    }
    if (failure) {
        logCheckFailure(failure);
        co_return std::nullopt;
    }
    co_return result;
}

} // namespace

// Every change of the animation value asks for a repaint, and paintEvent works out the whole
// picture from that value alone.
SplashScreen::SplashScreen(UiReadyCallback onUiReady, QWidget *parent)
    : QWidget(parent)
    , m_onUiReady(std::move(onUiReady))
    , m_animationController(new AnimationController(kIntroDurationMs, -1, this))
{
    setObjectName(QStringLiteral("splashScreen"));
    // Full-screen mode and transparent system bars are phone calls: idle on the desktop.
    connect(m_animationController, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

SplashScreen::~SplashScreen()
{
    // Completing both signals lets nothing wait any more; unmounted, nothing navigates.
    m_introDone = true;
    if (!m_savedDevices)
        m_savedDevices = false;
    m_navigated = true;
}

Route *SplashScreen::createRoute(UiReadyCallback onUiReady)
{
    // The lambda keeps its own copy of the callback and passes a copy to the screen it builds.
    return new InstantRoute([cb = std::move(onUiReady)] { return new SplashScreen(cb); }, QStringLiteral("splash"));
}

// The builder is looked up when the page is built, so registering it before the navigation is
// early enough; a later call replaces the earlier builder.
void SplashScreen::setInitialDevicePageBuilder(std::function<QWidget *(bool)> builder)
{
    initialDevicePageBuilder() = std::move(builder);
}

double SplashScreen::animationValue() const
{
    return m_animationController->value();
}

void SplashScreen::setAnimationValue(double value)
{
    // Clamped, so 1.3 shows the same frame as 1.0.
    m_animationController->setValue(qBound(0.0, value, 1.0));
    update();
}

// Maps t to its progress between a and b with a cubic ease-out: fast at first, slow at the end.
// Outside the interval it stays at 0 or 1, and b must be greater than a. For t = 0.29 in 0 to
// 0.58, x is 0.5 and the result 1 - 0.125 = 0.875.
double SplashScreen::_intervalValue(double t, double a, double b)
{
    const double x = qBound(0.0, (t - a) / (b - a), 1.0);
    const double inv = 1.0 - x;
    return 1.0 - inv * inv * inv;
}

const QList<SplashScreen::LogoLetterDefinition> &SplashScreen::logoLetters()
{
    static const QList<LogoLetterDefinition> letters = buildLetters();
    return letters;
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing the widget again sends another show event; the flag keeps the intro and
    // the check from running twice.
    if (m_started)
        return;
    m_started = true;
    // After the first frame: the intro and the check start together, without waiting for each other.
    QTimer::singleShot(0, this, [this] {
        _playIntroAnimation();
        _loadSavedDeviceState();
    });
}

void SplashScreen::_playIntroAnimation()
{
    QTimer::singleShot(kIntroDelayMs, this, [this] {
        LogUtils::d(QStringLiteral("[SplashScreen] Intro animation started"));
        // Started after the delay, so the logged duration covers the animation alone.
        m_introClock.start();
        // The value is reset before the status signal is connected, so the handler does not see
        // changes caused by the reset. The connection in turn comes before forward(), so
        // completion cannot be missed.
        m_animationController->setValue(0);
        connect(m_animationController, &AnimationController::statusChanged, this,
                [this](AnimationController::Status status) {
                    if (status != AnimationController::Status::completed || m_introDone)
                        return;
                    LogUtils::d(QStringLiteral("[SplashScreen] Intro animation completed in %1ms")
                                        .arg(m_introClock.elapsed()));
                    _completeIntro();
                });
        m_animationController->forward();
    });
}

void SplashScreen::_completeIntro()
{
    if (m_introDone)
        return;
    m_introDone = true;
    _navigateAfterSplash();
}

QCoro::Task<bool> SplashScreen::_defaultSavedDeviceCheck()
{
    // The providers can be destroyed while the coroutine waits, so they are held in QPointers and
    // devices is tested again after the await. After that point the code uses only locals and not
    // this widget. A non-empty history answers true; otherwise the DAC result read earlier
    // decides.
    QPointer<DeviceProvider> devices = AppScope::find<DeviceProvider>(this);
    QPointer<DacDeviceProvider> dac = AppScope::find<DacDeviceProvider>(this);
    // The saved DAC records are read at once, while the device history loads.
    const bool hasSavedDac = dac && dac->hasConfiguredDevices();
    if (devices) {
        co_await devices->initialize();
        if (devices && !devices->deviceHistory().empty())
            co_return true;
    }
    co_return hasSavedDac;
}

void SplashScreen::_loadSavedDeviceState()
{
    LogUtils::d(QStringLiteral("[SplashScreen] Saved device check started"));
    QElapsedTimer clock;
    clock.start();
    // A check set in m_savedDeviceCheck replaces the default one. The widget is the context of the
    // connection, so an answer arriving after its destruction is dropped.
    QCoro::connect(guardedCheck(m_savedDeviceCheck ? m_savedDeviceCheck : SavedDeviceCheck([this] {
                       return _defaultSavedDeviceCheck();
                   })),
                   this, [this, clock](std::optional<bool> result) {
                       if (result && !m_savedDevices)
                           LogUtils::d(QStringLiteral("[SplashScreen] Saved device check completed in %1ms")
                                               .arg(clock.elapsed()));
                       // A failure counts as no saved devices.
                       _completeSavedDevices(result.value_or(false));
                   });
}

void SplashScreen::_completeSavedDevices(bool result)
{
    // Tests whether an answer exists, not what it is: a stored false also counts as answered, and
    // the first answer stays.
    if (m_savedDevices)
        return;
    m_savedDevices = result;
    _navigateAfterSplash();
}

void SplashScreen::_navigateAfterSplash()
{
    // Both finishing paths come through here. If the check ends first, m_introDone is still false
    // and this returns; the call from _completeIntro then goes on. An answer of false passes too,
    // since only a missing one holds the navigation back.
    if (!m_introDone || !m_savedDevices || m_navigated)
        return;
    m_navigated = true;
    const bool hasSaved = *m_savedDevices;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    Route *target = nullptr;
    if (hasSaved) {
        LogUtils::d(QStringLiteral("[SplashScreen] Saved devices found, navigating to MainTabView"));
        target = MainTabView::createRoute(MainTabView::home);
    } else {
        LogUtils::d(QStringLiteral("[SplashScreen] No saved devices, navigating to DeviceAddInitialScreen"));
        target = new InstantRoute(
                [] {
                    const auto &builder = initialDevicePageBuilder();
                    return builder ? builder(true) : placeholderInitialDevicePage();
                },
                QStringLiteral("device_add_initial"));
    }
    // The callback outlives the splash, which the removal below deletes.
    UiReadyCallback onUiReady = m_onUiReady;
    // The list is taken before the push, so it holds the splash and what lies under it but not the
    // target. Pushing first means the navigator still has a page while the old ones are removed.
    const QList<Route *> below = navigator->routes();
    navigator->push(target);
    for (Route *route : below)
        navigator->removeRoute(route);
    // The navigator is the timer's context because the splash is being removed. The call waits for
    // the next turn of the event loop, and its argument is true when the page for adding a device
    // was opened.
    if (onUiReady)
        QTimer::singleShot(0, navigator, [onUiReady, hasSaved] { onUiReady(!hasSaved); });
}

// Draws the word mark in white at the given progress; paintEvent uses it for the sharp letters and
// _glowImage for the shape to blur. Progress is clamped, and at 0 nothing is painted.
void SplashScreen::paintGlyphLayer(QPainter &painter, const QRectF &box, double progress)
{
    const double p = qBound(0.0, progress, 1.0);
    if (p <= 0)
        return;
    const double scale = box.width() / kDesignWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    for (const LogoLetterDefinition &letter : logoLetters()) {
        const QRectF slot(letter.left * scale, 0, letter.width * scale, box.height());
        if (letter.isRing()) {
            // The radius plus half the pen, 15.74 + 1.7 = 17.44, equals the distance of the centre
            // from the slot's edge, so the round stroke just touches it. Taking the smaller scale
            // keeps the ring a circle if the box has other proportions.
            const double sx = slot.width() / kRingWidth, sy = slot.height() / kDesignHeight, s = qMin(sx, sy);
            const QPointF centre(slot.left() + 17.44 * sx, 17.44 * sy);
            const double radius = 15.74 * s;
            QPen pen(Qt::white, 3.4 * s);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // From the bottom of the circle, clockwise on screen (negative in Qt's counter-clockwise angles).
            painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -90 * 16,
                            -int(std::lround(p * 360 * 16)));
            continue;
        }
        // The whole letter is drawn each time and the clip uncovers it, from the left or from the
        // top. At progress 0.5 half of the slot's width or height shows.
        const QRectF clip = letter.direction == LogoRevealDirection::horizontal
                                    ? QRectF(slot.left(), 0, slot.width() * p, slot.height())
                                    : QRectF(slot.left(), 0, slot.width(), slot.height() * p);
        // Saved per letter so that the clip ends with it; the ring sets no clip and would
        // otherwise be cut by that of the letter before it.
        painter.save();
        painter.setClipRect(clip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        QTransform t;
        t.scale(scale, box.height() / kDesignHeight);
        // The slot's left is not added here, because the path already lies at its place in the
        // design box.
        painter.drawPath(t.map(letter.path));
        painter.restore();
    }
    painter.restore();
}

// Returns the blurred word mark with a margin on all sides, which the caller subtracts when
// placing it. The margin is 3 x 8 = 24 logical pixels; at a ratio of 1 the three boxes reach 7 + 7
// + 8 = 22, so the glow fades out before the image ends.
QImage SplashScreen::_glowImage(const QSizeF &box, double progress) const
{
    const qreal dpr = devicePixelRatioF();
    const int margin = int(std::ceil(3 * kGlowSigma));
    const QSize size((box.width() + 2 * margin) * dpr, (box.height() + 2 * margin) * dpr);
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The image still has a ratio of 1 here, hence the explicit scale. The painter must end
        // with this block, before the pixels are read.
        QPainter p(&layer);
        p.scale(dpr, dpr);
        paintGlyphLayer(p, QRectF(QPointF(margin, margin), box), progress);
    }
    const int w = layer.width(), h = layer.height();
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = float(qAlpha(row[x]));
    }
    blurAlpha(alpha, w, h, kGlowSigma * dpr);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qBound(0, int(alpha[size_t(y) * w + x] + 0.5f), 255);
            // The format is premultiplied, so white at alpha a has a in all four channels.
            row[x] = qRgba(a, a, a, a);
        }
    }
    // Set last, so that drawImage shows the device pixels at logical size.
    layer.setDevicePixelRatio(dpr);
    return layer;
}

void SplashScreen::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), ThemeProvider::pageBackgroundColorFor(AppTheme::dark));
    // At the screen's size, so it covers the screen.
    AppAssets::paint(painter, QStringLiteral("assets/images/bg_splash.png"), rect(), devicePixelRatioF());

    const double t = m_animationController->value();
    // The three phases overlap: the fade ends at 0.14, the letters are whole at 0.58, and the
    // slogan starts at 0.48.
    const double fade = _intervalValue(t, 0, 0.14);
    const double reveal = _intervalValue(t, 0, 0.58);
    const double slogan = _intervalValue(t, 0.48, 1.0);

    // Half the content column: a phone's proportion in a wide desktop window.
    const double column = qMin(width(), 720);
    const double boxWidth = column / 2.0;
    const QSizeF box(boxWidth, boxWidth * kDesignHeight / kDesignWidth);
    // Slightly above the middle: the word mark and the slogan line under it as one group.
    const double sloganGap = 18;
    const double sloganHeight = 16;
    const double groupHeight = box.height() + sloganGap + sloganHeight;
    // The centre of the word mark, not of the group. With a box 40 high the group is 74; in a
    // window 1000 high its top is at 460 - 37 = 423 and the word mark's centre at 443.
    const QPointF centre(width() / 2.0, height() * 0.46 - groupHeight / 2 + box.height() / 2);

    if (fade > 0 && reveal > 0) {
        painter.save();
        painter.setOpacity(fade);
        const double zoom = 0.98 + 0.02 * fade;
        painter.translate(centre);
        painter.scale(zoom, zoom);
        const QRectF logo(QPointF(-box.width() / 2, -box.height() / 2), box);
        // Once the word mark is whole its glow stays the same while the slogan comes in and
        // for as long as the splash stays: it is made again only when what it shows changes.
        const qreal dpr = devicePixelRatioF();
        // Fade and zoom are not part of the key, as the painter applies them to the finished
        // image. From t = 0.58 on reveal is exactly 1, so the comparison of doubles holds and the
        // image is reused.
        if (m_glow.isNull() || m_glowWidth != box.width() || m_glowHeight != box.height() || m_glowProgress != reveal
            || m_glowDpr != dpr) {
            m_glow = _glowImage(box, reveal);
            m_glowWidth = box.width();
            m_glowHeight = box.height();
            m_glowProgress = reveal;
            m_glowDpr = dpr;
        }
        const QImage &glow = m_glow;
        const int margin = int(std::ceil(3 * kGlowSigma));
        painter.save();
        // Replaces the fade set above instead of multiplying with it, so fade is included here.
        // The glow is at most 18 % opaque.
        painter.setOpacity(fade * 0.18 * reveal);
        painter.drawImage(logo.topLeft() - QPointF(margin, margin), glow);
        painter.restore();
        paintGlyphLayer(painter, logo, reveal);
        painter.restore();
    }

    if (slogan > 0) {
        painter.save();
        painter.setOpacity(slogan);
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
        const QString text = QString::fromLatin1(kSlogan);
        const double available = column - 48.0;
        const double natural = QFontMetricsF(font).horizontalAdvance(text);
        // Shrinks a slogan that is too wide and never enlarges it: with 152 available and a
        // natural width of 190 the factor is 0.8.
        const double fit = natural > available ? available / natural : 1.0;
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 150));
        // The line starts 8 pixels lower and rises to its place as slogan goes from 0 to 1.
        const double top = centre.y() + box.height() / 2 + sloganGap + 8 * (1 - slogan);
        painter.translate(width() / 2.0, top + sloganHeight / 2);
        painter.scale(fit, fit);
        // The origin is now the middle of the line, so the scaling above keeps it centred. The
        // rectangle is 4 units wider on each side than the measured text.
        painter.drawText(QRectF(-natural / 2 - 4, -sloganHeight / 2, natural + 8, sloganHeight), Qt::AlignCenter, text);
        painter.restore();
    }
}
