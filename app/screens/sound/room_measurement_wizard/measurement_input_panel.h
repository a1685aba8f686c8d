/*
 * Turns an input and its optional calibration into the marks a panel shows. A free function
 * returns the marking as plain data, and the panel keeps one such marking and hands it out by
 * reference.
 */
#pragma once

#include "audio/microphone_calibration.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

// How an input is marked in the input panel.
struct MeasurementInputMarking {
    bool usbGlyph = false;
    QColor glyphColor;
    QString name;
    QString status;
    bool statusGreen = false;
};

MeasurementInputMarking measurementInputMarking(const RoomMeasurementInput &input,
                                                const std::optional<MicrophoneCalibration> &calibration);

class MeasurementInputPanel : public QWidget {
    Q_OBJECT
public:
    MeasurementInputPanel(const RoomMeasurementInput &input, const std::optional<MicrophoneCalibration> &calibration,
                          QWidget *parent = nullptr);
    // The reference points into the panel, so it is valid for as long as the panel lives.
    const MeasurementInputMarking &marking() const { return m_marking; }
    QSize sizeHint() const override { return QSize(320, 68); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MeasurementInputMarking m_marking;
};
