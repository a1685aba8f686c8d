/*
 * Plays the player's folder scanning over HTTP and the WebSocket, with one shared SimScan behind
 * all the routes. No scan work is done: startScan restarts a folder's clock, and each answer
 * derives progress, song count and state from the time elapsed since. Commands change the folder
 * list and then call startScan, whose onScanStarted hook wakes a timer that broadcasts progress
 * until no folder is running. The route handlers share ownership of the state, while the timer and
 * the hook hold it weakly.
 */
#include "sim_scan_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"

#include <QtCore/QTimer>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

// Gives paths the one form in which folders are stored and looked up: "/mnt/a//" becomes "/mnt/a",
// while a lone "/" stays because of the size check.
QString trimSlashes(QString path)
{
    path = path.trimmed();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// A missing key, a value that is not a string and a body that is not an object all come back as an
// empty string, so callers need only one isEmpty check.
QString field(const Json &j, const char *key)
{
    return j.is_object() && j.contains(key) && j.at(key).is_string() ? QString::fromStdString(j.at(key).get<std::string>()) : QString();
}

// Counts songs at any depth. The added slash keeps "/mnt/Music2/a.flac" from counting under
// "/mnt/Music".
int songsUnder(const SimLibrary &library, const QString &folder)
{
    int n = 0;
    for (const SimSong &song : library.songs())
        n += song.path.startsWith(folder + u'/') ? 1 : 0;
    return n;
}

Json envelope(const SimScan &scan, int code, const char *message, bool v2)
{
    // Incomplete snapshots say so only on the second protocol.
    const bool complete = !(v2 && scan.incompleteSnapshot);
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = Json::array();
    for (const SimScan::Folder &f : scan.folders)
        j["data"].push_back(scan.folderJson(f, v2));
    if (v2) {
        j["complete"] = complete;
        j["syncEpoch"] = s(scan.syncEpoch);
        j["listRevision"] = scan.listRevision;
    }
    return j;
}

// A refused command still carries the full second-protocol folder list, so the client can catch up
// from the refusal itself. The status goes out both as the HTTP status and as the body's code.
HttpAnswer refusal(const SimScan &scan, int status, const char *errorCode, const char *message)
{
    Json j = envelope(scan, status, message, true);
    j["errorCode"] = errorCode;
    return HttpAnswer::json(dump(j), status);
}

// Clears what the last scan or a script left on the folder, so a fixed state or status text lasts
// only until the next scan. Resetting endAnnounced matters to the push timer, which otherwise
// skips the folder. The hook is tested first because calling an empty std::function throws.
void startScan(SimScan &scan, SimScan::Folder &f, const QString &requestId)
{
    f.clock.start();
    f.failed = false;
    f.fixedState.reset();
    f.statusText.clear();
    f.endAnnounced = false;
    f.requestId = requestId;
    if (scan.onScanStarted)
        scan.onScanStarted();
}

QString chinese(const QString &status)
{
    if (status == QLatin1String("Scanning"))
        return QStringLiteral("扫描中");
    if (status == QLatin1String("Scanned"))
        return QStringLiteral("已扫描");
    if (status == QLatin1String("Scan Failed"))
        return QStringLiteral("扫描失败");
    return status;
}

// A fixed state wins over everything, then failure, then the clock: progress 40 gives 0, progress
// 100 gives 1, and a failed folder gives 2 at either.
int stateOf(const SimScan &scan, const SimScan::Folder &f, int progress)
{
    if (f.fixedState)
        return *f.fixedState;
    Q_UNUSED(scan);
    return f.failed ? 2 : (progress >= 100 ? 1 : 0);
}

} // namespace

int SimScan::Folder::progress(int durationMs) const
{
    // A folder whose clock never started counts as finished, which is how already scanned folders
    // are represented.
    if (!clock.isValid())
        return 100;
    if (durationMs <= 0)
        return 100;
    // elapsed() is 64-bit, so the product is too. With a duration of 3000, 1500 ms gives 50 and
    // 2999 ms gives 99; 100 appears only once the full duration has passed.
    return int(qMin<qint64>(100, clock.elapsed() * 100 / durationMs));
}

