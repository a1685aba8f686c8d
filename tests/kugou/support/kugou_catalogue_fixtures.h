#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace kugoufake {

// The catalogue records as the open API writes them, from the service's side: each field with
// every key the service has been seen to answer it with, and the nested objects ("base",
// "song", ...) a record may sit in. The fixture elements use a different key per field and
// variant, so a reply of all variants exercises every key of a record.
struct FixtureField {
    enum Kind { text, image, number };
    const char *field;
    std::vector<const char *> keys;
    Kind kind = text;
};

struct FixtureRecord {
    const char *name;
    std::vector<const char *> nested;
    std::vector<FixtureField> fields;
};

// By name: "banner", "homeAlbum", "editorsPick", "perfectionAlbum", "homePlaylist", "category",
// "categorySong", "categoryAlbum", "tagGroup", "tag", "featuredAlbum", "albumSong",
// "playlistSong", "singerInfo", "singerSong", "searchSong", "searchSinger", "searchAlbum",
// "searchPlaylist", "recentSong". An unknown name is a test fault (abort).
const FixtureRecord &fixtureRecord(const char *name);

// Enough variants for every key of every field and every nesting.
int fixtureVariantCount(const FixtureRecord &record);
// Variant v: field f under its key v mod its key count, with a value naming f and v (texts with
// blanks around them, pictures as http, numbers alternately as numbers and as texts). For a
// record with nested objects, the fields sit at the top level or in one of them, by v.
nlohmann::ordered_json fixtureElement(const FixtureRecord &record, int variant);
// Every variant, in order.
nlohmann::ordered_json fixtureList(const FixtureRecord &record);
// What a reader must make of variant v: field → text (pictures as https, numbers in decimal).
QMap<QString, QString> fixtureExpected(const FixtureRecord &record, int variant);

} // namespace kugoufake
