/*
 * Walks a RoomMeasurementWizardState from its opening stage to a finished, failed, abandoned or
 * disposed measurement, and checks both what it reports and what it asks of the player. One
 * WizardRig is shared by the test functions: it is started once, reset before each function and
 * data row, and supplies the provider, clock, simulated player, capture channel, permission answer
 * and file picker. Tests set faults on these fakes, run the wizard's coroutines through
 * vhtest::runCoro, then read its getters, the channel's counters and the logged HTTP calls. Stages
 * are passed in order, by hand or with walkToPositionReady, before a position is measured. A
 * pending draft is held statically, so it outlives the wizard that left it.
 */
#include "screens/sound/room_measurement_wizard_state.h"

#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "providers/sound_processing_provider.h"

#include "device_simulator.h"
#include "room_measurement_wizard_support.h"
#include "sim_sound_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace roommeasuretest;
using Json = nlohmann::ordered_json;
using devicesim::SimSound;

namespace {

// A loopback address, so the traffic between wizard and simulated player stays on this computer.
const QString kRoomMeasurementWizardHost = QStringLiteral("127.0.171.1");
const QString kRoomMeasurementWizardPrefix = QStringLiteral("/settings/sound-processing");
// The default player identity for wizard(). Drafts are tied to a serial, so two wizards built with
// this value count as the same player, while any other serial makes a saved draft foreign.
const QString kSerial = QStringLiteral("VH-SERIAL-1");

} // namespace

// The measurement flow on a fast clock against the simulated player and a fake microphone in a
// fake room: stages and their guards, the level test, the position loop, failures, the draft.
class RoomMeasurementWizardTest : public QObject {
    Q_OBJECT
    WizardRig m_rig;

    // Builds a wizard on the shared rig and runs initState, which the tests rely on: a pending
    // draft has been resumed or dropped by the time this returns. The caller owns the wizard, but
    // it refers to the rig's provider, so it must be gone before the rig stops.
    std::unique_ptr<RoomMeasurementWizardState> wizard(QString serial = kSerial)
    {
        auto w = std::make_unique<RoomMeasurementWizardState>(*m_rig.provider, m_rig.options(serial));
        w->initState();
        return w;
    }

