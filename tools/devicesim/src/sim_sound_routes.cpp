/*
 * Serves the player's sound-processing paths from one SimSound, which installSoundRoutes returns
 * so its caller can set up and read the same state. A request passes the support check and the
 * one-off refusals, then settle brings a running measurement up to date, and after that the
 * handler sees the parsed body. An uploaded profile is staged, then committed or discarded. A
 * measurement may begin with a level preview, then is started, paused, and finished or cancelled.
 * No timer runs here: elapsed time is worked out when a request arrives.
 */
#include "sim_sound_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QDateTime>

#include <cmath>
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

// The code goes into the JSON body, next to a machine-readable error and a null data key that
// success replies fill. HttpAnswer::json is given no status of its own here.
HttpAnswer refused(int code, const char *error, const char *message)
{
    Json j;
    j["code"] = code;
    j["error"] = error;
    j["message"] = message;
    j["data"] = nullptr;
    return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
}

// A body that is missing, malformed or not an object becomes a null Json. Handlers can pass that
// to text() and isText(), which test for an object before they look up a key.
Json body(const RecordedRequest &r)
{
    Json j = parseJsonOrDiscarded(r.body.toStdString());
    return j.is_object() ? j : Json();
}

bool isText(const Json &j, const char *key) { return j.is_object() && j.contains(key) && j.at(key).is_string(); }

QString text(const Json &j, const char *key) { return isText(j, key) ? QString::fromStdString(j.at(key).get<std::string>()) : QString(); }

// An empty list counts as invalid, so a staged filter has at least one tap per channel. Integers
// and fractions both pass.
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

Json measurementJson(const SimSound &s)
{
    Json j;
    j["state"] = s.measurementState.toStdString();
    j["channel"] = s.measurementChannel.toStdString();
    j["levelApproved"] = s.levelApproved;
    j["durationMs"] = s.measurementDurationMs;
    // Read the clock once, so that elapsedMs and progress describe the same instant.
    const qint64 done = s.measuredSoFar();
    j["elapsedMs"] = done;
    // For 2000 ms of 8000 this gives 2000 * 100 / 8000 = 25. Before the first start the duration
    // is 0, and the test avoids dividing by it. A run finished early is completed yet keeps its
    // 25.
    j["progress"] = s.measurementDurationMs > 0 ? int(qMin<qint64>(100, done * 100 / s.measurementDurationMs)) : 0;
    j["roomMeasurementActive"] = s.measurementState == QLatin1String("measuring") || s.measurementState == QLatin1String("paused")
        || s.measurementState == QLatin1String("previewing");
    return j;
}

// The status with the measurement's own keys added, for the replies the wizard also reads.
Json statusWithMeasurement(const SimSound &s)
{
    Json j = s.statusJson();
    const Json m = measurementJson(s);
    // Both objects have roomMeasurementActive. Assigning by key overwrites it with the same value
    // instead of adding it twice.
    for (auto it = m.begin(); it != m.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// The pointer leads into s.profiles, so it must not be used after the list has grown or shrunk. It
// is null when no id matches.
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
    // This runs as a request comes in, so code that reads measurementState directly can still see
    // "measuring" after the time is up. Paused runs are left alone.
    if (s.measurementState == QLatin1String("measuring") && s.measuredSoFar() >= s.measurementDurationMs) {
        // Fix the time at the full duration: a request at 9000 ms of an 8000 ms run then reports
        // 8000. The clock has to be invalidated as well, or measuredSoFar would go on adding to
        // it.
        s.measuredMs = s.measurementDurationMs;
        s.measurementClock.invalidate();
        s.measurementState = QStringLiteral("completed");
    }
}

} // namespace

