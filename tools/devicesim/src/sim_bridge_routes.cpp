/*
 * Answers the player's HTTP bridges to three streaming services, Kugou, NetEase and Apple Music,
 * from one shared SimBridges record. installBridgeRoutes() creates the record and hands it to one
 * install function per service, whose route handlers keep it alive and read it on each request, so
 * a changed field shows in the next answer. A typical command is checked, appended to a list for
 * later inspection, and then refused as configured or applied to the state. Accepted plays can
 * also set the now-playing track and push WebSocket messages through timers, so these follow the
 * HTTP answer.
 */
#include "sim_bridge_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_netease_sign_routes.h"
#include "sim_now_playing_routes.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>

#include <algorithm>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;

std::string s(const QString &text) { return text.toStdString(); }

// Ordered JSON writes the fields in the order in which the handlers add them.
QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

Json parseBody(const RecordedRequest &r) { return parseJsonOrDiscarded(r.body.toStdString()); }

// A missing key, a value of another type and an empty string all come back empty, so callers test
// isEmpty() for each of these cases. The checks come first because at() and get() throw on a
// mismatch.
QString text(const Json &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body.at(key).is_string())
        return QString();
    return QString::fromStdString(body.at(key).get<std::string>());
}

// Gives 0 for a missing or non-numeric value, so an absent currentIndex means the first track.
qint64 number(const Json &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body.at(key).is_number())
        return 0;
    return body.at(key).get<qint64>();
}

// The body code and the HTTP status are separate. Malformed requests mostly get 400 in both, while
// configured refusals such as envelope(500, ...) keep HTTP status 200 and show the failure only in
// the body.
HttpAnswer envelope(int code, const char *message, Json data, int status = 200)
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return HttpAnswer::json(dump(j), status);
}

// Keeps order and repeated keys. The Apple playlist depends on the repeats, and the comparisons of
// query and form depend on the order.
Pairs pairsOf(const QUrlQuery &query)
{
    Pairs pairs;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        pairs.append(item);
    return pairs;
}

Pairs formOf(const RecordedRequest &r)
{
    // Form bodies encode a blank as "+"; the app encodes every reserved character.
    QByteArray body = r.body;
    // Done before percent-decoding, so an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    body.replace('+', ' ');
    return pairsOf(QUrlQuery(QString::fromUtf8(body)));
}

// Returns the first match only; a missing key and an empty value look the same. valuesOf()
// collects repeated keys.
QString valueOf(const Pairs &pairs, const QString &key)
{
    for (const auto &[k, v] : pairs) {
        if (k == key)
            return v;
    }
    return QString();
}

// Every bridge command carries the app host's address and the caller's request id first.
bool commonBodyOk(const Json &body)
{
    if (!body.is_object() || body.size() < 2)
        return false;
    // Checks position as well as presence: "ip" must be the first key and "requestId" the second.
    // This works because ordered_json keeps the order of the parsed text. The ip may be an empty
    // string, the request id may not.
    auto it = body.begin();
    if (it.key() != "ip" || !it->is_string())
        return false;
    ++it;
    return it.key() == "requestId" && it->is_string() && !it->get<std::string>().empty();
}

Json kugouAuth(const SimBridges::Kugou &k)
{
    Json auth;
    auth["deviceId"] = s(k.deviceId);
    auth["userId"] = s(k.userId);
    auth["token"] = s(k.token);
    auth["expireTime"] = k.expireTime;
    auth["updatedAt"] = k.updatedAt;
    return auth;
}

// Shared by the login and auth status commands, so both report the same state. The full
// credentials appear only while signed in.
Json kugouLoginData(const SimBridges::Kugou &k)
{
    Json data;
    data["isLogin"] = k.signedIn;
    data["installed"] = k.installed;
    data["sourcePlatform"] = "device";
    if (k.signedIn)
        data["auth"] = kugouAuth(k);
    else if (!k.deviceId.isEmpty())
        data["deviceId"] = s(k.deviceId); // signed out, the player still names its identity
    data["quality"] = {{"defaultQualityKey", s(k.qualityKey)}, {"selectionMode", s(k.selectionMode)}};
    return data;
}

// Builds the answer for both reading and setting the quality.
Json kugouQuality(const SimBridges::Kugou &k)
{
    Json options = Json::array();
    // The key serves as label until an option supplies a better one. With key "high" and an option
    // "high" labelled "HQ", the default label becomes "HQ"; without a match or with an empty label
    // it stays "high".
    QString label = k.qualityKey;
    // Without configured options, four built-in ones are offered, each labelled with its own key.
    if (k.qualityOptions.isEmpty()) {
        for (const char *key : {"standard", "high", "lossless", "hires"})
            options.push_back({{"key", key}, {"label", key}});
    }
    for (const auto &option : k.qualityOptions) {
        options.push_back({{"key", s(option.first)}, {"label", s(option.second)}});
        if (option.first == k.qualityKey && !option.second.isEmpty())
            label = option.second;
    }
    Json quality;
    quality["defaultQualityKey"] = s(k.qualityKey);
    quality["defaultQualityLabel"] = s(label);
    quality["selectionMode"] = s(k.selectionMode);
    quality["options"] = options;
    return Json{{"quality", quality}};
}

