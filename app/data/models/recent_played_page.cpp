/*
 * Reads the device's replies about recently played songs: a page of records, whether removal by
 * record id is offered, and how a removal went. The record readers share _fromJson and differ in
 * the id keys and fields they demand. Page reading throws when the reply as a whole is unusable
 * but skips single bad entries, while the removal readers answer a failed check with false.
 */
#include "data/models/recent_played_page.h"

#include "core/utils/log_utils.h"
#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

#include <QSet>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {
constexpr auto field = &StrictJson::present;
bool isTrue(const Json &map, const char *key)
{
    const Json *v = field(map, key);
    // Only a JSON true counts; 1 or "true" gives false.
    return v && v->is_boolean() && v->get<bool>();
}
bool textIs(const Json &map, const char *key, const char *expected)
{
    const Json *v = field(map, key);
    return v && v->is_string() && v->get_ref<const std::string &>() == expected;
}
} // namespace

std::optional<qint64> RecentPlayedRecord::_readPositiveIntOrNull(const Json &map, const QStringList &keys)
{
    for (const QString &key : keys) {
        // The temporary UTF-8 bytes live until the end of this statement, long enough for the
        // lookup.
        const Json *v = field(map, key.toUtf8().constData());
        const auto n = R::_readWholeNumber(v);
        // A 0 or negative value passes the turn to the next key: recordId 0 with id 7 gives 7.
        if (n && *n > 0)
            return n;
    }
    return std::nullopt;
}

RecentPlayedRecord RecentPlayedRecord::_fromJson(const Json &map, std::optional<bool> isContractV2, const QStringList &idKeys,
                                                 bool requirePlayTime, bool requireRecordId)
{
    const MusicModel music = MusicModel::fromJson(map);
    if (music.path().trimmed().isEmpty())
        throw RecordReadError("最近播放歌曲路径为空");
    const auto id = _readPositiveIntOrNull(map, idKeys);
    const auto playTime = _readPositiveIntOrNull(map, {QStringLiteral("lastPlayTime"), QStringLiteral("last_play_time")});
    if (requireRecordId && !id)
        throw RecordReadError(QString(QStringLiteral("最近播放记录字段无效：") + idKeys.first()).toStdString());
    if (requirePlayTime && !playTime)
        throw RecordReadError("最近播放记录字段无效：lastPlayTime");
    RecentPlayedRecord r;
    // Without a usable key the song's own id stands in, and 0 means there is none.
    r.recordId = id ? *id : music.id().value_or(0);
    r.lastPlayTime = playTime.value_or(0);
    r.music = music;
    // When the caller doesn't know the contract, a positive "recordId" marks the entry as contract
    // 2; a plain "id" does not.
    r.isContractV2 = isContractV2 ? *isContractV2 : bool(_readPositiveIntOrNull(map, {QStringLiteral("recordId")}));
    return r;
}

RecentPlayedRecord RecentPlayedRecord::fromJson(const Json &map)
{
    return _fromJson(map, true, {QStringLiteral("recordId")}, true, true);
}

RecentPlayedRecord RecentPlayedRecord::fromLegacyJson(const Json &map)
{
    return _fromJson(map, false, {QStringLiteral("recordId"), QStringLiteral("id")}, false, false);
}

RecentPlayedRecord RecentPlayedRecord::fromHomeSummaryJson(const Json &map)
{
    return _fromJson(map, std::nullopt, {QStringLiteral("recordId"), QStringLiteral("id")}, false, false);
}

RecentPlayedRecord RecentPlayedRecord::copyWith(const MusicModel &other) const
{
    RecentPlayedRecord r = *this;
    r.music = other;
    return r;
}

QString RecentPlayedRecord::stableKey() const
{
    // The differing prefixes keep record 5 and an older entry with id 5 apart. Older ids may be
    // missing or shared, so their key adds play time and playback identity.
    if (isContractV2 && recordId > 0)
        return QStringLiteral("记录:") + QString::number(recordId);
    const qint64 id = recordId >= 1 ? recordId : music.id().value_or(0);
    return QStringLiteral("旧版:") + QString::number(id) + QLatin1Char(':') + QString::number(lastPlayTime)
           + QLatin1Char(':') + music.playbackIdentity();
}

