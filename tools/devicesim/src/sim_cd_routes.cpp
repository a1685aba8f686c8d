#include "sim_cd_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_storage_routes.h"

#include <nlohmann/json.hpp>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

Json parse(const QByteArray &body) { return parseJsonOrDiscarded(body.toStdString()); }

HttpAnswer answer(const Json &j) { return HttpAnswer::json(QByteArray::fromStdString(j.dump())); }

// The step the next poll answers; the last step stays once the others are used up.
const SimCdScript::Step *currentStep(SimCdScript &script)
{
    int seen = 0;
    for (const SimCdScript::Step &step : script.steps) {
        if (step.polls <= 0 || script.pollsAnswered < seen + step.polls)
            return &step;
        seen += step.polls;
    }
    return script.steps.isEmpty() ? nullptr : &script.steps.last();
}

HttpAnswer cdPoll(SimCdScript &script, SimStorage &storage, const SimHttpServer::Handler &inner, const RecordedRequest &r)
{
    const SimCdScript::Step *step = currentStep(script);
    ++script.pollsAnswered;
    bool pending = false;
    if (step) {
        if (step->state == QLatin1String("failed"))
            return HttpAnswer::json(R"({"code":500,"message":"cd service unavailable","data":null})");
        if (storage.cdState != step->state)
            storage.cdPlaying = 0;
        storage.cdState = step->state;
        pending = step->metadataPending;
    }
    HttpAnswer a = inner(r);
    Json j = parse(a.body);
    if (j.is_object() && j.contains("data") && j["data"].is_object()) {
        j["data"]["metadataPending"] = pending;
        if (pending) {
            // Titles arrive with the metadata: until then the tracks have numbers only.
            for (Json &track : j["data"]["tracks"])
                track["title"] = "Track " + std::to_string(track.value("trackNumber", 0));
        }
        a = answer(j);
    }
    return a;
}

} // namespace

void SimCdScript::releaseHeldPolls()
{
    const QList<HttpAnswer::Responder> responders = heldPolls;
    const QList<HttpAnswer> answers = heldAnswers;
    heldPolls.clear();
    heldAnswers.clear();
    for (qsizetype i = 0; i < responders.size(); ++i)
        responders[i](answers.value(i));
}

