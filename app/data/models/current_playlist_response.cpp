/*
 * Reads play queue replies whose keys and nesting vary into uniform items, writes them back under
 * one set of keys, and drops repeated entries. One table of fields drives both reading and
 * writing: a row ties an output key to a slot in the item's arrays, to its input keys and to a
 * rule for values that need more than a plain read. CurrentPlaylistResponse::fromJson finds the
 * payload, parseItems unwraps it down to an array, and each object there goes through
 * CurrentPlaylistItem::fromJson. Paging fields are looked up at the top level first and then in
 * the payload object.
 */
#include "data/models/current_playlist_response.h"

#include "core/utils/peer_time.h"
#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

using Json = nlohmann::ordered_json;
using Text = CurrentPlaylistItem::Text;
using Int = CurrentPlaylistItem::Int;

namespace {

// Time: a Plain number that is a time; one out of range (PeerTime) reads as 0, as a missing one does.
enum class Rule : quint8 { Plain, Time, MusicPath, Name, Title, IsCue, TrackId };

// One row of the field table. The slot is an index into the item's text array or number array, and
// isText tells which.
struct QueueField {
    const char *key; // the writer's key
    // Has to agree with the enum the slot was cast from, since toJson picks the array by it and
    // would otherwise fetch an unrelated field.
    bool isText;
    quint8 slot;
    Rule rule;
    QStringList aliases;
};

QStringList keys(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *k : list)
        out.append(QString::fromLatin1(k));
    return out;
}

// The 35 fields in declaration order with the keys each is read from.
const std::vector<QueueField> &queueFields()
{
    // Built on the first call and shared afterwards. The order of the rows is the order in which
    // toJson writes the keys, because ordered_json keeps insertion order. A new field needs a row
    // here besides its enum value, or it is neither read nor written. A key may serve two rows:
    // sourceId feeds the source id and can also stand in for the music path.
    static const std::vector<QueueField> fields{
        {"addedTime", false, quint8(Int::addedTime), Rule::Plain, keys({"addedTime", "added_time"})},
        {"album", true, quint8(Text::album), Rule::Plain, keys({"album", "albumName", "subtitle"})},
        {"arranger", true, quint8(Text::arranger), Rule::Plain, keys({"arranger"})},
        {"artist", true, quint8(Text::artist), Rule::Plain, keys({"artist", "artistName", "singer"})},
        {"bitDepth", false, quint8(Int::bitDepth), Rule::Plain, keys({"bitDepth", "bit_depth"})},
        {"bitRate", false, quint8(Int::bitRate), Rule::Plain, keys({"bitRate", "bit_rate", "bitrate"})},
        {"channels", false, quint8(Int::channels), Rule::Plain, keys({"channels"})},
        {"composer", true, quint8(Text::composer), Rule::Plain, keys({"composer"})},
        {"coverArt", true, quint8(Text::coverArt), Rule::Plain,
         keys({"coverArt", "cover_art", "coverUrl", "cover_url", "imageUrl", "picUrl", "albumImageUrl"})},
        {"duration", false, quint8(Int::duration), Rule::Time, keys({"duration", "durationMs", "duration_ms"})},
        {"format", true, quint8(Text::format), Rule::Plain, keys({"format", "quality", "level"})},
        {"genre", true, quint8(Text::genre), Rule::Plain, keys({"genre"})},
        {"id", false, quint8(Int::id), Rule::Plain, keys({"id", "_id"})},
        {"isCurrentPlaying", false, quint8(Int::isCurrentPlaying), Rule::Plain,
         keys({"isCurrentPlaying", "is_current_playing", "current"})},
        {"isFavorite", false, quint8(Int::isFavorite), Rule::Plain, keys({"isFavorite", "is_favorite", "favorite"})},
        {"isCue", true, quint8(Text::isCue), Rule::IsCue, keys({"isCue", "is_cue"})},
        {"lyricist", true, quint8(Text::lyricist), Rule::Plain, keys({"lyricist"})},
        {"musicPath", true, quint8(Text::musicPath), Rule::MusicPath,
         keys({"musicPath", "music_path", "songPath", "song_path", "path", "songId", "song_id", "mediaId", "media_id",
               "extSongId", "ext_song_id", "sourceId", "source_id"})},
        {"name", true, quint8(Text::name), Rule::Name, keys({"name", "filename"})},
        {"playOrder", false, quint8(Int::playOrder), Rule::Plain, keys({"playOrder", "play_order"})},
        {"playPosition", false, quint8(Int::playPosition), Rule::Time, keys({"playPosition", "play_position"})},
        {"producer", true, quint8(Text::producer), Rule::Plain, keys({"producer"})},
        {"releaseYear", false, quint8(Int::releaseYear), Rule::Plain, keys({"releaseYear", "release_year"})},
        {"sampleRate", false, quint8(Int::sampleRate), Rule::Plain, keys({"sampleRate", "sample_rate", "sampleRateHz"})},
        {"sourcePlatform", true, quint8(Text::sourcePlatform), Rule::Plain,
         keys({"sourcePlatform", "source_platform", "metadataKeySource", "metadata_key_source", "packageName",
               "actualSource", "actual_source"})},
        {"sourceId", true, quint8(Text::sourceId), Rule::Plain,
         keys({"sourceId", "source_id", "sourceResourceId", "source_resource_id", "resourceId", "resource_id",
               "playlistId", "playlist_id", "albumId", "album_id", "artistId", "artist_id", "toplistId", "toplist_id"})},
        {"sourceCategory", true, quint8(Text::sourceCategory), Rule::Plain,
         keys({"sourceCategory", "source_category", "sourceResourceType", "source_resource_type", "sourceType",
               "source_type", "collectionType", "collection_type", "resourceType", "resource_type", "category"})},
        {"sourceTitle", true, quint8(Text::sourceTitle), Rule::Plain,
         keys({"sourceTitle", "source_title", "defaultAlbum", "default_album", "playlistTitle", "playlist_title",
               "playlistName", "playlist_name", "collectionTitle", "collection_title"})},
        {"sourceSubtitle", true, quint8(Text::sourceSubtitle), Rule::Plain,
         keys({"sourceSubtitle", "source_subtitle", "sourceCreator", "source_creator", "creator", "creatorName",
               "creator_name", "playlistCreator", "playlist_creator"})},
        {"sourceCoverUrl", true, quint8(Text::sourceCoverUrl), Rule::Plain,
         keys({"sourceCoverUrl", "source_cover_url", "defaultCoverUrl", "default_cover_url", "playlistCoverUrl",
               "playlist_cover_url", "collectionCoverUrl", "collection_cover_url"})},
        {"title", true, quint8(Text::title), Rule::Title, keys({"title", "songName", "song_name"})},
        {"trackId", false, quint8(Int::trackId), Rule::TrackId, keys({"trackId", "trackid", "track_id", "cue_track_id"})},
        {"startOffset", false, quint8(Int::startOffset), Rule::Plain, keys({"startOffset", "start_offset"})},
        {"endOffset", false, quint8(Int::endOffset), Rule::Plain, keys({"endOffset", "end_offset"})},
        {"platformURL", true, quint8(Text::platformURL), Rule::Plain,
         keys({"platformURL", "platformUrl", "platform_url", "playUrl", "play_url"})},
    };
    return fields;
}

