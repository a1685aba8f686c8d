#include "sim_sound_routes.h"

#include "device_simulator.h"

#include <functional>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

const QString kPrefix = QStringLiteral("/settings/sound-processing");

HttpAnswer ok(Json data)
{
    Json j;
    j["code"] = 200;
    j["message"] = "success";
    j["data"] = std::move(data);
    return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
}

HttpAnswer refused(int code, const char *error, const char *message)
{
    Json j;
    j["code"] = code;
    j["error"] = error;
    j["message"] = message;
    j["data"] = nullptr;
    return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
}

Json body(const RecordedRequest &r)
{
    Json j = Json::parse(r.body.toStdString(), nullptr, false);
    return j.is_object() ? j : Json();
}

bool isText(const Json &j, const char *key) { return j.is_object() && j.contains(key) && j.at(key).is_string(); }

QString text(const Json &j, const char *key) { return isText(j, key) ? QString::fromStdString(j.at(key).get<std::string>()) : QString(); }

bool isNumberList(const Json &j, const char *key)
{
    if (!j.is_object() || !j.contains(key) || !j.at(key).is_array() || j.at(key).empty())
        return false;
    for (const Json &v : j.at(key)) {
        if (!v.is_number())
            return false;
    }
    return true;
}

Json eqJson(const SimSound &s)
{
    Json j;
    j["enabled"] = s.eqEnabled;
    j["bands"] = Json::array();
    for (int band : s.bands)
        j["bands"].push_back(band);
    return j;
}

Json measurementJson(const SimSound &s)
{
    Json j;
    j["state"] = s.measurementState.toStdString();
    j["channel"] = s.measurementChannel.toStdString();
    j["levelApproved"] = s.levelApproved;
    j["durationMs"] = s.measurementDurationMs;
    const qint64 done = s.measuredSoFar();
    j["elapsedMs"] = done;
    j["progress"] = s.measurementDurationMs > 0 ? int(qMin<qint64>(100, done * 100 / s.measurementDurationMs)) : 0;
    return j;
}

Json profilesJson(const SimSound &s)
{
    Json j;
    j["selectedProfileId"] = s.selectedProfileId.toStdString();
    j["profiles"] = Json::array();
    for (const SimSound::Profile &p : s.profiles)
        j["profiles"].push_back(p.toJson());
    return j;
}

SimSound::Profile *findProfile(SimSound &s, const QString &id)
{
    for (SimSound::Profile &p : s.profiles) {
        if (p.profileId == id)
            return &p;
    }
    return nullptr;
}

// A run that has used up its duration has completed.
void settle(SimSound &s)
{
    if (s.measurementState == QLatin1String("measuring") && s.measuredSoFar() >= s.measurementDurationMs) {
        s.measuredMs = s.measurementDurationMs;
        s.measurementClock.invalidate();
        s.measurementState = QStringLiteral("completed");
    }
}

} // namespace

Json SimSound::Profile::toJson() const
{
    Json j;
    j["profileId"] = profileId.toStdString();
    j["name"] = name.toStdString();
    j["createdAtEpochMs"] = createdAtEpochMs;
    j["sampleRate"] = sampleRate;
    j["preampMillibels"] = preampMillibels;
    j["leftTaps"] = leftTaps;
    j["rightTaps"] = rightTaps;
    return j;
}

qint64 SimSound::measuredSoFar() const
{
    return measuredMs + (measurementClock.isValid() ? measurementClock.elapsed() : 0);
}

SimSound::Profile &SimSound::addProfile(const QString &name)
{
    Profile p;
    p.profileId = QStringLiteral("room-") + QString::number(nextProfileNumber++);
    p.name = name;
    p.createdAtEpochMs = 1700000000000LL + nextProfileNumber;
    p.leftTaps = p.rightTaps = 4096;
    p.report = Json{{"rms", 1.5}, {"bands", Json::array()}};
    profiles.append(p);
    return profiles.last();
}

