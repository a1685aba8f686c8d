#include "sim_bridge_routes.h"

#include "device_simulator.h"
#include "sim_netease_sign_routes.h"

#include <QtCore/QUrlQuery>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;
using Pairs = QList<std::pair<QString, QString>>;

std::string s(const QString &text) { return text.toStdString(); }

QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

Json parseBody(const RecordedRequest &r) { return Json::parse(r.body.toStdString(), nullptr, false); }

QString text(const Json &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body.at(key).is_string())
        return QString();
    return QString::fromStdString(body.at(key).get<std::string>());
}

HttpAnswer envelope(int code, const char *message, Json data, int status = 200)
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return HttpAnswer::json(dump(j), status);
}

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
    body.replace('+', ' ');
    return pairsOf(QUrlQuery(QString::fromUtf8(body)));
}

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

Json kugouLoginData(const SimBridges::Kugou &k)
{
    Json data;
    data["isLogin"] = k.signedIn;
    data["installed"] = k.installed;
    data["sourcePlatform"] = "device";
    if (k.signedIn)
        data["auth"] = kugouAuth(k);
    data["quality"] = {{"defaultQualityKey", s(k.qualityKey)}, {"selectionMode", s(k.selectionMode)}};
    return data;
}

Json kugouQuality(const SimBridges::Kugou &k)
{
    Json options = Json::array();
    for (const char *key : {"standard", "high", "lossless", "hires"})
        options.push_back({{"key", key}, {"label", key}});
    Json quality;
    quality["defaultQualityKey"] = s(k.qualityKey);
    quality["defaultQualityLabel"] = s(k.qualityKey);
    quality["selectionMode"] = s(k.selectionMode);
    quality["options"] = options;
    return Json{{"quality", quality}};
}

