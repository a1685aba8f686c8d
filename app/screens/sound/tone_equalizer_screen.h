#pragma once

#include "screens/sound/sound_page_widgets.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class SettingsItemSwitch;
class SoundProcessingProvider;

// Draws the response curve through the ten bands: 0 dB on the middle line, +-12 dB at 42 %
// of the height above or below it.
void paintToneEqCurve(QPainter &painter, const QRectF &rect, const QList<int> &bands, bool whiteTheme);

// The ten-band tone equaliser: the switch, a slider per band, the curve and the presets.
// The sliders follow the pointer at once; each release, preset press or switch change is one
// write, in order. Only the newest commit adopts the player's answer and reports it.
class ToneEqualizerScreen : public SoundPageScaffold {
    Q_OBJECT
public:
    static constexpr int kWheelCommitDelayMs = 400;

    explicit ToneEqualizerScreen(SoundProcessingProvider *provider = nullptr, QWidget *parent = nullptr);

    QList<int> bands() const { return _bands; }
    bool enabled() const { return _enabled; }
    std::optional<QString> selectedPresetId() const { return m_selectedPresetId; }
    bool adjustmentsEnabled() const;
    bool dragging() const { return m_dragging; }
    int commitsInFlight() const { return m_commitsInFlight; }
    SettingsItemSwitch *enableSwitch() const { return m_switch; }
    QSlider *bandSlider(int i) const { return m_sliders.value(i); }
    QLabel *bandValueLabel(int i) const { return m_values.value(i); }
    QAbstractButton *presetChip(int i) const { return m_chips.value(i); }
    QScrollArea *presetRow() const { return m_presetRow; }

    // A gain shown as gain x 5 / 12 with one decimal.
    static QString bandValueText(int gain);

    void _applyPreset(int index);
    void _setEnabled(bool enabled);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _firstRead();
    void _syncSystemState();
    void _adoptConfirmedState();
    void _commit();
    QCoro::Task<> _runCommit(qint64 generation, bool announceModeSwitch, QList<int> bands, bool enabled);
    void _refreshControls();
    void _scheduleInitialPresetReveal();

    QPointer<SoundProcessingProvider> m_provider;
    QList<int> _bands = QList<int>(10, 0);
    bool _enabled = false;
    qint64 _bypassReason = 0;
    bool _measurementActive = false;
    std::optional<QString> m_selectedPresetId;
    bool m_initialized = false;
    bool m_dragging = false;
    qint64 m_commitGeneration = 0;
    int m_commitsInFlight = 0;
    bool m_revealScheduled = false;
    bool m_revealDone = false;

    SettingsItemSwitch *m_switch;
    QWidget *m_curve;
    QList<QSlider *> m_sliders;
    QList<QLabel *> m_values;
    QList<QAbstractButton *> m_chips;
    QScrollArea *m_presetRow;
    QTimer *m_wheelCommit;
};
