/*
 * Answers a simulated player's HTTP requests for lyrics, karaoke and the music encyclopedia.
 * installLyricsRoutes() registers one handler per path; the handlers read and change a shared
 * SimLyrics, which is also returned so that its holder can set switches, queue answers and read
 * counters. A typical handler turns the query or body into JSON, checks "ip", lets a queued answer
 * step in, and otherwise builds a reply from the state or the library. The order of these steps
 * differs between routes and decides which requests use up a script or change state. Lyric texts,
 * NDJSON events and chunk sizes are computed by fixed rules, so equal input gives equal bytes.
 */
#include "sim_lyrics_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

// Nests the payload under "data", unlike flat(), which spreads its fields over the top level.
// Without a third argument "data" is sent as null; the refusals below pass false instead.
HttpAnswer reply(int code, const char *message, Json data = nullptr)
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return HttpAnswer::json(dump(j));
}

// Whatever is not a JSON object becomes an empty one, so a broken body fails the later field
// checks as missing fields. It also keeps value() usable, since that throws on a non-object.
Json parseBody(const RecordedRequest &r)
{
    Json j = parseJsonOrDiscarded(r.body.toStdString());
    return j.is_object() ? j : Json::object();
}

// Absent and null both give an empty text, so callers test only isEmpty(). Other types come back
// as their JSON spelling: 5 gives "5" and true gives "true".
QString field(const Json &j, const char *key)
{
    if (!j.contains(key) || j.at(key).is_null())
        return QString();
    if (j.at(key).is_string())
        return QString::fromStdString(j.at(key).get<std::string>());
    return QString::fromStdString(j.at(key).dump());
}

// The query of a GET, as a map of texts.
Json queryMap(const RecordedRequest &r)
{
    // All values are strings here, so flags and numbers must be compared as text. When a key is
    // repeated, the last one wins.
    Json j = Json::object();
    for (const auto &[key, value] : r.query.queryItems(QUrl::FullyDecoded))
        j[s(key)] = s(value);
    return j;
}

// A track inside an image file is named by its path plus "#track=N".
QString plainPath(const QString &path)
{
    // Anchored at the end and digits only: "/a/disc.flac#track=3" becomes "/a/disc.flac", while a
    // "#track=" in the middle of a name stays.
    static const QRegularExpression mark(QStringLiteral("#track=[0-9]+$"));
    QString out = path;
    out.remove(mark);
    return out;
}

// Two passes, so that a path match anywhere in the library beats a title match that comes earlier
// in it. Both compare exactly, and the empty checks keep a request without a path or title from
// matching a song whose own field is empty. Returns null when neither pass matches.
const SimSong *findSong(const SimLibrary &library, const Json &params)
{
    const QString path = plainPath(field(params, "music_path"));
    const QString title = field(params, "title");
    for (const SimSong &song : library.songs()) {
        if (!path.isEmpty() && song.path == path)
            return &song;
    }
    for (const SimSong &song : library.songs()) {
        if (!title.isEmpty() && song.title == title)
            return &song;
    }
    return nullptr;
}

// The lookup's wire form: one flat object, the LRC text under "lyrics".
Json lyricsV2Body(const SimLyrics &state, const SimLibrary &library, const Json &params)
{
    // extraLyrics is keyed without the track mark, so the mark must be removed before the lookup.
    const QString path = plainPath(field(params, "music_path"));
    Json j;
    const auto extra = state.extraLyrics.constFind(path);
    // Extra lyrics win over the library, which is searched only when there are none. Past the 404
    // branch, a null song therefore means that extra is valid to dereference, and the code below
    // relies on that.
    const SimSong *song = extra == state.extraLyrics.constEnd() ? findSong(library, params) : nullptr;
    if (extra == state.extraLyrics.constEnd() && !song) {
        j["code"] = 404;
        j["message"] = "no lyrics found";
        j["hasData"] = false;
        j["lyrics"] = "";
        j["status"] = "not_found";
        return j;
    }
    const QString source = song ? QStringLiteral("local") : extra->fetchSource;
    j["code"] = 0;
    j["message"] = "success";
    j["hasData"] = true;
    j["lyrics"] = s(song ? SimLyrics::lrcFor(*song) : extra->lrc);
    j["status"] = "ready";
    j["fetchSource"] = s(source);
    // The source is sent under both spellings of the key.
    j["fetch_source"] = s(source);
    // Only "ai" differs between the two: fetchSource "ai" gives originSource "web", while "local"
    // and "network" are repeated as they are.
    j["originSource"] = s(source == QLatin1String("ai") ? QStringLiteral("web") : source);
    return j;
}

