/*
 * Reads and writes the replies that carry album covers and singer photos. Both follow the same
 * path: a shared helper makes the reply record, then the list under "data" is read item by item
 * into it.
 */
#include "data/models/cover_response.h"

#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

CoverItem CoverItem::fromJson(const Json &map)
{
    // The braces fill the fields in the order of their declaration, so reordering the struct would
    // swap the two texts unnoticed.
    return {StrictJson::requiredText(map, "songName"), StrictJson::requiredText(map, "coverContent")};
}

Json CoverItem::toJson() const
{
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return Json{{"songName", songName.toStdString()}, {"coverContent", coverContent.toStdString()}};
}

CoverResponse CoverResponse::fromJson(const Json &map)
{
    CoverResponse r = StrictJson::reply<CoverResponse>(map, "cover reply");
    // The list is required, so a reply without "data" does not pass as an empty one.
    r.data = requiredRecordList<CoverItem>(map, "data", ListMembers::requireObjects);
    return r;
}

Json CoverResponse::toJson() const
{
    return replyListJson(code, message, data);
}

SingerPhotoItem SingerPhotoItem::fromJson(const Json &map)
{
    // Unlike a song cover, a photo may be missing; the artist's entry is then kept without a
    // picture.
    return {StrictJson::requiredText(map, "artistName"), StrictJson::text(map, "coverContent")};
}

Json SingerPhotoItem::toJson() const
{
    return Json{{"artistName", artistName.toStdString()}, {"coverContent", optionalJson(coverContent)}};
}

SingerPhotoResponse SingerPhotoResponse::fromJson(const Json &map)
{
    SingerPhotoResponse r = StrictJson::reply<SingerPhotoResponse>(map, "photo reply");
    r.data = requiredRecordList<SingerPhotoItem>(map, "data", ListMembers::requireObjects);
    return r;
}

Json SingerPhotoResponse::toJson() const
{
    return replyListJson(code, message, data);
}
