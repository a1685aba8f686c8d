#pragma once

#include "data/models/music_model.h"
#include "data/models/music_response.h"

#include <nlohmann/json.hpp>

#include <exception>

// One device page of the song list read straight from the reply's text in one pass: the entries
// of its top-level "data" list become records as they are met, and only the other members are
// kept as JSON. The text is checked as the JSON decoder checks it (strict UTF-8, nothing but
// blanks after the value), and the records are those MusicResponse::fromJson reads from the
// decoded document.
struct MusicListPage {
    using Json = nlohmann::ordered_json;
    enum class Outcome { read, notJson, notAnObject };

    Outcome outcome = Outcome::notJson;
    // notAnObject: the type of the value the text holds.
    Json::value_t valueType = Json::value_t::null;
    // read: the reply's members in their order; a "data" list is held empty, its entries counted
    // in dataLength and read into songs.
    Json members;
    qsizetype dataLength = 0;
    QList<MusicModel> songs;
    // The first entry of the list that failed to read.
    std::exception_ptr songFailure;

    static MusicListPage read(const char *begin, const char *end);
    // The reply record as MusicResponse::fromJson reads the decoded document; raises what it raises.
    MusicResponse response() const;
};