// Gives fromJson the keys of a special field before it walks the table. It suits rules that occur
// in one row; for Plain or Time it would give just the first such row.
const QueueField &fieldByRule(Rule rule)
{
    for (const QueueField &f : queueFields())
        if (f.rule == rule)
            return f;
    // Only satisfies the return type: every Rule value occurs in the table, so the loop returns
    // before this.
    return queueFields().front();
}

// Used on the reply and again on each object nested in it, so {"data": {"list": [...]}} is
// unwrapped in two steps.
const QStringList kPayloadKeys = keys({"data", "list", "items", "playlist", "currentPlaylist"});

// Replies nest the entry list under list keys; a bound keeps a hostile reply from exhausting the stack.
constexpr int kMaxNesting = 32;

// Follows objects inward until it meets an array and turns that array's objects into items. An
// object with none of the payload keys gives an empty list; it is not taken for a single entry.
QList<CurrentPlaylistItem> parseItems(const Json &value, int depth)
{
    QList<CurrentPlaylistItem> out;
    if (value.is_object()) {
        // The depth counts the objects already opened; at 32 the search ends with an empty list.
        if (depth >= kMaxNesting)
            return out;
        if (const Json *inner = JsonValueReaders::_readFirst(value, kPayloadKeys))
            return parseItems(*inner, depth + 1);
        return out;
    }
    if (value.is_array()) {
        // Elements such as null or a number are dropped, so the list can be shorter than the
        // array.
        for (const Json &e : value)
            if (e.is_object())
                out.append(CurrentPlaylistItem::fromJson(e));
    }
    return out;
}

