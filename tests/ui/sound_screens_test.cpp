/*
 * Tests the sound screens at two levels: static text, curve and chart functions are called
 * directly with hand-made values, while page behaviour runs in a SoundRig, a real window with a
 * navigator, against one player simulator. A typical page test sets the simulator's SimSound,
 * calls settle to pull that state into the rig's provider, pushes a screen, then operates its
 * widgets and looks at the requests and the player's state. The simulator and the shared client
 * last for the whole class, so init resets the sound state, faults, request log, language and
 * direction before each run.
 */
#include "data/services/device_clients.h"
#include "device_simulator.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/sound/room_acoustics_info_dialog.h"
#include "screens/sound/room_correction_report_panel.h"
#include "screens/sound/room_correction_screen.h"
#include "screens/sound/sound_optimization_screen.h"
#include "screens/sound/tone_equalizer_screen.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/sound_processing_provider.h"
#include "providers/theme_provider.h"
#include "sim_sound_routes.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

using Json = nlohmann::ordered_json;
using devicesim::SimSound;

namespace {

// Given both to the simulator and to the shared HTTP client, which is how the screens' requests
// end up there.
const QString kHost = QStringLiteral("127.0.140.2");

// Lists the toast widgets that exist at this moment, so callers poll it instead of asking once.
QStringList toasts(QWidget *window)
{
    QStringList out;
    for (const _ToastWidget *t : window->findChildren<_ToastWidget *>())
        out << t->message();
    return out;
}

// Like toasts, a snapshot of the snack bars in the widget tree, visible or not.
QStringList snacks(QWidget *window)
{
    QStringList out;
    for (const SnackBar *b : window->findChildren<SnackBar *>())
        out << b->message();
    return out;
}

// Lets a case name just the keys it is about. Malformed JSON throws, so a typing mistake can't
// pass as an empty state.
SoundProcessingState stateOf(const char *json) { return SoundProcessingState::fromJson(Json::parse(json)); }

QString shotDir()
{
    // Without a known binary directory the pictures go below the system's temporary directory.
    const QString dir = QDir(vhtest::binaryDir().isEmpty() ? QDir::tempPath() : vhtest::binaryDir()).filePath(QStringLiteral("screenshots/sound"));
    QDir().mkpath(dir);
    return dir;
}

// A window with the theme and the sound state published, a root navigator and a caller page.
struct SoundRig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    // Each rig has its own provider and so its own adopted state, but all of them talk through the
    // one shared client. A new rig knows nothing of the player until settle is called.
    SoundProcessingProvider provider{DeviceClients::instance().soundProcessing()};
    Navigator *root = nullptr;
    // Becomes null by itself if the navigator deletes the page, so a test can't be left with a
    // dangling caller.
    QPointer<QWidget> caller;

    explicit SoundRig(AppTheme t = AppTheme::dark, QSize size = QSize(402, 820))
    {
        theme.setTheme(t);
        // Both are published before the first page is pushed, so a page can find them from the
        // moment it is built.
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), &provider);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // caller is set when the route builds its page, which need not be during push; the
        // constructor therefore ends by waiting for it to be visible.
        root->push(new AppPageRoute([this] {
            auto *page = new QWidget;
            caller = page;
            return page;
        }));
        window->show();
        // These check macros leave just the function they stand in. In the constructor, as in
        // push, shot and settle, a failure is recorded but the calling test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(caller && caller->isVisible());
    }
    // Gives null both when there is no route and when the top page is of another type, so it can
    // be polled until the expected screen arrives. T needs Q_OBJECT for the cast.
    template <typename T>
    T *top() const
    {
        Route *route = root->currentRoute();
        return route ? qobject_cast<T *>(route->page()) : nullptr;
    }
    void push(std::function<QWidget *()> page)
    {
        // The depth is read first because the new page may appear later; waiting for one more
        // route works from any depth.
        const int depth = int(root->routes().size());
        root->push(new AppPageRoute(std::move(page)));
        QTRY_COMPARE(int(root->routes().size()), depth + 1);
        // Leaves time for the opening transition, since the navigator does not take another push
        // while it is locked.
        QTest::qWait(400);
    }
    void shot(const QString &name)
    {
        // Gives transitions and late layout time to finish, so the picture shows the page at rest.
        QTest::qWait(350);
        QVERIFY(vhtest::saveShot(window->grab().toImage(), QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
    }
};

} // namespace