std::shared_ptr<SimSound> installSoundRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimSound>();
    using Handler = std::function<HttpAnswer(SimSound &, const Json &)>;
    auto add = [&sim, state](const QByteArray &method, const char *sub, Handler handler) {
        const QString path = kPrefix + QString::fromLatin1(sub);
        sim.route(method, path, [state, handler, path](const RecordedRequest &r) {
            if (!state->supported) {
                Json j;
                j["code"] = 404;
                j["message"] = QString(QStringLiteral("Unknown request path: ") + path).toStdString();
                j["data"] = false;
                return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
            }
            settle(*state);
            return handler(*state, body(r));
        });
    };

    add("GET", "/status", [](SimSound &s, const Json &) {
        Json j;
        j["eq"] = eqJson(s);
        j["room"] = Json{{"enabled", s.roomEnabled}, {"activeProfileId", s.selectedProfileId.toStdString()}};
        j["measurement"] = measurementJson(s);
        j["candidateStaged"] = s.candidate.has_value();
        return ok(j);
    });
    add("POST", "/eq", [](SimSound &s, const Json &b) {
        if (!b.is_object() || !b.contains("enabled") || !b.at("enabled").is_boolean() || !b.contains("bands") || !b.at("bands").is_array())
            return refused(400, "invalid_eq", "enabled and bands are required");
        QList<int> bands;
        for (const Json &v : b.at("bands")) {
            if (!v.is_number_integer() || v.get<int>() < -12 || v.get<int>() > 12)
                return refused(400, "invalid_band", "band gains are whole dB from -12 to 12");
            bands.append(v.get<int>());
        }
        s.eqEnabled = b.at("enabled").get<bool>();
        s.bands = bands;
        return ok(eqJson(s));
    });
    add("POST", "/room/enabled", [](SimSound &s, const Json &b) {
        if (!b.is_object() || !b.contains("enabled") || !b.at("enabled").is_boolean())
            return refused(400, "invalid_request", "enabled is required");
        if (b.at("enabled").get<bool>() && s.selectedProfileId.isEmpty())
            return refused(409, "no_profile_selected", "select a room profile first");
        s.roomEnabled = b.at("enabled").get<bool>();
        return ok(Json{{"enabled", s.roomEnabled}, {"activeProfileId", s.selectedProfileId.toStdString()}});
    });
    add("GET", "/profiles", [](SimSound &s, const Json &) { return ok(profilesJson(s)); });
    add("GET", "/profile/report", [](SimSound &s, const Json &) {
        const SimSound::Profile *p = findProfile(s, s.selectedProfileId);
        if (!p)
            return refused(409, "no_profile_selected", "no room profile is active");
        return ok(Json{{"profileId", p->profileId.toStdString()}, {"report", p->report}});
    });
    add("POST", "/profile/select", [](SimSound &s, const Json &b) {
        if (!findProfile(s, text(b, "profileId")))
            return refused(400, "unknown_profile", "room profile does not exist");
        s.selectedProfileId = text(b, "profileId");
        return ok(profilesJson(s));
    });
    add("POST", "/profile/rename", [](SimSound &s, const Json &b) {
        SimSound::Profile *p = findProfile(s, text(b, "profileId"));
        if (!p)
            return refused(400, "unknown_profile", "room profile does not exist");
        if (text(b, "name").trimmed().isEmpty())
            return refused(400, "invalid_name", "name is required");
        p->name = text(b, "name").trimmed();
        return ok(p->toJson());
    });
    add("POST", "/profile/delete", [](SimSound &s, const Json &b) {
        const QString id = text(b, "profileId");
        if (!findProfile(s, id))
            return refused(400, "unknown_profile", "room profile does not exist");
        s.profiles.removeIf([&](const SimSound::Profile &p) { return p.profileId == id; });
        if (s.selectedProfileId == id) {
            s.selectedProfileId.clear();
            s.roomEnabled = false;
        }
        return ok(profilesJson(s));
    });
    add("POST", "/profile/candidate/stage", [](SimSound &s, const Json &b) {
        const bool valid = isText(b, "profileId") && isText(b, "name") && b.contains("createdAtEpochMs")
            && b.at("createdAtEpochMs").is_number_integer() && b.contains("sampleRate") && b.at("sampleRate").is_number_integer()
            && b.at("sampleRate").get<int>() > 0 && b.contains("preampMillibels") && b.at("preampMillibels").is_number_integer()
            && isNumberList(b, "leftTaps") && isNumberList(b, "rightTaps") && b.contains("report") && b.at("report").is_object();
        if (!valid)
            return refused(400, "invalid_candidate", "candidate fields are missing or malformed");
        SimSound::Profile p;
        p.profileId = text(b, "profileId");
        p.name = text(b, "name");
        p.createdAtEpochMs = b.at("createdAtEpochMs").get<qint64>();
        p.sampleRate = b.at("sampleRate").get<int>();
        p.preampMillibels = b.at("preampMillibels").get<int>();
        p.leftTaps = int(b.at("leftTaps").size());
        p.rightTaps = int(b.at("rightTaps").size());
        p.report = b.at("report");
        s.candidate = p;
        return ok(Json{{"staged", true}, {"leftTaps", p.leftTaps}, {"rightTaps", p.rightTaps}});
    });
    add("POST", "/profile/candidate/commit", [](SimSound &s, const Json &b) {
        if (!s.candidate)
            return refused(409, "no_candidate", "no candidate is staged");
        const QString mode = text(b, "mode");
        SimSound::Profile p = *s.candidate;
        if (!text(b, "name").trimmed().isEmpty())
            p.name = text(b, "name").trimmed();
        if (mode == QLatin1String("replace")) {
            SimSound::Profile *old = findProfile(s, p.profileId);
            if (!old)
                return refused(400, "unknown_profile", "the profile to replace does not exist");
            *old = p;
        } else if (mode == QLatin1String("new")) {
            p.profileId = QStringLiteral("room-") + QString::number(s.nextProfileNumber++);
            s.profiles.append(p);
        } else {
            return refused(400, "invalid_mode", "mode is new or replace");
        }
        s.candidate.reset();
        s.selectedProfileId = p.profileId;
        s.roomEnabled = true;
        return ok(p.toJson());
    });
    add("POST", "/profile/candidate/discard", [](SimSound &s, const Json &) {
        s.candidate.reset();
        return ok(Json::object());
    });
    add("POST", "/measurement/level-preview/start", [](SimSound &s, const Json &) {
        s.measurementState = QStringLiteral("previewing");
        s.levelApproved = false;
        return ok(measurementJson(s));
    });
    add("POST", "/measurement/level-preview/confirm", [](SimSound &s, const Json &) {
        if (s.measurementState != QLatin1String("previewing"))
            return refused(409, "no_level_preview", "no level preview is running");
        s.measurementState = QStringLiteral("idle");
        s.levelApproved = true;
        return ok(measurementJson(s));
    });
    add("POST", "/measurement/level-preview/cancel", [](SimSound &s, const Json &) {
        if (s.measurementState == QLatin1String("previewing"))
            s.measurementState = QStringLiteral("idle");
        return ok(measurementJson(s));
    });
    add("POST", "/measurement/start", [](SimSound &s, const Json &b) {
        const QString channel = text(b, "channel");
        if (channel != QLatin1String("both") && channel != QLatin1String("left") && channel != QLatin1String("right"))
            return refused(400, "invalid_channel", "channel is both, left or right");
        if (!b.contains("durationMs") || !b.at("durationMs").is_number_integer() || b.at("durationMs").get<int>() <= 0)
            return refused(400, "invalid_duration", "durationMs is required");
        const bool needLevel = b.contains("requireApprovedLevel") && b.at("requireApprovedLevel") == true;
        if (needLevel && !s.levelApproved)
            return refused(409, "level_not_approved", "confirm the measurement level first");
        s.measurementState = QStringLiteral("measuring");
        s.measurementChannel = channel;
        s.measurementDurationMs = b.at("durationMs").get<int>();
        s.measuredMs = 0;
        s.measurementClock.start();
        return ok(measurementJson(s));
    });
    add("POST", "/measurement/pause", [](SimSound &s, const Json &) {
        if (s.measurementState != QLatin1String("measuring"))
            return refused(409, "not_measuring", "no measurement is running");
        s.measuredMs = s.measuredSoFar();
        s.measurementClock.invalidate();
        s.measurementState = QStringLiteral("paused");
        return ok(measurementJson(s));
    });
    add("POST", "/measurement/finish", [](SimSound &s, const Json &) {
        if (s.measurementState != QLatin1String("measuring") && s.measurementState != QLatin1String("paused")
            && s.measurementState != QLatin1String("completed"))
            return refused(409, "not_measuring", "no measurement to finish");
        s.measuredMs = s.measuredSoFar();
        s.measurementClock.invalidate();
        s.measurementState = QStringLiteral("completed");
        return ok(measurementJson(s));
    });
    add("POST", "/measurement/cancel", [](SimSound &s, const Json &) {
        s.measurementClock.invalidate();
        s.measuredMs = 0;
        s.measurementState = QStringLiteral("cancelled");
        s.levelApproved = false;
        return ok(measurementJson(s));
    });
    add("GET", "/measurement/status", [](SimSound &s, const Json &) { return ok(measurementJson(s)); });
    return state;
}

} // namespace devicesim
