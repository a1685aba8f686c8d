// The numerical core, the capture checks and the correction rules of the room-correction design.

#include "audio_test_support.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_capture.h"
#include "audio/room_correction_deconvolution.h"
#include "audio/room_correction_dsp_internal.h"
#include "audio/room_correction_filter.h"

#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace room_correction_detail;

namespace {

// The radix-2 transform as the design's arithmetic describes it, to hold the library's result against.
void referenceRadix2(std::vector<double> &re, std::vector<double> &im, bool inverse)
{
    // The length must be a power of two, because the reordering and the doubling passes below both
    // halve and double it without a remainder.
    const std::size_t n = re.size();
    std::size_t j = 0;
    // Bit-reversal reordering: j counts with its carry running from the top bit downwards, so for
    // n = 8 it takes the values 4, 2, 6, 1, 5, 3, 7 as i goes from 1 to 7.
    for (std::size_t i = 1; i < n; ++i) {
        std::size_t bit = n / 2;
        while (j & bit) {
            j ^= bit;
            bit /= 2;
        }
        j |= bit;
        // Each pair comes up twice, once from either side. Swapping just when i is the smaller
        // index keeps the second visit from undoing the first.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len *= 2) {
        // The forward transform turns with a negative angle and the inverse with a positive one. A
        // library with the opposite convention would show up as imaginary parts of the wrong sign.
        const double theta = (inverse ? 2.0 : -2.0) * M_PI / double(len);
        for (std::size_t s = 0; s < n; s += len) {
            double wr = 1.0;
            double wi = 0.0;
            for (std::size_t i = 0; i < len / 2; ++i) {
                const std::size_t a = s + i;
                const std::size_t b = a + len / 2;
                const double tr = wr * re[b] - wi * im[b];
                const double ti = wr * im[b] + wi * re[b];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
                // The factor is advanced by rotation, starting again from 1 in each block. The new
                // real part waits in nr because the next line still needs the old wr; rounding
                // errors pile up along the block, which the caller's tolerance has to absorb.
                const double nr = wr * std::cos(theta) - wi * std::sin(theta);
                wi = wr * std::sin(theta) + wi * std::cos(theta);
                wr = nr;
            }
        }
    }
    // The inverse carries the whole 1/n factor, so a forward transform followed by an inverse one
    // gives back the input without further scaling.
    if (inverse) {
        for (std::size_t i = 0; i < n; ++i) {
            re[i] /= double(n);
            im[i] /= double(n);
        }
    }
}

double maxAbsDifference(const std::vector<double> &a, const std::vector<double> &b)
{
    // Vectors of different length start at infinity, so they fail whatever tolerance the caller
    // uses, while the loop stays within the shorter one.
    double worst = a.size() == b.size() ? 0.0 : std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

// Returns the message of an AudioFormatError, or an empty string when the body finishes normally.
// Exceptions of other types are not caught and leave the helper, so they cannot pass for an
// expected refusal.
QString failureOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const AudioFormatError &error) {
        return error.message();
    }
    return QString();
}

// Turns decibels into the natural logarithm of the amplitude, the unit the filter code takes its
// gains in: -6 dB becomes -6 * ln(10) / 20, about -0.69, and 0 dB stays 0.
std::vector<double> gainFromDb(const std::vector<double> &db)
{
    std::vector<double> out;
    for (double d : db)
        out.push_back(d * kLn10 / 20.0);
    return out;
}

} // namespace

class RoomCorrectionFilterCoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void transformEdgeCases()
    {
        // A unit impulse has a spectrum of ones. The transform works in place, so the second call
        // inverts the result of the first. These small sums are exact in binary, which is why the
        // vectors can be compared without a tolerance.
        std::vector<double> re{1, 0, 0, 0};
        std::vector<double> im{0, 0, 0, 0};
        fft(re, im, false);
        QCOMPARE(re, (std::vector<double>{1, 1, 1, 1}));
        QCOMPARE(im, (std::vector<double>{0, 0, 0, 0}));
        fft(re, im, true);
        QCOMPARE(re, (std::vector<double>{1, 0, 0, 0}));
        QCOMPARE(im, (std::vector<double>{0, 0, 0, 0}));
        // Zero still gives a usable length of 1, and an exact power is returned unchanged. 288000
        // lies above 2^18 = 262144, so it goes up to 2^19.
        QCOMPARE(nextPowerOfTwo(0), std::size_t(1));
        QCOMPARE(nextPowerOfTwo(288000), std::size_t(524288));
        QCOMPARE(nextPowerOfTwo(16384), std::size_t(16384));
    }

    void transformMatchesTheRadix2Arithmetic()
    {
        // The fixed seed makes a failing case come back on the next run.
        std::mt19937 random(7);
        std::normal_distribution<double> gauss;
        for (const std::size_t n : {2u, 8u, 1024u, 16384u}) {
            for (const bool inverse : {false, true}) {
                std::vector<double> re(n), im(n);
                for (std::size_t i = 0; i < n; ++i) {
                    re[i] = gauss(random);
                    im[i] = gauss(random);
                }
                // The copies must be taken before the call, since fft overwrites its arguments.
                auto refRe = re, refIm = im;
                fft(re, im, inverse);
                referenceRadix2(refRe, refIm, inverse);
                // The error allowance grows with the square root of n and shrinks with the
                // inverse's 1/n; the added 1e-12 is a floor. For n = 16384 the inverse gets 1e-9 *
                // 128 / 16384 + 1e-12, about 8.8e-12, and the checks allow ten times that.
                const double tolerance = 1e-9 * std::sqrt(double(n)) * (inverse ? 1.0 / double(n) : 1.0) + 1e-12;
                QVERIFY2(maxAbsDifference(re, refRe) < tolerance * 10, qPrintable(QString::number(n)));
                QVERIFY(maxAbsDifference(im, refIm) < tolerance * 10);
            }
        }
    }

    void randomLargeTransformMatchesNumpy()
    {
        QTemporaryDir dir;
        QString failure;
        // The oracle leaves its input beside its output, so both sides transform the same numbers.
        // The files live in the temporary directory, which is deleted with dir at the end of the
        // test.
        QVERIFY2(audiotest::runOracle({QStringLiteral("fft"), dir.path()}, &failure), qPrintable(failure));
        auto re = audiotest::readNpyDoubles(dir.filePath(QStringLiteral("fft_in_re.npy")));
        auto im = audiotest::readNpyDoubles(dir.filePath(QStringLiteral("fft_in_im.npy")));
        const auto outRe = audiotest::readNpyDoubles(dir.filePath(QStringLiteral("fft_out_re.npy")));
        const auto outIm = audiotest::readNpyDoubles(dir.filePath(QStringLiteral("fft_out_im.npy")));
        // Checked before the comparison, because two empty vectors differ by 0 and would look like
        // a perfect match.
        QCOMPARE(re.size(), std::size_t(1) << 19);
        fft(re, im, false);
        QVERIFY(maxAbsDifference(re, outRe) < 1e-8);
        QVERIFY(maxAbsDifference(im, outIm) < 1e-8);
    }

    void flatGainGivesADelayedUnitImpulse()
    {
        // 8193 is 16384 / 2 + 1, the bins from 0 Hz up to half the sample rate. A log gain of 0 is
        // unity, so the filter should do nothing but delay by one sample: the impulse sits at tap
        // 1 and tap 0 is zero.
        const auto taps = minimumPhaseTaps(std::vector<double>(8193, 0.0), 16384);
        QCOMPARE(taps.size(), std::size_t(4096));
        // QCOMPARE on doubles allows a relative error, which leaves no room against 0.0: this tap
        // has to be exactly zero.
        QCOMPARE(taps[0], 0.0);
        QVERIFY(std::fabs(taps[1] - 1.0) < 1e-12);
        for (std::size_t i = 2; i < taps.size(); ++i)
            QVERIFY2(std::fabs(taps[i]) < 1e-12, qPrintable(QString::number(i)));
        const ResponseStats stats = responseStats(taps, 48000);
        QVERIFY(std::fabs(stats.referenceDb) < 1e-9);
        QVERIFY(std::fabs(stats.maximumDb) < 1e-9);
    }

    void runtimeTapsAtEveryRate()
    {
        std::vector<double> taps(4096);
        for (std::size_t i = 0; i < taps.size(); ++i)
            taps[i] = std::sin(double(i) * 0.01) * std::exp(-double(i) / 800.0);
        // The count is 4096 scaled by rate / 48000 and capped at 8192. 44100 gives 3763.2, so 3763
        // taps; 176400 would give 15052.8 and stops at the cap.
        const std::pair<int, std::size_t> table[] = {
            {44100, 3763}, {48000, 4096}, {88200, 7526}, {96000, 8192}, {176400, 8192}, {192000, 8192}};
        for (const auto &[rate, count] : table)
            QCOMPARE(prepareRuntimeTaps(taps, rate).size(), count);
        // At the design rate the taps must come back unchanged, bit for bit.
        QCOMPARE(prepareRuntimeTaps(taps, 48000), taps);

        // At 192 kHz, 8192 taps reach only the first half of the filter, each divided by r = 4.
        const auto fast = prepareRuntimeTaps(taps, 192000);
        // Output tap i reads the filter at position i / 4, so tap 4000 falls exactly on taps[1000]
        // and needs no interpolation.
        QVERIFY(std::fabs(fast[4 * 1000] - taps[1000] / 4.0) < 1e-15);
        // The last tap reads position 2047.75, three quarters of the way from taps[2047] to
        // taps[2048].
        const double lastPosition = 8191.0 / 4.0;
        const double expected = (taps[2047] + (taps[2048] - taps[2047]) * (lastPosition - 2047.0)) / 4.0;
        QVERIFY(std::fabs(fast.back() - expected) < 1e-15);
        // The division by r keeps the filter's level.
        std::vector<double> impulse(4096, 0.0);
        // The impulse sits at tap 1 so that interpolation can spread it to both sides. At 96 kHz
        // it becomes 0.5, 1, 0.5, and the sum 2 divided by r = 2 is 1. At 44.1 kHz one tap of
        // about 0.912 over 0.91875 remains, roughly 0.992, hence the tolerance of 0.01.
        impulse[1] = 1.0;
        for (const int rate : {44100, 96000, 192000}) {
            const auto runtime = prepareRuntimeTaps(impulse, rate);
            double sum = 0.0;
            for (double v : runtime)
                sum += v;
            QVERIFY2(std::fabs(sum - 1.0) < 0.01, qPrintable(QString::number(rate)));
            QVERIFY(std::fabs(responseStats(runtime, rate).referenceDb) < 0.3);
        }
    }

    void pairCheckLimits()
    {
        // The peak may reach 2.7 dB plus a millionth for rounding. The next line goes a tenth of a
        // millionth further and must be refused, so the slack cannot be widened unnoticed.
        QVERIFY(isRuntimePairSafe(2.700001, preampMillibelsForPeak(2.700001), 0.0, 0.0));
        QVERIFY(!isRuntimePairSafe(2.7000011, preampMillibelsForPeak(2.7000011), 0.0, 0.0));
        // The last argument is the level difference between the channels, with a limit of 0.5 dB
        // and the same small slack.
        QVERIFY(isRuntimePairSafe(0.0, -30, 0.0, 0.500001));
        QVERIFY(!isRuntimePairSafe(0.0, -30, 0.0, 0.6));
        // Together with the preamp of -1.3 dB the third argument comes to -3.1 here and to -3.0 on
        // the next line, and the verdict turns between the two.
        QVERIFY(!isRuntimePairSafe(1.0, -130, -1.8, 0.0));
        QVERIFY(isRuntimePairSafe(1.0, -130, -1.7, 0.0));
        // Comparisons such as greater-than are false for NaN, so a check that looks just for
        // values beyond a limit would let it through. Each measured argument is tried on its own.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!isRuntimePairSafe(nan, -30, 0.0, 0.0));
        QVERIFY(!isRuntimePairSafe(0.0, -30, nan, 0.0));
        QVERIFY(!isRuntimePairSafe(0.0, -30, 0.0, nan));

        // A flat pair is safe at every rate; a level difference between channels is not.
        const auto flat = minimumPhaseTaps(std::vector<double>(8193, 0.0), 16384);
        const RuntimeValidation same = validateRuntimePair(flat, flat);
        QVERIFY(same.safe);
        QCOMPARE(same.peakRate, 48000);
        QVERIFY(std::fabs(same.worstPeakDb) < 0.01);
        // Scaling the taps by 10^(-0.6 / 20), about 0.933, lowers the whole response by 0.6 dB
        // without changing its shape. The level difference is then the one thing that can make the
        // pair unsafe.
        auto quieter = flat;
        for (double &t : quieter)
            t *= std::pow(10.0, -0.6 / 20.0);
        const RuntimeValidation apart = validateRuntimePair(flat, quieter);
        QVERIFY(!apart.safe);
        QVERIFY(std::fabs(apart.channelDeltaDb - 0.6) < 1e-6);
        auto broken = flat;
        // A single NaN tap in one channel is enough to condemn the pair.
        broken[5] = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!validateRuntimePair(flat, broken).safe);
    }

    void preampTable()
    {
        // The preamp takes back the peak plus 0.3 dB of headroom, in hundredths of a decibel: 1.0
        // dB gives -130. Negative peaks count as 0, and the result stops at -300, which is reached
        // at 2.7 dB, the highest peak the pair check accepts; 3.5 dB would need -380.
        const std::pair<double, int> table[] = {{-2.0, -30}, {0.0, -30}, {0.5, -80}, {1.0, -130}, {2.0, -230},
            {2.7, -300}, {3.5, -300}};
        for (const auto &[peak, millibels] : table)
            QCOMPARE(preampMillibelsForPeak(peak), millibels);
    }

    void invalidGainIsRefused()
    {
        // One infinite bin must refuse the whole filter, since a transform would carry it into the
        // other taps.
        std::vector<double> gain(8193, 0.0);
        gain[100] = std::numeric_limits<double>::infinity();
        QCOMPARE(failureOf([&] { minimumPhaseTaps(gain, 16384); }),
            QStringLiteral("Generated correction contains invalid values"));
    }
};
VH_TEST_CLASS(RoomCorrectionFilterCoreTest)

