#include "sim_music_routes.h"

#include "device_simulator.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>

#include <algorithm>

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
    if (segment) {
        j["isCue"] = song.isCueTrack ? "1" : "0";
        j["trackId"] = index % 10 + 1;
        j["startOffset"] = song.startOffsetMs;
        j["endOffset"] = song.endOffsetMs;
    }
    return j;
}

void installMusicRoutes(DeviceSimulator &sim)
{
    DeviceSimulator *device = &sim;
    sim.route("GET", QStringLiteral("/music/music_list"), [device](const RecordedRequest &r) {
        const int page = std::max(0, intQuery(r, QStringLiteral("page"), 0));
        const int pageSize = std::clamp(intQuery(r, QStringLiteral("pageSize"), 50), 1, kMaxPageSize);
        const QList<SimSong> &songs = device->library().songs();
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        const qint64 from = qint64(page) * pageSize;
        for (qint64 i = from; i < std::min<qint64>(from + pageSize, songs.size()); ++i)
            data.push_back(musicListEntry(songs[int(i)], int(i)));
        nlohmann::ordered_json j;
        j["code"] = 1;
        j["message"] = "success";
        j["data"] = std::move(data);
        j["sn"] = s(device->config().sn);
        j["update"] = false;
        j["dataVersion"] = 1;
        const QString sortType = r.queryValue(QStringLiteral("sortType"));
        j["sortType"] = sortType.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s(sortType));
        return HttpAnswer::json(dump(j));
    });
}

} // namespace devicesim
