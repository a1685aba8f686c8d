/*
 * Turns loose card and track maps into flat request fields and posts them to the player's NetEase
 * endpoints, next to a login request and two playback quality requests. play, listAdd and
 * setPlaybackQuality check their input before they look up an address, so invalid input ends as
 * none with no traffic. The others hand their request to DeviceCommand::send, while play sends by
 * itself because it counts some dropped connections as success. The commands share one piece of
 * state, the transport in deviceHttp, so handOver belongs before the first of them. Optional
 * values that are absent are left out of a request, not sent as null.
 */
#include "neteasemusic/data/device/netease_device_commands.h"

#include "data/services/api_client_support.h"
#include "data/services/device_command.h"
#include "data/services/device_http_client.h"
#include "data/services/handed_client.h"

#include "core/utils/log_redaction.h"

#include <chrono>
#include <cmath>
#include <initializer_list>

using namespace apisupport;
using Json = nlohmann::ordered_json;
using ReplyLog = DeviceCommand::ReplyLog;

namespace {

// The transport the commands go out on, handed over by the app root.
HandedClient<DeviceHttpClient> deviceHttp;

// Compared exactly and case-sensitively after trimming; the action picks which of the two modes
// listAddFields runs in.
const QString kSongAction = QStringLiteral("add_song_to_current_playlist");
const QString kListAction = QStringLiteral("add_list_to_current_playlist");
// Keys stand here in the form normalizedQualityKey produces, lower case and trimmed; an entry with
// a capital or a hyphen could never match.
const QStringList kQualityKeys{QStringLiteral("standard"), QStringLiteral("exhigh"), QStringLiteral("lossless"),
                               QStringLiteral("hires"),    QStringLiteral("jyeffect"), QStringLiteral("sky"),
                               QStringLiteral("dolby"),    QStringLiteral("vivid"), QStringLiteral("jymaster")};

const auto firstNonBlank = DeviceCommand::firstText;

// Three-state reading: none means "absent or unclear", which lets callers leave the flag out
// instead of sending a false nobody stated. The number 2 and the text "maybe" both give none.
std::optional<bool> toBool(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        // Reading through double lets 1 and 1.0 take the same path; other numbers are not treated
        // as true.
        const double number = value.get<double>();
        if (number == 1.0)
            return true;
        if (number == 0.0)
            return false;
        return std::nullopt;
    }
    // What is neither null, boolean nor number is judged by its text, so " YES " counts as true
    // and "0" as false.
    const QString text = jsonText(value).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Accepts integers, whole-valued doubles and decimal text; negative, fractional or unparsable
// input gives none, never a rounded or clamped number.
std::optional<qint64> toNonNegativeInt(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer()) {
        // Unsigned JSON integers come this way too. One above the qint64 maximum turns negative in
        // the conversion and is refused by the same check.
        const qint64 number = value.get<qint64>();
        return number >= 0 ? std::optional<qint64>(number) : std::nullopt;
    }
    if (value.is_number()) {
        const double number = value.get<double>();
        // The cap lies just under 2^63 (about 9.223e18), since casting a double outside the qint64
        // range is undefined. 3.0 gives 3, while 3.5 and NaN give none.
        if (std::isfinite(number) && number >= 0 && std::trunc(number) == number && number < 9.2e18)
            return qint64(number);
        return std::nullopt;
    }
    bool ok = false;
    // Text must be a whole integer: " 12 " parses to 12, but "12.0" fails, and so does a number
    // too long for qint64, because ok is then false.
    const qint64 parsed = jsonText(value).trimmed().toLongLong(&ok);
    if (ok && parsed >= 0)
        return parsed;
    return std::nullopt;
}

