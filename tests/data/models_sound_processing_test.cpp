/*
 * Checks the readers for equalizer bands, sound-processing flags, room-correction profiles and
 * reports, and the lookup of built-in equalizer presets. Most input is lenient: junk becomes a
 * zero, false or an empty optional. The exception is a report whose curves have the wrong JSON
 * type, which throws. Rows of the data-driven slots hold Json values directly, and the test slots
 * wrap them in a status or report object before reading.
 */
#include "data/models/room_correction_profile.h"
#include "data/models/room_correction_report.h"
#include "data/models/sound_processing_state.h"
#include "data/models/tone_equalizer_preset.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {

// Builds a curves object with one frequency list and ten level lists. The counts are separate, and
// shortKey names one level list that gets a point less, so that a length mismatch can be produced.
Json curvesOf(int frequencies, int others, const char *shortKey = nullptr)
{
    Json c = Json::object();
    const char *keys[] = {"leftBeforeDb", "leftMinimumDb", "leftMaximumDb", "leftPredictedDb", "leftCorrectionDb",
                          "rightBeforeDb", "rightMinimumDb", "rightMaximumDb", "rightPredictedDb", "rightCorrectionDb"};
    c["frequencyHz"] = Json::array();
    for (int i = 0; i < frequencies; ++i)
        c["frequencyHz"].push_back(20 + i);
    for (const char *key : keys) {
        Json list = Json::array();
        // Wrapping in std::string compares the characters; comparing two char pointers would
        // compare addresses.
        const int n = shortKey && std::string(shortKey) == key ? others - 1 : others;
        for (int i = 0; i < n; ++i)
            list.push_back(-1.5);
        c[key] = list;
    }
    return c;
}

} // namespace

// QtTest columns and QFETCH need Json known to the meta-type system, and the declaration has to
// come before its first use in the class below.
Q_DECLARE_METATYPE(Json)