void installKugou(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    auto command = [&sim](const char *path, std::function<HttpAnswer(SimBridges::Kugou &, const Json &)> handle,
                          const std::shared_ptr<SimBridges> &st) {
        sim.route("POST", QString::fromLatin1(path), [st, handle](const RecordedRequest &r) {
            const Json body = parseBody(r);
            if (!commonBodyOk(body))
                return envelope(400, "missing ip or requestId", false, 400);
            return handle(st->kugou, body);
        });
    };

    command("/kugou/music/login", [](SimBridges::Kugou &k, const Json &) { return envelope(200, "success", kugouLoginData(k)); }, state);
    command("/kugou/music/auth/status", [](SimBridges::Kugou &k, const Json &) { return envelope(200, "success", kugouLoginData(k)); },
            state);
    command("/kugou/music/auth/apply", [](SimBridges::Kugou &k, const Json &body) {
        const Json auth = body.value("auth", Json::object());
        if (text(body, "token").isEmpty() || text(body, "userId").isEmpty() || text(auth, "token") != text(body, "token"))
            return envelope(400, "auth incomplete", false, 400);
        k.token = text(body, "token");
        k.userId = text(body, "userId");
        k.deviceId = text(body, "deviceId");
        k.expireTime = body.value("expireTime", qint64(0));
        k.updatedAt = body.value("updatedAt", k.updatedAt + 1);
        k.signedIn = true;
        return envelope(200, "success", {{"applied", true}, {"updatedAt", k.updatedAt}});
    }, state);
    command("/kugou/music/logout", [](SimBridges::Kugou &k, const Json &body) {
        k.signedIn = false;
        k.token.clear();
        k.lastLogoutReason = text(body, "reason");
        return envelope(200, "success", true);
    }, state);
    command("/kugou/music/credentials", [](SimBridges::Kugou &, const Json &body) {
        const Json key = body.value("publicKey", Json::object());
        if (text(key, "modulus").isEmpty() || text(key, "exponent").isEmpty())
            return envelope(400, "publicKey missing", false, 400);
        // A stand-in for the credentials wrapped with the app's key: opaque to everyone but the app.
        const QByteArray plain = QByteArrayLiteral("sim-wrapped-appid=10482;appkey=9b1d3f5a7c;modulus=")
            + text(key, "modulus").left(16).toLatin1();
        const QByteArray wrapped = plain.toBase64();
        return envelope(200, "success", {{"encryptedPayload", wrapped.toStdString()}, {"expiresAt", 1893456000}});
    }, state);
    command("/kugou/music/quality", [](SimBridges::Kugou &k, const Json &) { return envelope(200, "success", kugouQuality(k)); }, state);
    command("/kugou/music/quality/set", [](SimBridges::Kugou &k, const Json &body) {
        const QString mode = text(body, "selectionMode");
        if (mode != QLatin1String("auto") && mode != QLatin1String("manual"))
            return envelope(400, "selectionMode invalid", false, 400);
        k.selectionMode = mode;
        if (body.contains("qualityKey"))
            k.qualityKey = text(body, "qualityKey");
        return envelope(200, "success", kugouQuality(k));
    }, state);
    command("/kugou/music/single", [](SimBridges::Kugou &k, const Json &body) {
        if (text(body, "action") != QLatin1String("play") || !body.value("tracks", Json()).is_array())
            return envelope(400, "bad play", false, 400);
        k.plays.append(body);
        const QString id = text(body, "requestId");
        // A re-send of a pending play keeps its place in the countdown.
        if (!k.playPolls.contains(id))
            k.playPolls.insert(id, k.pendingPolls);
        return envelope(100, "accepted", {{"requestId", s(id)}, {"playbackState", "pending"}, {"isPending", true}});
    }, state);
    command("/kugou/music/list/add", [](SimBridges::Kugou &k, const Json &body) {
        const QString action = text(body, "action");
        if (action != QLatin1String("add_song_to_current_playlist") && action != QLatin1String("add_list_to_current_playlist"))
            return envelope(400, "unknown action", false, 400);
        k.queueAdds.append(body);
        return envelope(200, "success", {{"added", body.value("tracks", Json::array()).size()}});
    }, state);
    command("/kugou/music/bi", [](SimBridges::Kugou &k, const Json &body) {
        k.events.append(body);
        return envelope(200, "success", true);
    }, state);

    sim.route("GET", QStringLiteral("/kugou/music/single/result"), [state](const RecordedRequest &r) {
        SimBridges::Kugou &k = state->kugou;
        const QString id = r.queryValue(QStringLiteral("requestId"));
        if (!k.playPolls.contains(id))
            return envelope(404, "request_not_found", false, 404);
        int &left = k.playPolls[id];
        if (left != 0) {
            if (left > 0)
                --left;
            return envelope(100, "pending", {{"requestId", s(id)}, {"playbackState", "buffering"}, {"isPending", true}});
        }
        const QByteArray message = k.finalMessage.toUtf8();
        const bool played = k.finalCode == 200 || k.finalCode == 1;
        return envelope(k.finalCode, message.constData(),
                        {{"requestId", s(id)}, {"playbackState", played ? "playing" : "error"}, {"isPending", false}});
    });
}

void installNetEase(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    installNetEaseSignRoute(sim, state);
    sim.route("GET", QStringLiteral("/netease/music/login"), [state](const RecordedRequest &r) {
        const SimBridges::NetEase &n = state->netease;
        if (r.queryValue(QStringLiteral("ip")).isEmpty())
            return envelope(400, "missing ip", false, 400);
        Json data;
        data["is_login"] = n.signedIn;
        data["access_token"] = n.signedIn ? s(n.accessToken) : std::string();
        data["issued_at"] = 1765700000;
        data["expires_in"] = 7200;
        data["device_id"] = s(n.deviceId);
        data["user_id"] = s(n.userId);
        if (!n.serviceVersion.isNull())
            data["sign"] = s(n.serviceVersion);
        return envelope(200, "success", data);
    });
    sim.route("POST", QStringLiteral("/netease/music/single"), [state](const RecordedRequest &r) {
        const Pairs form = formOf(r);
        // The device reads either copy; both must say the same.
        if (form != pairsOf(r.query) || valueOf(form, QStringLiteral("action")) != QLatin1String("add_music_list"))
            return envelope(400, "query and form differ", false, 400);
        const Json tracks = Json::parse(valueOf(form, QStringLiteral("tracks")).toStdString(), nullptr, false);
        if (!tracks.is_array() || tracks.empty())
            return envelope(400, "tracks invalid", false, 400);
        state->netease.plays.append(form);
        if (state->netease.plays.size() == state->netease.refusePlayAt)
            return envelope(500, "play refused", false);
        Json j;
        j["code"] = 200;
        j["message"] = "success";
        j["requestId"] = s(valueOf(form, QStringLiteral("requestId")));
        return HttpAnswer::json(dump(j));
    });
    sim.route("POST", QStringLiteral("/netease/music/list/add"), [state](const RecordedRequest &r) {
        const Pairs query = pairsOf(r.query);
        if (!r.body.isEmpty() || valueOf(query, QStringLiteral("action")).isEmpty())
            return envelope(400, "bad list add", false, 400);
        state->netease.queueAdds.append(query);
        if (state->netease.queueAdds.size() == state->netease.refuseListAddAt)
            return envelope(500, "list add refused", false);
        return envelope(200, "success", true);
    });
    sim.route("POST", QStringLiteral("/netease/music/quality"), [state](const RecordedRequest &r) {
        if (text(parseBody(r), "requestId").isEmpty())
            return envelope(400, "missing requestId", false, 400);
        return envelope(200, "success", {{"qualityKey", s(state->netease.qualityKey)}, {"preference", s(state->netease.preference)}});
    });
    sim.route("POST", QStringLiteral("/netease/music/quality/set"), [state](const RecordedRequest &r) {
        const Json body = parseBody(r);
        if (text(body, "requestId").isEmpty() || text(body, "qualityKey").isEmpty())
            return envelope(400, "missing qualityKey", false, 400);
        state->netease.qualityKey = text(body, "qualityKey");
        state->netease.preference = text(body, "preference");
        return envelope(200, "success", {{"qualityKey", s(state->netease.qualityKey)}, {"preference", s(state->netease.preference)}});
    });
}

