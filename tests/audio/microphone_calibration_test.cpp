// Microphone calibration files: parsing, the design's own checks of the points, the response curve
// and the file picking service.

#include "audio/audio_format_error.h"
#include "audio/microphone_calibration.h"
#include "audio/room_correction_calibration.h"
#include "audio/room_correction_dsp_internal.h"
#include "core/platform/file_picker_plugin.h"
#include "data/services/microphone_calibration_file_service.h"

#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Points from `first` to `last` Hz, evenly spaced in log frequency, one per line.
QString points(int count, double first = 20.0, double last = 20000.0, const QString &separator = QStringLiteral("\t"))
{
    // The exponent runs from 0 to 1, so the first and last lines land on the given ends and count
    // must be at least 2. Three points from 20 to 20000 give 20, 632.456 and 20000; the responses
    // stay within 2 dB of zero.
    QString out;
    for (int i = 0; i < count; ++i) {
        const double f = first * std::pow(last / first, double(i) / double(count - 1));
        out += QString::number(f, 'f', 3) + separator + QString::number(std::sin(double(i)) * 2.0, 'f', 4)
            + QLatin1Char('\n');
    }
    return out;
}

const QString kHeader = QStringLiteral("\"Sens Factor =-.7423dB, SERNO: 7103946\"\n");

// Gives the message of the AudioFormatError that parse throws, or an empty string when the text is
// accepted. Another exception type passes through and fails the test.
QString failureOf(const QString &text, const QString &name = QStringLiteral("7103946.txt"))
{
    try {
        MicrophoneCalibration::parse(text, name);
    } catch (const AudioFormatError &error) {
        return error.message();
    }
    return QString();
}

// Answers a pick with path, either inside pickFile itself or from the event loop when later is
// set, so that both ways a callback can arrive are covered. An empty path plays a cancelled
// dialog.
class FakePicker final : public FilePickerPlugin {
public:
    bool isAvailable() const override { return true; }
    void pickFile(const QString &, const QStringList &filters, std::function<void(const QString &)> done) override
    {
        seenFilters = filters;
        const QString answer = path;
        if (later)
            QTimer::singleShot(0, [done, answer] { done(answer); });
        else
            done(answer);
    }
    QString path;
    bool later = false;
    QStringList seenFilters;
};

// Parameters live in the coroutine's frame, so nothing dangles while it waits for the picker.
QCoro::Task<> pickInto(MicrophoneCalibrationFileService *service, std::optional<MicrophoneCalibration> *picked,
    QString *failure, bool *done)
{
    // picking() drops the returned task, so an exception leaving this coroutine would reach
    // nobody; its text is stored instead. done is set on both ways out, after the result is in
    // place.
    try {
        *picked = co_await service->pickUmik1Calibration();
    } catch (const AudioFormatError &error) {
        *failure = error.message();
    }
    *done = true;
}

} // namespace

class MicrophoneCalibrationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typicalFile()
    {
        // The point at 10.054 Hz goes before the 150 generated ones, which start at 20 Hz, so the
        // frequencies still increase and the total is 151.
        const QString text = kHeader + QStringLiteral("10.054\t-4.2000\n") + points(150);
        const MicrophoneCalibration calibration = MicrophoneCalibration::parse(text, QStringLiteral("7103946.txt"));
        QCOMPARE(calibration.calibrationSerial(), QStringLiteral("7103946"));
        QCOMPARE(calibration.sensitivityDb(), -0.7423);
        QCOMPARE(calibration.calibrationFrequencyHz().size(), 151);
        QCOMPARE(calibration.calibrationFrequencyHz().first(), 10.054);
        QCOMPARE(calibration.calibrationResponseDb().first(), -4.2);
        QCOMPARE(calibration.orientation(), MicrophoneCalibrationOrientation::degrees0);
        QCOMPARE(microphoneCalibrationOrientationText(calibration.orientation()),
            QStringLiteral("MicrophoneCalibrationOrientation.degrees0"));
        const QVariantMap payload = calibration.dspPayload();
        // QVariantMap returns its keys sorted, so the expected list must be in alphabetical order.
        // Serial, sensitivity and orientation are not part of the payload.
        QCOMPARE(payload.keys(), (QStringList{"calibrationFrequencyHz", "calibrationResponseDb"}));
        QCOMPARE(payload.value(QStringLiteral("calibrationFrequencyHz")).toList().size(), 151);

        // Only CR line ends read alike.
        QString crOnly = text;
        crOnly.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        QCOMPARE(MicrophoneCalibration::parse(crOnly, QStringLiteral("a.txt")).calibrationFrequencyHz(),
            calibration.calibrationFrequencyHz());
        QString crlf = text;
        crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(MicrophoneCalibration::parse(crlf, QStringLiteral("a.txt")).calibrationResponseDb(),
            calibration.calibrationResponseDb());
    }

    // Supplies the rows for edgeCases. An empty failure means the text must parse, and then
    // pointCount and rightAngle are compared; in rows with a failure those two are only fillers.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("pointCount");
        QTest::addColumn<bool>("rightAngle");
        const QString name = QStringLiteral("7103946.txt");
        const QString eight = QStringLiteral("title\n").repeated(8);
        const QString seven = QStringLiteral("title\n").repeated(7);

        QTest::newRow("header on line 8") << seven + kHeader + points(100) << name << "" << 100 << false;
        QTest::newRow("header on line 9") << eight + kHeader + points(100) << name
                                          << "Calibration header must contain Sens Factor and SERNO" << 0 << false;
        QTest::newRow("no header") << points(100) << name << "Calibration header must contain Sens Factor and SERNO" << 0 << false;
        QTest::newRow("header in lower case, blanks") << QStringLiteral("sens   factor = 1.5 db ,serno:AB-12_c\n") + points(100)
                                                      << name << "" << 100 << false;
        // None of the four lines is exactly two plain decimal numbers: three fields, words, a
        // decimal comma, a hex number. A line taken as a point would push the count past 100.
        QTest::newRow("3 numbers and words skipped") << kHeader + QStringLiteral("1 2 3\nfreq gain\n1,5 2\n0x10 3\n")
                + points(100) << name << "" << 100 << false;
        // 1.5e1 is 15 Hz, below the 20 Hz where the other points begin, so the order holds and the
        // count becomes 101.
        QTest::newRow("exponent and sign") << kHeader + QStringLiteral("1.5e1 +0.25\n") + points(100, 20.0) << name << ""
                                           << 101 << false;
        // With 51 points the file is also too short, yet the message names the point: each point
        // is checked before the coverage.
        QTest::newRow("response 30.5 dB") << kHeader + points(50) + QStringLiteral("20001 30.5\n") << name
                                          << "Calibration point is invalid" << 0 << false;
        QTest::newRow("frequency 0") << kHeader + QStringLiteral("0 1\n") + points(100) << name
                                     << "Calibration point is invalid" << 0 << false;
        // The generated points start at 21 Hz here so that the repeated 20 is the only break in
        // the order.
        QTest::newRow("same frequency twice") << kHeader + QStringLiteral("20 1\n20 1\n") + points(100, 21.0) << name
                                              << "Calibration frequencies must be strictly increasing" << 0 << false;
        // These points span the full range; one short of 100, they get the same message as a range
        // that is too narrow.
        QTest::newRow("99 points") << kHeader + points(99) << name << "Calibration must cover at least 20 Hz to 20 kHz"
                                   << 0 << false;
        QTest::newRow("100 points") << kHeader + points(100) << name << "" << 100 << false;
        QTest::newRow("starts at 21 Hz") << kHeader + points(120, 21.0) << name
                                         << "Calibration must cover at least 20 Hz to 20 kHz" << 0 << false;
        QTest::newRow("ends at 19 kHz") << kHeader + points(120, 20.0, 19000.0) << name
                                        << "Calibration must cover at least 20 Hz to 20 kHz" << 0 << false;
        // The angle is recognised in the file name, with deg or a degree sign, and in the text
        // before or after the header, as this row and the next three show.
        QTest::newRow("90deg in the name") << kHeader + points(100) << QStringLiteral("7103946_90DEG.txt") << "" << 100 << true;
        QTest::newRow("90° in the name") << kHeader + points(100) << QStringLiteral("mic 90°.txt") << "" << 100 << true;
        QTest::newRow("90 degree in the text") << QStringLiteral("UMIK 90 Degree file\n") + kHeader + points(100) << name
                                               << "" << 100 << true;
        QTest::newRow("90-degree in the text") << kHeader + QStringLiteral("* 90-degree\n") + points(100) << name << ""
                                               << 100 << true;
    }

    void edgeCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, fileName);
        QFETCH(QString, failure);
        QFETCH(int, pointCount);
        QFETCH(bool, rightAngle);
        QCOMPARE(failureOf(text, fileName), failure);
        if (!failure.isEmpty())
            return;
        const MicrophoneCalibration calibration = MicrophoneCalibration::parse(text, fileName);
        QCOMPARE(calibration.calibrationFrequencyHz().size(), pointCount);
        QCOMPARE(calibration.orientation() == MicrophoneCalibrationOrientation::degrees90, rightAngle);
    }

    void numbers()
    {
        const std::pair<const char *, double> good[] = {{"1", 1.0}, {"-.7423", -0.7423}, {"+2.", 2.0}, {"1e3", 1000.0},
            {"2.5E-1", 0.25}};
        for (const auto &[text, value] : good) {
            double got = 0.0;
            QVERIFY2(parseCalibrationNumber(QString::fromLatin1(text), got), text);
            QCOMPARE(got, value);
        }
        for (const char *text : {"", "1,5", "0x10", "nan", "inf", "1e", ".", "--1", "1 2", "１"}) {
            double got = 0.0;
            QVERIFY2(!parseCalibrationNumber(QString::fromUtf8(text), got), text);
        }
        double huge = 0.0;
        // Overflow still counts as a number: the call succeeds with an infinite value, so a caller
        // has to test for finiteness itself.
        QVERIFY(parseCalibrationNumber(QStringLiteral("1e999"), huge));
        QVERIFY(!std::isfinite(huge));
    }

    void responseCurve()
    {
        room_correction_detail::CalibrationCurve curve;
        curve.frequencies = {100.0, 400.0, 1000.0};
        curve.responses = {-2.0, 4.0, 1.0};
        QCOMPARE(curve.responseAt(10.0), -2.0);
        QCOMPARE(curve.responseAt(100.0), -2.0);
        QCOMPARE(curve.responseAt(5000.0), 1.0);
        // 200 Hz lies halfway between 100 and 400 on a log scale, so the result is (-2 + 4) / 2 =
        // 1 dB; interpolation linear in hertz would give 0.
        QVERIFY(std::fabs(curve.responseAt(200.0) - 1.0) < 1e-12);

        // Five values are the bins 0 to 4 of an 8-point transform. Bin 0 stays as it is, although
        // responseAt holds the first response below 100 Hz.
        std::vector<double> spectrum(5, 1.0);
        room_correction_detail::applyCalibration(spectrum, curve, 8);
        QCOMPARE(spectrum[0], 1.0);
        // Bin 1 of an 8-point transform is 6 kHz: the last response, 1 dB, comes off in natural-log units.
        QVERIFY(std::fabs(spectrum[1] - (1.0 - 1.0 * room_correction_detail::kLn10 / 20.0)) < 1e-15);
    }
};
VH_TEST_CLASS(MicrophoneCalibrationTest)

