/*
 * Tests what follows the sweeps: designing the correction, writing its report, staging it on the
 * simulated player as a candidate, then saving or discarding it. Most tests build a wizard state
 * with wizard(), record the positions with measureAllPositions, call _generateReport and then
 * _saveCandidate, and compare the wizard's state with what the simulator received. Tests that are
 * not about the filter design itself put a stub in its place. The rig is shared by the tests and
 * reset before each one, and m_name holds the answer the fake name prompt gives. The prompt's own
 * dialog is tested apart, in a window of its own.
 */
#include "screens/sound/room_measurement_name_prompt.h"
#include "screens/sound/room_measurement_clock.h"
#include "screens/sound/room_measurement_wizard_state.h"

#include "core/utils/coro_copy.h"
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/snack_bar.h"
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
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <atomic>

using namespace std::chrono_literals;
using namespace roommeasuretest;
using Json = nlohmann::ordered_json;
using devicesim::SimSound;

namespace {

const QString kRoomMeasurementDesignHost = QStringLiteral("127.0.171.2");
const QString kRoomMeasurementDesignPrefix = QStringLiteral("/settings/sound-processing");
// Microseconds since the Unix epoch, 2023-11-14T22:13:20.123456Z. The last three digits are not
// zero, so a loss of microsecond precision shows up in the report's creation time.
constexpr qint64 kWallMicros = 1700000000123456LL;

// A small design result of the shape the design gives, for the tests that are not about the design.
OrderedVariantMap stubResult()
{
    // The 64 taps are far fewer than the 4096 of the real design, so the two cannot be mistaken
    // for each other in a stored profile. Every curve has three points, one for each entry of the
    // frequency axis.
    const QList<double> taps(64, 0.01);
    OrderedVariantMap curves;
    for (const char *key : {"frequencyHz", "leftBeforeDb", "leftMinimumDb", "leftMaximumDb", "leftPredictedDb", "leftCorrectionDb",
                            "rightBeforeDb", "rightMinimumDb", "rightMaximumDb", "rightPredictedDb", "rightCorrectionDb"})
        curves.insert(QString::fromLatin1(key), QVariant::fromValue(QList<double>{40, 80, 120}));
    // Whether a value is an int or a double matters here: reportDocument checks that 48000 stays
    // an integer and 42.5 a float in the JSON.
    return orderedRecord({{QStringLiteral("leftTaps"), QVariant::fromValue(taps)},
                          {QStringLiteral("rightTaps"), QVariant::fromValue(taps)},
                          {QStringLiteral("sampleRate"), 48000},
                          {QStringLiteral("preampMillibels"), -350},
                          {QStringLiteral("leftSnrDb"), 42.5},
                          {QStringLiteral("rightSnrDb"), 41.0},
                          {QStringLiteral("algorithmVersion"), 3},
                          {QStringLiteral("measurementPointCount"), 3},
                          {QStringLiteral("correctionStartHz"), 40},
                          {QStringLiteral("correctionEndHz"), 300},
                          {QStringLiteral("correctionFadeOutHz"), 600},
                          {QStringLiteral("maximumOutputSampleRate"), 192000},
                          {QStringLiteral("leftStablePeakCount"), 2},
                          {QStringLiteral("rightStablePeakCount"), 1},
                          {QStringLiteral("leftReferenceGainDb"), -1.234},
                          {QStringLiteral("rightReferenceGainDb"), -0.5},
                          {QStringLiteral("worstPeakGainDb"), 2.0},
                          {QStringLiteral("correctionStrength"), 1.0},
                          {QStringLiteral("leftCorrectionPeaks"), QVariantList{QVariantMap{{QStringLiteral("frequencyHz"), 60}, {QStringLiteral("gainDb"), -6.5}}}},
                          {QStringLiteral("rightCorrectionPeaks"), QVariantList{}},
                          {QStringLiteral("curves"), QVariant::fromValue(curves)}});
}

// ordered_json iterates in the order of insertion, so the list shows how the document was written.
// Plain nlohmann::json would sort the keys and hide a change of order.
QStringList keysOf(const Json &j)
{
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

// The runner's timers, scaled like the wizard's clock.
class ScaledDesignTimer : public RoomCorrectionDesignTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        // The one QTimer is used again for each start. The previous callback has to be
        // disconnected first, or a restart would run the old and the new callback on the same
        // timeout.
        m_timer.stop();
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        m_timer.setSingleShot(true);
        // A thousandth of the requested time: a limit of 60 s becomes 60 ms. The division drops
        // the remainder, so anything under a second would give 0 and is raised to 1 ms.
        m_timer.setInterval(std::max<int>(1, int(interval.count() / 1000)));
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

QString shotDir()
{
    // Falls back to the temporary directory when the test binary's directory is not known, so that
    // the pictures still have somewhere to go.
    const QString dir = QDir(vhtest::binaryDir().isEmpty() ? QDir::tempPath() : vhtest::binaryDir())
                            .filePath(QStringLiteral("screenshots/sound"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// The design, the report, staging and saving of the measured room against the simulated player.
class RoomMeasurementDesignTest : public QObject {
    Q_OBJECT
    WizardRig m_rig;
    // Collects the name suggested at each prompt, so a test can check the text and also how often
    // the user was asked.
    QStringList m_prompted;
    // What the fake prompt answers; an empty optional stands for a prompt that was cancelled.
    std::optional<QString> m_name;

    // Builds a wizard state on the shared provider with a fixed wall clock and a prompt that
    // answers without any dialog. The state refers to the rig and its prompt to this object, so it
    // has to be gone before the next init() resets the rig; the tests keep it in a local variable.
    std::unique_ptr<RoomMeasurementWizardState> wizard(RoomCorrectionDesignRunnerOptions runner)
    {
        RoomMeasurementWizardState::Options o = m_rig.options(QStringLiteral("SN-DESIGN"));
        o.designRunner = std::move(runner);
        o.wallClockMicros = [] { return kWallMicros; };
        // m_name is read when the prompt is asked, not when the state is built, so a test can
        // change the answer between two saves.
        o.namePrompt = [this](QString initial) -> QCoro::Task<std::optional<QString>> {
            m_prompted.append(initial);
            co_return copyOf(m_name);
        };
        auto w = std::make_unique<RoomMeasurementWizardState>(*m_rig.provider, o);
        w->initState();
        return w;
    }

    // Runs the design without a worker. Given no function, it returns stubResult() whatever was
    // recorded, so staging and saving can be tested without waiting for the real computation.
    static RoomCorrectionDesignRunnerOptions stubRunner(std::function<OrderedVariantMap(const QVariantMap &)> design = {})
    {
        RoomCorrectionDesignRunnerOptions o;
        o.useWorker = false;
        o.designFunction = design ? design : [](const QVariantMap &) { return stubResult(); };
        return o;
    }

    // Profiles are added straight to the simulator, behind the provider's back. The refresh lets
    // the provider learn of them; the default name and the limit notice depend on that.
    void seedProfiles(int count)
    {
        for (int i = 0; i < count; ++i)
            m_rig.sim->sound().addProfile(QStringLiteral("Room %1").arg(i + 1));
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await m_rig.provider->refresh(); });
    }

    int requestCount(const QString &sub) { return int(m_rig.sim->requests(kRoomMeasurementDesignPrefix + sub).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_rig.start(kRoomMeasurementDesignHost, &error), qPrintable(error));
    }

    void cleanupTestCase() { m_rig.stop(); }

    void init()
    {
        m_rig.reset();
        m_prompted.clear();
        // The spaces are deliberate: the fake prompt hands them on untouched, so a stored "Living
        // room" proves that the name is trimmed after the prompt as well.
        m_name = QStringLiteral("  Living room ");
        S::activate(QStringLiteral("en"));
    }

    void profileIdsAndTimes()
    {
        // Checked against Python's integer and datetime formatting.
        QCOMPARE(RoomMeasurementWizardState::profileIdFor(1700000000000000LL, false), QStringLiteral("LF3_GQLL7VATQ8"));
        // The id is the microsecond time in base 36 with capital letters: 1700000000000000 divided
        // by 36 to the ninth power gives 16, hence the leading G. The flag changes the prefix from
        // LF3_ to LF4_ and leaves the digits alone.
        QCOMPARE(RoomMeasurementWizardState::profileIdFor(1700000000000000LL, true), QStringLiteral("LF4_GQLL7VATQ8"));
        QCOMPARE(RoomMeasurementWizardState::createdAtUtcText(1700000000123456LL), QStringLiteral("2023-11-14T22:13:20.123456Z"));
        // The fraction has six digits when there are microseconds below the millisecond, otherwise
        // three: 123000 gives .123 and 0 gives .000.
        QCOMPARE(RoomMeasurementWizardState::createdAtUtcText(1700000000123000LL), QStringLiteral("2023-11-14T22:13:20.123Z"));
        QCOMPARE(RoomMeasurementWizardState::createdAtUtcText(1700000000000000LL), QStringLiteral("2023-11-14T22:13:20.000Z"));
    }

    void measuredRoomIsDesignedStagedAndSaved_data()
    {
        QTest::addColumn<bool>("separate");
        QTest::newRow("separate") << true;
        QTest::newRow("combined") << false;
    }

    // The whole road on the real design: three positions in either channel mode, designed on the
    // worker, staged, and saved under the trimmed name.
    void measuredRoomIsDesignedStagedAndSaved()
    {
        QFETCH(bool, separate);
        const ChannelMeasurementMode mode = separate ? ChannelMeasurementMode::separate : ChannelMeasurementMode::combined;
        auto w = wizard({});
        // The outer optional tells whether closing was requested at all, the inner one is the
        // value sent with it, so "never closed" and "closed without a result" stay apart.
        std::optional<std::optional<bool>> closed;
        connect(w.get(), &RoomMeasurementWizardState::closeRequested, this, [&](std::optional<bool> r) { closed = r; });
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, mode);
                VH_CO_VERIFY(measured);
                // One call covers the design and the staging, so on return the stage is already
                // complete or failed; the error key is printed if it failed.
                co_await w->_generateReport();
                VH_CO_VERIFY2(w->stage() == MeasurementStage::complete, qPrintable(w->errorMessageKey().value_or(QString())));
                VH_CO_COMPARE(w->defaultProfileName(), QStringLiteral("Room profile 1"));
                VH_CO_VERIFY(w->candidateStaged());
                VH_CO_VERIFY(w->report().has_value());
                VH_CO_VERIFY(!w->report()->curves.frequencyHz.isEmpty());
                co_await w->_saveCandidate();
            },
            180000);
        // Compares the whole list, so a second prompt would fail the test just as a wrong
        // suggestion would.
        QCOMPARE(m_prompted, QStringList{QStringLiteral("Room profile 1")});
        QVERIFY(closed && closed->value_or(false));
        const SimSound &s = m_rig.sim->sound();
        QVERIFY(!s.candidate);
        QCOMPARE(s.profiles.size(), 1);
        QCOMPARE(s.profiles.first().name, QStringLiteral("Living room"));
        QVERIFY(s.profiles.first().profileId.startsWith(QStringLiteral("LF3_")));
        // 4096 taps can only have come from the real design, since the stub yields 64.
        QCOMPARE(s.profiles.first().leftTaps, 4096);
        const Json &report = s.profiles.first().report;
        QCOMPARE(report["channelMode"], separate ? "separate" : "combined");
        QCOMPARE(report["tapCount"], 4096);
        QCOMPARE(report["curves"]["frequencyHz"].size(), report["curves"]["leftBeforeDb"].size());
        // The player swept each channel at each position, or both at once.
        QCOMPARE(m_rig.channel->starts, 1 + (separate ? 6 : 3)); // the first is the input probe
        // The provider's report is the one the design wrote.
        QVERIFY(m_rig.provider->report().has_value());
        // The provider has to hold the saved profile's report too, not the one of an earlier
        // profile.
        QCOMPARE(m_rig.provider->report()->profileId, s.profiles.first().profileId);
        QCOMPARE(m_rig.provider->report()->curves.frequencyHz.size(), qsizetype(report["curves"]["frequencyHz"].size()));
    }

