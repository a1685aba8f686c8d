/*
 * Drives the room measurement wizard through its stages, from the choice of channels and input
 * over the level test and three measured positions to the failed or finished report. Transitions
 * go through _setStage, which emits changed so that views can reread the state. Long steps are
 * coroutines that check after their waits whether the object still exists and the wizard is open.
 * Flags for recording, level preview, approved level, running sweep and staged candidate record
 * what must be undone on failure, exit or disposal. One draft slot for the whole process carries
 * finished positions into a later wizard for the same device.
 */
#include "screens/sound/room_measurement_wizard_state.h"
#include "screens/sound/room_measurement_clock.h"

#include "audio/audio_format_error.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/room_measurement_channel.h"
#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "providers/sound_processing_provider.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// The progress formulas follow this value, but the clamp to 2 in _exitMeasurementPreservingDraft
// and the threePositions coverage do not, so they must be changed along with it.
constexpr int kPositions = 3;

// Wraps a QTimer for the wizard's timer interface. The callback is connected with the timer itself
// as context, so destroying the wrapper also ends the callback.
class QtWizardTimer : public RoomMeasurementTimer {
public:
    void start(std::chrono::milliseconds interval, bool periodic, std::function<void()> fire) override
    {
        m_timer.stop();
        // Drops the callback of an earlier start; without this, a restarted timer would call the
        // old and the new function on every timeout.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        m_timer.setSingleShot(!periodic);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

// The real clock: milliseconds since its construction, measured by QElapsedTimer and so not meant
// as a time of day.
class SystemWizardClock : public RoomMeasurementClock {
public:
    SystemWizardClock() { m_clock.start(); }
    qint64 nowMs() const override { return m_clock.elapsed(); }
    // The sweep waits must not end early (a coarse timer may fire 5 % ahead, cutting the tail
    // silence off a 7.5 s recording): a precise timer, re-armed until the deadline has passed.
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        // The wait may outlive the clock (a wizard closed mid-wait): it keeps its own copy.
        const QElapsedTimer clock = m_clock;
        const qint64 until = clock.elapsed() + duration.count();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        // The remaining time is worked out again after each timeout. If a 7500 ms wait wakes after
        // 7490 ms, the timer is armed for another 10 ms. A zero or negative duration skips the
        // loop and returns without waiting.
        for (qint64 left = until - clock.elapsed(); left > 0; left = until - clock.elapsed()) {
            timer.start(std::chrono::milliseconds(left));
            co_await timer;
        }
    }
    std::unique_ptr<RoomMeasurementTimer> createTimer() override { return std::make_unique<QtWizardTimer>(); }

private:
    QElapsedTimer m_clock;
};

// Holds an interrupted measurement together with the connection that clears it when the provider
// is reset. The two are set and dropped together.
struct DraftSlot {
    std::optional<RoomMeasurementDraft> draft;
    QMetaObject::Connection clearWatch;
};

// A function-local static gives one slot per process, which outlives the wizards. Access is not
// locked, so it has to stay on one thread.
DraftSlot &draftSlot()
{
    static DraftSlot slot;
    return slot;
}

// Progress at the start of a position, within the band from 0.06 to 0.82 reserved for measuring:
// index 0 gives 0.06, index 1 about 0.313 and index 2 about 0.567. The finished measurement then
// shows 0.84.
double positionProgress(int index) { return double(index) / kPositions * 0.76 + 0.06; }

} // namespace

std::shared_ptr<RoomMeasurementClock> RoomMeasurementClock::system() { return std::make_shared<SystemWizardClock>(); }

// These words go into both the design input and the report, so changing one changes what their
// readers receive.
QString channelMeasurementModeName(ChannelMeasurementMode mode)
{
    return mode == ChannelMeasurementMode::combined ? QStringLiteral("combined") : QStringLiteral("separate");
}

// Folds the stages into six steps, 0 to 5. The switch has no default, so a compiler can warn when
// a new stage is not handled; the return after it only serves values outside the enum.
int measurementStageStep(MeasurementStage stage)
{
    switch (stage) {
    case MeasurementStage::coverage: return 0;
    case MeasurementStage::channelSelection: return 1;
    case MeasurementStage::inputSetup: return 2;
    case MeasurementStage::preparation:
    case MeasurementStage::levelSetup: return 3;
    case MeasurementStage::positionReady:
    case MeasurementStage::left:
    case MeasurementStage::right:
    case MeasurementStage::combined:
    case MeasurementStage::measurementComplete: return 4;
    case MeasurementStage::processing:
    case MeasurementStage::complete:
    case MeasurementStage::failed: return 5;
    }
    return 0;
}

// Busy means that a sweep is being recorded or a design is running. The tone test does not count;
// m_levelPreviewActive guards that one.
bool isBusyMeasurementStage(MeasurementStage stage)
{
    return stage == MeasurementStage::left || stage == MeasurementStage::right || stage == MeasurementStage::combined
        || stage == MeasurementStage::processing;
}

// Picks a message key by searching the error text for known words, ignoring case. This works on
// the codes thrown in the wizard as well as on texts from elsewhere: "recording_route_changed"
// contains "route" and gives measurementInputRouteChanged.
QString roomMeasurementFriendlyErrorKey(const QString &errorText)
{
    const QString t = errorText.toLower();
    // The first match wins, so order matters: a text with both "noise" and "route" is reported as
    // too noisy.
    static const std::pair<const char *, const char *> words[] = {
        {"volume", "measurementVolumeChanged"},
        {"quiet", "roomMeasurementTooQuiet"},
        {"noise", "roomMeasurementTooNoisy"},
        {"clipping", "roomMeasurementClipping"},
        {"safe gain", "roomMeasurementUnsafeFilter"},
        {"permission", "microphonePermissionRequired"},
        {"route", "measurementInputRouteChanged"},
        {"calibration", "measurementCalibrationInvalid"},
        {"profile_apply", "roomProfileApplyFailed"},
    };
    for (const auto &[word, key] : words) {
        if (t.contains(QLatin1String(word)))
            return QString::fromLatin1(key);
    }
    // Both parts are required, so a timeout outside the design does not claim that report
    // generation timed out.
    if (t.contains(QLatin1String("design_")) && t.contains(QLatin1String("timeout")))
        return QStringLiteral("roomMeasurementGenerationTimedOut");
    // Codes without a known word, such as "recording_empty" or "sweep_start_failed", end here.
    return QStringLiteral("roomMeasurementFailed");
}

