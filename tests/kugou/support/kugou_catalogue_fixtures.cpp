/*
 * Builds JSON records in the many spellings a reader has to cope with, together with the values it
 * should read from them. A test looks a record up by name, takes one element or the whole list,
 * and compares what its reader made of variant v with fixtureExpected for the same v. Both sides
 * start from the same table entry and from valueText, but each adds its own wrapping, so a change
 * to how a value is written must be matched on the expected side. The table is constant and each
 * result is computed afresh, so calls may come in any order.
 */
#include "kugou/support/kugou_catalogue_fixtures.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstring>

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;
using F = FixtureField;

// These lists stand above kRecords because variables of one file are initialised in the order they
// are defined, and the table copies the lists while it is built. A key added to a list reaches
// each record that uses it and can raise that record's variant count.
const std::vector<const char *> kSongId{"song_id", "songId", "id"};
const std::vector<const char *> kSongName{"song_name", "songName", "name"};
const std::vector<const char *> kAlbumCover{"album_img", "albumImg", "pic"};
const std::vector<const char *> kPicture{"pic", "image", "img"};
// Six keys, so a record with this field has at least six variants.
const std::vector<const char *> kDuration{"duration", "duration_ms", "durationMs", "time_length", "timeLength", "timelen"};
const std::vector<const char *> kAvatar{"singer_img", "singerImg", "avatar", "avatarUrl", "img"};

