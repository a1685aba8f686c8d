#include "kugoumusic/data/services/kugou_recent_played_merge.h"

#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"

#include <algorithm>
#include <vector>

using namespace KugouOpenApiValues;

namespace {

using Json = KugouRecentPlayedMerge::Json;

// The first non-empty list under one of the keys, looked for in nested objects too, read in place
// (the reader that returns maps copies every entry). Entries that are not maps carry no song.
const Json *firstNonEmptyList(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return nullptr;
    for (const char *key : keys) {
        const auto it = map.find(key);
        if (it == map.end())
            continue;
        if (it->is_array() && !it->empty())
            return &*it;
        if (it->is_object() && !it->empty())
            if (const Json *nested = firstNonEmptyList(*it, keys))
                return nested;
    }
    return nullptr;
}

} // namespace

QString KugouRecentPlayedMerge::keyOf(const KugouMineRecentSongDto &song)
{
    if (!song.songId.isEmpty())
        return song.songId;
    return song.songName + QLatin1Char('|') + song.singerName + QLatin1Char('|') + song.albumId;
}

void KugouRecentPlayedMerge::addPage(const Json &data)
{
    const Json *list =
        firstNonEmptyList(data, {"songs", "list", "records", "recents", "play_history", "playHistory", "song_list", "songList"});
    if (!list)
        return;
    m_records.reserve(m_records.size() + list->size());
    for (const Json &element : *list) {
        if (!element.is_object())
            continue;
        Json merged;
        KugouMineRecentSongDto song = KugouCatalogueParsers::_parseMineRecentSong(element, &merged);
        if (song.songId.isEmpty() && song.songName.isEmpty())
            continue;
        // A text that is not a number counts as 0 too, so it removes the song.
        const Json *action = _firstValue(merged, {"action_type", "actionType"});
        const bool removed = action && _asInt(action) == 0;
        const QString key = keyOf(song);
        Record record{std::move(song), _readInt(merged, {"operate_time", "operateTime"}), m_sequence, removed};
        const auto existing = m_records.find(key);
        if (existing == m_records.end()) {
            m_order << key;
            m_listed += removed ? 0 : 1;
            m_records.emplace(key, std::move(record));
        } else if (record.operateTime > existing->operateTime) {
            m_listed += (removed ? 0 : 1) - (existing->isRemoved ? 0 : 1);
            *existing = std::move(record);
        }
        ++m_sequence;
    }
}

QList<KugouMineRecentSongDto> KugouRecentPlayedMerge::newestFirst(int limit) const
{
    std::vector<const Record *> listed;
    listed.reserve(std::size_t(m_listed));
    for (const QString &key : m_order) {
        const Record &record = *m_records.constFind(key);
        if (!record.isRemoved)
            listed.push_back(&record);
    }
    std::sort(listed.begin(), listed.end(), [](const Record *a, const Record *b) {
        if (a->operateTime != b->operateTime)
            return a->operateTime > b->operateTime;
        return a->sequence < b->sequence;
    });
    QList<KugouMineRecentSongDto> out;
    out.reserve(qsizetype(std::min(listed.size(), std::size_t(std::max(limit, 0)))));
    for (std::size_t i = 0; i < listed.size() && i < std::size_t(std::max(limit, 0)); ++i)
        out.append(listed.at(i)->song);
    return out;
}
