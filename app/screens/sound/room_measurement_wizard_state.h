#pragma once

#include "audio/microphone_calibration.h"
#include "screens/sound/room_measurement_clock.h"
#include "audio/ordered_variant_map.h"
#include "audio/room_correction_design_runner.h"
#include "data/models/room_correction_report.h"
#include "data/services/microphone_calibration_file_service.h"
#include "data/services/room_measurement_capture.h"
#include "data/services/room_measurement_input.h"
#include "data/services/room_measurement_recorder.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class FilePickerPlugin;
class PermissionsPlugin;
class QWidget;
class RoomMeasurementChannel;
class S;
class SoundProcessingProvider;

enum class MeasurementStage {
    coverage,
    channelSelection,
    inputSetup,
    preparation,
    levelSetup,
    positionReady,
    left,
    right,
    combined,
    measurementComplete,
    processing,
    complete,
    failed,
};
enum class MeasurementCoverage { threePositions };
enum class ChannelMeasurementMode { separate, combined };
enum class ToneTestPhase { idle, left, right, combined, completed, error };

QString channelMeasurementModeName(ChannelMeasurementMode mode);
// The step shown by the step progress for a stage.
int measurementStageStep(MeasurementStage stage);
bool isBusyMeasurementStage(MeasurementStage stage);

// The message key of the text the user sees for an error, by the words of its text.
QString roomMeasurementFriendlyErrorKey(const QString &errorText);
// The catalogue text of a message key used by the wizard.
QString roomMeasurementMessage(const S &s, const QString &key);

// What survives leaving the wizard in the middle of the position loop, for the next wizard
// opened for the same player.
struct RoomMeasurementDraft {
    QString deviceSerial;
    MeasurementCoverage coverage = MeasurementCoverage::threePositions;
    ChannelMeasurementMode channelMode = ChannelMeasurementMode::separate;
    int positionIndex = 0;
    QList<RoomMeasurementCapture> leftCaptures;
    QList<RoomMeasurementCapture> rightCaptures;
    QList<RoomMeasurementInput> availableInputs;
    std::optional<RoomMeasurementInput> selectedInput;
    std::optional<MicrophoneCalibration> calibration;
};

// The whole flow of one room measurement: stages, level test, input detection, the three
// listening positions, the design, staging and saving. The stage screens read it and call its
// operations; changed() announces every change. Device work goes through SoundProcessingProvider.
// Microphone audio lives only in the capture lists and the pending draft, in memory.
class RoomMeasurementWizardState : public QObject {
    Q_OBJECT
public:
    struct Options {
        int durationMs = 6000;
        // The serial number of the player the wizard measures; a draft of another player is dropped.
        QString deviceSerial;
        // Required; outlives the state.
        RoomMeasurementChannel *channel = nullptr;
        // Without one, the platform's plug-ins.
        PermissionsPlugin *permissions = nullptr;
        FilePickerPlugin *filePicker = nullptr;
        std::shared_ptr<RoomMeasurementClock> clock;
        RoomCorrectionDesignRunnerOptions designRunner;
        // Microseconds since the epoch for the profile id and the report; empty: the system time.
        std::function<qint64()> wallClockMicros;
        // The name prompt; empty: the themed dialog over host.
        std::function<QCoro::Task<std::optional<QString>>(QString initial)> namePrompt;
        // Where the name prompt and the save-failure notice are shown.
        QWidget *host = nullptr;
    };

    RoomMeasurementWizardState(SoundProcessingProvider &provider, Options options, QObject *parent = nullptr);
    ~RoomMeasurementWizardState() override;

