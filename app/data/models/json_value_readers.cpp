#include "data/models/json_value_readers.h"

#include "core/utils/optional_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string_view>

using Json = JsonValueReaders::Json;

const Json *JsonValueReaders::_member(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const std::string_view wanted(key);
    for (const auto &member : map.get_ref<const Json::object_t &>()) {
        if (member.first.size() == wanted.size() && std::string_view(member.first) == wanted)
            return &member.second;
    }
    return nullptr;
}

const Json *JsonValueReaders::_readPresent(const Json &map, const char *key)
{
    const Json *value = _member(map, key);
    return value && !value->is_null() ? value : nullptr;
}

const Json *JsonValueReaders::_readFirst(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return nullptr;
    for (const char *key : keys)
        if (const Json *value = _readPresent(map, key))
            return value;
    return nullptr;
}

const Json *JsonValueReaders::_readFirst(const Json &map, const QStringList &keys)
{
    if (!map.is_object())
        return nullptr;
    for (const QString &key : keys) {
        const auto it = map.find(key.toStdString());
        if (it != map.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

QString JsonValueReaders::textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return {};
    case Json::value_t::string:
        return fromStd(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    default:
        return fromStd(value.dump());
    }
}

qint64 JsonValueReaders::truncateReal(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

std::optional<qint64> JsonValueReaders::parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString JsonValueReaders::_readString(const Json *value)
{
    return value ? textForm(*value) : QString();
}

std::optional<QString> JsonValueReaders::_readOptionalText(const Json *value)
{
    return value && !value->is_null() ? std::optional<QString>(textForm(*value)) : std::nullopt;
}

std::optional<QString> JsonValueReaders::_readTrimmedText(const Json *value)
{
    return trimmedNonBlank(_readString(value));
}

std::optional<QString> JsonValueReaders::_readNonNullText(const Json *value)
{
    std::optional<QString> t = _readTrimmedText(value);
    return t && *t == QLatin1String("null") ? std::nullopt : t;
}

qint64 JsonValueReaders::_asInt(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number_unsigned()) {
        const quint64 u = value->get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float())
        return truncateReal(value->get<double>());
    return parseInteger(textForm(*value)).value_or(0);
}

std::optional<qint64> JsonValueReaders::_readWholeNumber(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return _asInt(value);
    return parseInteger(textForm(*value));
}

std::optional<bool> JsonValueReaders::_flagOrNumber(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_float())
        return value->get<double>() != 0.0;
    if (value->is_number())
        return _asInt(value) != 0;
    return std::nullopt;
}

std::optional<bool> JsonValueReaders::_readFlag(const Json *value)
{
    if (const std::optional<bool> flag = _flagOrNumber(value); flag || !value || !value->is_string())
        return flag;
    const QString t = textForm(*value).trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

bool JsonValueReaders::_readBool(const Json *value)
{
    if (!value)
        return false;
    if (const std::optional<bool> flag = _flagOrNumber(value))
        return *flag;
    const QString t = textForm(*value).trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

bool JsonValueReaders::_readTrueFlag(const Json *value)
{
    if (!value)
        return false;
    if (const std::optional<bool> flag = _flagOrNumber(value))
        return *flag;
    return textForm(*value).toLower() == QLatin1String("true");
}

const Json *StrictJson::find(const Json &map, const char *key)
{
    return JsonValueReaders::_member(map, key);
}

const Json *StrictJson::present(const Json &map, const char *key)
{
    return JsonValueReaders::_readPresent(map, key);
}

void StrictJson::requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        throw RecordReadError(std::string(what) + " is not a JSON object but " + value.type_name());
}

void StrictJson::fail(const char *key, const char *expected, const Json &value)
{
    throw RecordReadError(std::string("\"") + key + "\" must be " + expected + ", got " + value.type_name());
}

std::optional<QString> StrictJson::textValue(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        fail(key, "text", value);
    return JsonValueReaders::fromStd(value.get_ref<const std::string &>());
}

std::optional<qint64> StrictJson::numberValue(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_float())
        return JsonValueReaders::truncateReal(value.get<double>());
    if (value.is_number_unsigned()) {
        const quint64 u = value.get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    fail(key, "a number", value);
}

std::optional<QString> StrictJson::text(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    return v ? textValue(*v, key) : std::nullopt;
}

QString StrictJson::requiredText(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v || !v->is_string())
        fail(key, "text", v ? *v : Json());
    return JsonValueReaders::fromStd(v->get_ref<const std::string &>());
}

QString StrictJson::firstText(const Json &map, std::initializer_list<const char *> keys, const QString &fallback)
{
    const Json *v = JsonValueReaders::_readFirst(map, keys);
    if (!v)
        return fallback;
    if (!v->is_string())
        fail(*keys.begin(), "text", *v);
    return JsonValueReaders::fromStd(v->get_ref<const std::string &>());
}

QStringList StrictJson::textList(const Json &value, const char *key, const char *notList)
{
    if (!value.is_array())
        fail(key, notList, value);
    QStringList out;
    for (const Json &e : value) {
        if (!e.is_string())
            fail(key, "a list of texts", e);
        out.append(JsonValueReaders::fromStd(e.get_ref<const std::string &>()));
    }
    return out;
}

std::optional<qint64> StrictJson::number(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    return v ? numberValue(*v, key) : std::nullopt;
}

qint64 StrictJson::requiredNumber(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    const auto n = v ? numberValue(*v, key) : std::nullopt;
    if (!n)
        fail(key, "a number", v ? *v : Json());
    return *n;
}

std::optional<bool> StrictJson::flag(const Json &map, const char *key)
{
    const Json *v = find(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "a flag", *v);
    return v->get<bool>();
}