// Lookup that neither inserts nor throws; a missing key, or a map that is no object, yields a
// shared null, which toBool and toNonNegativeInt read as none. The result is a reference into the
// map, so it must not outlive it.
const Json &member(const Json &map, const char *key)
{
    static const Json none;
    if (!map.is_object())
        return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

// Leaves the key out when there is no value, so the output holds no nulls. The text is written as
// it comes, without the trimming that putTrimmed does.
void putText(Json &out, const char *key, const std::optional<QString> &value)
{
    if (value)
        out[key] = value->toStdString();
}

void putTrimmed(Json &out, const char *key, const QString &value)
{
    // Text of nothing but spaces counts as absent, so a blank default never reaches the device as
    // an empty field.
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        out[key] = trimmed.toStdString();
}

void logTagged(const QString &text) { logLine(QStringLiteral("[ApiService] ") + text); }

// The card's id; none for an empty card, and none logged under the label for one without an id.
std::optional<QString> cardId(const Json &card, const char *label)
{
    // An empty object ends here without a log line of its own; the caller still reports the card
    // as empty or malformed.
    if (!card.is_object() || card.empty())
        return std::nullopt;
    std::optional<QString> id = firstNonBlank(card, {"id", "extSongId", "ext_song_id", "track_id", "songId", "song_id"});
    if (!id)
        logTagged(QString::fromUtf8(label) + QStringLiteral(" 缺少 id"));
    return id;
}

const auto bridgeLog = DeviceCommand::log;
using DeviceCommand::compact;
using DeviceCommand::line;

// Wall-clock microseconds since the Unix epoch, used as the changing tail of the quality request
// ids.
qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Each track in the device's strict shape; none, logged under the label, at the first without an id.
template <typename Normalize>
std::optional<Json> normalizedTracks(const Json &tracks, const char *label, Normalize normalize)
{
    // An empty list is refused like a malformed one, so a returned array has at least one element.
    // playFields relies on that when it computes the last index.
    if (!tracks.is_array() || tracks.empty())
        return std::nullopt;
    Json out = Json::array();
    int position = 0;
    for (const Json &track : tracks) {
        // The position passed on is zero-based. One bad track rejects the whole list, so the
        // device never gets a queue with silent gaps.
        std::optional<Json> normalized = normalize(track, position);
        if (!normalized) {
            // The label ends in an open bracket that is closed here: a third track without an id
            // logs as "netease play tracks[2] 缺少 id".
            logTagged(QString::fromUtf8(label) + num(position) + QStringLiteral("] 缺少 id"));
            return std::nullopt;
        }
        out.push_back(std::move(*normalized));
        ++position;
    }
    return out;
}

// The fields of a play request in wire order; nullopt (after the log lines) when the card or the tracks are invalid.
std::optional<Json> playFields(const Json &cardArg, const QString &defaultCoverUrl, const QString &requestIdArg, const Json &tracksArg,
                               int currentIndex, const QString &defaultAlbum)
{
    // The trimmed id is the one sent; acceptedPlayReply trims the same way, so a reply made here
    // carries the same id as the request.
    const QString requestId = requestIdArg.trimmed();
    if (requestId.isEmpty()) {
        logTagged(QStringLiteral("neteaseMusicPlay requestId 为空"));
        return std::nullopt;
    }
    const std::optional<Json> card = NetEaseDeviceCommands::_normalizePlayCard(cardArg);
    if (!card) {
        logTagged(QStringLiteral("neteaseMusicPlay card 参数为空或格式非法"));
        return std::nullopt;
    }
    // The lambda drops the position because a play track has no index field; the order of the
    // array alone carries the sequence.
    const std::optional<Json> tracks =
        normalizedTracks(tracksArg, "netease play tracks[", [](const Json &track, int) { return NetEaseDeviceCommands::_normalizePlayTrack(track); });
    if (!tracks) {
        logTagged(QStringLiteral("neteaseMusicPlay tracks 参数为空或格式非法"));
        return std::nullopt;
    }
    Json fields = Json::object();
    fields["action"] = "add_music_list";
    fields["requestId"] = requestId.toStdString();
    // Card and tracks travel as compact JSON text inside string fields, because queryPairs turns
    // this object into flat key and value pairs for the query and the form.
    fields["card"] = compact(*card).toStdString();
    fields["tracks"] = compact(*tracks).toStdString();
    // Clamped instead of refused: with 3 tracks an index of 7 becomes 2 and -1 becomes 0. The
    // upper bound cannot fall below 0 because the list is not empty.
    fields["currentIndex"] = qBound(0, currentIndex, int(tracks->size()) - 1);
    putTrimmed(fields, "defaultAlbum", defaultAlbum);
    putTrimmed(fields, "defaultCoverUrl", defaultCoverUrl);
    return fields;
}

// A whole album, playlist, toplist or singer as the card the device expands.
Json sourceCard(const QString &sourceId, const QString &resourceType, const QString &defaultAlbum, const QString &defaultCoverUrl)
{
    // The same text fills title and subtitle, as the caller has just one name for the source;
    // blank text leaves both out.
    Json card = Json::object();
    card["id"] = sourceId.toStdString();
    card["resourceType"] = resourceType.toStdString();
    card["category"] = resourceType.toStdString();
    putTrimmed(card, "title", defaultAlbum);
    putTrimmed(card, "subtitle", defaultAlbum);
    putTrimmed(card, "imageUrl", defaultCoverUrl);
    // The id is repeated under a key that depends on the kind, and a toplist shares the playlist's
    // key. A kind not named here keeps just the general id.
    if (resourceType == QLatin1String("playlist") || resourceType == QLatin1String("toplist"))
        card["extPlaylistId"] = sourceId.toStdString();
    else if (resourceType == QLatin1String("album"))
        card["extAlbumId"] = sourceId.toStdString();
    else if (resourceType == QLatin1String("artist"))
        card["extSingerId"] = sourceId.toStdString();
    return card;
}

// Builds the fields for one of two modes. Song mode needs a card; list mode needs either a source
// id with its type or a list of tracks. Gives none, after a log line, when the chosen mode lacks
// its input.
std::optional<Json> listAddFields(const QString &actionArg, const Json &cardArg, const QString &defaultAlbum,
                                  const QString &defaultCoverUrl, const std::optional<QString> &sourceIdArg,
                                  const std::optional<QString> &sourceTypeArg, const Json &tracksArg)
{
    const QString action = actionArg.trimmed();
    if (action != kSongAction && action != kListAction) {
        logTagged(QStringLiteral("neteaseMusicListAdd action 仅支持 add_song_to_current_playlist/add_list_to_current_playlist，当前值: ")
                  + actionArg);
        return std::nullopt;
    }
    Json fields = Json::object();
    fields["action"] = action.toStdString();
    // Song mode returns early with action and card alone; the defaults, the source and the tracks
    // passed in are ignored.
    if (action == kSongAction) {
        const std::optional<Json> card = NetEaseDeviceCommands::_normalizeListAddCard(cardArg);
        if (!card) {
            logTagged(QStringLiteral("neteaseMusicListAdd 单曲模式 card 参数为空或格式非法"));
            return std::nullopt;
        }
        fields["card"] = compact(*card).toStdString();
        return fields;
    }
    const QString sourceId = sourceIdArg.value_or(QString()).trimmed();
    const QString sourceType = sourceTypeArg.value_or(QString()).trimmed();
    // Id and type count only as a pair: with either one blank the explicit tracks are required
    // instead. When both are present, tracksArg is not looked at.
    if (sourceId.isEmpty() || sourceType.isEmpty()) {
        const std::optional<Json> tracks = normalizedTracks(tracksArg, "netease list add tracks[", &NetEaseDeviceCommands::_normalizeListAddTrack);
        if (!tracks) {
            logTagged(QStringLiteral("neteaseMusicListAdd 列表模式 tracks 参数为空或格式非法"));
            return std::nullopt;
        }
        fields["tracks"] = compact(*tracks).toStdString();
    } else {
        // Id and type go out under camel-case and snake-case names with the same values, so a
        // change to one spelling has to be made to its twin.
        fields["sourceId"] = sourceId.toStdString();
        fields["source_id"] = sourceId.toStdString();
        fields["sourceResourceType"] = sourceType.toStdString();
        fields["source_resource_type"] = sourceType.toStdString();
        fields["resourceType"] = sourceType.toStdString();
        fields["resource_type"] = sourceType.toStdString();
        // The whole source is described as a single track whose id is the source's own. Index 1
        // agrees with the one-based numbering in _normalizeListAddTrack.
        Json track = Json{{"id", sourceId.toStdString()}, {"index", 1}, {"resourceType", sourceType.toStdString()}};
        putTrimmed(track, "title", defaultAlbum);
        putTrimmed(track, "coverUrl", defaultCoverUrl);
        fields["card"] = compact(sourceCard(sourceId, sourceType, defaultAlbum, defaultCoverUrl)).toStdString();
        // Json::array makes the one-element list explicit, so tracks has the same array form as in
        // the branch above.
        fields["tracks"] = compact(Json::array({track})).toStdString();
    }
    putTrimmed(fields, "defaultAlbum", defaultAlbum);
    putTrimmed(fields, "defaultCoverUrl", defaultCoverUrl);
    return fields;
}

// forceRefresh is sent only when set; without it the parameter is absent, not "false".
ApiRequest loginRequest(const QString &ip, bool forceRefresh)
{
    ApiRequest request;
    request.path = QStringLiteral("/netease/music/login");
    request.addQuery(QStringLiteral("ip"), ip);
    if (forceRefresh)
        request.addQuery(QStringLiteral("forceRefresh"), QStringLiteral("true"));
    return request;
}

// The full address; the masking pass of the log line drops its query.
QString loginRequestLine(const QString &baseUrl, const ApiRequest &request)
{
    // Put together for the log only: keys and values are joined without percent-encoding, so the
    // text is not fit for sending. The first pair follows "?" and later ones "&".
    QString address = baseUrl + request.path;
    QChar separator = u'?';
    for (const auto &[key, value] : request.query) {
        address += separator + key + u'=' + value;
        separator = u'&';
    }
    return QStringLiteral("[ApiService] neteaseMusicLogin request -> ") + address;
}

// Hyphens become underscores instead of vanishing, so " HiRes " gives "hires" but "hi-res" gives
// "hi_res".
QString normalizedQualityKey(const QString &key) { return key.trimmed().toLower().replace(u'-', u'_'); }

// The same pairs go out twice, in the query and in the form body, and the connection is not kept
// for reuse. The log text in play names this mode, so the two should change together.
ApiRequest playRequest(const Json &fields)
{
    ApiRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/netease/music/single");
    request.query = queryPairs(fields);
    request.formBody = queryPairs(fields);
    request.contentType = "application/x-www-form-urlencoded";
    request.persistentConnection = false;
    return request;
}

// Unlike playRequest this fills just the query; form body, content type and connection setting
// stay at their defaults.
ApiRequest listAddRequest(const Json &fields)
{
    ApiRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/netease/music/list/add");
    request.query = queryPairs(fields);
    return request;
}

// Both quality endpoints take a JSON body in place of flat pairs.
ApiRequest qualityRequest(const QString &path, const Json &body)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    request.jsonBody = body;
    request.contentType = "application/json";
    request.persistentConnection = false;
    return request;
}

