#pragma once

#include <QtCore/QList>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

// The records of one list answer with the paging hints the service gave.
struct NetEaseRecordListPayload {
    using Json = nlohmann::ordered_json;
    // Each a non-empty object.
    QList<Json> records;
    // A record list (possibly empty) or a single playlist-like record was located.
    bool found = false;
    std::optional<bool> hasMore;
    std::optional<qint64> total;
};

// Finds the records of an answer whatever envelope the endpoint wraps them in: under data, under
// a key of data or of its nested data, or on the top level. Never throws.
class NetEaseOpenApiResponseAdapter {
public:
    using Json = nlohmann::ordered_json;

    static const NetEaseOpenApiResponseAdapter &instance();

    NetEaseRecordListPayload extractUserPlaylists(const Json &response) const;
    NetEaseRecordListPayload extractPlaylistSongsV3(const Json &response) const;
    // The playlist record, or an empty object.
    Json extractPlaylistDetail(const Json &response) const;

    static NetEaseRecordListPayload _extractRecords(const Json &response, std::initializer_list<const char *> keys);
    static bool _looksLikePlaylist(const Json &map);
    static Json _asMap(const Json *value);
    static QList<Json> _asRecordList(const Json *value);
    static std::optional<qint64> _readInt(const Json &map);
    static std::optional<bool> _readBool(const Json &map);
    static const Json *_firstRecord(const Json *value);
};