class RoomCorrectionCaptureTest : public QObject {
    Q_OBJECT

    struct Outcome {
        // Empty when the recording was accepted.
        QString failure;
        // Stays 0 when checkQuality throws; the measured value of a refused recording has to be
        // read from the report.
        double snr = 0.0;
        OrderedVariantMap report;
    };

    // The samples are taken by value because checkQuality may change them, so the caller's
    // recording stays as it was.
    static Outcome check(std::vector<double> samples, int delayMs = 700, int tailMs = 500)
    {
        Outcome outcome;
        // The report is stored from the callback and not from a return value, so it is also there
        // when the check ends in an exception.
        const QualityReporter reporter = [&](const OrderedVariantMap &r) { outcome.report = r; };
        try {
            // Position 0 appears as "position 1" in the messages the table below expects.
            outcome.snr = checkQuality(samples, 6000, 0, QStringLiteral("left"), reporter, delayMs, tailMs);
        } catch (const AudioFormatError &error) {
            outcome.failure = error.message();
        }
        return outcome;
    }

    // Builds 7600 ms of recording, which is 364800 samples at 48 per millisecond, then cuts it or
    // extends it with zeros to the wanted length. The end is overwritten with plain noise, or with
    // exact silence when noise is 0.
    static std::vector<double> recording(qint64 samples, int delayMs = 700, double amplitude = 0.5, double noise = 1e-3)
    {
        auto out = audiotest::flatRoomRecording(delayMs, 7600, amplitude, noise);
        out.resize(std::size_t(samples), 0.0);
        std::mt19937 random(3);
        // The standard requires a positive deviation here. With noise at 0 the value 1.0 merely
        // satisfies that, as the loop then draws nothing.
        std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
        // Starts 100 ms after the end of the 6000 ms sweep: with a delay of 700 ms that is sample
        // 326400. A recording cut before this point keeps what it has and the loop does not run.
        for (std::size_t i = std::size_t(qint64(delayMs + 6100) * 48); i < out.size(); ++i)
            out[i] = noise > 0 ? gauss(random) : 0.0;
        return out;
    }

private Q_SLOTS:
    void sweepShape()
    {
        const auto sweep = generateSweep(6000);
        QCOMPARE(sweep.size(), std::size_t(288000));
        QCOMPARE(sweep.front(), 0.0);
        QVERIFY(std::fabs(sweep.back()) < 1e-12);
        // Faded over 1920 samples at each end, full level between.
        QVERIFY(std::fabs(sweep[960]) <= 0.5 + 1e-12);
        double middle = 0.0;
        for (std::size_t i = 1920; i < sweep.size() - 1920; ++i)
            middle = std::max(middle, std::fabs(sweep[i]));
        QVERIFY(middle > 0.999 && middle <= 1.0);
        // Where the fades overlap (a 50 ms sweep: samples 480 to 1919), the fade-in wins.
        const auto shortSweep = generateSweep(50);
        QCOMPARE(shortSweep.size(), std::size_t(2400));
        const double t = 0.05;
        // The sweep climbs exponentially from 20 Hz by a factor of 1000, to 20 kHz at its end; l
        // is the logarithm of that factor.
        const double l = std::log(1000.0);
        const double raw = std::sin(2.0 * M_PI * 20.0 * t / l * (std::exp(1000.0 / 48000.0 * l / t) - 1.0));
        QVERIFY(std::fabs(shortSweep[1000] - raw * (0.5 - 0.5 * std::cos(M_PI * 1000.0 / 1920.0))) < 1e-12);
    }

