/*
 * Turns edits of the player's library into requests and their replies into results. Collecting,
 * playlist and song-info edits become field lists for named commands; local library actions and
 * recent-play removal become JSON requests. Helper functions build the fields and bodies and read
 * the replies, and the class methods pass them through the one DeviceHttpClient they share. The
 * command methods add no error handling of their own, whereas the local library and recent-play
 * methods catch exceptions and turn them into result records.
 */
#include "data/services/api_library_support.h"
#include "data/services/library_edit_client.h"

#include "data/models/json_value_readers.h"
#include "data/services/scan_sync_ids.h"

using namespace std::chrono;
using namespace apisupport;
using namespace apilibrary;

namespace {

using Fields = DeviceHttpClient::CommandFields;

// An id below 1 counts as no id: 7 adds the field, while 0, -1 and nullopt leave the list as it
// was.
void addTrackId(Fields &fields, const std::optional<qint64> &trackId)
{
    if (trackId && *trackId >= 1)
        fields.append({QStringLiteral("trackId"), num(*trackId)});
}

Fields collectSongFields(int collect, const QString &name, const QString &path, const std::optional<qint64> &startOffset,
                         const std::optional<qint64> &trackId)
{
    Fields fields{{QStringLiteral("song_name"), name}, {QStringLiteral("song_path"), path}, {QStringLiteral("song_collect"), num(collect)}};
    addTrackId(fields, trackId);
    // An absent offset sends neither key, which stays distinct from an explicit 0. A negative one
    // is raised to 0, so -5 goes out as 0, and the same value is sent under both spellings of the
    // key.
    if (startOffset) {
        const QString offset = num(qMax<qint64>(0, *startOffset));
        fields.append({QStringLiteral("startOffset"), offset});
        fields.append({QStringLiteral("start_offset"), offset});
    }
    return fields;
}

// Here song_album carries the collect flag and song_album_name the title, unlike the song and
// artist commands, which put the flag in song_collect. An empty artist is left out just like a
// missing one.
Fields collectAlbumFields(const QString &album, const std::optional<QString> &artist, int collect)
{
    Fields fields{{QStringLiteral("song_album_name"), album}, {QStringLiteral("song_album"), num(collect)}};
    if (artist && !artist->isEmpty())
        fields.append({QStringLiteral("song_artist"), *artist});
    return fields;
}

Fields collectArtistFields(const QString &artist, int collect)
{
    return Fields{{QStringLiteral("song_artists"), artist}, {QStringLiteral("song_collect"), num(collect)}};
}

// Serves both adding and removing, so a change to these keys affects both commands. The song's
// path goes out twice, under path and song_path, and the two must stay equal.
Fields playlistSongFields(const QString &playlistId, const QString &path, const std::optional<qint64> &trackId)
{
    Fields fields{{QStringLiteral("playlistId"), playlistId}, {QStringLiteral("path"), path}, {QStringLiteral("song_path"), path}};
    addTrackId(fields, trackId);
    return fields;
}

// All four fields are sent whatever the operation; a missing former name becomes an empty
// playlist_past instead of dropping the key.
Fields updatePlaylistFields(const std::optional<QString> &formerName, const QString &operation, const QString &playlistId,
                            const QString &newName)
{
    return Fields{{QStringLiteral("playlist_name"), newName},
                  {QStringLiteral("playlistId"), playlistId},
                  {QStringLiteral("playlist_operate"), operation},
                  {QStringLiteral("playlist_past"), formerName.value_or(QString())}};
}

// Texts go out as given, empty ones included, so nothing in the request tells a tag left alone
// from one that was cleared. Mind the argument order: five neighbouring parameters are strings,
// and a swap would still compile.
Fields editSongFields(const QString &albumTitle, const QString &artist, const QString &style, const QString &path, const QString &title,
                      const std::optional<qint64> &trackId)
{
    Fields fields{{QStringLiteral("song_path"), path},
                  {QStringLiteral("song_title"), title},
                  {QStringLiteral("song_artist"), artist},
                  {QStringLiteral("album_title"), albumTitle},
                  {QStringLiteral("music_style"), style}};
    addTrackId(fields, trackId);
    return fields;
}

// Optional values that are missing leave their key out. Those present are written as the song
// holds them, without the lower bounds that addTrackId and collectSongFields apply.
Json localLibraryBody(const MusicModel &song)
{
    Json body = Json::object();
    body["path"] = song.path().toStdString();
    if (const std::optional<qint64> trackId = song.trackId())
        body["trackId"] = *trackId;
    if (const std::optional<qint64> startOffset = song.startOffset())
        body["startOffset"] = *startOffset;
    return body;
}

ApiRequest localLibraryRequest(const QString &path, const MusicModel &song)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    request.jsonBody = localLibraryBody(song);
    request.contentType = "application/json; charset=UTF-8";
    request.sendTimeout = seconds(5);
    request.receiveTimeout = seconds(12);
    return request;
}

