#pragma once

#include "data/models/music_model.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <functional>
#include <optional>

// The song-list reply envelopes; success is decided by their callers.
struct MusicResponse {
    qint64 code = -1;
    QString message;
    QList<MusicModel> data;
    std::optional<QString> sn;
    std::optional<bool> update;
    std::optional<qint64> dataVersion;
    std::optional<QString> sortType;

    static MusicResponse fromJson(const nlohmann::ordered_json &map);
    // The reply from its members when the records of its "data" list were read by other means:
    // once the list itself is found, `readSongs` gives them (or raises what reading them raised),
    // in fromJson's order of checks.
    static MusicResponse fromMembers(const nlohmann::ordered_json &map, const std::function<QList<MusicModel>()> &readSongs);
    nlohmann::ordered_json toJson() const;
    static MusicResponse defaultValue();
};

struct CollectListResponse {
    qint64 code = -1;
    QString message;
    QList<MusicModel> data;
    qint64 total = 0;

    static CollectListResponse fromJson(const nlohmann::ordered_json &map);
    static QList<MusicModel> _dataFromJson(const nlohmann::ordered_json *value);
    nlohmann::ordered_json toJson() const;
    static CollectListResponse defaultValue();
};

struct ScanMusicListResponse {
    qint64 code = -1;
    QString message;
    QList<MusicModel> data;

    static ScanMusicListResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static ScanMusicListResponse defaultValue();
};