// Turns a stored key into text in the language of the given localizations. A key that is not in
// the table yields an empty string, so a new message key needs an entry here too.
QString roomMeasurementMessage(const S &s, const QString &key)
{
    using Accessor = QString (S::*)() const;
    // The table is built once but holds accessors, not texts, so it stays valid when a different
    // localization object is passed.
    static const QHash<QString, Accessor> table = {
        {QStringLiteral("measurementVolumeChanged"), &S::measurementVolumeChanged},
        {QStringLiteral("roomMeasurementTooQuiet"), &S::roomMeasurementTooQuiet},
        {QStringLiteral("roomMeasurementTooNoisy"), &S::roomMeasurementTooNoisy},
        {QStringLiteral("roomMeasurementClipping"), &S::roomMeasurementClipping},
        {QStringLiteral("roomMeasurementUnsafeFilter"), &S::roomMeasurementUnsafeFilter},
        {QStringLiteral("microphonePermissionRequired"), &S::microphonePermissionRequired},
        {QStringLiteral("measurementInputRouteChanged"), &S::measurementInputRouteChanged},
        {QStringLiteral("measurementCalibrationInvalid"), &S::measurementCalibrationInvalid},
        {QStringLiteral("measurementCalibrationImportFailed"), &S::measurementCalibrationImportFailed},
        {QStringLiteral("roomProfileApplyFailed"), &S::roomProfileApplyFailed},
        {QStringLiteral("roomMeasurementGenerationTimedOut"), &S::roomMeasurementGenerationTimedOut},
        {QStringLiteral("roomMeasurementFailed"), &S::roomMeasurementFailed},
        {QStringLiteral("measurementInputUnavailable"), &S::measurementInputUnavailable},
        {QStringLiteral("measurementBluetoothInputUnsupported"), &S::measurementBluetoothInputUnsupported},
        {QStringLiteral("measurementExternalInputUnsupported"), &S::measurementExternalInputUnsupported},
        {QStringLiteral("measurementVolumePreviewFailed"), &S::measurementVolumePreviewFailed},
    };
    const auto it = table.constFind(key);
    return it == table.constEnd() ? QString() : (s.*(it.value()))();
}

// The clock and the calibration service are initialised from m_options because options has already
// been moved from. That relies on m_options being declared before them in the class.
RoomMeasurementWizardState::RoomMeasurementWizardState(SoundProcessingProvider &provider, Options options, QObject *parent)
    : QObject(parent), m_provider(provider), m_options(std::move(options)),
      m_clock(m_options.clock ? m_options.clock : RoomMeasurementClock::system()),
      m_calibrationFileService(m_options.filePicker)
{
    Q_ASSERT(m_options.channel);
    // The recorder's sleep function holds its own share of the clock, so it does not depend on
    // this object.
    std::shared_ptr<RoomMeasurementClock> clock = m_clock;
    m_recorder = std::make_unique<RoomMeasurementRecorder>(
        *m_options.channel, [clock](std::chrono::milliseconds d) { return clock->sleep(d); });
    RoomCorrectionDesignRunnerOptions runner = m_options.designRunner;
    m_designRunner = std::make_unique<RoomCorrectionDesignRunner>(runner, this);
}

RoomMeasurementWizardState::~RoomMeasurementWizardState()
{
    dispose();
}

// Only the key is stored, and the text is looked up on each call, so it follows the current
// language.
QString RoomMeasurementWizardState::errorMessage() const
{
    return m_errorMessage ? roomMeasurementMessage(S::of(), *m_errorMessage) : QString();
}

// Takes 4350 ms for separate channels or 3000 ms for combined, but not longer than the sweep: with
// a sweep of 2000 ms both become 2000. The inner max keeps the upper bound at 10 or more, since
// std::clamp requires its bounds in order; a sweep of 5 ms thus gives 10.
int RoomMeasurementWizardState::toneTestDurationMs() const
{
    const int base = m_channelMode == ChannelMeasurementMode::separate ? 4350 : 3000;
    return std::clamp(base, 10, std::max(10, m_options.durationMs));
}

bool RoomMeasurementWizardState::profileLimitReached() const
{
    return m_provider.profiles().size() >= m_provider.maxProfiles();
}

// False while detection or a calibration import is running, because either may still change the
// selection or its calibration.
bool RoomMeasurementWizardState::canUseSelectedInput() const
{
    return !m_detectingInput && !m_importingCalibration && m_selectedInput
        && (m_selectedInput->builtIn || m_selectedInput->usb);
}

// Returns the first match in list order, or nothing when no such input was listed.
std::optional<RoomMeasurementInput> RoomMeasurementWizardState::_findMeasurementInput(bool usb) const
{
    for (const RoomMeasurementInput &in : m_availableInputs) {
        if (usb ? in.usb : in.builtIn)
            return in;
    }
    return std::nullopt;
}

// The reference points into the shared slot, so its content changes as soon as a draft is stored,
// resumed or cleared.
const std::optional<RoomMeasurementDraft> &RoomMeasurementWizardState::pendingDraft() { return draftSlot().draft; }

