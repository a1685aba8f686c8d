/*
 * Drives the splash screen in a real window and navigator, from its saved-device check to the page
 * that takes its place. Each navigation test builds a Fixture, lets the event loop run and then
 * reads the top route, the splash pointer and the value handed to the callback. Checks are passed
 * in as coroutines, so a test can answer at once, throw, or hold the answer back. The reveal test
 * needs no window: it paints the letters straight into an image and looks for ink.
 */
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "screens/shell/main_tab_view.h"
#include "screens/splash/splash_screen.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// A window with a root navigator whose home page is the splash.
struct Fixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    MdnsDeviceProvider mdns;
    DacDeviceProvider dac;
    Navigator *root = nullptr;
    // Turns null when the splash is destroyed, which is how the tests see that its route is really
    // gone.
    QPointer<SplashScreen> splash;
    // Stays empty until the callback runs, so "never called" and "called with false" remain
    // distinct.
    std::optional<bool> uiReady;
    QElapsedTimer shown;

    // An empty check leaves the splash with its own check; withCallback = false hands it an empty
    // callback.
    explicit Fixture(std::optional<SplashScreen::SavedDeviceCheck> check, bool withCallback = true)
    {
        // The providers are published before the push below, so they are in place whenever the
        // route builds its page.
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), &mdns);
        AppScope::publish(window.get(), &dac);
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        SplashScreen::UiReadyCallback callback;
        if (withCallback)
            callback = [this](bool initial) { uiReady = initial; };
        // The callback and the check are captured by value because the builder may run after this
        // constructor has returned.
        root->push(new PageRoute([this, callback, check] {
            auto *s = new SplashScreen(callback);
            if (check)
                s->setSavedDeviceCheck(*check);
            splash = s;
            return s;
        }));
        // Started before show(), so the measured time is never shorter than the time the window
        // was visible.
        shown.start();
        window->show();
    }

    // Needs a current route whose page is already built; neither pointer is tested.
    QString topPageName() const { return root->currentRoute()->page()->objectName(); }
};

SplashScreen::SavedDeviceCheck answer(bool value)
{
    return [value]() -> QCoro::Task<bool> { co_return value; };
}

// The throw is kept in the task and surfaces when the task is awaited, not at the call itself.
QCoro::Task<bool> failingCheck()
{
    throw std::runtime_error("history unreadable");
    // Never reached, but without a co_return this would not be a coroutine and the exception would
    // leave the call directly.
    co_return true;
}

QImage glyphs(double progress)
{
    QImage image(452, 70, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; clearing it first means that alpha found later was
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SplashScreen::paintGlyphLayer(painter, QRectF(0, 0, 452, 70), progress);
    return image;
}

// Alpha must exceed 40 of 255, so a faint antialiased fringe does not count as ink. The bounds are
// inclusive because QRect's bottom() and right() are the last row and column inside it.
bool anyInk(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                return true;
    return false;
}

} // namespace

class SplashScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The "check" column selects the answer: 0 gives true, 1 gives false, 2 throws, and 3 leaves
    // the splash's own check in place and sets the DAC provider's state instead.
    void opensTheTargetAfterTheWholeIntro_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("initialSetup");
        QTest::newRow("saved devices") << 0 << QStringLiteral("mainTabView") << false;
        QTest::newRow("none saved") << 1 << QStringLiteral("deviceAddInitialScreen") << true;
        QTest::newRow("check fails") << 2 << QStringLiteral("deviceAddInitialScreen") << true;
        QTest::newRow("only a saved DAC") << 3 << QStringLiteral("mainTabView") << false;
    }
    void opensTheTargetAfterTheWholeIntro()
    {
        QFETCH(int, check);
        QFETCH(QString, target);
        QFETCH(bool, initialSetup);
        std::optional<SplashScreen::SavedDeviceCheck> fn;
        if (check == 0)
            fn = answer(true);
        else if (check == 1)
            fn = answer(false);
        else if (check == 2)
            fn = SplashScreen::SavedDeviceCheck(&failingCheck);
        Fixture f(fn);
        if (check == 3)
            f.dac.setState(false, std::nullopt, true);

        // The check answers at once, yet the navigation waits for the 500 ms delay and the 2100 ms intro.
        QTest::qWait(2000);
        QVERIFY(f.splash);
        // After 2000 ms the intro has had about 1500 of its 2100 ms, some 71 %; the lower bound of
        // 0.5 leaves room for a slow start.
        QVERIFY(f.splash->animationValue() > 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(f.topPageName(), target, ::vhtest::waitBudget(3000));
        // With 500 ms and 2100 ms the floor is 2550 ms; the 50 ms are slack for timer rounding.
        QVERIFY(f.shown.elapsed() >= SplashScreen::kIntroDelayMs + SplashScreen::kIntroDurationMs - 50);
        // Every route below the target went, the splash included.
        QCOMPARE(f.root->routes().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.splash, ::vhtest::waitBudget(1000));
        QTRY_VERIFY_WITH_TIMEOUT(f.uiReady.has_value(), ::vhtest::waitBudget(1000));
        QCOMPARE(*f.uiReady, initialSetup);
        if (target == QStringLiteral("mainTabView"))
            QCOMPARE(qobject_cast<MainTabView *>(f.root->currentRoute()->page())->currentIndex(), int(MainTabView::home));
    }

    // The gate keeps the check pending until the splash has been destroyed, so the check ends with
    // no page left to act for. The test relies on copies of a RouteFuture sharing one completion.
    void removedBeforeTheCheckEndsNavigatesNowhere()
    {
        RouteFuture gate;
        Fixture f(SplashScreen::SavedDeviceCheck([gate]() -> QCoro::Task<bool> {
            co_await gate;
            co_return true;
        }));
        QTest::qWait(100);
        f.root->push(new PageRoute([] {
            auto *other = new QWidget;
            other->setObjectName(QStringLiteral("other"));
            return other;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(!f.root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        // The splash is the lowest route, so it can go while "other" stays on top.
        f.root->removeRoute(f.root->routes().first());
        QTRY_VERIFY_WITH_TIMEOUT(!f.splash, ::vhtest::waitBudget(1000));
        gate.complete(QVariant());
        // Something that must not happen cannot be polled for, so a fixed pause gives a wrong
        // navigation time to show.
        QTest::qWait(100);
        QCOMPARE(f.topPageName(), QStringLiteral("other"));
        QVERIFY(!f.uiReady);
    }

    void withoutCallbackItStillNavigates()
    {
        Fixture f(answer(true), false);
        QTRY_COMPARE_WITH_TIMEOUT(f.topPageName(), QStringLiteral("mainTabView"), ::vhtest::waitBudget(4000));
        QTest::qWait(50);
        QVERIFY(!f.uiReady);
    }

    void revealGrowsEachLetterFromItsEdge()
    {
        QVERIFY(!anyInk(glyphs(0), QRect(0, 0, 452, 70)));
        const QImage half = glyphs(0.5);
        // Letter positions are in design units; this converts them to pixels of the 452-wide
        // image.
        const double scale = 452 / SplashScreen::kDesignWidth;
        const auto &letters = SplashScreen::logoLetters();
        QCOMPARE(letters.size(), 7);
        QVERIFY(letters.at(4).isRing());
        for (const auto &letter : letters) {
            const QRect slot(int(letter.left * scale), 0, int(letter.width * scale), 70);
            // Only rows 20 to 49 are examined, because both ends of a half-drawn ring lie near the
            // centre line at the top and bottom.
            if (letter.isRing()) {
                // Half drawn: from the bottom past the left side to the top; the right side is empty.
                QVERIFY(anyInk(half, QRect(slot.left(), 20, slot.width() / 4, 30)));
                QVERIFY(!anyInk(half, QRect(slot.right() - slot.width() / 4, 20, slot.width() / 4, 30)));
                continue;
            }
            // A horizontal letter must show its left half, a vertical one its top half. The strip
            // around the middle is left out, rows 33 to 36 for a vertical letter, so the soft edge
            // of the reveal cannot decide the result.
            const bool horizontal = letter.direction == SplashScreen::LogoRevealDirection::horizontal;
            const QRect shown = horizontal ? QRect(slot.left(), 0, slot.width() / 2 - 2, 70)
                                           : QRect(slot.left(), 0, slot.width(), 33);
            const QRect hidden = horizontal ? QRect(slot.center().x() + 2, 0, slot.width() / 2 - 2, 70)
                                            : QRect(slot.left(), 37, slot.width(), 33);
            QVERIFY(anyInk(half, shown));
            QVERIFY(!anyInk(half, hidden));
        }
        QCOMPARE(letters.at(2).direction, SplashScreen::LogoRevealDirection::vertical);
        // 0.07 is halfway through 0 to 0.14, and the expected 0.875 is the cubic ease-out 1 -
        // 0.5³.
        QCOMPARE(SplashScreen::_intervalValue(0.07, 0, 0.14), 1 - 0.125);
    }

    void screenshotMidAnimation_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("zh") << QStringLiteral("zh");
    }
    void screenshotMidAnimation()
    {
        QFETCH(QString, locale);
        S::activate(locale);
        // Holds the check open so that no navigation replaces the splash while it is being
        // photographed.
        RouteFuture never;
        Fixture f(SplashScreen::SavedDeviceCheck([never]() -> QCoro::Task<bool> {
            co_await never;
            co_return false;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(f.splash && !f.root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
        QDir().mkpath(dir);
        // Early in the reveal, and later while the slogan rises in.
        for (const double value : {0.2, 0.65}) {
            // The grab follows without a turn of the event loop, so the running animation cannot
            // move the value in between.
            f.splash->setAnimationValue(value);
            const QImage image = f.window->grab().toImage();
            // The word mark shows in the upper middle over the background.
            const QColor background = image.pixelColor(5, 5);
            bool ink = false;
            for (int x = 101; x < 301 && !ink; ++x)
                for (int y = 300; y < 380 && !ink; ++y)
                    ink = image.pixelColor(x, y).lightness() > background.lightness() + 80;
            QVERIFY(ink);
            // Names follow the value and the locale: 0.2 in English gives splash_20_en.png.
            QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(QStringLiteral("splash_%1_%2.png").arg(int(value * 100)).arg(locale))));
        }
        // Lets the suspended check run to its end.
        never.complete(QVariant());
    }
};

VH_TEST_CLASS(SplashScreenTest)
#include "splash_screen_test.moc"