// Accepts 1 or 200 as an integer or as exactly that text. A float such as 200.0, the text "01",
// true and null all count as no success.
bool isSuccessCodeValue(const Json &code)
{
    if (code.is_number_integer())
        return code.get<qint64>() == 1 || code.get<qint64>() == 200;
    if (code.is_string())
        return code.get<std::string>() == "1" || code.get<std::string>() == "200";
    return false;
}

// Success needs two agreeing signs: a success code and a data.success that is the boolean true.
// {"code":200,"data":{"success":true}} gives ok, while {"code":200} alone gives operation_failed.
LocalLibraryActionResult readLocalLibraryReply(const Json &reply)
{
    // The reply is read where it is; only a text reply is decoded into a document of its own.
    std::optional<Json> decoded;
    if (reply.is_string())
        decoded = DeviceHttpClient::_normalizeMapResponse(reply, QStringLiteral("music/library"));
    // The pointer refers either to decoded or to the caller's reply, so decoded has to stay at
    // function scope. An array, a number or null has no fields to look up and ends as
    // invalid_response.
    const Json *body = decoded ? &*decoded : (reply.is_object() ? &reply : nullptr);
    if (!body)
        return {false, QStringLiteral("invalid_response")};
    // data is a reference, so its fallback must outlive this statement; a static empty object
    // does. Missing, null or non-object data then reads as having no fields, and the lookups below
    // need no further checks.
    static const Json noData = Json::object();
    const auto dataIt = body->find("data");
    const Json &data = dataIt != body->end() && dataIt->is_object() ? *dataIt : noData;
    const auto code = body->find("code");
    const auto success = data.find("success");
    // The end checks must come before the dereferences, as an absent key yields the end iterator.
    const bool ok = code != body->end() && isSuccessCodeValue(*code) && success != data.end() && success->is_boolean() && success->get<bool>();
    const auto reason = data.find("reason");
    // A reason from the device replaces the default text on success as well as on failure, so
    // callers should judge the outcome by the flag and not by comparing the text with "ok".
    if (reason != data.end() && !reason->is_null())
        return {ok, JsonValueReaders::textForm(*reason)};
    return {ok, ok ? QStringLiteral("ok") : QStringLiteral("operation_failed")};
}

// A player without the endpoint answers 404 (or 405, 501): the action is unsupported there,
// which the caller can tell from a refusal; the client has already raised the compatibility event.
LocalLibraryActionResult localLibraryFailure(const QString &path, const std::exception_ptr &failure)
{
    // Rethrowing recovers the exception's type, so failure must hold one; the caller gets here
    // only after storing it. A 405 gives unsupported, a 500 or an error that is not an
    // ApiClientError gives operation_failed. Something not derived from std::exception ends the
    // same way but is not logged.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        logLine(QStringLiteral("[ApiService] 本地音乐库操作失败: path=") + path + QStringLiteral(", error=") + errorText(error));
        const auto *client = dynamic_cast<const ApiClientError *>(&error);
        const std::optional<int> status = client ? client->statusCode() : std::nullopt;
        if (status && (*status == 404 || *status == 405 || *status == 501))
            return {false, QStringLiteral("unsupported")};
    } catch (...) {
    }
    return {false, QStringLiteral("operation_failed")};
}

// Differs from localLibraryRequest in more than its body: it takes a full address in place of a
// path, sets the below600 status rule, suppresses the compatibility notification and allows 8 s
// for the reply instead of 12.
ApiRequest recentPlayedRequest(const QString &url, Json body)
{
    ApiRequest request;
    request.method = "POST";
    request.path = url;
    request.jsonBody = std::move(body);
    request.contentType = "application/json; charset=UTF-8";
    request.statusRule = ApiRequest::StatusRule::below600;
    request.metadata.suppressApiCompatibilityNotification = true;
    request.sendTimeout = seconds(5);
    request.receiveTimeout = seconds(8);
    return request;
}

// The resource type and version must match those in deleteBody, or the probe would ask about
// something other than what the removal then uses.
Json helloBody()
{
    Json body = Json::object();
    body["operation"] = "HELLO";
    body["resourceType"] = "recent_played";
    body["resourceVersion"] = 1;
    return body;
}

