#include "sim_music_routes.h"

#include "sim_scan_routes.h"

#include "device_simulator.h"
#include "sim_cover_art.h"
#include "sim_library_routes.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <memory>
#include <optional>

namespace devicesim {

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

QByteArray dump(const nlohmann::ordered_json &j)
{
    return QByteArray::fromStdString(j.dump());
}

int intQuery(const RecordedRequest &r, const QString &key, int fallback)
{
    bool ok = false;
    const int v = r.queryValue(key).toInt(&ok);
    return ok ? v : fallback;
}

// The player never sends more than this many songs in one list reply.
constexpr int kMaxPageSize = 200;

// The song order of a sort type: names (titles) either way, or the time each song was added;
// any other value keeps the order the songs were added in.
QList<int> sortedOrder(const QList<SimSong> &songs, const QString &sortType)
{
    QList<int> order(songs.size());
    for (int i = 0; i < songs.size(); ++i)
        order[i] = i;
    if (sortType == QLatin1String("NAME_ASC") || sortType == QLatin1String("NAME_DESC")) {
        const bool desc = sortType == QLatin1String("NAME_DESC");
        std::stable_sort(order.begin(), order.end(), [&songs, desc](int a, int b) {
            const int c = QString::compare(songs[a].title, songs[b].title, Qt::CaseInsensitive);
            return desc ? c > 0 : c < 0;
        });
    } else if (sortType == QLatin1String("CREATED_DESC")) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}

} // namespace

// A page the variants fail: the body starts and the device hangs up inside it.
std::optional<HttpAnswer> failedPage(SimLibraryState &state, int page)
{
    SimLibraryVariants &v = state.variants;
    if (!v.failPage || *v.failPage != page || v.failPageTimes == 0)
        return std::nullopt;
    if (v.failPageTimes > 0)
        --v.failPageTimes;
    HttpAnswer answer;
    answer.chunks = {QByteArrayLiteral("{\"code\":1,\"message\":\"success\",\"data\":[")};
    answer.cutStream = true;
    return answer;
}

namespace {

// A song entry with the changes the app made on the player.
nlohmann::ordered_json listedEntry(const SimLibraryState &state, const SimSong &song, int index)
{
    nlohmann::ordered_json e = musicListEntry(song, index);
    if (!state.songFavouriteChanges.isEmpty()) {
        const QString path = QString::fromStdString(e.value("path", std::string()));
        if (auto it = state.songFavouriteChanges.constFind(path); it != state.songFavouriteChanges.cend())
            e["isFavorite"] = it.value() ? 1 : 0;
    }
    return e;
}

bool isRemoved(const SimLibraryState &state, const SimSong &song, int index)
{
    if (state.removedSongs.isEmpty())
        return false;
    const QString listed = song.isCueTrack || song.isIsoTrack ? song.path + QStringLiteral("#track") + QString::number(index % 10 + 1) : song.path;
    return state.removedSongs.contains(listed);
}

// The envelope of a whole list: "total" as the variants write it.
nlohmann::ordered_json listEnvelope(const SimLibraryState &state, nlohmann::ordered_json data, qint64 total)
{
    nlohmann::ordered_json j{{"code", 1}, {"message", "success"}, {"data", std::move(data)}};
    if (!state.variants.omitTotal)
        j["total"] = total;
    return j;
}

} // namespace

