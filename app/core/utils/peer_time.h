#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Times that a device or a service reports (positions, durations, offsets into a file) pass
// through here on their way into a record. A time outside the sane range is unknown: a negative
// value, a real that is not finite, or one longer than kMaxMs.
//
// The bound is one week. No track, stream or queue position comes near it, and sums and
// differences of such times (elapsed-time interpolation, in milliseconds or microseconds) stay
// far from the 64-bit limit. A time in seconds has the same bound, kMaxSeconds.
namespace PeerTime {

inline constexpr qint64 kMaxMs = qint64(7) * 24 * 60 * 60 * 1000;
inline constexpr qint64 kMaxSeconds = kMaxMs / 1000;

// The value when it lies in 0..kMaxMs, else none.
std::optional<qint64> ms(qint64 value);
std::optional<qint64> ms(std::optional<qint64> value);
// A real number of milliseconds, truncated toward zero; none when not finite or out of range.
std::optional<qint64> msFromReal(double value);
// The same for seconds, bounded by kMaxSeconds.
std::optional<double> seconds(double value);

// A time read from JSON: an integer, a real (truncated toward zero) or a text holding a decimal
// number (blanks around it ignored). Anything else (null, a flag, "NaN", "Infinity", a number too
// large for a real) and every value out of range is none.
std::optional<qint64> readMs(const nlohmann::ordered_json &value);
std::optional<qint64> readMs(const nlohmann::ordered_json *value);

// What a screen shows for a time it cannot show.
inline QString unknownText() { return QStringLiteral("--:--"); }

} // namespace PeerTime
