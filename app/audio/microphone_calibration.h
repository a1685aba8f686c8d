#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

enum class MicrophoneCalibrationOrientation { degrees0, degrees90 };

// "MicrophoneCalibrationOrientation.degrees0" / ".degrees90".
QString microphoneCalibrationOrientationText(MicrophoneCalibrationOrientation orientation);

// A measurement microphone's calibration file, validated: its identity and its frequency response.
class MicrophoneCalibration {
public:
    // The largest file accepted, in bytes.
    static constexpr qint64 maximumFileBytes = 524288;

    // Validates and parses the text of a calibration file; fails with an AudioFormatError.
    static MicrophoneCalibration parse(const QString &text, const QString &fileName);

    QString calibrationSerial() const { return m_serial; }
    double sensitivityDb() const { return m_sensitivityDb; }
    MicrophoneCalibrationOrientation orientation() const { return m_orientation; }
    const QList<double> &calibrationFrequencyHz() const { return m_frequencies; }
    const QList<double> &calibrationResponseDb() const { return m_responses; }

    // {calibrationFrequencyHz, calibrationResponseDb} for the room-correction design's input.
    QVariantMap dspPayload() const;

private:
    QString m_serial;
    double m_sensitivityDb = 0.0;
    MicrophoneCalibrationOrientation m_orientation = MicrophoneCalibrationOrientation::degrees0;
    QList<double> m_frequencies;
    QList<double> m_responses;
};

// Reads a number of a calibration file in the C locale: an optional sign, digits with an optional
// decimal point, and an optional exponent. Anything else is no number.
bool parseCalibrationNumber(QStringView text, double &value);