// Works without an address: with none, or a blank one, the ip key is simply left out.
Json qualityReadBody(const std::optional<QString> &ip)
{
    Json body = Json::object();
    body["requestId"] = QString(QStringLiteral("netease_quality_") + num(nowMicros())).toStdString();
    putTrimmed(body, "ip", ip.value_or(QString()));
    return body;
}

// Expects a key already normalized and checked, as the comparison is exact. "dolby" gives the
// preference "dolby_first"; any other key, such as "lossless", gives "master_first".
Json qualitySetBody(const QString &key, const std::optional<QString> &ip)
{
    Json body = Json::object();
    body["requestId"] = QString(QStringLiteral("netease_quality_set_") + num(nowMicros())).toStdString();
    body["preference"] = key == QLatin1String("dolby") ? "dolby_first" : "master_first";
    body["qualityKey"] = key.toStdString();
    putTrimmed(body, "ip", ip.value_or(QString()));
    return body;
}

// The device takes the play command and may drop the connection before it answers.
bool closedWhileAnswering(const std::exception &error)
{
    // The pointer form of dynamic_cast yields null for a foreign exception instead of throwing, so
    // other error types simply answer false.
    const auto *client = dynamic_cast<const ApiClientError *>(&error);
    if (!client || client->kind() != ApiClientError::Kind::connectionError)
        return false;
    // The phrases are lower case and matched as substrings, hence the lowering. A connection error
    // with other wording stays a failure, so the list decides which drops count as an accepted
    // play.
    const QString text = client->message().toLower();
    for (const char *phrase : {"connection closed while receiving data", "connection closed before full header was received",
                               "unexpected end of stream", "connection closed before full body was received",
                               "remotehostclosederror"}) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

// Stands in for the reply that never arrived, with the caller's own request id, so callers can
// handle it like an answer from the device.
Json acceptedPlayReply(const QString &requestId)
{
    Json reply = Json::object();
    reply["code"] = 100;
    reply["status"] = 100;
    if (!requestId.trimmed().isEmpty())
        reply["requestId"] = requestId.trimmed().toStdString();
    reply["message"] = "single play request accepted";
    reply["reason"] = "single play request accepted";
    return reply;
}

// The fields with this machine's address as the player reaches it, when there is one.
QCoro::Task<Json> withAddress(Json fields, std::optional<QString> ip)
{
    // An address given by the caller skips the lookup, even a blank one, which putTrimmed then
    // leaves out. The key is added last, after the fields already in wire order.
    if (!ip)
        ip = co_await deviceHttp()._getLocalIP();
    putTrimmed(fields, "ip", ip.value_or(QString()));
    co_return fields;
}

} // namespace

