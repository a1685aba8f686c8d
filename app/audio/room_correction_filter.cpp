// Room impulse responses by deconvolution, and the low-frequency correction of one channel from the
// impulse responses of its listening positions.

#include "audio/room_correction_filter.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_calibration.h"
#include "audio/room_correction_deconvolution.h"
#include "audio/room_correction_dsp_internal.h"
#include "audio/room_correction_fft.h"

#include <algorithm>
#include <cmath>

namespace room_correction_detail {

// Turns sweep recordings into room impulse responses and derives from them a filter that only cuts
// low-frequency peaks shared by most listening positions. One kernel, built from the reference
// sweep, is reused for each recording, which must fit its transform size. The filter design
// compares a finely smoothed spectrum with its own broad trend at each position, turns the
// agreement between positions into a gain per bin, and hands that gain to the minimum-phase step.
// Spectra and gains are natural logarithms of magnitude, while thresholds, limits and report
// values are in decibels, hence the repeated factor 20 / kLn10.
DeconvolutionKernel buildDeconvolutionKernel(const Samples &sweep, std::size_t longestRecording)
{
    DeconvolutionKernel kernel;
    kernel.fftSize = nextPowerOfTwo(std::max(sweep.size(), longestRecording));
    room_correction_fft::forwardReal(sweep.data(), sweep.size(), kernel.fftSize, kernel.spectrum);
    double largest = 0.0;
    for (const auto &bin : kernel.spectrum)
        largest = std::max(largest, std::norm(bin));
    // std::norm is the squared magnitude, so this floor lies 80 dB below the strongest bin of the
    // sweep. It keeps the division in deconvolve from blowing up noise in bins where the sweep has
    // hardly any energy.
    kernel.regularization = 1e-8 * largest;
    return kernel;
}

Samples deconvolve(const Samples &recording, const DeconvolutionKernel &kernel)
{
    const std::size_t n = kernel.fftSize;
    std::vector<std::complex<double>> spectrum;
    room_correction_fft::forwardReal(recording.data(), recording.size(), n, spectrum);
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        const auto x = kernel.spectrum[k];
        // Where the sweep is strong this is nearly the plain quotient of recording and sweep.
        // Where its power equals the regularization the result is half of that, and below it fades
        // towards zero.
        spectrum[k] = spectrum[k] * std::conj(x) / (std::norm(x) + kernel.regularization);
    }
    std::vector<double> h;
    room_correction_fft::inverseReal(spectrum, n, h);
    checkCancelled();

    std::size_t peak = 0;
    double largest = -1.0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const double a = std::fabs(h[i]);
        if (a > largest) {
            largest = a;
            peak = i;
        }
    }
    // The search starts at -1 and a NaN never compares greater, so a response made only of NaN
    // also ends here instead of passing as a peak.
    if (!(largest >= 1e-5))
        throw AudioFormatError(QStringLiteral("No room impulse detected"));

    Samples response(kResponseLength, 0.0);
    for (int j = 0; j < kResponseLength; ++j) {
        // Places the peak at index 256 of the response. The arithmetic is signed because the peak
        // can lie earlier than that: with a peak at 100, the first 156 entries have no source
        // sample and stay zero.
        const qint64 at = qint64(peak) - 256 + j;
        if (at < 0 || at >= qint64(n))
            continue;
        // The window rises from 0 at the start to 1 at the peak, then falls to 0 at the last
        // index, 8191, which is 256 + 7935. Both ends therefore meet zero without a step that
        // would smear the spectrum.
        const double w = j < 256 ? 0.5 - 0.5 * std::cos(M_PI * double(j) / 256.0)
                                 : 0.5 + 0.5 * std::cos(M_PI * double(j - 256) / 7935.0);
        response[std::size_t(j)] = h[std::size_t(at)] * w;
    }
    return response;
}

std::vector<double> logMagnitude(const Samples &samples, std::size_t fftSize)
{
    std::vector<std::complex<double>> spectrum;
    room_correction_fft::forwardReal(samples.data(), std::min(samples.size(), fftSize), fftSize, spectrum);
    std::vector<double> out(spectrum.size());
    // The lower bound of 1e-9, or -180 dB, keeps the logarithm finite for an empty bin.
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        out[k] = std::log(std::max(std::abs(spectrum[k]), 1e-9));
    return out;
}

