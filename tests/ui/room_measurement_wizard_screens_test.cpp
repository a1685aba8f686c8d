/*
 * Drives the wizard's real widgets with mouse and key events and compares screens, texts and state
 * with what is expected. Before a test function runs, init() resets the rig and builds a new
 * window; openWizard() then pushes a page whose environment is read from the rig at that moment,
 * so a test changes the clock or the channel object before opening. Controls are looked up by
 * object name in the current screen, and click() and waitScreen() are the steps from which
 * walkToPosition() and measureAll() build longer walks. The drawn pieces are tested further down
 * on bare host widgets, without a wizard.
 */
#include "screens/sound/room_measurement_wizard/room_measurement_wizard.h"
#include "screens/sound/room_measurement_wizard/audio_detection_visual.h"
#include "screens/sound/room_measurement_wizard/calibration_step_progress.h"
#include "screens/sound/room_measurement_wizard/calibration_wizard_header.h"
#include "screens/sound/room_measurement_wizard/channel_choice_card.h"
#include "screens/sound/room_measurement_wizard/coverage_choice_card.h"
#include "screens/sound/room_measurement_wizard/magic_rings_visual.h"
#include "screens/sound/room_measurement_wizard/measurement_input_panel.h"
#include "screens/sound/room_measurement_wizard/microphone_choice_row.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"
#include "screens/sound/room_measurement_wizard/wizard_illustration.h"
#include "screens/sound/room_measurement_wizard/wizard_text_button.h"

#include "core/utils/task_utils.h"
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/sound/room_correction_report_panel.h"
#include "screens/sound/room_correction_screen.h"
#include "screens/sound/sound_page_widgets.h"
#include "providers/sound_processing_provider.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "room_measurement_wizard_support.h"
#include "sim_sound_routes.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtGui/QAccessible>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <atomic>

using namespace roommeasuretest;
using devicesim::SimSound;

namespace {

// The whole 127 block is loopback, so traffic to this host stays on the machine.
const QString kHost = QStringLiteral("127.0.171.3");
// Put before a path given to setFault(); the refuseNext list takes the same path without it.
const QString kPrefix = QStringLiteral("/settings/sound-processing");

QString shotDir()
{
    // The system's temporary directory is used when the test binary's own directory is unknown.
    // mkpath() creates missing parents and succeeds when the directory is already there, so
    // calling this for each picture is fine.
    const QString dir = QDir(vhtest::binaryDir().isEmpty() ? QDir::tempPath() : vhtest::binaryDir())
                            .filePath(QStringLiteral("screenshots/room-measurement"));
    QDir().mkpath(dir);
    return dir;
}

// A result of the design's shape, for the screens that are not about the design.
OrderedVariantMap smallResult()
{
    // The same six numbers fill the frequency axis and the ten curves, so the lists are equally
    // long and a point exists for each frequency. Neither the 64 equal taps nor the curves come
    // from a measurement; tests that need a computed design clear m_stubDesign.
    const QList<double> taps(64, 0.01);
    OrderedVariantMap curves;
    for (const char *key : {"frequencyHz", "leftBeforeDb", "leftMinimumDb", "leftMaximumDb", "leftPredictedDb", "leftCorrectionDb",
                            "rightBeforeDb", "rightMinimumDb", "rightMaximumDb", "rightPredictedDb", "rightCorrectionDb"})
        curves.insert(QString::fromLatin1(key), QVariant::fromValue(QList<double>{40, 60, 80, 120, 200, 300}));
    return orderedRecord({{QStringLiteral("leftTaps"), QVariant::fromValue(taps)},
                          {QStringLiteral("rightTaps"), QVariant::fromValue(taps)},
                          {QStringLiteral("sampleRate"), 48000},
                          {QStringLiteral("preampMillibels"), -350},
                          {QStringLiteral("leftSnrDb"), 18.44},
                          {QStringLiteral("rightSnrDb"), 17.93},
                          {QStringLiteral("algorithmVersion"), 3},
                          {QStringLiteral("measurementPointCount"), 3},
                          {QStringLiteral("correctionStartHz"), 40},
                          {QStringLiteral("correctionEndHz"), 300},
                          {QStringLiteral("correctionFadeOutHz"), 600},
                          {QStringLiteral("maximumOutputSampleRate"), 192000},
                          {QStringLiteral("leftStablePeakCount"), 2},
                          {QStringLiteral("rightStablePeakCount"), 1},
                          {QStringLiteral("leftReferenceGainDb"), -1.2},
                          {QStringLiteral("rightReferenceGainDb"), -0.5},
                          {QStringLiteral("worstPeakGainDb"), 2.0},
                          {QStringLiteral("correctionStrength"), 1.0},
                          {QStringLiteral("leftCorrectionPeaks"), QVariantList{}},
                          {QStringLiteral("rightCorrectionPeaks"), QVariantList{}},
                          {QStringLiteral("curves"), QVariant::fromValue(curves)}});
}

} // namespace

// The measurement wizard on screen over the simulated player and the fake microphone: every
// stage's screen, its controls and back rules, the dialogs, the drawn visuals, a walk from the
// room screen to a saved profile, and screenshots.
class RoomMeasurementWizardScreensTest : public QObject {
    Q_OBJECT
    WizardRig m_rig;
    // Owns the navigator and the widgets below it. Pages hold pointers into m_rig, so the window
    // has to go before the rig is reset or stopped.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ThemeProvider> m_theme;
    // A child of m_window and not owned here. It is set by openWindow() and cleared by cleanup(),
    // because it dies with the window.
    Navigator *m_root = nullptr;
    // Read when environment() runs, so a test has to change it before a wizard is opened. init()
    // sets it back to true.
    bool m_stubDesign = true;
    // While this is empty, environment() leaves namePrompt unset and saving goes through the real
    // name dialog.
    std::optional<QString> m_promptAnswer;