// The next scripted answer for this path, if any is queued.
std::optional<Json> takeScripted(SimLyrics &state, const Json &params)
{
    // The queue of this very path goes first, then the one under the empty key that serves any
    // path. A drained queue counts as absent. The result can be a JSON null, which is a real entry
    // and not the same as nullopt.
    for (const QString &key : {plainPath(field(params, "music_path")), QString()}) {
        auto it = state.lyricScripts.find(key);
        if (it != state.lyricScripts.end() && !it->isEmpty())
            return it->takeFirst();
    }
    return std::nullopt;
}

// Wraps an answer so that it is sent after the delay without blocking the handler. With zero or a
// negative delay the answer goes back unchanged.
HttpAnswer later(HttpAnswer answer, int delayMs)
{
    if (delayMs <= 0)
        return answer;
    HttpAnswer deferred;
    // Answer and responder are captured by value because the timer fires after this function has
    // returned.
    deferred.deferred = [answer, delayMs](HttpAnswer::Responder respond) {
        QTimer::singleShot(delayMs, [answer, respond] { respond(answer); });
    };
    return deferred;
}

bool hasIp(const Json &params) { return !field(params, "ip").isEmpty(); }

// The next scripted reply of a route, if one is queued.
std::optional<HttpAnswer> scriptedReply(SimLyrics &state, const QString &path)
{
    // Takes the entry off the queue, so a request consumes at most one. Where a handler calls this
    // matters: checks placed before it leave the queue alone when they refuse, and state changes
    // placed after it do not happen for a scripted reply.
    auto it = state.replyScripts.find(path);
    if (it == state.replyScripts.end() || it->isEmpty())
        return std::nullopt;
    const Json next = it->takeFirst();
    return HttpAnswer::json(next.is_null() ? QByteArray() : dump(next));
}

// A flat reply: code, message and the given fields at the top level.
HttpAnswer flat(int code, const char *message, Json fields = Json::object())
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    // Runs after code and message are set, so a field with one of those names would replace it.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        j[it.key()] = it.value();
    return HttpAnswer::json(dump(j));
}

HttpAnswer missingIp() { return reply(400, "ip is required", false); }

// Lists at most five songs whose title or artist contains the wanted text, in library order. The
// ai flag changes the id prefix and labels, not which songs match.
Json candidates(const SimLibrary &library, const Json &params, bool ai)
{
    Json list = Json::array();
    const QString title = field(params, "title");
    const QString artist = field(params, "artist");
    int n = 0;
    for (const SimSong &song : library.songs()) {
        // An empty search text is contained in every string, so it is ruled out first; a request
        // with neither title nor artist lists nothing.
        if ((!title.isEmpty() && song.title.contains(title, Qt::CaseInsensitive))
            || (!artist.isEmpty() && song.artist.contains(artist, Qt::CaseInsensitive))) {
            Json c;
            c["candidateId"] = s(QString::fromLatin1(ai ? "ai-" : "cand-") + QString::number(song.id));
            c["title"] = s(song.title);
            c["artist"] = s(song.artist);
            c["album"] = s(song.album);
            c["sourceType"] = ai ? "ai" : "network";
            // Network candidates alternate by position: the 1st, 3rd and 5th are synced with an
            // empty label, the 2nd and 4th are static. AI candidates all count as synced.
            c["sourceLabel"] = ai ? "AI" : (n % 2 ? "静态" : "");
            c["lyricType"] = ai ? "ai" : (n % 2 ? "static" : "synced");
            // The first network candidate has no description, which gives clients an empty one to
            // show. The others read like "Album · 215s" for a song of 215000 ms.
            c["description"] = n == 0 && !ai ? "" : s(song.album + QStringLiteral(" · ") + QString::number(song.durationMs / 1000) + u's');
            c["isSynced"] = ai || n % 2 == 0;
            c["isAiGenerated"] = ai;
            c["lrcText"] = s(SimLyrics::lrcFor(song));
            list.push_back(c);
            if (++n == 5)
                break;
        }
    }
    return list;
}