void installKugou(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    // Registers a POST route that passes on only bodies accepted by commonBodyOk(). The handlers
    // below can therefore call body.value() and body.at() knowing that the body is an object. The
    // route copies both the handler and the shared pointer, since this helper is gone once
    // installKugou() returns.
    auto command = [&sim](const char *path, std::function<HttpAnswer(SimBridges::Kugou &, const Json &)> handle,
                          const std::shared_ptr<SimBridges> &st) {
        sim.route("POST", QString::fromLatin1(path), [st, handle](const RecordedRequest &r) {
            const Json body = parseBody(r);
            if (!commonBodyOk(body))
                return envelope(400, "missing ip or requestId", false, 400);
            return handle(st->kugou, body);
        });
    };

    command("/kugou/music/login", [](SimBridges::Kugou &k, const Json &) {
        // A scripted reply replaces the whole answer, envelope included; the status and quality
        // commands have one too.
        if (k.loginReply)
            return HttpAnswer::json(dump(*k.loginReply), 200);
        return envelope(200, "success", kugouLoginData(k));
    }, state);
    command("/kugou/music/auth/status", [](SimBridges::Kugou &k, const Json &) {
        if (k.authStatusReply)
            return HttpAnswer::json(dump(*k.authStatusReply), 200);
        return envelope(200, "success", kugouLoginData(k));
    }, state);
    command("/kugou/music/auth/apply", [](SimBridges::Kugou &k, const Json &body) {
        // Recorded before any check, so refused and incomplete applies are in the list as well.
        k.authApplies.append(body);
        if (!k.applyRefusal.isEmpty())
            return envelope(500, k.applyRefusal.toUtf8().constData(), false);
        const Json auth = body.value("auth", Json::object());
        // The token travels twice, at the top level and inside "auth", and both copies must be
        // equal. Nothing is stored unless this holds.
        if (text(body, "token").isEmpty() || text(body, "userId").isEmpty() || text(auth, "token") != text(body, "token"))
            return envelope(400, "auth incomplete", false, 400);
        k.token = text(body, "token");
        k.userId = text(body, "userId");
        k.deviceId = text(body, "deviceId");
        k.expireTime = body.value("expireTime", qint64(0));
        // Without a time in the body the old one moves on by one, for example from 5 to 6, so each
        // such apply still looks newer than the last.
        k.updatedAt = body.value("updatedAt", k.updatedAt + 1);
        k.signedIn = true;
        Json data{{"applied", true}, {"updatedAt", k.updatedAt}};
        // The user block is left out entirely when no type is configured.
        if (!k.vipType.isEmpty())
            data["user"] = {{"vipType", s(k.vipType)}};
        return envelope(200, "success", data);
    }, state);
    command("/kugou/music/logout", [](SimBridges::Kugou &k, const Json &body) {
        // Only the sign-in flag and the token are reset. The device id stays, so kugouLoginData()
        // can still name it afterwards.
        k.signedIn = false;
        k.token.clear();
        k.lastLogoutReason = text(body, "reason");
        ++k.logoutCalls;
        return envelope(200, "success", {{"loggedOut", true}});
    }, state);
    command("/kugou/music/credentials", [](SimBridges::Kugou &k, const Json &body) {
        const Json key = body.value("publicKey", Json::object());
        // Both parts of the key must be non-empty strings; the credentials object then decides the
        // answer and the HTTP status.
        if (text(key, "modulus").isEmpty() || text(key, "exponent").isEmpty())
            return envelope(400, "publicKey missing", false, 400);
        int status = 200;
        const Json answer = k.credentials.answer(text(key, "modulus"), text(key, "exponent"), &status);
        return HttpAnswer::json(dump(answer), status);
    }, state);
    command("/kugou/music/quality", [](SimBridges::Kugou &k, const Json &) {
        if (k.qualityReply)
            return HttpAnswer::json(dump(*k.qualityReply), 200);
        return envelope(200, "success", kugouQuality(k));
    }, state);
    command("/kugou/music/quality/set", [](SimBridges::Kugou &k, const Json &body) {
        const QString mode = text(body, "selectionMode");
        // An unknown mode is turned away before recording, so qualitySets holds only requests with
        // a valid mode.
        if (mode != QLatin1String("auto") && mode != QLatin1String("manual"))
            return envelope(400, "selectionMode invalid", false, 400);
        k.qualitySets.append(body);
        // The refused request has been recorded, but mode and key keep their old values.
        if (k.refuseQualitySet)
            return envelope(500, "quality refused", false);
        k.selectionMode = mode;
        if (mode == QLatin1String("auto"))
            ++k.automaticQualitySets;
        // The key is optional; without it a request changes the mode alone.
        if (body.contains("qualityKey"))
            k.qualityKey = text(body, "qualityKey");
        return envelope(200, "success", kugouQuality(k));
    }, state);
    DeviceSimulator *kugouPlayer = &sim;
    // Accepts a play without finishing it: the answer is always pending, and the caller polls
    // /kugou/music/single/result with the same request id for the outcome.
    command("/kugou/music/single", [kugouPlayer](SimBridges::Kugou &k, const Json &body) {
        if (text(body, "action") != QLatin1String("play") || !body.value("tracks", Json()).is_array())
            return envelope(400, "bad play", false, 400);
        k.plays.append(body);
        const QString id = text(body, "requestId");
        // A re-send of a pending play keeps its place in the countdown.
        if (!k.playPolls.contains(id))
            k.playPolls.insert(id, k.pendingPolls);
        const Json &tracks = body.at("tracks");
        const qint64 index = number(body, "currentIndex");
        // A currentIndex outside the list does not fail the play. It only means that no track is
        // remembered, so nothing is pushed here and no song starts later.
        if (k.reportsPlays && index >= 0 && index < qint64(tracks.size()) && tracks.at(std::size_t(index)).is_object()) {
            const Json &track = tracks.at(std::size_t(index));
            // Kept under the request id until the result route takes it out.
            k.playTracks.insert(id, track);
            const QString songId = text(track, "id");
            const QString title = text(track, "title");
            const QString artist = text(track, "artist");
            const qint64 duration = number(track, "duration");
            // Pushed after the answer, as the player does once its app has taken the play up.
            QTimer::singleShot(0, kugouPlayer, [kugouPlayer, songId, title, artist, duration] {
                kugouPlayer->broadcast(QString::fromStdString(pushes::kugouHifiPendingFrame(songId, title, artist, duration).dump()));
            });
        }
        return envelope(100, "accepted", {{"requestId", s(id)}, {"playbackState", "pending"}, {"isPending", true}});
    }, state);
    // Both actions are recorded before a fault is applied, so a timed-out addition still appears
    // in queueAdds.
    command("/kugou/music/list/add", [](SimBridges::Kugou &k, const Json &body) {
        const QString action = text(body, "action");
        if (action != QLatin1String("add_song_to_current_playlist") && action != QLatin1String("add_list_to_current_playlist"))
            return envelope(400, "unknown action", false, 400);
        k.queueAdds.append(body);
        // The two timeout faults share code 408 and differ only in the message, so the code alone
        // does not tell a caller which one it met.
        if (k.listAddFault == SimBridges::Kugou::ListAddFault::addTimeout)
            return envelope(408, "添加超时，请稍后", {{"requestId", s(text(body, "requestId"))}});
        if (k.listAddFault == SimBridges::Kugou::ListAddFault::otherTimeout)
            return envelope(408, "设备响应超时", {{"requestId", s(text(body, "requestId"))}});
        // Counts the tracks sent; a body without "tracks" reports 0.
        return envelope(200, "success", {{"added", body.value("tracks", Json::array()).size()}});
    }, state);
    command("/kugou/music/bi", [](SimBridges::Kugou &k, const Json &body) {
        k.events.append(body);
        return envelope(200, "success", true);
    }, state);

    sim.route("GET", QStringLiteral("/kugou/music/single/result"), [state, kugouPlayer](const RecordedRequest &r) {
        SimBridges::Kugou &k = state->kugou;
        const QString id = r.queryValue(QStringLiteral("requestId"));
        if (!k.playPolls.contains(id))
            return envelope(404, "request_not_found", false, 404);
        // A reference into the map, so the decrement below is stored for the next poll.
        int &left = k.playPolls[id];
        // Counts down the pending answers. With pendingPolls at 2, two polls see "buffering" while
        // the count goes 2, 1, 0, and the third gets the final answer. A negative count is never
        // lowered, so that play stays pending. A finished entry stays at 0 and repeats its final
        // answer.
        if (left != 0) {
            if (left > 0)
                --left;
            return envelope(100, "pending", {{"requestId", s(id)}, {"playbackState", "buffering"}, {"isPending", true}});
        }
        // Held in a local because the envelope() call below takes a raw pointer into these bytes.
        const QByteArray message = k.finalMessage.toUtf8();
        // Both 200 and 1 count as success.
        const bool played = k.finalCode == 200 || k.finalCode == 1;
        // The final answer ends the play either way; only a success starts the song.
        const Json track = k.playTracks.take(id);
        // take() has removed the track, so a later poll of the same request gets a null value here
        // and does not restart the song.
        if (played && track.is_object()) {
            SimNowPlaying::AppTrack started;
            started.packageName = QStringLiteral("com.velmora.kugouhifi");
            started.mediaId = text(track, "id");  // the app's own song id, as the player names it
            started.title = text(track, "title");
            started.artist = text(track, "artist");
            started.album = text(track, "album");
            // A missing, zero or negative duration falls back to 240000 ms, which is four minutes.
            started.durationMs = number(track, "duration") > 0 ? number(track, "duration") : 240000;
            started.startsAtMs = QDateTime::currentMSecsSinceEpoch();
            // Set before the push is sent, so a client that reacts by asking for the now-playing
            // state finds the new song.
            kugouPlayer->nowPlaying().appTrack = started;
            QTimer::singleShot(0, kugouPlayer, [kugouPlayer] {
                kugouPlayer->broadcast(QString::fromStdString(pushes::pausePlayback(true).dump()));
            });
        }
        return envelope(k.finalCode, message.constData(),
                        {{"requestId", s(id)}, {"playbackState", played ? "playing" : "error"}, {"isPending", false}});
    });
}

