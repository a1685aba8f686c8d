#include "kugoumusic/data/services/kugou_recent_played_merge.h"

#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"

#include "core/utils/json_utils.h"

#include <algorithm>
#include <vector>

using namespace KugouOpenApiValues;

namespace {

using Json = KugouRecentPlayedMerge::Json;

// The first non-empty list under one of the keys, looked for in nested objects too, read in place
// (the reader that returns maps copies every entry). Entries that are not maps carry no song. The
// search stops at the parser's depth.
const Json *firstNonEmptyList(const Json &map, std::initializer_list<const char *> keys, int depth = 0)
{
    if (!map.is_object() || depth >= kJsonNestingLimit)
        return nullptr;
    for (const char *key : keys) {
        const auto it = map.find(key);
        if (it == map.end())
            continue;
        if (it->is_array() && !it->empty())
            return &*it;
        if (it->is_object() && !it->empty())
            if (const Json *nested = firstNonEmptyList(*it, keys, depth + 1))
                return nested;
    }
    return nullptr;
}

} // namespace

QString KugouRecentPlayedMerge::keyOf(const KugouSong &song)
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
    // Room for the page's songs, and a few pages more: a history is read page by page, and
    // each growth of the table moves every key.
    const qsizetype wanted = m_places.size() + qsizetype(list->size());
    if (wanted > m_places.capacity())
        m_places.reserve(std::max(wanted, qsizetype(4) * qsizetype(list->size())) * 2);
    const qsizetype block = qsizetype(m_blocks.size());
    std::vector<Record> &records = m_blocks.emplace_back();
    records.reserve(list->size());
    for (const Json &element : *list) {
        if (!element.is_object())
            continue;
        static const KeyList actionKeys{"action_type", "actionType"};
        static const KeyList timeKeys{"operate_time", "operateTime"};
        const MapView merged = KugouCatalogueParsers::_mineRecentSongView(element);
        QString songId = KugouCatalogueParsers::_mineRecentSongId(merged);
        const qint64 operateTime = _asInt(_firstValue(merged, timeKeys));
        // A song met before with a record as new or newer changes nothing: it is not read.
        if (!songId.isEmpty()) {
            const auto known = m_places.constFind(songId);
            if (known != m_places.cend() && !(operateTime > m_blocks[std::size_t(known->block)][std::size_t(known->index)].operateTime)) {
                ++m_sequence;
                continue;
            }
        }
        KugouSong song = KugouCatalogueParsers::_parseMineRecentSong(merged, std::move(songId));
        if (song.songId.isEmpty() && song.songName.isEmpty())
            continue;
        // A text that is not a number counts as 0 too, so it removes the song.
        const Json *action = _firstValue(merged, actionKeys);
        const bool removed = action && _asInt(action) == 0;
        // One look-up: a new song's place reads block -1 until it is set.
        Place &place = m_places[keyOf(song)];
        if (place.block < 0) {
            place = Place{block, qsizetype(records.size())};
            m_listed += removed ? 0 : 1;
            records.push_back(Record{std::move(song), operateTime, m_sequence, removed});
        } else if (Record &existing = m_blocks[std::size_t(place.block)][std::size_t(place.index)];
                   operateTime > existing.operateTime) {
            m_listed += (removed ? 0 : 1) - (existing.isRemoved ? 0 : 1);
            existing = Record{std::move(song), operateTime, m_sequence, removed};
        }
        ++m_sequence;
    }
}

QList<KugouSong> KugouRecentPlayedMerge::newestFirst(int limit) const
{
    std::vector<const Record *> listed;
    listed.reserve(std::size_t(m_listed));
    for (const std::vector<Record> &records : m_blocks)
        for (const Record &record : records)
            if (!record.isRemoved)
                listed.push_back(&record);
    std::sort(listed.begin(), listed.end(), [](const Record *a, const Record *b) {
        if (a->operateTime != b->operateTime)
            return a->operateTime > b->operateTime;
        return a->sequence < b->sequence;
    });
    QList<KugouSong> out;
    out.reserve(qsizetype(std::min(listed.size(), std::size_t(std::max(limit, 0)))));
    for (std::size_t i = 0; i < listed.size() && i < std::size_t(std::max(limit, 0)); ++i)
        out.append(listed.at(i)->song);
    return out;
}
