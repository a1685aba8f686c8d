#include "core/utils/peer_time.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace PeerTime {

std::optional<qint64> ms(qint64 value)
{
    if (value < 0 || value > kMaxMs)
        return std::nullopt;
    return value;
}

std::optional<qint64> ms(std::optional<qint64> value) { return value ? ms(*value) : std::nullopt; }

std::optional<qint64> msFromReal(double value)
{
    // The comparisons are false for NaN, so it is refused with the rest.
    const double whole = std::trunc(value);
    if (!(whole >= 0 && whole <= double(kMaxMs)))
        return std::nullopt;
    return qint64(whole);
}

std::optional<double> seconds(double value)
{
    if (!(value >= 0 && value <= double(kMaxSeconds)))
        return std::nullopt;
    return value;
}

std::optional<qint64> readMs(const nlohmann::ordered_json &value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n <= std::uint64_t(kMaxMs) ? std::optional<qint64>(qint64(n)) : std::nullopt;
    }
    if (value.is_number_integer())
        return ms(value.get<std::int64_t>());
    if (value.is_number_float())
        return msFromReal(value.get<double>());
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get_ref<const std::string &>()).trimmed();
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return ms(whole);
    // QString reads "nan" and "inf" as numbers; msFromReal refuses them.
    const double real = text.toDouble(&ok);
    return ok ? msFromReal(real) : std::nullopt;
}

std::optional<qint64> readMs(const nlohmann::ordered_json *value) { return value ? readMs(*value) : std::nullopt; }

} // namespace PeerTime