void installNetEase(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    installNetEaseSignRoute(sim, state);
    sim.route("GET", QStringLiteral("/netease/music/login"), [state](const RecordedRequest &r) {
        const SimBridges::NetEase &n = state->netease;
        // The checks run in this order: a missing ip, then the unreadable answer, then a scripted
        // answer, then the one built from the state.
        if (r.queryValue(QStringLiteral("ip")).isEmpty())
            return envelope(400, "missing ip", false, 400);
        if (n.loginSilent)
            return HttpAnswer::json(QByteArray("not json"));
        if (!n.loginAnswer.is_null())
            return HttpAnswer::json(dump(n.loginAnswer));
        Json data;
        data["is_login"] = n.signedIn;
        // The field is present even when signed out, but holds an empty string.
        data["access_token"] = n.signedIn ? s(n.accessToken) : std::string();
        // Issued now: a fixed time would have run out long before the token is used.
        data["issued_at"] = QDateTime::currentSecsSinceEpoch();
        data["expires_in"] = 7200;
        data["device_id"] = s(n.deviceId);
        data["user_id"] = s(n.userId);
        // Tests for null and not for empty: an empty but non-null version still sends "sign", with
        // an empty value.
        if (!n.serviceVersion.isNull())
            data["sign"] = s(n.serviceVersion);
        return envelope(200, "success", data);
    });
    DeviceSimulator *player = &sim;
    sim.route("POST", QStringLiteral("/netease/music/single"), [state, player](const RecordedRequest &r) {
        const Pairs form = formOf(r);
        // The device reads either copy; both must say the same.
        if (form != pairsOf(r.query) || valueOf(form, QStringLiteral("action")) != QLatin1String("add_music_list"))
            return envelope(400, "query and form differ", false, 400);
        const Json tracks = parseJsonOrDiscarded(valueOf(form, QStringLiteral("tracks")).toStdString());
        if (!tracks.is_array() || tracks.empty())
            return envelope(400, "tracks invalid", false, 400);
        state->netease.plays.append(form);
        // Counts from one and includes the play just recorded: 1 refuses the first play, 3 the
        // third. At 0 it never matches, because the list is no longer empty here.
        if (state->netease.plays.size() == state->netease.refusePlayAt)
            return envelope(500, "play refused", false);
        // The player starts the card's song a moment later and reports it as what plays.
        const Json card = parseJsonOrDiscarded(valueOf(form, QStringLiteral("card")).toStdString());
        // The song to report comes from the card, not from the track list. Without a readable card
        // the play still succeeds but leaves the now-playing track alone.
        if (card.is_object() && state->netease.reportsPlays) {
            const QString songId = QString::fromStdString(card.value("extSongId", card.value("id", std::string()))).trimmed();
            if (!songId.isEmpty()) {
                SimNowPlaying::AppTrack track;
                track.packageName = QStringLiteral("com.velmora.vlmcloudmusic");
                // This media id carries a package prefix, as the Apple one does; the Kugou bridge
                // uses the bare song id.
                track.mediaId = QStringLiteral("external_com.velmora.vlmcloudmusic:") + songId;
                track.title = QString::fromStdString(card.value("title", std::string()));
                track.artist = QString::fromStdString(card.value("artist", std::string()));
                track.durationMs = 240000;
                // The start is dated startDelayMs after the request although the track is stored
                // at once.
                track.startsAtMs = QDateTime::currentMSecsSinceEpoch() + state->netease.startDelayMs;
                player->nowPlaying().appTrack = track;
            }
        }
        // Built by hand because the request id stands beside the code here and not inside "data".
        Json j;
        j["code"] = 200;
        j["message"] = "success";
        j["requestId"] = s(valueOf(form, QStringLiteral("requestId")));
        return HttpAnswer::json(dump(j));
    });
    sim.route("POST", QStringLiteral("/netease/music/list/add"), [state](const RecordedRequest &r) {
        const Pairs query = pairsOf(r.query);
        // Unlike a play, an addition carries its parameters in the query only, and a request with
        // a body is refused.
        if (!r.body.isEmpty() || valueOf(query, QStringLiteral("action")).isEmpty())
            return envelope(400, "bad list add", false, 400);
        state->netease.queueAdds.append(query);
        // Counts from one like refusePlayAt, with the refused addition included in the list.
        if (state->netease.queueAdds.size() == state->netease.refuseListAddAt)
            return envelope(500, "list add refused", false);
        return envelope(200, "success", true);
    });
    sim.route("POST", QStringLiteral("/netease/music/quality"), [state](const RecordedRequest &r) {
        if (text(parseBody(r), "requestId").isEmpty())
            return envelope(400, "missing requestId", false, 400);
        const SimBridges::NetEase &n = state->netease;
        Json quality{{"qualityKey", s(n.qualityKey)}, {"preference", s(n.preference)}};
        Json j;
        j["code"] = 200;
        j["message"] = "success";
        // The quality fields can stand beside the code or inside "data". In the first form "data"
        // stays as an empty object.
        if (n.qualityAtTopLevel) {
            j.update(quality);
            j["data"] = Json::object();
        } else {
            j["data"] = quality;
        }
        // Placed at the same level as the other quality fields.
        if (!n.supportedQualities.is_null())
            (n.qualityAtTopLevel ? j : j["data"])["supportedQualities"] = n.supportedQualities;
        return HttpAnswer::json(dump(j));
    });
    sim.route("POST", QStringLiteral("/netease/music/quality/set"), [state](const RecordedRequest &r) {
        const Json body = parseBody(r);
        if (text(body, "requestId").isEmpty() || text(body, "qualityKey").isEmpty())
            return envelope(400, "missing qualityKey", false, 400);
        SimBridges::NetEase &n = state->netease;
        // Recorded before the mode is applied, so a refused request is in the list too.
        n.qualitySets.append(body);
        using Mode = SimBridges::NetEase::QualitySet;
        if (n.qualitySet == Mode::refuse)
            return envelope(500, "quality refused", false);
        // The remaining modes all store the new quality; they differ only in what the answer says.
        n.qualityKey = text(body, "qualityKey");
        n.preference = text(body, "preference");
        if (n.qualitySet == Mode::noEcho)
            return envelope(200, "success", Json::object());
        // codeOne sends the same data with body code 1 in place of 200.
        return envelope(n.qualitySet == Mode::codeOne ? 1 : 200, "success", {{"qualityKey", s(n.qualityKey)}, {"preference", s(n.preference)}});
    });
}

