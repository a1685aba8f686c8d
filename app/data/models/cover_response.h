/*
 * Defines the cover and singer photo replies with their items. A reply that was never filled
 * already describes a failure, with code -1, a failure message and no items, and defaultValue()
 * returns just that.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct CoverItem {
    QString songName;
    // Kept as text; whoever shows the picture has to decode it first.
    QString coverContent; // Base64
    static CoverItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};

// The device's reply to a batch cover request; strict.
struct CoverResponse {
    qint64 code = -1;
    QString message = QStringLiteral("获取封面失败");
    QList<CoverItem> data;
    static CoverResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static CoverResponse defaultValue() { return {}; }
};

struct SingerPhotoItem {
    QString artistName;
    // None means the entry came without a photo. Since a data URL has a prefix before the Base64
    // part, that prefix must be removed before decoding.
    std::optional<QString> coverContent; // Base64, possibly a data URL
    static SingerPhotoItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};

struct SingerPhotoResponse {
    qint64 code = -1;
    QString message = QStringLiteral("获取歌手头像失败");
    QList<SingerPhotoItem> data;
    static SingerPhotoResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static SingerPhotoResponse defaultValue() { return {}; }
};