nlohmann::ordered_json musicListEntry(const SimSong &song, int index)
{
    nlohmann::ordered_json j;
    j["id"] = song.id;
    j["music_id"] = "m" + std::to_string(song.id);
    j["created_at"] = s(QDateTime::fromSecsSinceEpoch(song.createdAt, Qt::UTC).toString(Qt::ISODate));
    j["updated_at"] = j["created_at"];
    j["album"] = s(song.album);
    j["artist"] = s(song.artist);
    j["bit_depth"] = song.format == QLatin1String("mp3") ? 16 : 24;
    j["bit_rate"] = song.format == QLatin1String("mp3") ? 320 : 2304;
    j["channels"] = 2;
    j["coverArt"] = s(song.cover);
    j["duration"] = song.durationMs;
    j["format"] = s(song.format);
    j["genre"] = s(song.genre);
    j["isFavorite"] = song.id % 7 == 0 ? 1 : 0;
    j["is_artist_followed"] = 0;
    j["last_modified"] = song.createdAt * 1000;
    j["add_play"] = 0;
    j["addalbum"] = 0;
    const bool segment = song.isCueTrack || song.isIsoTrack;
    j["name"] = s(segment ? song.title : QFileInfo(song.path).fileName());
    j["path"] = s(segment ? song.path + QStringLiteral("#track") + QString::number(index % 10 + 1) : song.path);
    j["release_year"] = 2000 + song.id % 24;
    j["sample_rate"] = song.format == QLatin1String("dsf") ? 2822400 : 96000;
    j["size"] = qint64(song.durationMs) * 500;
    j["title"] = s(song.title);
    j["singerPhoto"] = "/singer/" + std::to_string(qHash(song.artist) % 1000) + ".jpg";
    if (segment) {
        j["isCue"] = song.isCueTrack ? "1" : "0";
        j["trackId"] = index % 10 + 1;
        j["startOffset"] = song.startOffsetMs;
        j["endOffset"] = song.endOffsetMs;
    }
    return j;
}

namespace {

// One cursor page of the scripted history; the cursor is the offset as text.
HttpAnswer recentHistoryPage(DeviceSimulator &sim, SimLibraryState &state, const RecordedRequest &r, int limit)
{
    SimRecentHistory &h = *state.recentHistory;
    const QString cursor = r.queryValue(QStringLiteral("cursor"));
    const int offset = cursor.isEmpty() ? 0 : std::max(0, cursor.mid(1).toInt());
    nlohmann::ordered_json j;
    if (h.failOffset && *h.failOffset == offset && h.failTimes != 0) {
        if (h.failTimes > 0)
            --h.failTimes;
        return HttpAnswer::json(R"({"code":0,"message":"history is busy"})");
    }
    j["code"] = 1;
    j["message"] = "success";
    j["contractVersion"] = h.contract == 1 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(h.contract);
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    const int from = h.contract == 1 ? 0 : offset;
    const int count = h.contract == 1 ? h.records : std::min(limit, std::max(0, h.records - from));
    if (h.repeatAcrossPages && from > 0 && h.contract != 1)
        data.push_back(recentHistoryEntry(sim, h, from - 1));
    for (int i = from; i < from + count; ++i) {
        nlohmann::ordered_json e = recentHistoryEntry(sim, h, i);
        if (state.removedRecentRecords.contains(e.value("recordId", qint64(0))))
            continue;
        data.push_back(std::move(e));
    }
    j["data"] = std::move(data);
    const bool more = h.contract != 1 && from + count < h.records;
    j["hasMore"] = more;
    // A stuck cursor names the page's own cursor again.
    j["nextCursor"] = more ? nlohmann::ordered_json(h.stuckCursor && !cursor.isEmpty() ? s(cursor) : s(QStringLiteral("o%1").arg(from + count)))
                           : nlohmann::ordered_json(nullptr);
    return HttpAnswer::json(dump(j));
}

} // namespace

nlohmann::ordered_json recentHistoryEntry(DeviceSimulator &sim, const SimRecentHistory &h, int i)
{
    const QList<SimSong> &songs = sim.library().songs();
    nlohmann::ordered_json e = songs.isEmpty() ? nlohmann::ordered_json::object() : musicListEntry(songs[i % songs.size()], i % int(songs.size()));
    const int origin = h.mixedOrigins ? i % 5 : 0;
    static const char *hosts[] = {"", "com.velmora.vlmcloudmusic/netease", "com.velmora.kugouhifi/kugou", "com.velmora.vlmapplemusic/apple_music",
                                  "com.example.radio/radio"};
    static const char *names[] = {"", "NetEase", "Kugou", "Apple Music", "Radio"};
    if (origin > 0) {
        e["path"] = std::string("vlmmedia://") + hosts[origin] + "/song/" + std::to_string(7000 + i);
        e["title"] = std::string(names[origin]) + " song " + std::to_string(i + 1);
        e["album"] = std::string(names[origin]) + " album";
    }
    if (h.blankPathEvery > 0 && (i + 1) % h.blankPathEvery == 0)
        e["path"] = "";
    if (h.contract != 1) {
        e["recordId"] = 200000 + i;
        e["lastPlayTime"] = 1800000000000LL - qint64(i) * 60000;
    } else {
        e.erase("recordId");
    }
    return e;
}