// Gives the login answer in the shape chosen by a.login, covering differing field names and
// several signed-out or failed forms. The caller sends each of them with HTTP status 200, so even
// an expired or timed-out login shows only in the body.
Json appleLoginAnswer(SimBridges::Apple &a)
{
    using Login = SimBridges::Apple::Login;
    // The app version travels in the user token field behind a separator: token "abc" and version
    // "1.2" give "abc&&&1.2". With no version the token stands alone.
    const QString payload = a.appVersion.isEmpty() ? a.userToken : a.userToken + QStringLiteral("&&&") + a.appVersion;
    Json tokens;
    tokens["developerToken"] = s(a.developerToken);
    tokens["musicUserToken"] = s(payload);
    Json j;
    switch (a.login) {
    case Login::tokensInData:
        return Json{{"code", 200}, {"message", "success"}, {"data", tokens}};
    case Login::tokensTopLevel:
        // This form uses snake_case names beside the code, while tokensInData uses camelCase names
        // inside "data".
        j = Json{{"code", 200}, {"message", "success"}};
        j["developer_token"] = s(a.developerToken);
        j["music_user_token"] = s(payload);
        return j;
    case Login::signedOutFlag:
        // The flag is the text "no" and not a boolean; the developer token is still sent, but no
        // user token.
        return Json{{"code", 200}, {"message", "success"}, {"is_login", "no"}, {"data", {{"developerToken", s(a.developerToken)}}}};
    case Login::dataFalse:
        return Json{{"code", 200}, {"message", ""}, {"data", false}};
    case Login::expiredPhrase:
        return Json{{"code", 401}, {"message", "Token Expired"}, {"data", nullptr}};
    case Login::noUserToken:
        return Json{{"code", 200}, {"message", "success"}, {"data", {{"developerToken", s(a.developerToken)}}}};
    case Login::codeZero:
        return Json{{"code", 0}};
    case Login::loginTimedOut:
        return Json{{"code", 408}, {"message", "登录超时"}, {"data", false}};
    }
    return Json::object();
}