// Accepts the playing entry as an object or wrapped in arrays, of which only the first element is
// followed: [[{...}]] gives the inner object.
std::optional<CurrentPlaylistItem> parseItem(const Json &value, int depth)
{
    // An empty object still gives an item, with empty texts and zeros, and not nullopt.
    if (value.is_object())
        return CurrentPlaylistItem::fromJson(value);
    // The test for empty has to come before front(), which is undefined on an empty array.
    if (value.is_array() && !value.empty() && depth < kMaxNesting)
        return parseItem(value.front(), depth + 1);
    return std::nullopt;
}

} // namespace

std::optional<QString> CurrentPlaylistItem::_readNullableString(const Json &map, const QStringList &keys)
{
    const Json *v = JsonValueReaders::_readFirst(map, keys);
    if (!v)
        return std::nullopt;
    const QString t = JsonValueReaders::textForm(*v).trimmed();
    // A blank text and the word null in any letter case count as absent: " NULL " gives nullopt,
    // while "nullable" is kept.
    if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return t;
}

// The fallback stands in for a blank or "null" value as well as for a missing key.
QString CurrentPlaylistItem::_readString(const Json &map, const QStringList &keys, const QString &fallback)
{
    return _readNullableString(map, keys).value_or(fallback);
}

// Tries the kinds a number may arrive in: boolean, JSON number, text holding an integer, and last,
// text holding a real.
std::optional<qint64> CurrentPlaylistItem::_readInt(const Json &map, const QStringList &keys)
{
    const Json *v = JsonValueReaders::_readFirst(map, keys);
    if (!v)
        return std::nullopt;
    // Flags such as isFavorite may come as true or false; they are stored as 1 or 0.
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    if (v->is_number())
        return JsonValueReaders::_asInt(v);
    const QString t = JsonValueReaders::textForm(*v).trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Integers are tried before reals because a double holds whole numbers exactly only up to
    // 2^53, so a longer id could change on the way through it.
    if (const auto i = JsonValueReaders::parseInteger(t))
        return i;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return JsonValueReaders::truncateReal(d);
    // Text that is no number counts as absent, which lets the caller's value_or or second lookup
    // take over.
    return std::nullopt;
}

