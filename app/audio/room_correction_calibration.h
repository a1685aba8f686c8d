/*
 * Declares the curve's way into the design: readCalibration yields a checked curve or none, and
 * applyCalibration subtracts it from log spectra.
 */
#pragma once

#include <QtCore/QVariantMap>

#include <cstddef>
#include <optional>
#include <vector>

namespace room_correction_detail {

// --- Microphone calibration on the design side ---

struct CalibrationCurve {
    std::vector<double> frequencies;
    // In dB, index for index with frequencies.
    std::vector<double> responses;
    double responseAt(double frequencyHz) const;
};

std::optional<CalibrationCurve> readCalibration(const QVariantMap &input);
void applyCalibration(std::vector<double> &logMagnitudes, const CalibrationCurve &curve, std::size_t fftSize);

} // namespace room_correction_detail