    // Reduces the simulator's request log to the measurement commands in the order sent, so a test
    // can compare a whole run with a short list. It covers everything since the log was last
    // cleared; tests call clearRequests() first when earlier steps would blur the result.
    QStringList measurementCalls()
    {
        QStringList out;
        for (const auto &r : m_rig.sim->http().requests()) {
            if (!r.path.startsWith(kRoomMeasurementWizardPrefix + QStringLiteral("/measurement")))
                continue;
            // The 13 characters are "/measurement" (12) plus the slash after it, so
            // ".../measurement/start" becomes "start" and ".../measurement/level-preview/start"
            // becomes "level-preview/start". The latter doesn't equal "start" and therefore gets
            // no channel suffix.
            QString call = r.path.mid(kRoomMeasurementWizardPrefix.size() + 13);
            if (call == QLatin1String("start")) {
                // The channel is in the request body, not in the path. Adding it gives
                // "start:left", "start:right" or "start:both", which lets the expected lists tell
                // the sweeps apart. The last argument makes a malformed body yield a discarded
                // value instead of a parse exception.
                const Json b = Json::parse(r.body.toStdString(), nullptr, false);
                call += QLatin1Char(':') + QString::fromStdString(b.value("channel", std::string()));
            }
            // Status requests are left out because their number depends on how long the wizard
            // waits, which would make exact list comparisons unstable.
            if (call != QLatin1String("status"))
                out.append(call);
        }
        return out;
    }

private Q_SLOTS:
    // If the simulator can't start, the failed check here makes Qt Test skip the test functions,
    // and the error text says why.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_rig.start(kRoomMeasurementWizardHost, &error), qPrintable(error));
    }

    void cleanupTestCase() { m_rig.stop(); }

    // Qt Test runs this before each test function and each data row. The tests depend on it, since
    // they change inputs, failure codes, refusals and picker paths on the shared rig without
    // putting them back.
    void init() { m_rig.reset(); }

    // Error texts paired with the message key they must map to. Several rows fix precedence or
    // near misses rather than plain matches: a text with both "volume" and "route" has to count as
    // a volume change, and texts that fit no special case fall back to roomMeasurementFailed.
    void friendlyErrorWords_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("key");
        QTest::newRow("volume wins over route") << QStringLiteral("SWEEP_VOLUME_CHANGED route") << QStringLiteral("measurementVolumeChanged");
        QTest::newRow("too quiet") << QStringLiteral("Recording is too quiet") << QStringLiteral("roomMeasurementTooQuiet");
        QTest::newRow("noise") << QStringLiteral("signal-to-noise ratio is too low") << QStringLiteral("roomMeasurementTooNoisy");
        QTest::newRow("clipping") << QStringLiteral("Recording is clipping") << QStringLiteral("roomMeasurementClipping");
        QTest::newRow("safe gain") << QStringLiteral("Generated correction exceeds safe gain limits") << QStringLiteral("roomMeasurementUnsafeFilter");
        QTest::newRow("permission") << QStringLiteral("permission denied") << QStringLiteral("microphonePermissionRequired");
        QTest::newRow("route") << QStringLiteral("recording_route_changed") << QStringLiteral("measurementInputRouteChanged");
        QTest::newRow("calibration") << QStringLiteral("calibration response is invalid") << QStringLiteral("measurementCalibrationInvalid");
        QTest::newRow("staging") << QStringLiteral("profile_apply_failed") << QStringLiteral("roomProfileApplyFailed");
        QTest::newRow("design time limit") << QStringLiteral("room_correction_design_generation_timeout: 60s")
                                           << QStringLiteral("roomMeasurementGenerationTimedOut");
        // The counterpart of the row above: a timeout gets the generation message when the text
        // also names the design step, while a bare "request timeout" stays a general failure.
        QTest::newRow("timeout without design_") << QStringLiteral("request timeout") << QStringLiteral("roomMeasurementFailed");
        // The text mentions a recording input but reports no route change, so it must not end up
        // as measurementInputRouteChanged.
        QTest::newRow("no handler") << QStringLiteral("No audio recording input is available on this computer")
                                    << QStringLiteral("roomMeasurementFailed");
        QTest::newRow("empty") << QStringLiteral("recording_empty") << QStringLiteral("roomMeasurementFailed");
        QTest::newRow("warm-up") << QStringLiteral("recording_warmup_failed") << QStringLiteral("roomMeasurementFailed");
    }

    // Besides the mapping, this checks that the key resolves to a non-empty message, so a key
    // without a text fails here and not on the user's screen.
    void friendlyErrorWords()
    {
        QFETCH(QString, error);
        QFETCH(QString, key);
        QCOMPARE(roomMeasurementFriendlyErrorKey(error), key);
        QVERIFY(!roomMeasurementMessage(S::of(), key).isEmpty());
    }

    // Checks the stage-to-step mapping and the busy stages without a wizard, then the tone length
    // per channel mode and the back action on the first two screens.
    void stageTable()
    {
        QCOMPARE(measurementStageStep(MeasurementStage::coverage), 0);
        QCOMPARE(measurementStageStep(MeasurementStage::levelSetup), 3);
        QCOMPARE(measurementStageStep(MeasurementStage::measurementComplete), 4);
        QCOMPARE(measurementStageStep(MeasurementStage::failed), 5);
        // The sweeping and processing stages count as busy. positionReady, checked below, does
        // not, because there the wizard is waiting for the user to start the next position.
        for (MeasurementStage s : {MeasurementStage::left, MeasurementStage::right, MeasurementStage::combined, MeasurementStage::processing})
            QVERIFY(isBusyMeasurementStage(s));
        QVERIFY(!isBusyMeasurementStage(MeasurementStage::positionReady));
        auto w = wizard();
        QCOMPARE(w->stage(), MeasurementStage::coverage);
        // A fresh wizard is in separate mode: 2350 ms up to the channel switch plus 2000 ms for
        // the right channel gives 4350 ms. Combined mode has no switch and takes 3000 ms.
        QCOMPARE(w->toneTestDurationMs(), 4350);
        w->_selectChannelMode(ChannelMeasurementMode::combined);
        QCOMPARE(w->toneTestDurationMs(), 3000);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            w->_continueAfterCoverage();
            VH_CO_COMPARE(w->progress(), 0.02);
            co_await w->_handleStageBack();
            VH_CO_COMPARE(w->stage(), MeasurementStage::coverage);
            // Two optionals keep two facts apart: the outer one is set once closeRequested has
            // fired, the inner one is the result it carried. Back on the first stage must fire the
            // signal with an empty result, which a single optional couldn't tell from no signal.
            std::optional<std::optional<bool>> closed;
            connect(w.get(), &RoomMeasurementWizardState::closeRequested, this, [&](std::optional<bool> r) { closed = r; });
            co_await w->_handleStageBack();
            VH_CO_VERIFY(closed.has_value() && !closed->has_value());
        });
    }

    // Separate mode: the tone switches to the right channel at 2350 ms and ends at 4350 ms; each
    // position sweeps left, then right 500 ms later; going back keeps the approval.
    void separateModeMeasuresThreePositions()
    {
        auto w = wizard();
        QList<std::pair<ToneTestPhase, qint64>> phases;
        QList<double> positionProgress;
        // The changed signal also fires for other reasons, so an entry is added only when the
        // phase differs from the last one logged. Times come from the rig's clock, the same one
        // that toneStart is read from.
        connect(w.get(), &RoomMeasurementWizardState::changed, this, [&] {
            if (phases.isEmpty() || phases.last().first != w->toneTestPhase())
                phases.append({w->toneTestPhase(), m_rig.clock->nowMs()});
        });
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                w->_continueAfterCoverage();
                w->_continueAfterChannelSelection();
                {
                    // No detection was started by hand: moving on from the channel selection
                    // brings it about, and it runs on after that call returns. The selected input
                    // can be read only once it has finished.
                    const bool reached = co_await waitUntil([&] { return !w->detectingInput(); });
                    VH_CO_VERIFY(reached);
                }
                VH_CO_VERIFY(w->selectedInput().has_value());
                VH_CO_COMPARE(w->selectedInput()->routeKey, QStringLiteral("mic:bottom"));
                co_await w->_continueWithSelectedInput();
                w->_continueAfterPreparation();
                const qint64 toneStart = m_rig.clock->nowMs();
                co_await w->_playToneTest();
                // The tone coroutine returns while the level preview is still running. Until the
                // level is approved the wizard must refuse to go on, which is why the approval is
                // awaited separately below.
                VH_CO_VERIFY(w->levelPreviewActive());
                VH_CO_VERIFY(!w->canContinueAfterToneTest());
                {
                    const bool reached = co_await waitUntil([&] { return w->levelApproved(); });
                    VH_CO_VERIFY(reached);
                }
                // -1 means the phase was not seen. Both bounds below are positive, so a missing
                // phase fails the checks instead of passing unnoticed.
                qint64 rightAt = -1, doneAt = -1;
                for (const auto &[phase, at] : phases) {
                    if (phase == ToneTestPhase::right && rightAt < 0)
                        rightAt = at - toneStart;
                    if (phase == ToneTestPhase::completed)
                        doneAt = at - toneStart;
                }
                // Times are relative to toneStart. The checks set lower bounds and an order, not
                // exact values, so a phase reported a little late still passes but one reported
                // early does not.
                VH_CO_VERIFY2(rightAt >= 2350 && rightAt < doneAt, qPrintable(QString::number(rightAt)));
                VH_CO_VERIFY2(doneAt >= 4350, qPrintable(QString::number(doneAt)));
                w->_continueAfterToneTest();
                VH_CO_COMPARE(w->stage(), MeasurementStage::positionReady);
                // 0.06 is where the position loop begins: with no position done, the formula 0 / 3
                // * 0.76 + 0.06 leaves just the offset.
                VH_CO_COMPARE(w->progress(), 0.06);

                // Back keeps the approval; playing again cancels the player's measurement first.
                co_await w->_handleStageBack();
                VH_CO_COMPARE(w->stage(), MeasurementStage::levelSetup);
                VH_CO_VERIFY(w->canContinueAfterToneTest());
                // Cleared so that the list compared below begins with the replay and not with the
                // first tone test.
                m_rig.sim->http().clearRequests();
                co_await w->_playToneTest();
                // Only the first two calls are compared, because what matters is that the cancel
                // comes before the new preview starts; later calls of the preview may follow.
                VH_CO_COMPARE(measurementCalls().mid(0, 2), (QStringList{QStringLiteral("cancel"), QStringLiteral("level-preview/start")}));
                {
                    const bool reached = co_await waitUntil([&] { return w->levelApproved(); });
                    VH_CO_VERIFY(reached);
                }
                w->_continueAfterToneTest();

                // The level test's calls are dropped here, so the final comparison covers the
                // three positions alone.
                m_rig.sim->http().clearRequests();
                for (int p = 0; p < 3; ++p) {
                    const qint64 before = m_rig.clock->nowMs();
                    co_await w->_measureCurrentPosition();
                    // One position in separate mode takes at least 7500 + 500 + 7500 = 15500 ms on
                    // the rig's clock. A sweep cut short, or a missing pause between the channels,
                    // falls below that.
                    VH_CO_VERIFY2(m_rig.clock->nowMs() - before >= 2 * 7500 + 500, "two sweep waits and the pause");
                    positionProgress.append(w->progress());
                }
            },
            60000);
        QCOMPARE(w->stage(), MeasurementStage::measurementComplete);
        // The last position ends on a value of its own: the loop formula would give 3 / 3 * 0.76 +
        // 0.06 = 0.82, but the complete stage reports 0.84. That is why the third entry of
        // positionProgress is left out of the comparison below.
        QCOMPARE(w->progress(), 0.84);
        QCOMPARE(w->leftCaptures().size(), 3);
        QCOMPARE(w->rightCaptures().size(), 3);
        // Different audio shows that the right list holds its own recording and not a copy of the
        // left one, as it does in combined mode.
        QVERIFY(w->leftCaptures().first().pcm16() != w->rightCaptures().first().pcm16());
        QCOMPARE(w->leftCaptures().first().startDelayMs(), 700);
        QCOMPARE(w->leftCaptures().first().tailSilenceMs(), 500);
        // After one position the progress is about 0.313, after two about 0.567.
        QCOMPARE(positionProgress.mid(0, 2), (QList<double>{1.0 / 3 * 0.76 + 0.06, 2.0 / 3 * 0.76 + 0.06}));
        // A pause goes out after the first and second positions, and finish takes its place after
        // the third. No cancel may appear in an undisturbed run.
        QCOMPARE(measurementCalls(),
                 (QStringList{QStringLiteral("start:left"), QStringLiteral("start:right"), QStringLiteral("pause"),
                              QStringLiteral("start:left"), QStringLiteral("start:right"), QStringLiteral("pause"),
                              QStringLiteral("start:left"), QStringLiteral("start:right"), QStringLiteral("finish")}));
        QVERIFY(!m_rig.channel->recording);
        // Each microphone start, including the probe made before the sweeps, must have been
        // matched by a stop.
        QCOMPARE(m_rig.channel->starts, m_rig.channel->stops);
    }

    // Combined mode: a 3000 ms tone without a switch, one sweep per position in both lists, thirds.
    void combinedModeSweepsOncePerPosition()
    {
        // Without these two values the player's answer carries no timing, so the wizard has to use
        // its own defaults. The captures are checked for them below: 700 ms of delay and 500 ms of
        // tail.
        m_rig.sim->sound().startDelayMs.reset();
        m_rig.sim->sound().tailSilenceMs.reset();
        auto w = wizard();
        QList<double> sweepStarts;
        bool sawRight = false;
        connect(w.get(), &RoomMeasurementWizardState::changed, this, [&] {
            if (w->toneTestPhase() == ToneTestPhase::right)
                sawRight = true;
        });
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*w, ChannelMeasurementMode::combined);
                    VH_CO_VERIFY(reached);
                }
                m_rig.sim->http().clearRequests();
                for (int p = 0; p < 3; ++p) {
                    // Logs the progress at the moment a sweep begins. The size check admits one
                    // entry per position: at p = 1 the list holds one value, the first combined
                    // update adds the second, and later updates are ignored. The connection is cut
                    // before p changes.
                    auto watch = connect(w.get(), &RoomMeasurementWizardState::changed, this, [&] {
                        if (w->stage() == MeasurementStage::combined && (sweepStarts.size() == p))
                            sweepStarts.append(w->progress());
                    });
                    const qint64 before = m_rig.clock->nowMs();
                    co_await w->_measureCurrentPosition();
                    disconnect(watch);
                    // Without timing in the player's answer the wait is 700 + 6000 + 500 + 300 ms.
                    VH_CO_VERIFY(m_rig.clock->nowMs() - before >= 7500);
                }
            },
            60000);
        QVERIFY(!sawRight);
        QCOMPARE(w->stage(), MeasurementStage::measurementComplete);
        QCOMPARE(w->leftCaptures().size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The single recording is stored under both channels, so later steps find three
            // captures on each side whichever mode was used.
            QCOMPARE(w->leftCaptures().at(i).pcm16(), w->rightCaptures().at(i).pcm16());
            QCOMPARE(w->leftCaptures().at(i).startDelayMs(), 700);
            QCOMPARE(w->leftCaptures().at(i).tailSilenceMs(), 500);
        }
        // Progress at the start of a sweep counts the positions already finished: 0, 1 and 2
        // thirds of 0.76, each plus 0.06.
        QCOMPARE(sweepStarts, (QList<double>{0.06, 1.0 / 3 * 0.76 + 0.06, 2.0 / 3 * 0.76 + 0.06}));
        QCOMPARE(measurementCalls(),
                 (QStringList{QStringLiteral("start:both"), QStringLiteral("pause"), QStringLiteral("start:both"),
                              QStringLiteral("pause"), QStringLiteral("start:both"), QStringLiteral("finish")}));
    }

    // The right channel fails at the second position with a volume code from the player.
    void failureAtTheSecondPositionKeepsTheFirst()
    {
        auto w = wizard();
        // The hook gets the running number of microphone starts. Start 1 is the probe, 2 and 3 are
        // the first position, 4 and 5 the second, so the fault strikes after the second position's
        // left sweep has already been recorded.
        m_rig.channel->onStart = [this](int start) {
            if (start == 5) // probe, then left/right of position 1, then left/right of position 2
                m_rig.sim->sound().failureCode = QStringLiteral("SWEEP_VOLUME_CHANGED");
        };
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*w, ChannelMeasurementMode::separate);
                    VH_CO_VERIFY(reached);
                }
                co_await w->_measureCurrentPosition();
                VH_CO_COMPARE(w->stage(), MeasurementStage::positionReady);
                // Cleared after the good position, so the cancel found at the end must come from
                // the failing one.
                m_rig.sim->http().clearRequests();
                co_await w->_measureCurrentPosition();
            },
            60000);
        QCOMPARE(w->stage(), MeasurementStage::failed);
        QCOMPARE(w->errorMessageKey(), std::optional<QString>(QStringLiteral("measurementVolumeChanged")));
        QCOMPARE(w->progress(), 0.0);
        // The left sweep of the second position had succeeded, yet one capture per side remains. A
        // position counts as a whole or not at all, which keeps the two lists the same length.
        QCOMPARE(w->leftCaptures().size(), 1);
        QCOMPARE(w->rightCaptures().size(), 1);
        QVERIFY(!w->recording());
        QVERIFY(!m_rig.channel->recording);
        QVERIFY(measurementCalls().contains(QStringLiteral("cancel")));
    }

    // Each row names a fault and the message key it must lead to. The faults come from both sides:
    // the first four from the capture channel, the last from the player's refusal text, whose word
    // "volume" decides the key.
    void recordingFailures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("key");
        QTest::newRow("start on another route") << QStringLiteral("otherRoute") << QStringLiteral("measurementInputRouteChanged");
        QTest::newRow("route changed") << QStringLiteral("routeChanged") << QStringLiteral("measurementInputRouteChanged");
        QTest::newRow("empty audio") << QStringLiteral("empty") << QStringLiteral("roomMeasurementFailed");
        QTest::newRow("mark refused") << QStringLiteral("mark") << QStringLiteral("roomMeasurementFailed");
        QTest::newRow("player refuses, naming the volume") << QStringLiteral("refusal") << QStringLiteral("measurementVolumeChanged");
    }

    void recordingFailures()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, key);
        // This input has to be in place before the wizard looks for microphones, so it is set up
        // here and not with the other faults, which wait until the walk is over.
        if (scenario == QLatin1String("mark"))
            m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("usb-mic"), QStringLiteral("usb"), false, true)};
        auto w = wizard();
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*w, ChannelMeasurementMode::combined);
                    VH_CO_VERIFY(reached);
                }
                // The second route is added to the list as well, so the channel answers with an
                // input that exists but isn't the selected one. The mismatch alone must fail the
                // recording.
                if (scenario == QLatin1String("otherRoute")) {
                    m_rig.channel->inputs.append(FakeCaptureChannel::input(QStringLiteral("mic:back"), QStringLiteral("builtIn"), true, false));
                    m_rig.channel->startAnswersRoute = QStringLiteral("mic:back");
                }
                // The faults are switched on only now because the walk itself records a probe,
                // which they could otherwise disturb before a position is measured.
                m_rig.channel->routeChangedOnStop = scenario == QLatin1String("routeChanged");
                m_rig.channel->emptyAudio = scenario == QLatin1String("empty");
                m_rig.channel->refuseMark = scenario == QLatin1String("mark");
                if (scenario == QLatin1String("refusal"))
                    m_rig.sim->sound().startRefusal = QStringLiteral("Device volume exceeds the approved limit");
                co_await w->_measureCurrentPosition();
            },
            30000);
        QCOMPARE(w->stage(), MeasurementStage::failed);
        QCOMPARE(w->errorMessageKey(), std::optional<QString>(key));
        QVERIFY(!m_rig.channel->recording);
        QVERIFY(w->leftCaptures().isEmpty());
        // The refused mark is tried once and ends the recording; it must not be repeated.
        if (scenario == QLatin1String("mark"))
            QCOMPARE(m_rig.channel->marks, 1);
    }

    // Input lists with the route that should be selected and the error expected, where an empty
    // key means no error. The Bluetooth and external rows expect both a selection and an error:
    // the input is shown as chosen, but can't be used.
    void inputDetection_data()
    {
        QTest::addColumn<QVariantList>("inputs");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("key");
        QTest::newRow("usb first") << QVariantList{FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false),
                                                   FakeCaptureChannel::input(QStringLiteral("umik"), QStringLiteral("usb"), false, true)}
                                   << QStringLiteral("umik") << QString();
        QTest::newRow("bluetooth only") << QVariantList{FakeCaptureChannel::input(QStringLiteral("bt"), QStringLiteral("bluetooth"), false, false, true)}
                                        << QStringLiteral("bt") << QStringLiteral("measurementBluetoothInputUnsupported");
        QTest::newRow("external only") << QVariantList{FakeCaptureChannel::input(QStringLiteral("ext"), QStringLiteral("external"), false, false)}
                                       << QStringLiteral("ext") << QStringLiteral("measurementExternalInputUnsupported");
        QTest::newRow("nothing answers") << QVariantList{} << QString() << QStringLiteral("measurementInputUnavailable");
    }

    void inputDetection()
    {
        QFETCH(QVariantList, inputs);
        QFETCH(QString, selected);
        QFETCH(QString, key);
        m_rig.channel->inputs = inputs;
        auto w = wizard();
        vhtest::runCoro([&]() -> QCoro::Task<> { co_await w->_detectMeasurementInput(); });
        QVERIFY(!w->detectingInput());
        // An absent selection is turned into an empty string, so the row without inputs can be
        // compared in the same way as the others.
        QCOMPARE(w->selectedInput() ? w->selectedInput()->routeKey : QString(), selected);
        QCOMPARE(w->errorMessageKey().value_or(QString()), key);
        QCOMPARE(w->availableInputs().size(), inputs.size());
        // The input is usable exactly when detection left no error, so having a selection is not
        // enough to go on.
        QCOMPARE(w->canUseSelectedInput(), key.isEmpty());
        QVERIFY(!m_rig.channel->recording);
    }

    // Runs several edge cases on one wizard, and their order matters: the denied permission must
    // come before any recording, and the later steps need the UMIK-1 selected by the second
    // detection.
    void detectionEdges()
    {
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false),
                             FakeCaptureChannel::input(QStringLiteral("umik"), QStringLiteral("umik1"), false, true, false, true)};
        auto w = wizard();
        QTemporaryDir dir;
        vhtest::runCoro([&]() -> QCoro::Task<> {
            m_rig.permissions.answer = PermissionStatus::Denied;
            co_await w->_detectMeasurementInput();
            VH_CO_COMPARE(w->errorMessageKey().value_or(QString()), QStringLiteral("microphonePermissionRequired"));
            VH_CO_VERIFY(!w->selectedInput());
            // Permission is asked before the microphone is touched, so a denial must leave the
            // start counter at zero.
            VH_CO_COMPARE(m_rig.channel->starts, 0);

            m_rig.permissions.answer = PermissionStatus::Granted;
            co_await w->_detectMeasurementInput();
            VH_CO_COMPARE(w->selectedInput()->routeKey, QStringLiteral("umik"));
            // A UMIK-1 without calibration asks for the file; a cancelled picker stays on the input screen.
            w->_continueAfterCoverage();
            w->_continueAfterChannelSelection();
            {
                const bool reached = co_await waitUntil([&] { return !w->detectingInput(); });
                VH_CO_VERIFY(reached);
            }
            co_await w->_continueWithSelectedInput();
            // The picker was opened once and gave no path. That counts as a cancel: no calibration
            // is stored and the stage doesn't move.
            VH_CO_COMPARE(m_rig.picker.picks, 1);
            VH_CO_COMPARE(w->stage(), MeasurementStage::inputSetup);
            VH_CO_VERIFY(!w->calibration());

            // A rejected file is explained.
            QFile bad(dir.filePath(QStringLiteral("bad.txt")));
            VH_CO_VERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a calibration\n");
            bad.close();
            m_rig.picker.path = bad.fileName();
            co_await w->_continueWithSelectedInput();
            VH_CO_COMPARE(w->errorMessageKey().value_or(QString()), QStringLiteral("measurementCalibrationInvalid"));
            VH_CO_COMPARE(w->stage(), MeasurementStage::inputSetup);

            // Preferring a route the list no longer holds keeps the previous selection.
            m_rig.channel->inputs.removeLast();
            co_await w->_selectMeasurementInput(RoomMeasurementInput::fromMap(
                FakeCaptureChannel::input(QStringLiteral("gone"), QStringLiteral("usb"), false, true)));
            VH_CO_COMPARE(w->errorMessageKey().value_or(QString()), QStringLiteral("measurementInputRouteChanged"));
            VH_CO_COMPARE(w->selectedInput()->routeKey, QStringLiteral("umik"));
        });
    }

    // A calibration belongs to the microphone it was loaded for. Since a new detection may select
    // another one, it must discard the calibration even when the same input is found again.
    void newDetectionDropsTheCalibration()
    {
        m_rig.channel->inputs = {FakeCaptureChannel::input(QStringLiteral("umik"), QStringLiteral("umik1"), false, true, false, true)};
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("7001234.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\"Sens Factor =-1.378dB, SERNO: 7001234\"\n");
        // Writes 100 rows spaced evenly on a logarithmic scale: i = 0 gives 20 * 1000^0 = 20 Hz
        // and i = 99 gives 20 * 1000^1 = 20000 Hz, each with a correction of 0.0 dB.
        for (int i = 0; i < 100; ++i)
            file.write(QByteArray::number(20.0 * std::pow(1000.0, i / 99.0), 'f', 3) + "\t0.0\n");
        file.close();
        m_rig.picker.path = file.fileName();
        auto w = wizard();
        vhtest::runCoro([&]() -> QCoro::Task<> {
            co_await w->_detectMeasurementInput();
            w->_continueAfterCoverage();
            w->_continueAfterChannelSelection();
            {
                const bool reached = co_await waitUntil([&] { return !w->detectingInput(); });
                VH_CO_VERIFY(reached);
            }
            co_await w->_continueWithSelectedInput();
            // On failure the wizard's error key is printed, which tells a rejected file from one
            // that was never picked.
            VH_CO_VERIFY2(w->calibration().has_value(), qPrintable(w->errorMessageKey().value_or(QString())));
            VH_CO_COMPARE(w->stage(), MeasurementStage::preparation);
            co_await w->_detectMeasurementInput();
            VH_CO_VERIFY(!w->calibration());
        });
    }

    void diagnosticsGesture()
    {
        auto w = wizard();
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // A pause of 900 ms starts the count again.
            w->_handleInputDiagnosticsTap();
            w->_handleInputDiagnosticsTap();
            co_await m_rig.clock->sleep(900ms);
            // The 900 ms pass on the rig's clock. This short real sleep gives the event loop time
            // to deliver what became due before the next tap.
            co_await QCoro::sleepFor(20ms);
            w->_handleInputDiagnosticsTap();
            // Two taps before the pause and one after make three in all. If the pause didn't
            // restart the count, the control would be visible here.
            VH_CO_VERIFY(!w->inputDiagnosticsVisible());
            // A second pause discards the single tap above, so the three that follow are counted
            // from zero.
            co_await m_rig.clock->sleep(900ms);
            co_await QCoro::sleepFor(20ms);
            // Three taps close together show the control.
            w->_handleInputDiagnosticsTap();
            w->_handleInputDiagnosticsTap();
            w->_handleInputDiagnosticsTap();
            VH_CO_VERIFY(w->inputDiagnosticsVisible());
        });
    }

    // Leaving at the second position keeps the first as a draft for this player only.
    void draftKeepsFinishedPositions()
    {
        auto w = wizard();
        std::optional<std::optional<bool>> closed;
        connect(w.get(), &RoomMeasurementWizardState::closeRequested, this, [&](std::optional<bool> r) { closed = r; });
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*w, ChannelMeasurementMode::separate);
                    VH_CO_VERIFY(reached);
                }
                co_await w->_measureCurrentPosition();
                // The coroutine is deliberately not awaited: a QCoro task runs at once up to its
                // first suspension, so the sweep goes on while the test leaves the wizard in the
                // middle of it.
                auto measuring = w->_measureCurrentPosition();
                {
                    const bool reached = co_await waitUntil([&] { return w->stage() == MeasurementStage::left && m_rig.channel->recording; });
                    VH_CO_VERIFY(reached);
                }
                co_await w->_exitMeasurementPreservingDraft(w->completedPositions());
                // The interrupted measurement must come to its end before the wizard is destroyed
                // below, since its coroutine still works on that object.
                co_await std::move(measuring);
            },
            60000);
        // The result has to be an explicit false. An empty result, as sent when backing out of the
        // first screen, turns into true here and fails.
        QVERIFY(closed && closed->value_or(true) == false);
        QVERIFY(!m_rig.channel->recording);
        QVERIFY(measurementCalls().contains(QStringLiteral("cancel")));
        QVERIFY(RoomMeasurementWizardState::pendingDraft().has_value());
        // The index is zero-based, so 1 is the second position, where measuring resumes. The sweep
        // cut off there adds nothing to the draft's captures.
        QCOMPARE(RoomMeasurementWizardState::pendingDraft()->positionIndex, 1);
        QCOMPARE(RoomMeasurementWizardState::pendingDraft()->leftCaptures.size(), 1);
        w.reset();

        // The new wizard has the same serial and takes the draft over. It starts at the level test
        // and not at the position, because the approval is not carried over, and the pending draft
        // is used up by this.
        auto resumed = wizard();
        QCOMPARE(resumed->stage(), MeasurementStage::levelSetup);
        QCOMPARE(resumed->progress(), 0.055);
        QCOMPARE(resumed->positionIndex(), 1);
        QCOMPARE(resumed->leftCaptures().size(), 1);
        QVERIFY(!resumed->levelApproved());
        QVERIFY(!RoomMeasurementWizardState::pendingDraft());

        // Leaving during the first position erases a draft; a draft of another player is dropped.
        resumed.reset();
        {
            auto first = wizard();
            // With no completed position there is nothing worth resuming, so leaving must not
            // leave a draft behind.
            vhtest::runCoro([&]() -> QCoro::Task<> { co_await first->_exitMeasurementPreservingDraft(0); });
            QVERIFY(!RoomMeasurementWizardState::pendingDraft());
        }
    }

    void draftOfAnotherPlayerIsDropped()
    {
        auto w = wizard(QStringLiteral("OTHER-SERIAL"));
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*w, ChannelMeasurementMode::combined);
                    VH_CO_VERIFY(reached);
                }
                co_await w->_measureCurrentPosition();
                co_await w->_exitMeasurementPreservingDraft(w->completedPositions());
            },
            30000);
        QVERIFY(RoomMeasurementWizardState::pendingDraft().has_value());
        // Starting a wizard for another serial discards the draft instead of keeping it for its
        // owner: this wizard opens at the first stage without captures, and the pending draft is
        // gone.
        auto mine = wizard(kSerial);
        QCOMPARE(mine->stage(), MeasurementStage::coverage);
        QVERIFY(mine->leftCaptures().isEmpty());
        QVERIFY(!RoomMeasurementWizardState::pendingDraft());

        // The provider's clear (the player went away) drops a pending draft as well.
        auto again = wizard(kSerial);
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*again, ChannelMeasurementMode::combined);
                    VH_CO_VERIFY(reached);
                }
                co_await again->_measureCurrentPosition();
                co_await again->_exitMeasurementPreservingDraft(again->completedPositions());
            },
            30000);
        QVERIFY(RoomMeasurementWizardState::pendingDraft().has_value());
        // The draft is static and belongs to no wizard, so clearing the provider has to remove it
        // explicitly. No new wizard is needed for that.
        m_rig.provider->clear();
        QVERIFY(!RoomMeasurementWizardState::pendingDraft());
    }

    // Disposing in the middle of a sweep must release the microphone and cancel on the player,
    // while the running coroutine ends without touching the wizard's stage or captures.
    void disposeDuringASweepStopsEverything()
    {
        auto w = wizard();
        vhtest::runCoro(
            [&]() -> QCoro::Task<> {
                {
                    const bool reached = co_await walkToPositionReady(*w, ChannelMeasurementMode::separate);
                    VH_CO_VERIFY(reached);
                }
                auto measuring = w->_measureCurrentPosition();
                {
                    const bool reached = co_await waitUntil([&] { return w->sweepActive() && m_rig.channel->recording; });
                    VH_CO_VERIFY(reached);
                }
                m_rig.sim->http().clearRequests();
                w->dispose();
                // The wizard object is still owned by the test, so the suspended coroutine can
                // resume, find it disposed and return. Awaiting it also proves that it doesn't
                // hang.
                co_await std::move(measuring);
                {
                    // dispose() isn't awaited, so the cancel may reach the player after it has
                    // returned; hence the wait instead of an immediate check.
                    const bool reached = co_await waitUntil([&] { return measurementCalls().contains(QStringLiteral("cancel")); });
                    VH_CO_VERIFY(reached);
                }
            },
            30000);
        QVERIFY(!m_rig.channel->recording);
        // The stage stays where the sweep was. Moving to failed would mean that the stopped
        // recording had been handled as an error after disposal.
        QCOMPARE(w->stage(), MeasurementStage::left);
        QVERIFY(w->leftCaptures().isEmpty());
    }
};

// Registers the class with the test runner. The moc file has to be included after it because the
// Q_OBJECT class is defined in a source file and not in a header.
VH_TEST_CLASS(RoomMeasurementWizardTest)
#include "room_measurement_wizard_test.moc"