    void decodingAndResampling()
    {
        // The length is given explicitly because the literal contains zero bytes, at which a plain
        // string would end. The seventh byte is half a sample and must be dropped.
        const QByteArray bytes("\x00\x80\xff\x7f\x01\x00\x07", 7);
        const auto decoded = decodePcm16(bytes);
        QCOMPARE(decoded, (std::vector<double>{-1.0, 32767.0 / 32768.0, 1.0 / 32768.0}));

        const std::vector<double> slow(44100, 0.25);
        QCOMPARE(resample(slow, 44100).size(), std::size_t(48000));
        std::vector<double> ramp(48000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = double(i);
        QCOMPARE(resample(ramp, 48000), ramp);
        // Going from 24 kHz to 48 kHz, output i reads position i / 2. The last one would read 3.5,
        // beyond the input, and repeats the final sample instead.
        const auto half = resample({0.0, 1.0, 2.0, 3.0}, 24000);
        QCOMPARE(half, (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.0}));
        // An empty recording is refused with the sample-rate message even though 44100 is a valid
        // rate.
        QCOMPARE(failureOf([] { resample({}, 44100); }), QStringLiteral("Invalid recording sample rate"));
        QCOMPARE(failureOf([] { resample({1.0}, 0); }), QStringLiteral("Invalid recording sample rate"));
    }

    // Qt Test runs qualityTable once for each row added here. Two columns carry markers: a
    // negative amplitude asks for a quiet recording with exactly that peak, and a clipped count of
    // -1 asks for strong noise.
    void qualityTable_data()
    {
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<int>("clipped");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("failure");

        QTest::newRow("one second less a sample") << qint64(47999) << 700 << 0.5 << 0 << "too_short"
                                                  << "Recording is too short (left position 1, samples=47999)";
        QTest::newRow("one second, no tail") << qint64(48000) << 700 << 0.5 << 0 << "tail_too_short"
                                             << "Recording does not contain enough post-sweep silence (left position 1, samples=48000)";
        // A delay of 1800 ms puts the sweep at sample 86400, past the end of a one-second
        // recording. This must be reported as a missing window, not as a short tail.
        QTest::newRow("window beyond the recording") << qint64(48000) << 1800 << 0.5 << 0 << "too_short"
                                                      << "Recording does not contain the measurement window (left position 1, samples=48000)";
        // The shortest recording accepted with these settings: 700 ms delay, 6000 ms sweep and 750
        // ms after it, times 48 samples. The next row takes away one sample.
        QTest::newRow("7450 ms") << qint64(357600) << 700 << 0.5 << 0 << "valid" << "";
        QTest::newRow("7450 ms less a sample") << qint64(357599) << 700 << 0.5 << 0 << "tail_too_short"
                                               << "Recording does not contain enough post-sweep silence (left position 1, samples=357599)";
        QTest::newRow("150 ms delay") << qint64(360000) << 150 << 0.5 << 0 << "valid" << "";
        // The limit is one clipped sample in a thousand of the 307200 in the window: 307 is a
        // ratio of 0.000999, 308 in the next row is 0.001003.
        QTest::newRow("clipped at the limit") << qint64(364800) << 700 << 0.5 << 307 << "valid" << "";
        QTest::newRow("clipped one more") << qint64(364800) << 700 << 0.5 << 308 << "clipping"
                                          << "Measurement signal is clipping (left position 1, peak=0.999000, clipped=308/307200, ratio=0.001003)";
        QTest::newRow("peak 0.0039") << qint64(364800) << 700 << -0.0039 << 0 << "too_quiet"
                                     << "Measurement signal is too quiet (left position 1, peak=0.003900)";
        // The message is left empty because its SNR figure depends on the noise; the test compares
        // just the beginning of that text.
        QTest::newRow("noisy") << qint64(364800) << 700 << 0.01 << -1 << "too_noisy" << "";
    }