QString karaokeKey(const QString &package, const QString &songId) { return package + u'|' + songId; }

// Builds the answer shared by the read route and both setters, so a setter must change the state
// before calling it.
Json karaokeState(const SimLyrics &state, const QString &package, const QString &songId)
{
    // Availability depends on the app and on a non-empty song id, not on whether the song has an
    // entry in the karaoke table.
    const bool available = state.karaokePackages.contains(package) && !songId.isEmpty();
    // value() yields a default Karaoke for an unknown song and inserts nothing, so reading a state
    // leaves the table as it was.
    const SimLyrics::Karaoke k = state.karaoke.value(karaokeKey(package, songId));
    Json modes = Json::array();
    for (const QString &mode : available ? k.supportedModes : QStringList{QStringLiteral("original")})
        modes.push_back(s(mode));
    Json j;
    j["code"] = state.karaokeCode;
    j["message"] = state.karaokeCode == 0 ? "success" : "karaoke failed";
    j["sourcePackage"] = s(package);
    // A set karaokeAnswerSongId replaces the requested id in the answer only; the mode and volume
    // are still those of the requested song.
    j["songId"] = s(state.karaokeAnswerSongId.value_or(songId));
    j["availability"] = available ? "available" : "unsupported";
    j["supportedModes"] = modes;
    j["requestedMode"] = s(k.mode);
    j["effectiveMode"] = s(k.mode);
    j["switching"] = k.switching;
    // The volume counts as adjustable only while guide_vocal is the current mode, though the
    // volume itself is reported in any mode.
    j["guideVocalVolumeAdjustable"] = available && k.mode == QLatin1String("guide_vocal");
    j["guideVocalVolume"] = k.guideVocalVolume;
    return j;
}

// Success is code 200 here, where the lyric routes use 0. A null origin leaves "originSource" out
// altogether, as the cached answer does.
Json encyclopediaEntry(const QString &title, const QString &artist, const char *source, const char *origin)
{
    Json j;
    j["code"] = 200;
    j["message"] = "success";
    j["hasData"] = true;
    j["title"] = s(title);
    j["artist"] = s(artist);
    j["content"] = s(SimLyrics::encyclopediaText(title, artist));
    j["fetchSource"] = source;
    if (origin)
        j["originSource"] = origin;
    return j;
}

} // namespace

QString SimLyrics::lrcFor(const SimSong &song)
{
    QString lrc = QStringLiteral("[ti:") + song.title + QStringLiteral("]\n[ar:") + song.artist + QStringLiteral("]\n[al:") + song.album
        + QStringLiteral("]\n");
    // One line for each full 20 seconds, but at least two so that short songs still have a line to
    // move to. A song of 180000 ms gets 9 lines, the last at [02:40.00].
    const int lines = qMax(2, song.durationMs / 20000);
    for (int i = 0; i < lines; ++i) {
        const int ms = i * 20000;
        lrc += QStringLiteral("[%1:%2.00]").arg(ms / 60000, 2, 10, QLatin1Char('0')).arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
        // The first line is the bare title; later ones carry their number counted from 1, so the
        // line at 20 seconds is number 2.
        lrc += i == 0 ? song.title : song.title + QStringLiteral(" 第") + QString::number(i + 1) + QStringLiteral("句");
        lrc += u'\n';
    }
    return lrc;
}