// Created on first use and holding no data of its own; the transport lives beside it in
// deviceHttp.
NetEaseDeviceCommands &NetEaseDeviceCommands::instance()
{
    static NetEaseDeviceCommands commands;
    return commands;
}

// The commands reach the client through this handle and keep no copy of it, so the client must
// stay alive as long as commands may run.
void NetEaseDeviceCommands::handOver(DeviceHttpClient &http) { deviceHttp.handOver(http); }

// Id and title are both required here, whereas a list-add card needs only its id. The output is
// built anew, so keys not named below are dropped.
std::optional<Json> NetEaseDeviceCommands::_normalizePlayCard(const Json &card)
{
    const std::optional<QString> id = cardId(card, "netease play card");
    if (!id)
        return std::nullopt;
    const std::optional<QString> title = firstNonBlank(card, {"title", "name"});
    if (!title) {
        logTagged(QStringLiteral("netease play card 缺少 title"));
        return std::nullopt;
    }
    Json out = Json::object();
    out["id"] = id->toStdString();
    out["title"] = title->toStdString();
    // Falls back to the general id, so the field is present in each accepted card:
    // {"id":"5","title":"A"} gets extSongId "5".
    out["extSongId"] = firstNonBlank(card, {"extSongId", "ext_song_id"}).value_or(*id).toStdString();
    putText(out, "subtitle", firstNonBlank(card, {"subtitle", "sub_title"}));
    putText(out, "imageUrl", firstNonBlank(card, {"imageUrl", "coverUrl", "artworkUrl"}));
    putText(out, "artist", firstNonBlank(card, {"artist"}));
    putText(out, "resourceType", firstNonBlank(card, {"resourceType", "resource_type"}));
    putText(out, "category", firstNonBlank(card, {"category"}));
    putText(out, "extPlaylistId", firstNonBlank(card, {"extPlaylistId", "ext_playlist_id", "playlistId"}));
    putText(out, "queueMode", firstNonBlank(card, {"queueMode", "queue_mode"}));
    return out;
}