// Unlike the field lists, this body keeps its keys when a value is unusable: a trackId of -1 and
// an offset of -5 are both written as 0. The recordId is passed on unchecked.
Json deleteBody(const QString &path, qint64 recordId, qint64 startOffset, qint64 trackId, const QString &clientId, const QString &commandId)
{
    Json body = Json::object();
    body["operation"] = "DELETE";
    body["resourceType"] = "recent_played";
    body["resourceVersion"] = 1;
    body["recordId"] = recordId;
    body["musicPath"] = path.toStdString();
    body["trackId"] = trackId < 1 ? 0 : trackId;
    body["startOffset"] = startOffset > 0 ? startOffset : 0;
    body["clientId"] = clientId.toStdString();
    body["clientCommandId"] = commandId.toStdString();
    return body;
}

LocalLibraryActionResult invalidTarget() { return {false, QStringLiteral("invalid_target")}; }

// A default-built capability stands for "cannot remove"; the probe returns it for a missing
// address and for an exception alike.
RecentPlayedRemoveCapability notSupported() { return RecentPlayedRemoveCapability(); }

} // namespace

// The parameters are taken by value, as in the other coroutines here: they live in the coroutine's
// frame, so the caller's strings may go while the command is still under way.
QCoro::Task<bool> LibraryEditClient::collectSong(int collect, QString songName, QString songPath, std::optional<qint64> startOffset,
                                          std::optional<qint64> trackId)
{
    co_return co_await m_http._sendMusicCommand(QStringLiteral("collectSong"), collectSongFields(collect, songName, songPath, startOffset, trackId));
}

QCoro::Task<bool> LibraryEditClient::collectAlbum(QString albumName, std::optional<QString> artist, int collect)
{
    co_return co_await m_http._sendMusicCommand(QStringLiteral("addalbum"), collectAlbumFields(albumName, artist, collect));
}

QCoro::Task<bool> LibraryEditClient::collectArtist(QString artistName, int collect)
{
    co_return co_await m_http._sendMusicCommand(QStringLiteral("Collecting_artists"), collectArtistFields(artistName, collect));
}

// co_await binds tighter than ==, so the awaited outcome is what gets compared. The bool forms
// fold every outcome but accepted into false; a caller that must tell those apart uses the Outcome
// forms below.
QCoro::Task<bool> LibraryEditClient::addMusicToCustomPlaylist(qint64 playlistId, QString songPath, std::optional<qint64> trackId)
{
    co_return co_await addMusicToCustomPlaylistOutcome(playlistId, songPath, trackId) == DeviceHttpClient::CommandOutcome::accepted;
}

QCoro::Task<bool> LibraryEditClient::removeMusicFromCustomPlaylist(QString songPath, std::optional<qint64> trackId)
{
    co_return co_await removeMusicFromCustomPlaylistOutcome(songPath, trackId) == DeviceHttpClient::CommandOutcome::accepted;
}

QCoro::Task<bool> LibraryEditClient::updatePlaylist(std::optional<QString> formerName, QString operation, QString playlistId, QString newName)
{
    co_return co_await updatePlaylistOutcome(formerName, operation, playlistId, newName) == DeviceHttpClient::CommandOutcome::accepted;
}

QCoro::Task<DeviceHttpClient::CommandOutcome> LibraryEditClient::addMusicToCustomPlaylistOutcome(qint64 playlistId, QString songPath,
                                                                                    std::optional<qint64> trackId)
{
    co_return co_await m_http._sendMusicCommandOutcome(QStringLiteral("add_playlist"), playlistSongFields(num(playlistId), songPath, trackId));
}

// No playlist is named by the caller: the shared field list is filled with the id "0", where
// adding sends the real one.
QCoro::Task<DeviceHttpClient::CommandOutcome> LibraryEditClient::removeMusicFromCustomPlaylistOutcome(QString songPath, std::optional<qint64> trackId)
{
    co_return co_await m_http._sendMusicCommandOutcome(QStringLiteral("del_playlist"), playlistSongFields(QStringLiteral("0"), songPath, trackId));
}

QCoro::Task<DeviceHttpClient::CommandOutcome> LibraryEditClient::updatePlaylistOutcome(std::optional<QString> formerName, QString operation,
                                                                          QString playlistId, QString newName)
{
    co_return co_await m_http._sendMusicCommandOutcome(QStringLiteral("playlist_update"),
                                                updatePlaylistFields(formerName, operation, playlistId, newName));
}