std::optional<qint64> CurrentPlaylistItem::_extractTrackIdFromPath(const QString &path)
{
    // The number has to end the path: "/a/disc.iso#TRACK7" gives 7, "/a/disc.iso#track7.flac"
    // gives nothing.
    static const QRegularExpression re(QStringLiteral("#track(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(path.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return JsonValueReaders::parseInteger(m.captured(1));
}

// Path, track number, name and title are read ahead of the loop because fields depend on one
// another: the name may come from the title or the path, and the CUE mark from the track number.
CurrentPlaylistItem CurrentPlaylistItem::fromJson(const Json &map)
{
    CurrentPlaylistItem item;
    if (!map.is_object())
        return item;
    const QString musicPath = _readString(map, fieldByRule(Rule::MusicPath).aliases);
    // A number given in the reply wins, even 0; the suffix of the path is consulted only when no
    // key yields a number.
    const qint64 trackId = _readInt(map, fieldByRule(Rule::TrackId).aliases)
                               .value_or(_extractTrackIdFromPath(musicPath).value_or(0));
    const QString nameKeys = _readString(map, fieldByRule(Rule::Name).aliases);
    const QString titleKeys = _readString(map, fieldByRule(Rule::Title).aliases);
    // Name and title borrow from each other before either takes the path, so a reply with just the
    // title "Song" stores Song in both.
    auto firstNonEmpty = [](std::initializer_list<QString> list) {
        for (const QString &s : list)
            if (!s.isEmpty())
                return s;
        return QString();
    };
    for (const QueueField &f : queueFields()) {
        switch (f.rule) {
        case Rule::MusicPath:
            item.set(Text(f.slot), musicPath);
            break;
        case Rule::TrackId:
            item.set(Int(f.slot), trackId);
            break;
        case Rule::Name:
            item.set(Text(f.slot), firstNonEmpty({nameKeys, titleKeys, musicPath}));
            break;
        case Rule::Title:
            item.set(Text(f.slot), firstNonEmpty({titleKeys, nameKeys, musicPath}));
            break;
        // A mark in the reply is kept as it is. Without one it follows the track number: trackId 3
        // gives "1", trackId 0 leaves the text empty.
        case Rule::IsCue: {
            const QString cue = _readString(map, f.aliases);
            item.set(Text(f.slot), !cue.isEmpty() ? cue : (trackId >= 1 ? QStringLiteral("1") : QString()));
            break;
        }
        case Rule::Time:
            item.set(Int(f.slot), PeerTime::ms(_readInt(map, f.aliases)).value_or(0));
            break;
        case Rule::Plain:
            if (f.isText)
                item.set(Text(f.slot), _readString(map, f.aliases));
            else
                item.set(Int(f.slot), _readInt(map, f.aliases).value_or(0));
            break;
        }
    }
    return item;
}

// Writes all fields, empty texts and zeros included. Each row's key is also among its aliases,
// which is what lets fromJson find the fields in this output.
Json CurrentPlaylistItem::toJson() const
{
    Json out = Json::object();
    for (const QueueField &f : queueFields()) {
        if (f.isText)
            out[f.key] = text(Text(f.slot)).toStdString();
        else
            out[f.key] = number(Int(f.slot));
    }
    return out;
}

QString CurrentPlaylistItem::displayTitle() const
{
    // Matters for items built with set; fromJson has already filled an empty title from the name
    // or path.
    return title().isEmpty() ? name() : title();
}

QString CurrentPlaylistItem::displayArtist() const
{
    // The placeholder, Chinese for "unknown artist", is for display only; the artist field stays
    // empty.
    return artist().isEmpty() ? QStringLiteral("未知艺术家") : artist();
}

// Copies field by field without the table, so a new queue field must be added here by hand. The
// entry's id is not carried over.
MusicModel CurrentPlaylistItem::toMusicModel() const
{
    using MT = MusicModel::Text;
    using MI = MusicModel::Int;
    MusicModel::Builder b(name(), musicPath());
    b.set(MT::album, album()).set(MT::arranger, arranger()).set(MT::artist, artist());
    b.set(MI::bitDepth, bitDepth()).set(MI::bitRate, bitRate()).set(MI::channels, channels());
    b.set(MT::composer, composer()).set(MT::coverArt, coverArt()).set(MI::duration, duration());
    b.set(MT::format, format()).set(MT::genre, genre()).set(MI::isFavorite, isFavorite());
    b.set(MT::lyricist, lyricist()).set(MT::producer, producer()).set(MI::releaseYear, releaseYear());
    b.set(MI::sampleRate, sampleRate()).set(MT::isCue, isCue()).set(MI::trackId, trackId());
    b.set(MI::startOffset, startOffset()).set(MI::endOffset, endOffset()).set(MI::playOrder, playOrder());
    b.set(MI::playPosition, playPosition()).set(MI::addedTime, addedTime());
    b.set(MT::sourcePlatform, sourcePlatform()).set(MT::sourceId, sourceId());
    b.set(MT::sourceCategory, sourceCategory()).set(MT::sourceTitle, sourceTitle());
    b.set(MT::sourceSubtitle, sourceSubtitle()).set(MT::sourceCoverUrl, sourceCoverUrl());
    b.set(MT::platformURL, platformURL());
    b.set(MT::title, title().isEmpty() ? name() : title());
    // Only 1 counts as playing; 0 or 2 gives false.
    b.setIsCurrentPlaying(isCurrentPlaying() == 1);
    // The queue entry has no fields for these, so they get fixed values.
    b.set(MI::addPlay, 1).set(MI::addalbum, 0).set(MI::size, 0);
    return b.build();
}

QList<CurrentPlaylistItem> CurrentPlaylistResponse::_parseCurrentPlaylistItems(const Json &value)
{
    return parseItems(value, 0);
}

std::optional<CurrentPlaylistItem> CurrentPlaylistResponse::_parseCurrentPlaylistItem(const Json &value)
{
    return parseItem(value, 0);
}

CurrentPlaylistResponse CurrentPlaylistResponse::fromJson(const Json &map)
{
    CurrentPlaylistResponse r;
    // A reply that is an array or a bare value gives the defaults: code 0, no entries and no
    // message.
    if (!map.is_object())
        return r;
    const Json *payload = JsonValueReaders::_readFirst(map, kPayloadKeys);
    // Only an object can hold paging fields of its own, so this stays null when the payload is the
    // array itself.
    const Json *nested = payload && payload->is_object() ? payload : nullptr;
    r.data = payload ? _parseCurrentPlaylistItems(*payload) : QList<CurrentPlaylistItem>();

    auto topThenNested = [&](std::initializer_list<const char *> names) -> const Json * {
        if (const Json *v = JsonValueReaders::_readFirst(map, names))
            return v;
        return nested ? JsonValueReaders::_readFirst(*nested, names) : nullptr;
    };
    // Unlike topThenNested, this judges the parsed number and not the mere presence of a key: a
    // top-level total of "" still lets the nested total through.
    auto intTopThenNested = [&](const QStringList &names) {
        const auto top = CurrentPlaylistItem::_readInt(map, names);
        if (top || !nested)
            return top;
        return CurrentPlaylistItem::_readInt(*nested, names);
    };
    const Json *current = topThenNested({"currentItem", "current_item", "currentPlaying", "current_playing"});

    // Without a readable status the reply is judged by its content: 1 when entries were parsed, 0
    // when the list is empty.
    r.code = CurrentPlaylistItem::_readInt(map, keys({"code", "status", "statusCode"})).value_or(r.data.isEmpty() ? 0 : 1);
    r.message = CurrentPlaylistItem::_readNullableString(map, keys({"message", "msg", "error"}));
    // The fallback counts the entries kept by the parser, which is the size of this page.
    r.total = intTopThenNested(keys({"total", "totalCount", "count", "size"})).value_or(r.data.size());
    // Stays empty when neither level has it, so that a missing index is not mistaken for index 0.
    r.currentIndex = intTopThenNested(keys({"currentIndex", "current_index", "positionIndex", "position_index"}));
    r.currentPage = intTopThenNested(keys({"currentPage", "current_page"}));
    // A value of an unusable kind, such as a text or an empty array, leaves currentItem empty.
    if (current)
        r.currentItem = _parseCurrentPlaylistItem(*current);
    return r;
}

// Absent optionals are written as null and not left out, so the output has the same seven keys
// whatever the content.
Json CurrentPlaylistResponse::toJson() const
{
    Json out = Json::object();
    out["code"] = code;
    out["data"] = recordListJson(data);
    out["message"] = message ? Json(message->toStdString()) : Json();
    out["total"] = total;
    out["currentIndex"] = currentIndex ? Json(*currentIndex) : Json();
    out["currentPage"] = currentPage ? Json(*currentPage) : Json();
    out["currentItem"] = currentItem ? currentItem->toJson() : Json();
    return out;
}

CurrentPlaylistResponse CurrentPlaylistResponse::defaultValue()
{
    CurrentPlaylistResponse r;
    r.code = 0;
    r.message = QStringLiteral("No data available");
    r.total = 0;
    // An explicit -1, unlike the empty optional that fromJson leaves when a reply names no index.
    r.currentIndex = -1;
    r.currentPage = -1;
    return r;
}

// Cuts at the last "#track" in any letter case, whatever follows: "/a/disc.cue#Track12" gives
// "/a/disc.cue". A path without it comes back whole.
QString CurrentPlaylistResponse::_stripCueSuffix(const QString &path)
{
    const qsizetype at = path.lastIndexOf(QLatin1String("#track"), -1, Qt::CaseInsensitive);
    return at < 0 ? path : path.left(at);
}

// Walks the page once and keeps the first entry for each file or container track, in the order
// received. Entries are compared by path without suffix and by track number; title and id play no
// part.
CurrentPlaylistResponse CurrentPlaylistResponse::deduplicate() const
{
    if (data.isEmpty())
        return *this;
    // Together with wholeFileBases this mirrors what is in taken. A base is in one of the two at
    // most: as separate tracks or as a whole file.
    QHash<QString, QSet<qint64>> trackIdsByBase;
    QSet<QString> wholeFileBases;
    QList<CurrentPlaylistItem> taken;
    taken.reserve(data.size());
    for (const CurrentPlaylistItem &item : data) {
        const QString base = _stripCueSuffix(item.musicPath());
        // Without a path there is nothing to compare, so such entries are all kept, even equal
        // ones.
        if (base.isEmpty()) {
            taken.append(item);
            continue;
        }
        if (item.trackId() < 1) {
            // A whole-file entry is dropped when the file or one of its tracks has been taken
            // already.
            if (trackIdsByBase.contains(base) || wholeFileBases.contains(base))
                continue;
            taken.append(item);
            wholeFileBases.insert(base);
            continue;
        }
        // Runs at most once for a base, since whole-file entries are refused above once a track is
        // known. For disc.iso, disc.iso#track1 and disc.iso#track2 with track numbers 0, 1 and 2,
        // the first is taken, then removed here, and the two tracks remain.
        if (!trackIdsByBase.contains(base) && wholeFileBases.contains(base)) {
            // The container's tracks replace the entry for the container file.
            taken.removeIf([&base](const CurrentPlaylistItem &t) {
                return t.trackId() < 1 && _stripCueSuffix(t.musicPath()) == base;
            });
            wholeFileBases.remove(base);
        }
        // The [] operator creates the set for a new base, and that makes the contains tests above
        // see it for later entries.
        QSet<qint64> &ids = trackIdsByBase[base];
        if (ids.contains(item.trackId()))
            continue;
        ids.insert(item.trackId());
        taken.append(item);
    }
    // The other fields are copied unchanged; total and currentIndex are not adjusted to the
    // shortened list.
    CurrentPlaylistResponse r = *this;
    r.data = taken;
    return r;
}
