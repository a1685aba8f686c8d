#pragma once

// The steps of the room-correction design, for the design itself and its tests.

#include "core/audio/ordered_variant_map.h"
#include "core/audio/room_correction_dsp.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace room_correction_detail {

using Samples = std::vector<double>;

inline constexpr double kLn10 = 2.302585092994046;
inline constexpr int kSampleRate = 48000;
inline constexpr int kTapCount = 4096;
inline constexpr int kResponseLength = 8192;
inline constexpr int kNoiseBlockFrames = 2400;

// Stops the design with the cancelled error when the running design's cancel flag is set.
void checkCancelled();
// Installs the cancel flag checked on this thread while the object lives.
class CancelScope {
public:
    explicit CancelScope(const RoomCorrectionCancelFlag *flag);
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

private:
    const RoomCorrectionCancelFlag *m_previous;
};

// --- FFT, minimum-phase taps, runtime check, preamp ---

struct ResponseStats {
    double maximumDb = 0.0;
    double referenceDb = 0.0;
};

struct RuntimeValidation {
    double worstPeakDb = 0.0;
    int peakRate = 0;
    double minimumReferenceDb = 0.0;
    int minimumReferenceRate = 0;
    double channelDeltaDb = 0.0;
    bool safe = false;
};

std::size_t nextPowerOfTwo(std::size_t n);
void fft(std::vector<double> &re, std::vector<double> &im, bool inverse);
Samples minimumPhaseTaps(const std::vector<double> &gain, std::size_t n);
ResponseStats responseStats(const Samples &taps, int sampleRate);
Samples prepareRuntimeTaps(const Samples &taps, int sampleRate);
RuntimeValidation validateRuntimePair(const Samples &left, const Samples &right);
// The verdict of a pair from its figures, with the limits' slack; a NaN anywhere is unsafe.
bool isRuntimePairSafe(double worstPeakDb, int preampMillibels, double minimumReferenceDb, double channelDeltaDb);
int preampMillibelsForPeak(double peakDb);

// --- Sweep, capture reading, quality checks ---

struct NoiseFloorEstimate {
    int blockFrames = kNoiseBlockFrames;
    std::vector<double> blockRms;
    double medianRms = 0.0;
    double minimumRms = 0.0;
    double maximumRms = 0.0;
};

using QualityReporter = std::function<void(const OrderedVariantMap &report)>;

Samples generateSweep(int durationMs);
std::vector<Samples> readCaptures(const QVariantMap &input, const QString &channel);
Samples decodePcm16(const QByteArray &bytes);
Samples resample(const Samples &samples, int sampleRate);
std::vector<int> readSweepStartDelays(const QVariantMap &input, const QString &channel, int count);
std::vector<int> readSweepTailSilences(const QVariantMap &input, const QString &channel, int count);
double validateCaptureQuality(const QVariantMap &input, const QString &channel, std::vector<Samples> &recordings,
    const std::vector<int> &startDelays, const std::vector<int> &tailSilences, int durationMs);
double checkQuality(Samples &samples, int durationMs, int index, const QString &channel,
    const QualityReporter &reporter, int startDelayMs, int tailSilenceMs);
NoiseFloorEstimate estimateNoiseFloor(const Samples &samples, qint64 from, qint64 to);

// --- Microphone calibration on the design side ---

struct CalibrationCurve {
    std::vector<double> frequencies;
    std::vector<double> responses;
    double responseAt(double frequencyHz) const;
};

std::optional<CalibrationCurve> readCalibration(const QVariantMap &input);
void applyCalibration(std::vector<double> &logMagnitudes, const CalibrationCurve &curve, std::size_t fftSize);

// --- Impulse responses and the low-frequency correction ---

struct CorrectionBand {
    double startHz = 40.0;
    double endHz = 300.0;
    double fadeOutHz = 600.0;
};
inline constexpr CorrectionBand kUncalibratedBand{40.0, 300.0, 600.0};
inline constexpr CorrectionBand kCalibratedBand{40.0, 500.0, 800.0};

struct DeconvolutionKernel {
    std::size_t fftSize = 0;
    std::vector<std::complex<double>> spectrum; // bins 0..fftSize/2 of the sweep
    double regularization = 0.0;
};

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

DeconvolutionKernel buildDeconvolutionKernel(const Samples &sweep, std::size_t longestRecording);
Samples deconvolve(const Samples &recording, const DeconvolutionKernel &kernel);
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

// --- Pipeline ---

// The parts of the pipeline a test may replace.
struct DesignHooks {
    std::function<RuntimeValidation(const Samples &left, const Samples &right)> validatePair;
};

OrderedVariantMap designRoomCorrectionFilter(const QVariantMap &input, const DesignHooks &hooks);
void emitProgress(const QVariantMap &input, const QString &phase, const OrderedVariantMap &details);

// Typed reads of the input record; a missing or mistyped key fails with an AudioFormatError.
bool isList(const QVariant &value);
bool isNumber(const QVariant &value);
qint64 requireInteger(const QVariantMap &input, const QString &key);

} // namespace room_correction_detail