// A field without a third member is a text, the default kind. The order of the keys decides which
// variant uses which one: featuredAlbum writes its time as "publish_date" in variant 0,
// categoryAlbum as "publish_time". Within a record, two fields must not land on the same key in
// the same variant, or the later one would overwrite the earlier in the JSON object. Each field
// needs at least one key, since the variant is taken modulo the key count.
const std::vector<FixtureRecord> kRecords{
    {"banner",
     {},
     {F{"title", {"name", "title"}}, F{"imageUrl", kPicture, F::image}, F{"resourceId", {"resource_id", "resourceId", "target_id", "targetId"}},
      F{"resourceType", {"resource_type", "resourceType", "type"}, F::number},
      F{"intro", {"intro", "subtitle", "sub_title", "desc", "description"}}}},
    {"homeAlbum",
     {},
     {F{"albumId", {"album_id", "albumId"}}, F{"albumName", {"album_name", "albumName", "name"}},
      F{"singerName", {"singer_name", "singerName", "singer_name_bak"}}, F{"coverUrl", kAlbumCover, F::image},
      F{"publishTime", {"publish_time", "publishTime"}}, F{"intro", {"intro", "description", "desc"}}}},
    {"editorsPick",
     {},
     {F{"title", {"name", "title"}}, F{"imageUrl", kPicture, F::image}, F{"intro", {"intro", "description", "desc", "subtitle"}},
      F{"resourceId", {"resource_id", "resourceId", "target_id", "targetId"}},
      F{"resourceType", {"resource_type", "resourceType", "type"}, F::number}}},
    {"perfectionAlbum",
     {},
     {F{"albumId", {"album_id", "albumId"}}, F{"albumName", {"album_name", "albumName", "name"}},
      F{"singerName", {"singer_name", "singerName", "singer_name_bak"}}, F{"coverUrl", kAlbumCover, F::image},
      F{"publishTime", {"publish_time", "publishTime"}}, F{"publishYear", {"publish_year", "publishYear"}},
      F{"intro", {"intro", "description", "desc"}}}},
    {"homePlaylist",
     {},
     {F{"playlistId",
        {"playlist_id", "playlistId", "playlistid", "playlistID", "list_id", "listId", "songlist_id", "songListId", "global_collection_id",
         "globalCollectionId", "id"}},
      F{"playlistName", {"playlist_name", "playlistName", "name", "title"}}, F{"intro", {"intro", "description", "desc", "subtitle"}},
      F{"coverUrl", kPicture, F::image}}},
    {"category", {}, {F{"categoryId", {"category_id", "categoryId", "id"}}, F{"name", {"name", "title"}}, F{"coverUrl", kPicture, F::image}}},
    {"categorySong",
     {"base", "song", "info"},
     {F{"songId", kSongId}, F{"songName", kSongName},
      F{"singerId", {"singer_id", "singerId", "artist_id", "artistId", "author_id", "authorId"}},
      F{"singerName", {"singer_name_bak", "singerNameBak", "singer_name"}}, F{"albumId", {"album_id", "albumId"}},
      F{"albumName", {"album_name", "albumName"}}, F{"coverUrl", kAlbumCover, F::image}, F{"duration", kDuration, F::number}}},
    {"categoryAlbum",
     {"base", "album", "info"},
     {F{"albumId", {"album_id", "albumId", "id"}}, F{"albumName", {"album_name", "albumName", "name"}},
      F{"singerName", {"singer_name", "singerName", "singer_name_bak"}}, F{"coverUrl", kAlbumCover, F::image},
      F{"publishTime", {"publish_time", "publishTime", "publish_date", "publishDate"}}, F{"publishYear", {"publish_year", "publishYear"}},
      F{"intro", {"intro", "description", "desc"}}}},
    {"tagGroup", {}, {F{"groupId", {"type_id", "typeId", "id"}}, F{"groupName", {"tag_type", "tagType", "name"}}}},
    {"tag", {}, {F{"tagId", {"id", "tag_id", "tagId"}}, F{"tagName", {"tag_name", "tagName", "name"}}}},
    {"featuredAlbum",
     {"base", "album", "info"},
     {F{"albumId", {"album_id", "albumId", "id"}}, F{"albumName", {"album_name", "albumName", "name"}},
      F{"singerName", {"singer_name", "singerName", "singer_name_bak"}}, F{"coverUrl", kAlbumCover, F::image},
      F{"publishTime", {"publish_date", "publishDate", "publish_time", "publishTime"}}, F{"publishYear", {"publish_year", "publishYear"}},
      F{"intro", {"intro", "description", "desc"}}}},
    {"albumSong", {}, {F{"songId", kSongId}, F{"songName", kSongName}, F{"singerName", {"singer_name_bak", "singerNameBak", "singer_name"}}}},
    {"playlistSong",
     {},
     {F{"songId", kSongId}, F{"songName", kSongName}, F{"singerName", {"singer_name", "singerName", "singer_name_bak"}},
      F{"albumId", {"album_id", "albumId"}}, F{"albumName", {"album_name", "albumName"}}, F{"coverUrl", kAlbumCover, F::image},
      F{"singerId", {"singer_id", "singerId"}}, F{"duration", kDuration, F::number},
      F{"songExtraId", {"song_extra_id", "songExtraId", "extra_id", "extraId", "audio_id", "audioId", "favorite_id", "favoriteId"}}}},
    {"singerInfo",
     {},
     {F{"singerName", {"singer_name", "singerName", "name"}}, F{"avatarUrl", kAvatar, F::image},
      F{"intro", {"intro", "introduction", "desc", "description"}},
      F{"songCount",
        {"song_count", "songCount", "songs_count", "songsCount", "music_count", "musicCount", "song_total", "songTotal", "total_song",
         "totalSong", "total_songs", "totalSongs", "song_num", "songNum", "songs_num", "songsNum"},
        F::number}}},
    {"singerSong",
     {},
     {F{"songId", kSongId}, F{"songName", kSongName}, F{"singerName", {"singer_name_bak", "singerNameBak", "singer_name"}},
      F{"albumId", {"album_id", "albumId"}}, F{"albumName", {"album_name", "albumName"}}, F{"coverUrl", kAlbumCover, F::image}}},
    {"searchSong",
     {"base", "song", "info"},
     {F{"songId", kSongId}, F{"songName", kSongName}, F{"singerId", {"singer_id", "singerId"}},
      F{"singerName", {"singer_name_bak", "singerNameBak", "singer_name", "singerName"}}, F{"albumId", {"album_id", "albumId"}},
      F{"albumName", {"album_name", "albumName"}}, F{"coverUrl", kAlbumCover, F::image}, F{"duration", kDuration, F::number}}},
    {"searchSinger",
     {"base", "singer", "info"},
     {F{"singerId", {"singer_id", "singerId", "id"}}, F{"singerName", {"singer_name", "singerName", "name"}},
      F{"avatarUrl", kAvatar, F::image}, F{"intro", {"intro", "introduction", "desc", "description"}},
      F{"shortIntro", {"short_intro", "shortIntro", "identity", "type"}}}},
    {"searchAlbum",
     {"base", "album", "info"},
     {F{"albumId", {"album_id", "albumId", "id"}}, F{"albumName", {"album_name", "albumName", "name"}},
      F{"singerName", {"singer_name", "singerName", "singer_name_bak", "singerNameBak"}}, F{"coverUrl", kAlbumCover, F::image},
      F{"intro", {"intro", "description", "desc"}},
      F{"publishTime", {"publish_time", "publishTime", "publish_date", "publishDate", "pbulish_time"}},
      F{"songCount", {"song_cnt", "songCnt", "song_count", "songCount"}, F::number}}},
    {"searchPlaylist",
     {"base", "playlist", "info"},
     {F{"playlistId", {"playlist_id", "playlistId", "id"}}, F{"playlistName", {"playlist_name", "playlistName", "name", "title"}},
      F{"coverUrl", {"playlist_img", "playlistImg", "pic_img", "picImg", "pic", "image", "img"}, F::image},
      F{"intro", {"intro", "description", "desc", "subtitle"}}, F{"songCount", {"song_cnt", "songCnt", "song_count", "songCount"}, F::number},
      F{"authorName", {"author_name", "authorName", "creator_name", "creatorName", "user_name", "userName"}}}},
    {"recentSong",
     {"base", "song", "info"},
     {F{"songId", kSongId}, F{"songName", kSongName}, F{"singerId", {"singer_id", "singerId"}},
      F{"singerName", {"singer_name_bak", "singerNameBak", "singer_name", "singerName"}}, F{"albumId", {"album_id", "albumId"}},
      F{"albumName", {"album_name", "albumName"}}, F{"coverUrl", kAlbumCover, F::image}, F{"duration", kDuration, F::number}}},
};

