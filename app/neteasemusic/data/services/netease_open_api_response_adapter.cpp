#include "neteasemusic/data/services/netease_open_api_response_adapter.h"

#include "data/models/json_value_readers.h"

using Json = nlohmann::ordered_json;

namespace {

const Json *member(const Json &map, const char *key) { return StrictJson::find(map, key); }

// The value when it is an object, else one shared empty object: no copies of long answers.
const Json &mapRef(const Json *value)
{
    static const Json empty = Json::object();
    return value && value->is_object() ? *value : empty;
}

template<typename T>
std::optional<T> firstPresent(std::initializer_list<std::optional<T>> values)
{
    for (const auto &value : values) {
        if (value)
            return value;
    }
    return std::nullopt;
}

} // namespace

const NetEaseOpenApiResponseAdapter &NetEaseOpenApiResponseAdapter::instance()
{
    static const NetEaseOpenApiResponseAdapter adapter;
    return adapter;
}

Json NetEaseOpenApiResponseAdapter::_asMap(const Json *value)
{
    // Decoded JSON objects always have text keys.
    if (value && value->is_object())
        return *value;
    return Json::object();
}

QList<Json> NetEaseOpenApiResponseAdapter::_asRecordList(const Json *value)
{
    QList<Json> out;
    if (!value || !value->is_array())
        return out;
    for (const Json &element : *value) {
        if (element.is_object() && !element.empty())
            out.append(element);
    }
    return out;
}

bool NetEaseOpenApiResponseAdapter::_looksLikePlaylist(const Json &map)
{
    return map.is_object() && map.contains("id") && (map.contains("name") || map.contains("title"));
}

const Json *NetEaseOpenApiResponseAdapter::_firstRecord(const Json *value)
{
    if (value && value->is_array() && !value->empty())
        return &value->front();
    return nullptr;
}

std::optional<qint64> NetEaseOpenApiResponseAdapter::_readInt(const Json &map)
{
    for (const char *key : {"total", "recordCount", "count"}) {
        const Json *value = member(map, key);
        if (value && value->is_number_integer())
            return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
        if (value && value->is_number())
            return JsonValueReaders::truncateReal(value->get<double>());
        const QString text = (value && !value->is_null()) ? JsonValueReaders::textForm(*value).trimmed() : QString();
        if (const auto parsed = JsonValueReaders::parseInteger(text))
            return parsed;
    }
    return std::nullopt;
}

std::optional<bool> NetEaseOpenApiResponseAdapter::_readBool(const Json &map)
{
    for (const char *key : {"hasMore", "more"}) {
        const Json *value = member(map, key);
        if (value && value->is_boolean())
            return value->get<bool>();
        if (!value || value->is_null())
            continue;
        const QString text = JsonValueReaders::textForm(*value).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

NetEaseRecordListPayload NetEaseOpenApiResponseAdapter::_extractRecords(const Json &response, std::initializer_list<const char *> keys)
{
    const Json *data = member(response, "data");
    if (data && data->is_array())
        return {_asRecordList(data), true, _readBool(response), _readInt(response)};
    const Json &dataMap = mapRef(data);
    const Json *nested = member(dataMap, "data");
    if (nested && nested->is_array())
        return {_asRecordList(nested), true, firstPresent({_readBool(dataMap), _readBool(response)}),
                firstPresent({_readInt(dataMap), _readInt(response)})};
    const Json &inner = mapRef(nested);
    for (const Json *candidate : {&dataMap, &inner, &response}) {
        for (const char *key : keys) {
            const Json *value = member(*candidate, key);
            if (value && value->is_array())
                return {_asRecordList(value), true, firstPresent({_readBool(inner), _readBool(dataMap), _readBool(response)}),
                        firstPresent({_readInt(inner), _readInt(dataMap), _readInt(response)})};
        }
    }
    if (_looksLikePlaylist(dataMap))
        return {{dataMap}, true, std::nullopt, std::nullopt};
    return {};
}

NetEaseRecordListPayload NetEaseOpenApiResponseAdapter::extractUserPlaylists(const Json &response) const
{
    return _extractRecords(response, {"records", "list", "playlists", "playlist", "result", "recoreds"});
}

NetEaseRecordListPayload NetEaseOpenApiResponseAdapter::extractPlaylistSongsV3(const Json &response) const
{
    return _extractRecords(response, {"records", "songs", "list", "songListVo", "songListVos"});
}

Json NetEaseOpenApiResponseAdapter::extractPlaylistDetail(const Json &response) const
{
    const Json &dataMap = mapRef(member(response, "data"));
    const Json &inner = mapRef(member(dataMap, "data"));
    const std::initializer_list<const Json *> candidates{
        _firstRecord(member(response, "data")),
        _looksLikePlaylist(dataMap) ? &dataMap : nullptr,
        member(dataMap, "playlist"),
        member(dataMap, "detail"),
        member(dataMap, "record"),
        _firstRecord(member(dataMap, "records")),
        _firstRecord(member(dataMap, "list")),
        _looksLikePlaylist(inner) ? &inner : nullptr,
        member(inner, "playlist"),
        member(inner, "detail"),
        member(inner, "record"),
        member(response, "playlist"),
        member(response, "detail"),
        member(response, "record"),
        _firstRecord(member(response, "records")),
        _firstRecord(member(response, "list")),
    };
    for (const Json *candidate : candidates) {
        const Json &map = mapRef(candidate);
        if (!map.empty())
            return map;
    }
    return Json::object();
}