QCoro::Task<bool> LibraryEditClient::editSongInformation(QString albumTitle, QString artist, QString musicStyle, QString songPath,
                                                  QString songTitle, std::optional<qint64> trackId)
{
    co_return co_await m_http._sendMusicCommand(QStringLiteral("edit_song_info"),
                                         editSongFields(albumTitle, artist, musicStyle, songPath, songTitle, trackId));
}

// A path that is empty or only blanks is refused before anything is sent; the trim serves this
// check alone, and the path goes out untrimmed. This object must outlive the task, since m_http is
// used again after the wait.
QCoro::Task<LocalLibraryActionResult> LibraryEditClient::_sendLocalLibraryAction(QString path, MusicModel song)
{
    if (song.path().trimmed().isEmpty())
        co_return invalidTarget();
    std::exception_ptr failure;
    try {
        const ApiResponse reply = co_await m_http.send(localLibraryRequest(path, song));
        // Checking and reading the reply stay inside the try, so an exception raised there becomes
        // a result just like one from sending.
        co_return readLocalLibraryReply(m_http._handleResponse(reply));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return localLibraryFailure(path, failure);
}

QCoro::Task<LocalLibraryActionResult> LibraryEditClient::removeLocalLibrarySong(MusicModel song)
{
    co_return co_await _sendLocalLibraryAction(QStringLiteral("/music/library/remove"), song);
}

QCoro::Task<LocalLibraryActionResult> LibraryEditClient::playLocalLibrarySongNext(MusicModel song)
{
    co_return co_await _sendLocalLibraryAction(QStringLiteral("/music/library/play-next"), song);
}

// Returns nullopt, with nothing sent, when no address can be formed for the selected device.
// Exceptions pass through, so a caller has to catch them as both present ones do.
QCoro::Task<std::optional<Json>> LibraryEditClient::_sendRecentPlayedMutation(Json body)
{
    const std::optional<QString> deviceIp = selectedDeviceIp(m_http);
    const std::optional<QString> url = m_http.absoluteFallbackUrl(QStringLiteral("/scan/v2/command"), deviceIp);
    if (!url)
        co_return std::nullopt;
    // The reply is not const so that its document can be moved into the normalizing step instead
    // of copied; reply.data must not be read after that.
    ApiResponse reply = co_await m_http.send(recentPlayedRequest(*url, std::move(body)));
    co_return DeviceHttpClient::_normalizeMapResponse(std::move(reply.data), QStringLiteral("recent_played/remove"));
}

// A failed probe looks the same to the caller as a device without the feature; the log line is
// what tells them apart.
QCoro::Task<RecentPlayedRemoveCapability> LibraryEditClient::probeRecentPlayedRemoveCapability()
{
    std::exception_ptr failure;
    try {
        const std::optional<Json> reply = co_await _sendRecentPlayedMutation(helloBody());
        if (!reply)
            co_return notSupported();
        co_return RecentPlayedRemoveCapability::fromResponseJson(*reply);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure("[ApiService] 最近播放移除能力探测失败：", failure);
    co_return notSupported();
}

QCoro::Task<RecentPlayedRemoveResult> LibraryEditClient::removeRecentlyPlayedRecord(QString songPath, qint64 recordId, qint64 startOffset,
                                                                             qint64 trackId)
{
    std::exception_ptr failure;
    try {
        // Both ids are fetched within the try, so a failure to get them also ends as a failure
        // result. The command id is asked for on each call, not kept for a repeat.
        const Json body = deleteBody(songPath, recordId, startOffset, trackId, ScanSyncIds::_scanSyncClientId(),
                                     ScanSyncIds::_newScanCommandId());
        const std::optional<Json> reply = co_await _sendRecentPlayedMutation(body);
        // A missing address and an exception end with different failure texts, and only the
        // exception is logged.
        if (!reply)
            co_return RecentPlayedRemoveResult::failure(QStringLiteral("设备未返回最近播放移除结果"));
        co_return RecentPlayedRemoveResult::fromResponseJson(*reply);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure("[ApiService] 最近播放移除失败：", failure);
    co_return RecentPlayedRemoveResult::failure(QStringLiteral("最近播放移除请求失败"));
}

// Keeps a reference and takes no ownership: the HTTP client must outlive this object and the tasks
// it has started.
LibraryEditClient::LibraryEditClient(DeviceHttpClient &http)
    : m_http(http)
{
}
