/*
 * Turns JSON replies about the current disc into plain structs, for the track list and for the
 * play request alike. Each parser looks a key up through field, which may give null, and passes
 * the pointer on to a JsonValueReaders function. The two response parsers go down into data only
 * when it is an object, and the error factories build the same structs with code -1.
 */
#include "data/models/current_cd_tracks_response.h"

#include "data/models/current_cd_play_response.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {
constexpr auto field = &StrictJson::present;
} // namespace

CurrentCdState CurrentCdStateWire::fromWireValue(const Json *value)
{
    // A missing state becomes an empty text, which matches none of the names and ends as error.
    const QString t = value ? R::textForm(*value) : QString();
    if (t == QLatin1String("reading"))
        return CurrentCdState::reading;
    if (t == QLatin1String("ready"))
        return CurrentCdState::ready;
    if (t == QLatin1String("no_disc"))
        return CurrentCdState::noDisc;
    if (t == QLatin1String("unsupported_disc"))
        return CurrentCdState::unsupportedDisc;
    return CurrentCdState::error;
}

CurrentCdTrack CurrentCdTrack::fromJson(const Json &map)
{
    return {R::_asInt(field(map, "trackNumber")), R::_readString(field(map, "title")), R::_readString(field(map, "artist"))};
}

CurrentCdPayload CurrentCdPayload::fromJson(const Json &map)
{
    CurrentCdPayload p;
    p.state = CurrentCdStateWire::fromWireValue(field(map, "state"));
    p.discId = R::_readTrimmedText(field(map, "discId"));
    p.albumTitle = R::_readTrimmedText(field(map, "albumTitle"));
    p.albumArtist = R::_readTrimmedText(field(map, "albumArtist"));
    p.metadataPending = R::_readBool(field(map, "metadataPending"));
    // Elements that are not objects are skipped, so a position in the list need not match the one
    // in the reply.
    if (const Json *tracks = field(map, "tracks"); tracks && tracks->is_array())
        for (const Json &e : *tracks)
            if (e.is_object())
                p.tracks.append(CurrentCdTrack::fromJson(e));
    p.message = R::_readTrimmedText(field(map, "message"));
    return p;
}

CurrentCdTracksResponse CurrentCdTracksResponse::fromJson(const Json &map)
{
    CurrentCdTracksResponse r;
    r.code = R::_asInt(field(map, "code"));
    r.message = R::_readString(field(map, "message"));
    // Without an object here the payload keeps its defaults: state error and no tracks.
    if (const Json *d = field(map, "data"); d && d->is_object())
        r.data = CurrentCdPayload::fromJson(*d);
    return r;
}

CurrentCdTracksResponse CurrentCdTracksResponse::error(const QString &message)
{
    CurrentCdTracksResponse r;
    r.code = -1;
    r.message = message;
    // Copied into the payload too, so code that reads only data still finds the text.
    r.data.message = message;
    return r;
}

CurrentCdPlayResult CurrentCdPlayResult::fromJson(const Json &map)
{
    CurrentCdPlayResult r;
    r.accepted = R::_readBool(field(map, "accepted"));
    r.reason = R::_readString(field(map, "reason"));
    r.discId = R::_readTrimmedText(field(map, "discId"));
    const qint64 track = R::_asInt(field(map, "trackNumber"));
    // 0 and negative numbers leave the field empty, while 3 is kept as 3.
    if (track >= 1)
        r.trackNumber = track;
    return r;
}

CurrentCdPlayResponse CurrentCdPlayResponse::fromJson(const Json &map)
{
    CurrentCdPlayResponse r;
    r.code = R::_asInt(field(map, "code"));
    r.message = R::_readString(field(map, "message"));
    // The reason invalid_response marks a reply without a data object; accepted stays false in
    // that case.
    if (const Json *d = field(map, "data"); d && d->is_object())
        r.data = CurrentCdPlayResult::fromJson(*d);
    else
        r.data.reason = QStringLiteral("invalid_response");
    return r;
}

CurrentCdPlayResponse CurrentCdPlayResponse::error(const QString &message)
{
    CurrentCdPlayResponse r;
    r.code = -1;
    r.message = message;
    r.data.reason = QStringLiteral("request_failed");
    return r;
}