// The app's request ids: "am-", microseconds since the epoch, "-" and a counter.
bool isAppleRequestId(const QString &id)
{
    // Static, so the pattern is built once. It needs at least 13 digits in the middle:
    // "am-1700000000000000-3" matches, "am-123-3" does not.
    static const QRegularExpression form(QStringLiteral("^am-[0-9]{13,}-[0-9]+$"));
    return form.match(id).hasMatch();
}

// Collects each value of a repeated key in order, and gives an empty list when the key is absent.
QStringList valuesOf(const Pairs &pairs, const QString &key)
{
    QStringList values;
    for (const auto &[k, v] : pairs) {
        if (k == key)
            values.append(v);
    }
    return values;
}

// A list as the playlist command repeats it, or as the queue addition's JSON array text.
using ListOf = std::function<std::optional<QStringList>(const QString &key)>;

// These lists may be shorter than the song list; the flag lists below must match its length, apart
// from the container form.
const char *const kAppleTextLists[] = {"extra_song_titles", "extra_song_artists", "extra_song_albums", "extra_song_artworks",
                                       "extra_song_target_urls", "extra_song_durations"};
const char *const kAppleFlagLists[] = {"extra_song_playability_known", "extra_song_has_play_parameters", "extra_song_is_playable"};

// What the player's Apple Music app refuses of a list command: more than ten songs, flag lists
// that do not describe every song (or, in the container form of two ids, the one start song),
// longer text lists, flags other than true/false, an unknown song mode and a start index outside.
QString appleListProblem(const ListOf &listOf, const Pairs &pairs, bool withStartIndex)
{
    // An empty result means no problem. Otherwise the text names the first rule broken, which
    // accept() keeps as lastRefusal.
    const std::optional<QStringList> ids = listOf(QStringLiteral("extra_song_ids"));
    if (!ids || ids->isEmpty())
        return QStringLiteral("missing songs");
    const qsizetype n = ids->size();
    if (n > 10)
        return QStringLiteral("more than ten songs");
    // Set by the flag lists and used by the text list and start index checks, so the flags have to
    // be looked at first.
    bool container = false;
    for (const char *key : kAppleFlagLists) {
        const std::optional<QStringList> flags = listOf(QString::fromLatin1(key));
        // An absent flag list is allowed; only one that was sent has to fit.
        if (!flags)
            continue;
        for (const QString &flag : *flags) {
            if (flag != QLatin1String("true") && flag != QLatin1String("false"))
                return QStringLiteral("flag not true or false: ") + QString::fromLatin1(key);
        }
        // Two ids with a single flag mean a container and its start song. With three ids a single
        // flag is a length error.
        if (n == 2 && flags->size() == 1)
            container = true;
        else if (flags->size() != n)
            return QStringLiteral("list length differs: ") + QString::fromLatin1(key);
    }
    for (const char *key : kAppleTextLists) {
        const std::optional<QStringList> texts = listOf(QString::fromLatin1(key));
        // In the container form the texts describe the one start song. Two ids, one flag and two
        // titles are therefore refused, while two ids, two flags and two titles pass.
        if (texts && texts->size() > (container ? 1 : n))
            return QStringLiteral("list longer than the songs: ") + QString::fromLatin1(key);
    }
    const QString mode = valueOf(pairs, QStringLiteral("extra_song_mode"));
    if (!mode.isEmpty() && mode != QLatin1String("0") && mode != QLatin1String("1"))
        return QStringLiteral("unknown song mode");
    const QString start = valueOf(pairs, QStringLiteral("extra_start_index"));
    if (!start.isEmpty()) {
        bool ok = false;
        const int index = start.toInt(&ok);
        // With three songs index 2 passes and 3 is refused. In the container form the upper bound
        // does not apply, since the two ids are not the list being played. A command that takes no
        // start index is refused if it sends one.
        if (!withStartIndex || !ok || index < 0 || (!container && index >= n))
            return QStringLiteral("start index outside the list");
    }
    return QString();
}

