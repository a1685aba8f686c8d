#pragma once

#include "screens/sound/room_measurement_clock.h"
#include "screens/sound/room_measurement_wizard_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class CalibrationWizardHeader;
class QAbstractButton;
class RoomMeasurementChannel;
class SoundProcessingProvider;

// The room-measurement wizard on screen: one screen per stage of its flow state, rebuilt when the
// state changes (a progress tick only updates the progress value), the exit and diagnostics
// dialogs, and the back rules of each screen (the header's back button and Esc).
class RoomMeasurementWizard : public QWidget {
    Q_OBJECT
public:
    // What the wizard records with and how its time runs. The app's default: the computer's
    // recording inputs on Qt Multimedia (or the demo's simulated microphone) and the real clock.
    struct Environment {
        std::shared_ptr<RoomMeasurementChannel> channel;
        PermissionsPlugin *permissions = nullptr;
        FilePickerPlugin *filePicker = nullptr;
        std::shared_ptr<RoomMeasurementClock> clock;
        RoomCorrectionDesignRunnerOptions designRunner;
        std::function<QCoro::Task<std::optional<QString>>(QString initial)> namePrompt;
    };
    // Tests hand their own environment to every wizard the app opens; empty: the default.
    static void setEnvironmentForTesting(std::function<Environment()> factory);

    RoomMeasurementWizard(SoundProcessingProvider &provider, QWidget *parent = nullptr);
    RoomMeasurementWizard(SoundProcessingProvider &provider, Environment environment, QWidget *parent = nullptr);
    ~RoomMeasurementWizard() override;

    RoomMeasurementWizardState &state() { return *m_state; }
    // The screen on show; its object name is the screen key.
    QWidget *currentScreen() const { return m_screen; }
    // How many times a screen was built.
    int buildCount() const { return m_builds; }

    // The platform back action (Esc), by the back table of the screen on show.
    void platformBack();
    // Opens the exit dialog of the running screen; the measurement goes on beneath it.
    void showMeasurementExitDialog();
    // Opens the input diagnostics dialog while no detection runs.
    void showMeasurementInputDiagnostics();

Q_SIGNALS:
    void screenBuilt(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onStateChanged();
    void rebuild();
    QString signature() const;
    void closePage(const QVariant &result = QVariant());
    QCoro::Task<> _showMeasurementExitDialog();
    QCoro::Task<> _showMeasurementInputDiagnostics();

    CalibrationWizardHeader *stageHeader(const QString &title, int step, double progress, const QString &backName);
    QWidget *buildCoverageSelection();
    QWidget *buildChannelSelection();
    QWidget *buildInputSelection();
    QWidget *buildPreparation();
    QWidget *buildToneTest();
    QWidget *buildPositionReady();
    QWidget *buildMeasurementRunning();
    QWidget *buildMeasurementComplete();
    QWidget *buildGeneration();
    QWidget *buildStageFrame();

    Environment m_environment;
    SoundProcessingProvider &m_provider;
    std::unique_ptr<RoomMeasurementWizardState> m_state;
    QPointer<QWidget> m_screen;
    CalibrationWizardHeader *m_header = nullptr;
    QPointer<QAbstractButton> m_primary;
    QString m_signature;
    QString m_liveStatus;
    bool m_exitDialogOpen = false;
    bool m_diagnosticsOpen = false;
    int m_builds = 0;
};
