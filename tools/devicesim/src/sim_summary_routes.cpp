#include "sim_summary_routes.h"

#include "device_simulator.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace devicesim {

void installSummaryRoutes(DeviceSimulator &sim)
{
    DeviceSimulator *device = &sim;
    sim.route("GET", QStringLiteral("/music/artistsagg"), [device](const RecordedRequest &r) {
        const QList<SimSong> &songs = device->library().songs();
        QHash<QString, int> songCount;
        QHash<QString, QSet<QString>> albums;
        for (const SimSong &song : songs) {
            ++songCount[song.artist];
            albums[song.artist].insert(song.album);
        }
        const QStringList artists = device->library().artists();
        const bool all = r.queryValue(QStringLiteral("all")) == QLatin1String("true");
        const int page = all ? 0 : std::max(0, r.queryValue(QStringLiteral("page")).toInt());
        const int pageSize = all ? int(artists.size()) : std::max(1, r.queryValue(QStringLiteral("pageSize")).toInt());
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (qint64 i = qint64(page) * pageSize; i < std::min<qint64>(artists.size(), qint64(page + 1) * pageSize); ++i) {
            const QString &name = artists.at(int(i));
            nlohmann::ordered_json a;
            a["id"] = i + 1;
            a["name"] = name.toStdString();
            a["songCount"] = songCount.value(name);
            a["albumCount"] = albums.value(name).size();
            a["singerPhoto"] = "/singer/" + std::to_string(qHash(name) % 1000) + ".jpg";
            a["isArtistFollowed"] = i % 5 == 0;
            a["firstLetter"] = name.left(1).toUpper().toStdString();
            data.push_back(a);
        }
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        j["total"] = artists.size();
        j["data"] = std::move(data);
        return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
    });
}

} // namespace devicesim