// Logs nothing on a missing id, because normalizedTracks knows the position and writes the line.
std::optional<Json> NetEaseDeviceCommands::_normalizePlayTrack(const Json &track)
{
    const std::optional<QString> id = firstNonBlank(track, {"id", "track_id", "songId", "song_id", "extSongId", "ext_song_id"});
    if (!id)
        return std::nullopt;
    Json out = Json::object();
    out["id"] = id->toStdString();
    putText(out, "title", firstNonBlank(track, {"title", "name", "song_name"}));
    putText(out, "artist", firstNonBlank(track, {"artist", "subtitle"}));
    putText(out, "album", firstNonBlank(track, {"album", "albumName", "album_name"}));
    putText(out, "coverUrl", firstNonBlank(track, {"coverUrl", "imageUrl", "artworkUrl"}));
    // Written only for a clear yes or no; 1 or "true" becomes a real JSON true, and an unclear
    // value leaves the key out.
    if (const std::optional<bool> selected = toBool(member(track, "selected")))
        out["selected"] = *selected;
    return out;
}

// The resource type defaults to "song" and extSongId to the id, so both are present whatever the
// caller passed; a missing title is accepted.
std::optional<Json> NetEaseDeviceCommands::_normalizeListAddCard(const Json &card)
{
    const std::optional<QString> id = cardId(card, "netease list add card");
    if (!id)
        return std::nullopt;
    Json out = Json::object();
    out["id"] = id->toStdString();
    out["resourceType"] = firstNonBlank(card, {"resourceType", "resource_type"}).value_or(QStringLiteral("song")).toStdString();
    out["extSongId"] = firstNonBlank(card, {"extSongId", "ext_song_id"}).value_or(*id).toStdString();
    putText(out, "title", firstNonBlank(card, {"title", "name"}));
    putText(out, "subtitle", firstNonBlank(card, {"subtitle", "sub_title"}));
    putText(out, "imageUrl", firstNonBlank(card, {"imageUrl", "coverUrl", "artworkUrl"}));
    // Subtitle serves as a second source for the artist, which _normalizePlayCard does not allow.
    putText(out, "artist", firstNonBlank(card, {"artist", "subtitle"}));
    return out;
}

