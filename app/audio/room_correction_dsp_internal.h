#pragma once

#include "audio/ordered_variant_map.h"
#include "audio/room_correction_dsp.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstddef>
#include <functional>
#include <vector>

// The steps of the room-correction design, for the design itself and its tests: the shared
// names, the minimum-phase taps with their runtime check, and the pipeline.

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