// Also ends the watch on the provider; otherwise an old connection could later clear a newer
// draft.
void RoomMeasurementWizardState::clearPendingDraft()
{
    DraftSlot &slot = draftSlot();
    QObject::disconnect(slot.clearWatch);
    slot.draft.reset();
}

// Replaces whatever was stored before; passing no draft only clears the slot.
void RoomMeasurementWizardState::_storeDraft(std::optional<RoomMeasurementDraft> draft)
{
    clearPendingDraft();
    if (!draft)
        return;
    DraftSlot &slot = draftSlot();
    slot.draft = std::move(draft);
    // The provider's clear (the player went away) lets the draft go with it.
    SoundProcessingProvider *provider = &m_provider;
    // The lambda captures the provider and not this object, because the draft is meant to outlast
    // the wizard. changed is emitted for other reasons too, so the draft goes only when state,
    // profiles and candidate are all empty.
    slot.clearWatch = QObject::connect(provider, &SoundProcessingProvider::changed, provider, [provider] {
        if (provider->state() == SoundProcessingState() && provider->profiles().isEmpty() && !provider->candidate())
            RoomMeasurementWizardState::clearPendingDraft();
    });
}

// Starts at the coverage page, or resumes a draft. A draft taken with another device is dropped,
// since its captures belong to that device. Resuming uses the draft up, so it is not offered
// twice.
void RoomMeasurementWizardState::initState()
{
    DraftSlot &slot = draftSlot();
    if (slot.draft && slot.draft->deviceSerial != m_options.deviceSerial)
        clearPendingDraft();
    if (!slot.draft) {
        _setStage(MeasurementStage::coverage, 0);
        return;
    }
    // The content must be moved out before the slot is cleared, because slot refers to the same
    // storage that clearPendingDraft empties.
    RoomMeasurementDraft draft = std::move(*slot.draft);
    clearPendingDraft();
    m_coverage = MeasurementCoverage::threePositions;
    m_channelMode = draft.channelMode;
    // Equals the number of finished positions in the draft, and so points at the next one to
    // measure.
    m_positionIndex = draft.positionIndex;
    m_leftCaptures.append(draft.leftCaptures);
    m_rightCaptures.append(draft.rightCaptures);
    m_availableInputs = draft.availableInputs;
    m_selectedInput = draft.selectedInput;
    m_calibration = draft.calibration;
    m_detectingInput = false;
    // Resumes at the level test and not at the next position, because leaving the wizard ended the
    // provider's measurement and with it the approved level.
    _setStage(MeasurementStage::levelSetup, 0.055);
}

// Emits changed synchronously, so callers set the related members first; listeners would otherwise
// see the new stage with old data.
void RoomMeasurementWizardState::_setStage(MeasurementStage stage, double progress)
{
    m_stage = stage;
    m_progress = progress;
    Q_EMIT changed();
}

// Does not emit changed itself. Callers follow it with _setStage or an explicit emit.
void RoomMeasurementWizardState::_setMessage(std::optional<QString> key)
{
    m_errorMessage = std::move(key);
}

// Lets only the first close through. Clearing m_open also tells waiting coroutines to stop. The
// result is true after a save, false after a discard or an exit from measuring, and empty when the
// user simply goes back.
void RoomMeasurementWizardState::_close(std::optional<bool> result)
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT closeRequested(result);
}

void RoomMeasurementWizardState::_continueAfterCoverage()
{
    _setMessage(std::nullopt);
    _setStage(MeasurementStage::channelSelection, 0.02);
}

void RoomMeasurementWizardState::_selectChannelMode(ChannelMeasurementMode mode)
{
    m_channelMode = mode;
    Q_EMIT changed();
}

void RoomMeasurementWizardState::_continueAfterChannelSelection()
{
    // Set before the stage changes, so the input page first appears as detecting rather than with
    // a usable selection.
    m_detectingInput = true;
    _setMessage(std::nullopt);
    _setStage(MeasurementStage::inputSetup, 0.03);
    runDetached(_detectMeasurementInput(), QStringLiteral("room measurement input detection"));
}

// Bridges the callback of the permission plugin to a coroutine by polling for its answer every 5
// ms. No member is used after the first wait, so checking whether the wizard still exists is left
// to the caller.
QCoro::Task<bool> RoomMeasurementWizardState::_requestMicrophone()
{
    PermissionsPlugin &permissions = m_options.permissions ? *m_options.permissions : PlatformPlugins::permissions();
    // Shared with the callback, so a late answer still has somewhere to go if the coroutine is
    // gone by then.
    auto answer = std::make_shared<std::optional<PermissionStatus>>();
    permissions.requestAsync(Permission::Microphone, [answer](PermissionStatus status) { *answer = status; });
    while (!answer->has_value())
        co_await QCoro::sleepFor(5ms);
    co_return **answer == PermissionStatus::Granted;
}