bool isRecentHistoryRecord(const SimRecentHistory &h, qint64 recordId)
{
    return recordId >= 200000 && recordId < 200000 + h.records;
}

void installMusicRoutes(DeviceSimulator &sim)
{
    DeviceSimulator *device = &sim;
    // Sorting a large library takes a while: the order is kept per library and sort type.
    struct SortCache {
        int generation = -1;
        QHash<QString, QList<int>> orders;
        // Each song's entry as sent, made once per library: a big library pages fast.
        std::vector<std::string> entryTexts;
    };
    auto sortCache = std::make_shared<SortCache>();
    sim.route("GET", QStringLiteral("/music/music_list"), [device, sortCache](const RecordedRequest &r) {
        const int page = std::max(0, intQuery(r, QStringLiteral("page"), 0));
        const int pageSize = std::clamp(intQuery(r, QStringLiteral("pageSize"), 50), 1, kMaxPageSize);
        SimLibraryState &state = device->libraryState();
        if (std::optional<HttpAnswer> failed = failedPage(state, page))
            return *failed;
        const QList<SimSong> &songs = device->library().songs();
        const QString sortType = r.queryValue(QStringLiteral("sortType"));
        if (sortCache->generation != device->library().generation()) {
            sortCache->generation = device->library().generation();
            sortCache->orders.clear();
            sortCache->entryTexts.clear();
        }
        auto cached = sortCache->orders.find(sortType);
        if (cached == sortCache->orders.end())
            cached = sortCache->orders.insert(sortType, sortedOrder(songs, sortType));
        QList<int> order = cached.value();
        if (!state.removedSongs.isEmpty())
            order.removeIf([&](int i) { return isRemoved(state, songs[i], i); });
        const qint64 from = qint64(page) * pageSize;
        const qint64 to = std::min<qint64>(from + pageSize, order.size());
        // Without changes made on the player, the entries come from their cached text; the
        // bytes are those the whole document would give.
        if (state.songFavouriteChanges.isEmpty()) {
            sortCache->entryTexts.resize(size_t(songs.size()));
            std::string body = "{\"code\":1,\"message\":\"success\",\"data\":[";
            for (qint64 i = from; i < to; ++i) {
                const int index = order[int(i)];
                std::string &text = sortCache->entryTexts[size_t(index)];
                if (text.empty())
                    text = musicListEntry(songs[index], index).dump();
                if (i > from)
                    body += ',';
                body += text;
            }
            nlohmann::ordered_json tail;
            tail["sn"] = s(device->config().sn);
            tail["update"] = false;
            tail["dataVersion"] = 1;
            tail["sortType"] = sortType.isEmpty() ? nlohmann::ordered_json("CREATED_ASC") : nlohmann::ordered_json(s(sortType));
            const std::string rest = tail.dump();
            body += "],";
            body.append(rest, 1, std::string::npos);
            return HttpAnswer::json(QByteArray::fromStdString(body));
        }
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (qint64 i = from; i < to; ++i)
            data.push_back(listedEntry(state, songs[order[int(i)]], order[int(i)]));
        nlohmann::ordered_json j;
        j["code"] = 1;
        j["message"] = "success";
        j["data"] = std::move(data);
        j["sn"] = s(device->config().sn);
        j["update"] = false;
        j["dataVersion"] = 1;
        // Without a sort type the player lists in the order it added the songs, and says so.
        j["sortType"] = sortType.isEmpty() ? nlohmann::ordered_json("CREATED_ASC") : nlohmann::ordered_json(s(sortType));
        return HttpAnswer::json(dump(j));
    });

    // Played most recently first: the player's history is the last songs of the library, unless
    // the library state holds a history of its own (the demo's).
    auto recentPlayed = [device](int limit) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        const QList<SimSong> &songs = device->library().songs();
        const SimLibraryState &state = device->libraryState();
        if (state.recentPlayed) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            for (const int i : *state.recentPlayed) {
                if (i < 0 || i >= songs.size() || int(list.size()) >= limit
                    || state.removedRecentRecords.contains(100000 + songs[i].id))
                    continue;
                nlohmann::ordered_json e = musicListEntry(songs[i], i);
                e["recordId"] = 100000 + songs[i].id;
                list.push_back(e);
            }
            for (const auto &[place, record] : state.recentStreaming) {
                if (int(list.size()) >= limit || state.removedRecentRecords.contains(record.value("recordId", qint64(0))))
                    continue;
                list.insert(list.begin() + qBound(0, place, int(list.size())), record);
            }
            for (int i = 0; i < int(list.size()); ++i)
                list[i]["lastPlayTime"] = now - qint64(i + 1) * state.recentSpacingMs;
            return list;
        }
        for (int i = int(songs.size()) - 1; i >= 0 && int(list.size()) < limit; --i) {
            nlohmann::ordered_json e = musicListEntry(songs[i], i);
            e["recordId"] = 100000 + songs[i].id;
            e["lastPlayTime"] = 1800000000000LL - qint64(list.size()) * 60000;
            list.push_back(e);
        }
        return list;
    };
    auto favourites = [device](int limit) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        const QList<SimSong> &songs = device->library().songs();
        for (int i = 0; i < songs.size() && int(list.size()) < limit; ++i)
            if (songs[i].id % 7 == 0)
                list.push_back(musicListEntry(songs[i], i));
        return list;
    };
    // The artists of the favourite songs, in library order, each with its number of favourites.
    auto favouriteArtists = [device](int limit) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        const QStringList artists = device->library().artists();
        const QList<SimSong> &songs = device->library().songs();
        for (int i = 0; i < artists.size() && int(list.size()) < limit; ++i) {
            int favourites = 0;
            for (const SimSong &song : songs)
                favourites += song.id % 7 == 0 && song.artist == artists[i] ? 1 : 0;
            if (favourites > 0)
                list.push_back({{"artist", s(artists[i])}, {"singerPhoto", "/singer/" + std::to_string(i + 1) + ".jpg"},
                                {"songNum", favourites}});
        }
        return list;
    };

    sim.route("GET", QStringLiteral("/music/home_summary"), [device, recentPlayed, favourites, favouriteArtists](const RecordedRequest &r) {
        if (!device->config().features.contains(QStringLiteral("httpMusicHomeSummaryV1")))
            return HttpAnswer::json(R"({"code":404,"message":"unknown request path: /music/home_summary"})", 404);
        const int limit = std::clamp(intQuery(r, QStringLiteral("limit"), 10), 1, 20);
        // A scripted history (mixed origins among them) is what the summary lists first too.
        nlohmann::ordered_json recent = nlohmann::ordered_json::array();
        if (const SimLibraryState &state = device->libraryState(); state.recentHistory) {
            for (int i = 0; i < std::min(limit, state.recentHistory->records); ++i)
                recent.push_back(recentHistoryEntry(*device, *state.recentHistory, i));
        } else {
            recent = recentPlayed(limit);
        }
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        j["data"] = {{"recentPlayed", recent}, {"recentCollected", favourites(limit)},
                     {"favoriteArtists", favouriteArtists(limit)}};
        j["meta"] = {{"requestId", s(QString::fromUtf8(r.header("X-VLM-Request-Id")))}, {"providerElapsedMs", 7}};
        return HttpAnswer::json(dump(j));
    });
    sim.route("GET", QStringLiteral("/music/recently_played"), [device, recentPlayed](const RecordedRequest &r) {
        const int limit = std::clamp(intQuery(r, QStringLiteral("limit"), 20), 1, 100);
        SimLibraryState &state = device->libraryState();
        if (state.recentHistory)
            return recentHistoryPage(*device, state, r, limit);
        nlohmann::ordered_json j;
        j["code"] = 1;
        j["message"] = "success";
        j["contractVersion"] = 2;
        j["data"] = recentPlayed(limit);
        j["hasMore"] = false;
        j["nextCursor"] = nullptr;
        return HttpAnswer::json(dump(j));
    });
    sim.route("GET", QStringLiteral("/music/recently_collected"), [favourites](const RecordedRequest &r) {
        const int pageSize = std::clamp(intQuery(r, QStringLiteral("pageSize"), 20), 1, kMaxPageSize);
        nlohmann::ordered_json all = favourites(1 << 30);
        // An artist asks for that artist's favourites only.
        if (const QString artist = r.queryValue(QStringLiteral("artist")).trimmed(); !artist.isEmpty()) {
            nlohmann::ordered_json mine = nlohmann::ordered_json::array();
            for (const auto &entry : all)
                if (QString::fromStdString(entry.value("artist", std::string())).trimmed() == artist)
                    mine.push_back(entry);
            all = std::move(mine);
        }
        const int page = std::max(0, intQuery(r, QStringLiteral("page"), 0));
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (size_t i = size_t(page) * size_t(pageSize); i < all.size() && data.size() < size_t(pageSize); ++i)
            data.push_back(all[i]);
        return HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"data", data}, {"total", all.size()}}));
    });
    sim.route("GET", QStringLiteral("/music/artist/recently_collected"), [favouriteArtists](const RecordedRequest &r) {
        const int pageSize = std::clamp(intQuery(r, QStringLiteral("pageSize"), 20), 1, kMaxPageSize);
        return HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"data", favouriteArtists(pageSize)}}));
    });
    // Both summaries in one pass over the library; the variants may skew "total" or leave it out.
    sim.route("GET", QStringLiteral("/music/albumsagg"), [device](const RecordedRequest &) {
        const QList<SimSong> &songs = device->library().songs();
        QHash<QString, int> tracks;
        QList<int> firsts;
        for (int i = 0; i < songs.size(); ++i)
            if (tracks[songs[i].album]++ == 0)
                firsts.append(i);
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (const int i : firsts) {
            const SimSong &first = songs[i];
            data.push_back({{"name", s(first.album)}, {"trackCount", tracks.value(first.album)}, {"coverArt", s(first.cover)},
                            {"artist", s(first.artist)}, {"firstLetter", s(first.album.left(1).toUpper())}});
        }
        const SimLibraryState &state = device->libraryState();
        const qint64 total = qint64(data.size()) + state.variants.summaryTotalSkew;
        return HttpAnswer::json(dump(listEnvelope(state, std::move(data), total)));
    });
    sim.route("GET", QStringLiteral("/music/artistsagg"), [device](const RecordedRequest &) {
        const QList<SimSong> &songs = device->library().songs();
        QHash<QString, int> counts;
        QHash<QString, QSet<QString>> albums;
        for (const SimSong &song : songs) {
            ++counts[song.artist];
            albums[song.artist].insert(song.album);
        }
        const SimLibraryState &state = device->libraryState();
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        const QStringList artists = device->library().artists();
        for (int i = 0; i < artists.size(); ++i) {
            const bool followed = state.artistFollowChanges.value(
                artists[i], state.favouriteArtists.isEmpty() ? i % 2 == 0 : state.favouriteArtists.contains(artists[i]));
            data.push_back({{"id", i + 1}, {"name", s(artists[i])}, {"songCount", counts.value(artists[i])},
                            {"albumCount", albums.value(artists[i]).size()}, {"singerPhoto", "/singer/" + std::to_string(i + 1) + ".jpg"},
                            {"isArtistFollowed", followed}, {"firstLetter", s(artists[i].left(1).toUpper())}});
        }
        const qint64 total = qint64(data.size()) + state.variants.summaryTotalSkew;
        return HttpAnswer::json(dump(listEnvelope(state, std::move(data), total)));
    });
    // The album song list takes its page size as "pagesize", unlike the other lists.
    auto songsWhere = [device](const RecordedRequest &r, auto match, const char *sizeKey) {
        const int page = std::max(0, intQuery(r, QStringLiteral("page"), 0));
        const int pageSize = std::clamp(intQuery(r, QString::fromLatin1(sizeKey), 20), 1, kMaxPageSize);
        SimLibraryState &state = device->libraryState();
        if (std::optional<HttpAnswer> failed = failedPage(state, page))
            return *failed;
        QList<int> all;
        const QList<SimSong> &songs = device->library().songs();
        for (int i = 0; i < songs.size(); ++i)
            if (match(songs[i]) && !isRemoved(state, songs[i], i))
                all.append(i);
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (qsizetype i = qsizetype(page) * pageSize; i < all.size() && data.size() < size_t(pageSize); ++i)
            data.push_back(listedEntry(state, songs[all[i]], all[i]));
        return HttpAnswer::json(dump(listEnvelope(state, std::move(data), all.size())));
    };
    sim.route("GET", QStringLiteral("/music/artistsagg/album"), [songsWhere](const RecordedRequest &r) {
        const QString album = r.queryValue(QStringLiteral("albumname"));
        return songsWhere(r, [&album](const SimSong &song) { return song.album == album; }, "pagesize");
    });
    sim.route("GET", QStringLiteral("/music/artistsagg/artist"), [songsWhere](const RecordedRequest &r) {
        const QString artist = r.queryValue(QStringLiteral("artistname"));
        return songsWhere(r, [&artist](const SimSong &song) { return song.artist == artist; }, "pageSize");
    });
    // Favourite albums ("type" 1) or favourite artists ("type" 2); the path is spelt so on the device.
    sim.route("GET", QStringLiteral("/music/collect_lbums"), [device](const RecordedRequest &r) {
        const bool artists = r.queryValue(QStringLiteral("type")) == QLatin1String("2");
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        const QList<SimSong> &songs = device->library().songs();
        // Each entry counts the songs the library holds for it.
        const auto songsOf = [&songs](auto matches) {
            int n = 0;
            for (const SimSong &song : songs)
                n += matches(song) ? 1 : 0;
            return n;
        };
        // One entry per album or artist: a name the list already holds is not listed again.
        QSet<QString> listed;
        for (int i = 0; i < songs.size(); i += 10) {
            if ((i / 10) % 3 != 0)
                continue;
            const SimSong &song = songs[i];
            if (listed.contains(artists ? song.artist : song.album))
                continue;
            listed.insert(artists ? song.artist : song.album);
            if (artists)
                data.push_back({{"albumName", nullptr}, {"singerName", s(song.artist)}, {"singerPhoto", "/singer/" + std::to_string(i) + ".jpg"},
                                {"coverArt", nullptr},
                                {"songNum", songsOf([&song](const SimSong &other) { return other.artist == song.artist; })}});
            else
                data.push_back({{"albumName", s(song.album)}, {"singerName", s(song.artist)}, {"singerPhoto", nullptr},
                                {"coverArt", s(song.cover)},
                                {"songNum", std::to_string(songsOf([&song](const SimSong &other) { return other.album == song.album; }))}});
        }
        const SimLibraryState &state = device->libraryState();
        nlohmann::ordered_json j{{"code", 1}, {"data", data}, {"message", "success"}};
        if (!state.variants.omitTotal)
            j["total"] = data.size();
        return HttpAnswer::json(dump(j));
    });
    sim.route("GET", QStringLiteral("/music/library_overview"), [device](const RecordedRequest &r) {
        const int limit = std::clamp(intQuery(r, QStringLiteral("limit"), 20), 1, 100);
        const QList<SimSong> &songs = device->library().songs();
        nlohmann::ordered_json recentSongs = nlohmann::ordered_json::array();
        for (int i = int(songs.size()) - 1; i >= 0 && int(recentSongs.size()) < limit; --i) {
            nlohmann::ordered_json e = musicListEntry(songs[i], i);
            // The overview writes tag keys in camel case.
            e["sampleRate"] = e["sample_rate"];
            e.erase("sample_rate");
            recentSongs.push_back(e);
        }
        // Each album and artist as the library holds it: its artist, cover and number of songs.
        QHash<QString, const SimSong *> firstOfAlbum;
        QHash<QString, int> albumTracks;
        QHash<QString, int> artistSongs;
        for (const SimSong &song : songs) {
            if (albumTracks[song.album]++ == 0)
                firstOfAlbum.insert(song.album, &song);
            ++artistSongs[song.artist];
        }
        nlohmann::ordered_json recentAlbums = nlohmann::ordered_json::array();
        const QStringList albums = device->library().albums();
        for (int i = 0; i < albums.size() && int(recentAlbums.size()) < limit; ++i) {
            nlohmann::ordered_json a{{"id", i + 1}, {"name", s(albums[i])}, {"path", "/mnt/sdcard/Music/" + s(albums[i])},
                                     {"trackCount", albumTracks.value(albums[i])}, {"lastModified", 1700000000}, {"addalbum", 0}};
            if (const SimSong *first = firstOfAlbum.value(albums[i])) {
                a["artist"] = s(first->artist);
                a["coverArt"] = s(first->cover);
            }
            recentAlbums.push_back(std::move(a));
        }
        nlohmann::ordered_json newArtists = nlohmann::ordered_json::array();
        const QStringList artists = device->library().artists();
        for (int i = 0; i < artists.size() && int(newArtists.size()) < limit; ++i) {
            nlohmann::ordered_json a{{"id", i + 1}, {"name", s(artists[i])}, {"songCount", std::to_string(artistSongs.value(artists[i]))},
                                     {"isArtistFollowed", 0}};
            // Every other new artist has a photo on the player.
            if (i % 2 == 0)
                a["singerPhoto"] = "/singer/" + std::to_string(i + 1) + ".jpg";
            newArtists.push_back(std::move(a));
        }
        const SimLibraryVariants &v = device->libraryState().variants;
        if (v.overviewFails)
            return HttpAnswer::json(R"({"code":0,"message":"library is being rebuilt","data":null})");
        // The counts as the firmware writes them: numbers, texts or fractions.
        auto count = [&v](qint64 n) -> nlohmann::ordered_json {
            if (v.overviewCountForm == 1)
                return std::to_string(n);
            if (v.overviewCountForm == 2)
                return double(n);
            return n;
        };
        nlohmann::ordered_json j;
        j["code"] = 1;
        j["message"] = "success";
        j["data"] = {{"songCount", count(songs.size())}, {"albumCount", count(albums.size())}, {"artistCount", count(artists.size())},
                     {"sourceCount", count(qint64(device->scan().folders.size()))}, {"recentSongs", recentSongs}, {"recentAlbums", recentAlbums},
                     {"newArtists", newArtists}};
        return HttpAnswer::json(dump(j));
    });
    // Batch cover and photo requests arrive as multipart forms of numbered fields.
    auto formFields = [](const QByteArray &body, const QString &list, const QString &key) {
        QStringList values;
        const QRegularExpression re(QStringLiteral("name=\"") + QRegularExpression::escape(list) + QStringLiteral("\\[(\\d+)\\]\\[")
                                    + QRegularExpression::escape(key) + QStringLiteral("\\]\"\r\n\r\n([^\r]*)\r\n"));
        auto it = re.globalMatch(QString::fromUtf8(body));
        while (it.hasNext()) {
            const auto m = it.next();
            const int index = m.captured(1).toInt();
            while (values.size() <= index)
                values.append(QString());
            values[index] = m.captured(2);
        }
        return values;
    };
    sim.route("POST", QStringLiteral("/music/cover"), [device, formFields](const RecordedRequest &r) {
        const QStringList titles = formFields(r.body, QStringLiteral("musicList"), QStringLiteral("title"));
        const QStringList paths = formFields(r.body, QStringLiteral("musicList"), QStringLiteral("path"));
        const bool generated = device->libraryState().generatedCovers;
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (int i = 0; i < titles.size(); ++i) {
            if (i >= paths.size() || paths[i].isEmpty())
                continue;
            // A generated picture, or a stand-in: JPEG magic followed by the cover path, so each cover differs.
            const QByteArray image = generated ? coverart::coverBytes(coverart::coverKeyFor(device->library(), paths[i])).bytes
                                               : QByteArray::fromHex("ffd8ffe0") + paths[i].toUtf8() + QByteArray::fromHex("ffd9");
            data.push_back({{"songName", s(titles[i])}, {"coverContent", image.toBase64().toStdString()}});
        }
        return HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"data", data}}));
    });
    sim.route("POST", QStringLiteral("/music/singer/photo"), [device, formFields](const RecordedRequest &r) {
        const QStringList names = formFields(r.body, QStringLiteral("singerList"), QStringLiteral("artistName"));
        const bool generated = device->libraryState().generatedCovers;
        const bool variants = device->libraryState().variants.photoVariants;
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            const QByteArray image = generated ? coverart::artistPhotoBytes(coverart::artistKeyFor(device->library(), name)).bytes
                                               : QByteArray::fromHex("ffd8ffe0") + name.toUtf8() + QByteArray::fromHex("ffd9");
            std::string content = image.toBase64().toStdString();
            // The variants: every other entry behind a data-URL prefix, the first one of 6 MB.
            if (variants && i == 0)
                content = std::string(6 * 1024 * 1024, 'A');
            else if (variants && i % 2 == 1)
                content = "data:image/jpeg;base64," + content;
            data.push_back({{"artistName", s(name)}, {"coverContent", std::move(content)}});
        }
        return HttpAnswer::json(dump({{"code", 200}, {"message", "success"}, {"data", data}}));
    });
}

} // namespace devicesim