// The bare value both sides agree on, such as "songId_2" for field songId in variant 2. Because it
// names its field and its variant, a value read from the wrong key or the wrong element shows up
// in a comparison.
QString valueText(const FixtureField &field, int variant)
{
    return QString::fromLatin1(field.field) + QLatin1Char('_') + QString::number(variant);
}

} // namespace

// The reference points into the constant table and stays valid while the program runs. The search
// is linear and compares the characters, as the names are plain C strings whose addresses need not
// match.
const FixtureRecord &fixtureRecord(const char *name)
{
    for (const FixtureRecord &record : kRecords) {
        if (std::strcmp(record.name, name) == 0)
            return record;
    }
    // qFatal does not return, which is why no return statement follows the loop.
    qFatal("unknown fixture record %s", name);
}

int fixtureVariantCount(const FixtureRecord &record)
{
    // One slot for the top level plus one for each nested object. The largest of this and the key
    // counts wins: searchSong has 4 slots but six duration keys, giving 6 variants, and singerInfo
    // has 16 because of songCount. Shorter lists wrap round, so each key and each slot occurs at
    // least once, though not each pairing of the two.
    std::size_t count = record.nested.size() + 1;
    for (const FixtureField &field : record.fields)
        count = std::max(count, field.keys.size());
    return int(count);
}

// The variant must not be negative, as it is cast to an unsigned index. Values beyond the variant
// count are accepted and go on wrapping through the keys and slots.
Json fixtureElement(const FixtureRecord &record, int variant)
{
    Json fields = Json::object();
    for (const FixtureField &field : record.fields) {
        // With the three keys of kSongId, variants 0 to 5 use song_id, songId, id, song_id,
        // songId, id.
        const char *key = field.keys.at(std::size_t(variant) % field.keys.size());
        const QString text = valueText(field, variant);
        switch (field.kind) {
        case FixtureField::text:
            // Two blanks before and one after, while fixtureExpected holds the bare text, so a
            // reader passes only if it trims both ends.
            fields[key] = QString(QStringLiteral("  ") + text + QStringLiteral(" ")).toStdString();
            break;
        case FixtureField::image:
            fields[key] = QString(QStringLiteral("http://img.test/") + text + QStringLiteral(".jpg")).toStdString();
            break;
        case FixtureField::number:
            // Variant 2 sends the number 102 and variant 3 the string "103"; a reader has to take
            // both forms.
            if (variant % 2 == 0)
                fields[key] = 100 + variant;
            else
                fields[key] = std::to_string(100 + variant);
            break;
        }
    }
    // Slot 0 leaves the fields at the top level, so slot s stands for nested entry s - 1. For
    // searchSong, variant 3 sits in "info", variant 4 is back at the top level and variant 5 sits
    // in "base". Without nested names the slot is always 0.
    const std::size_t slot = std::size_t(variant) % (record.nested.size() + 1);
    if (slot == 0)
        return fields;
    Json element = Json::object();
    element[record.nested.at(slot - 1)] = fields;
    return element;
}

Json fixtureList(const FixtureRecord &record)
{
    Json list = Json::array();
    // The position in the list equals the variant, so element v is checked against
    // fixtureExpected(record, v).
    for (int v = 0; v < fixtureVariantCount(record); ++v)
        list.push_back(fixtureElement(record, v));
    return list;
}

// Keyed by the field's own name, not by the key that was sent, and without a trace of the nesting:
// the result must not depend on where or under which spelling a value arrived.
QMap<QString, QString> fixtureExpected(const FixtureRecord &record, int variant)
{
    QMap<QString, QString> out;
    for (const FixtureField &field : record.fields) {
        const QString text = valueText(field, variant);
        switch (field.kind) {
        case FixtureField::text:
            out.insert(QString::fromLatin1(field.field), text);
            break;
        case FixtureField::image:
            // The element carries the same address with http, so the reader has to change the
            // scheme and leave the rest as it is.
            out.insert(QString::fromLatin1(field.field), QStringLiteral("https://img.test/") + text + QStringLiteral(".jpg"));
            break;
        case FixtureField::number:
            // One decimal text for both sent forms: variant 3 gives "103" whether or not the wire
            // value was quoted.
            out.insert(QString::fromLatin1(field.field), QString::number(100 + variant));
            break;
        }
    }
    return out;
}

} // namespace kugoufake