// Takes the zero-based position to number tracks that bring no usable index of their own; a track
// without an id gives none.
std::optional<Json> NetEaseDeviceCommands::_normalizeListAddTrack(const Json &track, int position)
{
    const std::optional<QString> id = firstNonBlank(track, {"id", "track_id", "songId", "song_id", "extSongId", "ext_song_id"});
    if (!id)
        return std::nullopt;
    Json out = Json::object();
    out["id"] = id->toStdString();
    const std::optional<qint64> index = toNonNegativeInt(member(track, "index"));
    // Indexes are one-based, so 0 counts as missing: the third track (position 2) without an index
    // gets 3, while one that brings "7" keeps 7.
    out["index"] = index && *index > 0 ? *index : qint64(position) + 1;
    putText(out, "title", firstNonBlank(track, {"title", "name", "song_name"}));
    putText(out, "resourceType", firstNonBlank(track, {"resourceType", "resource_type"}));
    putText(out, "artist", firstNonBlank(track, {"artist", "subtitle"}));
    putText(out, "coverUrl", firstNonBlank(track, {"coverUrl", "imageUrl", "artworkUrl"}));
    putText(out, "permissionLabel", firstNonBlank(track, {"permissionLabel", "permission_label"}));
    // Each flag goes through toBool, so 1, "yes" and true all leave as JSON true, and unclear ones
    // are omitted instead of becoming false.
    for (const char *flag : {"playFlag", "downloadFlag", "payPlayFlag", "payDownloadFlag", "vipFlag", "vipPlayFlag", "visible",
                             "freeTrialFlag"}) {
        if (const std::optional<bool> value = toBool(member(track, flag)))
            out[flag] = *value;
    }
    // Zero is kept here, unlike for the index; negative or unreadable fees are left out.
    if (const std::optional<qint64> fee = toNonNegativeInt(member(track, "songFee")))
        out["songFee"] = *fee;
    return out;
}

// Cannot go out without an address: none from the lookup ends the command, while the quality
// commands carry on without one.
QCoro::Task<DeviceAnswer> NetEaseDeviceCommands::login(bool forceRefresh)
{
    const std::optional<QString> ip = co_await DeviceCommand::address(deviceHttp(), QStringLiteral("neteaseMusicLogin"));
    if (!ip)
        co_return std::nullopt;
    ApiRequest request = loginRequest(*ip, forceRefresh);
    // Logged before the send because the request is moved away there and must not be read
    // afterwards.
    bridgeLog(loginRequestLine(deviceHttp().baseUrl(), request));
    co_return co_await DeviceCommand::send(deviceHttp(), QStringLiteral("neteaseMusicLogin"), std::move(request), ReplyLog::rawMasked);
}

