// The microphone calibration curve on the design side: read from the design input, interpolated
// in log frequency and removed from the measured spectra.

#include "audio/room_correction_calibration.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_dsp_internal.h"

#include <cmath>

namespace room_correction_detail {

// Gives the response in dB at a frequency in Hz, by binary search and interpolation. It relies on
// the strictly increasing frequencies and equal list lengths that readCalibration enforces.
double CalibrationCurve::responseAt(double f) const
{
    const std::size_t n = frequencies.size();
    if (n == 0)
        return 0.0;
    // Outside the measured range the nearest end value is held, not extrapolated. These two exits
    // also leave the search a frequency strictly between the ends.
    if (f <= frequencies.front())
        return responses.front();
    if (f >= frequencies.back())
        return responses.back();
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    // Throughout, frequencies[lo] <= f < frequencies[hi]; the loop ends on neighbouring points.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (f < frequencies[mid])
            hi = mid;
        else
            lo = mid;
    }
    // Linear in log frequency: between 100 Hz at 0 dB and 400 Hz at 2 dB, 200 Hz lies halfway and
    // gives 1 dB.
    return responses[lo] + (responses[hi] - responses[lo]) * (std::log(f) - std::log(frequencies[lo]))
        / (std::log(frequencies[hi]) - std::log(frequencies[lo]));
}

std::optional<CalibrationCurve> readCalibration(const QVariantMap &input)
{
    const QString frequencyKey = QStringLiteral("calibrationFrequencyHz");
    const QString responseKey = QStringLiteral("calibrationResponseDb");
    const bool hasFrequencies = input.contains(frequencyKey);
    const bool hasResponses = input.contains(responseKey);
    // Having neither key means the design runs without a calibration; having just one is an error.
    if (!hasFrequencies && !hasResponses)
        return std::nullopt;
    const QVariant frequencies = input.value(frequencyKey);
    const QVariant responses = input.value(responseKey);
    if (!hasFrequencies || !hasResponses || !isList(frequencies) || !isList(responses))
        throw AudioFormatError(QStringLiteral("Microphone calibration data is incomplete"));

    auto toDoubles = [](const QVariantList &list) {
        std::vector<double> out;
        out.reserve(std::size_t(list.size()));
        for (const QVariant &entry : list) {
            // A value that is no number becomes NaN, which the point rules refuse.
            out.push_back(isNumber(entry) ? entry.toDouble() : std::nan(""));
        }
        return out;
    };
    CalibrationCurve curve;
    curve.frequencies = toDoubles(frequencies.toList());
    curve.responses = toDoubles(responses.toList());
    const std::size_t n = curve.frequencies.size();
    // Written as the rule reads: a NaN at either end is left to the point rules below.
    if (n != curve.responses.size() || n < 100 || curve.frequencies.front() > 20.0
        || curve.frequencies.back() < 20000.0)
        throw AudioFormatError(QStringLiteral("Microphone calibration coverage is invalid"));
    // Repeats the point rules of the file parser, since the input map may hold values that did not
    // pass through it.
    for (std::size_t i = 0; i < n; ++i) {
        const double f = curve.frequencies[i];
        const double r = curve.responses[i];
        const bool valid = std::isfinite(f) && f > 0.0 && std::isfinite(r) && std::fabs(r) <= 30.0
            && (i == 0 || f > curve.frequencies[i - 1]);
        if (!valid)
            throw AudioFormatError(QStringLiteral("Microphone calibration point is invalid"));
    }
    return curve;
}

// Expects natural-log magnitudes, one per FFT bin from bin 0 up, and changes them in place.
void applyCalibration(std::vector<double> &logMagnitudes, const CalibrationCurve &curve, std::size_t fftSize)
{
    // Bin 0 is left alone, being 0 Hz, which has no logarithm. Bin k stands for k * rate / fftSize
    // Hz, and ln(10) / 20 turns decibels into natural-log units, so 6 dB subtracts about 0.69.
    for (std::size_t k = 1; k < logMagnitudes.size(); ++k)
        logMagnitudes[k] -= curve.responseAt(double(k) * double(kSampleRate) / double(fftSize)) * kLn10 / 20.0;
}

} // namespace room_correction_detail