// The returned reference points into the list, so it holds only until folders are next added or
// removed. Duplicates are not checked here; the command handlers call find first. With scanNow the
// clock starts without onScanStarted, so this alone does not wake the push timer.
SimScan::Folder &SimScan::addFolder(const QString &path, bool scanNow)
{
    Folder f;
    f.folderId = nextFolderId++;
    f.path = trimSlashes(path);
    if (scanNow)
        f.clock.start();
    folders.append(f);
    ++listRevision;
    return folders.last();
}

// Returns null when no folder matches. The pointer is into the list and must not be used after the
// list changes.
SimScan::Folder *SimScan::find(const QString &path)
{
    const QString wanted = trimSlashes(path);
    for (Folder &f : folders) {
        if (f.path == wanted)
            return &f;
    }
    return nullptr;
}

// A scripted status text is returned as it stands, untranslated, and failure comes before the
// clock. fixedState has no influence here: it changes scanState and terminal, not these words.
QString SimScan::statusOf(const Folder &folder) const
{
    if (!folder.statusText.isEmpty())
        return folder.statusText;
    QString status;
    if (folder.failed)
        status = QStringLiteral("Scan Failed");
    else
        status = folder.scanning(scanDurationMs) ? QStringLiteral("Scanning") : QStringLiteral("Scanned");
    return chineseStatus ? chinese(status) : status;
}

// Builds on folderJson, so a pushed event and a polled answer agree in their shared fields.
// scanNumber repeats the partial song count, not the folder's total.
nlohmann::ordered_json SimScan::progressEvent(const Folder &f) const
{
    Json j = folderJson(f, !pushLegacy);
    j["type"] = pushLegacy ? "scan_progress" : "scan_sync_v2_event";
    j["scanPath"] = s(f.path);
    j["scanNumber"] = j["songCount"];
    if (!pushLegacy)
        j["syncEpoch"] = s(syncEpoch);
    return j;
}

Json SimScan::folderJson(const Folder &f, bool v2) const
{
    // One clock reading serves the song count, progress, state and revision, so these agree within
    // an answer.
    const int progress = f.progress(scanDurationMs);
    Json j;
    // "/mnt/sdcard/Music" gives "Music"; "/" has an empty last section, so the whole path is used
    // instead.
    j["folderName"] = s(f.path.section(u'/', -1).isEmpty() ? f.path : f.path.section(u'/', -1));
    j["folderPath"] = s(f.path);
    j["scanPath"] = s(f.path);
    j["folderScanStatus"] = s(statusOf(f));
    // Songs appear as the scan walks the folder.
    j["songCount"] = f.songCount * progress / 100;
    j["folderId"] = f.folderId;
    j["scanProgress"] = progress;
    // The device's scan states: 0 scanning, 1 completed, 2 failed, 3 invalid, 4 interrupted,
    // 5 stopping, 6 preparing.
    const int state = stateOf(*this, f, progress);
    j["terminal"] = state >= 1 && state <= 4;
    j["scanState"] = state;
    if (v2) {
        j["scanGeneration"] = f.generation;
        // With live revisions, revision 1 at progress 40 is reported as 41; the stored revision
        // itself does not move.
        j["scanRevision"] = liveRevisions ? f.revision + progress : f.revision;
        if (!f.requestId.isEmpty())
            j["scanRequestId"] = s(f.requestId);
    }
    return j;
}