// Finds the input to measure with: the preferred route if one is given, otherwise the first
// supported one. The recorder probes it, and the answer of the probe, not the listed entry,
// becomes the selection.
QCoro::Task<> RoomMeasurementWizardState::_detectMeasurementInput(std::optional<QString> preferredRouteKey)
{
    if (isBusyMeasurementStage(m_stage))
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    m_detectingInput = true;
    _setMessage(std::nullopt);
    // A calibration belongs to one microphone, so it is dropped whenever the input is detected
    // anew, even if detection then fails.
    m_calibration.reset();
    Q_EMIT changed();
    const bool granted = co_await _requestMicrophone();
    if (!self || !m_open)
        co_return;
    if (!granted) {
        m_detectingInput = false;
        _setMessage(QStringLiteral("microphonePermissionRequired"));
        Q_EMIT changed();
        co_return;
    }
    std::exception_ptr failure;
    QList<RoomMeasurementInput> all;
    std::optional<RoomMeasurementInput> answer;
    int supportedCount = 0;
    try {
        all = co_await m_recorder->listInputs();
        if (!self)
            co_return;
        const QList<RoomMeasurementInput> supported = RoomMeasurementRecorder::selectSupportedInputs(all);
        supportedCount = int(supported.size());
        std::optional<RoomMeasurementInput> candidate;
        // With no supported input the candidate stays empty, and the probe runs without a route.
        if (!preferredRouteKey) {
            if (!supported.isEmpty())
                candidate = supported.first();
        } else {
            for (const RoomMeasurementInput &in : supported) {
                if (in.routeKey == *preferredRouteKey) {
                    candidate = in;
                    break;
                }
            }
            // The input picked by the user has disappeared from the list. Switching quietly to
            // another one would measure with the wrong microphone, so this fails with the route
            // message.
            if (!candidate)
                throw StateError(QStringLiteral("recording_route_changed"));
        }
        answer = co_await m_recorder->probe(candidate ? std::optional<QString>(candidate->routeKey) : std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_open)
        co_return;
    if (failure) {
        qDebug().noquote() << "[RoomMeasurement] input probe failed: " + errorText(failure);
        m_detectingInput = false;
        _setMessage(roomMeasurementFriendlyErrorKey(errorText(failure)));
        Q_EMIT changed();
        co_return;
    }
    // List and selection change only after a successful probe; a failure above leaves the previous
    // ones in place.
    m_availableInputs = all;
    m_selectedInput = answer;
    m_detectingInput = false;
    // An unsupported input is still kept as the selection together with its message;
    // canUseSelectedInput and the continue methods refuse it.
    if (!answer)
        _setMessage(QStringLiteral("measurementInputUnavailable"));
    else if (!answer->builtIn && !answer->usb)
        _setMessage(answer->bluetooth ? QStringLiteral("measurementBluetoothInputUnsupported")
                                      : QStringLiteral("measurementExternalInputUnsupported"));
    else
        _setMessage(std::nullopt);
    if (answer) {
        // The last value counts the supported inputs, not all those listed.
        qDebug().noquote() << QStringLiteral("[RoomMeasurement] input route: type=%1 name=%2 builtIn=%3 usb=%4 umik1=%5 available=%6")
                                  .arg(answer->type, answer->name, answer->builtIn ? "true" : "false",
                                       answer->usb ? "true" : "false", answer->umik1 ? "true" : "false")
                                  .arg(supportedCount);
    }
    Q_EMIT changed();
}

// The input is taken by value, so the coroutine has its own copy while detection replaces the list
// it may have come from. Picking the selected route again does nothing and so keeps its
// calibration.
QCoro::Task<> RoomMeasurementWizardState::_selectMeasurementInput(RoomMeasurementInput input)
{
    if (m_detectingInput || (m_selectedInput && m_selectedInput->routeKey == input.routeKey))
        co_return;
    co_await _detectMeasurementInput(input.routeKey);
}

// An input flagged umik1 cannot go on without a calibration, so the file picker opens first. If it
// yields none, the wizard stays on the input page.
QCoro::Task<> RoomMeasurementWizardState::_continueWithSelectedInput()
{
    if (!m_selectedInput || !(m_selectedInput->builtIn || m_selectedInput->usb))
        co_return;
    if (m_selectedInput->umik1 && !m_calibration) {
        QPointer<RoomMeasurementWizardState> self(this);
        co_await _importCalibration();
        if (self && m_open && m_calibration)
            _continueAfterInputSetup();
        co_return;
    }
    _continueAfterInputSetup();
}

// Repeats the input and calibration checks, so the preparation stage cannot be reached with an
// unusable input whichever way this is called.
void RoomMeasurementWizardState::_continueAfterInputSetup()
{
    if (!m_selectedInput || !(m_selectedInput->builtIn || m_selectedInput->usb))
        return;
    if (m_selectedInput->umik1 && !m_calibration)
        return;
    _setMessage(std::nullopt);
    _setStage(MeasurementStage::preparation, 0.04);
}

// Lets the user pick a calibration file. The flag blocks a second picker, and through
// canUseSelectedInput also the selected input, until the first one has returned.
QCoro::Task<> RoomMeasurementWizardState::_importCalibration()
{
    if (m_importingCalibration)
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    m_importingCalibration = true;
    _setMessage(std::nullopt);
    Q_EMIT changed();
    std::optional<MicrophoneCalibration> picked;
    std::exception_ptr failure;
    bool formatError = false;
    try {
        picked = co_await m_calibrationFileService.pickUmik1Calibration();
    } catch (const AudioFormatError &) {
        failure = std::current_exception();
        // A file that was read but has a bad format gets its own message, apart from other import
        // errors.
        formatError = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_open)
        co_return;
    m_importingCalibration = false;
    if (failure) {
        qDebug().noquote() << (formatError ? "[RoomMeasurement] calibration rejected: " : "[RoomMeasurement] calibration import failed: ")
                                  + errorText(failure);
        // A failed import also removes a calibration loaded earlier.
        m_calibration.reset();
        _setMessage(formatError ? QStringLiteral("measurementCalibrationInvalid") : QStringLiteral("measurementCalibrationImportFailed"));
    } else if (picked) {
        // Reached only with a result. A picker that returns nothing without an error leaves the
        // earlier calibration as it was.
        m_calibration = picked;
    }
    Q_EMIT changed();
}

void RoomMeasurementWizardState::_cancelDiagnosticsTimer()
{
    if (m_diagnosticsTapTimer)
        m_diagnosticsTapTimer->stop();
    m_diagnosticsTapTimer.reset();
}

// Shows the input diagnostics after three taps, each within 800 ms of the one before. Taps at 0,
// 700 and 1400 ms count 1, 2, 3 and show them; after taps at 0 and 900 ms the count is 1, because
// the timer reset it at 800 ms.
void RoomMeasurementWizardState::_handleInputDiagnosticsTap()
{
    _cancelDiagnosticsTimer();
    ++m_diagnosticsTapCount;
    if (m_diagnosticsTapCount < 3) {
        m_diagnosticsTapTimer = m_clock->createTimer();
        m_diagnosticsTapTimer->start(800ms, false, [this] { m_diagnosticsTapCount = 0; });
        return;
    }
    m_diagnosticsTapCount = 0;
    m_inputDiagnosticsVisible = true;
    Q_EMIT changed();
}

void RoomMeasurementWizardState::_continueAfterPreparation()
{
    // A level that is still approved shows as completed, so the test need not be repeated.
    m_toneTestPhase = m_levelApproved ? ToneTestPhase::completed : ToneTestPhase::idle;
    _setStage(MeasurementStage::levelSetup, 0.05);
}

void RoomMeasurementWizardState::_cancelToneTimers()
{
    if (m_toneSwitchTimer)
        m_toneSwitchTimer->stop();
    if (m_toneFinishTimer)
        m_toneFinishTimer->stop();
    m_toneSwitchTimer.reset();
    m_toneFinishTimer.reset();
}

// Plays the level test. It withdraws an earlier approval, starts the preview and sets timers for
// the change of channel and for the end, where _finishToneTest asks the provider to confirm the
// level.
QCoro::Task<> RoomMeasurementWizardState::_playToneTest()
{
    if (isBusyMeasurementStage(m_stage) || m_levelPreviewActive)
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    _cancelToneTimers();
    const bool wasApproved = m_levelApproved;
    // Withdrawn before the first wait, so a test that fails to start cannot leave the old approval
    // in force.
    m_levelApproved = false;
    m_toneTestPhase = m_channelMode == ChannelMeasurementMode::separate ? ToneTestPhase::left : ToneTestPhase::combined;
    Q_EMIT changed();
    // An approved level still has a measurement open at the provider, which is ended before a new
    // preview starts.
    if (wasApproved) {
        co_await m_provider.finishMeasurement(true);
        if (!self || !m_open)
            co_return;
    }
    const bool accepted = co_await m_provider.startMeasurementLevelPreview();
    if (!self || !m_open)
        co_return;
    // m_levelPreviewActive is still false here, so later cleanup does not cancel a preview that
    // never began.
    if (!accepted) {
        m_toneTestPhase = ToneTestPhase::error;
        _setMessage(QStringLiteral("measurementVolumePreviewFailed"));
        Q_EMIT changed();
        co_return;
    }
    m_levelPreviewActive = true;
    const int duration = toneTestDurationMs();
    if (m_channelMode == ChannelMeasurementMode::separate) {
        // Keeps the share of the left channel when the test is shortened: 2350 of 4350 ms, or 1080
        // of 2000 ms.
        const int switchMs = std::max(1, int(std::lround(duration * 2350.0 / 4350.0)));
        m_toneSwitchTimer = m_clock->createTimer();
        m_toneSwitchTimer->start(std::chrono::milliseconds(switchMs), false, [this] {
            // Nothing may change on screen once the wizard is closed or the preview has ended.
            if (m_open && m_levelPreviewActive) {
                m_toneTestPhase = ToneTestPhase::right;
                Q_EMIT changed();
            }
        });
    }
    m_toneFinishTimer = m_clock->createTimer();
    // A timer callback cannot wait, so the closing step runs as a detached coroutine.
    m_toneFinishTimer->start(std::chrono::milliseconds(duration), false,
                             [this] { runDetached(_finishToneTest(), QStringLiteral("room measurement level test")); });
    Q_EMIT changed();
}

// Ends the preview by confirming its level. The active flag stays set until the provider answers,
// which keeps _playToneTest from starting another test meanwhile. Without an active preview the
// call does nothing.
QCoro::Task<> RoomMeasurementWizardState::_finishToneTest()
{
    if (!m_levelPreviewActive)
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    _cancelToneTimers();
    const bool accepted = co_await m_provider.confirmMeasurementLevelPreview();
    if (!self || !m_open)
        co_return;
    m_levelPreviewActive = false;
    if (accepted) {
        m_levelApproved = true;
        m_toneTestPhase = ToneTestPhase::completed;
    } else {
        m_toneTestPhase = ToneTestPhase::error;
        _setMessage(QStringLiteral("measurementVolumePreviewFailed"));
    }
    Q_EMIT changed();
}

// Leaves the level test by undoing what the provider holds: a running preview is cancelled,
// otherwise an approved level or active sweep is finished. The flags are cleared only after the
// wait, because they decide which call is made.
QCoro::Task<> RoomMeasurementWizardState::_stopToneTestAndReturnToPreparation()
{
    QPointer<RoomMeasurementWizardState> self(this);
    _cancelToneTimers();
    if (m_levelPreviewActive)
        co_await m_provider.cancelMeasurementLevelPreview();
    else if (m_levelApproved || m_sweepActive)
        co_await m_provider.finishMeasurement(true);
    if (!self || !m_open)
        co_return;
    m_levelPreviewActive = m_levelApproved = m_sweepActive = false;
    m_toneTestPhase = ToneTestPhase::idle;
    _setStage(MeasurementStage::preparation, 0.04);
}

void RoomMeasurementWizardState::_continueAfterToneTest()
{
    if (!canContinueAfterToneTest())
        return;
    _setStage(MeasurementStage::positionReady, 0.06);
}

// Records one position, with two sweeps for separate channels or one for combined, and then moves
// to the next position or ends the measurement. Errors go to _fail.
QCoro::Task<> RoomMeasurementWizardState::_measureCurrentPosition()
{
    if (isBusyMeasurementStage(m_stage))
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    // An earlier exit may have set this; left set, it would cancel the new recording at its first
    // check.
    m_cancelRequested = false;
    const bool granted = co_await _requestMicrophone();
    if (!self || !m_open)
        co_return;
    if (!granted) {
        _setMessage(QStringLiteral("microphonePermissionRequired"));
        _setStage(MeasurementStage::failed, 0);
        co_return;
    }
    std::exception_ptr failure;
    try {
        if (m_channelMode == ChannelMeasurementMode::separate) {
            const RoomMeasurementCapture left = co_await _recordChannel(QStringLiteral("left"), MeasurementStage::left);
            // Leaves half a second between the two sweeps. The user may leave meanwhile, hence the
            // check before the right channel starts.
            co_await m_clock->sleep(500ms);
            if (!self || m_cancelRequested || !m_open)
                throw MeasurementCancelled();
            const RoomMeasurementCapture right = co_await _recordChannel(QStringLiteral("right"), MeasurementStage::right);
            // Both captures are stored only after the right one has succeeded. A cancelled or
            // failed position therefore adds nothing, and the two lists keep the same length.
            m_leftCaptures.append(left);
            m_rightCaptures.append(right);
        } else {
            // One sweep serves both sides, so the same capture goes into both lists and later code
            // needs no special case.
            const RoomMeasurementCapture both = co_await _recordChannel(QStringLiteral("combined"), MeasurementStage::combined);
            m_leftCaptures.append(both);
            m_rightCaptures.append(both);
        }
        // Positions 0 and 1 pause the measurement and keep the approved level for the next one. At
        // index 2, 2 + 1 < 3 is false and the measurement is finished.
        if (m_positionIndex + 1 < kPositions) {
            co_await m_provider.pauseMeasurement();
            if (!self)
                co_return;
            m_sweepActive = false;
            if (m_open) {
                ++m_positionIndex;
                _setStage(MeasurementStage::positionReady, positionProgress(m_positionIndex));
            }
        } else {
            co_await m_provider.finishMeasurement(false);
            if (!self)
                co_return;
            m_levelApproved = m_sweepActive = false;
            if (m_open) {
                // The measurement is complete, so there is nothing left to resume.
                clearPendingDraft();
                _setStage(MeasurementStage::measurementComplete, 0.84);
            }
        }
    } catch (const MeasurementCancelled &) {
        // Whoever cancelled, by leaving or by disposing, does the cleanup, so no message is shown
        // and no stage is set here.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        co_await _fail(failure);
}

// Records one sweep and returns its capture, or throws. The recorder starts before the sweep so
// that the beginning is not lost. On an error m_recording and m_sweepActive stay as they are,
// which tells _fail what to stop.
QCoro::Task<RoomMeasurementCapture> RoomMeasurementWizardState::_recordChannel(QString channel, MeasurementStage stage)
{
    QPointer<RoomMeasurementWizardState> self(this);
    if (!m_open)
        throw StateError(QStringLiteral("screen_closed"));
    // Works out the share of the progress bar for this sweep. For the right channel at position 1
    // with separate channels, m is 2, a is 3 and b is 6, so the bar runs from 0.44 to about 0.567.
    const int m = m_channelMode == ChannelMeasurementMode::separate ? 2 : 1;
    const int a = m_positionIndex * m + (channel == QLatin1String("right") ? 1 : 0);
    const int b = kPositions * m;
    const double from = double(a) / b * 0.76 + 0.06;
    const double to = double(a + 1) / b * 0.76 + 0.06;
    m_sweepProgress = 0;
    _setStage(stage, from);
    if (!m_selectedInput)
        throw StateError(QStringLiteral("recording_route_changed"));
    const QString routeKey = m_selectedInput->routeKey;
    const bool usb = m_selectedInput->usb;
    const std::optional<RoomMeasurementSession> session = co_await m_recorder->start(routeKey);
    if (!self)
        throw MeasurementCancelled();
    // The recorder may have opened another input than the one asked for. m_recording is not set
    // yet, so the later cleanup would not stop this session and it is stopped here.
    if (!session || session->input.routeKey != routeKey) {
        co_await m_recorder->stop();
        throw StateError(QStringLiteral("recording_route_changed"));
    }
    // From here on _fail, the exit and dispose know that a recorder has to be stopped.
    m_recording = true;
    // USB inputs record for one second before the start of valid audio is marked; the sweep is
    // requested only after that.
    if (usb) {
        co_await m_clock->sleep(1000ms);
        if (!self || m_cancelRequested || !m_open)
            throw MeasurementCancelled();
        const bool marked = co_await m_recorder->markValidStart();
        if (!self)
            throw MeasurementCancelled();
        if (!marked)
            throw StateError(QStringLiteral("recording_warmup_failed"));
    }
    const std::optional<nlohmann::ordered_json> reply = co_await m_provider.startMeasurement(channel);
    if (!self)
        throw MeasurementCancelled();
    if (!reply)
        throw StateError(QStringLiteral("sweep_start_failed"));
    m_sweepActive = true;
    // Reads through double, so 700 and 700.0 both work. A missing or non-numeric field takes the
    // fallback.
    const auto whole = [&](const char *key, int fallback) {
        if (reply->is_object() && reply->contains(key) && (*reply)[key].is_number())
            return int((*reply)[key].get<double>());
        return fallback;
    };
    const int startDelay = whole("startDelayMs", 700);
    const int tail = whole("tailSilenceMs", 500);
    // With a sweep of 6000 ms and the fallback values, the wait is 700 + 6000 + 500 + 300 = 7500
    // ms. Ending it earlier would cut the end off the recording.
    const qint64 total = qint64(startDelay) + m_options.durationMs + tail + 300;
    _animateProgress(total, startDelay, from, to);
    co_await m_clock->sleep(std::chrono::milliseconds(total));
    if (!self || m_cancelRequested || !m_open)
        throw MeasurementCancelled();
    _stopProgressTimer();
    // Asked before the recording is used: audio of a sweep that the player reports as failed must
    // not become a capture.
    const std::optional<nlohmann::ordered_json> status = co_await m_provider.getMeasurementStatus();
    if (!self)
        throw MeasurementCancelled();
    QString failureCode;
    if (status && status->is_object() && status->contains("failureCode")) {
        const auto &code = (*status)["failureCode"];
        // A code that is not a string is kept as its JSON text, so 12 becomes "12". Null counts as
        // no failure.
        failureCode = code.is_string() ? QString::fromStdString(code.get<std::string>())
                                       : (code.is_null() ? QString() : QString::fromStdString(code.dump()));
    }
    if (!failureCode.isEmpty())
        throw StateError(failureCode.toLower());
    // The recording flag is cleared only after the recorder has answered, so a failure in between
    // still leads to a stop in the cleanup.
    const std::optional<RoomMeasurementCapture> capture = co_await m_recorder->stop();
    if (!self)
        throw MeasurementCancelled();
    m_recording = false;
    if (!capture)
        throw StateError(QStringLiteral("recording_empty"));
    // Part of the audio may come from another microphone if the route changed during the sweep, so
    // the capture is rejected.
    if (capture->routeChanged() || !m_selectedInput || capture->input().routeKey != m_selectedInput->routeKey)
        throw StateError(QStringLiteral("recording_route_changed"));
    if (!m_open)
        throw MeasurementCancelled();
    // Attaches the delay and tail used for this sweep, which designInput later passes on for each
    // capture.
    co_return capture->withSweepTiming(startDelay, tail);
}

// Moves the bar from one value to the other while the sweep wait runs. Each tick uses the elapsed
// time and not a count of ticks, so late ticks do not add up to an error.
void RoomMeasurementWizardState::_animateProgress(qint64 totalMs, qint64 startDelayMs, double from, double to)
{
    _stopProgressTimer();
    const qint64 started = m_clock->nowMs();
    m_progressTimer = m_clock->createTimer();
    m_progressTimer->start(80ms, true, [this, started, totalMs, startDelayMs, from, to] {
        if (!m_open)
            return;
        const qint64 elapsed = m_clock->nowMs() - started;
        // The clamp holds the bar at its end value if a tick comes late; a total of zero counts as
        // finished and avoids a division by zero.
        const double t = std::clamp(totalMs > 0 ? double(elapsed) / totalMs : 1.0, 0.0, 1.0);
        // Stays at 0 during the start delay and then rises over 6000 ms: with a delay of 700 ms,
        // 3700 ms elapsed gives 0.5.
        const double s = std::clamp(double(elapsed - startDelayMs) / 6000.0, 0.0, 1.0);
        m_progress = from + (to - from) * t;
        m_sweepProgress = s;
        // Only stopped and not reset, because the function now running belongs to this timer.
        if (t >= 1 && m_progressTimer)
            m_progressTimer->stop();
        Q_EMIT changed();
    });
}

void RoomMeasurementWizardState::_stopProgressTimer()
{
    if (m_progressTimer)
        m_progressTimer->stop();
}

// A position counts only when both sides have it, hence the smaller size.
int RoomMeasurementWizardState::completedPositions() const
{
    return int(std::min(m_leftCaptures.size(), m_rightCaptures.size()));
}

// Leaves the wizard during measuring but keeps the finished positions as a draft, if there is at
// least one and an input is known. It then stops recorder and provider and closes with false.
QCoro::Task<> RoomMeasurementWizardState::_exitMeasurementPreservingDraft(int completed)
{
    QPointer<RoomMeasurementWizardState> self(this);
    if (completed >= 1 && m_selectedInput) {
        RoomMeasurementDraft draft;
        draft.deviceSerial = m_options.deviceSerial;
        draft.channelMode = m_channelMode;
        // The count of finished positions is also the index of the next one: after two positions
        // the draft resumes at index 2, the last valid one.
        draft.positionIndex = std::clamp(completed, 0, 2);
        // Only the finished positions' captures travel with the draft.
        draft.leftCaptures = m_leftCaptures.mid(0, completed);
        draft.rightCaptures = m_rightCaptures.mid(0, completed);
        draft.availableInputs = m_availableInputs;
        draft.selectedInput = m_selectedInput;
        draft.calibration = m_calibration;
        _storeDraft(std::move(draft));
    } else {
        clearPendingDraft();
    }
    // Set before the recorder is stopped, so a sweep that wakes up meanwhile ends as cancelled and
    // does not show an error.
    m_cancelRequested = true;
    _stopProgressTimer();
    _cancelToneTimers();
    try {
        if (m_recording) {
            // Cleared before the wait, so dispose does not stop the same recording again if it
            // runs in between.
            m_recording = false;
            co_await m_recorder->stop();
        }
        if (!self)
            co_return;
        if (m_levelPreviewActive) {
            m_levelPreviewActive = false;
            co_await m_provider.cancelMeasurementLevelPreview();
        } else if (m_levelApproved || m_sweepActive) {
            co_await m_provider.finishMeasurement(true);
        }
    } catch (...) {
        // A failed cleanup is only logged, because the wizard still has to close.
        qDebug().noquote() << "[RoomMeasurement] exit cleanup failed: " + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_levelApproved = m_sweepActive = false;
    // The audio of unfinished positions is not kept.
    m_leftCaptures.clear();
    m_rightCaptures.clear();
    _close(false);
}

// Goes one stage back, except while a save or discard is running. The coverage page and the stages
// after measuring have no earlier page and close the wizard without a result.
QCoro::Task<> RoomMeasurementWizardState::_handleStageBack()
{
    if (m_saving)
        co_return;
    switch (m_stage) {
    case MeasurementStage::channelSelection: _setStage(MeasurementStage::coverage, 0); break;
    case MeasurementStage::inputSetup: _setStage(MeasurementStage::channelSelection, 0.02); break;
    case MeasurementStage::preparation: _setStage(MeasurementStage::inputSetup, 0.03); break;
    // The only step back that has to wait, because the provider may be playing a preview or
    // holding an approved level.
    case MeasurementStage::levelSetup: co_await _stopToneTestAndReturnToPreparation(); break;
    case MeasurementStage::positionReady: _setStage(MeasurementStage::levelSetup, 0.05); break;
    case MeasurementStage::left:
    case MeasurementStage::right:
    case MeasurementStage::combined:
        // The exit dialog of the running screen decides; nothing here.
        break;
    default: _close(std::nullopt); break;
    }
}

// After a design timeout the captures are still good, so only the design is repeated; other
// failures start over from the first page.
void RoomMeasurementWizardState::_retry()
{
    if (m_generationTimedOut)
        runDetached(_retryReportGeneration(), QStringLiteral("room measurement design retry"));
    else
        runDetached(_restart(), QStringLiteral("room measurement restart"));
}

// Returns to the first page with an empty state. The provider's preview, measurement and candidate
// are ended first, because the flags that tell what is open are reset afterwards.
QCoro::Task<> RoomMeasurementWizardState::_restart()
{
    QPointer<RoomMeasurementWizardState> self(this);
    clearPendingDraft();
    _cancelToneTimers();
    _cancelDiagnosticsTimer();
    m_diagnosticsTapCount = 0;
    if (m_levelPreviewActive)
        co_await m_provider.cancelMeasurementLevelPreview();
    if (!self)
        co_return;
    if (m_levelApproved || m_sweepActive)
        co_await m_provider.finishMeasurement(true);
    if (!self)
        co_return;
    if (m_candidateStaged) {
        co_await m_provider.discardCandidate();
        if (!self)
            co_return;
        m_candidateStaged = false;
    }
    if (!m_open)
        co_return;
    // Reached only once the provider calls are done and the wizard is still open; a closed one
    // keeps its state for dispose.
    m_leftCaptures.clear();
    m_rightCaptures.clear();
    m_positionIndex = 0;
    m_sweepProgress = 0;
    _setMessage(std::nullopt);
    m_generationTimedOut = m_levelPreviewActive = m_levelApproved = m_sweepActive = false;
    m_importingCalibration = m_inputDiagnosticsVisible = m_saving = false;
    m_detectingInput = true;
    m_toneTestPhase = ToneTestPhase::idle;
    m_availableInputs.clear();
    m_selectedInput.reset();
    m_calibration.reset();
    m_report.reset();
    m_defaultProfileName.clear();
    m_coverage = MeasurementCoverage::threePositions;
    m_channelMode = ChannelMeasurementMode::separate;
    _setStage(MeasurementStage::coverage, 0);
}

// Cleans up after an error and shows the failed stage. The captures are kept, which is what lets
// _retry repeat a timed-out design.
QCoro::Task<> RoomMeasurementWizardState::_fail(std::exception_ptr error)
{
    QPointer<RoomMeasurementWizardState> self(this);
    const QString text = errorText(error);
    qDebug().noquote() << "[RoomMeasurement] failed: " + text;
    _stopProgressTimer();
    _cancelToneTimers();
    try {
        if (m_recording) {
            m_recording = false;
            co_await m_recorder->stop();
        }
        if (!self)
            co_return;
        if (m_levelPreviewActive) {
            // The flags are cleared before each wait, so dispose running meanwhile does not send
            // the same request twice.
            m_levelPreviewActive = false;
            co_await m_provider.cancelMeasurementLevelPreview();
        } else if (m_levelApproved || m_sweepActive) {
            m_levelApproved = m_sweepActive = false;
            co_await m_provider.finishMeasurement(true);
        }
    } catch (...) {
        // An error in the cleanup is logged only; the user sees the message of the first one.
        qDebug().noquote() << "[RoomMeasurement] failure cleanup failed: " + errorText(std::current_exception());
    }
    if (!self || !m_open)
        co_return;
    m_sweepProgress = 0;
    _setMessage(roomMeasurementFriendlyErrorKey(text));
    _setStage(MeasurementStage::failed, 0);
}

// Final cleanup, also called by the destructor; m_disposed makes a second call return at once. It
// cannot wait, so requests to the player and recorder are started detached and their flags cleared
// immediately.
void RoomMeasurementWizardState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_open = false;
    _stopProgressTimer();
    m_progressTimer.reset();
    // The timer callbacks capture this object, so they must be gone before it is destroyed.
    _cancelToneTimers();
    _cancelDiagnosticsTimer();
    if (m_designRunner)
        m_designRunner->cancel();
    // Started without waiting: the state may be gone before they answer.
    if (m_recording) {
        m_recording = false;
        // Goes straight to the channel, because m_recorder belongs to this object and may be
        // destroyed before the answer arrives.
        runDetached(m_options.channel->stopRoomMeasurementRecording(), QStringLiteral("room measurement recording stop"));
    }
    SoundProcessingProvider *provider = &m_provider;
    if (m_levelPreviewActive)
        runDetached(provider->cancelMeasurementLevelPreview(), QStringLiteral("room measurement level preview cancel"));
    else if (m_levelApproved || m_sweepActive)
        runDetached(provider->finishMeasurement(true), QStringLiteral("room measurement cancel"));
    // A candidate that was neither saved nor discarded must not stay on the player after the
    // wizard is gone.
    if (m_candidateStaged) {
        m_candidateStaged = false;
        runDetached(provider->discardCandidate(), QStringLiteral("room measurement candidate discard"));
    }
    m_levelPreviewActive = m_levelApproved = m_sweepActive = false;
    m_leftCaptures.clear();
    m_rightCaptures.clear();
}
