/*
 * Loads the catalogue fixtures and makes a fake server answer for the item asked for.
 * readCatalogue walks every fixture answer and sorts its records into songs, artists and
 * playlists. installNetEaseDemoCatalogue then puts the plain fixtures on the fake, replaces some
 * with adjusted counts, and adds handlers for details, searches and lists by artist. The handlers
 * share one Catalogue, which stays unchanged once loaded, so adjusted counts exist only in the
 * answers given to the fake. The fake's own search answers are looked up during a call, not stored
 * in the catalogue.
 */
#include "fake/netease_demo_catalogue.h"

#include "fake/netease_openapi_fake.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>

namespace vhtest {

namespace {

using Json = NetEaseOpenApiFake::Json;

const QString kBase = QStringLiteral("/openapi/music/basic/");

// A file that cannot be opened gives JSON null, and text that does not parse gives a discarded
// value instead of an exception, so callers test is_object() or contains() before they read
// members.
Json readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// Missing members, non-strings and blank strings all come back empty, so one isEmpty() test covers
// them. A numeric id such as 42 counts as absent too.
QString text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

// Every object below value, depth first.
template<typename Visit>
void eachObject(Json &value, const Visit &visit)
{
    if (value.is_object()) {
        // The visitor runs before the members are walked, so whatever it changes in an object is
        // what gets walked next. Scalars and null end the descent.
        visit(value);
        for (auto it = value.begin(); it != value.end(); ++it)
            eachObject(it.value(), visit);
    } else if (value.is_array()) {
        for (Json &member : value)
            eachObject(member, visit);
    }
}

// The artists a song record names.
QStringList artistsOf(const Json &song)
{
    // The two sources are joined without removing duplicates: "A" in the list and "A" as
    // artistName gives A twice. Callers only ask whether the result is empty or holds a name.
    QStringList names;
    if (const auto it = song.find("artists"); it != song.end() && it->is_array())
        for (const Json &artist : *it)
            if (artist.is_object() && !text(artist, "name").isEmpty())
                names << text(artist, "name");
    if (!text(song, "artistName").isEmpty())
        names << text(song, "artistName");
    return names;
}

// Songs and artists are kept as whole records because the handlers send them back as they are.
struct Catalogue {
    QHash<QString, Json> answers;           // by path, as the fixtures give them
    QHash<QString, Json> playlists;         // playlist and chart records by id
    QHash<QString, QString> artistNames;    // artist ids to names
    QList<Json> artists;                    // every artist record, once
    QList<Json> songs;                      // every song record of the fixtures, once
    int playlistSongCount = 0;
};

Catalogue readCatalogue()
{
    Catalogue c;
    const QString folder = sourceDir() + QStringLiteral("/tests/netease/fixtures/catalogue/");
    const Json index = readJson(folder + QStringLiteral("index.json"));
    if (!index.is_object())
        return c;
    // The index maps an API path to a file name in the same folder. Its values must be strings,
    // since get throws on another type. An unreadable file leaves an answer without objects, which
    // the walk below passes over.
    for (auto it = index.begin(); it != index.end(); ++it)
        c.answers.insert(QString::fromStdString(it.key()), readJson(folder + QString::fromStdString(it.value().get<std::string>())));

    QSet<QString> songIds;
    for (auto it = c.answers.begin(); it != c.answers.end(); ++it) {
        // The path decides how a record without artists is read, since an id and a name alone fit
        // an artist as well as a playlist.
        const bool playlistList = it.key().contains(QLatin1String("playlist")) || it.key().contains(QLatin1String("toplist"));
        const bool artistList = it.key().contains(QLatin1String("artist/zone")) || it.key().contains(QLatin1String("artist/subed"));
        eachObject(it.value(), [&](const Json &object) {
            const QString id = text(object, "id");
            if (id.isEmpty() || text(object, "name").isEmpty())
                return;
            // Songs are tested first: a record naming an artist is a song under any path, so
            // tracks in an answer whose path contains "playlist" are not stored as playlists.
            if (!artistsOf(object).isEmpty()) {
                if (!songIds.contains(id)) {
                    songIds.insert(id);
                    c.songs.append(object);
                }
            } else if (artistList) {
                // This test must come before the insert below, which makes the id known; the other
                // way round no artist would be appended. A repeated id keeps its first record but
                // takes the name met last.
                if (!c.artistNames.contains(id))
                    c.artists.append(object);
                c.artistNames.insert(id, text(object, "name"));
            } else if (playlistList && !c.playlists.contains(id)) {
                c.playlists.insert(id, object);
            }
        });
    }
    // value() returns a temporary, which the const reference keeps alive to the end of the
    // function. The contains() tests are needed because operator[] on const JSON requires an
    // existing key.
    const Json &playlistSongs = c.answers.value(kBase + QStringLiteral("playlist/song/list/get/v3"));
    if (playlistSongs.contains("data") && playlistSongs["data"].contains("records"))
        c.playlistSongCount = int(playlistSongs["data"]["records"].size());
    return c;
}

// Both paths are built from kBase, which is defined earlier in this file and so is initialised
// before them.
const QString kArtistSearchPath = kBase + QStringLiteral("search/artists/get/v2");
const QString kSongSearchPath = kBase + QStringLiteral("search/song/get/v3");

// The records of an answer's data (a list, or an object holding "records").
QList<Json> recordsOf(const Json &answer)
{
    QList<Json> out;
    // The pointer refers into the answer and moves on to "records" when data is an object. An
    // answer without data, such as a failure, gives an empty list.
    const Json *data = answer.is_object() && answer.contains("data") ? &answer["data"] : nullptr;
    if (data && data->is_object() && data->contains("records"))
        data = &(*data)["records"];
    if (data && data->is_array())
        for (const Json &record : *data)
            out.append(record);
    return out;
}

// The artist a query names: by id (the catalogue's artists, then those the artist search
// answers now), else by the first name member it carries.
QString wantedArtist(const Catalogue &c, const NetEaseOpenApiFake &fake, const Json &biz)
{
    if (!biz.is_object())
        return QString();
    // The first id present settles the result: one that neither source knows returns empty, even
    // if the query also carries a name.
    for (const char *key : {"artistId", "id"}) {
        const QString id = text(biz, key);
        if (id.isEmpty())
            continue;
        if (c.artistNames.contains(id))
            return c.artistNames.value(id);
        for (const Json &artist : recordsOf(fake.answerFor(kArtistSearchPath)))
            if (artist.is_object() && text(artist, "id") == id)
                return text(artist, "name");
        return QString();
    }
    for (const char *key : {"artistName", "artist", "keyword", "name"})
        if (const QString name = text(biz, key); !name.isEmpty())
            return name;
    return QString();
}

} // namespace

void installNetEaseDemoCatalogue(NetEaseOpenApiFake &fake)
{
    // This has to run first, or the plain fixtures would replace the adjusted answers set below.
    fake.setCatalogueFixtures();
    auto catalogue = std::make_shared<Catalogue>(readCatalogue());
    const Catalogue &c = *catalogue;

    // Every playlist holds the songs the playlist-songs answer lists: its count says so.
    for (auto it = c.answers.cbegin(); it != c.answers.cend(); ++it) {
        // The edit is made on a copy, so the shared catalogue keeps the fixture's values.
        Json answer = it.value();
        bool changed = false;
        eachObject(answer, [&](Json &object) {
            if (object.contains("trackCount")) {
                object["trackCount"] = c.playlistSongCount;
                changed = true;
            }
        });
        if (changed)
            fake.setAnswer(it.key(), answer);
    }
    // The recent plays count what they list.
    const QString recentPath = kBase + QStringLiteral("song/play/record/list");
    Json recent = c.answers.value(recentPath);
    // All three members are checked first because operator[] on non-const JSON would add a missing
    // one. With 3 records listed, total becomes 3.
    if (recent.contains("data") && recent["data"].contains("records") && recent["data"].contains("page")) {
        recent["data"]["page"]["total"] = recent["data"]["records"].size();
        fake.setAnswer(recentPath, recent);
    }

    // A playlist's or chart's detail under its own name and cover.
    const QString detailPath = kBase + QStringLiteral("playlist/detail/get/v2");
    fake.setHandler(detailPath, [catalogue, detailPath](const NetEaseOpenApiFake::Call &call) {
        // This starts from the catalogue's fixture, not from the answer adjusted above, so
        // trackCount has to be set again here.
        Json answer = catalogue->answers.value(detailPath);
        const Json biz = call.biz();
        const QString id = biz.is_object() ? text(biz, "playlistId") : QString();
        const auto found = catalogue->playlists.constFind(id);
        // An unknown or missing playlistId gets the fixture's detail unchanged. Records with an
        // empty id are not stored, so an empty id cannot match.
        if (found == catalogue->playlists.cend() || !answer.contains("data"))
            return answer;
        Json &data = answer["data"];
        data["id"] = id.toStdString();
        data["name"] = text(*found, "name").toStdString();
        // coverImgUrl is preferred to picUrl; with neither, the fixture's own cover stays.
        const QString cover = text(*found, "coverImgUrl").isEmpty() ? text(*found, "picUrl") : text(*found, "coverImgUrl");
        if (!cover.isEmpty())
            data["coverImgUrl"] = cover.toStdString();
        data["creatorNickName"] = text(*found, "creatorNickName").toStdString();
        data["trackCount"] = catalogue->playlistSongCount;
        return answer;
    });

    // An artist's songs and albums: those of that artist only.
    const auto songsOfArtist = [catalogue, &fake](const NetEaseOpenApiFake::Call &call) {
        const QString artist = wantedArtist(*catalogue, fake, call.biz());
        Json records = Json::array();
        QList<Json> songs = catalogue->songs;
        // The search answer is read at call time, so songs put there after the installation are
        // found too. An artist that cannot be resolved gives code 200 with an empty list, not
        // every song.
        songs << recordsOf(fake.answerFor(kSongSearchPath));
        for (const Json &song : songs)
            if (!artist.isEmpty() && song.is_object() && artistsOf(song).contains(artist, Qt::CaseInsensitive))
                records.push_back(song);
        return Json{{"code", 200}, {"data", {{"records", records}}}};
    };
    for (const char *path : {"artists/song/list/get", "search/song/by/artist/song/get/v2", "search/song/byartist/get/v2"})
        fake.setHandler(kBase + QString::fromLatin1(path), songsOfArtist);
    // The artist search finds the catalogue's artists whose name holds the keyword; a keyword
    // that names none gets the answer set for the search.
    fake.setHandler(kArtistSearchPath, [catalogue, &fake](const NetEaseOpenApiFake::Call &call) {
        const Json biz = call.biz();
        const QString keyword = biz.is_object() ? text(biz, "keyword") : QString();
        Json records = Json::array();
        // A substring matches in any case: "an" finds both "Ann" and "Diane". The empty keyword is
        // excluded because every name contains it.
        for (const Json &artist : catalogue->artists)
            if (!keyword.isEmpty() && text(artist, "name").contains(keyword, Qt::CaseInsensitive))
                records.push_back(artist);
        if (records.empty())
            return fake.answerFor(kArtistSearchPath);
        return Json{{"code", 200}, {"data", {{"records", records}}}};
    });
    const QString albumsPath = kBase + QStringLiteral("search/song/by/album/artist/get/v2");
    fake.setHandler(albumsPath, [catalogue, albumsPath, &fake](const NetEaseOpenApiFake::Call &call) {
        const QString artist = wantedArtist(*catalogue, fake, call.biz());
        Json answer = catalogue->answers.value(albumsPath);
        // The reply is built anew with only code and records, so other members of the fixture,
        // such as paging, are not carried over. Album artists are compared by whole name: "Ann"
        // does not match "Annie".
        Json records = Json::array();
        if (answer.contains("data") && answer["data"].contains("records"))
            for (const Json &album : answer["data"]["records"])
                if (album.contains("artist") && album["artist"].is_object()
                    && text(album["artist"], "name").compare(artist, Qt::CaseInsensitive) == 0)
                    records.push_back(album);
        return Json{{"code", 200}, {"data", {{"records", records}}}};
    });
}

} // namespace vhtest
