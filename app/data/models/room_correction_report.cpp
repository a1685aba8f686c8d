/*
 * Turns the JSON document of a room-correction report into typed records.
 * RoomCorrectionReport::fromJson settles the curves first, since a wrong type there ends the
 * reading with an exception, and then fills the plain fields, the creation time and the two peak
 * lists. Reading the curves does not compare their lengths; isValid() does that, and it has to
 * hold before the lists are indexed side by side.
 */
#include "data/models/room_correction_report.h"

#include "data/models/sound_processing_json.h"

#include <nlohmann/json.hpp>

using namespace soundjson;

RoomCorrectionPeak RoomCorrectionPeak::fromJson(const Json &map)
{
    return RoomCorrectionPeak{readInt(map, "frequencyHz"), readDouble(map, "gainDb")};
}

RoomCorrectionCurves RoomCorrectionCurves::fromJson(const Json &map)
{
    RoomCorrectionCurves c;
    // Each list is read on its own, so the lists can come out with different lengths.
    auto list = [&map](const char *key) { return readDoubles(find(map, key)); };
    c.frequencyHz = list("frequencyHz");
    c.leftBeforeDb = list("leftBeforeDb");
    c.leftMinimumDb = list("leftMinimumDb");
    c.leftMaximumDb = list("leftMaximumDb");
    c.leftPredictedDb = list("leftPredictedDb");
    c.leftCorrectionDb = list("leftCorrectionDb");
    c.rightBeforeDb = list("rightBeforeDb");
    c.rightMinimumDb = list("rightMinimumDb");
    c.rightMaximumDb = list("rightMaximumDb");
    c.rightPredictedDb = list("rightPredictedDb");
    c.rightCorrectionDb = list("rightCorrectionDb");
    return c;
}

bool RoomCorrectionCurves::isValid() const
{
    // The frequency list sets the length for the rest: with 3 frequencies, ten lists of 3 pass,
    // while a single list of 2 makes the whole set invalid.
    const qsizetype n = frequencyHz.size();
    if (n < 2)
        return false;
    for (const QList<double> *l : {&leftBeforeDb, &leftMinimumDb, &leftMaximumDb, &leftPredictedDb, &leftCorrectionDb, &rightBeforeDb,
                                   &rightMinimumDb, &rightMaximumDb, &rightPredictedDb, &rightCorrectionDb}) {
        if (l->size() != n)
            return false;
    }
    return true;
}

// A missing value or one that is not a list gives no peaks. Members that are not objects are
// skipped, so the result can be shorter than the JSON list and positions in the two need not
// match.
QList<RoomCorrectionPeak> RoomCorrectionReport::_readPeaks(const Json *value)
{
    QList<RoomCorrectionPeak> peaks;
    if (!value || !value->is_array())
        return peaks;
    for (const Json &element : *value) {
        if (element.is_object())
            peaks.append(RoomCorrectionPeak::fromJson(element));
    }
    return peaks;
}

RoomCorrectionReport RoomCorrectionReport::fromJson(const Json &map)
{
    RoomCorrectionReport r;
    const Json *curves = find(map, "curves");
    // A missing value passes this test and is replaced by an empty object below, so a report
    // without curves can still be read.
    if (curves && !curves->is_object())
        throw RoomCorrectionReportFormatError();
    r.curves = RoomCorrectionCurves::fromJson(curves ? *curves : Json::object());
    r.schemaVersion = readInt(map, "schemaVersion");
    r.algorithmVersion = readInt(map, "algorithmVersion");
    r.measurementPointCount = readInt(map, "measurementPointCount");
    r.sampleRate = readInt(map, "sampleRate");
    r.correctionStartHz = readInt(map, "correctionStartHz");
    r.correctionEndHz = readInt(map, "correctionEndHz");
    r.correctionFadeOutHz = readInt(map, "correctionFadeOutHz");
    r.maximumOutputSampleRate = readInt(map, "maximumOutputSampleRate");
    r.tapCount = readInt(map, "tapCount");
    r.preampMillibels = readInt(map, "preampMillibels");
    r.leftStablePeakCount = readInt(map, "leftStablePeakCount");
    r.rightStablePeakCount = readInt(map, "rightStablePeakCount");
    r.profileId = readText(map, "profileId");
    r.inputName = readText(map, "inputName");
    r.calibrationSerial = readText(map, "calibrationSerial");
    r.calibrationOrientation = readText(map, "calibrationOrientation");
    r.inputType = readText(map, "inputType");
    r.inputCalibrated = readBool(map, "inputCalibrated");
    const QString created = readText(map, "createdAtUtc");
    if (!created.isEmpty()) {
        const QDateTime t = QDateTime::fromString(created, Qt::ISODateWithMs);
        // A text that does not parse leaves createdAt unset, the same as an empty one, so a set
        // createdAt is a valid time.
        if (t.isValid())
            r.createdAt = t;
    }
    r.leftSnrDb = readDouble(map, "leftSnrDb");
    r.rightSnrDb = readDouble(map, "rightSnrDb");
    r.leftCorrectionPeaks = _readPeaks(find(map, "leftCorrectionPeaks"));
    r.rightCorrectionPeaks = _readPeaks(find(map, "rightCorrectionPeaks"));
    return r;
}