// The caller decides active, because a profile does not know whether it is selected. Report
// figures that are absent or not integers come out as 0.
Json SimSound::Profile::toJson(bool active) const
{
    const auto number = [this](const char *key) {
        return report.is_object() && report.contains(key) && report.at(key).is_number_integer() ? report.at(key).get<qint64>() : 0;
    };
    Json j;
    j["profileId"] = profileId.toStdString();
    j["name"] = name.toStdString();
    j["createdAtEpochMs"] = createdAtEpochMs;
    j["sampleRate"] = sampleRate;
    j["preampMillibels"] = preampMillibels;
    // One count stands for both channels in the summary, and it is the left one; rightTaps is not
    // sent.
    j["tapCount"] = leftTaps;
    j["calibratedMicrophone"] = report.is_object() && report.value("inputCalibrated", false) == true;
    j["active"] = active;
    j["reportAvailable"] = report.is_object() && !report.empty();
    j["measurementPointCount"] = number("measurementPointCount");
    j["correctionStartHz"] = number("correctionStartHz");
    j["correctionEndHz"] = number("correctionEndHz");
    return j;
}

// Null means that nothing is selected or that the selected id is not in the list. The pointer is
// good until profiles changes.
const SimSound::Profile *SimSound::selectedProfile() const
{
    for (const Profile &p : profiles) {
        if (p.profileId == selectedProfileId)
            return &p;
    }
    return nullptr;
}

// Enabled keys give the stored switches, while active keys tell whether the processing applies at
// this moment. The two differ during a measurement, a bypass or when no profile is loaded.
Json SimSound::statusJson() const
{
    const Profile *loaded = selectedProfile();
    // A paused run and a level preview also count as measuring, so both keep the equaliser and the
    // correction inactive.
    const bool measuring = measurementState == QLatin1String("measuring") || measurementState == QLatin1String("paused")
        || measurementState == QLatin1String("previewing");
    Json j;
    j["supported"] = true;
    j["toneEqEnabled"] = eqEnabled;
    // Reason 3 stops both kinds of processing and reason 4 stops room correction alone. With the
    // equaliser enabled and reason 4, toneEqActive stays true.
    j["toneEqActive"] = eqEnabled && !measuring && bypassReason != 3;
    j["toneEqBands"] = Json::array();
    for (int band : bands)
        j["toneEqBands"].push_back(band);
    j["roomCorrectionEnabled"] = roomEnabled;
    j["roomCorrectionActive"] = roomEnabled && loaded && !measuring && bypassReason != 3 && bypassReason != 4;
    j["roomCorrectionProfileId"] = selectedProfileId.toStdString();
    j["roomCorrectionSampleRate"] = 48000;
    j["roomCorrectionTapCount"] = loaded ? loaded->leftTaps : 0;
    j["roomCorrectionPreampMillibels"] = loaded ? loaded->preampMillibels : 0;
    j["roomCorrectionLatencyFrames"] = loaded ? latencyFrames : 0;
    j["roomMeasurementActive"] = measuring;
    j["bypassReason"] = bypassReason;
    j["profiles"] = Json::array();
    for (const Profile &p : profiles)
        j["profiles"].push_back(p.toJson(p.profileId == selectedProfileId));
    j["candidateAvailable"] = candidate.has_value();
    if (candidate) {
        // A candidate is shown as not active even while it is being previewed; previewingCandidate
        // carries that fact.
        Json c = candidate->toJson(false);
        c["expiresAtEpochMs"] = candidateExpiresAtEpochMs;
        c["previousProfileId"] = candidatePreviousProfileId.toStdString();
        c["previewingCandidate"] = previewingCandidate;
        j["candidate"] = c;
    }
    j["maxProfiles"] = maxProfiles;
    return j;
}

