// The design pipeline end to end: its input forms, progress, attempts and result, and the NumPy/SciPy
// oracle's answer for synthetic rooms with known modes.

#include "audio_test_support.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_dsp.h"
#include "audio/room_correction_dsp_internal.h"

#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Runs the design through its internal entry point and turns an AudioFormatError into its message.
// A design that succeeds gives an empty string, so comparing with an expected message also fails
// when nothing was thrown. An exception of another type is not caught here and ends the test as a
// failure.
QString failureOf(const QVariantMap &input, const room_correction_detail::DesignHooks &hooks = {})
{
    try {
        room_correction_detail::designRoomCorrectionFilter(input, hooks);
    } catch (const AudioFormatError &error) {
        return error.message();
    }
    return QString();
}

// Spaces the frequencies evenly on a logarithmic scale: point i is first * (last / first)^(i /
// (points - 1)). With the defaults, point 0 is 20 Hz, point 99 is 20000 Hz and each step
// multiplies by about 1.072. At least two points are needed, since a single one would divide zero
// by zero.
QVariantList flatCalibration(int points = 100, double first = 20.0, double last = 20000.0)
{
    QVariantList out;
    for (int i = 0; i < points; ++i)
        out.append(first * std::pow(last / first, double(i) / double(points - 1)));
    return out;
}

// Serves as the response side of a calibration: 0 dB at every frequency. The count is a parameter
// so that a row can make it differ from the number of frequencies.
QVariantList zeros(int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out.append(0.0);
    return out;
}

// The two lists grow together, one entry in each per progress call, so phases[i] and details[i]
// describe the same event. The tests depend on this when they look up details by a phase's index.
struct Recorded {
    QStringList phases;
    QList<OrderedVariantMap> details;
};

// The map is taken by value, so the caller's own input never gains the callback. The callback
// keeps the raw pointer, so the Recorded object has to outlive every design run that uses the
// returned map.
QVariantMap withSink(QVariantMap input, Recorded *recorded)
{
    input.insert(QLatin1String(room_correction_keys::localProgressCallback),
        QVariant::fromValue(RoomCorrectionProgressCallback([recorded](const QString &phase, const OrderedVariantMap &d) {
            recorded->phases.append(phase);
            recorded->details.append(d);
        })));
    return input;
}

// A value that cannot be read as a list of doubles comes back as an empty list rather than as an
// error. That is why the tests compare the list's size before, or together with, its contents.
QList<double> listOf(const OrderedVariantMap &map, const QString &key)
{
    return map.value(key).value<QList<double>>();
}

} // namespace

class RoomCorrectionPipelineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the whole contract of one design: the keys and their order, the fixed values, the
    // sequence of progress events, the untouched input and the independence from the progress
    // sink.
    void flatRoomResultAndProgress()
    {
        const QVariantMap input = audiotest::flatRoomInput();
        const QByteArray firstBefore = input.value(QStringLiteral("leftPcms")).toList().at(0).toByteArray();
        // Built from a pointer and a size, this array owns its own bytes. A plain copy of
        // firstBefore would share the buffer, and a design writing into that buffer would then
        // change both sides of the later comparison.
        const QByteArray firstCopy(firstBefore.constData(), firstBefore.size());
        Recorded recorded;
        const OrderedVariantMap result = designRoomCorrectionFilter(withSink(input, &recorded));

        // Comparing lists compares their order too, so the order in which the design inserts its
        // result keys is part of what is checked. A new key has to be added here at the same
        // place.
        QCOMPARE(result.keys(),
            (QStringList{"leftTaps", "rightTaps", "sampleRate", "preampMillibels", "leftSnrDb", "rightSnrDb",
                "algorithmVersion", "inputCalibrated", "measurementPointCount", "correctionStartHz", "correctionEndHz",
                "correctionFadeOutHz", "maximumOutputSampleRate", "leftStablePeakCount", "rightStablePeakCount",
                "leftReferenceGainDb", "rightReferenceGainDb", "worstPeakGainDb", "effectiveWorstPeakGainDb",
                "minimumEffectiveReferenceGainDb", "maximumChannelReferenceDeltaDb", "correctionStrength",
                "leftCorrectionPeaks", "rightCorrectionPeaks", "curves"}));
        QCOMPARE(listOf(result, QStringLiteral("leftTaps")).size(), 4096);
        QCOMPARE(listOf(result, QStringLiteral("rightTaps")).size(), 4096);
        QCOMPARE(result.value(QStringLiteral("sampleRate")).toInt(), 48000);
        QCOMPARE(result.value(QStringLiteral("preampMillibels")).toInt(), -30);
        QCOMPARE(result.value(QStringLiteral("algorithmVersion")).toInt(), 3);
        QCOMPARE(result.value(QStringLiteral("inputCalibrated")).toBool(), false);
        QCOMPARE(result.value(QStringLiteral("measurementPointCount")).toInt(), 3);
        QCOMPARE(result.value(QStringLiteral("correctionEndHz")).toInt(), 300);
        QCOMPARE(result.value(QStringLiteral("correctionFadeOutHz")).toInt(), 600);
        QCOMPARE(result.value(QStringLiteral("correctionStrength")).toDouble(), 1.0);
        // The effective gain is the worst peak with the preamp applied. The preamp of -30
        // millibels is -0.3 dB, at 100 millibels to the decibel, so a worst peak of 0 dB would
        // give -0.3 dB.
        QCOMPARE(result.value(QStringLiteral("effectiveWorstPeakGainDb")).toDouble(),
            result.value(QStringLiteral("worstPeakGainDb")).toDouble() - 0.3);
        const double snr = result.value(QStringLiteral("leftSnrDb")).toDouble();
        QVERIFY(snr > 40.0 && snr <= 120.0);

        const auto curves = result.value(QStringLiteral("curves")).value<OrderedVariantMap>();
        // One frequency axis and five curves for each channel, again in a fixed order.
        QCOMPARE(curves.keys(),
            (QStringList{"frequencyHz", "leftBeforeDb", "leftMinimumDb", "leftMaximumDb", "leftPredictedDb",
                "leftCorrectionDb", "rightBeforeDb", "rightMinimumDb", "rightMaximumDb", "rightPredictedDb",
                "rightCorrectionDb"}));
        // Every curve has as many points as frequencyHz, so entry i of a curve can be paired with
        // entry i of the axis.
        for (const QString &key : curves.keys())
            QCOMPARE(listOf(curves, key).size(), 72);

        // Three positions in two channels make six recordings, hence six quality events and six
        // deconvolution pairs. That gives 25 events: the quality events at indexes 2 to 7, the
        // spectrum at 9, the deconvolutions at 10 to 21 and the filter stages at 22 to 24. The
        // index lookups below rely on these places.
        QStringList expected{"design_started", "captures_decoded"};
        for (int i = 0; i < 6; ++i)
            expected << "capture_quality_analyzed";
        expected << "quality_validated" << "sweep_spectrum_ready";
        for (int i = 0; i < 6; ++i)
            expected << "deconvolution_started" << "deconvolution_completed";
        expected << "filter_design_started" << "filter_design_validated" << "design_completed";
        QCOMPARE(recorded.phases, expected);
        QCOMPARE(recorded.details.at(0).keys(), QStringList{"durationMs"});
        QCOMPARE(recorded.details.at(2).value(QStringLiteral("channel")).toString(), QStringLiteral("left"));
        // Index 7 is the sixth quality event. All left recordings come first, so it belongs to the
        // right channel's third position, counted from one.
        QCOMPARE(recorded.details.at(7).value(QStringLiteral("channel")).toString(), QStringLiteral("right"));
        QCOMPARE(recorded.details.at(7).value(QStringLiteral("position")).toInt(), 3);
        // 524288 is 2^19, more than the 364800 samples that a 7600 ms recording has at 48000 Hz.
        QCOMPARE(recorded.details.at(9).value(QStringLiteral("fftSize")).toLongLong(), 524288);
        QCOMPARE(recorded.details.at(10).keys(), (QStringList{"channel", "index", "count"}));
        QCOMPARE(recorded.details.last().keys(), (QStringList{"pointCount", "preampMillibels"}));

        // The caller's recordings are untouched (the zeroed start is the design's own decoded copy).
        const QByteArray firstAfter = input.value(QStringLiteral("leftPcms")).toList().at(0).toByteArray();
        QCOMPARE(firstAfter, firstCopy);
        QCOMPARE(firstAfter.constData(), firstBefore.constData());

        // Without a sink, and with one that throws, the result is the same.
        QCOMPARE(designRoomCorrectionFilter(input), result);
        // A copy of the input with a callback that throws on every event. The design has to
        // swallow the exception and go on, because progress is a side channel that may not change
        // the result.
        QVariantMap throwing = input;
        throwing.insert(QLatin1String(room_correction_keys::localProgressCallback),
            QVariant::fromValue(RoomCorrectionProgressCallback(
                [](const QString &, const OrderedVariantMap &) { throw std::runtime_error("sink"); })));
        QCOMPARE(designRoomCorrectionFilter(throwing), result);
    }

    // Rows that expect a failure carry zeros for the version and the two frequencies. These are
    // never compared, because the test returns as soon as the message has matched.
    void calibrationKeys_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("endHz");
        QTest::addColumn<int>("fadeOutHz");
        QTest::addColumn<QString>("failure");
        const QString f = QStringLiteral("calibrationFrequencyHz");
        const QString r = QStringLiteral("calibrationResponseDb");
        QTest::newRow("none") << QVariantMap{} << 3 << 300 << 600 << "";
        QTest::newRow("both") << QVariantMap{{f, flatCalibration()}, {r, zeros(100)}} << 4 << 500 << 800 << "";
        // A calibration needs both keys, and both have to be lists. One key alone, or a bare
        // number in place of the list, is reported as incomplete instead of being ignored and
        // designed as uncalibrated.
        QTest::newRow("frequencies only") << QVariantMap{{f, flatCalibration()}} << 0 << 0 << 0
                                          << "Microphone calibration data is incomplete";
        QTest::newRow("responses only") << QVariantMap{{r, zeros(100)}} << 0 << 0 << 0
                                        << "Microphone calibration data is incomplete";
        QTest::newRow("not a list") << QVariantMap{{f, 20.0}, {r, zeros(100)}} << 0 << 0 << 0
                                    << "Microphone calibration data is incomplete";
        // Both lists have 99 entries, so their lengths agree and the point count is what fails.
        // The row with 100 points is accepted, which puts the lower limit between the two.
        QTest::newRow("99 points") << QVariantMap{{f, flatCalibration(99)}, {r, zeros(99)}} << 0 << 0 << 0
                                   << "Microphone calibration coverage is invalid";
        QTest::newRow("lengths differ") << QVariantMap{{f, flatCalibration()}, {r, zeros(101)}} << 0 << 0 << 0
                                        << "Microphone calibration coverage is invalid";
        // The curve still ends at 20000 Hz and has 100 points, so its start at 21 Hz is the one
        // thing that differs from the accepted row.
        QTest::newRow("starts above 20 Hz") << QVariantMap{{f, flatCalibration(100, 21.0)}, {r, zeros(100)}} << 0 << 0
                                            << 0 << "Microphone calibration coverage is invalid";
        // A single value of 30.5 dB in the middle of an otherwise flat response is enough to
        // refuse the whole calibration, with the message for a bad point and not the one for bad
        // coverage.
        QVariantList loud = zeros(100);
        loud[50] = 30.5;
        QTest::newRow("point above 30 dB") << QVariantMap{{f, flatCalibration()}, {r, loud}} << 0 << 0 << 0
                                           << "Microphone calibration point is invalid";
        // Entry 10 takes the value of entry 9 while the rest keeps rising and the ends stay in
        // place. Two equal neighbours are refused, so the frequencies have to rise strictly.
        QVariantList repeated = flatCalibration();
        repeated[10] = repeated[9];
        QTest::newRow("repeated frequency") << QVariantMap{{f, repeated}, {r, zeros(100)}} << 0 << 0 << 0
                                            << "Microphone calibration point is invalid";
    }

    // Lays the row's keys over an uncalibrated input with one position. An empty failure text
    // marks a row that has to succeed.
    void calibrationKeys()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(int, version);
        QFETCH(int, endHz);
        QFETCH(int, fadeOutHz);
        QFETCH(QString, failure);
        QVariantMap input = audiotest::flatRoomInput(1);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            input.insert(it.key(), it.value());
        if (!failure.isEmpty()) {
            QCOMPARE(failureOf(input), failure);
            return;
        }
        const OrderedVariantMap result = designRoomCorrectionFilter(input);
        QCOMPARE(result.value(QStringLiteral("algorithmVersion")).toInt(), version);
        // The version and the flag have to tell the same story: 4 means that a calibration was
        // used, 3 that none was.
        QCOMPARE(result.value(QStringLiteral("inputCalibrated")).toBool(), version == 4);
        QCOMPARE(result.value(QStringLiteral("correctionStartHz")).toInt(), 40);
        QCOMPARE(result.value(QStringLiteral("correctionEndHz")).toInt(), endHz);
        QCOMPARE(result.value(QStringLiteral("correctionFadeOutHz")).toInt(), fadeOutHz);
        QCOMPARE(result.value(QStringLiteral("measurementPointCount")).toInt(), 1);
    }

    // Covers the ways of handing over recordings and the checks on them. Most cases start from a
    // copy of an input that works and change one thing, so the message can be traced to that
    // change.
    void inputForms()
    {
        // Three positions against two fails before any recording is examined.
        QVariantMap uneven = audiotest::flatRoomInput(3);
        QVariantList right = uneven.value(QStringLiteral("rightPcms")).toList();
        right.removeLast();
        uneven.insert(QStringLiteral("rightPcms"), right);
        // The right channel now has two recordings, so its rates are cut to two as well. Otherwise
        // a mismatch between recordings and rates could be reported instead of the mismatch
        // between the channels.
        uneven.insert(QStringLiteral("rightSampleRates"), QVariantList{48000, 48000});
        Recorded recorded;
        QCOMPARE(failureOf(withSink(uneven, &recorded)), QStringLiteral("Measurement position count does not match"));
        QVERIFY(!recorded.phases.contains(QStringLiteral("capture_quality_analyzed")));

        // The single forms make a one-position channel.
        const QVariantMap lists = audiotest::flatRoomInput(1);
        // One rate is a double and the other an integer, so both number types have to be accepted.
        // The result must equal the one from the list form, which shows that the two forms lead to
        // the same design.
        const QVariantMap single{
            {QStringLiteral("leftPcm"), lists.value(QStringLiteral("leftPcms")).toList().at(0)},
            {QStringLiteral("rightPcm"), lists.value(QStringLiteral("rightPcms")).toList().at(0)},
            {QStringLiteral("leftSampleRate"), 48000.0}, {QStringLiteral("rightSampleRate"), 48000},
            {QStringLiteral("durationMs"), 6000}};
        const OrderedVariantMap result = designRoomCorrectionFilter(single);
        QCOMPARE(result.value(QStringLiteral("measurementPointCount")).toInt(), 1);
        QCOMPARE(result, designRoomCorrectionFilter(lists));

        // The message has to contain the name of the key at fault. Since failureOf catches
        // AudioFormatError alone, this also fixes the type of the exception for a missing or
        // mistyped value.
        QVariantMap noDuration = lists;
        noDuration.remove(QStringLiteral("durationMs"));
        QVERIFY(failureOf(noDuration).contains(QStringLiteral("durationMs")));
        QVariantMap wrongType = lists;
        wrongType.insert(QStringLiteral("leftPcms"), QVariantList{QStringLiteral("not audio")});
        QVERIFY(failureOf(wrongType).contains(QStringLiteral("leftPcms")));
        QVariantMap noSingle = lists;
        noSingle.remove(QStringLiteral("leftPcms"));
        QVERIFY(failureOf(noSingle).contains(QStringLiteral("leftPcm")));
        // Two rates for one recording: the count is compared within a channel, apart from the
        // comparison between left and right.
        QVariantMap rates = lists;
        rates.insert(QStringLiteral("leftSampleRates"), QVariantList{48000, 48000});
        QCOMPARE(failureOf(rates), QStringLiteral("Measurement sample-rate count does not match"));
        // The count is right here, so the value itself is what gets refused. Zero cannot serve as
        // a sample rate.
        QVariantMap badRate = lists;
        badRate.insert(QStringLiteral("leftSampleRates"), QVariantList{0});
        QCOMPARE(failureOf(badRate), QStringLiteral("Invalid recording sample rate"));
        // Both channels agree on zero positions, yet the design is refused with the same message
        // as for unequal counts. Equal counts are therefore not enough, and at least one position
        // is needed.
        QVariantMap empty = lists;
        empty.insert(QStringLiteral("leftPcms"), QVariantList{});
        empty.insert(QStringLiteral("rightPcms"), QVariantList{});
        empty.insert(QStringLiteral("leftSampleRates"), QVariantList{});
        empty.insert(QStringLiteral("rightSampleRates"), QVariantList{});
        QCOMPARE(failureOf(empty), QStringLiteral("Measurement position count does not match"));
    }

    // Recordings are examined one after another, and the first bad one stops the design with its
    // channel and position in the message.
    void failingRecordingNamesItsPosition()
    {
        QVariantMap input = audiotest::flatRoomInput(3);
        QVariantList right = input.value(QStringLiteral("rightPcms")).toList();
        // List index 1 is position 2 in the message, because positions are counted from one.
        right[1] = audiotest::encodePcm16(audiotest::flatRoomRecording(700, 7600, 0.002, 1e-5, 5));
        input.insert(QStringLiteral("rightPcms"), right);
        Recorded recorded;
        const QString failure = failureOf(withSink(input, &recorded));
        QVERIFY2(failure.startsWith(QStringLiteral("Measurement signal is too quiet (right position 2, peak=0.00")),
            qPrintable(failure));
        // Three left recordings and two right ones make five events. The failing recording still
        // reports its event, with its status, before the exception is thrown, and the third right
        // one is never examined.
        QCOMPARE(recorded.phases.count(QStringLiteral("capture_quality_analyzed")), 5);
        QCOMPARE(recorded.details.last().value(QStringLiteral("status")).toString(), QStringLiteral("too_quiet"));

        // 364800 zero samples are 7600 ms at 48000 Hz. Digital silence has to give the ordinary
        // message with a peak of exactly 0.000000, not a failure from computing with zero levels.
        QVariantMap silent = audiotest::flatRoomInput(1);
        silent.insert(QStringLiteral("leftPcms"),
            QVariantList{audiotest::encodePcm16(std::vector<double>(364800, 0.0))});
        QCOMPARE(failureOf(silent), QStringLiteral("Measurement signal is too quiet (left position 1, peak=0.000000)"));
    }

    // Steers the retry loop through the validation hook. When a pair of filters is judged unsafe,
    // the design starts again with a weaker correction, and after the last strength it gives up
    // with an error.
    void attemptsGrowWeaker()
    {
        using namespace room_correction_detail;
        const QVariantMap input = audiotest::flatRoomInput(1);
        QList<double> strengths;
        QList<Samples> leftTaps;
        int calls = 0;
        DesignHooks hooks;
        // The real validation still runs and supplies the gain figures, and only its verdict is
        // replaced: the first call says unsafe, the second safe. The hook refers to the local
        // counter and lists, so these must live as long as the design runs.
        hooks.validatePair = [&](const Samples &left, const Samples &right) {
            leftTaps.append(left);
            RuntimeValidation v = validateRuntimePair(left, right);
            v.safe = ++calls >= 2;
            return v;
        };
        Recorded recorded;
        const OrderedVariantMap result = designRoomCorrectionFilter(withSink(input, &recorded), hooks);
        QCOMPARE(calls, 2);
        QCOMPARE(result.value(QStringLiteral("correctionStrength")).toDouble(), 0.3);
        // The taps in the result have to be those of the accepted second attempt, not those left
        // over from the refused first one.
        QCOMPARE(listOf(result, QStringLiteral("leftTaps")), QList<double>(leftTaps[1].begin(), leftTaps[1].end()));
        // Picks the strength out of the start event of each attempt: full strength first, then
        // 0.3.
        for (qsizetype i = 0; i < recorded.phases.size(); ++i) {
            if (recorded.phases[i] == QLatin1String("filter_design_started"))
                strengths.append(recorded.details[i].value(QStringLiteral("correctionStrength")).toDouble());
        }
        QCOMPARE(strengths, (QList<double>{1.0, 0.3}));

        // The counter is used again for the second half, so it goes back to zero before the hook
        // is replaced.
        calls = 0;
        hooks.validatePair = [&](const Samples &, const Samples &) {
            ++calls;
            // Figures chosen to show the rounding in the message: 3.456 becomes 3.46, -1.234
            // becomes -1.23 and 0.6 is padded to 0.60, while the rates are printed as whole
            // numbers.
            RuntimeValidation v;
            v.worstPeakDb = 3.456;
            v.peakRate = 96000;
            v.minimumReferenceDb = -1.234;
            v.minimumReferenceRate = 44100;
            v.channelDeltaDb = 0.6;
            v.safe = false;
            return v;
        };
        QCOMPARE(failureOf(input, hooks),
            QStringLiteral("Generated correction exceeds safe gain limits: peak=3.46, peakRate=96000, "
                           "minimumReference=-1.23, minimumReferenceRate=44100, channelDelta=0.60"));
        // With every attempt refused the design stops after the third, so the list of strengths
        // has three entries.
        QCOMPARE(calls, 3);
    }

};
VH_TEST_CLASS(RoomCorrectionPipelineTest)