// "m:ss" or "h:mm:ss" as the app writes a duration; 0 for anything else.
qint64 durationFromText(const QString &text)
{
    qint64 ms = 0;
    const QStringList parts = text.trimmed().split(u':');
    // Fewer than two parts means there was no colon, so a plain number gives 0 here; the playlist
    // route handles that case itself.
    if (parts.size() < 2 || parts.size() > 3)
        return 0;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0)
            return 0;
        // Each part shifts the earlier ones up by a factor of 60. "3:45" gives 3, then 3 * 60 + 45
        // = 225, and so 225000 ms; "1:02:03" gives 3723000 ms.
        ms = ms * 60 + value;
    }
    return ms * 1000;
}

// The song an accepted Apple Music command starts, as the player's app names it.
struct AppleStart {
    QString songId;
    QString title;
    QString artist;
    QString album;
    qint64 durationMs = 0;
};

// Schedules one push per configured state. Without a start song, or with an empty song id, the
// reports still go out but the now-playing track is left alone.
void pushApplePlayback(DeviceSimulator &sim, const SimBridges::Apple &a, const QString &requestId, const QStringList &songIds,
                       const std::optional<AppleStart> &start = std::nullopt)
{
    // The first push also waits one interval: at 100 ms, three states go out after 100, 200 and
    // 300 ms.
    int delay = a.pushIntervalMs;
    for (const QString &state : a.pushStates) {
        if (state == QLatin1String("playing") && a.reportsPlays && start && !start->songId.isEmpty()) {
            // From the playing report on, the player reports the song as what plays.
            SimNowPlaying::AppTrack track;
            track.packageName = QStringLiteral("com.velmora.vlmapplemusic");
            track.mediaId = QStringLiteral("external_com.velmora.vlmapplemusic:") + start->songId;
            track.title = start->title;
            track.artist = start->artist;
            track.album = start->album;
            track.durationMs = start->durationMs > 0 ? start->durationMs : 240000;
            // The track is stored now but dated to the moment at which the "playing" push is due.
            track.startsAtMs = QDateTime::currentMSecsSinceEpoch() + delay;
            sim.nowPlaying().appTrack = track;
        }
        Json push;
        push["type"] = "appleMusicPlaybackState";
        push["state"] = s(state);
        // A configured id takes the place of the caller's, which lets a push refer to another
        // request.
        const QString id = a.pushRequestId.isEmpty() ? requestId : a.pushRequestId;
        push[a.pushSnakeCase ? "request_id" : "requestId"] = s(id);
        // value() gives an empty string when the index is missing, so a short list is no error
        // here or for the next song below.
        push[a.pushSnakeCase ? "song_id" : "songId"] = s(songIds.value(0));
        if (state == QLatin1String("unplayable") || state == QLatin1String("skipped"))
            push[a.pushSnakeCase ? "next_song_id" : "nextSongId"] = s(songIds.value(1));
        const QString text = QString::fromStdString(push.dump());
        // The text is captured by value because the loop is over by the time the timer fires. The
        // simulator is the timer's context object, so the push is dropped if the simulator has
        // been destroyed.
        QTimer::singleShot(delay, &sim, [&sim, text] { sim.broadcast(text); });
        delay += a.pushIntervalMs;
    }
}

