#include "data/models/cover_response.h"

#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
template <typename T>
QList<T> requiredObjects(const Json &map)
{
    const Json *v = StrictJson::find(map, "data");
    if (!v || !v->is_array())
        StrictJson::fail("data", "a list", v ? *v : Json());
    QList<T> out;
    for (const Json &e : *v) {
        StrictJson::requireObject(e, "data");
        out.append(T::fromJson(e));
    }
    return out;
}
} // namespace

CoverItem CoverItem::fromJson(const Json &map)
{
    return {StrictJson::requiredText(map, "songName"), StrictJson::requiredText(map, "coverContent")};
}

Json CoverItem::toJson() const
{
    return Json{{"songName", songName.toStdString()}, {"coverContent", coverContent.toStdString()}};
}

CoverResponse CoverResponse::fromJson(const Json &map)
{
    CoverResponse r = StrictJson::reply<CoverResponse>(map, "cover reply");
    r.data = requiredObjects<CoverItem>(map);
    return r;
}

Json CoverResponse::toJson() const
{
    return Json{{"code", code}, {"message", message.toStdString()}, {"data", recordListJson(data)}};
}

SingerPhotoItem SingerPhotoItem::fromJson(const Json &map)
{
    return {StrictJson::requiredText(map, "artistName"), StrictJson::text(map, "coverContent")};
}

Json SingerPhotoItem::toJson() const
{
    return Json{{"artistName", artistName.toStdString()}, {"coverContent", coverContent ? Json(coverContent->toStdString()) : Json()}};
}

SingerPhotoResponse SingerPhotoResponse::fromJson(const Json &map)
{
    SingerPhotoResponse r = StrictJson::reply<SingerPhotoResponse>(map, "photo reply");
    r.data = requiredObjects<SingerPhotoItem>(map);
    return r;
}

Json SingerPhotoResponse::toJson() const
{
    return Json{{"code", code}, {"message", message.toStdString()}, {"data", recordListJson(data)}};
}