std::shared_ptr<SimScan> installScanRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimScan>();
    DeviceSimulator *device = &sim;
    // A player with music has scanned its internal storage already.
    if (sim.library().size() > 0) {
        // Added without starting the clock, so it reports progress 100 and its full song count
        // from the first request.
        SimScan::Folder &internal = state->addFolder(QStringLiteral("/mnt/sdcard/Music"), false);
        internal.songCount = songsUnder(sim.library(), internal.path);
    }

    sim.route("GET", QStringLiteral("/scan/list"), [state](const RecordedRequest &) {
        return HttpAnswer::json(dump(envelope(*state, 200, "success", false)));
    });
    sim.route("GET", QStringLiteral("/scan/v2/snapshot"), [state](const RecordedRequest &) {
        return HttpAnswer::json(dump(envelope(*state, 200, "success", true)));
    });
    // Checks run in a fixed order: required fields, repeated command, expected generation, then
    // the operation. State changes only after the checks pass, and refusals are not remembered, so
    // a refused command id can be sent again and is judged afresh.
    sim.route("POST", QStringLiteral("/scan/v2/command"), [state, device](const RecordedRequest &r) {
        const Json b = parseJsonOrDiscarded(r.body.toStdString());
        const QString operation = field(b, "operation");
        const QString path = field(b, "path");
        const QString clientId = field(b, "clientId");
        const QString commandId = field(b, "clientCommandId");
        if (path.trimmed().isEmpty() || clientId.isEmpty() || commandId.isEmpty())
            return refusal(*state, 400, "INVALID_COMMAND", "path, clientId and clientCommandId are required");
        const QString key = clientId + u'|' + commandId;
        // This must come before the generation check. A RESCAN expecting generation 1 raises it to
        // 2, so its retry, still expecting 1, would otherwise get 409 instead of the first answer.
        // Only the ids are compared, not the operation or path.
        if (const auto done = state->appliedCommands.constFind(key); done != state->appliedCommands.cend())
            return HttpAnswer::json(dump(*done));
        SimScan::Folder *folder = state->find(path);
        if (b.contains("expectedGeneration")) {
            if (!b.at("expectedGeneration").is_number_integer())
                return refusal(*state, 400, "INVALID_COMMAND", "expectedGeneration is an integer");
            // An unknown folder counts as generation 0, so an ADD can state that it expects no
            // folder; existing folders start at 1.
            const qint64 current = folder ? folder->generation : 0;
            if (b.at("expectedGeneration").get<qint64>() != current)
                return refusal(*state, 409, "GENERATION_MISMATCH", "the folder has changed since");
        }
        if (operation == QLatin1String("ADD")) {
            if (folder)
                return refusal(*state, 409, "FOLDER_EXISTS", "the folder is already scanned");
            SimScan::Folder &added = state->addFolder(path, false);
            added.songCount = songsUnder(device->library(), added.path);
            startScan(*state, added, commandId);
        } else if (operation == QLatin1String("RESCAN")) {
            if (!folder)
                return refusal(*state, 404, "FOLDER_NOT_FOUND", "no such scan folder");
            // The new generation makes commands that expect the old one fail with
            // GENERATION_MISMATCH.
            ++folder->generation;
            ++folder->revision;
            folder->songCount = songsUnder(device->library(), folder->path);
            startScan(*state, *folder, commandId);
            ++state->listRevision;
        } else if (operation == QLatin1String("DELETE")) {
            if (!folder)
                return refusal(*state, 404, "FOLDER_NOT_FOUND", "no such scan folder");
            // The path is copied because folder points into the list that removeIf is about to
            // rearrange.
            const QString gone = folder->path;
            state->folders.removeIf([&](const SimScan::Folder &f) { return f.path == gone; });
            ++state->listRevision;
        } else {
            return refusal(*state, 400, "UNKNOWN_OPERATION", "operation is ADD, RESCAN or DELETE");
        }
        // Built after the change, so it shows the new list and revision. The stored copy is what a
        // retry receives, with the progress of this moment rather than the current one.
        const Json answer = envelope(*state, 202, "accepted", true);
        state->appliedCommands.insert(key, answer);
        return HttpAnswer::json(dump(answer));
    });
    sim.route("GET", QStringLiteral("/scan/progress"), [state](const RecordedRequest &r) {
        const QString path = r.queryValue(QStringLiteral("path"));
        Json j;
        j["code"] = 200;
        j["message"] = "success";
        j["data"] = Json::array();
        for (const SimScan::Folder &f : state->folders) {
            // No path selects every folder; a path that matches none gives an empty data array,
            // still with code 200.
            if (path.isEmpty() || f.path == trimSlashes(path))
                j["data"].push_back(state->folderJson(f, true));
        }
        return HttpAnswer::json(dump(j));
    });
    sim.route("GET", QStringLiteral("/scan/music/list"), [state, device](const RecordedRequest &r) {
        const QString folder = trimSlashes(r.queryValue(QStringLiteral("scan_path")));
        bool pageOk = false;
        bool sizeOk = false;
        const int asked = r.queryValue(QStringLiteral("page")).toInt(&pageOk);
        const int pageSize = r.queryValue(QStringLiteral("pageSize")).toInt(&sizeOk);
        // Pages counted from musicListFirstPage; a player that ignores page always sends the first.
        const int page = state->musicListRepeatsPages ? 1 : asked - state->musicListFirstPage + 1;
        if (folder.isEmpty() || r.queryValue(QStringLiteral("ip")).isEmpty() || !pageOk || !sizeOk || page < 1 || pageSize < 1)
            return HttpAnswer::json(R"({"code":400,"message":"scan_path, ip, page and pageSize are required","data":[]})");
        if (!state->find(folder))
            return HttpAnswer::json(R"({"code":404,"message":"no such scan folder","data":[]})");
        // Keeps library indices rather than songs, since musicListEntry takes the index as well.
        QList<int> under;
        const QList<SimSong> &songs = device->library().songs();
        for (int i = 0; i < songs.size(); ++i) {
            if (songs[i].path.startsWith(folder + u'/'))
                under.append(i);
        }
        Json j;
        j["code"] = state->musicListCode;
        j["message"] = "success";
        j["data"] = Json::array();
        // Generated songs replace the library's for this folder, but the folder itself must still
        // be in the scan list to get this far.
        if (const auto made = state->generatedSongs.constFind(folder); made != state->generatedSongs.cend()) {
            j["total"] = *made;
            // Page 2 of size 50 covers i = 50 to 99, so its first title is "Track 0051". With 120
            // songs, page 3 ends at 119 and page 4 is empty. The cast widens the product before it
            // can overflow an int.
            for (qsizetype i = qsizetype(page - 1) * pageSize; i < *made && i < qsizetype(page) * pageSize; ++i) {
                const QString title = QStringLiteral("Track %1").arg(i + 1, 4, 10, QLatin1Char('0'));
                Json song;
                song["name"] = s(title + QStringLiteral(".flac"));
                song["title"] = s(title);
                song["path"] = s(folder + u'/' + title + QStringLiteral(".flac"));
                song["artist"] = "Sim Ensemble";
                song["album"] = s(folder.section(u'/', -1));
                song["format"] = "FLAC";
                song["duration"] = 180000 + (i % 60) * 1000;
                song["trackId"] = 500000 + i;
                song["isFavorite"] = 0;
                j["data"].push_back(song);
            }
        } else {
            j["total"] = under.size();
            for (qsizetype i = qsizetype(page - 1) * pageSize; i < under.size() && i < qsizetype(page) * pageSize; ++i)
                j["data"].push_back(musicListEntry(songs[under[i]], under[i]));
        }
        HttpAnswer answer = HttpAnswer::json(dump(j));
        answer.headers.append({QByteArray("X-VLM-Request-Id"), r.header("X-VLM-Request-Id")});
        return answer;
    });

    // The older commands ride the /music/command endpoint.
    auto legacy = [state, device](const char *action, bool add) {
        // action is captured as a bare pointer, so it must outlive the handler; the string
        // literals passed below do.
        return [state, device, action, add](const RecordedRequest &r) {
            const QString path = trimSlashes(r.queryValue(QStringLiteral("path")));
            Json j;
            j["code"] = 400;
            j["message"] = "failed";
            j["data"] = false;
            if (path.isEmpty())
                return HttpAnswer::json(dump(j));
            // Recorded before the outcome is known, so deleting an unknown folder is logged too,
            // but a command without a path is not.
            state->legacyCommands.append(QString::fromLatin1(action) + u':' + path);
            SimScan::Folder *folder = state->find(path);
            if (add) {
                // Adding a known folder restarts its scan and keeps its generation, where the
                // second protocol's ADD would refuse it.
                SimScan::Folder &f = folder ? *folder : state->addFolder(path, false);
                f.songCount = songsUnder(device->library(), f.path);
                // The empty request id removes the one left by an earlier command, so
                // scanRequestId disappears from the folder's JSON.
                startScan(*state, f, QString());
            } else if (folder) {
                state->folders.removeIf([&](const SimScan::Folder &f) { return f.path == path; });
                ++state->listRevision;
            } else {
                return HttpAnswer::json(dump(j));
            }
            j["code"] = 200;
            j["message"] = "success";
            j["data"] = true;
            return HttpAnswer::json(dump(j));
        };
    };
    // Progress pushed over the WebSocket while a folder scans, when a script asks for it.
    auto *pusher = new QTimer(&sim);
    // onScanStarted is stored inside the state, so a shared pointer captured there would keep the
    // state alive forever.
    std::weak_ptr<SimScan> weak = state;
    auto lastEvent = std::make_shared<QHash<QString, QString>>();
    QObject::connect(pusher, &QTimer::timeout, &sim, [weak, device, pusher, lastEvent] {
        const std::shared_ptr<SimScan> scan = weak.lock();
        // Setting the interval to 0 during a scan stops the pushes at the next tick; a new
        // positive interval is picked up when the next scan starts.
        if (!scan || scan->pushIntervalMs <= 0) {
            pusher->stop();
            return;
        }
        bool anyRunning = false;
        for (SimScan::Folder &f : scan->folders) {
            if (!f.clock.isValid() || f.endAnnounced)
                continue;
            // Read before the event is built: if the scan ends in between, the folder still counts
            // as running and gets another event next tick. An event marked as the last one
            // therefore does show the end.
            const bool running = f.scanning(scan->scanDurationMs) && !f.failed;
            const QString event = QString::fromStdString(scan->progressEvent(f).dump());
            device->broadcast(event);
            scan->pushedEvents.append(event);
            // Three ticks with events e1, e2 and e3 send e1, e2, e1, e3, e2, so the last message
            // is an outdated one. The previous event also survives into the folder's next scan.
            if (scan->pushStale && lastEvent->contains(f.path)) {
                device->broadcast(lastEvent->value(f.path));
                scan->pushedEvents.append(lastEvent->value(f.path));
            }
            lastEvent->insert(f.path, event);
            if (!running)
                f.endAnnounced = true;
            anyRunning = anyRunning || running;
        }
        if (!anyRunning)
            pusher->stop();
    });
    // Starting an already active timer restarts its interval, so a second scan delays the next
    // push for folders already running.
    state->onScanStarted = [weak, pusher] {
        const std::shared_ptr<SimScan> scan = weak.lock();
        if (scan && scan->pushIntervalMs > 0) {
            pusher->setInterval(scan->pushIntervalMs);
            pusher->start();
        }
    };
    sim.playback().otherCommandActions.insert(QStringLiteral("scan_folder"), legacy("scan_folder", true));
    sim.playback().otherCommandActions.insert(QStringLiteral("scan_del_folder"), legacy("scan_del_folder", false));
    return state;
}

} // namespace devicesim