void installApple(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    sim.route("GET", QStringLiteral("/apple/music/login"), [state](const RecordedRequest &r) {
        SimBridges::Apple &a = state->apple;
        if (r.queryValue(QStringLiteral("ip")).isEmpty())
            return envelope(400, "missing ip", false, 400);
        const bool forced = r.queryValue(QStringLiteral("forceRefresh")) == QLatin1String("true");
        // Records each login request that has an ip, forced or not, in order of arrival.
        a.loginForced.append(forced);
        if (forced) {
            ++a.renewals;
            // Cuts off an earlier suffix before adding the new one, so "dev.renewed1" becomes
            // "dev.renewed2" and the suffixes do not pile up.
            a.developerToken = a.developerToken.section(QStringLiteral(".renewed"), 0, 0) + QStringLiteral(".renewed") + QString::number(a.renewals);
        }
        return HttpAnswer::json(dump(appleLoginAnswer(a)));
    });
    // Refuses a command when checking is on; records it and pushes its playback reports.
    auto accept = [&sim, state](const Pairs &pairs, QList<Pairs> SimBridges::Apple::*list, const QString &problem,
                                const QStringList &songIds, const std::optional<AppleStart> &start = std::nullopt) -> HttpAnswer {
        SimBridges::Apple &a = state->apple;
        const QString requestId = valueOf(pairs, QStringLiteral("extra_request_id"));
        // A problem found by the route comes first; the form of the request id is checked only
        // when there is none.
        QString refusal = problem;
        if (refusal.isEmpty() && a.checkCommands && !isAppleRequestId(requestId))
            refusal = QStringLiteral("request id of another form");
        // With checking off, a problem is ignored as long as at least one song was named. A
        // command without songs is refused either way, so the pushes have a first song id.
        if (!refusal.isEmpty() && (a.checkCommands || songIds.isEmpty())) {
            a.lastRefusal = refusal;
            return envelope(400, "refused", false, 400);
        }
        (a.*list).append(pairs);
        // Runs only for accepted commands; a refused one is neither recorded nor reported.
        pushApplePlayback(sim, a, requestId, songIds, start);
        return envelope(200, "success", true);
    };
    sim.route("GET", QStringLiteral("/apple/music/play/single"), [accept](const RecordedRequest &r) {
        const Pairs query = pairsOf(r.query);
        const QString song = valueOf(query, QStringLiteral("extra_song_id"));
        QString problem = song.isEmpty() ? QStringLiteral("missing song") : QString();
        // All three flags are required here, since an absent one reads as an empty text and fails
        // the test. Only the first problem is kept.
        for (const char *key : {"extra_playability_known", "extra_has_play_parameters", "extra_is_playable"}) {
            const QString flag = valueOf(query, QString::fromLatin1(key));
            if (problem.isEmpty() && flag != QLatin1String("true") && flag != QLatin1String("false"))
                problem = QStringLiteral("flag not true or false: ") + QString::fromLatin1(key);
        }
        const AppleStart start{song, valueOf(query, QStringLiteral("extra_title")), valueOf(query, QStringLiteral("extra_artist")),
                               valueOf(query, QStringLiteral("extra_album")), durationFromText(valueOf(query, QStringLiteral("extra_duration_text")))};
        // An empty song becomes an empty list, which makes accept() refuse the command even with
        // checking off.
        return accept(query, &SimBridges::Apple::plays, problem, song.isEmpty() ? QStringList() : QStringList{song}, start);
    });
    sim.route("GET", QStringLiteral("/apple/music/playlist"), [accept](const RecordedRequest &r) {
        const Pairs query = pairsOf(r.query);
        const ListOf listOf = [&query](const QString &key) -> std::optional<QStringList> {
            // The playlist sends a list by repeating its key, so no occurrence means that the list
            // is absent.
            const QStringList values = valuesOf(query, key);
            return values.isEmpty() ? std::nullopt : std::optional<QStringList>(values);
        };
        const QStringList ids = valuesOf(query, QStringLiteral("extra_song_ids"));
        // The list starts at its start index, or at its first song.
        const int at = std::max(0, valueOf(query, QStringLiteral("extra_start_index")).toInt());
        AppleStart start;
        // An index past the end gives an empty id, and pushApplePlayback() then sets no
        // now-playing track.
        start.songId = ids.value(at);
        start.title = valuesOf(query, QStringLiteral("extra_song_titles")).value(at);
        start.artist = valuesOf(query, QStringLiteral("extra_song_artists")).value(at);
        start.album = valuesOf(query, QStringLiteral("extra_song_albums")).value(at);
        const QString duration = valuesOf(query, QStringLiteral("extra_song_durations")).value(at);
        // Durations come in two forms: "3:45" is converted to 225000, while a text without a colon
        // is read as milliseconds. Unreadable text gives 0, which later becomes the four-minute
        // default.
        start.durationMs = duration.contains(u':') ? durationFromText(duration) : duration.toLongLong();
        return accept(query, &SimBridges::Apple::playlists, appleListProblem(listOf, query, true), ids, start);
    });
    // A selection names its song and, optionally, its index in the queue the app holds.
    sim.route("GET", QStringLiteral("/apple/music/queue/select"), [state, accept](const RecordedRequest &r) {
        const Pairs query = pairsOf(r.query);
        const QString song = valueOf(query, QStringLiteral("extra_song_id"));
        if (song.isEmpty())
            return envelope(400, "missing song", false, 400);
        const QString indexText = valueOf(query, QStringLiteral("extra_queue_index"));
        if (!indexText.isEmpty()) {
            bool ok = false;
            const int index = indexText.toInt(&ok);
            const QStringList &queue = state->apple.queue;
            // The index must point at the named song. With an empty queue there is nothing to
            // compare, so any index from 0 up passes. A mismatch is answered with HTTP status 200
            // and code 400 in the body, unlike a missing song.
            if (!ok || index < 0 || (!queue.isEmpty() && (index >= queue.size() || queue.at(index) != song)))
                return envelope(400, "queue index mismatch", false);
        }
        // No start song is passed, so a selection pushes its reports without changing the
        // now-playing track.
        return accept(query, &SimBridges::Apple::selects, QString(), {song});
    });
    sim.route("POST", QStringLiteral("/apple/music/list/add"), [accept](const RecordedRequest &r) {
        const Pairs form = formOf(r);
        // Both copies must hold the same pairs in the same order.
        if (form != pairsOf(r.query))
            return envelope(400, "query and form differ", false, 400);
        if (valueOf(form, QStringLiteral("extra_song_ids")).isEmpty())
            return envelope(400, "missing songs", false, 400);
        // Every list travels as the JSON text of an array of texts.
        const ListOf listOf = [&form](const QString &key) -> std::optional<QStringList> {
            const QString raw = valueOf(form, key);
            if (raw.isEmpty())
                return std::nullopt;
            const Json list = parseJsonOrDiscarded(raw.toStdString());
            QStringList values;
            // Text that is not a JSON array counts as a list of one: "123" gives one entry, while
            // an array of two ids gives two.
            if (!list.is_array())
                return QStringList{raw};
            // An element that is not a text keeps its place under a marker. The list length stays
            // right, and in a flag list the marker is refused as neither true nor false.
            for (const Json &element : list)
                values.append(element.is_string() ? QString::fromStdString(element.get<std::string>()) : QStringLiteral("<not a text>"));
            return values;
        };
        const QStringList ids = listOf(QStringLiteral("extra_song_ids")).value_or(QStringList());
        // The false makes any start index a problem, because an addition does not choose what
        // plays.
        HttpAnswer answer = accept(form, &SimBridges::Apple::queueAdds, appleListProblem(listOf, form, false), ids);
        // Replaces the plain success by one with the song count; a refusal from accept() goes out
        // unchanged.
        if (answer.status == 200)
            answer = envelope(200, "success", {{"added", ids.size()}});
        return answer;
    });
}

} // namespace