// The report is computed from its arguments alone, so equal arguments give equal documents. The
// calibrated flag switches the input details, the version and the upper correction limits
// together.
Json simRoomReport(const QString &profileId, int points, bool calibrated, int measurementPoints)
{
    Json curves = Json::object();
    // The order matters: the first five are left and the last five right, and the position within
    // each five picks the case in the switch below.
    const char *keys[] = {"leftBeforeDb", "leftMinimumDb", "leftMaximumDb", "leftPredictedDb", "leftCorrectionDb",
                          "rightBeforeDb", "rightMinimumDb", "rightMaximumDb", "rightPredictedDb", "rightCorrectionDb"};
    Json frequencies = Json::array();
    // Points are evenly spaced on a logarithmic scale. Three points give 20, about 141.4 and 1000
    // Hz. A single point would divide by zero, so its exponent is set to 0 and it lands on 20 Hz.
    for (int i = 0; i < points; ++i)
        frequencies.push_back(20.0 * std::pow(50.0, points > 1 ? double(i) / (points - 1) : 0.0));
    curves["frequencyHz"] = frequencies;
    for (int k = 0; k < 10; ++k) {
        const bool right = k >= 5;
        const int kind = k % 5;
        Json list = Json::array();
        for (int i = 0; i < points; ++i) {
            const double f = frequencies.at(i).get<double>();
            // A room mode near 55 Hz and a smaller one near 120 Hz, the right channel a little hotter.
            const double mode = 7.0 * std::exp(-std::pow(std::log(f / 55.0) / 0.18, 2)) + 4.0 * std::exp(-std::pow(std::log(f / 120.0) / 0.2, 2))
                + (right ? 1.0 : 0.0) - (f > 400 ? (f - 400) / 200.0 : 0.0);
            // Between 40 and 300 Hz the cut removes what rises more than 1 dB above zero. At 55 Hz
            // on the left, mode is about 7.0, so cut is -6.0 and the predicted value is 1.0.
            // Elsewhere the cut is 0.
            const double cut = f >= 40 && f <= 300 ? -std::max(0.0, mode - 1.0) : 0.0;
            double value = mode;
            switch (kind) {
            case 1: value = mode - 2.5; break;
            case 2: value = mode + 2.0; break;
            case 3: value = mode + cut; break;
            case 4: value = std::max(-6.0, cut); break;
            default: break;
            }
            // Values are rounded to a tenth of a dB, so 6.96 becomes 7.0.
            list.push_back(std::round(value * 10.0) / 10.0);
        }
        curves[keys[k]] = list;
    }
    Json r;
    r["schemaVersion"] = 1;
    r["profileId"] = profileId.toStdString();
    r["algorithmVersion"] = calibrated ? 4 : 3;
    r["createdAtUtc"] = "2026-03-07T19:20:00.000Z";
    r["measurementPointCount"] = measurementPoints;
    r["channelMode"] = "separate";
    r["inputType"] = calibrated ? "usb" : "builtInMic";
    r["inputName"] = calibrated ? "" : "Built-in microphone";
    r["inputCalibrated"] = calibrated;
    // An uncalibrated report leaves these keys out altogether instead of sending them empty.
    if (calibrated) {
        r["calibrationSerial"] = "7103946";
        r["calibrationOrientation"] = "90_degree";
        r["calibrationSensitivityDb"] = -12.5;
    }
    r["sampleRate"] = 48000;
    r["leftSnrDb"] = 31.26;
    r["rightSnrDb"] = 29.84;
    r["correctionStartHz"] = 40;
    r["correctionEndHz"] = calibrated ? 500 : 300;
    r["correctionFadeOutHz"] = calibrated ? 800 : 600;
    r["maximumOutputSampleRate"] = 192000;
    // The tap count and the preamp equal the values addProfile stores, which keeps a profile's
    // summary in step with its report. Change them together.
    r["tapCount"] = 4096;
    r["preampMillibels"] = -350;
    r["leftStablePeakCount"] = 2;
    r["rightStablePeakCount"] = 3;
    r["correctionStrength"] = 0.8;
    r["leftCorrectionPeaks"] = Json::array({Json{{"frequencyHz", 55}, {"gainDb", -6.0}}, Json{{"frequencyHz", 120}, {"gainDb", -3.0}}});
    r["rightCorrectionPeaks"] = Json::array({Json{{"frequencyHz", 56}, {"gainDb", -6.0}}});
    r["curves"] = curves;
    return r;
}