RecentPlayedPage RecentPlayedPage::fromResponseJson(const Json &map)
{
    StrictJson::requireObject(map, "reply");
    const auto code = R::_readWholeNumber(field(map, "code"));
    const auto contract = R::_readWholeNumber(field(map, "contractVersion"));
    // A missing code also differs from 1, so it is refused too.
    if (code != 1) {
        const Json *message = field(map, "message");
        throw RecordReadError(message ? R::textForm(*message).toStdString() : std::string("最近播放请求失败"));
    }
    if (contract && *contract > 2)
        throw RecordReadError("设备端最近播放协议版本不匹配");
    const Json *data = field(map, "data");
    if (!data || !data->is_array())
        throw RecordReadError("最近播放响应缺少数据列表");
    // No version, or one below 2, is read as the older form.
    const bool v2 = contract == 2;
    RecentPlayedPage page;
    QSet<qint64> seen;
    int invalid = 0;
    for (const Json &e : *data) {
        if (!e.is_object()) {
            ++invalid;
            continue;
        }
        try {
            RecentPlayedRecord r = v2 ? RecentPlayedRecord::fromJson(e) : RecentPlayedRecord::fromLegacyJson(e);
            if (v2) {
                // A repeated record id is dropped without counting as invalid. Older entries skip
                // this test, as several may have id 0.
                if (seen.contains(r.recordId))
                    continue;
                seen.insert(r.recordId);
            }
            page.records.append(r);
        } catch (const std::exception &error) {
            LogUtils::d(QStringLiteral("最近播放数据项无效：") + QString::fromUtf8(error.what()));
            ++invalid;
        }
    }
    // An empty list is a valid empty page, but a list in which nothing was readable is an error,
    // not an empty history.
    if (!data->empty() && page.records.isEmpty() && invalid > 0)
        throw RecordReadError("最近播放数据协议错误");
    if (!v2)
        return page;
    page.hasMore = isTrue(map, "hasMore");
    const Json *cursor = field(map, "nextCursor");
    const QString c = cursor ? R::textForm(*cursor).trimmed() : QString();
    // Without a cursor the next page could not be requested, so the promise of more is an error.
    if (page.hasMore && c.isEmpty())
        throw RecordReadError("最近播放分页游标缺失");
    if (!c.isEmpty())
        page.nextCursor = c;
    return page;
}

RecentPlayedRemoveCapability RecentPlayedRemoveCapability::fromResponseJson(const Json &map)
{
    RecentPlayedRemoveCapability c;
    if (!map.is_object())
        return c;
    // Success is code 200 here, not the 1 of the page reply. A missing field fails its comparison,
    // so removal stays off unless all the checks hold.
    if (R::_readWholeNumber(field(map, "code")) != 200 || !isTrue(map, "complete")
        || !textIs(map, "resourceType", "recent_played")
        || R::_readWholeNumber(field(map, "resourceVersion")) != 1
        || R::_readWholeNumber(field(map, "identityCheckVersion")) != 1)
        return c;
    const Json *caps = field(map, "capabilities");
    c.removeByRecordId = caps && caps->is_object() && isTrue(*caps, "removeByRecordId");
    return c;
}

RecentPlayedRemoveResult RecentPlayedRemoveResult::fromResponseJson(const Json &map)
{
    RecentPlayedRemoveResult r;
    if (!map.is_object())
        return r;
    const bool valid = textIs(map, "resourceType", "recent_played")
                       && R::_readWholeNumber(field(map, "resourceVersion")) == 1
                       && R::_readWholeNumber(field(map, "code")) == 200 && isTrue(map, "complete");
    // An entry that was already gone counts as success, since the wanted state is reached.
    r.success = valid && (isTrue(map, "deleted") || isTrue(map, "alreadyAbsent"));
    // Read even when the checks failed, so the device's reason can reach the caller.
    const Json *message = field(map, "message");
    r.message = message ? R::textForm(*message).trimmed() : QString();
    return r;
}