// Switches one service between signed in and signed out by setting the fields that its login
// answer is built from. Scripted replies are not touched and still take precedence.
void setSignedIn(SimBridges &bridges, SimService service, bool signedIn)
{
    // An unchanged record that supplies the initial Kugou token and user id, so signing in after a
    // logout brings them back.
    static const SimBridges defaults;
    switch (service) {
    case SimService::kugou:
        bridges.kugou.signedIn = signedIn;
        bridges.kugou.token = signedIn ? defaults.kugou.token : QString();
        bridges.kugou.userId = signedIn ? defaults.kugou.userId : QString();
        break;
    case SimService::netease:
        bridges.netease.signedIn = signedIn;
        break;
    case SimService::apple:
        // Apple has no separate flag; this replaces whichever login form was configured before.
        bridges.apple.login = signedIn ? SimBridges::Apple::Login::tokensInData : SimBridges::Apple::Login::signedOutFlag;
        break;
    }
}

// Reads a comma-separated list, ignoring case, surrounding blanks and empty items, so "Kugou,,
// apple" gives two services. An empty list succeeds with no services. Duplicates are kept:
// "all,apple" names Apple twice.
bool parseServices(const QString &list, QList<SimService> *services, QString *unknown)
{
    services->clear();
    for (const QString &raw : list.split(u',', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toLower();
        if (name == QLatin1String("all"))
            *services << SimService::kugou << SimService::netease << SimService::apple;
        else if (name == QLatin1String("kugou"))
            *services << SimService::kugou;
        else if (name == QLatin1String("netease"))
            *services << SimService::netease;
        else if (name == QLatin1String("apple"))
            *services << SimService::apple;
        else {
            // The name is reported in the caller's own spelling. Services read before it stay in
            // the list, so the result is meaningful only when true is returned.
            if (unknown)
                *unknown = raw.trimmed();
            return false;
        }
    }
    return true;
}

std::shared_ptr<SimBridges> installBridgeRoutes(DeviceSimulator &sim)
{
    // Shared by the route handlers and the returned pointer, so the record lives as long as either
    // still needs it.
    auto state = std::make_shared<SimBridges>();
    installKugou(sim, state);
    installNetEase(sim, state);
    installApple(sim, state);
    return state;
}

} // namespace devicesim
