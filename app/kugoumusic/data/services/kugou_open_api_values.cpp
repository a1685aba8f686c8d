#include "kugoumusic/data/services/kugou_open_api_values.h"

#include "data/models/json_value_readers.h"

namespace KugouOpenApiValues {

QString _asString(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    return JsonValueReaders::textForm(*value).trimmed();
}

QString _asString(const Json &value) { return _asString(&value); }

qint64 _asInt(const Json *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return JsonValueReaders::_asInt(value);
    // Only a whole integer literal: a real written as text ("12.5") reads as 0.
    return JsonValueReaders::parseInteger(_asString(value)).value_or(0);
}

qint64 _asInt(const Json &value) { return _asInt(&value); }

bool _asBool(const Json *value, bool acceptOk)
{
    if (!value || value->is_null())
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_float())
        return value->get<double>() != 0.0;
    if (value->is_number())
        return JsonValueReaders::_asInt(value) != 0;
    const QString text = _asString(value).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes")
        || (acceptOk && text == QLatin1String("ok"));
}

bool _asBool(const Json &value, bool acceptOk) { return _asBool(&value, acceptOk); }

Json _asMap(const Json *value)
{
    if (value && value->is_object())
        return *value;
    return Json::object();
}

Json _asMap(const Json &value) { return _asMap(&value); }

Json _asListOfMaps(const Json *value)
{
    Json out = Json::array();
    if (!value || !value->is_array())
        return out;
    for (const Json &element : *value)
        out.push_back(_asMap(element));
    return out;
}

Json _asListOfMaps(const Json &value) { return _asListOfMaps(&value); }

Json _mergeMaps(const Json &a, const Json &b)
{
    Json out = _asMap(a);
    if (b.is_object()) {
        for (auto it = b.begin(); it != b.end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

const Json *_firstValue(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return nullptr;
    return JsonValueReaders::_readFirst(map, keys);
}

const Json *_firstValue(const Json &map, const KeyList &keys)
{
    if (!map.is_object())
        return nullptr;
    for (const char *key : keys)
        if (const Json *value = JsonValueReaders::_readPresent(map, key))
            return value;
    return nullptr;
}

QString _readString(const Json &map, std::initializer_list<const char *> keys) { return _asString(_firstValue(map, keys)); }

qint64 _readInt(const Json &map, std::initializer_list<const char *> keys) { return _asInt(_firstValue(map, keys)); }

bool _readBool(const Json &map, std::initializer_list<const char *> keys, bool acceptOk)
{
    return _asBool(_firstValue(map, keys), acceptOk);
}

Json _extractFirstNonEmptyListOfMaps(const Json &map, std::initializer_list<const char *> keys)
{
    if (map.is_object()) {
        for (const char *key : keys) {
            const auto it = map.find(key);
            if (it == map.end())
                continue;
            Json found = _extractNestedListOfMaps(*it, keys);
            if (!found.empty())
                return found;
        }
    }
    return Json::array();
}

Json _extractNestedListOfMaps(const Json &value, std::initializer_list<const char *> keys)
{
    Json list = _asListOfMaps(value);
    if (!list.empty())
        return list;
    if (value.is_object() && !value.empty())
        return _extractFirstNonEmptyListOfMaps(value, keys);
    return Json::array();
}

} // namespace KugouOpenApiValues