    // Read by the stage screens.
    MeasurementStage stage() const { return m_stage; }
    int step() const { return measurementStageStep(m_stage); }
    ChannelMeasurementMode channelMode() const { return m_channelMode; }
    MeasurementCoverage coverage() const { return m_coverage; }
    int positionIndex() const { return m_positionIndex; }
    double progress() const { return m_progress; }
    double sweepProgress() const { return m_sweepProgress; }
    // The message key of the shown message, and its text in the active catalogue.
    std::optional<QString> errorMessageKey() const { return m_errorMessage; }
    QString errorMessage() const;
    bool levelPreviewActive() const { return m_levelPreviewActive; }
    bool levelApproved() const { return m_levelApproved; }
    bool sweepActive() const { return m_sweepActive; }
    bool recording() const { return m_recording; }
    bool detectingInput() const { return m_detectingInput; }
    bool importingCalibration() const { return m_importingCalibration; }
    bool inputDiagnosticsVisible() const { return m_inputDiagnosticsVisible; }
    const QList<RoomMeasurementInput> &availableInputs() const { return m_availableInputs; }
    const std::optional<RoomMeasurementInput> &selectedInput() const { return m_selectedInput; }
    const std::optional<MicrophoneCalibration> &calibration() const { return m_calibration; }
    ToneTestPhase toneTestPhase() const { return m_toneTestPhase; }
    const QList<RoomMeasurementCapture> &leftCaptures() const { return m_leftCaptures; }
    const QList<RoomMeasurementCapture> &rightCaptures() const { return m_rightCaptures; }
    double leftSnrDb() const { return m_leftSnrDb; }
    double rightSnrDb() const { return m_rightSnrDb; }
    int correctionStartHz() const { return m_correctionStartHz; }
    int correctionEndHz() const { return m_correctionEndHz; }
    int leftStablePeakCount() const { return m_leftStablePeakCount; }
    int rightStablePeakCount() const { return m_rightStablePeakCount; }
    const std::optional<RoomCorrectionReport> &report() const { return m_report; }
    bool candidateStaged() const { return m_candidateStaged; }
    bool saving() const { return m_saving; }
    bool generationTimedOut() const { return m_generationTimedOut; }
    QString defaultProfileName() const { return m_defaultProfileName; }
    bool isOpen() const { return m_open; }
    int toneTestDurationMs() const;
    // Whether the result screen shows the profile-limit note.
    bool profileLimitReached() const;
    // The controls' guards.
    bool canUseSelectedInput() const;
    bool canContinueAfterToneTest() const { return m_levelApproved && !m_levelPreviewActive; }
    // The first input that is USB (usb true) or built in (usb false).
    std::optional<RoomMeasurementInput> _findMeasurementInput(bool usb) const;

    // Takes a pending draft of this player, or starts at the coverage stage.
    void initState();

    // Transitions of the stages.
    void _continueAfterCoverage();
    void _selectChannelMode(ChannelMeasurementMode mode);
    void _continueAfterChannelSelection();
    QCoro::Task<> _detectMeasurementInput(std::optional<QString> preferredRouteKey = std::nullopt);
    QCoro::Task<> _selectMeasurementInput(RoomMeasurementInput input);
    QCoro::Task<> _continueWithSelectedInput();
    void _continueAfterInputSetup();
    QCoro::Task<> _importCalibration();
    void _handleInputDiagnosticsTap();
    void _continueAfterPreparation();
    QCoro::Task<> _playToneTest();
    QCoro::Task<> _finishToneTest();
    QCoro::Task<> _stopToneTestAndReturnToPreparation();
    void _continueAfterToneTest();
    QCoro::Task<> _measureCurrentPosition();
    // The number of positions an exit now would keep.
    int completedPositions() const;
    QCoro::Task<> _exitMeasurementPreservingDraft(int completed);
    // Back of the generic stage frame; on a stage without a step back it asks to close.
    QCoro::Task<> _handleStageBack();
    QCoro::Task<> _restart();
    void _retry();

    // Design, report and saving.
    QCoro::Task<> _generateReport();
    QCoro::Task<> _retryReportGeneration();
    QCoro::Task<> _designAndApply(const S &messages);
    nlohmann::ordered_json _buildReportJson(const OrderedVariantMap &result, const QString &profileId, int tapCount) const;
    QCoro::Task<> _saveCandidate();
    QCoro::Task<std::optional<QString>> _promptProfileName();
    QCoro::Task<> _discardCandidateAndClose();
    void _showSaveFailure();