// Synthetic rooms with known modes, designed here and by the NumPy/SciPy oracle from the same captures.
class RoomCorrectionOracleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The row's text is handed to the oracle as the scenario to generate, so it has to be a name
    // that the oracle knows.
    void matchesTheOracle_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("separate") << "separate";
        QTest::newRow("combined") << "combined";
        QTest::newRow("separate, calibrated") << "separate-calibrated";
        QTest::newRow("combined, calibrated") << "combined-calibrated";
    }

    // The oracle writes the captures and its own answer into a temporary directory. The design
    // then reads the same captures, so both sides start from identical samples and a difference
    // comes from the computation.
    void matchesTheOracle()
    {
        QFETCH(QString, scenario);
        QTemporaryDir dir;
        QString failure;
        QVERIFY2(audiotest::runOracle({QStringLiteral("design"), dir.path(), scenario}, &failure), qPrintable(failure));
        QFile file(dir.filePath(QStringLiteral("expected.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject expected = QJsonDocument::fromJson(file.readAll()).object();
        // Taken from the oracle's answer and not from the scenario's name. It decides whether the
        // calibration files are read and which algorithm version is expected.
        const bool calibrated = expected.value(QStringLiteral("calibrated")).toBool();

        QVariantMap input{{QStringLiteral("durationMs"), 6000}, {QStringLiteral("channelMode"), scenario}};
        for (const QString &channel : {QStringLiteral("left"), QStringLiteral("right")}) {
            QVariantList pcms;
            QVariantList rates;
            // The file names count positions from zero, as in capture_left_0.npy, and the order in
            // the list is the order of the positions.
            for (int p = 0; p < 3; ++p) {
                pcms.append(audiotest::readNpyPcm16(dir.filePath(QStringLiteral("capture_%1_%2.npy").arg(channel).arg(p))));
                rates.append(48000);
            }
            input.insert(channel + QStringLiteral("Pcms"), pcms);
            input.insert(channel + QStringLiteral("SampleRates"), rates);
            // The delay and the tail are given per recording, so each list needs one entry for
            // each of the three captures.
            input.insert(channel + QStringLiteral("SweepStartDelayMs"), QVariantList{700, 700, 700});
            input.insert(channel + QStringLiteral("SweepTailSilenceMs"), QVariantList{500, 500, 500});
        }
        if (calibrated) {
            QVariantList f;
            QVariantList r;
            for (double v : audiotest::readNpyDoubles(dir.filePath(QStringLiteral("calibration_frequency.npy"))))
                f.append(v);
            for (double v : audiotest::readNpyDoubles(dir.filePath(QStringLiteral("calibration_response.npy"))))
                r.append(v);
            input.insert(QStringLiteral("calibrationFrequencyHz"), f);
            input.insert(QStringLiteral("calibrationResponseDb"), r);
        }

        const OrderedVariantMap result = designRoomCorrectionFilter(input);
        QCOMPARE(result.value(QStringLiteral("preampMillibels")).toInt(), expected.value(QStringLiteral("preampMillibels")).toInt());
        QCOMPARE(result.value(QStringLiteral("correctionStrength")).toDouble(),
            expected.value(QStringLiteral("correctionStrength")).toDouble());
        QCOMPARE(result.value(QStringLiteral("algorithmVersion")).toInt(), calibrated ? 4 : 3);
        // Levels have to agree within a millionth of a decibel. The message prints the key, then
        // the design's value, then the oracle's.
        for (const char *key : {"leftSnrDb", "rightSnrDb", "worstPeakGainDb", "leftReferenceGainDb", "rightReferenceGainDb"}) {
            const double got = result.value(QLatin1String(key)).toDouble();
            const double want = expected.value(QLatin1String(key)).toDouble();
            QVERIFY2(std::fabs(got - want) < 1e-6, qPrintable(QStringLiteral("%1 %2 %3").arg(key).arg(got).arg(want)));
        }
        // Kept out of the loop above because the design and the oracle use different names for
        // this value.
        QVERIFY(std::fabs(result.value(QStringLiteral("maximumChannelReferenceDeltaDb")).toDouble()
                    - expected.value(QStringLiteral("channelDeltaDb")).toDouble()) < 1e-6);

        for (const QString &channel : {QStringLiteral("left"), QStringLiteral("right")}) {
            const auto want = audiotest::readNpyDoubles(dir.filePath(QStringLiteral("expected_%1Taps.npy").arg(channel)));
            const QList<double> got = listOf(result, channel + QStringLiteral("Taps"));
            QCOMPARE(got.size(), qsizetype(want.size()));
            // The tolerance follows the largest tap in absolute value. With a peak of 0.9 each tap
            // may differ by 9e-10, so tiny taps near zero are not held to a relative error that
            // rounding alone could exceed.
            double peak = 0.0;
            for (double v : want)
                peak = std::max(peak, std::fabs(v));
            for (qsizetype i = 0; i < got.size(); ++i)
                QVERIFY2(std::fabs(got[i] - want[std::size_t(i)]) <= 1e-9 * peak, qPrintable(QString::number(i)));

            const QVariantList peaks = result.value(channel + QStringLiteral("CorrectionPeaks")).toList();
            const QJsonArray wantPeaks = expected.value(channel + QStringLiteral("CorrectionPeaks")).toArray();
            QCOMPARE(peaks.size(), wantPeaks.size());
            QCOMPARE(result.value(channel + QStringLiteral("StablePeakCount")).toInt(), wantPeaks.size());
            for (qsizetype i = 0; i < peaks.size(); ++i) {
                const auto peakMap = peaks[i].value<OrderedVariantMap>();
                QCOMPARE(peakMap.value(QStringLiteral("frequencyHz")).toInt(), wantPeaks[i].toObject().value(QStringLiteral("frequencyHz")).toInt());
                // QCOMPARE allows doubles a relative difference of about 1e-12, far tighter than
                // the limits used for the levels and curves.
                QCOMPARE(peakMap.value(QStringLiteral("gainDb")).toDouble(), wantPeaks[i].toObject().value(QStringLiteral("gainDb")).toDouble());
                // The correction only cuts, by at most 6 dB.
                QVERIFY(peakMap.value(QStringLiteral("gainDb")).toDouble() >= -6.0);
            }
            // The strongest cut sits at the rooms' 60 Hz mode.
            QVERIFY(!peaks.isEmpty());
            // Accepts 54 to 66 Hz. The check for an empty list comes first, because peaks[0] must
            // exist before it is read.
            QVERIFY(std::abs(peaks[0].value<OrderedVariantMap>().value(QStringLiteral("frequencyHz")).toInt() - 60) <= 6);
        }

        // The curve's key is also part of the oracle's file name, so a renamed or added curve
        // needs a matching expected file. The loop includes the frequency axis, which is held to
        // the same 1e-6.
        const auto curves = result.value(QStringLiteral("curves")).value<OrderedVariantMap>();
        for (const QString &key : curves.keys()) {
            const auto want = audiotest::readNpyDoubles(dir.filePath(QStringLiteral("expected_%1.npy").arg(key)));
            const QList<double> got = listOf(curves, key);
            QCOMPARE(got.size(), qsizetype(want.size()));
            for (qsizetype i = 0; i < got.size(); ++i)
                QVERIFY2(std::fabs(got[i] - want[std::size_t(i)]) <= 1e-6, qPrintable(key + QString::number(i)));
        }
        for (double v : listOf(curves, QStringLiteral("leftCorrectionDb")))
            QVERIFY(v <= 0.0 && v >= -6.0);

        // As physics: a safe pair with a real preamp, and taps that do what the gain asks.
        const int preamp = result.value(QStringLiteral("preampMillibels")).toInt();
        // In decibels the preamp has to lie between -0.3 and -3.
        QVERIFY(preamp <= -30 && preamp >= -300);
        // This error is the oracle's figure for its own taps. It carries over to the design
        // because the taps of both were found equal above.
        QVERIFY2(expected.value(QStringLiteral("freqzErrorDb")).toDouble() < 0.5,
            qPrintable(QString::number(expected.value(QStringLiteral("freqzErrorDb")).toDouble())));
    }
};
VH_TEST_CLASS(RoomCorrectionOracleTest)

#include "room_correction_pipeline_test.moc"