std::vector<double> smoothFractionalOctave(const std::vector<double> &input, std::size_t fftSize, int fraction)
{
    std::vector<double> out(input.size(), 0.0);
    if (input.empty())
        return out;
    // Running sums make each average a single subtraction, however wide its window is.
    std::vector<double> prefix(input.size() + 1, 0.0);
    for (std::size_t i = 0; i < input.size(); ++i)
        prefix[i + 1] = prefix[i] + input[i];
    const qint64 last = qint64(input.size()) - 1;
    const double ratio = std::pow(2.0, 1.0 / (2.0 * double(fraction)));
    const double binWidth = double(kSampleRate) / double(fftSize);
    out[0] = input[0];
    for (qint64 i = 1; i <= last; ++i) {
        const double f = double(i) * binWidth;
        // The window spans half a fraction of an octave to each side. For bin 100 and fraction 1
        // it covers bins 70 to 142, so 73 values. The lower clamp keeps bin 0 out of the averages,
        // and near the top the window is cut off at the last bin.
        const qint64 lo = std::clamp<qint64>(qint64(std::floor(f / ratio / binWidth)), std::min<qint64>(1, last), last);
        const qint64 hi = std::clamp<qint64>(qint64(std::ceil(f * ratio / binWidth)), lo, last);
        out[std::size_t(i)] = (prefix[std::size_t(hi + 1)] - prefix[std::size_t(lo)]) / double(hi - lo + 1);
    }
    return out;
}

double lowFrequencyCorrectionWeight(const CorrectionBand &band, double f)
{
    if (f < 30.0 || f >= band.fadeOutHz)
        return 0.0;
    if (f < 40.0)
        return 0.5 - 0.5 * std::cos(M_PI * (f - 30.0) / 10.0);
    // The divisor is positive here, because f lies above endHz and the first test has already
    // excluded everything from fadeOutHz up. The raised cosine continues from 1 at endHz without a
    // step.
    if (f > band.endHz)
        return 0.5 + 0.5 * std::cos(M_PI * (f - band.endHz) / (band.fadeOutHz - band.endHz));
    return 1.0;
}

double correctionGainDb(std::vector<double> deviations, double weight, double strength)
{
    if (deviations.empty())
        return 0.0;
    std::sort(deviations.begin(), deviations.end());
    const std::size_t count = deviations.size();
    // Two thirds of the positions, rounded up, must show the peak: 2 of 3, 3 of 4, 4 of 5. A
    // resonance heard at a single seat among several is left alone.
    const std::size_t need = (2 * count + 2) / 3;
    const auto above = std::size_t(std::count_if(deviations.begin(), deviations.end(), [](double d) { return d >= 0.75; }));
    if (above < need)
        return 0.0;
    // Cuts the median position down to 0.75 dB above its trend. Deviations of 1.0, 3.75 and 5.0 dB
    // give -3 dB at full weight and strength. An even count takes the upper of the two middle
    // values. The clamp limits the cut to 6 dB and rules out a boost.
    const double g = -(deviations[count / 2] - 0.75) * weight * strength;
    return std::clamp(g, -6.0, 0.0);
}

std::vector<CorrectionPeak> findCorrectionPeaks(const std::vector<double> &gain, std::size_t fftSize,
    const CorrectionBand &band)
{
    std::vector<CorrectionPeak> peaks;
    bool inDip = false;
    double lowest = 0.0;
    double lowestHz = 0.0;
    auto close = [&] {
        peaks.push_back({int(std::round(lowestHz)), roundCurveValue(lowest, 3)});
        inDip = false;
    };
    for (std::size_t k = 0; k < gain.size(); ++k) {
        const double f = double(k) * double(kSampleRate) / double(fftSize);
        if (f < 40.0)
            continue;
        if (f > band.endHz)
            break;
        const double g = gain[k] * 20.0 / kLn10;
        if (!inDip) {
            // A dip opens at -1 dB but closes only above -0.5 dB, so ripple does not split it.
            // Gains of -1.2, -2.0, -0.7, -1.5 and -0.4 dB give one entry of -2.0 dB.
            if (g <= -1.0) {
                inDip = true;
                lowest = g;
                lowestHz = f;
            }
            continue;
        }
        if (g < lowest) {
            lowest = g;
            lowestHz = f;
        }
        if (g > -0.5)
            close();
    }
    // A dip still open at the end of the band would otherwise be missing from the list.
    if (inDip)
        close();
    return peaks;
}