// Arguments are taken by value because the coroutine is suspended during network calls and may
// outlive the caller's temporaries. It catches exceptions itself, so that a drop during the answer
// can become a success.
QCoro::Task<DeviceAnswer> NetEaseDeviceCommands::play(Json card, QString defaultCoverUrl, QString requestId, Json tracks,
                                                      int currentIndex, QString defaultAlbum, std::optional<QString> ip)
{
    // Stays none unless the handler below recognizes a dropped connection; other failures are
    // logged and return it empty.
    DeviceAnswer accepted;
    try {
        std::optional<Json> fields = playFields(card, defaultCoverUrl, requestId, tracks, currentIndex, defaultAlbum);
        if (!fields)
            co_return std::nullopt;
        // The address comes after the checks in playFields, so a bad card or track list costs no
        // lookup.
        fields = co_await withAddress(std::move(*fields), ip);
        bridgeLog(line(QStringLiteral("neteaseMusicPlay request -> path=/netease/music/single, mode=query_and_form_no_keep_alive, body="),
                             compact(*fields)));
        const ApiResponse response = co_await deviceHttp().send(playRequest(*fields));
        bridgeLog(line(QStringLiteral("neteaseMusicPlay raw response <- "), jsonText(response.data)));
        co_return DeviceHttpClient::_normalizeMapResponse(response.data, QStringLiteral("neteaseMusicPlay"));
    } catch (const std::exception &error) {
        if (closedWhileAnswering(error)) {
            accepted = acceptedPlayReply(requestId);
            bridgeLog(line(QStringLiteral("neteaseMusicPlay 连接关闭但播放命令已被设备接收 <- "), compact(*accepted)));
        } else {
            bridgeLog(line(QStringLiteral("neteaseMusicPlay 失败: "), errorText(error)));
        }
    }
    co_return accepted;
}

// Follows the same steps as play, but builds no accepted reply: an exception caught here is logged
// and the answer is none.
QCoro::Task<DeviceAnswer> NetEaseDeviceCommands::listAdd(QString action, std::optional<QString> ip, Json card, QString defaultAlbum,
                                                         QString defaultCoverUrl, std::optional<QString> sourceId,
                                                         std::optional<QString> sourceResourceType, Json tracks)
{
    try {
        std::optional<Json> fields = listAddFields(action, card, defaultAlbum, defaultCoverUrl, sourceId, sourceResourceType, tracks);
        if (!fields)
            co_return std::nullopt;
        fields = co_await withAddress(std::move(*fields), ip);
        bridgeLog(line(QStringLiteral("neteaseMusicListAdd request -> path=/netease/music/list/add, mode=flat_params, body="),
                             compact(*fields)));
        // Awaited inside the try, so an exception that comes out of the send still reaches the
        // handler below.
        co_return co_await DeviceCommand::send(deviceHttp(), QStringLiteral("neteaseMusicListAdd"), listAddRequest(*fields), ReplyLog::raw);
    } catch (const std::exception &error) {
        bridgeLog(line(QStringLiteral("neteaseMusicListAdd 失败: "), errorText(error)));
    }
    co_return std::nullopt;
}

// A missing address does not stop the read; qualityReadBody then leaves the ip out of the body.
QCoro::Task<DeviceAnswer> NetEaseDeviceCommands::playbackQuality()
{
    const std::optional<QString> ip = co_await deviceHttp()._getLocalIP();
    co_return co_await DeviceCommand::send(deviceHttp(), QStringLiteral("neteaseMusicPlaybackQuality"),
                                           qualityRequest(QStringLiteral("/netease/music/quality"), qualityReadBody(ip)), ReplyLog::none);
}

QCoro::Task<DeviceAnswer> NetEaseDeviceCommands::setPlaybackQuality(QString qualityKey)
{
    // The normalized key is both checked and sent, so " Dolby " goes out as "dolby"; a refused key
    // is logged as the caller wrote it.
    const QString key = normalizedQualityKey(qualityKey);
    if (!kQualityKeys.contains(key)) {
        logLine(line(QStringLiteral("setNeteaseMusicPlaybackQuality 非法音质: "), qualityKey));
        co_return std::nullopt;
    }
    // Looked up only once the key is accepted, so an unknown quality causes no traffic.
    const std::optional<QString> ip = co_await deviceHttp()._getLocalIP();
    co_return co_await DeviceCommand::send(deviceHttp(), QStringLiteral("setNeteaseMusicPlaybackQuality"),
                                           qualityRequest(QStringLiteral("/netease/music/quality/set"), qualitySetBody(key, ip)), ReplyLog::none);
}