std::shared_ptr<SimCdScript> installCdScriptRoutes(DeviceSimulator &sim)
{
    auto script = std::make_shared<SimCdScript>();
    DeviceSimulator *device = &sim;
    SimHttpServer &http = sim.http();

    const SimHttpServer::Handler tracks = http.handler("GET", QStringLiteral("/music/cd/current-tracks"));
    sim.route("GET", QStringLiteral("/music/cd/current-tracks"), [script, device, tracks](const RecordedRequest &r) {
        HttpAnswer a = cdPoll(*script, device->storage(), tracks, r);
        if (!script->holdPolls)
            return a;
        HttpAnswer later;
        later.deferred = [script, a](HttpAnswer::Responder responder) {
            script->heldPolls.append(std::move(responder));
            script->heldAnswers.append(a);
        };
        return later;
    });

    const SimHttpServer::Handler play = http.handler("POST", QStringLiteral("/music/cd/play"));
    sim.route("POST", QStringLiteral("/music/cd/play"), [script, device, play](const RecordedRequest &r) {
        SimStorage &storage = device->storage();
        const Json body = parse(r.body);
        if (!script->refusePlayReason.isEmpty()) {
            Json j{{"code", 200}, {"message", "refused"}};
            j["data"] = {{"discId", body.value("discId", "")}, {"trackNumber", body.value("trackNumber", 0)},
                         {"accepted", false}, {"reason", s(script->refusePlayReason)}};
            return answer(j);
        }
        HttpAnswer a = play(r);
        if (script->discChangesOnPlay) {
            Json j = parse(a.body);
            if (j.is_object() && j.contains("data") && j["data"].value("accepted", false)) {
                storage.discId = QStringLiteral("cd-new-disc");
                storage.cdPlaying = 0;
                j["data"]["discId"] = "cd-new-disc";
                a = answer(j);
            }
        }
        return a;
    });

    // While a CD track plays, the now-playing report names the CD player and the track.
    const SimHttpServer::Handler nowPlaying = http.handler("GET", QStringLiteral("/music/now_playing/v2"));
    sim.route("GET", QStringLiteral("/music/now_playing/v2"), [script, device, nowPlaying](const RecordedRequest &r) {
        SimStorage &storage = device->storage();
        if (storage.cdPlaying <= 0 || storage.cdState != QLatin1String("ready"))
            return nowPlaying ? nowPlaying(r) : HttpAnswer::json(R"({"code":404})", 404);
        const int n = storage.cdPlaying;
        Json j;
        j["code"] = 200;
        j["serviceInstanceId"] = "svc-cd";
        j["controlContextId"] = "ctx-cd";
        j["snapshotRevision"] = 100 + n;
        j["active"] = true;
        j["source"] = {{"packageName", "com.velmora.vlmcd"}, {"kind", "cd"}};
        Json track;
        if (script->reportMediaId) {
            track["mediaId"] = script->shortMediaId ? s(QStringLiteral("cd://%1/track/%2").arg(storage.discId).arg(n))
                                                    : s(QStringLiteral("cd://disc/%1/track/%2").arg(storage.discId).arg(n));
        }
        for (const SimStorage::CdTrack &t : storage.cdTracks) {
            if (t.number == n) {
                track["title"] = s(t.title);
                track["artist"] = s(t.artist);
            }
        }
        j["track"] = track;
        j["playback"] = {{"positionMs", 1000}, {"durationMs", 300000}, {"isPlaying", true}, {"isBuffering", false}, {"speed", 1}};
        return answer(j);
    });

    const SimHttpServer::Handler favorites = http.handler("GET", QStringLiteral("/server/favorites"));
    sim.route("GET", QStringLiteral("/server/favorites"), [script, favorites](const RecordedRequest &r) {
        HttpAnswer a = favorites(r);
        Json j = parse(a.body);
        if (!j.is_object())
            return a;
        j["browseSupported"] = script->favoritesBrowseSupported;
        j["playSupported"] = script->favoritesPlaySupported;
        return answer(j);
    });

    const SimHttpServer::Handler browse = http.handler("POST", QStringLiteral("/server/favorites/browse"));
    auto firstOfLastPage = std::make_shared<Json>();
    sim.route("POST", QStringLiteral("/server/favorites/browse"), [script, browse, firstOfLastPage](const RecordedRequest &r) {
        if (!script->favoritesBrowseSupported)
            return HttpAnswer::json(R"({"isSuccess":false,"message":"browse not supported"})");
        HttpAnswer a = browse(r);
        if (!script->repeatEntryOnLaterPage)
            return a;
        Json j = parse(a.body);
        if (!j.is_object())
            return a;
        const Json body = parse(r.body);
        const bool later = body.is_object() && body.contains("cursor") && body["cursor"].is_string();
        // The first entry of this page, with the group it belongs to.
        Json first;
        if (!j["folders"].empty())
            first = {{"group", "folders"}, {"node", j["folders"][0]}};
        else if (!j["files"].empty())
            first = {{"group", "files"}, {"node", j["files"][0]}};
        if (later && firstOfLastPage->is_object()) {
            const std::string group = (*firstOfLastPage)["group"].get<std::string>();
            j[group].insert(j[group].begin(), (*firstOfLastPage)["node"]);
        }
        *firstOfLastPage = first;
        return answer(j);
    });

    const SimHttpServer::Handler favoritePlay = http.handler("POST", QStringLiteral("/server/favorites/play"));
    sim.route("POST", QStringLiteral("/server/favorites/play"), [script, favoritePlay](const RecordedRequest &r) {
        if (!script->favoritesPlaySupported)
            return HttpAnswer::json(R"({"isSuccess":false,"message":""})");
        return favoritePlay(r);
    });

    for (const char *path : {"/server/cloud/play", "/server/webdav/play"}) {
        const SimHttpServer::Handler inner = http.handler("POST", QString::fromLatin1(path));
        sim.route("POST", QString::fromLatin1(path), [script, inner](const RecordedRequest &r) {
            HttpAnswer a = inner(r);
            if (!script->cloudPlaysAnswerFalse)
                return a;
            return HttpAnswer::json(R"({"code":1,"message":"success","data":false})");
        });
    }
    return script;
}

void useEveryFavoriteSource(SimStorage &storage)
{
    using F = SimStorage::Favorite;
    storage.favorites = {F{1, QStringLiteral("LOCAL"), QStringLiteral("Music"), QStringLiteral("/storage/internal/Music")},
                         F{2, QStringLiteral(" smb "), QStringLiteral("share"), QStringLiteral("/smb/192.168.1.20/share")},
                         F{3, QStringLiteral("USB"), QStringLiteral("U 盘音乐"), QStringLiteral("/storage/usb1")},
                         F{4, QStringLiteral("DISK"), QStringLiteral("Archive"), QStringLiteral("/storage/disk1/Archive")},
                         F{5, QStringLiteral("NFS"), QStringLiteral("Media"), QStringLiteral("/nfs/192.168.1.30/media")},
                         F{6, QStringLiteral("BAIDU"), QStringLiteral("网盘歌单"), QStringLiteral("/apps/music")},
                         F{7, QStringLiteral("WebDav"), QStringLiteral("dav"), QStringLiteral("/webdav/dav")},
                         F{8, QStringLiteral("FTP"), QStringLiteral("Old box"), QStringLiteral("/ftp/old")}};
}

} // namespace devicesim