    QVariantMap designInput() const;
    // "LF3_"/"LF4_" and the microseconds since the epoch in upper-case base 36.
    static QString profileIdFor(qint64 epochMicros, bool calibrated);
    // ISO-8601 in UTC with milliseconds, and microseconds when they are not zero.
    static QString createdAtUtcText(qint64 epochMicros);

    // Ends the flow: timers stop, the design is cancelled, a pending recording stops and the
    // player's tone, measurement and staged candidate are let go. Also run by the destructor.
    void dispose();

    // The process-wide draft slot.
    static const std::optional<RoomMeasurementDraft> &pendingDraft();
    static void clearPendingDraft();

    RoomCorrectionDesignRunner &designRunner() { return *m_designRunner; }

Q_SIGNALS:
    void changed();
    // The page closes: true after a save, false after leaving without saving, none after back.
    void closeRequested(std::optional<bool> result);
    void saveFailureShown();

private:
    class MeasurementCancelled : public std::exception {
    public:
        const char *what() const noexcept override { return "measurement_cancelled"; }
    };

    void _setStage(MeasurementStage stage, double progress);
    void _setMessage(std::optional<QString> key);
    void _close(std::optional<bool> result);
    QCoro::Task<bool> _requestMicrophone();
    QCoro::Task<RoomMeasurementCapture> _recordChannel(QString channel, MeasurementStage stage);
    void _animateProgress(qint64 totalMs, qint64 startDelayMs, double from, double to);
    void _stopProgressTimer();
    void _cancelToneTimers();
    void _cancelDiagnosticsTimer();
    QCoro::Task<> _fail(std::exception_ptr error);
    void _storeDraft(std::optional<RoomMeasurementDraft> draft);
    qint64 _wallMicros() const;

    SoundProcessingProvider &m_provider;
    Options m_options;
    std::shared_ptr<RoomMeasurementClock> m_clock;
    std::unique_ptr<RoomMeasurementRecorder> m_recorder;
    std::unique_ptr<RoomCorrectionDesignRunner> m_designRunner;
    MicrophoneCalibrationFileService m_calibrationFileService;

    QList<RoomMeasurementCapture> m_leftCaptures;
    QList<RoomMeasurementCapture> m_rightCaptures;
    MeasurementStage m_stage = MeasurementStage::coverage;
    MeasurementCoverage m_coverage = MeasurementCoverage::threePositions;
    ChannelMeasurementMode m_channelMode = ChannelMeasurementMode::separate;
    int m_positionIndex = 0;
    double m_progress = 0;
    double m_sweepProgress = 0;
    std::optional<QString> m_errorMessage;
    bool m_levelPreviewActive = false;
    bool m_levelApproved = false;
    bool m_sweepActive = false;
    bool m_recording = false;
    bool m_detectingInput = true;
    bool m_importingCalibration = false;
    bool m_inputDiagnosticsVisible = false;
    int m_diagnosticsTapCount = 0;
    std::unique_ptr<RoomMeasurementTimer> m_diagnosticsTapTimer;
    QList<RoomMeasurementInput> m_availableInputs;
    std::optional<RoomMeasurementInput> m_selectedInput;
    std::optional<MicrophoneCalibration> m_calibration;
    std::unique_ptr<RoomMeasurementTimer> m_progressTimer;
    std::unique_ptr<RoomMeasurementTimer> m_toneSwitchTimer;
    std::unique_ptr<RoomMeasurementTimer> m_toneFinishTimer;
    ToneTestPhase m_toneTestPhase = ToneTestPhase::idle;
    double m_leftSnrDb = 0;
    double m_rightSnrDb = 0;
    int m_correctionStartHz = 0;
    int m_correctionEndHz = 0;
    int m_leftStablePeakCount = 0;
    int m_rightStablePeakCount = 0;
    std::optional<RoomCorrectionReport> m_report;
    bool m_candidateStaged = false;
    bool m_saving = false;
    bool m_cancelRequested = false;
    bool m_generationTimedOut = false;
    QString m_defaultProfileName;
    bool m_open = true;
    bool m_disposed = false;
};