class MicrophoneCalibrationFileServiceTest : public QObject {
    Q_OBJECT

    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        // The file is closed, and its data flushed, when it goes out of scope at the return,
        // before a caller reads the path.
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return path;
    }

    static QByteArray sized(qsizetype size)
    {
        // The '#' filler forms one last line that is no point, so the count stays at 200. size has
        // to exceed the length of the text before it.
        QByteArray bytes = (kHeader + points(200)).toUtf8();
        bytes += '\n';
        bytes += QByteArray(size - bytes.size(), '#');
        return bytes;
    }

private Q_SLOTS:
    void fileSizes()
    {
        QTemporaryDir dir;
        const QByteArray largest = sized(524288);
        QCOMPARE(largest.size(), 524288);
        QCOMPARE(MicrophoneCalibrationFileService::readFile(writeFile(dir, QStringLiteral("a.txt"), largest))
                     .calibrationFrequencyHz().size(), 200);
        // One byte over 512 KiB and no bytes at all are both refused, through readFile and through
        // parse alike.
        for (const QByteArray &bytes : {sized(524289), QByteArray()}) {
            const QString path = writeFile(dir, QStringLiteral("b.txt"), bytes);
            try {
                MicrophoneCalibrationFileService::readFile(path);
                QFAIL("refused file was read");
            } catch (const AudioFormatError &error) {
                QCOMPARE(error.message(), QStringLiteral("Calibration file size is invalid"));
            }
            try {
                MicrophoneCalibrationFileService::parse(bytes, QStringLiteral("b.txt"));
                QFAIL("refused bytes were parsed");
            } catch (const AudioFormatError &error) {
                QCOMPARE(error.message(), QStringLiteral("Calibration file size is invalid"));
            }
        }
        QByteArray broken = (kHeader + points(100)).toUtf8();
        // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte, so the text is not
        // valid UTF-8.
        broken.insert(10, "\xc3\x28");
        QVERIFY_THROWS_EXCEPTION(AudioFormatError, MicrophoneCalibrationFileService::parse(broken, QStringLiteral("c.txt")));
    }

    void picking()
    {
        QTemporaryDir dir;
        // Only the file name mentions the angle, so degrees90 below shows that the service hands
        // the name to the parser.
        const QString path = writeFile(dir, QStringLiteral("mic_90deg.txt"), (kHeader + points(100)).toUtf8());
        FakePicker picker;
        MicrophoneCalibrationFileService service(&picker);

        for (const bool later : {false, true}) {
            picker.later = later;
            picker.path = path;
            std::optional<MicrophoneCalibration> picked;
            QString failure;
            bool done = false;
            pickInto(&service, &picked, &failure, &done);
            QTRY_VERIFY_WITH_TIMEOUT(done, vhtest::waitBudget(2000));
            QVERIFY(picked.has_value());
            QCOMPARE(picked->orientation(), MicrophoneCalibrationOrientation::degrees90);
            QCOMPARE(picker.seenFilters, QStringList{QStringLiteral("UMIK-1 calibration (*.txt)")});

            picker.path.clear();
            // Left true from the first pick, done would end the next wait at once. picked still
            // holds the first result, so the check below proves that cancelling overwrites it with
            // nothing.
            done = false;
            pickInto(&service, &picked, &failure, &done);
            QTRY_VERIFY_WITH_TIMEOUT(done, vhtest::waitBudget(2000));
            QVERIFY(!picked.has_value());
        }

        picker.later = false;
        picker.path = writeFile(dir, QStringLiteral("bad.txt"), points(100).toUtf8());
        std::optional<MicrophoneCalibration> picked;
        QString failure;
        bool done = false;
        pickInto(&service, &picked, &failure, &done);
        QTRY_VERIFY_WITH_TIMEOUT(done, vhtest::waitBudget(2000));
        QCOMPARE(failure, QStringLiteral("Calibration header must contain Sens Factor and SERNO"));
    }
};
VH_TEST_CLASS(MicrophoneCalibrationFileServiceTest)

#include "microphone_calibration_test.moc"
