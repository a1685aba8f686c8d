#pragma once

#include "data/models/music_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One recently played entry. Contract 2 entries carry a record id and a play time and can be removed by id.
class RecentPlayedRecord
{
public:
    qint64 recordId = 0;
    qint64 lastPlayTime = 0;
    MusicModel music;
    bool isContractV2 = false;

    // Each throws RecordReadError with the device-facing message when the entry is unusable.
    static RecentPlayedRecord fromJson(const nlohmann::ordered_json &map);
    static RecentPlayedRecord fromLegacyJson(const nlohmann::ordered_json &map);
    static RecentPlayedRecord fromHomeSummaryJson(const nlohmann::ordered_json &map);

    RecentPlayedRecord copyWith(const MusicModel &other) const;
    QString stableKey() const;

    // A number, or the text form parsed; the first key giving a value above 0 wins.
    static std::optional<qint64> _readPositiveIntOrNull(const nlohmann::ordered_json &map, const QStringList &keys);

private:
    static RecentPlayedRecord _fromJson(const nlohmann::ordered_json &map, std::optional<bool> isContractV2,
                                        const QStringList &idKeys, bool requirePlayTime, bool requireRecordId);
};

struct RecentPlayedPage {
    QList<RecentPlayedRecord> records;
    bool hasMore = false;
    std::optional<QString> nextCursor;

    static RecentPlayedPage fromResponseJson(const nlohmann::ordered_json &map);
};

struct RecentPlayedRemoveCapability {
    bool removeByRecordId = false;
    static RecentPlayedRemoveCapability fromResponseJson(const nlohmann::ordered_json &map);
};

struct RecentPlayedRemoveResult {
    bool success = false;
    QString message;
    static RecentPlayedRemoveResult fromResponseJson(const nlohmann::ordered_json &map);
    static RecentPlayedRemoveResult failure(const QString &message) { return {false, message}; }
};
