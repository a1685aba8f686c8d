/*
 * Turns the catalogue's JSON replies into the app's records. A constant table per record lists the
 * reply keys for each member and how the value is read; recordView lays an element over its nested
 * object, and readTable fills the record from that view. The parse functions then add what a table
 * cannot express, such as singers, quality labels, publish years and child lists. Views read the
 * JSON in place, so the element has to outlive them. Search hints take another path: a bounded
 * recursive walk that gathers distinct texts.
 */
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"

#include "core/utils/peer_time.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include "core/utils/json_utils.h"

#include <cstring>
#include <vector>

using namespace KugouOpenApiValues;
using namespace KugouValueRules;

namespace KugouCatalogueParsers {

namespace {

// One field of a record's alias table: the member, the reply keys in the order they are tried,
// and how the value is read.
template <class R>
struct Field {
    // singerText: a song's singer name, read with its singers (applySongSingers).
    // time: an integer that is a time; one out of range (PeerTime) reads as 0, as a missing one does.
    enum Kind { text, image, integer, time, singerText };
    // Decides which member pointer is in use: textMember for text, image and singerText, intMember
    // for integer and time. The other one stays null, so a reader must go by the kind before it
    // dereferences either.
    Kind kind;
    QString R::*textMember = nullptr;
    qint64 R::*intMember = nullptr;
    KeyList keys;
    // For singerText: the keys are the first of the singer rules' name keys, in their order.
    bool rulesPrefix = false;
};

// R is deduced from the member pointer, so a table row names just the member and its keys.
template <class R>
Field<R> text(QString R::*member, KeyList keys)
{
    return Field<R>{Field<R>::text, member, nullptr, std::move(keys)};
}

// A picture address: read as text, then https.
template <class R>
Field<R> image(QString R::*member, KeyList keys)
{
    return Field<R>{Field<R>::image, member, nullptr, std::move(keys)};
}

// For counts and type codes: the number is stored as read, without the range check that timeValue
// rows get.
template <class R>
Field<R> integer(qint64 R::*member, KeyList keys)
{
    return Field<R>{Field<R>::integer, nullptr, member, std::move(keys)};
}

// The row only records the kind; the range check runs in readTable, when a value is actually read.
template <class R>
Field<R> timeValue(qint64 R::*member, KeyList keys)
{
    return Field<R>{Field<R>::time, nullptr, member, std::move(keys)};
}

// The keys begin the singer rules' name keys, in their order: the value found under them is the
// one those rules would find.
bool beginsSingerNameKeys(const KeyList &keys)
{
    // The comparison goes by position and by the text of the keys. If the rules began a, b, c,
    // then {a, b} would pass and {b, a} would not. The size test comes first, so rules[i] stays
    // within its list.
    const KeyList &rules = _songSingerNameKeys();
    if (keys.size() > rules.size())
        return false;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (std::strcmp(keys[i].name, rules[i].name) != 0)
            return false;
    return true;
}

// A song's singer name: the display name over its singers, else the text under the keys.
template <class R>
Field<R> singerText(QString R::*member, KeyList keys)
{
    // Worked out before keys is moved into the field; afterwards the list could no longer be
    // compared.
    const bool prefix = beginsSingerNameKeys(keys);
    return Field<R>{Field<R>::singerText, member, nullptr, std::move(keys), prefix};
}

// A record's table: the nested object merged under the element (none when empty), then the fields.
template <class R>
struct Table {
    KeyList nested;
    std::vector<Field<R>> fields;
};

// The element's own fields over those of its first nested object, copied once. A record's reader
// never reads the nested object again from the result, so it can leave that one out (the copy
// of it was most of the cost of the merge).
Json mergedOf(const Json &element, const KeyList &nested, bool keepNested = true)
{
    if (!element.is_object())
        return Json::object();
    // One nested object at most is merged. When the first match is not an object, or is empty, the
    // element is returned as it is and the other nested keys are not tried.
    const Json *inner = nested.empty() ? nullptr : _firstValue(element, nested);
    if (!inner || !inner->is_object() || inner->empty())
        return element;
    // The copy starts from the nested object and the element is written over it, so the element
    // wins a clash: {"name":"A","base":{"name":"B","pic":"p"}} gives name "A" and pic "p".
    Json out = *inner;
    for (auto it = element.begin(); it != element.end(); ++it) {
        // The address identifies the nested member whichever alias it was found under. If the
        // nested object has a key of that same name, the member is written after all; otherwise
        // the inner value would show where the element's own belongs.
        if (!keepNested && &it.value() == inner && !out.contains(it.key()))
            continue;
        out[it.key()] = it.value();
    }
    return out;
}

// The same merge read in place: the view reads every key as the merged copy holds it.
MapView mergedView(const Json &element, const KeyList &nested, bool keepNested = true)
{
    if (!element.is_object())
        return MapView();
    const Json *inner = nested.empty() ? nullptr : _firstValue(element, nested);
    // The flag is turned round: MapView is told whether to leave the nested member out, while
    // keepNested says whether to keep it.
    return MapView(element, inner, !keepNested);
}

// The record's fields, but the one of the member known (read already by the caller).
template <class R>
R readTable(const MapView &object, const Table<R> &table, QString R::*known = nullptr)
{
    R out;
    for (const Field<R> &field : table.fields) {
        // Singer rows are left for applySongSingers, which has to run afterwards for tables that
        // have one. The test that known is set matters: integer and time rows have a null
        // textMember, which would equal a null known, and they would all be skipped.
        if (field.kind == Field<R>::singerText || (known && field.textMember == known))
            continue;
        const Json *value = _firstValue(object, field.keys);
        switch (field.kind) {
        case Field<R>::text:
            out.*field.textMember = _asString(value);
            break;
        case Field<R>::image:
            out.*field.textMember = _normalizeImageOf(value);
            break;
        case Field<R>::integer:
            out.*field.intMember = _asInt(value);
            break;
        case Field<R>::time:
            out.*field.intMember = PeerTime::ms(_asInt(value)).value_or(0);
            break;
        // Never reached, as the loop passes over these rows above; it stands here so that the
        // switch names every kind.
        case Field<R>::singerText:
            break;
        }
    }
    return out;
}

// Singers, the display name over them with the table's name as the fallback, and (where the
// record has one) the first singer id before the table's id.
template <class R>
R readTable(const Json &object, const Table<R> &table)
{
    // The table's nested keys are not consulted on this path, so an object with a nested part has
    // to be merged beforehand, as _albumObject does for the album header.
    return readTable(MapView(object), table);
}

// The singers, and the singer name: the display name over them, else the table's singer text
// (its singerText field; a name read as text stays as it is). The text is made only when no
// singer has a name, and the singer rules read the value the table found when its keys begin
// theirs.
template <class R>
void applySongSingers(R &record, const MapView &object, const Table<R> &table)
{
    // The song tables have one singerText row each; with several, the last would be used.
    const Field<R> *field = nullptr;
    for (const Field<R> &candidate : table.fields)
        if (candidate.kind == Field<R>::singerText)
            field = &candidate;
    const Json *value = field ? _firstValue(object, field->keys) : nullptr;
    // Keys in another order than the rules' could lead to a different value, so the value found
    // here is passed on only when rulesPrefix holds.
    record.singers = _parseSongSingers(object, field && field->rulesPrefix ? value : nullptr);
    // The empty fallback makes an empty result mean that no singer had a name, which is what the
    // branches below depend on.
    QString display = _songSingerDisplayName(record.singers, QString());
    if (!display.isEmpty())
        record.*(field ? field->textMember : &R::singerName) = std::move(display);
    else if (field)
        record.*field->textMember = _asString(value);
}

// Runs after readTable, because it replaces the id the table read: with singer_id "7" in the song
// and a first singer whose id is "3", singerId ends as "3". The table's id stays when the singers
// give none.
template <class R>
void applySongSingersWithId(R &record, const MapView &object, const Table<R> &table)
{
    applySongSingers(record, object, table);
    const QString firstId = _songSingerFirstId(record.singers);
    if (!firstId.isEmpty())
        record.singerId = firstId;
}

// These lists stand above the tables on purpose: constants in one source file are initialised in
// the order they are written, and the tables copy the lists while they are being built. A list
// moved below its table would be copied before it exists.
const KeyList kDurationKeys{"duration", "duration_ms", "durationMs", "time_length", "timeLength", "timelen"};
// The order is a preference: {"id":"9","song_id":"5"} reads as "5", because the bare id is tried
// last.
const KeyList kSongIdKeys{"song_id", "songId", "id"};
const KeyList kSongNameKeys{"song_name", "songName", "name"};
const KeyList kAlbumCoverKeys{"album_img", "albumImg", "pic"};
const KeyList kPictureKeys{"pic", "image", "img"};
const KeyList kResourceIdKeys{"resource_id", "resourceId", "target_id", "targetId"};
const KeyList kResourceTypeKeys{"resource_type", "resourceType", "type"};
const KeyList kAvatarKeys{"singer_img", "singerImg", "avatar", "avatarUrl", "img"};
const KeyList kPublishYearKeys{"publish_year", "publishYear"};

// The empty first part means that no nested object is merged: a banner is read from the element
// alone.
const Table<KugouHomeBanner> kBanner{{},
                                        {text(&KugouHomeBanner::title, {"name", "title"}),
                                         image(&KugouHomeBanner::imageUrl, kPictureKeys),
                                         text(&KugouHomeBanner::resourceId, kResourceIdKeys),
                                         integer(&KugouHomeBanner::resourceType, kResourceTypeKeys),
                                         text(&KugouHomeBanner::intro, {"intro", "subtitle", "sub_title", "desc", "description"})}};

// The plain singer name is tried before the "_bak" one here, while most song tables below begin
// with "_bak".
const Table<KugouHomeAlbum> kHomeAlbum{{},
                                          {text(&KugouHomeAlbum::albumId, {"album_id", "albumId"}),
                                           text(&KugouHomeAlbum::albumName, {"album_name", "albumName", "name"}),
                                           text(&KugouHomeAlbum::singerName, {"singer_name", "singerName", "singer_name_bak"}),
                                           image(&KugouHomeAlbum::coverUrl, kAlbumCoverKeys),
                                           text(&KugouHomeAlbum::publishTime, {"publish_time", "publishTime"}),
                                           text(&KugouHomeAlbum::intro, {"intro", "description", "desc"})}};
const KeyList kSupportQualityKeys{"support_quality", "supportQuality", "qualities"};

const Table<KugouHomeEditorPick> kEditorsPick{{},
                                                 {text(&KugouHomeEditorPick::title, {"name", "title"}),
                                                  image(&KugouHomeEditorPick::imageUrl, kPictureKeys),
                                                  text(&KugouHomeEditorPick::intro, {"intro", "description", "desc", "subtitle"}),
                                                  text(&KugouHomeEditorPick::resourceId, kResourceIdKeys),
                                                  integer(&KugouHomeEditorPick::resourceType, kResourceTypeKeys)}};

// The year and the time are both read because _buildPublishYear needs the two of them to settle
// publishYear. A bare "id" is not accepted as the album id here, though the category table does
// accept it.
const Table<KugouAlbum> kPerfectionAlbum{
    {},
    {text(&KugouAlbum::albumId, {"album_id", "albumId"}),
     text(&KugouAlbum::albumName, {"album_name", "albumName", "name"}),
     text(&KugouAlbum::singerName, {"singer_name", "singerName", "singer_name_bak"}),
     image(&KugouAlbum::coverUrl, kAlbumCoverKeys),
     text(&KugouAlbum::publishTime, {"publish_time", "publishTime"}),
     text(&KugouAlbum::publishYear, kPublishYearKeys),
     text(&KugouAlbum::intro, {"intro", "description", "desc"})}};

// Several kinds of id can stand side by side in one element; the earliest in this list wins and
// the bare "id" is the last resort.
const Table<KugouHomePlaylist> kHomePlaylist{
    {},
    {text(&KugouHomePlaylist::playlistId, {"playlist_id", "playlistId", "playlistid", "playlistID", "list_id", "listId", "songlist_id",
                                              "songListId", "global_collection_id", "globalCollectionId", "id"}),
     text(&KugouHomePlaylist::playlistName, {"playlist_name", "playlistName", "name", "title"}),
     text(&KugouHomePlaylist::intro, {"intro", "description", "desc", "subtitle"}),
     image(&KugouHomePlaylist::coverUrl, kPictureKeys)}};

const Table<KugouCategory> kCategory{{},
                                        {text(&KugouCategory::categoryId, {"category_id", "categoryId", "id"}),
                                         text(&KugouCategory::name, {"name", "title"}),
                                         image(&KugouCategory::coverUrl, kPictureKeys)}};

// Building the singerText row calls beginsSingerNameKeys, and through it _songSingerNameKeys,
// while the program's constants are still being initialised. That function therefore has to work
// at that point, without leaning on a constant that may not exist yet.
const Table<KugouSong> kCategorySong{
    {"base", "song", "info"},
    {text(&KugouSong::songId, kSongIdKeys), text(&KugouSong::songName, kSongNameKeys),
     text(&KugouSong::singerId, {"singer_id", "singerId", "artist_id", "artistId", "author_id", "authorId"}),
     singerText(&KugouSong::singerName, {"singer_name_bak", "singerNameBak", "singer_name"}),
     text(&KugouSong::albumId, {"album_id", "albumId"}), text(&KugouSong::albumName, {"album_name", "albumName"}),
     image(&KugouSong::coverUrl, kAlbumCoverKeys), timeValue(&KugouSong::duration, kDurationKeys)}};

// Serves a singer's albums too, through _parseSingerAlbum, so a change of keys here reaches both
// lists. The publish time is preferred and the publish date is the fallback.
const Table<KugouAlbum> kCategoryAlbum{
    {"base", "album", "info"},
    {text(&KugouAlbum::albumId, {"album_id", "albumId", "id"}),
     text(&KugouAlbum::albumName, {"album_name", "albumName", "name"}),
     text(&KugouAlbum::singerName, {"singer_name", "singerName", "singer_name_bak"}),
     image(&KugouAlbum::coverUrl, kAlbumCoverKeys),
     text(&KugouAlbum::publishTime, {"publish_time", "publishTime", "publish_date", "publishDate"}),
     text(&KugouAlbum::publishYear, kPublishYearKeys), text(&KugouAlbum::intro, {"intro", "description", "desc"})}};

const Table<KugouFeaturedAlbumTagGroup> kTagGroup{{},
                                                     {text(&KugouFeaturedAlbumTagGroup::groupId, {"type_id", "typeId", "id"}),
                                                      text(&KugouFeaturedAlbumTagGroup::groupName, {"tag_type", "tagType", "name"})}};
const KeyList kMultipleChoiceKeys{"is_multiple_choice", "isMultipleChoice", "multiple_choice", "multipleChoice", "multiple"};
const KeyList kTagListKeys{"children", "list", "items", "tags"};

// The bare "id" comes first here, the reverse of the category and group tables:
// {"id":"1","tag_id":"2"} reads as "1".
const Table<KugouFeaturedAlbumTag> kTag{{},
                                           {text(&KugouFeaturedAlbumTag::tagId, {"id", "tag_id", "tagId"}),
                                            text(&KugouFeaturedAlbumTag::tagName, {"tag_name", "tagName", "name"})}};

// The curated list names the publish date before the publish time.
const Table<KugouAlbum> kFeaturedAlbum{
    {"base", "album", "info"},
    {text(&KugouAlbum::albumId, {"album_id", "albumId", "id"}), text(&KugouAlbum::albumName, {"album_name", "albumName", "name"}),
     text(&KugouAlbum::singerName, {"singer_name", "singerName", "singer_name_bak"}), image(&KugouAlbum::coverUrl, kAlbumCoverKeys),
     text(&KugouAlbum::publishTime, {"publish_date", "publishDate", "publish_time", "publishTime"}),
     text(&KugouAlbum::publishYear, kPublishYearKeys), text(&KugouAlbum::intro, {"intro", "description", "desc"})}};
// Read from the list element itself, never from the merged object.
const Table<KugouFeaturedAlbum> kFeaturedAlbumOwn{{},
                                                     {text(&KugouFeaturedAlbum::styleTag, {"style_tag", "styleTag"}),
                                                      text(&KugouFeaturedAlbum::rankName, {"rank_name", "rankName"})}};

// The album detail: its header from the album object, its singer from the first singer.
const Table<KugouAlbumDetail> kAlbumHeader{
    {},
    {text(&KugouAlbumDetail::albumName, {"album_name", "albumName", "name"}),
     image(&KugouAlbumDetail::coverUrl, kAlbumCoverKeys),
     text(&KugouAlbumDetail::singerName, {"singer_name_bak", "singerNameBak", "singer_name", "singerName"}),
     text(&KugouAlbumDetail::singerId, {"singer_id", "singerId"}),
     text(&KugouAlbumDetail::intro, {"intro", "description", "desc"}),
     text(&KugouAlbumDetail::publishTime, {"publish_time", "publishTime"}),
     text(&KugouAlbumDetail::albumExtraId, {"album_extra_id", "albumExtraId"})}};
// Read from a singer object, where a bare "name" or "id" is the singer's own. The header table
// accepts "name" for the album and takes the singer only from keys that say singer.
const Table<KugouAlbumDetail> kAlbumSinger{{},
                                           {text(&KugouAlbumDetail::singerName, {"singer_name", "singerName", "name"}),
                                            text(&KugouAlbumDetail::singerId, {"singer_id", "singerId", "id"}),
                                            image(&KugouAlbumDetail::singerAvatarUrl, kAvatarKeys)}};
// "album" is tried before "base" here, while the record tables that merge a nested object start
// with "base".
const KeyList kAlbumNestedKeys{"album", "base", "info"};
const KeyList kAlbumSingerListKeys{"singers", "artists", "artist_list"};

// Without a singer id row, its parser calls applySongSingers and not the variant that also sets
// singerId.
const Table<KugouAlbumSong> kAlbumSong{{},
                                          {text(&KugouAlbumSong::songId, kSongIdKeys), text(&KugouAlbumSong::songName, kSongNameKeys),
                                           singerText(&KugouAlbumSong::singerName, {"singer_name_bak", "singerNameBak", "singer_name"})}};

// The singer keys start with the plain name, unlike the other song tables, so whether they begin
// the rules' keys is worked out for each table separately.
const Table<KugouPlaylistSong> kPlaylistSong{
    {},
    {text(&KugouPlaylistSong::songId, kSongIdKeys), text(&KugouPlaylistSong::songName, kSongNameKeys),
     singerText(&KugouPlaylistSong::singerName, {"singer_name", "singerName", "singer_name_bak"}),
     text(&KugouPlaylistSong::albumId, {"album_id", "albumId"}), text(&KugouPlaylistSong::albumName, {"album_name", "albumName"}),
     image(&KugouPlaylistSong::coverUrl, kAlbumCoverKeys), text(&KugouPlaylistSong::singerId, {"singer_id", "singerId"}),
     timeValue(&KugouPlaylistSong::duration, kDurationKeys),
     text(&KugouPlaylistSong::songExtraId,
          {"song_extra_id", "songExtraId", "extra_id", "extraId", "audio_id", "audioId", "favorite_id", "favoriteId"})}};

const Table<KugouSingerProfile> kSingerInfo{
    {},
    {text(&KugouSingerProfile::singerName, {"singer_name", "singerName", "name"}), image(&KugouSingerProfile::avatarUrl, kAvatarKeys),
     text(&KugouSingerProfile::intro, {"intro", "introduction", "desc", "description"}),
     integer(&KugouSingerProfile::songCount,
             {"song_count", "songCount", "songs_count", "songsCount", "music_count", "musicCount", "song_total", "songTotal", "total_song",
              "totalSong", "total_songs", "totalSongs", "song_num", "songNum", "songs_num", "songsNum"})}};

const Table<KugouSingerSong> kSingerSong{
    {},
    {text(&KugouSingerSong::songId, kSongIdKeys), text(&KugouSingerSong::songName, kSongNameKeys),
     singerText(&KugouSingerSong::singerName, {"singer_name_bak", "singerNameBak", "singer_name"}),
     text(&KugouSingerSong::albumId, {"album_id", "albumId"}), text(&KugouSingerSong::albumName, {"album_name", "albumName"}),
     image(&KugouSingerSong::coverUrl, kAlbumCoverKeys)}};

// A song as a search and the recent plays list it.
const Table<KugouSong> kSong{
    {"base", "song", "info"},
    {text(&KugouSong::songId, kSongIdKeys), text(&KugouSong::songName, kSongNameKeys),
     text(&KugouSong::singerId, {"singer_id", "singerId"}),
     singerText(&KugouSong::singerName, {"singer_name_bak", "singerNameBak", "singer_name", "singerName"}),
     text(&KugouSong::albumId, {"album_id", "albumId"}), text(&KugouSong::albumName, {"album_name", "albumName"}),
     image(&KugouSong::coverUrl, kAlbumCoverKeys), timeValue(&KugouSong::duration, kDurationKeys)}};

// Key order counts for more than nesting, because the keys are looked up in the merged result:
// {"id":"1","singer":{"singer_id":"2"}} gives singerId "2", although "id" stands in the element
// itself.
const Table<KugouSearchSinger> kSearchSinger{
    {"base", "singer", "info"},
    {text(&KugouSearchSinger::singerId, {"singer_id", "singerId", "id"}),
     text(&KugouSearchSinger::singerName, {"singer_name", "singerName", "name"}), image(&KugouSearchSinger::avatarUrl, kAvatarKeys),
     text(&KugouSearchSinger::intro, {"intro", "introduction", "desc", "description"}),
     text(&KugouSearchSinger::shortIntro, {"short_intro", "shortIntro", "identity", "type"})}};

// The singer name read here is provisional: _parseSearchAlbum replaces it when the album lists
// named singers.
const Table<KugouSearchAlbum> kSearchAlbum{
    {"base", "album", "info"},
    {text(&KugouSearchAlbum::albumId, {"album_id", "albumId", "id"}),
     text(&KugouSearchAlbum::albumName, {"album_name", "albumName", "name"}),
     text(&KugouSearchAlbum::singerName, {"singer_name", "singerName", "singer_name_bak", "singerNameBak"}),
     image(&KugouSearchAlbum::coverUrl, kAlbumCoverKeys), text(&KugouSearchAlbum::intro, {"intro", "description", "desc"}),
     text(&KugouSearchAlbum::publishTime, {"publish_time", "publishTime", "publish_date", "publishDate", "pbulish_time"}),
     integer(&KugouSearchAlbum::songCount, {"song_cnt", "songCnt", "song_count", "songCount"})}};
const KeyList kSearchAlbumSingerKeys{"singers", "artists", "artist_list"};
const KeyList kSearchAlbumSingerNameKeys{"singer_name", "singerName", "name"};

// Picture keys that name the playlist are tried before the general ones, so a more specific cover
// wins when both are sent.
const Table<KugouSearchPlaylist> kSearchPlaylist{
    {"base", "playlist", "info"},
    {text(&KugouSearchPlaylist::playlistId, {"playlist_id", "playlistId", "id"}),
     text(&KugouSearchPlaylist::playlistName, {"playlist_name", "playlistName", "name", "title"}),
     image(&KugouSearchPlaylist::coverUrl, {"playlist_img", "playlistImg", "pic_img", "picImg", "pic", "image", "img"}),
     text(&KugouSearchPlaylist::intro, {"intro", "description", "desc", "subtitle"}),
     integer(&KugouSearchPlaylist::songCount, {"song_cnt", "songCnt", "song_count", "songCount"}),
     text(&KugouSearchPlaylist::authorName, {"author_name", "authorName", "creator_name", "creatorName", "user_name", "userName"})}};

// This list and the two after it feed the raw values in _albumQualityData and nothing else here;
// editing them does not change which label is resolved.
const KeyList kQualityLabelKeys{"quality_label", "qualityLabel", "quality_lable"};
const KeyList kHighestQualityKeys{"highest_quality", "highestQuality", "highest_quality_label", "highestQualityLabel"};
const KeyList kSupportQualityLogKeys{"support_quality", "supportQuality", "qualities", "quality_list", "qualityList"};

// The element merged with the record's nested object, read in place: the reader's further
// fields read the same view.
template <class R>
MapView recordView(const Json &element, const Table<R> &table)
{
    // The nested object itself is left out of the view, though its members can be read through it.
    // A table that lists a nested key as a field of its own would therefore not find that object.
    return mergedView(element, table.nested, false);
}

// Enough for records whose table says everything. A parser that needs further fields makes the
// view itself and passes it on, so that the nested object is looked up once.
template <class R>
R readRecord(const Json &element, const Table<R> &table)
{
    return readTable(recordView(element, table), table);
}

QString textOf(const Json &object, const KeyList &keys) { return _asString(_firstValue(object, keys)); }

// The hint texts met so far, repeats dropped; the walk stops at the 20th.
struct TipTexts {
    static constexpr qsizetype kLimit = 20;
    QStringList texts;
    // false once the list is full.
    bool add(const QString &text)
    {
        // A repeat is not stored, but the answer still tells whether there is room. The 20th
        // distinct text is stored and then returns false, which ends the walk. The linear search
        // stays cheap because the list never grows past that.
        if (!texts.contains(text))
            texts.append(text);
        return texts.size() < kLimit;
    }
};

// false once the list is full: the rest of the walk can add nothing. Lists and objects past the
// parser's depth hold no hints.
bool collectTips(const Json &value, TipTexts &out, int depth = 0)
{
    // An object gives at most one text of its own, from the first of these keys that matches: with
    // both "keyword" and "title", the title is not collected.
    static const KeyList ownText{"hint_info", "hintInfo", "keyword", "word", "name", "title", "text"};
    // Members are visited in this order, not the reply's, so song hints come before album hints
    // however the reply arranges them.
    static const KeyList nested{"song_tips", "songTips", "album_tips", "albumTips", "playlist_tips", "playlistTips", "singer_tips",
                                "singerTips", "correct_tips", "correctTips", "all_tips", "allTips", "tips", "list", "items"};
    if (value.is_null())
        return true;
    // The limit is for containers alone; a plain value at that depth is still read. Returning true
    // skips this branch and lets the walk go on with its siblings.
    if ((value.is_array() || value.is_object()) && depth >= kJsonNestingLimit)
        return true;
    if (value.is_array()) {
        // A false answer is passed up through each level of the recursion, so a full list ends the
        // whole walk and not just this array.
        for (const Json &element : value)
            if (!collectTips(element, out, depth + 1))
                return false;
        return true;
    }
    if (value.is_object()) {
        // A null member adds nothing, so only the members present are walked.
        const MapView object(value);
        // The object's own text is added before its members are entered:
        // {"keyword":"x","list":["y","x"]} gives x, then y, and the second x is dropped as a
        // repeat.
        const QString own = _asString(_firstValue(object, ownText));
        if (!own.isEmpty() && !out.add(own))
            return false;
        for (const ReplyKey &key : nested) {
            const Json *member = object.present(key);
            if (member && !collectTips(*member, out, depth + 1))
                return false;
        }
        return true;
    }
    // Plain values arrive here, for example the entries of a list of strings. An empty one adds
    // nothing but returns true, so the walk continues.
    const QString scalar = _asString(value);
    return scalar.isEmpty() || out.add(scalar);
}

} // namespace

// keepNested keeps its default of true, so the result still holds the nested object as a member,
// unlike the views the record parsers read. It is a copy of its own and does not depend on the
// element.
Json _mergedItem(const Json &element, std::initializer_list<const char *> nestedKeys) { return mergedOf(element, KeyList(nestedKeys.begin(), nestedKeys.end())); }

Json _readList(const Json &data, std::initializer_list<const char *> keys)
{
    return _asListOfMaps(_firstValue(data, keys));
}

QString _buildPublishYear(const QString &year, const QString &publishTime)
{
    // A year that was sent is taken as it stands, once trimmed, and the publish time is not looked
    // at.
    const QString trimmedYear = year.trimmed();
    if (!trimmedYear.isEmpty())
        return trimmedYear;
    const QString time = publishTime.trimmed();
    // The first four characters count as the year, which relies on the time starting with it:
    // "2021-05-03" gives "2021". A text shorter than four characters, such as "202", gives an
    // empty year.
    return time.size() < 4 ? QString() : time.left(4);
}

KugouHomeBanner _parseBanner(const Json &element) { return readRecord(element, kBanner); }

KugouHomeAlbum _parseAlbum(const Json &element)
{
    const MapView object = recordView(element, kHomeAlbum);
    KugouHomeAlbum out = readTable(object, kHomeAlbum);
    // The label rule is given the whole merged view and not the record, since the quality keys are
    // not rows of the table.
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    // Only a JSON array counts here, unlike the quality lists the label rule reads.
    const Json *qualities = _firstValue(object, kSupportQualityKeys);
    if (qualities && qualities->is_array())
        out.supportQualities = _asStringList(*qualities);
    return out;
}

KugouHomeEditorPick _parseEditorsPick(const Json &element) { return readRecord(element, kEditorsPick); }

KugouAlbum _parsePerfectionAlbum(const Json &element)
{
    const MapView object = recordView(element, kPerfectionAlbum);
    KugouAlbum out = readTable(object, kPerfectionAlbum);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    // Has to follow readTable, which fills both inputs: an empty year with the time "2019-08-01"
    // becomes "2019".
    out.publishYear = _buildPublishYear(out.publishYear, out.publishTime);
    return out;
}

KugouHomePlaylist _parsePlaylist(const Json &element) { return readRecord(element, kHomePlaylist); }

KugouHomeRecommendPayload _parseHomeRecommend(const Json &data)
{
    KugouHomeRecommendPayload out;
    // The list is a temporary, which the loop keeps alive until it ends; e must not be kept beyond
    // it, while the parsed records can be. The same holds for the sections below.
    for (const Json &e : _readList(data, {"banners", "banner_list", "bannerList"}))
        out.banners.append(_parseBanner(e));
    for (const Json &e : _readList(data, {"hot_albums", "hotAlbums", "albums"}))
        out.hotAlbums.append(_parseAlbum(e));
    for (const Json &e : _readList(data, {"editors_picks", "editorsPicks", "editor_picks"}))
        out.editorsPicks.append(_parseEditorsPick(e));
    for (const Json &e : _readList(data, {"perfection_albums", "perfectionAlbums", "selected_albums", "selectedAlbums"}))
        out.perfectionAlbums.append(_parsePerfectionAlbum(e));
    for (const Json &e : _readList(data, {"playlists", "playlist_list", "playlistList"}))
        out.playlists.append(_parsePlaylist(e));
    return out;
}

KugouCategory _parseCategory(const Json &element) { return readRecord(element, kCategory); }

KugouSong _parseCategorySong(const Json &element)
{
    const MapView object = recordView(element, kCategorySong);
    KugouSong out = readTable(object, kCategorySong);
    // readTable leaves singerName alone for this table, so without this step the name would stay
    // empty; it also lets the first singer's id replace the one just read.
    applySongSingersWithId(out, object, kCategorySong);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    return out;
}

KugouAlbum _parseCategoryAlbum(const Json &element)
{
    const MapView object = recordView(element, kCategoryAlbum);
    KugouAlbum out = readTable(object, kCategoryAlbum);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    out.publishYear = _buildPublishYear(out.publishYear, out.publishTime);
    return out;
}

Json _extractCategoryMaps(const Json &data)
{
    static const KeyList listKeys{"list", "categorys", "category_list", "categoryList", "categories"};
    static const KeyList holderKeys{"data", "result", "category_data", "categoryData"};
    const Json *top = _firstValue(data, listKeys);
    // An empty array does not settle the search: {"list":[],"data":{"categories":[{"id":"1"}]}}
    // goes on to the holder and returns its one category.
    if (top && top->is_array() && !top->empty())
        return _asListOfMaps(top);
    // Kept in a named variable because nested points into it; the map has to live until
    // _asListOfMaps has read the list.
    const Json holder = _asMap(_firstValue(data, holderKeys));
    const Json *nested = _firstValue(holder, listKeys);
    if (nested && nested->is_array() && !nested->empty())
        return _asListOfMaps(nested);
    // With no filled list in either place the caller still gets an array, which it can loop over
    // without a test.
    return Json::array();
}

KugouFeaturedAlbumTagGroup _parseFeaturedAlbumTagGroup(const Json &element)
{
    const MapView object = recordView(element, kTagGroup);
    KugouFeaturedAlbumTagGroup out = readTable(object, kTagGroup);
    out.multipleChoice = _asBool(_firstValue(object, kMultipleChoiceKeys));
    // In place: an entry that is not an object reads as an empty one.
    const Json *tags = _firstValue(object, kTagListKeys);
    // The tags stay empty unless the member is an array. Each entry adds one tag, so the reserved
    // size is exact.
    if (tags && tags->is_array()) {
        out.tags.reserve(qsizetype(tags->size()));
        for (const Json &tag : *tags)
            out.tags.append(_parseFeaturedAlbumTag(tag));
    }
    return out;
}

KugouFeaturedAlbumTag _parseFeaturedAlbumTag(const Json &element) { return readRecord(element, kTag); }

KugouFeaturedAlbum _parseFeaturedAlbum(const Json &element)
{
    const MapView object = recordView(element, kFeaturedAlbum);
    // The order matters: this makes the whole record from the element's own fields, and the next
    // line then assigns just its KugouAlbum part from the merged view. That leaves styleTag and
    // rankName standing, whereas the reverse order would wipe the album fields.
    KugouFeaturedAlbum out = readRecord(element, kFeaturedAlbumOwn);
    static_cast<KugouAlbum &>(out) = readTable(object, kFeaturedAlbum);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    out.publishYear = _buildPublishYear(out.publishYear, out.publishTime);
    return out;
}

// The header, the singers and the songs are all read from this one object, so it does not matter
// whether they lie beside the album or inside it: {"album":{"album_name":"A"},"songs":[]} gives an
// object with both album_name and songs.
Json _albumObject(const Json &data) { return mergedOf(data, kAlbumNestedKeys); }

Json _firstAlbumSinger(const Json &album)
{
    const Json *singers = _firstValue(album, kAlbumSingerListKeys);
    // Only the first singer is used for the header. Without a filled list the result is an empty
    // object, in which no singer key can be found.
    if (singers && singers->is_array() && !singers->empty())
        return _asMap(singers->front());
    return Json::object();
}

// Shared by _parseAlbumDetail and _albumQualityData, so both resolve their songs against the same
// album label.
QString _albumQualityLabel(const Json &album) { return _resolvePreferredQualityLabel(album); }

Json _albumSongMaps(const Json &album)
{
    return _extractFirstNonEmptyListOfMaps(album, {"songs", "list", "song_list", "songList", "items", "tracks"});
}

KugouAlbumSong _parseAlbumSong(const Json &element, const QString &albumQualityLabel)
{
    const MapView object = recordView(element, kAlbumSong);
    KugouAlbumSong out = readTable(object, kAlbumSong);
    applySongSingers(out, object, kAlbumSong);
    // An empty album label is passed as no labels at all, not as a list holding one empty label.
    out.qualityLabel = _resolvePreferredQualityLabel(object, albumQualityLabel.isEmpty() ? QStringList() : QStringList{albumQualityLabel});
    return out;
}

KugouAlbumDetail _parseAlbumDetail(const Json &album, const Json &songMaps)
{
    KugouAlbumDetail out = readTable(album, kAlbumHeader);
    const KugouAlbumDetail singer = readTable(_firstAlbumSinger(album), kAlbumSinger);
    // The name and the id each replace the header's value only when the singer object has one, so
    // an album without a singer list keeps the singer named in its header.
    if (!singer.singerName.isEmpty())
        out.singerName = singer.singerName;
    if (!singer.singerId.isEmpty())
        out.singerId = singer.singerId;
    // The header table has no avatar row, so there is nothing to protect and the value is copied
    // even when it is empty.
    out.singerAvatarUrl = singer.singerAvatarUrl;
    // Settled before the loop, because each song is parsed with the album's label.
    out.qualityLabel = _albumQualityLabel(album);
    for (const Json &song : songMaps)
        out.songs.append(_parseAlbumSong(song, out.qualityLabel));
    return out;
}

Json _albumQualityData(const QString &albumId, qint64 page, const Json &album, const Json &songMaps)
{
    // Raw values are set beside the resolved labels, so the result shows both what the reply said
    // and what the rules made of it.
    auto rawText = [](const Json &object, const KeyList &keys) { return _asString(_firstValue(object, keys)).toStdString(); };
    const QString albumLabel = _albumQualityLabel(album);
    Json out;
    out["album_id"] = albumId.toStdString();
    out["page"] = page;
    out["album_name"] = readTable(album, kAlbumHeader).albumName.toStdString();
    out["raw_album_quality_label"] = rawText(album, kQualityLabelKeys);
    out["raw_album_highest_quality"] = rawText(album, kHighestQualityKeys);
    out["raw_album_support_quality"] = rawText(album, kSupportQualityLogKeys);
    out["resolved_album_quality_label"] = albumLabel.toStdString();
    // Counts all the songs, while the list below stops at 30: an album of 45 songs gives a
    // song_count of 45 and 30 entries.
    out["song_count"] = songMaps.size();
    Json songs = Json::array();
    for (std::size_t i = 0; i < songMaps.size() && i < 30; ++i) {
        const Json &song = songMaps.at(i);
        Json entry;
        entry["song_id"] = rawText(song, kSongIdKeys);
        entry["song_name"] = rawText(song, kSongNameKeys);
        entry["raw_quality_label"] = rawText(song, kQualityLabelKeys);
        entry["raw_highest_quality"] = rawText(song, kHighestQualityKeys);
        entry["raw_support_quality"] = rawText(song, kSupportQualityLogKeys);
        // Goes through the same parser as the album page, with the same album label, so the value
        // matches the label that page's song gets. A lookup of its own here could drift from it.
        entry["resolved_quality_label"] = _parseAlbumSong(song, albumLabel).qualityLabel.toStdString();
        songs.push_back(std::move(entry));
    }
    out["songs"] = std::move(songs);
    return out;
}

KugouPlaylistSong _parsePlaylistSong(const Json &element)
{
    const MapView object = recordView(element, kPlaylistSong);
    KugouPlaylistSong out = readTable(object, kPlaylistSong);
    applySongSingersWithId(out, object, kPlaylistSong);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    return out;
}

Json _resolveSingerInfoMap(const Json &data, const QString &singerId)
{
    const Json *infos = _firstValue(data, {"singer_infos", "singerInfos", "infos"});
    // The object form is keyed by singer id: with {"12":{},"34":{}} and the id "34", the second
    // entry is returned. An id that is missing, or whose entry is null, falls back to the first
    // entry.
    if (infos && infos->is_object() && !infos->empty()) {
        const auto byId = infos->find(singerId.toStdString());
        if (byId != infos->end() && !byId->is_null())
            return _asMap(*byId);
        return _asMap(infos->begin().value());
    }
    // The array form is not searched by id; its first entry is taken.
    if (infos && infos->is_array() && !infos->empty())
        return _asMap(infos->front());
    // With no filled holder, the data itself is taken as the singer's map.
    return _asMap(data);
}

KugouSingerProfile _parseSingerInfo(const Json &singer) { return readRecord(singer, kSingerInfo); }

KugouSingerSong _parseSingerSong(const Json &element)
{
    const MapView object = recordView(element, kSingerSong);
    KugouSingerSong out = readTable(object, kSingerSong);
    applySongSingers(out, object, kSingerSong);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    return out;
}

// A singer's albums follow the category album's rules in full, including the nested merge and the
// year taken from the publish time.
KugouAlbum _parseSingerAlbum(const Json &element) { return _parseCategoryAlbum(element); }

qint64 _extractSearchTotal(const Json &data, qint64 fallback)
{
    static const KeyList totalKeys{"total", "count", "total_count", "totalCount"};
    const qint64 top = _asInt(_firstValue(data, totalKeys));
    // A zero counts as no answer: a total of 0 beside a page_info total of 35 gives 35.
    if (top > 0)
        return top;
    // The map made by _asMap is a temporary that lives until the end of this statement, long
    // enough for _asInt to read through the pointer. Splitting the statement would need a named
    // map. A result that is not positive leaves the caller's fallback.
    const qint64 paged = _asInt(_firstValue(_asMap(_firstValue(data, {"page_info", "pageInfo", "pagination"})), totalKeys));
    return paged > 0 ? paged : fallback;
}

// A found song reads as a recent play does, with the same table.
KugouSong _parseSearchSong(const Json &element) { return _parseMineRecentSong(_mineRecentSongView(element)); }

KugouSearchSinger _parseSearchSinger(const Json &element) { return readRecord(element, kSearchSinger); }

KugouSearchAlbum _parseSearchAlbum(const Json &element)
{
    const MapView object = recordView(element, kSearchAlbum);
    KugouSearchAlbum out = readTable(object, kSearchAlbum);
    QStringList names;
    // In place: an entry that is not an object names no singer.
    const Json *singers = _firstValue(object, kSearchAlbumSingerKeys);
    if (singers && singers->is_array()) {
        for (const Json &singer : *singers) {
            const QString name = textOf(singer, kSearchAlbumSingerNameKeys);
            if (!name.isEmpty())
                names.append(name);
        }
    }
    // Listed singers take precedence over the table's text: the names "A" and "B" give "A / B".
    // Without a single name, the text the table read stays.
    if (!names.isEmpty())
        out.singerName = names.join(QStringLiteral(" / "));
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    return out;
}

KugouSearchPlaylist _parseSearchPlaylist(const Json &element) { return readRecord(element, kSearchPlaylist); }

QStringList _extractSearchTipTexts(const Json &data)
{
    TipTexts tips;
    // The returned flag only says whether the walk was cut short; the texts gathered so far are
    // the result in both cases.
    collectTips(data, tips);
    return tips.texts;
}

KugouSong _parseMineRecentSong(const Json &element, Json *merged)
{
    // The copy is made just for a caller that asks for it; the song itself is read through the
    // view. Both leave the nested object out, so they hold the same keys.
    if (merged)
        *merged = mergedOf(element, kSong.nested, false);
    return _parseMineRecentSong(_mineRecentSongView(element));
}

// Search results and recent plays both come through here. The nested keys are taken from kSong,
// the table the parser reads next, so the two cannot disagree.
MapView _mineRecentSongView(const Json &element) { return mergedView(element, kSong.nested, false); }

// Uses the same key list as the songId row of kSong, so the id read on its own is the one the
// table would give.
QString _mineRecentSongId(const MapView &object) { return _asString(_firstValue(object, kSongIdKeys)); }

KugouSong _parseMineRecentSong(const MapView &object) { return _parseMineRecentSong(object, _mineRecentSongId(object)); }

KugouSong _parseMineRecentSong(const MapView &object, QString songId)
{
    // Naming songId as known makes readTable skip that row; the caller's id is moved in on the
    // next line instead of being looked up a second time.
    KugouSong out = readTable(object, kSong, &KugouSong::songId);
    out.songId = std::move(songId);
    applySongSingersWithId(out, object, kSong);
    out.qualityLabel = _resolvePreferredQualityLabel(object);
    return out;
}

} // namespace KugouCatalogueParsers