    // Once on Qt's own timers with a short sweep: the waits, the level-test switch, the 500 ms
    // gap between channels and the 80 ms progress ticks all run on the real clock.
    void realTimersMeasureAShortSweep()
    {
        std::shared_ptr<RoomMeasurementClock> clock = RoomMeasurementClock::system();
        // The fake channel and the wizard state must run on the same clock, here the system one in
        // place of the rig's. The channel is declared before the state, so it outlives the state
        // that points to it.
        FakeCaptureChannel channel(clock);
        channel.inputs = m_rig.channel->inputs;
        // Must equal durationMs below: the one is how long the fake recording sweeps, the other
        // how long the wizard expects it to.
        channel.sweepMs = 1500;
        RoomMeasurementWizardState::Options o = m_rig.options(QStringLiteral("SN-DESIGN"));
        o.channel = &channel;
        o.clock = clock;
        o.durationMs = 1500;
        o.wallClockMicros = [] { return kWallMicros; };
        RoomMeasurementWizardState w(*m_rig.provider, o);
        w.initState();
        QCOMPARE(w.toneTestDurationMs(), 1500);
        int ticks = 0;
        double lastSweep = -1;
        // The signal also fires for changes that have nothing to do with progress. A tick counts
        // when a sweep is active and the value has moved; -1 is no progress value, so the first
        // one counts too.
        connect(&w, &RoomMeasurementWizardState::changed, this, [&] {
            if (w.sweepActive() && w.sweepProgress() != lastSweep) {
                lastSweep = w.sweepProgress();
                ++ticks;
            }
        });
        // Started after initState, so it spans the recordings and the design. The bound below is 6
        // * 3000 = 18000 ms. There is no upper bound, because that would depend on the machine.
        QElapsedTimer elapsed;
        elapsed.start();
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(w, ChannelMeasurementMode::separate);
                VH_CO_VERIFY(measured);
                co_await w._generateReport();
                VH_CO_VERIFY2(w.stage() == MeasurementStage::complete, qPrintable(w.errorMessageKey().value_or(QString())));
            },
            240000);
        QCOMPARE(channel.starts, 1 + 6); // the first is the input probe
        QCOMPARE(w.leftCaptures().size(), 3);
        QCOMPARE(w.rightCaptures().size(), 3);
        // Each recording waited for start delay + sweep + tail + 300 ms on the wall clock.
        QVERIFY2(elapsed.elapsed() >= 6 * (700 + 1500 + 500 + 300), qPrintable(QString::number(elapsed.elapsed())));
        // Six recordings of 3 s each tick every 80 ms; a loaded machine may merge some ticks.
        QVERIFY2(ticks >= 6 * 10, qPrintable(QString::number(ticks)));
        // The candidate as the provider sees it, which shows that staging went through on real
        // timers too.
        QVERIFY(m_rig.provider->candidate().has_value());
    }

    // The report's members in their order, with and without a calibration.
    void reportDocument()
    {
        // The stub runner is never called here: the test hands stubResult() to _buildReportJson
        // itself. The sweeps are still needed, because channel mode and input details come from
        // the wizard's state and not from the design result.
        auto w = wizard(stubRunner());
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, ChannelMeasurementMode::combined);
                VH_CO_VERIFY(measured);
            },
            60000);
        // The tap count is passed in separately and matches the 64 taps of the stub.
        const Json plain = w->_buildReportJson(stubResult(), QStringLiteral("LF3_X"), 64);
        QCOMPARE(keysOf(plain),
                 (QStringList{"schemaVersion", "profileId", "algorithmVersion", "createdAtUtc", "measurementPointCount",
                              "channelMode", "inputType", "inputName", "inputCalibrated", "sampleRate", "leftSnrDb",
                              "rightSnrDb", "correctionStartHz", "correctionEndHz", "correctionFadeOutHz",
                              "maximumOutputSampleRate", "tapCount", "preampMillibels", "leftStablePeakCount",
                              "rightStablePeakCount", "correctionStrength", "leftCorrectionPeaks", "rightCorrectionPeaks",
                              "curves"}));
        QCOMPARE(plain["createdAtUtc"], "2023-11-14T22:13:20.123456Z");
        QCOMPARE(plain["channelMode"], "combined");
        QCOMPARE(plain["inputType"], "builtIn");
        QCOMPARE(plain["inputName"], "mic:bottom microphone");
        QCOMPARE(plain["inputCalibrated"], false);
        // Compared as text, so a frequency written as 60.0 or members in another order would fail.
        QCOMPARE(plain["leftCorrectionPeaks"].dump(), std::string(R"([{"frequencyHz":60,"gainDb":-6.5}])"));
        QCOMPARE(plain["curves"].size(), std::size_t(11));
        QVERIFY(plain["sampleRate"].is_number_integer());
        QVERIFY(plain["leftSnrDb"].is_number_float());
        const QVariantMap input = w->designInput();
        // Combined mode has one recording per position, and it is handed to the design as both the
        // left and the right one.
        QCOMPARE(input.value(QStringLiteral("leftPcms")).toList(), input.value(QStringLiteral("rightPcms")).toList());
        // One delay per position, so the list must be as long as the list of recordings.
        QCOMPARE(input.value(QStringLiteral("leftSweepStartDelayMs")).toList(), (QVariantList{700, 700, 700}));
        QCOMPARE(input.value(QStringLiteral("channelMode")).toString(), QStringLiteral("combined"));
        QCOMPARE(input.value(QStringLiteral("durationMs")).toInt(), 6000);
        // Without a calibration the key is left out altogether, not passed as an empty list.
        QVERIFY(!input.contains(QStringLiteral("calibrationFrequencyHz")));
    }

    void defaultNameAndLimit_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("limit");
        QTest::newRow("four stored") << 4 << QStringLiteral("Room profile 5") << false;
        // The suggested number is the count plus one even at the limit, so it says 6 although five
        // profiles remain after saving.
        QTest::newRow("five stored") << 5 << QStringLiteral("Room profile 6") << true;
    }

    // At the limit, saving deletes the oldest profile and commits the candidate as new.
    void defaultNameAndLimit()
    {
        QFETCH(int, stored);
        QFETCH(QString, name);
        QFETCH(bool, limit);
        seedProfiles(stored);
        // The simulator keeps profiles in the order they were added, so the first is the oldest.
        // Its id is kept for finding out later whether it survived.
        const QString oldest = m_rig.sim->sound().profiles.first().profileId;
        auto w = wizard(stubRunner());
        bool limitNoted = false;
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, ChannelMeasurementMode::combined);
                VH_CO_VERIFY(measured);
                co_await w->_generateReport();
                VH_CO_COMPARE(w->stage(), MeasurementStage::complete);
                // Read before saving, because the save itself changes the number of stored
                // profiles.
                limitNoted = w->profileLimitReached();
                co_await w->_saveCandidate();
            },
            60000);
        QCOMPARE(w->defaultProfileName(), name);
        QCOMPARE(limitNoted, limit);
        QVERIFY(!w->isOpen());
        const SimSound &s = m_rig.sim->sound();
        // Both rows end with five profiles: 4 + 1, or 5 - 1 + 1. The count alone cannot show that
        // one was deleted, so the search for the oldest id below settles it.
        QCOMPARE(s.profiles.size(), limit ? 5 : stored + 1);
        QCOMPARE(s.profiles.last().name, QStringLiteral("Living room"));
        bool oldestKept = false;
        for (const SimSound::Profile &p : s.profiles)
            oldestKept = oldestKept || p.profileId == oldest;
        QCOMPARE(oldestKept, !limit);
    }

    void stagingRefusedThenRetryRestarts()
    {
        auto w = wizard(stubRunner());
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, ChannelMeasurementMode::combined);
                VH_CO_VERIFY(measured);
                // Set after the sweeps and just before the report, so that the refusal meets the
                // staging request of this run.
                m_rig.sim->sound().refuseNext.append(QStringLiteral("/profile/candidate/stage"));
                co_await w->_generateReport();
                VH_CO_COMPARE(w->stage(), MeasurementStage::failed);
                VH_CO_COMPARE(w->errorMessageKey().value_or(QString()), QStringLiteral("roomProfileApplyFailed"));
                VH_CO_VERIFY(!w->generationTimedOut());
                // After a refused staging, Retry begins again at the coverage step and drops the
                // recordings. After a timeout it keeps them, as the next test shows. It is not
                // awaited, so the new stage has to be waited for.
                w->_retry();
                const bool restarted = co_await waitUntil([&] { return w->stage() == MeasurementStage::coverage; });
                VH_CO_VERIFY(restarted);
            },
            60000);
        QVERIFY(w->leftCaptures().isEmpty());
        QVERIFY(!m_rig.sim->sound().candidate);
    }

    // The design hits its time limit; Retry runs only the design again, on the same captures.
    void timedOutDesignIsRetriedWithTheSameCaptures()
    {
        // Held by shared pointers that the design function copies: a design that has timed out may
        // still be running on its worker while the test goes on. The counter is atomic because the
        // two calls can overlap.
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto inputs = std::make_shared<QList<QVariantList>>();
        RoomCorrectionDesignRunnerOptions runner;
        // The timers are scaled but useWorker is left at its default, so a blocked design does not
        // stop the event loop that has to fire the time limit.
        runner.timerFactory = [] { return std::make_unique<ScaledDesignTimer>(); };
        runner.designFunction = [calls, inputs](const QVariantMap &input) {
            inputs->append(input.value(QStringLiteral("leftPcms")).toList());
            // fetch_add returns the value before the increment, so the first call alone sees 0 and
            // sleeps. Its 1500 ms stand against a limit of 60 ms, 60 s divided by 1000.
            if (calls->fetch_add(1) == 0)
                QThread::msleep(1500); // well past 60 s on the runner's scaled timers
            return stubResult();
        };
        auto w = wizard(runner);
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, ChannelMeasurementMode::combined);
                VH_CO_VERIFY(measured);
                co_await w->_generateReport();
                VH_CO_COMPARE(w->stage(), MeasurementStage::failed);
                VH_CO_COMPARE(w->errorMessageKey().value_or(QString()), QStringLiteral("roomMeasurementGenerationTimedOut"));
                VH_CO_VERIFY(w->generationTimedOut());
                // Noted before the retry; the same number afterwards proves that no position was
                // swept again.
                const int startsBefore = m_rig.channel->starts;
                w->_retry();
                const bool done = co_await waitUntil([&] { return w->stage() == MeasurementStage::complete; }, 10000);
                VH_CO_VERIFY2(done, qPrintable(w->errorMessageKey().value_or(QString())));
                VH_CO_COMPARE(m_rig.channel->starts, startsBefore);
            },
            60000);
        // Each call records its input on entry, before any sleep, so two entries mean exactly one
        // design per attempt.
        QTRY_VERIFY_WITH_TIMEOUT(inputs->size() == 2, vhtest::waitBudget(5000));
        QCOMPARE(inputs->at(0), inputs->at(1));
    }

    void closingDuringStagingDiscards()
    {
        auto w = wizard(stubRunner());
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, ChannelMeasurementMode::combined);
                VH_CO_VERIFY(measured);
                // Holding back the response by 300 ms leaves a window in which the player has
                // received the staging request but the wizard has no answer yet.
                m_rig.sim->setFault(kRoomMeasurementDesignPrefix + QStringLiteral("/profile/candidate/stage"), devicesim::Fault::delayedHead(300));
                // The task is started but not awaited, so that the wizard can be disposed of in
                // the middle of it. It is awaited at the end, because it still uses the wizard
                // state.
                auto generating = w->_generateReport();
                const bool staging = co_await waitUntil([&] { return requestCount(QStringLiteral("/profile/candidate/stage")) == 1; });
                VH_CO_VERIFY(staging);
                w->dispose();
                co_await std::move(generating);
            },
            60000);
        // A wizard closed during staging must take back the candidate that may by then have
        // reached the player, or it would stay there with nobody to save it.
        QVERIFY(requestCount(QStringLiteral("/profile/candidate/discard")) >= 1);
        QVERIFY(!m_rig.sim->sound().candidate);
        // A disposed wizard no longer changes its state, so the stage stays where it was when the
        // staging was cut short.
        QCOMPARE(w->stage(), MeasurementStage::processing);
    }

    void saveAndDiscardFailuresShowTheNotice()
    {
        auto w = wizard(stubRunner());
        int notices = 0;
        connect(w.get(), &RoomMeasurementWizardState::saveFailureShown, this, [&] { ++notices; });
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                const bool measured = co_await measureAllPositions(*w, ChannelMeasurementMode::combined);
                VH_CO_VERIFY(measured);
                co_await w->_generateReport();
                // The refusal holds for one commit. The wizard must then show the notice and stay
                // open with the candidate still staged and saving cleared, so that the user can
                // try again.
                m_rig.sim->sound().refuseNext.append(QStringLiteral("/profile/candidate/commit"));
                co_await w->_saveCandidate();
                VH_CO_COMPARE(notices, 1);
                VH_CO_VERIFY(w->isOpen() && w->candidateStaged() && !w->saving());
                // From here on the prompt counts as cancelled. The commit count stays at 1, the
                // refused request, so a cancelled prompt sends nothing to the player.
                m_name.reset();
                co_await w->_saveCandidate();
                VH_CO_COMPARE(requestCount(QStringLiteral("/profile/candidate/commit")), 1);
                co_await w->_discardCandidateAndClose();
            },
            60000);
        QVERIFY(!w->isOpen());
        QVERIFY(!m_rig.sim->sound().candidate);
        QVERIFY(m_rig.sim->sound().profiles.isEmpty());
    }

    // The name prompt: trimmed, blank keeps it open, Esc gives none; and its look with the
    // save-failure notice in each theme and language.
    void namePrompt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Two languages and three themes give six rows, each with its own pair of pictures.
        for (const char *language : {"en", "zh"})
            for (AppTheme theme : {AppTheme::dark, AppTheme::blue, AppTheme::white})
                QTest::addRow("%s-%d", language, int(theme)) << QString::fromLatin1(language) << int(theme);
    }

    void namePrompt()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        S::activate(language);
        QWidget window;
        ThemeProvider themes;
        themes.setTheme(AppTheme(theme));
        // Published on the window before any page is built, so that the page and the dialog opened
        // from it find the theme.
        AppScope::publish(&window, &themes);
        window.resize(402, 820);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *root = new Navigator(&window);
        layout->addWidget(root);
        // The navigator's route creates and owns the page, so it is watched through a QPointer,
        // which is null until the page is built and again once it is deleted.
        QPointer<QWidget> page;
        root->push(new AppPageRoute([&page] {
            auto *p = new QWidget;
            page = p;
            return p;
        }));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(page && page->isVisible());

        // The outer optional is empty while the dialog is open. Once it closes, the inner one
        // holds the name, or nothing after a cancel.
        std::optional<std::optional<QString>> answer;
        // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
        // named variable that outlives both tasks made from it.
        auto ask = [&]() -> QCoro::Task<> { answer = co_await promptRoomProfileName(page, S::of().roomProfileDefaultName(6)); };
        auto first = ask();
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = window.findChild<QLineEdit *>(QStringLiteral("room-profile-name-field"))) && field->isVisible());
        QWidget *dialog = window.findChild<QWidget *>(QStringLiteral("room-profile-name-dialog"));
        QVERIFY(dialog && dialog->width() <= 560);
        QCOMPARE(field->maxLength(), 40);
        auto *counter = window.findChild<QLabel *>(QStringLiteral("room-profile-name-counter"));
        QVERIFY(counter);
        // Computed from the field because the suggestion depends on the language; the English
        // "Room profile 6" has 14 characters and gives "14/40".
        QCOMPARE(counter->text(), QString::number(field->text().size()) + QStringLiteral("/40"));
        QTest::qWait(300);
        // Language and theme go into the file name, or the six rows would overwrite each other's
        // pictures.
        const QString tag = language + QLatin1Char('-') + QString::number(theme) + QLatin1Char('-');
        QVERIFY(vhtest::saveShot(window.grab().toImage(), QDir(shotDir()).filePath(tag + QStringLiteral("room-profile-name.png"))));

        field->setText(QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        // Gives a wrongly accepted blank name time to close the dialog; checked at once, the test
        // could pass too early.
        QTest::qWait(50);
        QVERIFY(!answer);
        field->setText(QStringLiteral("  Living room "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<QString>(QStringLiteral("Living room")));

        // Cleared so that the wait after Esc cannot be satisfied by the answer from the first
        // dialog.
        answer.reset();
        auto second = ask();
        QTRY_VERIFY((field = window.findChild<QLineEdit *>(QStringLiteral("room-profile-name-field"))) && field->isVisible());
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());

        // The closed dialog may linger for a moment; waiting for its field to go keeps it out of
        // the picture of the notice.
        QTRY_VERIFY(!window.findChild<QLineEdit *>(QStringLiteral("room-profile-name-field")));
        SnackBar::show(page, S::of().soundProcessingSaveFailed());
        QTest::qWait(400);
        QVERIFY(vhtest::saveShot(window.grab().toImage(), QDir(shotDir()).filePath(tag + QStringLiteral("room-save-failed.png"))));
        // The active language is global, so a Chinese row would otherwise leave it set for test
        // classes that run later.
        S::activate(QStringLiteral("en"));
    }
};

VH_TEST_CLASS(RoomMeasurementDesignTest)
#include "room_measurement_design_test.moc"