    void qualityTable()
    {
        QFETCH(qint64, samples);
        QFETCH(int, delayMs);
        QFETCH(double, amplitude);
        QFETCH(int, clipped);
        QFETCH(QString, status);
        QFETCH(QString, failure);

        std::vector<double> input;
        if (amplitude < 0) {
            // A quiet sweep whose loudest sample in the window is exactly the given level.
            input = recording(samples, delayMs, 0.003, 0.0);
            // This is sample 33600 for a delay of 700 ms, the start of the sweep and inside the
            // measurement window. Without noise, the rest of the recording stays below it.
            input[std::size_t(qint64(delayMs) * 48)] = -amplitude;
        } else if (clipped < 0) {
            input = recording(samples, delayMs, amplitude, 0.01);
        } else {
            input = recording(samples, delayMs, amplitude);
        }
        // Samples are replaced, not added to, so the number at 0.999 is exact. Even the longest
        // run ends at 40000 + 307 * 3 = 40921, well inside the window. A count of -1 skips the
        // loop.
        for (int i = 0; i < clipped; ++i)
            input[std::size_t(40000 + i * 3)] = 0.999;

        const Outcome outcome = check(input, delayMs);
        QCOMPARE(outcome.report.value(QStringLiteral("status")).toString(), status);
        if (status == QLatin1String("too_noisy"))
            QVERIFY(outcome.failure.startsWith(QStringLiteral("Measurement signal-to-noise ratio is too low (left position 1, snrDb=")));
        else
            QCOMPARE(outcome.failure, failure);
        if (status == QLatin1String("valid"))
            QVERIFY(outcome.snr >= 12.0 && outcome.snr <= 120.0);
        // Noise is measured in blocks of 2400 samples, or 50 ms. The shortest permitted delay
        // leaves room for one such block ahead of the sweep.
        if (delayMs == 150 && status == QLatin1String("valid"))
            QCOMPARE(outcome.report.value(QStringLiteral("preSweepNoiseBlockRms")).toList().size(), 1);
    }

    void startDelayAndTailRules()
    {
        const QString left = QStringLiteral("left");
        // Wraps a value in the input map and returns the refusal message, or an empty string if it
        // is accepted; count is the number of positions that need a delay.
        auto delays = [&](const QVariant &value, int count) {
            const QVariantMap input{{QStringLiteral("leftSweepStartDelayMs"), value}};
            return failureOf([&] { readSweepStartDelays(input, left, count); });
        };
        auto tails = [&](const QVariant &value, int count) {
            const QVariantMap input{{QStringLiteral("leftSweepTailSilenceMs"), value}};
            return failureOf([&] { readSweepTailSilences(input, left, count); });
        };
        // Fractions are cut off, not rounded: 151.7 becomes 151. Rounding would also turn the
        // 149.9 tried below into a valid 150.
        QCOMPARE(readSweepStartDelays({{QStringLiteral("leftSweepStartDelayMs"), QVariantList{150, 151.7}}}, left, 2),
            (std::vector<int>{150, 151}));
        // A missing key is no error: each position gets the default.
        QCOMPARE(readSweepStartDelays({}, left, 3), (std::vector<int>{700, 700, 700}));
        QCOMPARE(readSweepTailSilences({}, left, 2), (std::vector<int>{500, 500}));
        QCOMPARE(delays(QVariantList{150, 149.9}, 2), QStringLiteral("Measurement sweep delay is invalid"));
        QCOMPARE(delays(QVariantList{149}, 1), QStringLiteral("Measurement sweep delay is invalid"));
        QCOMPARE(delays(QVariantList{700}, 2), QStringLiteral("Measurement sweep-delay count does not match"));
        // A bare number is not taken for a list of one, even when one value is wanted.
        QCOMPARE(delays(700, 1), QStringLiteral("Measurement sweep-delay count does not match"));
        // Unlike the start delay, the tail silence may be 0; negative values are refused.
        QCOMPARE(tails(QVariantList{0, 10}, 2), QString());
        QCOMPARE(tails(QVariantList{0, -1}, 2), QStringLiteral("Measurement tail silence is invalid"));
        QCOMPARE(tails(QVariantList{0}, 2), QStringLiteral("Measurement tail-silence count does not match"));
    }

