#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <vector>

namespace audiotest {

// A one-dimensional .npy array of little-endian doubles ('<f8') or 16-bit integers ('<i2').
std::vector<double> readNpyDoubles(const QString &path);
QByteArray readNpyPcm16(const QString &path);

// Runs the NumPy/SciPy oracle with the arguments; false (with the reason) when it fails.
bool runOracle(const QStringList &arguments, QString *failure);

// Mono 16-bit little-endian PCM of the samples (full scale 1.0).
QByteArray encodePcm16(const std::vector<double> &samples);

// A recording of the reference sweep through a flat room: silence, the sweep at the amplitude
// after delayMs, then silence up to totalMs, with a little deterministic noise throughout.
std::vector<double> flatRoomRecording(int delayMs = 700, int totalMs = 7600, double amplitude = 0.5,
    double noise = 1e-4, unsigned seed = 1);

// A design input of three positions per channel (or the given count) of flat-room recordings.
QVariantMap flatRoomInput(int positions = 3);

} // namespace audiotest