QString SimLyrics::lrcFixture(const QString &name)
{
    if (name == QLatin1String("credits"))
        return QStringLiteral("[ti:Harbour Lights]\n[ar:Mira Vale]\n[au:Ben Ode]\n[co:Chen Lu]\n[by:Anna]\n"
                              "[00:01.00]First light\n[00:04.50]Over the water\n[00:09.00]We sail home\n");
    if (name == QLatin1String("ai"))
        return QStringLiteral("[by:VLM_AI_INFO::generated]\n[00:00.50]Written by the machine\n[00:03.00]Line two\n[00:06.00]Line three\n");
    if (name == QLatin1String("multiTag"))
        return QStringLiteral("[00:20.00]Bridge\n[00:05.00][00:30.00]Chorus\n[00:01.00]Verse\n");
    if (name == QLatin1String("long")) {
        QString lrc = QStringLiteral("[ti:Long Song]\n");
        for (int i = 0; i < 2000; ++i) {
            const int ms = i * 1500;
            // The fraction is in hundredths: i = 1 is 1500 ms and gives [00:01.50]. The last line,
            // i = 1999, is at 2998500 ms and gives [49:58.50].
            lrc += QStringLiteral("[%1:%2.%3]Line %4\n")
                       .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                       .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                       .arg((ms % 1000) / 10, 2, 10, QLatin1Char('0'))
                       .arg(i + 1);
        }
        return lrc;
    }
    // An unknown name gives an empty text, not an error.
    return QString();
}

QString SimLyrics::encyclopediaText(const QString &title, const QString &artist)
{
    // Mixes Chinese and English with curly quotes and a dash, so its UTF-8 has many multi-byte
    // characters for the chunks to cut through. The full stops 。 are what encyclopediaNdjson()
    // splits on.
    return QStringLiteral("《") + title + QStringLiteral("》由") + artist + QStringLiteral("演唱。这首歌的旋律温暖而明亮。")
        + QStringLiteral("歌词讲述了旅途与归来。Critics praised its arrangement — “a quiet anthem”.");
}

QByteArray SimLyrics::encyclopediaNdjson(const QString &title, const QString &artist)
{
    const QString full = encyclopediaText(title, artist);
    const QStringList sentences = full.split(u'。');
    QByteArray out;
    QString soFar;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        // Each delta carries the whole text so far, not just the new sentence. split() removes the
        // 。, so it is put back after every piece but the last. With no 。 in title or artist there
        // are 4 deltas, and the 4th already holds the full text.
        soFar += sentences[i] + (i + 1 < sentences.size() ? QStringLiteral("。") : QString());
        Json event;
        event["event"] = "delta";
        event["content"] = s(soFar);
        event["done"] = false;
        out += dump(event) + '\n';
    }
    // The terminal event repeats the full text and is the only one with done true and the source
    // fields.
    Json last;
    last["event"] = "done";
    last["content"] = s(full);
    last["done"] = true;
    last["fetchSource"] = "ai";
    last["originSource"] = "web";
    out += dump(last) + '\n';
    return out;
}

QList<QByteArray> SimLyrics::unevenChunks(const QByteArray &bytes)
{
    // The sizes repeat after eight pieces and the last piece is whatever remains: 10 bytes become
    // pieces of 7, 1 and 2. Joined in order the pieces give the input again, and an empty input
    // gives an empty list.
    static const int sizes[] = {7, 1, 19, 2, 31, 5, 13, 3};
    QList<QByteArray> out;
    qsizetype at = 0;
    for (int i = 0; at < bytes.size(); ++i) {
        const qsizetype n = qMin<qsizetype>(sizes[i % 8], bytes.size() - at);
        out.append(bytes.mid(at, n));
        at += n;
    }
    return out;
}