// The sound screens against the simulator: the entry check, the status line, the equaliser's
// writes, the room profiles, the report charts and the room-acoustics dialog.
class SoundScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    SimSound &sound() { return m_sim->sound(); }

    // Two profiles, with the first selected and correction on. The tests refer to them by the ids
    // LF3-1 and LF3-2, so the order of the two adds matters.
    void seedProfiles()
    {
        sound().addProfile(QStringLiteral("Living room"));
        SimSound::Profile &chair = sound().addProfile(QStringLiteral("Listening chair"));
        // The report carries the id of its own profile, which lets a test tell whose report the
        // provider holds after a switch.
        chair.report = devicesim::simRoomReport(chair.profileId, 24, true, 5);
        sound().selectedProfileId = sound().profiles.first().profileId;
        sound().roomEnabled = true;
    }

    // Brings the provider up to date with the simulator: the status first, then the report.
    // Changes made straight to sound() reach a screen this way without waiting for its refresh
    // timer.
    void settle(SoundRig &rig)
    {
        bool done = false;
        // body has to be a named local: a coroutine made from a lambda reads its captures through
        // the lambda object, and a temporary would be gone after the first suspension.
        auto body = [&]() -> QCoro::Task<> {
            co_await rig.provider.refresh();
            co_await rig.provider.refreshRoomCorrectionReport();
            done = true;
        };
        auto task = body();
        // The wait also runs the event loop the replies need. done says that both calls have
        // returned, not that they succeeded.
        QTRY_VERIFY_WITH_TIMEOUT(done, vhtest::waitBudget(3000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The client is pointed at the simulator after it has started, so there is a listener for
        // the first request.
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Lounge")));
        // With reduced motion the checks depend less on animation timing.
        setSoundReducedMotionForTesting(true);
    }

    void cleanupTestCase()
    {
        // This setting and the client's device live outside the test object, so both are put back.
        // The client lets go of the device before the simulator is destroyed.
        setSoundReducedMotionForTesting(std::nullopt);
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // Qt Test calls this before each test function and again before each data row, so a row can't
    // inherit the faults or sound state of the one before.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // Assigns through the reference, replacing the simulator's whole sound state with
        // defaults, profiles and pending refusals included.
        sound() = SimSound();
        // Some tests switch to Chinese or Arabic and right-to-left layout; resetting here covers
        // them even when they stop early.
        S::activate(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The rows fix an order for the line: a running measurement, then bypass 3 or 4, then the
    // active features, then the plain description. The title is separate and depends on whether a
    // feature is active.
    void statusLine_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        const S &s = S::of();
        // Three facts compete: the line takes the measurement although bypass 4 is set too, and
        // the title is the active one because of the equaliser.
        QTest::newRow("measurement beats bypass 4") << R"({"roomMeasurementActive":true,"bypassReason":4,"toneEqActive":true})"
                                                    << s.soundProcessingActive() << s.roomMeasurementBypass();
        QTest::newRow("bypass 3 with the equaliser active") << R"({"bypassReason":3,"toneEqActive":true})" << s.soundProcessingActive()
                                                            << s.soundFormatBypass();
        // With no feature active the title is the transparent one, yet the line still explains the
        // bypass.
        QTest::newRow("high rate") << R"({"bypassReason":4})" << s.soundProcessingTransparent() << s.soundHighSampleRateBypass();
        QTest::newRow("equaliser alone") << R"({"toneEqActive":true})" << s.soundProcessingActive()
                                         << s.soundProcessingApplying(s.toneEqualizer());
        // Room correction is named first although the JSON lists the equaliser first; the order
        // belongs to the text, not to the input.
        QTest::newRow("both") << R"({"toneEqActive":true,"roomCorrectionActive":true})" << s.soundProcessingActive()
                              << s.soundProcessingApplying(s.roomCorrection() + QStringLiteral(" · ") + s.toneEqualizer());
        // Bypass value 2 has no line of its own here, so the text falls through to the general
        // description.
        QTest::newRow("transparent, other bypass value") << R"({"bypassReason":2})" << s.soundProcessingTransparent()
                                                         << s.soundProcessingTransparentDescription();
    }

    void statusLine()
    {
        QFETCH(QString, state);
        QFETCH(QString, title);
        QFETCH(QString, line);
        const SoundProcessingState st = SoundProcessingState::fromJson(Json::parse(state.toStdString()));
        QCOMPARE(SoundOptimizationScreen::titleFor(S::of(), st), title);
        QCOMPARE(SoundOptimizationScreen::statusLineFor(S::of(), st), line);
    }

    void subtitles()
    {
        const S &s = S::of();
        // These ten values are the ones the rock preset writes in toneEqualizer, so the preset is
        // recognised from the bands alone.
        QCOMPARE(SoundOptimizationScreen::toneEqSubtitleFor(s, stateOf(R"({"toneEqEnabled":true,"toneEqBands":[4,2,-2,4,-1,1,3,4,5,5]})")),
                 s.soundFeatureEnabledDetail(s.eqPresetRock()));
        // A list with a single band matches no preset and must read as custom instead of failing.
        QCOMPARE(SoundOptimizationScreen::toneEqSubtitleFor(s, stateOf(R"({"toneEqEnabled":true,"toneEqBands":[1]})")),
                 s.soundFeatureEnabledDetail(s.toneEqCustom()));
        SoundProcessingProvider provider{DeviceClients::instance().soundProcessing()};
        // The profile's name is three spaces, which counts as no name, so the card falls back to
        // the general one. The state is put in directly and needs no request.
        provider._replaceState(Json::parse(R"({"roomCorrectionEnabled":true,"roomCorrectionProfileId":"LF3-1","profiles":[{"profileId":"LF3-1","name":"   "}]})"));
        SoundOptimizationScreen screen(&provider);
        QCOMPARE(screen.roomSubtitle(), s.soundFeatureEnabledDetail(s.lowFrequencyRoomOptimization()));
        // An equal status adopted again repaints no card.
        const int builds = screen.cardRepaints();
        provider._replaceState(Json::parse(R"({"roomCorrectionEnabled":true,"roomCorrectionProfileId":"LF3-1"})"));
        // The signal is sent by hand so that the screen surely hears of the status. An unchanged
        // count then means it compared what it shows and found nothing new.
        Q_EMIT provider.changed();
        QCOMPARE(screen.cardRepaints(), builds);
    }

    void entryCheck()
    {
        SoundRig rig;
        // open returns before the player has answered, so the tasks are kept here for the rest of
        // the function.
        std::vector<QCoro::Task<>> running;
        auto open = [&] { running.push_back(SoundOptimizationScreen::openIfSupported(rig.caller)); };
        // An old firmware: the toast, no page.
        sound().supported = false;
        open();
        QTRY_VERIFY_WITH_TIMEOUT(toasts(rig.window.get()).contains(S::of().soundProcessingUnavailableOnDevice()), vhtest::waitBudget(3000));
        // One route is the caller page alone, so nothing was pushed.
        QCOMPARE(rig.root->routes().size(), 1);

        // The caller leaves before the answer: nothing at all.
        sound().supported = true;
        // The delayed answer leaves time to hide the caller while the check is still waiting. The
        // wait below is longer than the delay, so the answer has arrived by the time the routes
        // are counted.
        m_sim->setFault(QStringLiteral("/settings/sound-processing/status"), devicesim::Fault::delayedHead(300));
        QPointer<QWidget> caller = rig.caller;
        open();
        caller->hide();
        QTest::qWait(vhtest::waitBudget(700));
        QCOMPARE(rig.root->routes().size(), 1);
        // Shown again before the last case, which needs a caller that is still there when the
        // answer comes.
        caller->show();
        m_sim->http().clearFaults();

        // Supported: the page opens, and its timer refreshes while a page is pushed above it.
        open();
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<SoundOptimizationScreen>(), vhtest::waitBudget(3000));
        SoundOptimizationScreen *screen = rig.top<SoundOptimizationScreen>();
        QTRY_VERIFY(screen->refreshTimer()->isActive());
        // The short interval lets several refreshes happen within the waits below.
        screen->refreshTimer()->setInterval(50);
        // The navigator takes the next push once the opening transition is over.
        QTRY_VERIFY(!AppNavigator::isTransitionLocked(rig.root));
        screen->toneCard()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.top<ToneEqualizerScreen>(), vhtest::waitBudget(3000));
        // More than before + 1 asks for at least two new requests. One could have been on its way
        // when the page above opened; the second must come from the timer still running.
        const qsizetype before = m_sim->requests(QStringLiteral("/settings/sound-processing/status")).size();
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests(QStringLiteral("/settings/sound-processing/status")).size() > before + 1, vhtest::waitBudget(3000));
        rig.root->pop();
        QTest::qWait(400);
        rig.root->pop();
        QTRY_COMPARE(rig.root->routes().size(), 1);
        // Gives a request already sent time to be logged before the count is taken. The 300 ms
        // after that would hold about six ticks of 50 ms, so an equal count means the timer has
        // stopped.
        QTest::qWait(300);
        const qsizetype closed = m_sim->requests(QStringLiteral("/settings/sound-processing/status")).size();
        QTest::qWait(300);
        QCOMPARE(m_sim->requests(QStringLiteral("/settings/sound-processing/status")).size(), closed);
    }

    void toneEqualizer()
    {
        // Room correction starts selected and on, because the first step checks that the equaliser
        // takes over from it.
        sound().addProfile(QStringLiteral("Den"));
        sound().selectedProfileId = sound().profiles.first().profileId;
        sound().roomEnabled = true;
        SoundRig rig;
        // Settled before the push, so the screen opens on the player's real state and not on an
        // empty one.
        settle(rig);
        rig.push([&] { return new ToneEqualizerScreen(&rig.provider); });
        auto *eq = rig.top<ToneEqualizerScreen>();
        QVERIFY(eq);
        QVERIFY(!eq->adjustmentsEnabled());
        // The switch takes over from room correction and says so.
        eq->enableSwitch()->click();
        QTRY_VERIFY_WITH_TIMEOUT(snacks(rig.window.get()).contains(S::of().toneEqModeSwitched()), vhtest::waitBudget(3000));
        QVERIFY(sound().eqEnabled);
        QVERIFY(!sound().roomEnabled);

        // Bass then rock before the answer: two writes in order; the second is the one adopted.
        m_sim->http().clearRequests();
        // No limit is set on this fault, so both writes are slow. The two clicks come without the
        // event loop running between them, which puts the second before the first answer.
        m_sim->setFault(QStringLiteral("/settings/sound-processing/eq"), devicesim::Fault::delayedHead(150));
        eq->presetChip(1)->click();
        eq->presetChip(3)->click();
        QTRY_COMPARE_WITH_TIMEOUT(eq->commitsInFlight(), 0, vhtest::waitBudget(3000));
        const auto writes = m_sim->requests(QStringLiteral("/settings/sound-processing/eq"));
        QCOMPARE(writes.size(), 2);
        // The first band tells the writes apart: 6 is chip 1, bass, and 4 is chip 3, rock.
        QCOMPARE(Json::parse(writes.at(0).body.toStdString()).at("bands").at(0).get<int>(), 6);
        QCOMPARE(Json::parse(writes.at(1).body.toStdString()).at("bands").at(0).get<int>(), 4);
        QCOMPARE(eq->selectedPresetId(), std::optional<QString>(QStringLiteral("rock")));
        QCOMPARE(sound().bands, (QList<int>{4, 2, -2, 4, -1, 1, 3, 4, 5, 5}));
        m_sim->http().clearFaults();

        // A dragged slider sends once, on release; a slider reaching a preset clears it until confirmed.
        m_sim->http().clearRequests();
        QSlider *band = eq->bandSlider(0);
        // Marking the slider as held makes the two value changes count as a drag, so 5 and 6 must
        // not be sent while it is down.
        band->setSliderDown(true);
        band->setValue(5);
        band->setValue(6);
        QVERIFY(!eq->selectedPresetId());
        QTest::qWait(100);
        QCOMPARE(m_sim->requests(QStringLiteral("/settings/sound-processing/eq")).size(), 0);
        band->setSliderDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requests(QStringLiteral("/settings/sound-processing/eq")).size(), 1, vhtest::waitBudget(3000));
        // A step is 5/12 of a unit, so the released value 6 reads 2.5.
        QCOMPARE(eq->bandValueLabel(0)->text(), QStringLiteral("2.5"));

        // Wheel steps commit once, after the last one.
        m_sim->http().clearRequests();
        band->setFocus();
        // Key presses change the value without holding the slider, as the wheel does. Three steps
        // down from 6 end at 3, the value the one write must carry.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(band, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requests(QStringLiteral("/settings/sound-processing/eq")).size(), 1, vhtest::waitBudget(3000));
        // Waits beyond the commit delay, so a second write that was merely late would be counted.
        QTest::qWait(ToneEqualizerScreen::kWheelCommitDelayMs + 200);
        QCOMPARE(m_sim->requests(QStringLiteral("/settings/sound-processing/eq")).size(), 1);
        QCOMPARE(sound().bands.first(), 3);

        // Steps taken while a write is on its way stay on the slider and go out after it.
        m_sim->http().clearRequests();
        devicesim::Fault slowWrite = devicesim::Fault::delayedHead(200);
        // Only the first write is slowed; the one that follows goes through normally.
        slowWrite.remaining = 1;
        m_sim->setFault(QStringLiteral("/settings/sound-processing/eq"), slowWrite);
        // The release sends 5, then two key steps bring the slider to 4 and 3 while that write is
        // unanswered. The second write carries 3.
        band->setSliderDown(true);
        band->setValue(5);
        band->setSliderDown(false);
        QTest::keyClick(band, Qt::Key_Down);
        QTest::keyClick(band, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->requests(QStringLiteral("/settings/sound-processing/eq")).size(), 2, vhtest::waitBudget(3000));
        QTRY_COMPARE_WITH_TIMEOUT(sound().bands.first(), 3, vhtest::waitBudget(3000));
        QTRY_COMPARE_WITH_TIMEOUT(eq->commitsInFlight(), 0, vhtest::waitBudget(3000));
        // The late answer to the first write confirmed 5, and must not have pulled the slider back
        // from 3.
        QCOMPARE(band->value(), 3);

        // A change on the player shows up when idle; a DSD bypass locks sliders but not the switch.
        sound().bands = QList<int>{0, 0, 0, 0, 0, 0, -3, -3, -3, -4};
        sound().bypassReason = 3;
        settle(rig);
        QCOMPARE(eq->bands(), sound().bands);
        QCOMPARE(eq->selectedPresetId(), std::optional<QString>(QStringLiteral("classical")));
        QVERIFY(!eq->bandSlider(0)->isEnabled());
        QVERIFY(!eq->presetChip(0)->isEnabled());
        QVERIFY(eq->enableSwitch()->isEnabled());

        // A refused write restores the confirmed state and says so.
        sound().bypassReason = 0;
        settle(rig);
        sound().refuseNext << QStringLiteral("/eq");
        eq->presetChip(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(snacks(rig.window.get()).contains(S::of().soundProcessingSaveFailed()), vhtest::waitBudget(3000));
        // The refused write left the player on the classical values, so equality shows that the
        // bass bands, shown early, were taken back.
        QCOMPARE(eq->bands(), sound().bands);
    }

    void presetRevealAndValueLabels()
    {
        // Twelve steps make 5.0, so -5 gives -5 × 5 / 12 = -2.083, shown with one decimal as -2.1.
        QCOMPARE(ToneEqualizerScreen::bandValueText(12), QStringLiteral("5.0"));
        QCOMPARE(ToneEqualizerScreen::bandValueText(-5), QStringLiteral("-2.1"));
        sound().eqEnabled = true;
        // The classical preset, which lies far enough along the narrow row that revealing it
        // scrolls to the end.
        sound().bands = QList<int>{0, 0, 0, 0, 0, 0, -3, -3, -3, -4};
        SoundRig rig;
        settle(rig);
        rig.push([&] { return new ToneEqualizerScreen(&rig.provider); });
        auto *eq = rig.top<ToneEqualizerScreen>();
        QScrollBar *bar = eq->presetRow()->horizontalScrollBar();
        // Waits for the layout first: while the maximum is still 0, the comparison below would
        // hold without any scrolling.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // In a desktop window the row has room for every preset: none scrolls out of sight or
        // is cut at the row's edge, in any language.
        for (const char *language : {"en", "zh", "ar"}) {
            // The language is active before the rig is built, so the chips get their width from
            // its texts.
            QVERIFY(S::activate(QString::fromLatin1(language)));
            SoundRig wide(AppTheme::blue, QSize(1280, 720));
            settle(wide);
            wide.push([&] { return new ToneEqualizerScreen(&wide.provider); });
            auto *desk = wide.top<ToneEqualizerScreen>();
            QScrollArea *row = desk->presetRow();
            // The first condition rules out a viewport not laid out yet; the second says the whole
            // row fits in it.
            QTRY_VERIFY(row->viewport()->width() >= 600 && row->widget()->width() <= row->viewport()->width());
            QCOMPARE(row->horizontalScrollBar()->value(), 0);
            for (int i = 0; i < 10; ++i) {
                // Each chip's rectangle is moved into viewport coordinates. contains asks for the
                // full rectangle, so a chip cut at the edge fails just like a hidden one.
                const QRect chip(desk->presetChip(i)->mapTo(row->viewport(), QPoint(0, 0)), desk->presetChip(i)->size());
                QVERIFY2(row->viewport()->rect().contains(chip), qPrintable(QString::fromLatin1(language) + QString::number(i)));
            }
        }
        QVERIFY(S::activate(QStringLiteral("en")));
    }

    void roomProfiles()
    {
        seedProfiles();
        SoundRig rig;
        settle(rig);
        rig.push([&] { return new RoomCorrectionScreen(&rig.provider); });
        auto *room = rig.top<RoomCorrectionScreen>();
        QVERIFY(room);
        QTRY_VERIFY(room->findChild<QWidget *>(QStringLiteral("room-current-profile")));
        // The first number is the count of profiles: two are seeded here, and the deletion at the
        // end must bring it to 1.
        QCOMPARE(room->findChild<QLabel *>(QStringLiteral("room-profile-counter"))->text(), QStringLiteral("2/5"));

        // Select the second profile: the player switches and the report follows.
        auto *tile = room->findChild<QAbstractButton *>(QStringLiteral("room-profile-LF3-2"));
        QVERIFY(tile);
        tile->click();
        QTRY_COMPARE_WITH_TIMEOUT(sound().selectedProfileId, QStringLiteral("LF3-2"), vhtest::waitBudget(3000));
        // The player's switch is not enough: the provider must also have fetched a report again,
        // and the id in it shows that it belongs to the new profile.
        QTRY_VERIFY_WITH_TIMEOUT(rig.provider.report() && rig.provider.report()->profileId == QStringLiteral("LF3-2"), vhtest::waitBudget(3000));

        // Rename through the sheets: an unchanged name sends nothing, a new one renames.
        auto rename = [&](const QString &text) {
            // Looked up on each call, because the list may have rebuilt its tiles after the
            // previous rename.
            auto *more = room->findChild<QAbstractButton *>(QStringLiteral("manage-LF3-1"));
            QVERIFY(more);
            more->click();
            QAbstractButton *action = nullptr;
            // The assignment inside the polled condition keeps the pointer found by the successful
            // try. The same form is used for the field and for the delete buttons.
            QTRY_VERIFY((action = rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-action-rename"))));
            // A found button may still be moving in with its sheet, so the click waits for the
            // opening to end.
            QTest::qWait(300);
            action->click();
            QLineEdit *field = nullptr;
            QTRY_VERIFY((field = rig.window->findChild<QLineEdit *>(QStringLiteral("room-profile-rename-field"))));
            QTest::qWait(300);
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
            // The sheet has to close in both cases, whether or not a request was sent.
            QTRY_VERIFY(!rig.window->findChild<QLineEdit *>(QStringLiteral("room-profile-rename-field")));
            QTest::qWait(300);
        };
        // The spaces are trimmed, which leaves the current name. The wait at the end of rename
        // gives an unwanted request time to show up before the count of 0 is checked.
        rename(QStringLiteral("  Living room  "));
        QCOMPARE(m_sim->requests(QStringLiteral("/settings/sound-processing/profile/rename")).size(), 0);
        rename(QStringLiteral("Sofa"));
        QTRY_COMPARE_WITH_TIMEOUT(sound().profiles.first().name, QStringLiteral("Sofa"), vhtest::waitBudget(3000));
        // The player's list shows the result; the body shows that the new name itself was what the
        // app sent.
        QCOMPARE(QString::fromStdString(Json::parse(m_sim->requests(QStringLiteral("/settings/sound-processing/profile/rename")).last().body.toStdString()).at("name").get<std::string>()),
                 QStringLiteral("Sofa"));

        // Delete through its confirmation.
        room->findChild<QAbstractButton *>(QStringLiteral("manage-LF3-1"))->click();
        QAbstractButton *del = nullptr;
        QTRY_VERIFY((del = rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-action-delete"))));
        QTest::qWait(300);
        del->click();
        QAbstractButton *confirm = nullptr;
        QTRY_VERIFY((confirm = rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-delete-confirm"))));
        QTest::qWait(300);
        confirm->click();
        QTRY_COMPARE_WITH_TIMEOUT(sound().profiles.size(), 1, vhtest::waitBudget(3000));
        QTRY_COMPARE(room->findChild<QLabel *>(QStringLiteral("room-profile-counter"))->text(), QStringLiteral("1/5"));
    }

    void roomDerivedValues()
    {
        const S &s = S::of();
        // The en dash between the two ends of a frequency range, as opposed to a hyphen.
        const QString dash(QChar(0x2013));
        const auto lf4 = stateOf(R"({"roomCorrectionProfileId":"LF4-1","roomCorrectionTapCount":4096,"roomCorrectionSampleRate":44100})");
        // With neither a report nor a profile to give a range, an LF4 profile with 4096 taps falls
        // back to 40 to 500 Hz.
        QCOMPARE(RoomCorrectionScreen::bandText(s, lf4, std::nullopt, std::nullopt), QStringLiteral("40") + dash + QStringLiteral("500 Hz"));
        RoomCorrectionProfileSummary own;
        own.correctionStartHz = 30;
        own.correctionEndHz = 250;
        // The same state, but the range in the profile's own summary goes before the fallback.
        QCOMPARE(RoomCorrectionScreen::bandText(s, lf4, std::nullopt, own), QStringLiteral("30") + dash + QStringLiteral("250 Hz"));
        // An LF3 id with no range of its own reads as a legacy profile.
        QCOMPARE(RoomCorrectionScreen::bandText(s, stateOf(R"({"roomCorrectionProfileId":"LF3-1"})"), std::nullopt, std::nullopt),
                 s.legacyRoomProfile());
        // The tap count alone is not enough: 4096 taps under an id of another form still read as
        // legacy.
        QCOMPARE(RoomCorrectionScreen::bandText(s, stateOf(R"({"roomCorrectionProfileId":"room-1","roomCorrectionTapCount":4096})"), std::nullopt,
                                                std::nullopt),
                 s.legacyRoomProfile());
        RoomCorrectionProfileSummary none;
        // 44100 is shown in whole kHz. mid also copes with an empty list, so a missing fact fails
        // the comparison instead of reading past the end.
        QCOMPARE(RoomCorrectionScreen::cardFacts(s, lf4, std::nullopt, none).mid(0, 1), QStringList{QStringLiteral("44 kHz")});
        RoomCorrectionProfileSummary undated;
        undated.measurementPointCount = 0;
        // Two separators mean three parts, so a profile without a date still keeps the part where
        // the date would be. Zero points are shown as a count too.
        QCOMPARE(RoomCorrectionScreen::tileSubtitle(s, undated).count(QStringLiteral(" · ")), 2);
        QVERIFY(RoomCorrectionScreen::tileSubtitle(s, undated).startsWith(s.roomCalibrationMultiplePoints(0)));
        QVERIFY(!RoomCorrectionScreen::isProfileView(SoundProcessingState(), {}));
    }

    void curveAverage()
    {
        RoomCorrectionCurves c;
        c.frequencyHz = {20, 40, 80};
        c.leftBeforeDb = {2, 4, 6};
        // One value short on purpose: an average can be formed only where both channels have one.
        c.rightBeforeDb = {0, 0};
        c.leftMinimumDb = {-1, -5, 0};
        c.rightMinimumDb = {-3, -2, 1};
        c.leftMaximumDb = {1, 5, 0};
        c.rightMaximumDb = {3, 2, 1};
        c.leftCorrectionDb = {-2, -4, 0};
        c.rightCorrectionDb = {0, -2, 0};
        const RoomCurveData d = roomCurveData(c, RoomReportChannel::average);
        // (2 + 0) / 2 = 1 and (4 + 0) / 2 = 2; the left channel's third value has no partner and
        // is dropped.
        QCOMPARE(d.before, (QList<double>{1, 2}));
        // The band takes the outer value of the two channels, not their mean: the lower of -1 and
        // -3 is -3, of -5 and -2 it is -5, of 0 and 1 it is 0. The maximum works the same way
        // upwards.
        QCOMPARE(d.minimum, (QList<double>{-3, -5, 0}));
        QCOMPARE(d.maximum, (QList<double>{3, 5, 1}));
        // The correction is a mean: (-2 + 0) / 2 = -1 and (-4 - 2) / 2 = -3.
        QCOMPARE(d.correction, (QList<double>{-1, -3, 0}));
        // A single channel passes through as it is, two values long, with no padding to the three
        // frequencies.
        QCOMPARE(roomCurveData(c, RoomReportChannel::right).before, c.rightBeforeDb);
    }

    // A chart picture is drawn in strips side by side; it is the picture one painter draws.
    void chartStripsMatchOnePainter_data()
    {
        // 0 picks the response chart and 1 the gain chart; the two differ in painter and in
        // height.
        QTest::addColumn<int>("chart");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("response, ratio 1") << 0 << 1.0;
        QTest::newRow("response, ratio 2") << 0 << 2.0;
        QTest::newRow("gain, ratio 2") << 1 << 2.0;
        QTest::newRow("gain, ratio 1.5") << 1 << 1.5;
    }

    void chartStripsMatchOnePainter()
    {
        QFETCH(int, chart);
        QFETCH(qreal, ratio);
        RoomCurveData d;
        for (int i = 0; i < 256; ++i) {
            const double v = 6 * std::sin(i / 9.0);
            // Spaced evenly on a logarithmic scale, from 20 Hz at i = 0 to 20 × 50 = 1000 Hz at i
            // = 255.
            d.frequencies << 20.0 * std::pow(50.0, i / 255.0);
            d.before << v;
            d.predicted << v + 1;
            d.minimum << v - 2.5;
            d.maximum << v + 2.5;
            // Never above zero; the deepest point is close to -6 / 2.5 = -2.4.
            d.correction << -std::abs(v) / 2.5;
        }
        const RoomChartPainter painter = chart == 0 ? &paintAcousticResponse : &paintCorrectionGain;
        const QSize size(680, chart == 0 ? 218 : 132);
        const QColor grid = QColor::fromRgba(0x19FFFFFF), label(255, 255, 255, 180);
        const QFont font = QApplication::font();
        const QImage strips = renderRoomChart(painter, size, ratio, font, 96, d, grid, label);
        // The image is sized in device pixels and told its ratio, so the painter still works in
        // logical units: 680 × 132 at 1.5 becomes 1020 × 198 pixels.
        QImage whole((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        // A font given in points takes its pixel size from the image's resolution. This must match
        // the 96 passed to renderRoomChart, or the labels would differ in size.
        whole.setDotsPerMeterX(qRound(96 / 0.0254));
        whole.setDotsPerMeterY(qRound(96 / 0.0254));
        whole.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image's lines are read.
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(font);
            painter(p, QSizeF(size), d, grid, label);
        }
        // The byte loop takes its bounds from one image and reads both, so equal sizes have to be
        // established first.
        QCOMPARE(strips.size(), whole.size());
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            const uchar *a = strips.constScanLine(y);
            const uchar *b = whole.constScanLine(y);
            for (qsizetype x = 0; x < whole.bytesPerLine(); ++x)
                worst = std::max(worst, std::abs(int(a[x]) - int(b[x])));
        }
        // One step in a colour byte is allowed for rounding. A seam or a shifted label would
        // differ by far more, and the message gives the worst difference found.
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    }

    // A chart on the screen paints the picture it keeps while nothing it shows changes, and a new
    // one once the channel, its size, the theme or its font does: what it paints is the picture
    // drawn afresh for what it shows then, and differs from what it painted before the change.
    void chartKeepsItsPictureUntilAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("channel") << "channel";
        QTest::newRow("size") << "size";
        QTest::newRow("theme") << "theme";
        QTest::newRow("font") << "font";
    }

    void chartKeepsItsPictureUntilAChange()
    {
        QFETCH(QString, change);
        RoomCorrectionReport report;
        for (int i = 0; i < 128; ++i) {
            const double v = 6 * std::sin(i / 9.0);
            report.curves.frequencyHz << 20.0 * std::pow(50.0, i / 127.0);
            report.curves.leftBeforeDb << v;
            // Right is the mirror of left, and its correction is half as deep, so switching the
            // channel visibly changes both charts.
            report.curves.rightBeforeDb << -v;
            report.curves.leftPredictedDb << v / 2;
            report.curves.rightPredictedDb << -v / 2;
            report.curves.leftMinimumDb << v - 2;
            report.curves.rightMinimumDb << -v - 2;
            report.curves.leftMaximumDb << v + 2;
            report.curves.rightMaximumDb << -v + 2;
            report.curves.leftCorrectionDb << -std::abs(v) / 2;
            report.curves.rightCorrectionDb << -std::abs(v) / 4;
        }
        ThemeProvider theme;
        theme.setTheme(AppTheme::dark);
        QWidget window;
        AppScope::publish(&window, &theme);
        auto *column = new QVBoxLayout(&window);
        auto *panel = new RoomCorrectionReportPanel(report, &window);
        column->addWidget(panel);
        window.resize(712, panel->sizeHint().height() + 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both charts live in one window and each change is made once per chart, so the second
        // chart starts from what the first left behind.
        for (const char *name : {"room-report-response-chart", "room-report-gain-chart"}) {
            auto *chart = panel->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(chart);
            const RoomChartPainter painter = chart->objectName().contains(QLatin1String("response")) ? &paintAcousticResponse : &paintCorrectionGain;
            // Renders the widget with no flags, so neither the window's background nor child
            // widgets get into the picture: what is left is what the chart paints itself.
            const auto painted = [chart] {
                const qreal ratio = chart->devicePixelRatioF();
                QImage image((QSizeF(chart->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::transparent);
                chart->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
                return image;
            };
            // Draws the expected picture from what the chart should show now, reading theme,
            // channel, size, font and resolution at each call. The colours repeat the panel's own,
            // so a change to those has to be made here too.
            const auto fresh = [&] {
                const bool white = theme.theme() == AppTheme::white;
                QColor label = white ? QColor(0, 0, 0) : QColor(255, 255, 255);
                label.setAlphaF(white ? 0.54 : 0.70);
                return renderRoomChart(painter, chart->size(), chart->devicePixelRatioF(), chart->font(), chart->logicalDpiY(),
                                       roomCurveData(report.curves, panel->channel()),
                                       white ? QColor::fromRgba(0x19000000) : QColor::fromRgba(0x19FFFFFF), label);
            };
            const QImage before = painted();
            // The starting picture is checked first, so that a later mismatch can be put down to
            // the change.
            QCOMPARE(before, fresh());
            // Each change is relative to the current state: for the second chart it flips the
            // channel, theme or weight back, or takes off another 60 pixels, and so is still a
            // real change.
            if (change == QLatin1String("channel")) {
                panel->setChannel(panel->channel() == RoomReportChannel::left ? RoomReportChannel::right : RoomReportChannel::left);
            } else if (change == QLatin1String("size")) {
                const int width = chart->width();
                window.resize(window.width() - 60, window.height());
                // The layout passes the new width on later, so the chart is not painted until it
                // has arrived.
                QTRY_COMPARE(chart->width(), width - 60);
            } else if (change == QLatin1String("theme")) {
                theme.setTheme(theme.theme() == AppTheme::white ? AppTheme::dark : AppTheme::white);
            } else if (change == QLatin1String("font")) {
                QFont font = chart->font();
                font.setBold(!font.bold());
                chart->setFont(font);
            }
            const QImage after = painted();
            QCOMPARE(after, fresh());
            // Without the inequality, a change that altered nothing visible would pass. In the
            // unchanged case a further paint must give the same picture again.
            if (change != QLatin1String("nothing"))
                QVERIFY(after != before);
            else
                QCOMPARE(painted(), before);
        }
    }

    void chartPixels()
    {
        // Response: +15 dB lies on the top edge; the 40-300 Hz band is tinted.
        RoomCurveData d;
        // The ends lie outside the drawn 20 to 1000 Hz, so the flat curve crosses the whole plot.
        d.frequencies = {10, 2000};
        d.before = {15, 15};
        d.minimum = {15, 15};
        d.maximum = {15, 15};
        QImage image(400, 218, QImage::Format_ARGB32);
        // On black, a colour channel above zero comes from something that was painted.
        image.fill(Qt::black);
        {
            QPainter p(&image);
            // Grid and labels are fully transparent, which leaves the curves and the tint as the
            // things the pixels can show.
            paintAcousticResponse(p, image.size(), d, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0));
        }
        const double left = 31, right = 392, bottom = 218 - 25;
        // The chart's logarithmic axis: 20 Hz falls on 31 and 1000 Hz on 392. 100 Hz gives 31 +
        // 361 × ln 5 / ln 50, about 179, inside the tinted band; 700 Hz gives about 359, outside
        // it. The margins used here must follow the painter's.
        const auto x = [&](double f) { return int(left + (right - left) * std::log(f / 20.0) / std::log(50.0)); };
        QVERIFY(qBlue(image.pixel(x(100), 100)) > 5);
        QCOMPARE(qBlue(image.pixel(x(700), 100)), 0);
        // Red close to the top edge and hardly any at y = 30 shows that the curve lies at the top
        // and is not spread down the plot.
        QVERIFY(qRed(image.pixel(200, 8)) > 60);
        QVERIFY(qRed(image.pixel(200, 30)) < 30);
        Q_UNUSED(bottom);

        // Gain: +1 dB on the 0 dB line, -9 dB on the bottom line.
        RoomCurveData g;
        g.frequencies = {20, 1000};
        // Above the chart's top value, so it must be held at the upper line instead of being drawn
        // outside the plot.
        g.correction = {1, 1};
        QImage gain(400, 132, QImage::Format_ARGB32);
        gain.fill(Qt::black);
        {
            QPainter p(&gain);
            paintCorrectionGain(p, gain.size(), g, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0));
        }
        QVERIFY(qBlue(gain.pixel(200, 7)) > 100);
        // The image is painted black again and reused, so the next check sees this curve alone.
        g.correction = {-9, -9};
        gain.fill(Qt::black);
        {
            QPainter p(&gain);
            paintCorrectionGain(p, gain.size(), g, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0));
        }
        // 132 - 24 - 1 = 107, the last pixel row above the strip below the plot: a value lower
        // than the scale is held at its bottom line.
        QVERIFY(qBlue(gain.pixel(200, 132 - 24 - 1)) > 100);
    }

    void reportTexts()
    {
        const S &s = S::of();
        RoomCorrectionReport r;
        r.preampMillibels = -350;
        r.tapCount = 4096;
        r.leftSnrDb = 18.26;
        r.rightSnrDb = 20;
        // A hundred millibels make one decibel, so -350 reads -3.5.
        QCOMPARE(RoomCorrectionReportPanel::safetyText(r), QStringLiteral("4096 taps · -3.5 dB"));
        // One decimal in both: 18.26 is rounded to 18.3 and a whole 20 keeps its zero.
        QCOMPARE(RoomCorrectionReportPanel::qualityText(r), QStringLiteral("L 18.3 · R 20.0 dB"));
        r.inputCalibrated = true;
        r.calibrationSerial = QStringLiteral("7103946");
        r.calibrationOrientation = QStringLiteral("0_degree");
        // The stored orientation 0_degree is turned into a degree sign for the reader.
        QCOMPARE(RoomCorrectionReportPanel::inputText(s, r), s.roomReportCalibratedInputDetail(QStringLiteral("UMIK-1"), r.calibrationSerial, QStringLiteral("0°")));
        r.inputCalibrated = false;
        r.sampleRate = 96000;
        r.measurementPointCount = 1;
        // The summary keeps one decimal for the rate, unlike the profile card, which shows whole
        // kHz.
        QVERIFY(RoomAcousticsInfoDialog::summaryFor(s, r).contains(QStringLiteral("96.0 kHz")));
        QVERIFY(RoomAcousticsInfoDialog::summaryFor(s, r).contains(s.measurementSystemInputUncalibrated()));
        QVERIFY(RoomAcousticsInfoDialog::summaryFor(s, r).contains(QStringLiteral("1 positions")));
        QCOMPARE(RoomAcousticsInfoDialog::summaryFor(s, std::nullopt), s.roomAcousticsInfoNoReport());
    }

    void dialogStaysOpenAndCapsItsHeight()
    {
        // A low window, so that the dialog's text can't fit and the height cap has to act.
        SoundRig rig(AppTheme::dark, QSize(402, 500));
        showRoomAcousticsInfoDialog(rig.caller, std::nullopt);
        RoomAcousticsInfoDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = rig.window->findChild<RoomAcousticsInfoDialog *>()));
        QTest::qWait(300);
        // At most 450 of the window's 500 pixels; the rest of the text is reached through the
        // scroll bar.
        QVERIFY(dialog->height() <= 450);
        QVERIFY(dialog->body()->verticalScrollBar()->isVisible());
        // Takes whatever widget covers the corner point and makes sure it isn't part of the
        // dialog, so the click really lands outside.
        QWidget *outside = rig.window->childAt(3, 3);
        QVERIFY(outside && !dialog->isAncestorOf(outside));
        QTest::mouseClick(outside, Qt::LeftButton, {}, outside->mapFrom(rig.window.get(), QPoint(3, 3)));
        QTest::qWait(300);
        // The outside click must leave the dialog open. Escape is the way out tested below.
        QVERIFY(rig.window->findChild<RoomAcousticsInfoDialog *>());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!rig.window->findChild<RoomAcousticsInfoDialog *>());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        // The theme travels as a number and is cast back in the test; the same number goes into
        // the file names.
        QTest::addColumn<int>("theme");
        QTest::newRow("en dark") << "en" << int(AppTheme::dark);
        QTest::newRow("en blue") << "en" << int(AppTheme::blue);
        QTest::newRow("en white") << "en" << int(AppTheme::white);
        QTest::newRow("zh dark") << "zh" << int(AppTheme::dark);
        QTest::newRow("ar dark") << "ar" << int(AppTheme::dark);
    }

    // Saves pictures for people to look at; none is compared with a stored one. The checks along
    // the way make sure the wanted page or sheet is there before it is grabbed.
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        S::activate(language);
        // The direction is set before any widget is built, so the pages are laid out in it from
        // the start.
        QGuiApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        const QString tag = language + QLatin1Char('-') + QString::number(theme) + QLatin1Char('-');
        // Quiet room view first, with no profiles.
        {
            // This rig has its own scope, so its window is gone before the profiles are added and
            // the next one opens.
            SoundRig rig{AppTheme(theme)};
            settle(rig);
            rig.push([&] { return new SoundOptimizationScreen(&rig.provider); });
            rig.shot(tag + QStringLiteral("sound-transparent"));
            rig.push([&] { return new RoomCorrectionScreen(&rig.provider); });
            rig.shot(tag + QStringLiteral("room-quiet"));
        }
        seedProfiles();
        sound().bands = QList<int>{4, 2, -2, 4, -1, 1, 3, 4, 5, 5};
        SoundRig rig{AppTheme(theme)};
        settle(rig);
        rig.push([&] { return new SoundOptimizationScreen(&rig.provider); });
        rig.shot(tag + QStringLiteral("sound-active"));
        // Changed on the player and then settled, so the page that is already open redraws with
        // the bypass. The same two steps take it away again.
        sound().bypassReason = 4;
        settle(rig);
        rig.shot(tag + QStringLiteral("sound-bypassed"));
        sound().bypassReason = 0;
        settle(rig);
        rig.push([&] { return new ToneEqualizerScreen(&rig.provider); });
        rig.shot(tag + QStringLiteral("tone-eq"));
        // The equaliser is closed first, so the room page lies directly on the sound page.
        rig.root->pop();
        QTest::qWait(400);
        rig.push([&] { return new RoomCorrectionScreen(&rig.provider); });
        auto *room = rig.top<RoomCorrectionScreen>();
        rig.shot(tag + QStringLiteral("room-profiles"));
        room->setReportExpanded(true);
        // Looked up only after the report has been expanded, and at once, so the panel has to
        // exist by the time setReportExpanded returns.
        auto *panel = room->findChild<RoomCorrectionReportPanel *>();
        QVERIFY(panel);
        room->scrollArea()->ensureWidgetVisible(panel, 0, 0);
        rig.shot(tag + QStringLiteral("room-report"));
        // Back to the top after the report picture, so the sheets are photographed over the start
        // of the page.
        room->scrollArea()->verticalScrollBar()->setValue(0);
        room->findChild<QAbstractButton *>(QStringLiteral("manage-LF3-1"))->click();
        QTRY_VERIFY(rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-action-rename")));
        rig.shot(tag + QStringLiteral("sheet-manage"));
        rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-action-rename"))->click();
        QTRY_VERIFY(rig.window->findChild<QLineEdit *>(QStringLiteral("room-profile-rename-field")));
        rig.shot(tag + QStringLiteral("sheet-rename"));
        // The sheet is a route on the root navigator, so pop closes it and leaves the room page
        // where it was. The wait lets it finish closing before the next one opens.
        rig.root->pop();
        QTest::qWait(400);
        room->findChild<QAbstractButton *>(QStringLiteral("manage-LF3-1"))->click();
        QTRY_VERIFY(rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-action-delete")));
        QTest::qWait(300);
        rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-action-delete"))->click();
        QTRY_VERIFY(rig.window->findChild<QAbstractButton *>(QStringLiteral("room-profile-delete-confirm")));
        rig.shot(tag + QStringLiteral("sheet-delete"));
        // The deletion is cancelled, not confirmed, so the profile and its report are still there
        // for the dialog.
        rig.root->pop();
        QTest::qWait(400);
        showRoomAcousticsInfoDialog(room, rig.provider.report());
        QTRY_VERIFY(rig.window->findChild<RoomAcousticsInfoDialog *>());
        rig.shot(tag + QStringLiteral("dialog"));
    }
};

VH_TEST_CLASS(SoundScreensTest)
#include "sound_screens_test.moc"
