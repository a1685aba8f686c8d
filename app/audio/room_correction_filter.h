/*
 * Declares the low-frequency part of the design: measured impulse responses go in and a
 * FilterDesign comes out, holding the taps together with the figures and curve that describe them.
 * The smaller functions are declared beside the main one, so each can be called on its own. Data
 * passes between them through arguments and return values, not through a shared object.
 */
#pragma once

#include "audio/room_correction_calibration.h"
#include "audio/room_correction_dsp_internal.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace room_correction_detail {

// --- Impulse responses and the low-frequency correction ---

struct CorrectionBand {
    // These defaults repeat the figures of kUncalibratedBand, so a default-made band equals it;
    // change the two together.
    double startHz = 40.0;
    double endHz = 300.0;
    double fadeOutHz = 600.0;
};
inline constexpr CorrectionBand kUncalibratedBand{40.0, 300.0, 600.0};
// Both upper edges lie 200 Hz above those of the uncalibrated band; the 40 Hz start is the same.
inline constexpr CorrectionBand kCalibratedBand{40.0, 500.0, 800.0};

struct DisplayCurve {
    std::vector<double> frequencyHz;
    std::vector<double> beforeDb;
    std::vector<double> minimumDb;
    std::vector<double> maximumDb;
    std::vector<double> predictedDb;
    std::vector<double> correctionDb;
};

struct CorrectionPeak {
    int frequencyHz = 0;
    double gainDb = 0.0;
};

struct FilterDesign {
    Samples taps;
    double referenceGainDb = 0.0;
    int stablePeakCount = 0;
    std::vector<CorrectionPeak> peaks;
    DisplayCurve curve;
};

// The calibration may be std::nullopt. The band is a separate argument, so choosing between the
// constants above is left to the caller.
FilterDesign designLowFrequencyMinimumPhase(const std::vector<Samples> &responses, const CorrectionBand &band,
    const std::optional<CalibrationCurve> &calibration, double strength);
std::vector<double> logMagnitude(const Samples &samples, std::size_t fftSize);
std::vector<double> smoothFractionalOctave(const std::vector<double> &logMagnitudes, std::size_t fftSize, int fraction);
double lowFrequencyCorrectionWeight(const CorrectionBand &band, double frequencyHz);
// The cut of one bin from the positions' deviations in dB (sorted here), before the ln conversion.
double correctionGainDb(std::vector<double> deviationsDb, double weight, double strength);
std::vector<CorrectionPeak> findCorrectionPeaks(const std::vector<double> &gain, std::size_t fftSize,
    const CorrectionBand &band);
DisplayCurve buildDisplayCurve(const std::vector<std::vector<double>> &fine,
    const std::vector<std::vector<double>> &trend, const std::vector<double> &gain, std::size_t fftSize);
double roundCurveValue(double value, int digits = 3);

} // namespace room_correction_detail