    void reportKeysPerStatus()
    {
        // The keys are compared as a list, so their order counts as well as their names. A key
        // that is added, dropped or moved in the report has to be changed here too.
        const QStringList full{"sampleCount", "startupPeak", "startupClippedSamples", "sweepStartDelayMs",
            "sweepTailSilenceMs", "sweepEndFrame", "preSweepNoiseWindowStartFrame", "preSweepNoiseWindowEndFrame",
            "preSweepNoiseRms", "preSweepNoiseBlockRms", "preSweepNoiseBlockMinimumRms",
            "preSweepNoiseBlockMaximumRms", "noiseWindowStartFrame", "noiseWindowEndFrame", "noiseWindowSource",
            "noiseEstimator", "noiseBlockFrames", "noiseBlockRms", "noiseBlockMinimumRms", "noiseBlockMaximumRms",
            "sanitizedStartupFrames", "measurementStartFrame", "measurementEndFrame", "measurementSampleCount",
            "peak", "clippedSamples", "clippedRatio", "noiseRms", "signalRms", "snrDb", "status"};
        QCOMPARE(full.size(), 31);
        const Outcome valid = check(recording(364800));
        QCOMPARE(valid.report.keys(), full);
        // 28800 samples are 600 ms, so the measurement window opens 100 ms before the sweep starts
        // at 700 ms.
        QCOMPARE(valid.report.value(QStringLiteral("sanitizedStartupFrames")).toLongLong(), 28800);
        // The noise window is the last 14400 samples, or 300 ms, of the recording.
        QCOMPARE(valid.report.value(QStringLiteral("noiseWindowStartFrame")).toLongLong(), 364800 - 14400);

        // A refused recording reports just what was known when the check stopped, so the earlier
        // the refusal, the shorter the list.
        QCOMPARE(check(recording(47999)).report.keys(), (QStringList{"sampleCount", "status"}));
        QCOMPARE(check(recording(48000), 1800).report.keys(),
            (QStringList{"sampleCount", "measurementStartFrame", "measurementEndFrame", "status"}));
        QCOMPARE(check(recording(357599)).report.keys(),
            (QStringList{"sampleCount", "sweepStartDelayMs", "sweepTailSilenceMs", "sweepEndFrame",
                "noiseWindowStartFrame", "noiseWindowEndFrame", "minimumNoiseStartFrame", "status"}));
        auto noisy = recording(364800, 700, 0.01, 0.01);
        const Outcome tooNoisy = check(noisy);
        QCOMPARE(tooNoisy.report.keys(), full);
        // The start of a recording is cleared once it has passed; a noisy one reports that nothing
        // was cleared.
        QCOMPARE(tooNoisy.report.value(QStringLiteral("sanitizedStartupFrames")).toLongLong(), 0);
        QVERIFY(noisy[100] != 0.0);
    }

    void validRecordingIsZeroedBeforeItsWindow()
    {
        auto samples = recording(364800);
        // Makes sure there is something to clear, as otherwise the zeros checked below would prove
        // nothing.
        QVERIFY(samples[100] != 0.0);
        // An empty reporter has to be accepted: the check must run without anyone receiving the
        // report.
        const QualityReporter none;
        // Called directly and not through check, which works on a copy and would hide the change
        // to the samples.
        checkQuality(samples, 6000, 0, QStringLiteral("left"), none, 700, 500);
        for (std::size_t i = 0; i < 28800; ++i)
            QCOMPARE(samples[i], 0.0);
        // The first sample of the window must survive; clearing one sample too many would cut into
        // the measurement.
        QVERIFY(samples[28800] != 0.0);
    }

    void cleanRecordingIsLimitedTo120()
    {
        // With noise at 0 the tail is exactly silent, so the raw ratio goes past the limit. The
        // returned value is held at 120 while the report keeps the raw figure.
        auto samples = recording(364800, 700, 0.5, 0.0);
        const Outcome outcome = check(samples);
        QCOMPARE(outcome.snr, 120.0);
        QVERIFY(outcome.report.value(QStringLiteral("snrDb")).toDouble() > 120.0);
    }

    void snrOfTwelveIsValid()
    {
        // Constant blocks: the loudest signal block over the median noise block decides the SNR. Search
        // the signal level at which the verdict turns; there the SNR is 12 dB to the last bits.
        auto build = [](double level) {
            // Alternating signs give each block an RMS equal to its level. The window and the
            // noise tail get 0.01, and one block of the window gets the level under test.
            std::vector<double> samples(364800, 0.0);
            for (std::size_t i = 28800; i < 336000; ++i)
                samples[i] = (i % 2 ? 1.0 : -1.0) * 0.01;
            // The loud stretch starts a whole number of 2400-sample blocks into the window, so it
            // fills exactly one RMS block. Spread over two, it would measure lower than its level.
            for (std::size_t i = 28800 + 5 * 2400; i < 28800 + 6 * 2400; ++i)
                samples[i] = (i % 2 ? 1.0 : -1.0) * level;
            for (std::size_t i = 364800 - 14400; i < 364800; ++i)
                samples[i] = (i % 2 ? 1.0 : -1.0) * 0.01;
            return samples;
        };
        // 12 dB is a factor of 10^0.6, about 3.98, so the turning point is near 0.0398. The two
        // bounds lie a billionth below and above it.
        double lo = 0.01 * std::pow(10.0, 0.6) * (1 - 1e-9);
        double hi = 0.01 * std::pow(10.0, 0.6) * (1 + 1e-9);
        auto status = [&](double level) { return check(build(level)).report.value(QStringLiteral("status")).toString(); };
        // The search relies on hi being valid and lo being too noisy, so both are confirmed before
        // it starts.
        QCOMPARE(status(hi), QStringLiteral("valid"));
        QCOMPARE(status(lo), QStringLiteral("too_noisy"));
        // Bisects until no double lies between the bounds, which takes about 24 halvings; the 60
        // is a backstop.
        for (int i = 0; i < 60 && std::nextafter(lo, hi) < hi; ++i) {
            // The conditional in the next statement names a variable, not a value, so the
            // assignment moves whichever bound has the same verdict as mid.
            const double mid = lo + (hi - lo) / 2;
            (status(mid) == QLatin1String("valid") ? hi : lo) = mid;
        }
        // hi is now the lowest level found valid. It must measure at least 12.0 and lo below it,
        // which shows that the limit itself is accepted.
        const Outcome boundary = check(build(hi));
        const double snr = boundary.report.value(QStringLiteral("snrDb")).toDouble();
        QVERIFY2(snr >= 12.0 && snr < 12.0 + 1e-9, qPrintable(QString::number(snr, 'g', 17)));
        QVERIFY(check(build(lo)).report.value(QStringLiteral("snrDb")).toDouble() < 12.0);
    }