// The sound-processing readers: how a number was written decides what it reads as.
class ModelsSoundProcessingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bands_data()
    {
        QTest::addColumn<Json>("bands");
        QTest::addColumn<QList<int>>("expected");
        // Entry by entry: 20 and -30 are clamped to 12 and -12, the text "5" is read as 5, "loud"
        // becomes 0 and 1.9 is cut to 1. The five missing bands are filled with 0.
        QTest::newRow("clamped, text, junk, real") << Json::parse(R"([20, -30, "5", "loud", 1.9])")
                                                   << QList<int>{12, -12, 5, 0, 1, 0, 0, 0, 0, 0};
        QTest::newRow("fourteen keep ten") << Json::parse("[1,2,3,4,5,6,7,8,9,10,11,12,13,14]")
                                           << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // A value that is not a list yields ten zeros, so the result keeps its full length.
        QTest::newRow("an object") << Json::parse(R"({"a":3})") << QList<int>(10, 0);
        QTest::newRow("negative real truncates toward zero") << Json::parse("[-2.7]") << QList<int>{-2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }

    void bands()
    {
        QFETCH(Json, bands);
        QFETCH(QList<int>, expected);
        Json status = Json::object();
        status["toneEqBands"] = bands;
        QCOMPARE(SoundProcessingState::fromJson(status).toneEqBands, expected);
    }

    void flags_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("expected");
        // Text is trimmed and compared ignoring case.
        QTest::newRow("text TRUE with a blank") << Json("TRUE ") << true;
        QTest::newRow("integer 1") << Json(1) << true;
        // The written type matters: integer 1 is true, but the real 1.0 is not.
        QTest::newRow("real 1.0") << Json(1.0) << false;
        QTest::newRow("text yes") << Json("yes") << false;
        QTest::newRow("text 1") << Json("1") << true;
        QTest::newRow("null") << Json(nullptr) << false;
    }

    void flags()
    {
        QFETCH(Json, value);
        QFETCH(bool, expected);
        Json status = Json::object();
        status["supported"] = value;
        QCOMPARE(SoundProcessingState::fromJson(status).supported, expected);
    }

    void profileTimesAndTexts()
    {
        // Zero, negative and unreadable times all mean no creation date, so none of them shows up
        // as a date around 1970.
        for (const Json &bad : {Json(0), Json(-5), Json("soon")}) {
            Json p = Json::object();
            p["createdAtEpochMs"] = bad;
            QVERIFY2(!RoomCorrectionProfileSummary::fromJson(p).createdAt, bad.dump().c_str());
        }
        const auto p = RoomCorrectionProfileSummary::fromJson(
            Json::parse(R"({"profileId":" LF3-1 ","name":"  Den  ","createdAtEpochMs":1741305600000,"sampleRate":"48000","measurementPointCount":3.9})"));
        // The id keeps its blanks exactly as given, while the display name is trimmed.
        QCOMPARE(p.profileId, QStringLiteral(" LF3-1 "));
        QCOMPARE(p.name, QStringLiteral("Den"));
        QCOMPARE(p.createdAt->toMSecsSinceEpoch(), 1741305600000LL);
        QCOMPARE(p.sampleRate, 48000);
        QCOMPARE(p.measurementPointCount, 3);
        // Profile fields and candidate fields sit side by side in one flat object; the reader puts
        // the former into the nested profile. An expiry of 0 means none.
        const auto c = RoomCorrectionCandidateSummary::fromJson(Json::parse(R"({"profileId":"LF3-9","previousProfileId":"LF3-1","previewingCandidate":true,"expiresAtEpochMs":0})"));
        QCOMPARE(c.profile.profileId, QStringLiteral("LF3-9"));
        QCOMPARE(c.previousProfileId, QStringLiteral("LF3-1"));
        QVERIFY(c.previewingCandidate);
        QVERIFY(!c.expiresAt);
    }

    void curvesValidity_data()
    {
        QTest::addColumn<Json>("curves");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two points") << curvesOf(2, 2) << true;
        // The lists agree in length here, but a single point is too few for a curve.
        QTest::newRow("one point") << curvesOf(1, 1) << false;
        // One list of 2 points against 3 elsewhere is enough to make the whole set invalid.
        QTest::newRow("one list a point short") << curvesOf(3, 3, "rightCorrectionDb") << false;
        QTest::newRow("missing") << Json(nullptr) << false;
    }

    void curvesValidity()
    {
        QFETCH(Json, curves);
        QFETCH(bool, valid);
        Json report = Json::object();
        // The null row leaves the key out altogether, which tests missing curves; an explicit null
        // is covered in reportReader.
        if (!curves.is_null())
            report["curves"] = curves;
        QCOMPARE(RoomCorrectionReport::fromJson(report).curves.isValid(), valid);
    }

    void reportReader()
    {
        // Curves of any other JSON type fail the whole reader.
        QVERIFY_THROWS_EXCEPTION(RoomCorrectionReportFormatError, RoomCorrectionReport::fromJson(Json::parse(R"({"curves":[1,2]})")));
        QVERIFY_THROWS_EXCEPTION(RoomCorrectionReportFormatError, RoomCorrectionReport::fromJson(Json::parse(R"({"curves":"x"})")));
        // One record mixes the lenient cases: null curves are accepted, numbers and flags may be
        // text, and -350.0 reads as an integer. In the left peaks 4 and "peak" are skipped and
        // 63.6 is cut to 63. The right peaks are a lone object instead of a list, so they read as
        // empty.
        const auto r = RoomCorrectionReport::fromJson(Json::parse(R"({
            "profileId":"LF4-2","curves":null,"leftSnrDb":"18.26","preampMillibels":-350.0,
            "createdAtUtc":"2026-03-07T19:20:00.123Z","inputCalibrated":"true",
            "leftCorrectionPeaks":[{"frequencyHz":63.6,"gainDb":"-2.5"},4,"peak"],"rightCorrectionPeaks":{"frequencyHz":40}})"));
        QCOMPARE(r.profileId, QStringLiteral("LF4-2"));
        QCOMPARE(r.leftSnrDb, 18.26);
        QCOMPARE(r.preampMillibels, -350);
        QVERIFY(r.inputCalibrated);
        // Converted to UTC before comparing; the milliseconds must survive as well.
        QCOMPARE(r.createdAt->toUTC(), QDateTime(QDate(2026, 3, 7), QTime(19, 20, 0, 123), Qt::UTC));
        QCOMPARE(r.leftCorrectionPeaks, (QList<RoomCorrectionPeak>{{63, -2.5}}));
        QVERIFY(r.rightCorrectionPeaks.isEmpty());
        QVERIFY(!RoomCorrectionReport::fromJson(Json::parse(R"({"createdAtUtc":"yesterday"})")).createdAt);
    }

    void presets()
    {
        const auto &all = ToneEqualizerPreset::builtInPresets();
        QCOMPARE(all.size(), 10);
        QCOMPARE(all.first().id, QStringLiteral("none"));
        QCOMPARE(all.last().id, QStringLiteral("classical"));
        QCOMPARE(ToneEqualizerPreset::matchBuiltIn(QList<int>(10, 0))->id, QStringLiteral("none"));
        // Eleven zeros match nothing: the number of bands has to agree, not just the values.
        QVERIFY(!ToneEqualizerPreset::matchBuiltIn(QList<int>(11, 0)));
        // A copy of the gains, so the change below does not reach the shared preset list. One step
        // on a single band is enough to lose the match.
        QList<int> bass = all.at(1).gains;
        QCOMPARE(ToneEqualizerPreset::matchBuiltIn(bass)->id, QStringLiteral("bass"));
        bass[0] += 1;
        QVERIFY(!ToneEqualizerPreset::matchBuiltIn(bass));
    }
};

VH_TEST_CLASS(ModelsSoundProcessingTest)
#include "models_sound_processing_test.moc"
