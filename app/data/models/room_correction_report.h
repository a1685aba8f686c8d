#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

// One correction dip of a channel.
struct RoomCorrectionPeak {
    qint64 frequencyHz = 0;
    double gainDb = 0.0;

    static RoomCorrectionPeak fromJson(const nlohmann::ordered_json &map);
    bool operator==(const RoomCorrectionPeak &) const = default;
};

// The report's display curves; point i of every list belongs to frequency i.
struct RoomCorrectionCurves {
    QList<double> frequencyHz;
    QList<double> leftBeforeDb, leftMinimumDb, leftMaximumDb, leftPredictedDb, leftCorrectionDb;
    QList<double> rightBeforeDb, rightMinimumDb, rightMaximumDb, rightPredictedDb, rightCorrectionDb;

    static RoomCorrectionCurves fromJson(const nlohmann::ordered_json &map);
    // At least two frequencies, and every other list exactly as long.
    bool isValid() const;
    bool operator==(const RoomCorrectionCurves &) const = default;
};

// Raised by RoomCorrectionReport::fromJson when "curves" is neither an object nor null.
class RoomCorrectionReportFormatError : public std::runtime_error {
public:
    RoomCorrectionReportFormatError() : std::runtime_error("room_correction_report_curves_invalid") {}
};

// The report document of one room profile, as read back from the player.
struct RoomCorrectionReport {
    qint64 schemaVersion = 0;
    qint64 algorithmVersion = 0;
    qint64 measurementPointCount = 0;
    qint64 sampleRate = 0;
    qint64 correctionStartHz = 0;
    qint64 correctionEndHz = 0;
    qint64 correctionFadeOutHz = 0;
    qint64 maximumOutputSampleRate = 0;
    qint64 tapCount = 0;
    qint64 preampMillibels = 0;
    qint64 leftStablePeakCount = 0;
    qint64 rightStablePeakCount = 0;
    QString profileId;
    QString inputName;
    QString calibrationSerial;
    QString calibrationOrientation;
    QString inputType;
    bool inputCalibrated = false;
    std::optional<QDateTime> createdAt;
    double leftSnrDb = 0.0;
    double rightSnrDb = 0.0;
    QList<RoomCorrectionPeak> leftCorrectionPeaks;
    QList<RoomCorrectionPeak> rightCorrectionPeaks;
    RoomCorrectionCurves curves;

    // Never fails on bad values; throws RoomCorrectionReportFormatError for curves of another JSON type.
    static RoomCorrectionReport fromJson(const nlohmann::ordered_json &map);
    static QList<RoomCorrectionPeak> _readPeaks(const nlohmann::ordered_json *value);
    bool operator==(const RoomCorrectionReport &) const = default;
};