void installApple(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    sim.route("GET", QStringLiteral("/apple/music/login"), [state](const RecordedRequest &r) {
        const SimBridges::Apple &a = state->apple;
        if (r.queryValue(QStringLiteral("ip")).isEmpty())
            return envelope(400, "missing ip", false, 400);
        Json data;
        data["developerToken"] = s(a.developerToken);
        data["musicUserToken"] = s(a.userToken + QStringLiteral("&&&") + a.appVersion);
        return envelope(200, "success", data);
    });
    auto record = [&sim, state](const char *path, QList<Pairs> SimBridges::Apple::*list, const char *required) {
        sim.route("GET", QString::fromLatin1(path), [state, list, required](const RecordedRequest &r) {
            const Pairs query = pairsOf(r.query);
            if (valueOf(query, QString::fromLatin1(required)).isEmpty())
                return envelope(400, "missing song", false, 400);
            (state->apple.*list).append(query);
            return envelope(200, "success", true);
        });
    };
    record("/apple/music/play/single", &SimBridges::Apple::plays, "extra_song_id");
    record("/apple/music/playlist", &SimBridges::Apple::playlists, "extra_song_ids");
    // A selection names its song and, optionally, its index in the queue the app holds.
    sim.route("GET", QStringLiteral("/apple/music/queue/select"), [state](const RecordedRequest &r) {
        const Pairs query = pairsOf(r.query);
        const QString song = valueOf(query, QStringLiteral("extra_song_id"));
        if (song.isEmpty())
            return envelope(400, "missing song", false, 400);
        const QString indexText = valueOf(query, QStringLiteral("extra_queue_index"));
        if (!indexText.isEmpty()) {
            bool ok = false;
            const int index = indexText.toInt(&ok);
            const QStringList &queue = state->apple.queue;
            if (!ok || index < 0 || (!queue.isEmpty() && (index >= queue.size() || queue.at(index) != song)))
                return envelope(400, "queue index mismatch", false);
        }
        state->apple.selects.append(query);
        return envelope(200, "success", true);
    });
    sim.route("POST", QStringLiteral("/apple/music/list/add"), [state](const RecordedRequest &r) {
        const Pairs form = formOf(r);
        if (form != pairsOf(r.query))
            return envelope(400, "query and form differ", false, 400);
        const Json ids = Json::parse(valueOf(form, QStringLiteral("extra_song_ids")).toStdString(), nullptr, false);
        if (valueOf(form, QStringLiteral("extra_song_ids")).isEmpty())
            return envelope(400, "missing songs", false, 400);
        state->apple.queueAdds.append(form);
        return envelope(200, "success", {{"added", ids.is_array() ? ids.size() : 1}});
    });
}

} // namespace

std::shared_ptr<SimBridges> installBridgeRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimBridges>();
    installKugou(sim, state);
    installNetEase(sim, state);
    installApple(sim, state);
    return state;
}

} // namespace devicesim
