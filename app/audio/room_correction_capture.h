/*
 * Declares the steps around the measurement sweep: generating it, turning captured recordings into
 * samples, and judging their quality. Start delays and tail silences are read per channel for a
 * given count of recordings and then handed to the quality check along with those recordings.
 */
#pragma once

#include "audio/ordered_variant_map.h"
#include "audio/room_correction_dsp_internal.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <vector>

namespace room_correction_detail {

// --- Sweep, capture reading, quality checks ---

struct NoiseFloorEstimate {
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
// The recordings come in by non-const reference while the delays and silences are const, so a
// caller must not count on the samples being unchanged afterwards.
double validateCaptureQuality(const QVariantMap &input, const QString &channel, std::vector<Samples> &recordings,
    const std::vector<int> &startDelays, const std::vector<int> &tailSilences, int durationMs);
double checkQuality(Samples &samples, int durationMs, int index, const QString &channel,
    const QualityReporter &reporter, int startDelayMs, int tailSilenceMs);
NoiseFloorEstimate estimateNoiseFloor(const Samples &samples, qint64 from, qint64 to);

} // namespace room_correction_detail
