// The numerical core of the design: FFT, minimum-phase taps, response statistics, the taps at each
// output rate of the player, the safety check of a filter pair and the preamp.

#include "audio/audio_format_error.h"
#include "audio/room_correction_design_errors.h"
#include "audio/room_correction_dsp_internal.h"
#include "audio/room_correction_fft.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace room_correction_detail {
namespace {

// Not owned, so the flag must outlive the scope that installed it. Null means that this thread has
// nothing to check, and checkCancelled then does nothing.
thread_local const RoomCorrectionCancelFlag *t_cancelFlag = nullptr;

constexpr int kOutputRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

} // namespace

void checkCancelled()
{
    if (t_cancelFlag && t_cancelFlag->isSet())
        throw RoomCorrectionDesignCancelledException();
}

// The previous flag is kept and put back on destruction, so scopes may nest. They must end in
// reverse order and on the thread that opened them.
CancelScope::CancelScope(const RoomCorrectionCancelFlag *flag) : m_previous(t_cancelFlag) { t_cancelFlag = flag; }
CancelScope::~CancelScope() { t_cancelFlag = m_previous; }

// Gives 1 for 0 and 1, keeps an exact power as it is, and takes 4097 to 8192.
std::size_t nextPowerOfTwo(std::size_t n)
{
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Works in place. Both parts must have the same power-of-two length or std::invalid_argument is
// thrown; the inverse already includes the 1/n scale.
void fft(std::vector<double> &re, std::vector<double> &im, bool inverse)
{
    room_correction_fft::transform(re, im, inverse);
}

// Takes a gain per bin as a natural logarithm, not in dB, and builds the filter through the real
// cepstrum. n must be a power of two, since the transforms throw otherwise.
Samples minimumPhaseTaps(const std::vector<double> &gain, std::size_t n)
{
    const std::size_t half = n / 2;
    // The even real spectrum of the gain: its inverse is the real cepstrum.
    std::vector<std::complex<double>> spectrum(half + 1);
    // Bins beyond the end of the gain count as 0, which is a factor of 1, so a short vector leaves
    // the upper range uncorrected.
    for (std::size_t k = 0; k <= half; ++k)
        spectrum[k] = {k < gain.size() ? gain[k] : 0.0, 0.0};
    std::vector<double> cepstrum;
    room_correction_fft::inverseReal(spectrum, n, cepstrum);
    checkCancelled();

    // Folded onto positive quefrencies, it becomes the log spectrum of the minimum-phase filter.
    std::vector<double> folded(n, 0.0);
    // The bins at 0 and n/2 have no mirror image and keep their value; the others take over their
    // negative-time twin, hence the factor 2 below.
    folded[0] = cepstrum[0];
    folded[half] = cepstrum[half];
    for (std::size_t k = 1; k < half; ++k)
        folded[k] = 2.0 * cepstrum[k];
    std::vector<std::complex<double>> logSpectrum;
    room_correction_fft::forwardReal(folded.data(), n, n, logSpectrum);
    // Complex exponential: the real part gives back the requested magnitude and the imaginary part
    // is the phase that the folding produced.
    for (auto &bin : logSpectrum)
        bin = std::exp(bin.real()) * std::complex<double>(std::cos(bin.imag()), std::sin(bin.imag()));
    std::vector<double> impulse;
    room_correction_fft::inverseReal(logSpectrum, n, impulse);
    checkCancelled();

    // The impulse starts at index 1, so tap 0 stays zero and the filter delays by one sample.
    Samples taps(kTapCount, 0.0);
    for (int i = 1; i < kTapCount; ++i)
        taps[i] = std::size_t(i - 1) < impulse.size() ? impulse[i - 1] : 0.0;
    // A half cosine fades the last 512 taps: the weight is 1 at 3584 and 0 at 4095, so the cut at
    // kTapCount leaves no step.
    for (int i = 3584; i < kTapCount; ++i)
        taps[i] *= 0.5 + 0.5 * std::cos(M_PI * double(i - 3584) / 511.0);

    // Measured after the shift and fade, so the level of the final taps is what becomes 0 dB. A
    // reference of -6 dB scales them by about 1.995.
    const double reference = responseStats(taps, kSampleRate).referenceDb;
    const double scale = std::pow(10.0, -reference / 20.0);
    for (double &tap : taps)
        tap *= scale;

    const bool finite = std::all_of(taps.begin(), taps.end(), [](double v) { return std::isfinite(v); });
    // Finite taps can still overflow in the transform, so the measured maximum is checked as well.
    if (!finite || !std::isfinite(responseStats(taps, kSampleRate).maximumDb))
        throw AudioFormatError(QStringLiteral("Generated correction contains invalid values"));
    return taps;
}

// Maximum level between 20 Hz and 20 kHz, and the mean of the dB levels between 300 Hz and 3 kHz
// as the reference.
ResponseStats responseStats(const Samples &taps, int sampleRate)
{
    // Zero padding makes the bins fine enough to catch narrow peaks: 4096 taps give 65536 points,
    // about 0.73 Hz apart at 48 kHz.
    const std::size_t m = nextPowerOfTwo(std::max<std::size_t>(16 * taps.size(), 65536));
    std::vector<std::complex<double>> spectrum;
    room_correction_fft::forwardReal(taps.data(), taps.size(), m, spectrum);

    ResponseStats stats;
    double maximum = -std::numeric_limits<double>::infinity();
    bool anyNaN = false;
    double referenceSum = 0.0;
    int referenceCount = 0;
    for (std::size_t k = 0; k <= m / 2; ++k) {
        const double f = double(sampleRate) * double(k) / double(m);
        if (f < 20.0 || f > 20000.0)
            continue;
        // The floor of 1e-12 turns silence into -240 dB instead of minus infinity. The argument
        // order matters: std::max returns its first argument when that is NaN, so a NaN reaches
        // the test below.
        const double level = std::log(std::max(std::abs(spectrum[k]), 1e-12)) * 20.0 / kLn10;
        // A NaN level makes the maximum NaN, so the design refuses it rather than passing it over.
        if (std::isnan(level))
            anyNaN = true;
        else if (level > maximum)
            maximum = level;
        if (f >= 300.0 && f <= 3000.0) {
            referenceSum += level;
            ++referenceCount;
        }
    }
    stats.maximumDb = anyNaN ? std::numeric_limits<double>::quiet_NaN() : maximum;
    stats.referenceDb = referenceSum / double(referenceCount > 0 ? referenceCount : 1);
    return stats;
}

// Resamples the 48 kHz taps by linear interpolation. Dividing by the rate ratio keeps the sum of
// the taps, and so the low-frequency gain, about the same.
Samples prepareRuntimeTaps(const Samples &taps, int sampleRate)
{
    if (sampleRate == kSampleRate)
        return taps;
    const double r = double(sampleRate) / double(kSampleRate);
    const qint64 last = qint64(taps.size()) - 1;
    // 44.1 kHz gives 3763 taps from 4096 and 96 kHz gives 8192. At 192 kHz the limit holds the
    // count at 8192, which spans the first 2048 source taps.
    const qint64 count = std::clamp<qint64>(qint64(std::round(double(taps.size()) * r)), 1, 8192);
    Samples out(std::size_t(count), 0.0);
    // Must come before the loop: with no taps, last is -1 and the clamps would have an upper bound
    // below their lower one. The result is a single zero.
    if (taps.empty())
        return out;
    for (qint64 i = 0; i < count; ++i) {
        const double x = double(i) / r;
        const qint64 k = std::clamp<qint64>(qint64(std::floor(x)), 0, last);
        const qint64 k1 = std::clamp<qint64>(k + 1, 0, last);
        out[std::size_t(i)] = (taps[k] + (taps[k1] - taps[k]) * (x - double(k))) / r;
    }
    return out;
}

// The limits belong together: a 2.7 dB peak plus the 0.3 dB margin of preampMillibelsForPeak uses
// up the whole 3 dB of preamp. With a 2 dB peak the preamp is -2.3 dB, so the reference may fall
// to -0.7 dB.
bool isRuntimePairSafe(double worstPeakDb, int preampMillibels, double minimumReferenceDb, double channelDeltaDb)
{
    // Written so that any comparison with a NaN comes out false.
    const double preampDb = double(preampMillibels) / 100.0;
    return worstPeakDb <= 2.700001 && preampDb >= -3.000001 && preampDb + minimumReferenceDb >= -3.000001
        && channelDeltaDb <= 0.500001;
}

// Judges the pair by its worst figures over all output rates, with the taps converted as for
// playback. On a tie the first rate in the list is reported.
RuntimeValidation validateRuntimePair(const Samples &left, const Samples &right)
{
    double worst = -std::numeric_limits<double>::infinity();
    double minimumReference = std::numeric_limits<double>::infinity();
    double delta = 0.0;
    int peakRate = 0;
    int referenceRate = 0;
    bool sawNaN = false;
    for (int rate : kOutputRates) {
        checkCancelled();
        const ResponseStats l = responseStats(prepareRuntimeTaps(left, rate), rate);
        const ResponseStats r = responseStats(prepareRuntimeTaps(right, rate), rate);
        // Remembered separately because std::max, std::min and the comparisons below can drop a
        // NaN silently.
        if (std::isnan(l.maximumDb) || std::isnan(r.maximumDb) || std::isnan(l.referenceDb) || std::isnan(r.referenceDb))
            sawNaN = true;
        const double peak = std::max(l.maximumDb, r.maximumDb);
        if (peak > worst) {
            worst = peak;
            peakRate = rate;
        }
        const double reference = std::min(l.referenceDb, r.referenceDb);
        if (reference < minimumReference) {
            minimumReference = reference;
            referenceRate = rate;
        }
        delta = std::max(delta, std::fabs(l.referenceDb - r.referenceDb));
    }
    RuntimeValidation validation;
    validation.worstPeakDb = sawNaN ? std::numeric_limits<double>::quiet_NaN() : worst;
    validation.peakRate = peakRate;
    validation.minimumReferenceDb = sawNaN ? std::numeric_limits<double>::quiet_NaN() : minimumReference;
    validation.minimumReferenceRate = referenceRate;
    validation.channelDeltaDb = sawNaN ? std::numeric_limits<double>::quiet_NaN() : delta;
    const int preamp = preampMillibelsForPeak(validation.worstPeakDb);
    validation.safe = !sawNaN && isRuntimePairSafe(validation.worstPeakDb, preamp, validation.minimumReferenceDb,
                                     validation.channelDeltaDb);
    return validation;
}

// Attenuation in hundredths of a dB that covers the peak plus 0.3 dB, rounded towards more
// attenuation: 1.234 dB gives -154. Peaks at or below 0 dB give -30.
int preampMillibelsForPeak(double peakDb)
{
    if (std::isnan(peakDb))
        return -300;
    const double p = std::max(peakDb, 0.0);
    // (p + 0.3) * 100 is 30.000000000000004 for p = 0 in binary floating point: the nudge keeps a
    // whole number of millibels from dropping one below it (0 dB gives -30, not -31).
    const double preamp = std::floor(-(p + 0.3) * 100.0 + 1e-9);
    // Above a 2.7 dB peak the result stays at -300 and no longer covers the peak;
    // isRuntimePairSafe refuses such a pair.
    return int(std::clamp(preamp, -300.0, 0.0));
}

} // namespace room_correction_detail