    void noiseFloorMedian()
    {
        std::vector<double> samples(2400 * 4, 0.0);
        const double levels[] = {0.1, 0.4, 0.2, 0.3};
        for (std::size_t b = 0; b < 4; ++b)
            std::fill(samples.begin() + std::ptrdiff_t(b * 2400), samples.begin() + std::ptrdiff_t((b + 1) * 2400), levels[b]);
        // The end is exclusive and incomplete blocks are dropped, so 9599 samples give three
        // blocks. The median of 0.1, 0.4 and 0.2 is 0.2.
        const auto estimate = estimateNoiseFloor(samples, 0, 9599);
        QCOMPARE(estimate.blockRms.size(), std::size_t(3));
        QVERIFY(std::fabs(estimate.medianRms - 0.2) < 1e-12);
        // One more sample completes the fourth block, and an even count averages the middle two:
        // (0.2 + 0.3) / 2 = 0.25.
        const auto even = estimateNoiseFloor(samples, 0, 9600);
        QVERIFY(std::fabs(even.medianRms - 0.25) < 1e-12);
        QVERIFY(std::fabs(even.minimumRms - 0.1) < 1e-12);
        QVERIFY(std::fabs(even.maximumRms - 0.4) < 1e-12);
        // One sample less than a block leaves nothing to measure, which is an error and not a
        // noise level of 0.
        QCOMPARE(failureOf([&] { estimateNoiseFloor(samples, 0, 2399); }),
            QStringLiteral("Recording does not contain a room-noise window"));
    }
};
VH_TEST_CLASS(RoomCorrectionCaptureTest)

class RoomCorrectionRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rule behind the rows: take the middle deviation, subtract 0.75 dB, multiply by weight
    // and strength, and cut by that much, at most 6 dB. So 2.75 gives -2.0, and with 0.5 and 0.3
    // it gives -0.3.
    void gainRuleTable_data()
    {
        QTest::addColumn<QList<double>>("deviations");
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("gain");
        QTest::newRow("one position, 2.75") << QList<double>{2.75} << 1.0 << 1.0 << -2.0;
        QTest::newRow("one position, 2.75, weighted") << QList<double>{2.75} << 0.5 << 0.3 << -0.3;
        QTest::newRow("one position, 0.74") << QList<double>{0.74} << 1.0 << 1.0 << 0.0;
        // The middle value is 1.0, so the single large deviation of 4.0 does not set the cut: 1.0
        // - 0.75 = 0.25.
        QTest::newRow("three, two agree") << QList<double>{4.0, 0.5, 1.0} << 1.0 << 1.0 << -0.25;
        QTest::newRow("three, one agrees") << QList<double>{0.5, 0.6, 4.0} << 1.0 << 1.0 << 0.0;
        // 10 - 0.75 would be a cut of 9.25 dB and is held at 6.
        QTest::newRow("median 10") << QList<double>{10.0, 10.0, 10.0} << 1.0 << 1.0 << -6.0;
        // With two positions the larger deviation is used, not the average as in the noise median:
        // 3.0 - 0.75 = 2.25, where the average would give 1.25.
        QTest::newRow("two, upper middle") << QList<double>{3.0, 1.0} << 1.0 << 1.0 << -2.25;
        // The larger value alone would again allow 2.25 dB, but a peak found at just one of two
        // positions is left uncorrected.
        QTest::newRow("two, one agrees") << QList<double>{3.0, 0.2} << 1.0 << 1.0 << 0.0;
    }

    void gainRuleTable()
    {
        QFETCH(QList<double>, deviations);
        QFETCH(double, weight);
        QFETCH(double, strength);
        QFETCH(double, gain);
        const double got = correctionGainDb(std::vector<double>(deviations.begin(), deviations.end()), weight, strength);
        QVERIFY2(std::fabs(got - gain) < 1e-12, qPrintable(QString::number(got)));
    }

    void weights()
    {
        // The weight rises from 30 to 40 Hz and falls from 300 to 600 Hz. The -1.0 is a marker for
        // a tiny but positive weight: a raised cosine gives about 2.7e-7 at 599.9 Hz, while a
        // straight line would give 3.3e-4 and fail.
        const std::pair<double, double> plain[] = {{29.99, 0.0}, {30.0, 0.0}, {35.0, 0.5}, {40.0, 1.0}, {300.0, 1.0},
            {450.0, 0.5}, {599.9, -1.0}, {600.0, 0.0}, {1000.0, 0.0}};
        for (const auto &[f, w] : plain) {
            const double got = lowFrequencyCorrectionWeight(kUncalibratedBand, f);
            if (w < 0)
                QVERIFY(got > 0.0 && got < 1e-5);
            else
                QVERIFY2(std::fabs(got - w) < 1e-12, qPrintable(QString::number(f)));
        }
        // The calibrated band keeps full weight up to 500 Hz and fades out by 800, with 650
        // halfway.
        QCOMPARE(lowFrequencyCorrectionWeight(kCalibratedBand, 500.0), 1.0);
        QVERIFY(std::fabs(lowFrequencyCorrectionWeight(kCalibratedBand, 650.0) - 0.5) < 1e-12);
        QCOMPARE(lowFrequencyCorrectionWeight(kCalibratedBand, 800.0), 0.0);
    }

    void peaksWalk()
    {
        // Bin width 2.9296875 Hz: bin 14 is 41 Hz.
        std::vector<double> db(8193, 0.0);
        // The cut opens at -1.2 dB, is deepest at bin 15, still counts at -0.6 and ends at -0.4.
        // It must yield one peak, placed at its deepest bin.
        db[14] = -1.2;
        db[15] = -3.4;
        db[16] = -2.0;
        db[17] = -0.6;
        db[18] = -0.4;
        db[40] = -1.0; // opens a dip that is still open at the band's end
        for (int k = 41; k <= 110; ++k)
            db[std::size_t(k)] = -0.7;
        // Set after the loop, which would otherwise overwrite it. This is the deepest bin of a cut
        // that never closes, so the walk has to hand over its open peak at the end.
        db[60] = -2.5;
        const auto peaks = findCorrectionPeaks(gainFromDb(db), 16384, kUncalibratedBand);
        QCOMPARE(peaks.size(), std::size_t(2));
        QCOMPARE(peaks[0].frequencyHz, int(std::round(15 * 2.9296875)));
        QCOMPARE(peaks[0].gainDb, -3.4);
        QCOMPARE(peaks[1].frequencyHz, int(std::round(60 * 2.9296875)));
        QCOMPARE(peaks[1].gainDb, -2.5);

        // Below 40 Hz nothing opens.
        std::vector<double> low(8193, 0.0);
        // Bin 13 is about 38.1 Hz, so even a cut of 4 dB is ignored there.
        low[13] = -4.0;
        QVERIFY(findCorrectionPeaks(gainFromDb(low), 16384, kUncalibratedBand).empty());
    }

    void displayCurve()
    {
        const std::size_t n = 16384;
        // Two positions, lying 1 dB and 3 dB above a trend of 0, with a correction of -0.5 dB
        // throughout; each point of the curve can then be worked out by hand.
        std::vector<std::vector<double>> fine(2, std::vector<double>(n / 2 + 1, 0.0));
        std::vector<std::vector<double>> trend(2, std::vector<double>(n / 2 + 1, 0.0));
        for (std::size_t k = 0; k <= n / 2; ++k) {
            fine[0][k] = 1.0 * kLn10 / 20.0;
            fine[1][k] = 3.0 * kLn10 / 20.0;
        }
        std::vector<double> gain(n / 2 + 1, -0.5 * kLn10 / 20.0);
        const DisplayCurve curve = buildDisplayCurve(fine, trend, gain, n);
        QCOMPARE(curve.frequencyHz.size(), std::size_t(72));
        QCOMPARE(curve.frequencyHz.front(), 20.0);
        QCOMPARE(curve.frequencyHz.back(), 1000.0);
        // The curve before correction uses the larger of the two middle values, 3.0 and not the
        // average 2.0, as the gain rule does. The prediction adds the correction: 3.0 - 0.5 = 2.5.
        QCOMPARE(curve.beforeDb[10], 3.0);
        QCOMPARE(curve.minimumDb[10], 1.0);
        QCOMPARE(curve.maximumDb[10], 3.0);
        QCOMPARE(curve.correctionDb[10], -0.5);
        QCOMPARE(curve.predictedDb[10], 2.5);
        // Halves are rounded away from zero on both sides, to three decimals unless another number
        // is given. Rounding halves to even would turn 28.25 into 28.2.
        QCOMPARE(roundCurveValue(-0.0025), -0.003);
        QCOMPARE(roundCurveValue(0.0025), 0.003);
        QCOMPARE(roundCurveValue(28.25, 1), 28.3);
    }

    void silenceHasNoImpulse()
    {
        const auto sweep = generateSweep(6000);
        const auto kernel = buildDeconvolutionKernel(sweep, 364800);
        // 364800 samples rounded up to the next power of two.
        QCOMPARE(kernel.fftSize, std::size_t(524288));
        // Silence has no peak to align the response to, so it must be refused instead of giving a
        // response of zeros.
        QCOMPARE(failureOf([&] { deconvolve(std::vector<double>(364800, 0.0), kernel); }),
            QStringLiteral("No room impulse detected"));
    }

    void deconvolutionFindsTheDirectSound()
    {
        const auto sweep = generateSweep(6000);
        const auto kernel = buildDeconvolutionKernel(sweep, 364800);
        auto recording = audiotest::flatRoomRecording(700, 7600, 0.5, 0.0);
        const auto response = deconvolve(recording, kernel);
        QCOMPARE(response.size(), std::size_t(8192));
        // The response has to begin at exactly zero, so that cutting it out leaves no step at its
        // start.
        QCOMPARE(response[0], 0.0);
        std::size_t peak = 0;
        for (std::size_t i = 0; i < response.size(); ++i) {
            if (std::fabs(response[i]) > std::fabs(response[peak]))
                peak = i;
        }
        // The recording starts its sweep 700 ms in, yet the direct sound lands at 256: the
        // response is cut out around its peak, so the delay does not show in the result.
        QCOMPARE(peak, std::size_t(256));
        // The search above compares magnitudes, so the sign is tested here: a positive value shows
        // that the polarity is kept.
        QVERIFY2(response[256] > 0.3 && response[256] < 0.55, qPrintable(QString::number(response[256])));
    }
};
VH_TEST_CLASS(RoomCorrectionRulesTest)

#include "room_correction_core_test.moc"
