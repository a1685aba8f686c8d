/*
 * Turns loosely typed JSON values into plain C++ ones. Each reader takes the pointer find()
 * returns, so a missing key arrives as nullptr and ends as that reader's empty value.
 */
#include "data/models/sound_processing_json.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace soundjson {

const Json *find(const Json &map, const char *key)
{
    return StrictJson::present(map, key);
}

qint64 readInt(const Json *value)
{
    if (!value)
        return 0;
    // Must come before the float test: nlohmann reports 12 as an integer but 12.0 as a float,
    // which is truncated below.
    if (value->is_number_integer())
        return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
    if (value->is_number_float())
        return JsonValueReaders::truncateReal(value->get<double>());
    return JsonValueReaders::parseInteger(JsonValueReaders::textForm(*value)).value_or(0);
}

bool readBool(const Json *value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    const QString text = JsonValueReaders::textForm(*value).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

double readDouble(const Json *value)
{
    if (!value)
        return 0.0;
    if (value->is_number()) {
        const double d = value->get<double>();
        // A non-finite number falls through to the text parse, whose own check turns it into 0.0.
        if (std::isfinite(d))
            return d;
    }
    bool ok = false;
    const double parsed = JsonValueReaders::textForm(*value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

QList<double> readDoubles(const Json *value)
{
    QList<double> out;
    if (!value || !value->is_array())
        return out;
    out.reserve(qsizetype(value->size()));
    // An unreadable element becomes 0.0 instead of being dropped, which keeps positions: [1, "x",
    // 2.5] gives 1.0, 0.0, 2.5.
    for (const Json &element : *value)
        out.append(readDouble(&element));
    return out;
}

std::optional<QDateTime> readEpochMs(const Json *value)
{
    const qint64 ms = readInt(value);
    if (ms <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace soundjson