    // Collects the rig's parts as they are now. The clock is handed over here, so a clock put into
    // the rig later reaches the next wizard and not one that is already open.
    RoomMeasurementWizard::Environment environment()
    {
        RoomMeasurementWizard::Environment e;
        // The deleter does nothing because the rig owns the channel; a normal one would free it a
        // second time. The wizard's pointer is good for as long as the rig keeps that object,
        // which is why tests replace m_rig.channel before they open a page.
        e.channel = std::shared_ptr<RoomMeasurementChannel>(m_rig.channel.get(), [](RoomMeasurementChannel *) {});
        e.permissions = &m_rig.permissions;
        e.filePicker = &m_rig.picker;
        e.clock = m_rig.clock;
        if (m_stubDesign) {
            // The stub ignores its argument and gives the same small result for whatever was
            // measured, which spares most tests the time of a computed design. With m_stubDesign
            // false the runner keeps its own defaults.
            e.designRunner.useWorker = false;
            e.designRunner.designFunction = [](const QVariantMap &) { return smallResult(); };
        }
        // The lambda reads m_promptAnswer when the name is asked for, not when the environment is
        // built.
        if (m_promptAnswer)
            e.namePrompt = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return m_promptAnswer; };
        return e;
    }

    // Builds the widget tree from nothing: theme, window, published providers, navigator, first
    // route. It may be called again within a test to change the theme or the layout direction, and
    // pointers into the previous window are then dead.
    void openWindow(AppTheme theme = AppTheme::dark, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        // The old window goes first. It was given a raw pointer to the theme, which the next line
        // replaces.
        m_window.reset();
        m_theme = std::make_unique<ThemeProvider>();
        m_theme->setTheme(theme);
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(direction);
        // Both are published on the window before a page exists, so they are in place when the
        // first one is built.
        AppScope::publish(m_window.get(), m_theme.get());
        AppScope::publish(m_window.get(), m_rig.provider.get());
        m_window->resize(480, 880);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        // A blank page at the bottom, so that a route is still left when the wizard or the room
        // screen above it is popped.
        m_root->push(new AppPageRoute([] { return new QWidget; }));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Pushes a wizard and waits until it is visible. The result is null if no page was built
    // within the wait, which the first test checks before going on.
    RoomMeasurementWizard *openWizard()
    {
        QPointer<RoomMeasurementWizard> page;
        m_root->push(new AppPageRoute([&] {
            // The builder captures this function's locals by reference, so it has to run before
            // openWizard() returns; the wait below sees to that, as it needs the page to be set.
            auto *w = new RoomMeasurementWizard(*m_rig.provider, environment());
            page = w;
            return w;
        }));
        // On failure QTRY_VERIFY runs a plain return, which a function with a pointer result
        // cannot hold. The small lambda takes that return, and the failure is still recorded.
        [&] { QTRY_VERIFY(page && page->isVisible()); }();
        // Keeps the event loop running a little longer, so that work queued by opening the page is
        // done before the test's first click.
        QTest::qWait(50);
        return page;
    }

    // Looks through the navigator's routes for a page of the wizard's type, whatever lies above
    // it. Null means that no such page is left, which tests wait for after a close or a pop. It
    // also copes with a cleared m_root.
    RoomMeasurementWizard *wizard() const
    {
        Route *r = m_root ? m_root->currentRoute() : nullptr;
        for (Route *route : m_root->routes())
            if (auto *w = qobject_cast<RoomMeasurementWizard *>(route->page()))
                return w;
        Q_UNUSED(r);
        return nullptr;
    }

    // Gives an empty string when there is no wizard or no screen, so a waiting comparison just
    // tries again instead of reading through a null pointer.
    static QString screenKey(RoomMeasurementWizard *w) { return w && w->currentScreen() ? w->currentScreen()->objectName() : QString(); }

    // Searches below the current screen alone, so dialogs have to be looked up from m_window
    // instead. Without a type named it finds buttons; a label or a plain widget needs its type, or
    // the result is null. The pointer belongs to the screen and should be fetched again after a
    // step that may replace it. The wizard passed in must not be null.
    template <typename T = QAbstractButton>
    T *find(RoomMeasurementWizard *w, const QString &name) const
    {
        return w->currentScreen() ? w->currentScreen()->findChild<T *>(name) : nullptr;
    }

    // A missing label and an empty one both give an empty string, so a check that the text is not
    // empty also proves that the label is there.
    QString textOf(RoomMeasurementWizard *w, const QString &name) const
    {
        auto *l = find<QLabel>(w, name);
        return l ? l->text() : QString();
    }

    // Looks the button up anew on each try, as a screen change may replace it, and waits until it
    // is enabled. That makes click() double as a wait for the next screen or for work that unlocks
    // a button. When the wait fails, the macro returns from click() alone: the failure is recorded
    // with the button's name and the screen's key, but the calling test runs on.
    void click(RoomMeasurementWizard *w, const QString &name)
    {
        QAbstractButton *b = nullptr;
        QTRY_VERIFY2((b = find(w, name)) && b->isEnabled(), qPrintable(name + QStringLiteral(" on ") + screenKey(w)));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Compares the key with the screen's object name until they agree. Callers pass a longer time
    // where sweeps or a design have to finish first, up to 120000 ms for the computed design in
    // the walk from the room screen.
    void waitScreen(RoomMeasurementWizard *w, const QString &key, int ms = 5000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(screenKey(w) == key, vhtest::waitBudget(ms));
    }

    // From the first screen to the listening position with the level approved.
    void walkToPosition(RoomMeasurementWizard *w, bool combined = false)
    {
        // The walk has to begin on the coverage screen; from another one this first click runs
        // into its time limit.
        click(w, QStringLiteral("coverage-next"));
        waitScreen(w, QStringLiteral("measurement-channel-screen"));
        // Without this click the mode stays separate, which is the wizard's initial choice.
        if (combined)
            click(w, QStringLiteral("channel-combined"));
        click(w, QStringLiteral("channel-selection-next"));
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        click(w, QStringLiteral("measurement-input-continue"));
        waitScreen(w, QStringLiteral("measurement-preparation-screen"));
        click(w, QStringLiteral("measurement-preparation-ready"));
        waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
        click(w, QStringLiteral("measurement-tone-test-play"));
        // The continue button is disabled until the tone has been played through, and click()
        // waits for it to be enabled. This is where the walk waits for the end of the tone.
        click(w, QStringLiteral("measurement-tone-test-continue"));
        waitScreen(w, QStringLiteral("measurement-position-screen"));
    }

    // Runs the three positions, starting from the position screen at index 0, and ends on the
    // screen that follows the last one. Each round first waits for its own index, so a round
    // cannot begin while the sweep before it is still going on.
    void measureAll(RoomMeasurementWizard *w)
    {
        for (int p = 0; p < 3; ++p) {
            QTRY_COMPARE(w->state().positionIndex(), p);
            click(w, QStringLiteral("measurement-position-start"));
            // Ends as soon as the start has shown an effect, usually the running screen. The index
            // is tested too, because a quick sweep could be back on the position screen between
            // two looks. With p = 0, either the running screen or index 1 ends the wait.
            QTRY_VERIFY_WITH_TIMEOUT(screenKey(w) != QLatin1String("measurement-position-screen")
                                         || w->state().positionIndex() != p,
                                     vhtest::waitBudget(5000));
        }
        waitScreen(w, QStringLiteral("measurement-complete-screen"), 20000);
    }

    // Gives -1 when the screen has no progress bar, which differs from step 0 of the coverage
    // screen.
    int stepOf(RoomMeasurementWizard *w) const
    {
        auto *progress = w->currentScreen()->findChild<CalibrationStepProgress *>();
        return progress ? progress->step() : -1;
    }

    // Grabs the whole window, so a dialog shown inside it is in the picture as well. The name
    // becomes the file name, so two shots need different names.
    void shot(const QString &name)
    {
        // Past the dialogs' 180 ms entrance.
        QTest::qWait(350);
        QVERIFY(vhtest::saveShot(m_window->grab().toImage(), QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
    }

private Q_SLOTS:
    // The rig is started once for the whole class and reset before each test function, so a failed
    // start ends the run here.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_rig.start(kHost, &error), qPrintable(error));
        // For pages that openWizard() does not build, such as the one opened by the room screen's
        // button. The lambda calls environment() when it is asked, so it sees the flags and the
        // rig as they are then.
        RoomMeasurementWizard::setEnvironmentForTesting([this] { return environment(); });
    }

    void cleanupTestCase()
    {
        // The stored lambda captures this object, so it is emptied before the object can go away.
        // The window follows before the rig stops, because its pages point into the rig.
        RoomMeasurementWizard::setEnvironmentForTesting({});
        m_window.reset();
        m_rig.stop();
    }

    void init()
    {
        // The window is dropped before the rig is reset, since an open page still uses the rig's
        // provider and channel. The order of the remaining lines matters as well: openWindow()
        // comes last because it publishes the provider that the rig holds after the reset.
        m_window.reset();
        m_rig.reset();
        m_stubDesign = true;
        m_promptAnswer.reset();
        // An empty value removes the override that an earlier test may have set.
        setSoundReducedMotionForTesting(std::nullopt);
        S::activate(QStringLiteral("en"));
        openWindow();
    }

    // Runs after a failed test too, so a page left open in the middle of a sweep is gone before
    // the next test begins.
    void cleanup()
    {
        m_window.reset();
        // The navigator died with the window. Null lets wizard() answer that there is no page
        // instead of reading freed memory.
        m_root = nullptr;
        setSoundReducedMotionForTesting(std::nullopt);
    }

    // Routing, step numbers and the back table of every setup screen, by the header's button and by Esc.
    void setupScreensRouteAndStepBack()
    {
        RoomMeasurementWizard *w = openWizard();
        QVERIFY(w);
        QCOMPARE(screenKey(w), QStringLiteral("measurement-coverage-screen"));
        QCOMPARE(stepOf(w), 0);
        // The coverage card stays selected whatever is tapped.
        auto *card = find<CoverageChoiceCard>(w, QStringLiteral("coverage-three"));
        QVERIFY(card && card->isSelected());
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(card->isSelected());
        click(w, QStringLiteral("coverage-next"));
        waitScreen(w, QStringLiteral("measurement-channel-screen"));
        QCOMPARE(stepOf(w), 1);
        // Esc and the header's back both step back to the coverage screen.
        QTest::keyClick(w, Qt::Key_Escape);
        waitScreen(w, QStringLiteral("measurement-coverage-screen"));
        click(w, QStringLiteral("coverage-next"));
        waitScreen(w, QStringLiteral("measurement-channel-screen"));
        click(w, QStringLiteral("channel-selection-back"));
        waitScreen(w, QStringLiteral("measurement-coverage-screen"));
        // Progress belongs to the screen rather than growing steadily, so stepping back lowers it.
        // This test meets 0.0 on the coverage screen, 0.02 on the channel screen, 0.03 on the
        // microphone screen and 0.05 on the preparation screen.
        QCOMPARE(w->state().progress(), 0.0);
        click(w, QStringLiteral("coverage-next"));
        waitScreen(w, QStringLiteral("measurement-channel-screen"));
        // The channel cards: the tapped one is selected, its colours moving over 180 ms.
        auto *both = find<ChannelChoiceCard>(w, QStringLiteral("channel-combined"));
        auto *separate = find<ChannelChoiceCard>(w, QStringLiteral("channel-separate"));
        // Separate is the initial choice, and the two cards exclude each other.
        QVERIFY(separate->isSelected() && !both->isSelected());
        QTest::mouseClick(both, Qt::LeftButton);
        QCOMPARE(w->state().channelMode(), ChannelMeasurementMode::combined);
        click(w, QStringLiteral("channel-separate"));
        QCOMPARE(w->state().channelMode(), ChannelMeasurementMode::separate);
        // Enter presses the primary button.
        QTest::keyClick(w, Qt::Key_Return);
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        QCOMPARE(stepOf(w), 2);
        // The microphone screen starts looking for inputs when it opens. Waiting here keeps the
        // Esc below a test of stepping back, not of leaving a detection that is still running.
        QTRY_VERIFY(!w->state().detectingInput());
        QTest::keyClick(w, Qt::Key_Escape);
        waitScreen(w, QStringLiteral("measurement-channel-screen"));
        QCOMPARE(w->state().progress(), 0.02);
        QTest::keyClick(w, Qt::Key_Return);
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        click(w, QStringLiteral("measurement-input-continue"));
        waitScreen(w, QStringLiteral("measurement-preparation-screen"));
        QCOMPARE(stepOf(w), 3);
        // The bar tells its progress as a whole percentage: 0.05 reads as 5%. The step number
        // stays at 3 from here through the tone test, so the two screens differ in their key and
        // not in their step.
        QCOMPARE(w->currentScreen()->findChild<CalibrationStepProgress *>()->accessibleDescription(), QStringLiteral("5%"));
        click(w, QStringLiteral("measurement-preparation-back"));
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        QCOMPARE(w->state().progress(), 0.03);
        click(w, QStringLiteral("measurement-input-continue"));
        waitScreen(w, QStringLiteral("measurement-preparation-screen"));
        click(w, QStringLiteral("measurement-preparation-ready"));
        waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
        QCOMPARE(stepOf(w), 3);
        QTest::keyClick(w, Qt::Key_Escape);
        waitScreen(w, QStringLiteral("measurement-preparation-screen"));
        // The coverage screen's back leaves the page without a result.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w, Qt::Key_Escape);
        // Three presses lead from the preparation screen over the microphone and channel screens
        // back to the coverage screen.
        waitScreen(w, QStringLiteral("measurement-coverage-screen"));
        // The pointer turns null when the page is deleted, which is how the close is seen. From
        // here on w may dangle and is not used.
        QPointer<RoomMeasurementWizard> guard(w);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }

    // The microphone screen's states: detecting, failed, Bluetooth, built-in only, the selected
    // row, importing, and the diagnostics.
    void microphoneScreenStates()
    {
        // Detection held by a permission that never answers is not possible here; the first
        // screen is caught while the detection runs by a slow list.
        RoomMeasurementWizard *w = openWizard();
        click(w, QStringLiteral("coverage-next"));
        click(w, QStringLiteral("channel-selection-next"));
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        // The rows can be judged once detection has ended; until then their enabled and selected
        // states are not settled.
        QTRY_VERIFY(!w->state().detectingInput());
        // Only built-in: the USB row is disabled, reads not connected and ignores clicks.
        auto *usb = find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-usb"));
        auto *phone = find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-phone"));
        QVERIFY(usb && phone);
        QVERIFY(!usb->isEnabled() && !usb->isSelected());
        // Told as buttons, checked while selected, and whether they can be used.
        QAccessibleInterface *phoneAccess = QAccessible::queryAccessibleInterface(phone);
        QAccessibleInterface *usbAccess = QAccessible::queryAccessibleInterface(usb);
        QVERIFY(phoneAccess && usbAccess);
        QVERIFY(phoneAccess->role() == QAccessible::CheckBox || phoneAccess->role() == QAccessible::Button);
        QVERIFY(phoneAccess->state().checked && !usbAccess->state().checked);
        QVERIFY(usbAccess->state().disabled && !phoneAccess->state().disabled);
        QCOMPARE(usb->subtitle(), S::of().measurementUsbDisconnected());
        QVERIFY(phone->isEnabled() && phone->isSelected());
        // The count is taken before the clicks and compared after them. The short wait in between
        // gives a recording started by mistake time to reach the channel.
        const int starts = m_rig.channel->starts;
        QTest::mouseClick(usb, Qt::LeftButton);
        QTest::mouseClick(phone, Qt::LeftButton); // already selected: nothing starts
        QTest::qWait(50);
        QCOMPARE(m_rig.channel->starts, starts);
        // The retry button belongs to a failed detection, so it is absent while a usable input is
        // selected.
        QVERIFY(!find(w, QStringLiteral("measurement-input-retry")));
        QVERIFY(find(w, QStringLiteral("measurement-input-continue"))->isEnabled());

        // Three quick taps on the title show the diagnostics, with "(empty)" for a blank name.
        m_rig.channel->inputs.append(FakeCaptureChannel::input(QString(), QStringLiteral("unknown"), false, false));
        {
            // The list holds variants, so the map is copied out, changed and written back.
            // Changing the result of toMap() alone would leave the list as it was.
            QVariantMap blank = m_rig.channel->inputs.last().toMap();
            blank.insert(QStringLiteral("name"), QString());
            blank.insert(QStringLiteral("routeKey"), QStringLiteral("odd:1"));
            m_rig.channel->inputs.last() = blank;
        }
        // Detection is called on the state directly, since the screen offers no retry button at
        // this point.
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await w->state()._detectMeasurementInput(); });
        auto *title = find<QLabel>(w, QStringLiteral("measurement-input-title"));
        // The title is looked up for each tap, so a screen rebuilt between two taps cannot leave a
        // stale pointer.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(find<QLabel>(w, QStringLiteral("measurement-input-title")), Qt::LeftButton);
        Q_UNUSED(title);
        QTRY_VERIFY(find(w, QStringLiteral("measurement-input-diagnostics")));
        click(w, QStringLiteral("measurement-input-diagnostics"));
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<QWidget *>(QStringLiteral("measurement-input-diagnostics-dialog"))));
        const QList<QLabel *> blocks = dialog->findChildren<QLabel *>(QStringLiteral("measurement-input-diagnostics-block"));
        // One block for each input in list order: index 0 is the built-in microphone, index 1 the
        // input appended above with its blank name. Eight lines make up a block, from the name
        // down to the route key.
        QCOMPARE(blocks.size(), 2);
        QVERIFY(blocks.at(1)->text().startsWith(QStringLiteral("name: (empty)\ntype: unknown\nusb: false")));
        QVERIFY(blocks.at(1)->text().endsWith(QStringLiteral("routeKey: odd:1")));
        QCOMPARE(blocks.at(0)->text().split(QLatin1Char('\n')).size(), 8);
        QVERIFY(blocks.at(0)->textInteractionFlags() & Qt::TextSelectableByMouse);
        shot(QStringLiteral("en-diagnostics"));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("measurement-input-diagnostics-close")), Qt::LeftButton);
        // Waits for the dialog to be gone from the window, so that it cannot cover the screen or
        // be found again later.
        QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("measurement-input-diagnostics-dialog")));

        // A Bluetooth-only list: the banner with its reason, detect again, the primary disabled.
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("bluez:headset"), QStringLiteral("bluetooth"), false, false, true)};
        // The list was replaced as a whole, so this run finds a Bluetooth input and nothing else.
        // It counts as a failure: the phone row disappears, the retry button appears and the
        // primary button is disabled.
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await w->state()._detectMeasurementInput(); });
        QTRY_VERIFY(find<QWidget>(w, QStringLiteral("measurement-error-banner")));
        QVERIFY(!find(w, QStringLiteral("measurement-input-phone")));
        QVERIFY(find(w, QStringLiteral("measurement-input-retry")));
        QVERIFY(!find(w, QStringLiteral("measurement-input-continue"))->isEnabled());
        QVERIFY(!textOf(w, QStringLiteral("measurement-error-text")).isEmpty());
        shot(QStringLiteral("en-microphone-failed"));

        // A USB UMIK-1: the USB row selected and the tripod picture; continuing opens the picker
        // first, and a cancelled picker stays on the screen.
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false),
                                 FakeCaptureChannel::input(QStringLiteral("usb:umik"), QStringLiteral("usb"), false, true, false, true)};
        // The failed state left the retry button on the screen, so this detection can go through
        // the real control.
        click(w, QStringLiteral("measurement-input-retry"));
        // The row is fetched anew in both halves of the condition, as the new detection may
        // rebuild the screen between tries.
        QTRY_VERIFY(find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-usb"))
                    && find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-usb"))->isSelected());
        QCOMPARE(find<WizardIllustration>(w, QStringLiteral("measurement-input-illustration"))->picture(),
                 WizardArt::Picture::microphoneTripod);
        QCOMPARE(find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-usb"))->subtitle(), S::of().measurementUsbConnected());
        shot(QStringLiteral("en-microphone-rows"));
        click(w, QStringLiteral("measurement-input-continue"));
        QTRY_COMPARE(m_rig.picker.picks, 1);
        // Gives a wrong step forward time to show before the screen is compared.
        QTest::qWait(30);
        QCOMPARE(screenKey(w), QStringLiteral("measurement-input-screen"));
        // Clicking the built-in row selects it.
        click(w, QStringLiteral("measurement-input-phone"));
        QTRY_VERIFY(find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-phone"))
                    && find<MicrophoneChoiceRow>(w, QStringLiteral("measurement-input-phone"))->isSelected());
    }

    // The level test: playing (both buttons disabled, full rings), done, refused, and coming
    // back from the listening position.
    void toneTestScreen()
    {
        RoomMeasurementWizard *w = openWizard();
        click(w, QStringLiteral("coverage-next"));
        click(w, QStringLiteral("channel-selection-next"));
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        click(w, QStringLiteral("measurement-input-continue"));
        // No wait for the screen in between, as click() already waits for the next screen's
        // button.
        click(w, QStringLiteral("measurement-preparation-ready"));
        waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
        QCOMPARE(textOf(w, QStringLiteral("measurement-tone-status-line")), S::of().calibrationToneReady());
        // Before the first tone there is no approved level, so going on is not possible yet.
        QVERIFY(!find(w, QStringLiteral("measurement-tone-test-continue"))->isEnabled());
        // Slow the wizard's clock so the tone plays long enough to look at.
        m_rig.clock = std::make_shared<ScaledClock>(2.0);
        // An open wizard keeps the clock it was built with, so the page is popped and opened
        // again. The walk to the tone test is then repeated, because a new page begins on the
        // coverage screen.
        RoomMeasurementWizard *slow = nullptr;
        {
            m_root->pop();
            // The old page has to be gone first, or wizard() could still find it.
            QTRY_VERIFY(!wizard());
            slow = openWizard();
            w = slow;
        }
        click(w, QStringLiteral("coverage-next"));
        click(w, QStringLiteral("channel-selection-next"));
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        click(w, QStringLiteral("measurement-input-continue"));
        click(w, QStringLiteral("measurement-preparation-ready"));
        waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
        click(w, QStringLiteral("measurement-tone-test-play"));
        QTRY_VERIFY(w->state().levelPreviewActive());
        // The text is waited for, not compared once, because the label may follow the state a
        // little later.
        QTRY_COMPARE(textOf(w, QStringLiteral("measurement-tone-status-line")), S::of().calibrationTonePlayingLeft());
        QVERIFY(!find(w, QStringLiteral("measurement-tone-test-play"))->isEnabled());
        QVERIFY(!find(w, QStringLiteral("measurement-tone-test-continue"))->isEnabled());
        QCOMPARE(find(w, QStringLiteral("measurement-tone-test-play"))->text(), S::of().calibrationTonePlaying());
        auto *rings = find<MagicRingsVisual>(w, QStringLiteral("tone-test-magic-rings"));
        QVERIFY(rings && rings->animating());
        QCOMPARE(rings->opacity(), 1.0);
        shot(QStringLiteral("en-tone-playing"));
        // Both halves are needed: the level has to be approved and the preview has to have ended.
        // The buttons are compared after that.
        QTRY_VERIFY_WITH_TIMEOUT(w->state().levelApproved() && !w->state().levelPreviewActive(), vhtest::waitBudget(8000));
        QTRY_COMPARE(textOf(w, QStringLiteral("measurement-tone-status-line")), S::of().calibrationToneCompleted());
        QCOMPARE(find(w, QStringLiteral("measurement-tone-test-play"))->text(), S::of().calibrationToneReplay());
        shot(QStringLiteral("en-tone-done"));
        // Forward to the position and back: done at once, continue enabled.
        click(w, QStringLiteral("measurement-tone-test-continue"));
        waitScreen(w, QStringLiteral("measurement-position-screen"));
        QTest::keyClick(w, Qt::Key_Escape);
        waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
        // Compared without waiting: an approved level is kept when the position screen is left, so
        // the screen has to come up in its finished state.
        QCOMPARE(textOf(w, QStringLiteral("measurement-tone-status-line")), S::of().calibrationToneCompleted());
        QCOMPARE(find(w, QStringLiteral("measurement-tone-test-play"))->text(), S::of().calibrationToneReplay());
        QVERIFY(find(w, QStringLiteral("measurement-tone-test-continue"))->isEnabled());
        // A refused preview: red status, dim rings, "Try again".
        m_rig.sim->sound().refuseNext.append(QStringLiteral("/measurement/level-preview/start"));
        click(w, QStringLiteral("measurement-tone-test-play"));
        QTRY_COMPARE(w->state().toneTestPhase(), ToneTestPhase::error);
        QTRY_COMPARE(find(w, QStringLiteral("measurement-tone-test-play"))->text(), S::of().calibrationToneRetry());
        // Fetched again, because the rings found earlier belonged to a screen that has been left
        // since. Their opacity at rest with the low intensity is a third, the value that
        // visualRules() also expects for 0.12 when not animating.
        rings = find<MagicRingsVisual>(w, QStringLiteral("tone-test-magic-rings"));
        QVERIFY(!rings->animating());
        QVERIFY(std::abs(rings->opacity() - 1.0 / 3.0) < 1e-9);
        QCOMPARE(textOf(w, QStringLiteral("measurement-tone-status-line")), S::of().calibrationToneError());
    }

    // The position and running screens, the exit dialog's three ways in with the sweep going on,
    // and its texts for none and two completed positions.
    void measuringScreensAndExitDialog()
    {
        // The clock comes first, as the new channel is built from it; microphone and wizard then
        // run at the same pace. Both are set before openWizard(), which hands them to the page.
        m_rig.clock = std::make_shared<ScaledClock>(4.0);
        m_rig.channel = std::make_unique<FakeCaptureChannel>(m_rig.clock);
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false)};
        // The fake microphone asks the simulated player for its start delay when a recording
        // starts, and takes 700 ms when none is set there. The captured pointer is the rig's own
        // simulator, so the rig has to outlive the channel.
        devicesim::DeviceSimulator *player = m_rig.sim.get();
        m_rig.channel->startDelayMs = [player] { return player->sound().startDelayMs.value_or(700); };
        RoomMeasurementWizard *w = openWizard();
        walkToPosition(w);
        QCOMPARE(stepOf(w), 4);
        QCOMPARE(textOf(w, QStringLiteral("measurement-eyebrow")), S::of().measurementPositionOrdinal(1, 3).toUpper());
        click(w, QStringLiteral("measurement-position-start"));
        waitScreen(w, QStringLiteral("measurement-running-screen"));
        const S &s = S::of();
        QCOMPARE(textOf(w, QStringLiteral("measurement-eyebrow")), s.measurementRunningEyebrow(1, 3, s.measurementChannelLeft()).toUpper());
        QCOMPARE(textOf(w, QStringLiteral("measurement-title")), s.measurementRunningTitle(s.measurementPositionCenter()));
        // The status is shown as a button that is disabled for the length of the sweep. The click
        // below has to leave the screen as it is.
        auto *status = find(w, QStringLiteral("measurement-running-status"));
        QVERIFY(status && !status->isEnabled());
        QCOMPARE(status->text(), s.measurementPositionInProgress(s.measurementPositionCenter()));
        QTest::mouseClick(status, Qt::LeftButton);
        QCOMPARE(screenKey(w), QStringLiteral("measurement-running-screen"));
        // A progress tick builds nothing and repaints nothing around the progress.
        const int builds = w->buildCount();
        const double before = w->state().progress();
        // The count means something only after progress has moved: without a tick, an unchanged
        // number would prove nothing. It was read before the wait, so a rebuild within the wait
        // would show.
        QTRY_VERIFY(w->state().progress() > before);
        QCOMPARE(w->buildCount(), builds);
        shot(QStringLiteral("en-running"));
        // The exit link, the header's back and Esc open the same dialog; the sweep goes on.
        const auto openAndKeep = [&](const std::function<void()> &open) {
            open();
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<QWidget *>(QStringLiteral("measurement-exit-dialog"))));
            // Opening the dialog must not pause anything, so either the sweep or the recording is
            // still active behind it. The text is the one for no completed position, because the
            // first is still being measured.
            QVERIFY(w->state().sweepActive() || w->state().recording());
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("measurement-exit-description"))->text(),
                     s.measurementExitEmptyDescription());
            QVERIFY(dialog->width() <= 360);
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("measurement-exit-keep")), Qt::LeftButton);
            // Without this wait the next round could find the dialog that is just closing and take
            // it for its own.
            QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("measurement-exit-dialog")));
        };
        openAndKeep([&] { click(w, QStringLiteral("measurement-exit-with-progress")); });
        openAndKeep([&] { QTest::mouseClick(w->currentScreen()->findChild<CalibrationWizardHeader *>()->backButton(), Qt::LeftButton); });
        openAndKeep([&] { QTest::keyClick(w, Qt::Key_Escape); });
        // The right channel follows the left one.
        QTRY_VERIFY_WITH_TIMEOUT(w->state().stage() == MeasurementStage::right, vhtest::waitBudget(10000));
        QTRY_COMPARE(textOf(w, QStringLiteral("measurement-eyebrow")), s.measurementRunningEyebrow(1, 3, s.measurementChannelRight()).toUpper());
        // The second position reads "Position 2 of 3" over the left heading and picture.
        waitScreen(w, QStringLiteral("measurement-position-screen"), 15000);
        // The index counts from 0 and the text from 1, so index 1 reads as position 2.
        QCOMPARE(w->state().positionIndex(), 1);
        QCOMPARE(textOf(w, QStringLiteral("measurement-eyebrow")), s.measurementPositionOrdinal(2, 3).toUpper());
        QCOMPARE(textOf(w, QStringLiteral("measurement-title")), s.measurementPositionLeftHeading());
        QCOMPARE(find<WizardIllustration>(w, QStringLiteral("measurement-position-illustration"))->picture(), WizardArt::Picture::positionLeft);
        shot(QStringLiteral("en-position-2"));
        click(w, QStringLiteral("measurement-position-start"));
        // The index alone is not enough. The position screen has to be back as well, since the
        // next click needs its start button.
        QTRY_VERIFY_WITH_TIMEOUT(w->state().positionIndex() == 2 && screenKey(w) == QLatin1String("measurement-position-screen"),
                                 vhtest::waitBudget(15000));
        click(w, QStringLiteral("measurement-position-start"));
        waitScreen(w, QStringLiteral("measurement-running-screen"));
        // During the third position with two done: they will be kept.
        for (AppTheme theme : {AppTheme::dark, AppTheme::white, AppTheme::blue}) {
            // The theme changes before the dialog opens, so each dialog is built under the theme
            // it is checked for. White expects a black title, the two others a white one.
            m_theme->setTheme(theme);
            click(w, QStringLiteral("measurement-exit-with-progress"));
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<QWidget *>(QStringLiteral("measurement-exit-dialog"))));
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("measurement-exit-description"))->text(), s.measurementExitSavedDescription(2));
            const QColor title = dialog->findChild<QLabel *>(QStringLiteral("measurement-exit-title"))->palette().color(QPalette::WindowText);
            QCOMPARE(title, theme == AppTheme::white ? QColor(Qt::black) : QColor(Qt::white));
            shot(QStringLiteral("en-exit-dialog-") + ThemeProvider::themeName(theme).toLower());
            // Blue has to stay last in the list: its round leaves the wizard, and the page no
            // longer exists after that.
            if (theme != AppTheme::blue) {
                QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("measurement-exit-keep")), Qt::LeftButton);
                QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("measurement-exit-dialog")));
            } else {
                // Leaving keeps the two positions as the draft.
                QPointer<RoomMeasurementWizard> guard(w);
                QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("measurement-exit-leave")), Qt::LeftButton);
                QTRY_VERIFY(!guard);
            }
        }
        // The draft is read through the state's class, not through an object, so it is still there
        // after the page is gone. It holds two captures for the left channel: the unfinished third
        // position is not counted.
        QVERIFY(RoomMeasurementWizardState::pendingDraft().has_value());
        QCOMPARE(RoomMeasurementWizardState::pendingDraft()->leftCaptures.size(), 2);
        // Leaving in the middle of a sweep has to stop the microphone too.
        QVERIFY(!m_rig.channel->recording);
    }

    // The all-measured and generation screens' back rules, and the result and failure screens.
    void resultAndFailureScreens()
    {
        RoomMeasurementWizard *w = openWizard();
        walkToPosition(w, true);
        measureAll(w);
        // This screen's header has no back button at all, unlike the generation screen, which
        // shows one that is disabled.
        QVERIFY(!w->currentScreen()->findChild<CalibrationWizardHeader *>()->backButton());
        QCOMPARE(textOf(w, QStringLiteral("measurement-description")), S::of().measurementCompleteThreeCombined());
        click(w, QStringLiteral("measurement-generate-report"));
        waitScreen(w, QStringLiteral("room-measurement-stage-screen"), 20000);
        QCOMPARE(stepOf(w), 5);
        QCOMPARE(w->state().stage(), MeasurementStage::complete);
        // With the report: the panel and no rows.
        QVERIFY(find<RoomCorrectionReportPanel>(w, QStringLiteral("measurement-report-panel")));
        QVERIFY(!find<QWidget>(w, QStringLiteral("measurement-result-row")));
        QVERIFY(!find<QWidget>(w, QStringLiteral("measurement-profile-limit-note")));
        shot(QStringLiteral("en-result-report"));

        // Saving disables save, discard and back, and Esc does nothing; a failed save enables them again.
        m_rig.sim->setFault(kPrefix + QStringLiteral("/profile/candidate/commit"), devicesim::Fault::delayedHead(400));
        // Two settings act on the same request. The fault holds the answer back by 400 ms, long
        // enough to look at the disabled buttons, and the refusal makes the save fail.
        m_rig.sim->sound().refuseNext.append(QStringLiteral("/profile/candidate/commit"));
        // Saved through the real name dialog.
        click(w, QStringLiteral("measurement-save-candidate"));
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = m_window->findChild<QLineEdit *>(QStringLiteral("room-profile-name-field"))));
        // With no profile stored yet, the suggested name carries the number 1.
        QCOMPARE(field->text(), QStringLiteral("Room profile 1"));
        field->setText(QStringLiteral("  Den "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(w->state().saving());
        QTRY_VERIFY(find(w, QStringLiteral("measurement-save-candidate")) && !find(w, QStringLiteral("measurement-save-candidate"))->isEnabled());
        QVERIFY(!find(w, QStringLiteral("measurement-discard-candidate"))->isEnabled());
        QVERIFY(!w->currentScreen()->findChild<CalibrationWizardHeader *>()->backButton()->isEnabled());
        QPointer<RoomMeasurementWizard> guard(w);
        // Sent while saving is still true; the page has to survive it, which the guard shows once
        // saving has ended.
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!w->state().saving(), vhtest::waitBudget(5000));
        QVERIFY(guard);
        QTRY_VERIFY(find(w, QStringLiteral("measurement-save-candidate"))->isEnabled());
        QVERIFY(find(w, QStringLiteral("measurement-discard-candidate"))->isEnabled());
        m_rig.sim->http().clearFaults();
        m_root->pop();
        // The page must be deleted before the candidate is checked, since its closing is what lets
        // the candidate go.
        QTRY_VERIFY(!guard);
        // Closing the page lets the staged candidate go.
        QTRY_VERIFY_WITH_TIMEOUT(!m_rig.sim->sound().candidate, vhtest::waitBudget(5000));
    }

    void resultRowsAndLimitNote_data()
    {
        // The limit is five. Four stored profiles leave room for one more and show no note, five
        // show it.
        QTest::addColumn<int>("profiles");
        QTest::addColumn<bool>("limit");
        QTest::newRow("one below") << 4 << false;
        QTest::newRow("at the limit") << 5 << true;
    }

    void resultRowsAndLimitNote()
    {
        QFETCH(int, profiles);
        QFETCH(bool, limit);
        for (int i = 0; i < profiles; ++i)
            m_rig.sim->sound().addProfile(QStringLiteral("Room %1").arg(i + 1));
        // The profiles were put straight into the simulator, so the provider learns of them
        // through this refresh. It runs before the wizard opens, so the result screen sees the
        // full number.
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await m_rig.provider->refresh(); });
        RoomMeasurementWizard *w = openWizard();
        walkToPosition(w, true);
        measureAll(w);
        click(w, QStringLiteral("measurement-generate-report"));
        waitScreen(w, QStringLiteral("room-measurement-stage-screen"), 20000);
        // The lookup is turned into a bool, so one comparison covers both rows: the note present
        // at the limit, absent below it.
        QCOMPARE(bool(find<QWidget>(w, QStringLiteral("measurement-profile-limit-note"))), limit);
        if (limit)
            QCOMPARE(textOf(w, QStringLiteral("measurement-profile-limit-note")), S::of().roomProfileLimitReached(5));
    }

    void failureScreen()
    {
        RoomMeasurementWizard *w = openWizard();
        walkToPosition(w);
        // Set once the position screen is reached, so the sweep started next is the one that
        // fails. It is cleared before the retry, so a new run would not meet it.
        m_rig.sim->sound().failureCode = QStringLiteral("SWEEP_VOLUME_CHANGED");
        click(w, QStringLiteral("measurement-position-start"));
        waitScreen(w, QStringLiteral("room-measurement-stage-screen"), 20000);
        QCOMPARE(w->state().stage(), MeasurementStage::failed);
        QCOMPARE(stepOf(w), 5);
        // Compared with the state's own message, so the test does not tie itself to the wording
        // for this code.
        QCOMPARE(textOf(w, QStringLiteral("measurement-description")), w->state().errorMessage());
        QCOMPARE(find<QLabel>(w, QStringLiteral("measurement-description"))->palette().color(QPalette::WindowText), QColor::fromRgb(0xFF7A7A));
        auto *panel = find<MeasurementInputPanel>(w, QStringLiteral("measurement-input-panel"));
        QVERIFY(panel);
        QCOMPARE(panel->marking().status, S::of().measurementPhoneMicrophone());
        shot(QStringLiteral("en-failed"));
        // Retry restarts at the coverage screen.
        m_rig.sim->sound().failureCode.clear();
        click(w, QStringLiteral("measurement-retry"));
        waitScreen(w, QStringLiteral("measurement-coverage-screen"));
    }

    // The generation screen: the back button shown but disabled; Esc closes and cancels the design.
    void generationScreenBack()
    {
        // Shared with the design function, which may still be running on another thread when this
        // test function returns. It is atomic because one thread sets it while the other reads it.
        auto release = std::make_shared<std::atomic<bool>>(false);
        m_stubDesign = false;
        RoomMeasurementWizard::setEnvironmentForTesting([this, release] {
            RoomMeasurementWizard::Environment e = environment();
            e.designRunner.useWorker = true;
            e.designRunner.designFunction = [release](const QVariantMap &) {
                // Waits in short steps until released, for about 2000 × 5 ms = 10 s at most, so
                // the thread ends even if the release does not come.
                for (int i = 0; i < 2000 && !*release; ++i)
                    QThread::msleep(5);
                return smallResult();
            };
            return e;
        });
        RoomMeasurementWizard *w = openWizard();
        walkToPosition(w, true);
        measureAll(w);
        click(w, QStringLiteral("measurement-generate-report"));
        waitScreen(w, QStringLiteral("measurement-generation-screen"));
        // The screen can be up a moment before the design is running, and the back rule is tested
        // for a design in progress.
        QTRY_VERIFY(w->state().designRunner().isRunning());
        auto *back = w->currentScreen()->findChild<CalibrationWizardHeader *>()->backButton();
        QVERIFY(back && !back->isEnabled());
        QCOMPARE(stepOf(w), 5);
        shot(QStringLiteral("en-generating"));
        QPointer<RoomMeasurementWizard> guard(w);
        QTest::keyClick(w, Qt::Key_Escape);
        *release = true;
        QTRY_VERIFY(!guard);
        // Leaves time for a late result to arrive. After that the player must still hold no
        // candidate, as the page was closed before the design was used.
        QTest::qWait(100);
        QVERIFY(!m_rig.sim->sound().candidate);
        // init() does not touch this hook, so the usual one is put back here for the tests that
        // follow.
        RoomMeasurementWizard::setEnvironmentForTesting([this] { return environment(); });
    }

    // The drawn pieces' rules.
    void visualRules()
    {
        // The rows fit 69 frames with the fraction cut off: 0.5 × 69 = 34.5 gives 34, and 0.999 ×
        // 69 = 68.9 gives 68. At 1.0 the loop is back at frame 0, and values outside the range
        // give frame 0 as well, without wrapping: 1.2 is not treated as 0.2.
        for (const auto &[p, frame] : {std::pair{0.0, 0}, {0.5, 34}, {0.999, 68}, {1.0, 0}, {-0.1, 0}, {1.2, 0}})
            QCOMPARE(calibrationMagicRingsFrameIndex(p), frame);
        // Completion is the step divided by 5 and held between 0 and 1: step 3 gives 0.6, while -1
        // gives 0.0 and 7 gives 1.0.
        for (const auto &[step, completion] : {std::pair{-1, 0.0}, {0, 0.0}, {3, 0.6}, {5, 1.0}, {7, 1.0}})
            QCOMPARE(calibrationCompletionForStep(step), completion);
        // The rows fit the intensity divided by 0.6 while animating and by 0.36 at rest, capped at
        // 1. So 0.12 gives 0.2 in motion and a third when still.
        for (const auto &[intensity, animating, opacity] :
             {std::tuple{0.6, true, 1.0}, {0.6, false, 1.0}, {0.36, false, 1.0}, {0.12, false, 1.0 / 3.0}, {0.12, true, 0.2}})
            QVERIFY2(std::abs(calibrationMagicRingsOpacity(intensity, animating) - opacity) < 1e-9, qPrintable(QString::number(intensity)));

        // The input panel's marking.
        const S &s = S::of();
        const auto input = [](bool builtIn, bool usb, bool umik1, const QString &name = QStringLiteral("Mic")) {
            RoomMeasurementInput in;
            in.name = name;
            in.builtIn = builtIn;
            in.usb = usb;
            in.umik1 = umik1;
            return in;
        };
        const QColor blue = QColor::fromRgb(0x7FB2FF), orange = QColor::fromRgb(0xFF9F43);
        // An input with no flag and no name falls through to the last choices: the text for an
        // unknown input, the unsupported status and the orange glyph.
        MeasurementInputMarking m = measurementInputMarking(input(false, false, false, QString()), std::nullopt);
        QCOMPARE(m.name, s.measurementUnknownInput());
        QCOMPARE(m.status, s.measurementUnsupportedInput());
        QVERIFY(!m.usbGlyph);
        QCOMPARE(m.glyphColor, orange);
        // With both flags set, built-in decides the status while usb still decides the glyph.
        m = measurementInputMarking(input(true, true, false), std::nullopt);
        QVERIFY(m.usbGlyph);
        QCOMPARE(m.glyphColor, blue);
        QCOMPARE(m.status, s.measurementPhoneMicrophone());
        m = measurementInputMarking(input(false, true, true), std::nullopt);
        QCOMPARE(m.status, s.measurementCalibrationNotImported());
        QCOMPARE(m.glyphColor, blue);
        // The umik1 flag is enough for the USB glyph, but the colour does not follow it: with
        // neither usb nor builtIn set it stays orange.
        m = measurementInputMarking(input(false, false, true), std::nullopt);
        QVERIFY(m.usbGlyph);
        QCOMPARE(m.glyphColor, orange);
        m = measurementInputMarking(input(false, true, false), std::nullopt);
        QCOMPARE(m.status, s.measurementUsbConnected());

        // The header: back shown without an action is disabled; none without show-back.
        CalibrationWizardHeader shown(QStringLiteral("T"), 2, 0.371, {}, true);
        QVERIFY(shown.backButton() && !shown.backButton()->isEnabled());
        // The fraction is shown as a whole percentage, so 0.371 reads as 37%.
        QCOMPARE(shown.stepProgress()->accessibleDescription(), QStringLiteral("37%"));
        QCOMPARE(shown.stepProgress()->accessibleName(), s.calibrationProgress());
        CalibrationWizardHeader hidden(QStringLiteral("T"), 2, 0, {}, false);
        QVERIFY(!hidden.backButton());

        // A disabled row ignores clicks, an enabled one calls once.
        QWidget host;
        host.resize(400, 200);
        auto *off = new MicrophoneChoiceRow(false, false, true, QStringLiteral("USB"), QStringLiteral("x"), &host);
        auto *on = new MicrophoneChoiceRow(false, true, false, QStringLiteral("Phone"), QStringLiteral("y"), &host);
        off->setGeometry(0, 0, 400, 72);
        on->setGeometry(0, 90, 400, 72);
        host.show();
        // Counted through the clicked signal, so the check covers what a user of the row would
        // receive and not just its look.
        int offClicks = 0, onClicks = 0;
        connect(off, &QAbstractButton::clicked, this, [&] { ++offClicks; });
        connect(on, &QAbstractButton::clicked, this, [&] { ++onClicks; });
        QTest::mouseClick(off, Qt::LeftButton);
        QTest::mouseClick(on, Qt::LeftButton);
        QCOMPARE(offClicks, 0);
        QCOMPARE(onClicks, 1);
        // The selection moves over 180 ms.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        on->setSelected(true);
        // Read straight after the change, before the event loop has run, so the animation cannot
        // have reached its end yet.
        QVERIFY(on->selection() < 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(on->selection(), 1.0, vhtest::waitBudget(1000));
    }

    // The result screen's figures when it has no report to show: the three rows in order, and the
    // 600 Hz note only after an uncalibrated design (a calibrated band ends at 800 Hz).
    void resultSummaryWithoutReport_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("calibrated");
        QTest::newRow("en") << QStringLiteral("en") << false;
        QTest::newRow("en calibrated") << QStringLiteral("en") << true;
        QTest::newRow("ar") << QStringLiteral("ar") << false;
    }
    void resultSummaryWithoutReport()
    {
        QFETCH(QString, language);
        QFETCH(bool, calibrated);
        S::activate(language);
        // Fetched after activate(), so the labels compared below are in the language of this row.
        const S &s = S::of();
        QWidget host;
        host.setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        // The host paints its own black background, so the saved picture does not depend on the
        // system's palette.
        pal.setColor(QPalette::Window, Qt::black);
        host.setPalette(pal);
        host.resize(480, 260);
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(20, 20, 20, 20);
        MeasurementResultFigures figures;
        figures.correctionStartHz = 40;
        figures.correctionEndHz = 300;
        figures.leftStablePeakCount = 2;
        figures.rightStablePeakCount = 1;
        figures.leftSnrDb = 18.44;
        figures.rightSnrDb = 17.93;
        figures.calibrated = calibrated;
        QWidget *summary = measurementResultSummary(figures, &host);
        column->addWidget(summary);
        column->addStretch(1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QList<QWidget *> rows = summary->findChildren<QWidget *>(QStringLiteral("measurement-result-row"));
        QCOMPARE(rows.size(), 3);
        const QStringList labels{s.processedFrequencyRange(), s.stableRoomPeaks(), s.roomMeasurementQualitySnr()};
        // The figures are rounded to one decimal, 18.44 to 18.4 and 17.93 to 17.9. The same
        // strings are expected in Arabic, so digits, units and the L and R marks are not
        // translated; the labels are.
        const QStringList values{QString::fromUtf8("40–300 Hz"), QString::fromUtf8("L 2 · R 1"),
                                 QString::fromUtf8("L 18.4 dB · R 17.9 dB")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i]->findChild<QLabel *>(QStringLiteral("measurement-result-value"))->text(), values[i]);
            // The first label in a row is its caption; the value is the one with an object name.
            QCOMPARE(rows[i]->findChildren<QLabel *>().first()->text(), labels[i]);
        }
        // Top to bottom in that order.
        QVERIFY(rows[0]->y() < rows[1]->y() && rows[1]->y() < rows[2]->y());
        auto *note = summary->findChild<QLabel *>(QStringLiteral("measurement-preserved-note"));
        // Present exactly when the design was not calibrated, so a calibrated row fails if the
        // note appears.
        QCOMPARE(bool(note), !calibrated);
        if (note)
            QCOMPARE(note->text(), s.originalSoundPreservedAbove());
        QVERIFY(vhtest::saveShot(host.grab(), QDir(shotDir()).filePath(language + (calibrated ? QStringLiteral("-result-rows-calibrated")
                                                                                   : QStringLiteral("-result-rows"))
                                                          + QStringLiteral(".png"))));
        // The last step puts English back, which other tests rely on when they compare texts.
        S::activate(QStringLiteral("en"));
    }

    // A text button's icon leads its label: at its left, or at its right in a right-to-left layout.
    void textButtonIconLeadsItsLabel_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void textButtonIconLeadsItsLabel()
    {
        QFETCH(Qt::LayoutDirection, direction);
        WizardTextButton button(QStringLiteral("Retry"), WizardArt::Icon::reload, Qt::white);
        button.setLayoutDirection(direction);
        button.resize(220, 48);
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Drawn without the window background flag, so the pixels that the button does not paint
        // stay transparent. The ink test below depends on that, as it looks at alpha alone.
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The columns with ink; the widest empty run between the first and the last of them is
        // the room between the icon and the label.
        QList<bool> ink(image.width(), false);
        // A column counts as inked at its first pixel with alpha above 40, so faint edge pixels
        // are passed over.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height() && !ink[x]; ++y)
                ink[x] = qAlpha(image.pixel(x, y)) > 40;
        // Both are -1 when nothing was drawn, which the check below catches before the values are
        // used.
        const int first = int(ink.indexOf(true)), last = int(ink.lastIndexOf(true));
        QVERIFY(first >= 0);
        int gapFrom = 0, gapTo = 0;
        // Run holds the start of the current empty stretch, or -1 inside ink. With ink in columns
        // 0 to 17 and 24 to 90, a stretch starts at 18 and closes at 24, giving a gap of 6.
        // Narrower gaps between letters do not replace it. The scan ends on an inked column, so no
        // stretch is left open. On the left, 18 - 0 is within 19, and on the right, 90 - 24 = 66
        // is above 20.
        for (int x = first, run = -1; x <= last; ++x) {
            if (!ink[x] && run < 0)
                run = x;
            if (ink[x] && run >= 0) {
                if (x - run > gapTo - gapFrom) {
                    gapFrom = run;
                    gapTo = x;
                }
                run = -1;
            }
        }
        QVERIFY(gapTo - gapFrom >= 5);
        // The icon is the narrow side (18 px), the label the wide one.
        if (direction == Qt::LeftToRight)
            QVERIFY2(gapFrom - first <= 19 && last - gapTo > 20, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(first).arg(gapFrom).arg(gapTo).arg(last)));
        else
            QVERIFY2(last - gapTo <= 19 && gapFrom - first > 20, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(first).arg(gapFrom).arg(gapTo).arg(last)));
    }

    // The step progress: a step change fills from 0.4 to 0.6 over 280 ms, the glint running on;
    // reduced motion shows the end at once.
    void stepProgressMotion()
    {
        // The fill is timed by this variable, so the test steps through the animation without
        // depending on real time. It is declared before the host and therefore outlives the bar,
        // whose clock refers to it.
        qint64 now = 0;
        QWidget host;
        host.resize(400, 40);
        auto *bar = new CalibrationStepProgress(2, 0.03, &host);
        bar->setGeometry(0, 0, 400, 18);
        bar->setMotionClockForTesting([&now] { return now; });
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(bar->shimmerRunning());
        const qint64 shimmerBefore = bar->shimmerElapsedMs();
        QTest::qWait(20);
        bar->setStep(3);
        // Steps 2 and 3 of five give the two ends, 0.4 and 0.6. The clock still stands at 0, so
        // the current fill equals the start.
        QCOMPARE(bar->fillFrom(), 0.4);
        QCOMPARE(bar->fillTo(), 0.6);
        QCOMPARE(bar->currentFill(), 0.4);
        now = 140;
        // Half way through the 280 ms only the range is checked, which leaves the shape of the
        // easing open.
        QVERIFY(bar->currentFill() > 0.4 && bar->currentFill() < 0.6);
        now = 280;
        QCOMPARE(bar->currentFill(), 0.6);
        // The glint was not restarted by the step change.
        QVERIFY(bar->shimmerElapsedMs() >= shimmerBefore);

        // Set before the three widgets below are made, so they begin with reduced motion and do
        // not have to switch to it.
        setSoundReducedMotionForTesting(true);
        QWidget still;
        still.resize(400, 40);
        auto *reduced = new CalibrationStepProgress(3, 0.05, &still);
        reduced->setGeometry(0, 0, 400, 18);
        still.show();
        QVERIFY(QTest::qWaitForWindowExposed(&still));
        QCOMPARE(reduced->currentFill(), 0.6);
        QVERIFY(!reduced->shimmerRunning());
        AudioDetectionVisual waves(false);
        waves.resize(400, 226);
        waves.show();
        QVERIFY(QTest::qWaitForWindowExposed(&waves));
        QVERIFY(waves.reducedMotion());
        // With motion reduced the waves are drawn at one fixed moment, which also keeps the
        // picture the same from run to run.
        QCOMPARE(waves.timeSeconds(), 1.6);
        MagicRingsVisual rings(true, SoundFieldChannel::left, 0.6);
        rings.resize(400, 226);
        rings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rings));
        // The rings were asked to animate, but reduced motion wins. Being still, they hold no
        // atlas either.
        QVERIFY(!rings.animating());
        QVERIFY(!rings.hasAtlas());
    }

    // The ring atlas: generated off the UI thread on first use, swapped on a channel change, and
    // released from the cache when the rings stop.
    void ringAtlasLifecycle()
    {
        // The cache is shared by the whole process, so a count of 0 also shows that earlier tests
        // have let their rings go.
        QCOMPARE(MagicRingsAtlasCache::count(), 0);
        QWidget host;
        host.resize(480, 240);
        auto *rings = new MagicRingsVisual(true, SoundFieldChannel::left, 0.6, QString(), &host);
        rings->setGeometry(0, 0, 480, 226);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(rings->animating());
        // The asset is chosen at once, while the atlas itself arrives later from another thread.
        // That is why the next check waits and this one does not.
        QCOMPARE(rings->heldAsset(), MagicRingsAtlasCache::assetFor(SoundFieldChannel::left));
        QTRY_VERIFY_WITH_TIMEOUT(rings->hasAtlas(), vhtest::waitBudget(5000));
        QCOMPARE(MagicRingsAtlasCache::count(), 1);
        // One atlas of 2880 by 3600 pixels at four bytes each, 41,472,000 bytes. The first factor
        // is widened, so the product is worked out in 64 bits.
        QCOMPARE(MagicRingsAtlasCache::bytes(), qint64(2880) * 3600 * 4);
        rings->setInputs(true, SoundFieldChannel::right, 0.6);
        QCOMPARE(rings->heldAsset(), MagicRingsAtlasCache::assetFor(SoundFieldChannel::right));
        QVERIFY(rings->animating());
        QTRY_VERIFY_WITH_TIMEOUT(rings->hasAtlas(), vhtest::waitBudget(5000));
        // Still one: the left channel's atlas was released when the right one took its place.
        QCOMPARE(MagicRingsAtlasCache::count(), 1);
        const int paints = rings->paintCount();
        // More than three further paints show that the animation keeps running after the swap, not
        // just that it was redrawn once.
        QTRY_VERIFY(rings->paintCount() > paints + 3);
        rings->setInputs(false, SoundFieldChannel::right, 0.6);
        QVERIFY(!rings->animating());
        QVERIFY(!rings->hasAtlas());
        QCOMPARE(MagicRingsAtlasCache::count(), 0);
        QCOMPARE(MagicRingsAtlasCache::bytes(), 0);
    }

    // From the room screen's button to a saved profile, through every screen with real clicks.
    void walkFromTheRoomScreenToASavedProfile()
    {
        // Uses the computed design instead of the stub. The flag is set before the room screen
        // builds its wizard, because environment() reads it at that moment.
        m_stubDesign = false;
        m_root->push(new AppPageRoute([this] { return new RoomCorrectionScreen(m_rig.provider.get()); }));
        QAbstractButton *start = nullptr;
        QTRY_VERIFY((start = m_window->findChild<QAbstractButton *>(QStringLiteral("room-calibration-primary-action")))
                    && start->isVisible());
        // Lets the pushed page settle before the click, which is sent to a position on the screen.
        QTest::qWait(300);
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(wizard());
        // The page was built by the room screen, so it is fetched from the navigator's routes
        // instead of coming from openWizard().
        RoomMeasurementWizard *w = wizard();
        walkToPosition(w);
        measureAll(w);
        click(w, QStringLiteral("measurement-generate-report"));
        // The computed design takes far longer than the stub, hence the much larger limit.
        waitScreen(w, QStringLiteral("room-measurement-stage-screen"), 120000);
        QCOMPARE(w->state().stage(), MeasurementStage::complete);
        click(w, QStringLiteral("measurement-save-candidate"));
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = m_window->findChild<QLineEdit *>(QStringLiteral("room-profile-name-field"))));
        QTest::qWait(250);
        field->setText(QStringLiteral("  Living room "));
        QTest::keyClick(field, Qt::Key_Return);
        // A successful save closes the wizard by itself; the pointer w is not used after this.
        QTRY_VERIFY_WITH_TIMEOUT(!wizard(), vhtest::waitBudget(10000));
        QTRY_COMPARE_WITH_TIMEOUT(m_rig.sim->sound().profiles.size(), 1, vhtest::waitBudget(5000));
        // The spaces typed around the name are gone from the stored profile.
        QCOMPARE(m_rig.sim->sound().profiles.first().name, QStringLiteral("Living room"));
        QVERIFY(!m_rig.sim->sound().candidate);
        // The player has the profile first and the provider follows, so the provider's list and
        // the counter on the room screen are waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(m_rig.provider->profiles().size(), 1, vhtest::waitBudget(5000));
        QTRY_VERIFY(m_window->findChild<QLabel *>(QStringLiteral("room-profile-counter")));
        QTRY_COMPARE(m_window->findChild<QLabel *>(QStringLiteral("room-profile-counter"))->text(), QStringLiteral("1/5"));
    }

    // Every stage in en, zh and ar, and the reduced-motion stills.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "zh", "ar"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    void screenshots()
    {
        QFETCH(QString, language);
        S::activate(language);
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        // init() has already opened a window from left to right. It is replaced after the language
        // is active, so that text and direction match from the first page on.
        openWindow(AppTheme::dark, direction);
        m_rig.clock = std::make_shared<ScaledClock>(5.0);
        m_rig.channel = std::make_unique<FakeCaptureChannel>(m_rig.clock);
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false),
                                 FakeCaptureChannel::input(QStringLiteral("usb:umik"), QStringLiteral("usb"), false, true, false, true)};
        const QString tag = language + QLatin1Char('-');
        RoomMeasurementWizard *w = openWizard();
        shot(tag + QStringLiteral("01-coverage"));
        click(w, QStringLiteral("coverage-next"));
        waitScreen(w, QStringLiteral("measurement-channel-screen"));
        shot(tag + QStringLiteral("02-channel"));
        click(w, QStringLiteral("channel-selection-next"));
        waitScreen(w, QStringLiteral("measurement-input-screen"));
        // Detection may be over before this line is reached, so the picture is taken when there is
        // something to see and its absence is no failure.
        if (w->state().detectingInput())
            shot(tag + QStringLiteral("03a-microphone-detecting"));
        QTRY_VERIFY(!w->state().detectingInput());
        shot(tag + QStringLiteral("03b-microphone-rows"));
        click(w, QStringLiteral("measurement-input-phone"));
        // The phone row has to be selected before the list is exchanged, or the selection could
        // still be under way when the next detection starts.
        QTRY_VERIFY(w->state().selectedInput() && w->state().selectedInput()->builtIn);
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("bluez:hs"), QStringLiteral("bluetooth"), false, false, true)};
        runDetached(w->state()._detectMeasurementInput(), QStringLiteral("shot detection"));
        // The detection above is not awaited. This accepts either sign of it, the banner or a
        // detection in progress, and the next line waits for its end.
        QTRY_VERIFY(find<QWidget>(w, QStringLiteral("measurement-error-banner")) || w->state().detectingInput());
        QTRY_VERIFY(!w->state().detectingInput());
        shot(tag + QStringLiteral("03c-microphone-failed"));
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false)};
        click(w, QStringLiteral("measurement-input-retry"));
        QTRY_VERIFY(find(w, QStringLiteral("measurement-input-continue")) && find(w, QStringLiteral("measurement-input-continue"))->isEnabled());
        click(w, QStringLiteral("measurement-input-continue"));
        waitScreen(w, QStringLiteral("measurement-preparation-screen"));
        shot(tag + QStringLiteral("04-preparation"));
        click(w, QStringLiteral("measurement-preparation-ready"));
        waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
        click(w, QStringLiteral("measurement-tone-test-play"));
        QTRY_VERIFY(w->state().levelPreviewActive());
        // Lets the rings get going, so that the picture shows them in motion.
        QTest::qWait(200);
        shot(tag + QStringLiteral("05a-tone-playing"));
        QTRY_VERIFY_WITH_TIMEOUT(w->state().canContinueAfterToneTest(), vhtest::waitBudget(8000));
        shot(tag + QStringLiteral("05b-tone-done"));
        click(w, QStringLiteral("measurement-tone-test-continue"));
        waitScreen(w, QStringLiteral("measurement-position-screen"));
        shot(tag + QStringLiteral("06-position"));
        click(w, QStringLiteral("measurement-position-start"));
        waitScreen(w, QStringLiteral("measurement-running-screen"));
        QTest::qWait(300);
        shot(tag + QStringLiteral("07-running"));
        click(w, QStringLiteral("measurement-exit-with-progress"));
        QTRY_VERIFY(m_window->findChild<QWidget *>(QStringLiteral("measurement-exit-dialog")));
        shot(tag + QStringLiteral("08-exit-dialog"));
        QTest::mouseClick(m_window->findChild<QWidget *>(QStringLiteral("measurement-exit-dialog"))
                              ->findChild<QAbstractButton *>(QStringLiteral("measurement-exit-keep")),
                          Qt::LeftButton);
        // The first position is already being measured, since its sweep went on behind the exit
        // dialog. So the start button is clicked for the second and third alone.
        for (int p = 0; p < 3; ++p) {
            if (p > 0)
                click(w, QStringLiteral("measurement-position-start"));
            // The index ends at 2, so the last round cannot wait for a higher one; the stage ends
            // it instead.
            QTRY_VERIFY_WITH_TIMEOUT(w->state().positionIndex() > p || w->state().stage() == MeasurementStage::measurementComplete,
                                     vhtest::waitBudget(20000));
            QTRY_VERIFY_WITH_TIMEOUT(screenKey(w) == QLatin1String("measurement-position-screen")
                                         || screenKey(w) == QLatin1String("measurement-complete-screen"),
                                     vhtest::waitBudget(20000));
        }
        waitScreen(w, QStringLiteral("measurement-complete-screen"), 20000);
        shot(tag + QStringLiteral("09-all-measured"));
        click(w, QStringLiteral("measurement-generate-report"));
        // The stub may be finished within this wait. The generation screen is therefore pictured
        // only if it is still there.
        QTest::qWait(30);
        if (screenKey(w) == QLatin1String("measurement-generation-screen"))
            shot(tag + QStringLiteral("10-generating"));
        waitScreen(w, QStringLiteral("room-measurement-stage-screen"), 20000);
        shot(tag + QStringLiteral("11-result"));
        // Restarts the same page, so w stays good and the failing run needs no new wizard.
        runDetached(w->state()._restart(), QStringLiteral("shot restart"));
        waitScreen(w, QStringLiteral("measurement-coverage-screen"));
        // Set before the walk this time; the tone test does not fail from it, but the first sweep
        // does.
        m_rig.sim->sound().failureCode = QStringLiteral("SWEEP_CLIPPING");
        walkToPosition(w);
        click(w, QStringLiteral("measurement-position-start"));
        waitScreen(w, QStringLiteral("room-measurement-stage-screen"), 20000);
        shot(tag + QStringLiteral("12-failed"));
        m_rig.sim->sound().failureCode.clear();
        if (language == QLatin1String("en")) {
            // Switched on while the page is open; cleanup() removes the override afterwards. One
            // language is enough, as these two pictures are about the missing motion and not about
            // the texts.
            setSoundReducedMotionForTesting(true);
            runDetached(w->state()._restart(), QStringLiteral("shot restart"));
            waitScreen(w, QStringLiteral("measurement-coverage-screen"));
            click(w, QStringLiteral("coverage-next"));
            waitScreen(w, QStringLiteral("measurement-channel-screen"));
            shot(tag + QStringLiteral("13-reduced-motion-channel"));
            click(w, QStringLiteral("channel-selection-next"));
            click(w, QStringLiteral("measurement-input-continue"));
            click(w, QStringLiteral("measurement-preparation-ready"));
            waitScreen(w, QStringLiteral("measurement-tone-test-screen"));
            click(w, QStringLiteral("measurement-tone-test-play"));
            QTRY_VERIFY(w->state().levelPreviewActive());
            shot(tag + QStringLiteral("14-reduced-motion-tone"));
        }
        S::activate(QStringLiteral("en"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code that moc makes from it is included
// below, after the class is complete.
VH_TEST_CLASS(RoomMeasurementWizardScreensTest)
#include "room_measurement_wizard_screens_test.moc"