// Adds the banked time to the current stretch: 3000 ms banked and 500 ms on the clock give 3500.
// Whoever banks the clock's time must invalidate it, or that time counts twice.
qint64 SimSound::measuredSoFar() const
{
    return measuredMs + (measurementClock.isValid() ? measurementClock.elapsed() : 0);
}

// Adds a ready-made profile without selecting it or checking maxProfiles. The reference points
// into the list and is good only until the list changes.
SimSound::Profile &SimSound::addProfile(const QString &name)
{
    Profile p;
    p.profileId = QStringLiteral("LF3-") + QString::number(nextProfileNumber++);
    p.name = name;
    // The number has already been advanced for the id, so LF3-1 gets a creation time ending in 2.
    // Later profiles get later times, which gives a stable order.
    p.createdAtEpochMs = 1700000000000LL + nextProfileNumber;
    p.leftTaps = p.rightTaps = 4096;
    p.preampMillibels = -350;
    p.report = simRoomReport(p.profileId);
    profiles.append(p);
    return profiles.last();
}

std::shared_ptr<SimSound> installSoundRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimSound>();
    using Handler = std::function<HttpAnswer(SimSound &, const Json &)>;
    // Wraps a handler with the checks shared by these routes. The stored closure holds the shared
    // state, so the state lives at least as long as the route.
    auto add = [&sim, state](const QByteArray &method, const char *sub, Handler handler) {
        const QString path = kPrefix + QString::fromLatin1(sub);
        const QString subPath = QString::fromLatin1(sub);
        sim.route(method, path, [state, handler, path, subPath](const RecordedRequest &r) {
            // This comes before the one-off refusals, so an unsupported player does not use them
            // up.
            if (!state->supported) {
                Json j;
                j["code"] = state->unsupportedCode;
                j["message"] = QString(QStringLiteral("Unknown request path: ") + path).toStdString();
                j["data"] = false;
                return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
            }
            // removeOne takes out a single entry, so listing a sub-path twice refuses its next two
            // requests. The entry is the path without the prefix. A refused request does not
            // settle the measurement either.
            if (state->refuseNext.removeOne(subPath))
                return refused(500, "device_busy", "the sound processor is busy");
            settle(*state);
            return handler(*state, body(r));
        });
    };

    add("GET", "/status", [](SimSound &s, const Json &) { return ok(s.statusJson()); });
    add("POST", "/eq", [](SimSound &s, const Json &b) {
        if (!b.is_object() || !b.contains("enabled") || !b.at("enabled").is_boolean() || !b.contains("bands") || !b.at("bands").is_array())
            return refused(400, "invalid_eq", "enabled and bands are required");
        // Gains are gathered in a local list first, so a bad value late in the request leaves the
        // stored bands and switch as they were.
        QList<int> bands;
        for (const Json &v : b.at("bands")) {
            if (!v.is_number_integer() || v.get<int>() < -12 || v.get<int>() > 12)
                return refused(400, "invalid_band", "band gains are whole dB from -12 to 12");
            bands.append(v.get<int>());
        }
        s.eqEnabled = b.at("enabled").get<bool>();
        s.bands = bands;
        // The equaliser and room correction exclude each other; both keep their settings.
        if (s.eqEnabled)
            s.roomEnabled = false;
        return ok(s.statusJson());
    });
    add("POST", "/room/enabled", [](SimSound &s, const Json &b) {
        if (!b.is_object() || !b.contains("enabled") || !b.at("enabled").is_boolean())
            return refused(400, "invalid_request", "enabled is required");
        // Turning correction on needs a selected profile; turning it off works without one.
        if (b.at("enabled").get<bool>() && s.selectedProfileId.isEmpty())
            return refused(409, "no_profile_selected", "select a room profile first");
        s.roomEnabled = b.at("enabled").get<bool>();
        if (s.roomEnabled)
            s.eqEnabled = false;
        return ok(s.statusJson());
    });
    add("GET", "/profiles", [](SimSound &s, const Json &) { return ok(s.statusJson()); });
    add("GET", "/profile/report", [](SimSound &s, const Json &) {
        const SimSound::Profile *p = s.selectedProfile();
        // A selected profile with an empty report counts as unavailable, and the reply then has a
        // null report.
        const bool available = p && p->report.is_object() && !p->report.empty();
        return ok(Json{{"available", available}, {"report", available ? p->report : Json(nullptr)}});
    });
    add("POST", "/profile/select", [](SimSound &s, const Json &b) {
        if (!findProfile(s, text(b, "profileId")))
            return refused(400, "unknown_profile", "room profile does not exist");
        // Selecting does not switch correction on. If it is already on, the new profile takes
        // effect at once.
        s.selectedProfileId = text(b, "profileId");
        return ok(s.statusJson());
    });
    add("POST", "/profile/rename", [](SimSound &s, const Json &b) {
        SimSound::Profile *p = findProfile(s, text(b, "profileId"));
        if (!p)
            return refused(400, "unknown_profile", "room profile does not exist");
        if (text(b, "name").trimmed().isEmpty())
            return refused(400, "invalid_name", "name is required");
        // The name is stored without outer spaces, so " Den " becomes "Den". Other profiles may
        // have the same name.
        p->name = text(b, "name").trimmed();
        return ok(s.statusJson());
    });
    add("POST", "/profile/delete", [](SimSound &s, const Json &b) {
        const QString id = text(b, "profileId");
        if (!findProfile(s, id))
            return refused(400, "unknown_profile", "room profile does not exist");
        s.profiles.removeIf([&](const SimSound::Profile &p) { return p.profileId == id; });
        // Deleting the selected profile also switches correction off. Otherwise the switch would
        // be on with nothing selected, a state that /room/enabled refuses to create.
        if (s.selectedProfileId == id) {
            s.selectedProfileId.clear();
            s.roomEnabled = false;
        }
        return ok(s.statusJson());
    });
    add("POST", "/profile/candidate/stage", [](SimSound &s, const Json &b) {
        // The order of the tests matters: isText proves that the body is an object, and each
        // contains comes before the at that would throw for a missing key.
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
        // The coefficients themselves are dropped; just their number is kept for the status.
        p.leftTaps = int(b.at("leftTaps").size());
        p.rightTaps = int(b.at("rightTaps").size());
        p.report = b.at("report");
        s.candidate = p;
        // Staging leaves the selection alone and remembers it, because a later commit in replace
        // mode overwrites this profile even if another has been selected meanwhile.
        s.candidatePreviousProfileId = s.selectedProfileId;
        // The expiry is 600000 ms ahead, which is ten minutes. The status reports it; in these
        // routes the candidate stays until it is committed, discarded or staged over.
        s.candidateExpiresAtEpochMs = QDateTime::currentMSecsSinceEpoch() + 10 * 60 * 1000;
        s.previewingCandidate = true;
        return ok(s.statusJson());
    });
    add("POST", "/profile/candidate/commit", [](SimSound &s, const Json &b) {
        if (!s.candidate)
            return refused(409, "no_candidate", "no candidate is staged");
        const QString mode = text(b, "mode");
        // Work on a copy, as the candidate is reset below while its id is still needed. The
        // refusals in between return early and leave the candidate staged for another try.
        SimSound::Profile p = *s.candidate;
        if (!text(b, "name").trimmed().isEmpty())
            p.name = text(b, "name").trimmed();
        if (mode == QLatin1String("replace")) {
            // Replacing overwrites the entry in place, id included, so it also works when the list
            // is full. It is refused if the earlier profile was deleted after staging or none was
            // selected.
            SimSound::Profile *old = findProfile(s, s.candidatePreviousProfileId);
            if (!old)
                return refused(400, "unknown_profile", "the profile to replace does not exist");
            *old = p;
        } else if (mode == QLatin1String("new")) {
            if (s.profiles.size() >= s.maxProfiles)
                return refused(409, "profile_limit_reached", "the profile limit is reached");
            s.profiles.append(p);
        } else {
            return refused(400, "invalid_mode", "mode is new or replace");
        }
        s.candidate.reset();
        s.candidatePreviousProfileId.clear();
        s.previewingCandidate = false;
        // A commit selects the profile and turns correction on, so the equaliser has to go off to
        // keep the two exclusive.
        s.selectedProfileId = p.profileId;
        s.roomEnabled = true;
        s.eqEnabled = false;
        return ok(s.statusJson());
    });
    add("POST", "/profile/candidate/discard", [](SimSound &s, const Json &) {
        // Discarding without a candidate succeeds too. The selection needs no restoring, since
        // staging never changed it.
        s.candidate.reset();
        s.candidatePreviousProfileId.clear();
        s.previewingCandidate = false;
        return ok(s.statusJson());
    });
    add("POST", "/measurement/level-preview/start", [](SimSound &s, const Json &) {
        s.measurementState = QStringLiteral("previewing");
        // A new preview withdraws an earlier approval, so the level must be confirmed again.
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
        // Outside a preview this changes nothing and still succeeds, so an approval already given
        // survives.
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
        // Only a JSON true asks for the check; the text "true" or the number 1 does not.
        const bool needLevel = b.contains("requireApprovedLevel") && b.at("requireApprovedLevel") == true;
        if (needLevel && !s.levelApproved)
            return refused(409, "level_not_approved", "confirm the measurement level first");
        // The UTF-8 bytes are a temporary that lasts until the call ends, which is long enough
        // because refused copies them into its Json.
        if (!s.startRefusal.isEmpty())
            return refused(409, s.startRefusal.toUtf8().constData(), "the measurement was refused");
        s.measurementState = QStringLiteral("measuring");
        s.measurementChannel = channel;
        s.measurementDurationMs = b.at("durationMs").get<int>();
        // A start during a running or paused measurement begins again from zero. The banked time
        // must be cleared before the reply is built, or it would show old progress.
        s.measuredMs = 0;
        s.measurementClock.start();
        Json j = measurementJson(s);
        if (s.startDelayMs)
            j["startDelayMs"] = *s.startDelayMs;
        if (s.tailSilenceMs)
            j["tailSilenceMs"] = *s.tailSilenceMs;
        return ok(j);
    });
    add("POST", "/measurement/pause", [](SimSound &s, const Json &) {
        if (s.measurementState != QLatin1String("measuring"))
            return refused(409, "not_measuring", "no measurement is running");
        // Bank the time before invalidating the clock, since measuredSoFar ignores an invalid one.
        // A pause 5200 ms into a 5000 ms run is refused, because settle has already completed it.
        s.measuredMs = s.measuredSoFar();
        s.measurementClock.invalidate();
        s.measurementState = QStringLiteral("paused");
        return ok(statusWithMeasurement(s));
    });
    add("POST", "/measurement/finish", [](SimSound &s, const Json &) {
        // Completed is accepted as well, since settle may have ended the run just before this
        // request. The time is then unchanged.
        if (s.measurementState != QLatin1String("measuring") && s.measurementState != QLatin1String("paused")
            && s.measurementState != QLatin1String("completed"))
            return refused(409, "not_measuring", "no measurement to finish");
        s.measuredMs = s.measuredSoFar();
        s.measurementClock.invalidate();
        s.measurementState = QStringLiteral("completed");
        return ok(statusWithMeasurement(s));
    });
    add("POST", "/measurement/cancel", [](SimSound &s, const Json &) {
        // Cancelling works in any state and also drops the level approval. Progress falls to 0
        // while the duration is kept.
        s.measurementClock.invalidate();
        s.measuredMs = 0;
        s.measurementState = QStringLiteral("cancelled");
        s.levelApproved = false;
        return ok(statusWithMeasurement(s));
    });
    add("GET", "/measurement/status", [](SimSound &s, const Json &) {
        // A failure code is added beside the state and does not change it, so a run can still read
        // "measuring" with a code present.
        Json j = measurementJson(s);
        if (!s.failureCode.isEmpty())
            j["failureCode"] = s.failureCode.toStdString();
        return ok(j);
    });
    return state;
}

} // namespace devicesim