std::shared_ptr<SimLyrics> installLyricsRoutes(DeviceSimulator &sim)
{
    // Handlers hold the state by shared pointer, so it lives as long as either they or the caller
    // need it. The simulator is captured as a plain pointer and must outlive any call of these
    // handlers.
    auto state = std::make_shared<SimLyrics>();
    DeviceSimulator *device = &sim;

    sim.route("GET", QStringLiteral("/music/getLyrics/v2/json"), [device, state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        if (!hasIp(params))
            return missingIp();
        // An entry that is JSON null still makes the optional true and turns into an empty body.
        // Scripted and generated lookups both wait lyricDelayMs; the refusal for a missing ip
        // comes at once and uses up no script.
        if (const std::optional<Json> scripted = takeScripted(*state, params))
            return later(HttpAnswer::json(scripted->is_null() ? QByteArray() : dump(*scripted)), state->lyricDelayMs);
        return later(HttpAnswer::json(dump(lyricsV2Body(*state, device->library(), params))), state->lyricDelayMs);
    });
    sim.route("POST", QStringLiteral("/music/searchLyricsByAi/json"), [device, state](const RecordedRequest &r) {
        const Json params = parseBody(r);
        // Taken before the fields are checked, so even an incomplete request consumes a script on
        // this route.
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        // The flag must be the JSON boolean true; the text "true" or the number 1 is refused.
        if (!hasIp(params) || !params.contains("force_web_search") || params.at("force_web_search") != true)
            return reply(400, "ip and force_web_search are required", false);
        // The song only decides between found and not found. The lyrics sent are the same "ai"
        // fixture for each song.
        const SimSong *song = findSong(device->library(), params);
        if (!song)
            return flat(1, "no lyrics found", Json{{"hasData", false}, {"lyrics", ""}});
        return flat(0, "success", Json{{"hasData", true}, {"lyrics", s(SimLyrics::lrcFixture(QStringLiteral("ai")))},
                                        {"fetchSource", "ai"}, {"fetch_source", "ai"}, {"originSource", "web"}});
    });
    sim.route("GET", QStringLiteral("/music/getLyricSettings/json"), [state](const RecordedRequest &r) {
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        if (!hasIp(queryMap(r)))
            return missingIp();
        return flat(0, "success", Json{{"local_enabled", state->localEnabled},
                                       {"network_enabled", state->networkEnabled},
                                       {"ai_enabled", state->aiEnabled},
                                       {"ai_disable_auto_scroll", state->aiDisableAutoScroll}});
    });
    sim.route("POST", QStringLiteral("/music/updateLyricSettings/json"), [state](const RecordedRequest &r) {
        const Json b = parseBody(r);
        // All four flags are checked before anything is written, so a refused request changes none
        // of them, and the get<bool>() calls below cannot meet a missing key or another type.
        for (const char *key : {"local_enabled", "network_enabled", "ai_enabled", "ai_disable_auto_scroll"}) {
            if (!b.contains(key) || !b.at(key).is_boolean())
                return flat(400, "all four flags are required");
        }
        if (!hasIp(b))
            return missingIp();
        // A scripted reply returns before the flags are stored, so the old settings remain even if
        // the script reports success.
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        state->localEnabled = b.at("local_enabled").get<bool>();
        state->networkEnabled = b.at("network_enabled").get<bool>();
        state->aiEnabled = b.at("ai_enabled").get<bool>();
        state->aiDisableAutoScroll = b.at("ai_disable_auto_scroll").get<bool>();
        return flat(0, "success", Json{{"updated", true}});
    });
    sim.route("POST", QStringLiteral("/music/clearAllLyricCache/json"), [state](const RecordedRequest &r) {
        if (!hasIp(parseBody(r)))
            return missingIp();
        // Counted before the script is looked at, so a call answered with a scripted failure is
        // counted too.
        ++state->cacheClears;
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        return flat(0, "success", Json{{"cleared", true}});
    });
    sim.route("POST", QStringLiteral("/music/clearCurrentLyricCache/json"), [state](const RecordedRequest &r) {
        const Json b = parseBody(r);
        if (!hasIp(b))
            return missingIp();
        // The path is recorded as the client sent it, track mark included, and also when a
        // scripted reply follows. A request without a path adds an empty entry.
        state->clearedPaths.append(field(b, "music_path"));
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        return flat(0, "success", Json{{"cleared", true}});
    });
    sim.route("GET", QStringLiteral("/music/getManualLyricSearchSeed/json"), [device, state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        if (!hasIp(params))
            return missingIp();
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        const SimSong *song = findSong(device->library(), params);
        // A library song supplies its own title and artist; otherwise the request's values are
        // echoed. The keyword joins both, and trimming drops the stray space when one is empty.
        const QString title = song ? song->title : field(params, "title");
        const QString artist = song ? song->artist : field(params, "artist");
        return flat(0, "success", Json{{"title", s(title)}, {"artist", s(artist)},
                                       {"keyword", s(QString(title + u' ' + artist).trimmed())}, {"supportsSyncSongInfo", song != nullptr}});
    });
    sim.route("GET", QStringLiteral("/music/searchManualLyricCandidates/json"), [device, state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        if (!hasIp(params))
            return missingIp();
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        // No match is still a success here, with an empty list.
        return flat(0, "success", Json{{"candidates", candidates(device->library(), params, false)}});
    });
    sim.route("POST", QStringLiteral("/music/searchManualLyricsByAi/json"), [device, state](const RecordedRequest &r) {
        const Json b = parseBody(r);
        if (!hasIp(b))
            return missingIp();
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        const Json found = candidates(device->library(), b, true);
        if (!found.empty())
            return flat(0, "success", Json{{"candidates", found}});
        // Nothing in the library: the player writes lyrics of its own.
        return flat(0, "success", Json{{"hasData", true}, {"title", b.value("title", "")}, {"artist", b.value("artist", "")},
                                       {"lyrics", s(SimLyrics::lrcFixture(QStringLiteral("ai")))}});
    });
    sim.route("POST", QStringLiteral("/music/applyManualLyricCandidate/json"), [state](const RecordedRequest &r) {
        const Json b = parseBody(r);
        if (!hasIp(b) || field(b, "candidate_id").isEmpty() || field(b, "music_path").isEmpty())
            return flat(400, "ip, music_path and candidate_id are required", Json{{"applied", false}});
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        // Reached only without a scripted reply, so a scripted refusal records nothing. The key
        // keeps its track mark, and a second choice for the same path replaces the first.
        state->appliedCandidates.insert(field(b, "music_path"), field(b, "candidate_id"));
        return flat(0, "success", Json{{"applied", true}});
    });
    sim.route("GET", QStringLiteral("/music/getKaraokeState/json"), [state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        if (!hasIp(params))
            return missingIp();
        // This route takes nothing from replyScripts; its failures and delays come from the
        // karaoke fields of the state. Refused requests are not counted.
        ++state->karaokeStateReads;
        return later(HttpAnswer::json(dump(karaokeState(*state, field(params, "source_package"), field(params, "song_id")))),
                     state->karaokeDelayMs);
    });
    sim.route("POST", QStringLiteral("/music/setKaraokeMode/json"), [state](const RecordedRequest &r) {
        const Json b = parseBody(r);
        const QString package = field(b, "source_package");
        const QString songId = field(b, "song_id");
        const QString mode = field(b, "mode");
        if (!hasIp(b))
            return missingIp();
        if (!state->karaokePackages.contains(package) || songId.isEmpty())
            return reply(409, "karaoke is not available for this song", false);
        if (mode != QLatin1String("original") && mode != QLatin1String("guide_vocal") && mode != QLatin1String("instrumental"))
            return reply(400, "unknown karaoke mode", false);
        // operator[] creates a default entry when the song has none, so the mode can be stored
        // through the reference. The entry must stay in place until the last use of k.
        SimLyrics::Karaoke &k = state->karaoke[karaokeKey(package, songId)];
        if (!k.supportedModes.contains(mode))
            return reply(409, "mode is not supported for this song", false);
        // With a failing karaokeCode the stored mode stays, and the answer below carries the
        // failure code together with the old mode.
        if (state->karaokeCode == 0)
            k.mode = mode;
        return later(HttpAnswer::json(dump(karaokeState(*state, package, songId))), state->karaokeDelayMs);
    });
    sim.route("POST", QStringLiteral("/music/setKaraokeGuideVocalVolume/json"), [state](const RecordedRequest &r) {
        const Json b = parseBody(r);
        const QString package = field(b, "source_package");
        const QString songId = field(b, "song_id");
        if (!hasIp(b))
            return missingIp();
        if (!b.contains("guide_vocal_volume") || !b.at("guide_vocal_volume").is_number())
            return reply(400, "guide_vocal_volume is required", false);
        const double volume = b.at("guide_vocal_volume").get<double>();
        // The small tolerance keeps rounding in a client's 0.1 or 0.8 from being refused, while
        // 0.81 still is. The range is checked before availability, so a bad volume gives 400 even
        // for an app without karaoke.
        if (volume < 0.1 - 1e-9 || volume > 0.8 + 1e-9)
            return reply(400, "guide_vocal_volume is 0.1 to 0.8", false);
        if (!state->karaokePackages.contains(package) || songId.isEmpty())
            return reply(409, "karaoke is not available for this song", false);
        if (state->karaokeCode == 0)
            state->karaoke[karaokeKey(package, songId)].guideVocalVolume = volume;
        return later(HttpAnswer::json(dump(karaokeState(*state, package, songId))), state->karaokeDelayMs);
    });

    sim.route("GET", QStringLiteral("/music/getEncyclopedia/json"), [state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        if (!hasIp(params))
            return missingIp();
        if (field(params, "title").isEmpty() && field(params, "artist").isEmpty())
            return reply(400, "title or artist is required", false);
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        // The title must equal a listed one exactly; the artist plays no part.
        if (state->encyclopediaMissing.contains(field(params, "title")))
            return flat(404, "encyclopedia not cached", Json{{"hasData", false}, {"content", ""}});
        return HttpAnswer::json(dump(encyclopediaEntry(field(params, "title"), field(params, "artist"), "cache", nullptr)));
    });
    sim.route("POST", QStringLiteral("/music/searchEncyclopediaByAi/json"), [](const RecordedRequest &r) {
        // The parameters of this POST come from the URL query, not from the body.
        const Json params = queryMap(r);
        if (!hasIp(params))
            return missingIp();
        return HttpAnswer::json(dump(encyclopediaEntry(field(params, "title"), field(params, "artist"), "ai", "web")));
    });
    sim.route("POST", QStringLiteral("/music/searchEncyclopediaByAi/stream"), [state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        if (state->streamScript) {
            // Copied and not taken, so the script serves each request until it is reset. It comes
            // before the ip and support checks, and its onAbandoned is replaced by the counter
            // below.
            HttpAnswer scripted = *state->streamScript;
            // A weak pointer lets an answer outlive the state: the callback then finds nothing to
            // count and does not keep the state alive.
            scripted.onAbandoned = [weak = std::weak_ptr<SimLyrics>(state)] {
                if (const auto alive = weak.lock())
                    ++alive->abandonedStreams;
            };
            return scripted;
        }
        if (!state->encyclopediaStreamSupported) {
            return HttpAnswer::json(R"({"code":404,"message":"Unknown request path: /music/searchEncyclopediaByAi/stream"})");
        }
        if (!hasIp(params))
            return missingIp();
        QByteArray ndjson = SimLyrics::encyclopediaNdjson(field(params, "title"), field(params, "artist"));
        HttpAnswer answer;
        answer.contentType = "application/x-ndjson; charset=utf-8";
        // The search starts before the final newline and so finds the one that ends the previous
        // line. With 100 bytes and that newline at 59, the last line starts at 60 and the text is
        // cut to 80 bytes. This must happen before the text is split into chunks.
        if (state->cutEncyclopediaStream) {
            // Hang up halfway through the terminal line.
            const qsizetype lastStart = ndjson.lastIndexOf('\n', ndjson.size() - 2) + 1;
            ndjson.truncate(lastStart + (ndjson.size() - lastStart) / 2);
            answer.cutStream = true;
        }
        answer.chunks = SimLyrics::unevenChunks(ndjson);
        answer.chunkDelayMs = state->streamChunkDelayMs;
        answer.onAbandoned = [weak = std::weak_ptr<SimLyrics>(state)] {
            if (const auto alive = weak.lock())
                ++alive->abandonedStreams;
        };
        return answer;
    });
    sim.route("GET", QStringLiteral("/music/getAiEncyclopediaSettings/json"), [state](const RecordedRequest &r) {
        if (!hasIp(queryMap(r)))
            return missingIp();
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        return flat(0, "success", Json{{"auto_parse_enabled", state->aiAutoParseEnabled}});
    });
    sim.route("POST", QStringLiteral("/music/updateAiEncyclopediaSettings/json"), [state](const RecordedRequest &r) {
        const Json params = queryMap(r);
        // Query values are text, so the flag is compared with the words "true" and "false";
        // anything else, such as "1", is refused and the setting stays.
        const QString flag = field(params, "auto_parse_enabled");
        if (!hasIp(params) || (flag != QLatin1String("true") && flag != QLatin1String("false")))
            return flat(400, "ip and auto_parse_enabled are required");
        if (const auto scripted = scriptedReply(*state, r.path))
            return *scripted;
        state->aiAutoParseEnabled = flag == QLatin1String("true");
        return flat(0, "success", Json{{"auto_parse_enabled", state->aiAutoParseEnabled}});
    });
    return state;
}

} // namespace devicesim