double roundCurveValue(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

DisplayCurve buildDisplayCurve(const std::vector<std::vector<double>> &fine,
    const std::vector<std::vector<double>> &trend, const std::vector<double> &gain, std::size_t fftSize)
{
    DisplayCurve curve;
    const qint64 lastBin = qint64(fftSize / 2);
    const std::size_t positions = fine.size();
    for (int i = 0; i < 72; ++i) {
        // The 72 points are spaced evenly on a logarithmic axis, from 20 Hz at index 0 to 1000 Hz
        // at index 71.
        const double f = 20.0 * std::pow(50.0, double(i) / 71.0);
        const auto k = std::size_t(std::clamp<qint64>(qint64(std::round(f * double(fftSize) / double(kSampleRate))), 0, lastBin));
        std::vector<double> deviations;
        deviations.reserve(positions);
        for (std::size_t p = 0; p < positions; ++p)
            deviations.push_back((fine[p][k] - trend[p][k]) * 20.0 / kLn10);
        std::sort(deviations.begin(), deviations.end());
        const double before = deviations.empty() ? 0.0 : deviations[positions / 2];
        const double correction = k < gain.size() ? gain[k] * 20.0 / kLn10 : 0.0;
        curve.frequencyHz.push_back(roundCurveValue(f, 1));
        curve.beforeDb.push_back(roundCurveValue(before));
        curve.minimumDb.push_back(roundCurveValue(deviations.empty() ? 0.0 : deviations.front()));
        curve.maximumDb.push_back(roundCurveValue(deviations.empty() ? 0.0 : deviations.back()));
        curve.correctionDb.push_back(roundCurveValue(correction));
        // The same gain applies to each position, so it shifts the median by exactly that amount.
        // The sum is rounded once, and can differ in the last digit from the sum of the two
        // rounded curves. It predicts from the wanted gain, not from the finished taps.
        curve.predictedDb.push_back(roundCurveValue(before + correction));
    }
    return curve;
}

FilterDesign designLowFrequencyMinimumPhase(const std::vector<Samples> &responses, const CorrectionBand &band,
    const std::optional<CalibrationCurve> &calibration, double strength)
{
    std::size_t longest = 0;
    for (const auto &response : responses)
        longest = std::max(longest, response.size());
    const std::size_t n = nextPowerOfTwo(2 * longest);

    std::vector<std::vector<double>> fine;
    std::vector<std::vector<double>> trend;
    for (const auto &response : responses) {
        checkCancelled();
        std::vector<double> spectrum = logMagnitude(response, n);
        // Calibration has to come before the smoothing, so that the fine curve and the trend made
        // from it both contain it.
        if (calibration)
            applyCalibration(spectrum, *calibration, n);
        fine.push_back(smoothFractionalOctave(spectrum, n, 6));
        trend.push_back(smoothFractionalOctave(fine.back(), n, 1));
    }

    std::vector<double> gain(n / 2 + 1, 0.0);
    std::vector<double> deviations(responses.size());
    for (std::size_t k = 0; k < gain.size(); ++k) {
        const double f = double(k) * double(kSampleRate) / double(n);
        const double w = lowFrequencyCorrectionWeight(band, f);
        if (w <= 0.0)
            continue;
        // Measuring against the position's own trend cancels its overall level, so a quieter
        // recording counts the same as a loud one.
        for (std::size_t p = 0; p < responses.size(); ++p)
            deviations[p] = (fine[p][k] - trend[p][k]) * 20.0 / kLn10;
        // Back from decibels to a natural logarithm: -6 dB is stored as about -0.691. Bins skipped
        // above keep 0, which is unity gain.
        gain[k] = correctionGainDb(deviations, w, strength) * kLn10 / 20.0;
    }

    FilterDesign design;
    design.taps = minimumPhaseTaps(gain, n);
    // Measured on the finished taps, whereas the peaks and the curve below describe the gain they
    // were made from.
    design.referenceGainDb = responseStats(design.taps, kSampleRate).referenceDb;
    design.peaks = findCorrectionPeaks(gain, n, band);
    design.stablePeakCount = int(design.peaks.size());
    design.curve = buildDisplayCurve(fine, trend, gain, n);
    return design;
}

} // namespace room_correction_detail
