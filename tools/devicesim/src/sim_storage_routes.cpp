/*
 * Simulates the player's storage browsing, servers, favourites, CD and app launches from one
 * shared SimStorage. Its folders map leads from a key (a path, a server address, a fixed word, or
 * the empty string for the volumes) to the folders listed there, while a folder's files sit on its
 * own entry in the parent's list. Listing requests move a current path kept for each client;
 * favourites pass node references instead and keep no position. queueFileFolder stands apart and
 * fills SimPlayback with a folder's music. Install the playback routes first, because the command
 * route here wraps their handler.
 */
#include "sim_storage_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_playback_routes.h"

#include <QtCore/QUrlQuery>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

QByteArray dump(const Json &j) { return QByteArray::fromStdString(j.dump()); }

// The result need not be an object. text() and number() test for that and give their fallback, so
// handlers can use them without a check of their own.
Json parseBody(const RecordedRequest &r) { return parseJsonOrDiscarded(r.body.toStdString()); }

// Values that are not text come back in their JSON form, so a cursor sent as 100 or as "100" reads
// the same. Null counts as missing.
QString text(const Json &body, const char *key)
{
    if (!body.is_object() || !body.contains(key))
        return QString();
    const Json &v = body.at(key);
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return QString();
    return QString::fromStdString(v.dump());
}

// The meaning of code depends on the route: the server routes answer 1 for success and 0 for
// failure, while the CD and app search routes answer 200.
HttpAnswer envelope(int code, const char *message, Json data)
{
    Json j;
    j["code"] = code;
    j["message"] = message;
    j["data"] = std::move(data);
    return HttpAnswer::json(dump(j));
}

// "/storage/usb1/Broken" gives "/storage/usb1". A path whose only slash is the first one, or which
// has none, gives the empty key, which is the list of volumes.
QString parentOf(const QString &path)
{
    const int slash = int(path.lastIndexOf(u'/'));
    return slash <= 0 ? QString() : path.left(slash);
}

// The size texts are left out when empty, and scanPath when the folder says so, so a client meets
// entries with and without them.
Json folderEntry(const SimStorage::Folder &folder)
{
    Json f;
    f["foldersname"] = s(folder.name);
    f["path"] = s(folder.path);
    if (!folder.omitScanPath)
        f["scanPath"] = s(folder.path);
    f["isScan"] = folder.path == QLatin1String("/storage/internal/Music");
    if (!folder.available.isEmpty())
        f["availableString"] = s(folder.available);
    if (!folder.total.isEmpty())
        f["totalString"] = s(folder.total);
    return f;
}

// An unknown key is not an error: it gives a successful listing with no folders. That is how a
// folder without sub-folders, such as Jazz, lists just its files.
Json listingOf(const SimStorage &state, const QString &key, const QString &filesOf)
{
    Json j;
    j["isSuccess"] = true;
    j["message"] = "获取成功";
    j["folders"] = Json::array();
    j["files"] = Json::array();
    for (const SimStorage::Folder &folder : state.folders.value(key))
        j["folders"].push_back(folderEntry(folder));
    // The files of the listed folder itself.
    for (const auto &siblings : state.folders) {
        // The folder's own entry can be in any list, so all of them are searched for its path. The
        // volumes list and server addresses match no entry here and therefore show no files.
        for (const SimStorage::Folder &folder : siblings) {
            if (folder.path != filesOf)
                continue;
            for (const QString &file : folder.files) {
                Json f;
                f["filesname"] = s(file);
                f["filesPath"] = s(folder.path + u'/' + file);
                j["files"].push_back(f);
            }
        }
    }
    return j;
}

// The pointer leads into state.favorites, so it must not be kept while favourites are added or
// removed. Null means an unknown id.
const SimStorage::Favorite *favoriteById(const SimStorage &state, qint64 id)
{
    for (const SimStorage::Favorite &favorite : state.favorites) {
        if (favorite.id == id)
            return &favorite;
    }
    return nullptr;
}

// Browse values come as JSON body and as query; the device reads the body, the query must agree.
qint64 number(const Json &body, const char *key, qint64 fallback)
{
    // Unlike text(), this does not convert: an id sent as "2" gives the fallback, as does a
    // fraction.
    if (!body.is_object() || !body.contains(key) || !body.at(key).is_number_integer())
        return fallback;
    return body.at(key).get<qint64>();
}

// A node reference is "fav", the favourite's id, a colon and a path, as in
// "fav1:/storage/internal/Music/Jazz". Without a reference the favourite's own folder is opened.
HttpAnswer browseFavorite(const SimStorage &state, const RecordedRequest &r)
{
    const Json body = parseBody(r);
    const qint64 id = number(body, "favoriteId", -1);
    const SimStorage::Favorite *favorite = favoriteById(state, id);
    // A missing body id becomes -1, which no seeded favourite has, so it ends here. The query must
    // spell the same number.
    if (!favorite || r.queryValue(QStringLiteral("favoriteId")) != QString::number(id))
        return HttpAnswer::json(R"({"isSuccess":false,"message":"收藏不存在"})");
    const QString nodeRef = text(body, "nodeRef");
    const QString root = QStringLiteral("fav") + QString::number(id) + u':';
    // The path is cut out before the prefix is checked, but it is not used until the check below
    // has passed. That check turns down a reference made for another favourite.
    const QString path = nodeRef.isEmpty() ? favorite->path : nodeRef.mid(root.size());
    if (!nodeRef.isEmpty() && !nodeRef.startsWith(root))
        return HttpAnswer::json(R"({"isSuccess":false,"message":"节点无效"})");
    // Folders first, then files, paged by the cursor (an offset).
    QList<std::pair<bool, QString>> entries;
    for (const SimStorage::Folder &folder : state.folders.value(path))
        entries.append({true, folder.path});
    for (const auto &siblings : state.folders) {
        for (const SimStorage::Folder &folder : siblings) {
            if (folder.path == path) {
                for (const QString &file : folder.files)
                    entries.append({false, folder.path + u'/' + file});
            }
        }
    }
    // The client can ask for fewer entries than favoritePageSize but not for more. An empty or
    // unreadable cursor becomes 0, the first page.
    const int limit = int(std::min<qint64>(number(body, "limit", 100), state.favoritePageSize));
    const int offset = text(body, "cursor").toInt();
    Json j;
    j["isSuccess"] = true;
    j["message"] = "获取成功";
    j["folders"] = Json::array();
    j["files"] = Json::array();
    // Folders and files share one numbering, so a page may hold both. Jazz has three files: with a
    // page size of 2, the first page holds two and the second one. An offset past the end gives
    // empty lists.
    for (int i = offset; i < std::min<int>(int(entries.size()), offset + limit); ++i) {
        Json node;
        // The name is the last part of the path, so no separate name has to be stored with the
        // entry.
        node["name"] = s(entries[i].second.section(u'/', -1));
        node["nodeRef"] = s(root + entries[i].second);
        node["displayPath"] = s(entries[i].second);
        j[entries[i].first ? "folders" : "files"].push_back(node);
    }
    j["currentNodeRef"] = s(root + path);
    // With three entries and a limit of 2, the first page has 0 + 2 < 3, so hasMore is true and
    // the cursor is "2". The second has 2 + 2 < 3 false and a null cursor.
    const bool more = offset + limit < entries.size();
    j["hasMore"] = more;
    j["nextCursor"] = more ? Json(std::to_string(offset + limit)) : Json();
    return HttpAnswer::json(dump(j));
}

// The disc fields are null and the track list empty in any state but "ready". The keys stay
// present, so a client always finds the same shape.
Json cdTracksJson(const SimStorage &state)
{
    Json data;
    data["state"] = s(state.cdState);
    const bool ready = state.cdState == QLatin1String("ready");
    data["discId"] = ready ? Json(s(state.discId)) : Json();
    data["albumTitle"] = ready ? Json(s(state.discTitle)) : Json();
    data["albumArtist"] = ready ? Json(s(state.discArtist)) : Json();
    data["metadataPending"] = false;
    data["tracks"] = Json::array();
    if (ready) {
        for (const SimStorage::CdTrack &track : state.cdTracks)
            data["tracks"].push_back({{"trackNumber", track.number}, {"title", s(track.title)}, {"artist", s(track.artist)}});
    }
    return data;
}

// Refusals also carry code 200, so a client has to read accepted and reason. The requested disc
// and track are echoed in each case.
HttpAnswer cdPlay(SimStorage &state, const RecordedRequest &r)
{
    const Json body = parseBody(r);
    const QString disc = text(body, "discId");
    const qint64 track = number(body, "trackNumber", 0);
    Json data;
    data["discId"] = s(disc);
    data["trackNumber"] = track;
    if (state.cdState != QLatin1String("ready")) {
        data["accepted"] = false;
        data["reason"] = "no_disc";
        return envelope(200, "no disc", data);
    }
    // The client names the disc it saw, so a request made from an outdated track list does not
    // start a track on another disc.
    if (disc != state.discId) {
        data["accepted"] = false;
        data["reason"] = "disc_changed";
        return envelope(200, "disc changed", data);
    }
    // Tracks are counted from 1, so with three tracks 3 passes and 4 does not. A missing
    // trackNumber reads as 0 and is refused here. cdPlaying changes only after this check.
    if (track < 1 || track > state.cdTracks.size()) {
        data["accepted"] = false;
        data["reason"] = "track_not_found";
        return envelope(200, "track not found", data);
    }
    state.cdPlaying = int(track);
    data["accepted"] = true;
    data["reason"] = "";
    return envelope(200, "success", data);
}

// The volumes, folders and shares that the storage and server browsers walk.
void seedBrowseTrees(SimStorage &state)
{
    using Folder = SimStorage::Folder;
    // The constructor must have inserted the volumes already, as they are edited in place here.
    // Use this reference only ahead of the inserts further down, so that no change to the map can
    // leave it pointing at an old list.
    QList<Folder> &volumes = state.folders[QString()];
    for (Folder &volume : volumes) {
        volume.available = QStringLiteral("12.4 GB");
        volume.total = volume.path == QLatin1String("/storage/usb1") ? QStringLiteral("64 GB") : QStringLiteral("32 GB");
        // A file at the top of the volume.
        if (volume.path == QLatin1String("/storage/usb1"))
            volume.files = {QStringLiteral("Top Track.MP3"), QStringLiteral("photo.png")};
    }
    volumes.append(Folder{QStringLiteral("音乐U盘"), QStringLiteral("/storage/usb2"), {}, QStringLiteral("3.1 GB"), QStringLiteral("16 GB")});
    // The free space is empty, so folderEntry leaves availableString out for this volume and sends
    // only the total.
    volumes.append(Folder{QStringLiteral("Disk"), QStringLiteral("/mnt/sata/disk1"), {}, QString(), QStringLiteral("1 TB")});
    const QStringList extensions = QStringLiteral("MP3 mp2 Wav OGG flac AAC wma M4A ape Opus 3GP mid MIDI amr Mmf m4r ALAC aiff AIF "
                                                  "DSF dff MQA wv AC3 dts MKA iso Mds mdf CUE dsd")
                                       .split(u' ');
    QStringList formats;
    // The number is padded to two digits, so the names start with track01.MP3 and track02.mp2. The
    // mixed case of the extensions is kept in the names.
    for (int i = 0; i < extensions.size(); ++i)
        formats.append(QStringLiteral("track%1.%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(extensions.at(i)));
    // These names are mixed in among the tracks: pictures, texts, a document, and one that is a
    // bare word without a dot.
    formats << QStringLiteral("cover.JPG") << QStringLiteral("scan.webp") << QStringLiteral("notes.txt") << QStringLiteral("lyrics.LRC")
            << QStringLiteral("booklet.pdf") << QStringLiteral("flac");
    // One of these folders has a name ending in .mp3, so a client has to tell folders from files
    // by the list they come in and not by the name.
    state.folders.insert(QStringLiteral("/storage/usb1"),
                         {Folder{QStringLiteral("All formats"), QStringLiteral("/storage/usb1/All formats"), formats},
                          Folder{QStringLiteral("album.mp3"), QStringLiteral("/storage/usb1/album.mp3"), {QStringLiteral("inside.flac")}},
                          Folder{QStringLiteral("Broken"), QStringLiteral("/storage/usb1/Broken"), {}}});
    // Broken still appears in its parent's listing; opening it is what fails, with read_failed.
    state.failingListings.append(QStringLiteral("/storage/usb1/Broken"));
    state.folders.insert(QStringLiteral("/storage/usb2"),
                         {Folder{QStringLiteral("华语"), QStringLiteral("/storage/usb2/华语"), {QStringLiteral("月亮代表我的心.flac")}}});
    // The folder's song is on its entry in the list above, and this list holds its sub-folder.
    // Opening the folder brings the two together.
    state.folders.insert(QStringLiteral("/storage/usb2/华语"),
                         {Folder{QStringLiteral("经典"), QStringLiteral("/storage/usb2/华语/经典"), {QStringLiteral("甜蜜蜜.ape")}}});
    state.folders.insert(QStringLiteral("/mnt/sata/disk1"),
                         {Folder{QStringLiteral("Hi-Res"), QStringLiteral("/mnt/sata/disk1/Hi-Res"), {QStringLiteral("Spem in alium.dsf")}}});
    // The shares: the SMB server needs a sign-in, the NFS one lets guests in.
    state.folders[QStringLiteral("192.168.1.20")].append(
        Folder{QStringLiteral("media"), QStringLiteral("/mnt/smb/192.168.1.20#media"), {QStringLiteral("readme.txt")}});
    state.folders.insert(QStringLiteral("/mnt/smb/192.168.1.20#media"),
                         {Folder{QStringLiteral("Live"), QStringLiteral("/mnt/smb/192.168.1.20#media/Live"),
                                 {QStringLiteral("Encore.flac"), QStringLiteral("Crowd.wav")}}});
    state.folders.insert(QStringLiteral("192.168.1.30"),
                         {Folder{QStringLiteral("music"), QStringLiteral("/mnt/nfs/192.168.1.30#music"), {QStringLiteral("theme.mp3")}}});
    // Empty has no files and no list of its own, so opening it succeeds with nothing in it. That
    // differs from Broken, which answers with an error.
    state.folders.insert(QStringLiteral("/mnt/nfs/192.168.1.30#music"),
                         {Folder{QStringLiteral("Albums"), QStringLiteral("/mnt/nfs/192.168.1.30#music/Albums"), {}},
                          Folder{QStringLiteral("Empty"), QStringLiteral("/mnt/nfs/192.168.1.30#music/Empty"), {}}});
    state.folders.insert(QStringLiteral("/mnt/nfs/192.168.1.30#music/Albums"),
                         {Folder{QStringLiteral("Blue"), QStringLiteral("/mnt/nfs/192.168.1.30#music/Albums/Blue"),
                                 {QStringLiteral("River.FLAC"), QStringLiteral("cover.jpg"), QStringLiteral("River.lrc")}}});
}

// The folder key a listing request opens for one client: "go_back" climbs from that client's
// last listing, a known key or path opens itself, and a bare name opens the sub-folder of that
// name below the client's last listing (the step-wise way of the server browser).
QString browseKeyFor(const SimStorage &state, const QString &current, const QString &folder)
{
    auto parentKeyOf = [&state](const QString &key) {
        for (auto it = state.folders.cbegin(); it != state.folders.cend(); ++it)
            for (const SimStorage::Folder &child : it.value())
                if (child.path == key)
                    return it.key();
        return parentOf(key);
    };
    // Going back from the volumes stays there: no folder has an empty path, and parentOf gives the
    // empty key again. A server address or "webdav" also leads back to the volumes.
    if (folder == QLatin1String("go_back"))
        return parentKeyOf(current);
    if (state.folders.contains(folder))
        return folder;
    // A known key has been tried first, so it wins over a child of the same name. From
    // "/storage/usb1", the name "Broken" gives "/storage/usb1/Broken".
    for (const SimStorage::Folder &child : state.folders.value(current))
        if (child.name == folder)
            return child.path;
    // A path with no list of its own, such as the one of Jazz, passes through unchanged, and
    // listingOf can still find its files.
    return folder;
}

} // namespace

// Fills a new state with its sample data. The basic folders have to be in place before
// seedBrowseTrees, which edits the volumes and adds to one server's list; inserts made after it
// would wipe out those changes.
SimStorage::SimStorage()
{
    // The first server has to be signed in to before it can be opened. The second allows guests,
    // so it opens straight away.
    servers = {Server{QStringLiteral("Study NAS"), QStringLiteral("192.168.1.20"), QStringLiteral("SMB"), QStringLiteral("music"),
                      QStringLiteral("s3cret-share"), false, false},
               Server{QStringLiteral("Media box"), QStringLiteral("192.168.1.30"), QStringLiteral("NFS"), QString(), QString(), true, false}};
    folders.insert(QString(), {Folder{QStringLiteral("内部存储"), QStringLiteral("/storage/internal"), {}},
                               Folder{QStringLiteral("USB"), QStringLiteral("/storage/usb1"), {}}});
    folders.insert(QStringLiteral("/storage/internal"),
                   {Folder{QStringLiteral("Music"), QStringLiteral("/storage/internal/Music"), {QStringLiteral("intro.flac")}}});
    folders.insert(QStringLiteral("/storage/internal/Music"),
                   {Folder{QStringLiteral("Jazz"), QStringLiteral("/storage/internal/Music/Jazz"),
                           {QStringLiteral("So What.flac"), QStringLiteral("Blue in Green.flac"), QStringLiteral("All Blues.flac")}}});
    folders.insert(QStringLiteral("192.168.1.20"),
                   {Folder{QStringLiteral("share"), QStringLiteral("/smb/192.168.1.20/share"), {QStringLiteral("live.wav")}}});
    // These two keys are fixed words and not paths. A listing request reaches them through its
    // serverType when it names no folder or "/".
    folders.insert(QStringLiteral("webdav"), {Folder{QStringLiteral("dav"), QStringLiteral("/webdav/dav"), {QStringLiteral("a.mp3")}}});
    folders.insert(QStringLiteral("cloud"), {Folder{QStringLiteral("Music"), QStringLiteral("/cloud/Music"),
                                                    {QStringLiteral("Night Drive.flac"), QStringLiteral("Harbour.mp3")}}});
    favorites = {Favorite{1, QStringLiteral("LOCAL"), QStringLiteral("Music"), QStringLiteral("/storage/internal/Music")},
                 Favorite{2, QStringLiteral("SMB"), QStringLiteral("share"), QStringLiteral("/smb/192.168.1.20/share")}};
    cdTracks = {CdTrack{1, QStringLiteral("So What"), QStringLiteral("Miles Davis")},
                CdTrack{2, QStringLiteral("Freddie Freeloader"), QStringLiteral("Miles Davis")},
                CdTrack{3, QStringLiteral("Blue in Green"), QStringLiteral("Miles Davis")}};
    // The entries differ in form: install is text in several spellings or a number, names have
    // outer spaces or are blank, and some entries are not objects. /apps/search passes them on as
    // they are, so the client has to cope with each form.
    apps = parseJsonText(R"({
        "stream_app": {"Kugou HiFi": {"app_name": " Kugou HiFi ", "install": "TRUE"}, "NetEase Cloud Music": true,
                       "Apple Music": "false", "Tidal": {"install": 1}},
        "vlm_music_app": [{"app_name": "Velmora Music", "install": "true"}, {"app_name": "  "}, "broken"],
        "netfile_app": {"File Manager": {"app_name": "File Manager", "install": "true"}},
        "video_app": []
    })");
    seedBrowseTrees(*this);
}

// Replaces the playback queue with the folder's music files and starts playing. If there are none
// it returns false and leaves the playback as it was.
bool queueFileFolder(const SimStorage &storage, SimPlayback &playback, const QString &folder, const QString &startPath)
{
    static const QStringList music{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("ape"),
                                   QStringLiteral("dsf"), QStringLiteral("m4a"), QStringLiteral("ogg"), QStringLiteral("aac")};
    QList<Json> rows;
    int start = 0;
    for (const auto &siblings : storage.folders) {
        for (const SimStorage::Folder &entry : siblings) {
            if (entry.path != folder)
                continue;
            for (const QString &file : entry.files) {
                // The ending is compared in lower case, so "Top Track.MP3" is queued and
                // "photo.png" is passed over.
                if (!music.contains(file.section(u'.', -1).toLower()))
                    continue;
                const QString path = folder + u'/' + file;
                // The index counts queued rows and not files, since other files are skipped. In
                // Jazz, starting at "Blue in Green.flac" gives 1. A start path that is not found
                // leaves 0, the first row.
                if (path == startPath)
                    start = int(rows.size());
                Json row;
                // Ids and playOrder count from 1, while rawCurrent below counts from 0. The size
                // is read before the row is added, hence the + 1.
                row["id"] = rows.size() + 1;
                // Only the last ending is cut off, so "a.b.flac" would be titled "a.b".
                row["title"] = s(file.section(u'.', 0, -2));
                row["artist"] = "未知艺术家";
                row["musicPath"] = s(path);
                row["playOrder"] = rows.size() + 1;
                row["duration"] = 180000;
                rows.append(std::move(row));
            }
        }
    }
    if (rows.isEmpty())
        return false;
    // Put the rows and the current index in place before setPlaying, so that playing starts on the
    // new queue and not the old one.
    playback.rawRows = std::move(rows);
    playback.rawCurrent = start;
    playback.setPlaying(true);
    return true;
}

// The routes and the caller share the state, so a change the caller makes shows in the next reply.
// A sign-in or an added server likewise counts for later requests from any client.
std::shared_ptr<SimStorage> installStorageRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimStorage>();

    sim.route("GET", QStringLiteral("/server/list"), [state](const RecordedRequest &) {
        Json list = Json::array();
        for (const SimStorage::Server &server : state->servers) {
            // isLogin 1: the server asks for a sign-in before it can be browsed.
            list.push_back({{"servername", s(server.name)}, {"serveradd", s(server.address)},
                            {"isLogin", !server.loggedIn && !server.allowsGuest ? 1 : 0}, {"serverType", s(server.type)}});
        }
        // With this set the reply is the plain array, with no code or message around it.
        if (state->bareServerList)
            return HttpAnswer::json(dump(list));
        return envelope(1, "success", list);
    });

    sim.route("GET", QStringLiteral("/server/list/folder"), [state](const RecordedRequest &r) {
        const QString folder = r.queryValue(QStringLiteral("folder"));
        const QString type = r.queryValue(QStringLiteral("serverType"));
        // A client is known by the ip it sends, or else by the address it connects from. Two
        // clients with different values browse without moving each other.
        const QString client = r.queryValue(QStringLiteral("ip")).isEmpty() ? r.peer.toString() : r.queryValue(QStringLiteral("ip"));
        // The key stays empty when no folder is named and no special type applies, and that opens
        // the volumes.
        QString key;
        // Going back is tested before the server types, so it climbs from the client's last
        // listing whatever serverType is sent. A client without a listing yet starts from the last
        // one opened by anyone.
        if (folder == QLatin1String("go_back")) {
            key = browseKeyFor(*state, state->currentPathByClient.value(client, state->currentPath), folder);
        } else if (type == QLatin1String("webdav") && (folder.isEmpty() || folder == QLatin1String("/"))) {
            // The WebDAV root, asked for with no folder or with "/".
            if (!state->webDavConfigured)
                return HttpAnswer::json(R"({"isSuccess":false,"message":"请先在文件应用中配置 WebDAV","errorCode":"webdav_not_configured"})");
            key = QStringLiteral("webdav");
        } else if (type == QLatin1String("cloud") && (folder.isEmpty() || folder == QLatin1String("/"))) {
            // The cloud drive's root: the drive's own folders, not the player's volumes.
            key = QStringLiteral("cloud");
        } else if (!folder.isEmpty()) {
            key = browseKeyFor(*state, state->currentPathByClient.value(client, state->currentPath), folder);
        }
        // Browsing needs a sign-in when the key is the server's address itself. The refusal names
        // login_required, so a client can tell it from a read failure.
        for (const SimStorage::Server &server : state->servers) {
            if (server.address == key && !server.loggedIn && !server.allowsGuest)
                return HttpAnswer::json(R"({"isSuccess":false,"message":"需要登录","errorCode":"login_required"})");
        }
        if (state->failingListings.contains(key))
            return HttpAnswer::json(R"({"isSuccess":false,"message":"读取文件夹失败","errorCode":"read_failed"})");
        // The position moves only after the checks have passed. After a failed try at Broken,
        // "go_back" still climbs from the listing that was last shown.
        state->currentPath = key;
        state->currentPathByClient.insert(client, key);
        return HttpAnswer::json(dump(listingOf(*state, key, key)));
    });

    sim.route("GET", QStringLiteral("/server/login/folder"), [state](const RecordedRequest &r) {
        const QString address = r.queryValue(QStringLiteral("folder_ip"));
        // As a guest, the name and password are not looked at; the server just has to allow
        // guests. Otherwise both must match exactly, case included.
        const bool guest = r.queryValue(QStringLiteral("folder_tourist")) == QLatin1String("true");
        for (SimStorage::Server &server : state->servers) {
            if (server.address != address)
                continue;
            const bool ok = guest ? server.allowsGuest
                                  : server.user == r.queryValue(QStringLiteral("folder_name"))
                                        && server.password == r.queryValue(QStringLiteral("folder_pwd"));
            if (!ok)
                return envelope(0, "用户名或密码错误", false);
            // The sign-in is kept on the server's entry, so it opens the server for other clients
            // as well.
            server.loggedIn = true;
            return envelope(1, "登录成功", true);
        }
        return envelope(0, "服务器不存在", false);
    });

    sim.route("POST", QStringLiteral("/server/add/folder"), [state](const RecordedRequest &r) {
        const QString address = r.queryValue(QStringLiteral("folder_ip"));
        if (address.isEmpty())
            return envelope(0, "地址为空", false);
        SimStorage::Server server;
        // The address doubles as the name, and the type keeps its default. An added server counts
        // as signed in, so it opens without a login; with no folders under its address the listing
        // is empty.
        server.name = address;
        server.address = address;
        server.user = r.queryValue(QStringLiteral("folder_name"));
        server.password = r.queryValue(QStringLiteral("folder_pwd"));
        server.allowsGuest = r.queryValue(QStringLiteral("folder_tourist")) == QLatin1String("true");
        server.loggedIn = true;
        state->servers.append(server);
        return envelope(1, "添加成功", true);
    });

    sim.route("GET", QStringLiteral("/server/cloud/islogin"),
              [state](const RecordedRequest &) { return envelope(1, "success", state->cloudSignedIn); });

    sim.route("POST", QStringLiteral("/server/cloud/play"), [state](const RecordedRequest &r) {
        const Json body = parseBody(r);
        if (!state->cloudSignedIn)
            return envelope(0, "未登录", false);
        // The sign-in is checked first, then the ids: a fileId that is missing, not a list or an
        // empty list is refused. Refused requests are not noted.
        if (!body.is_object() || !body.contains("fileId") || !body.at("fileId").is_array() || body.at("fileId").empty())
            return envelope(0, "fileId 为空", false);
        state->cloudPlays.append(body);
        return envelope(1, "success", true);
    });

    sim.route("POST", QStringLiteral("/server/webdav/play"), [state](const RecordedRequest &r) {
        const Json body = parseBody(r);
        // Because text() converts other values, what fails here is a filePath that is missing,
        // null or empty.
        if (text(body, "filePath").isEmpty())
            return envelope(0, "filePath 为空", false);
        // The whole body is kept, not just the path, so a reader of the state can see what else
        // was sent.
        state->webDavPlays.append(body);
        return envelope(1, "success", true);
    });

    sim.route("GET", QStringLiteral("/server/favorites"), [state](const RecordedRequest &) {
        Json j;
        j["isSuccess"] = true;
        j["browseSupported"] = true;
        j["playSupported"] = true;
        j["message"] = "获取成功";
        j["items"] = Json::array();
        for (const SimStorage::Favorite &favorite : state->favorites) {
            j["items"].push_back({{"id", favorite.id}, {"sourceType", s(favorite.sourceType)}, {"displayName", s(favorite.name)},
                                  {"displayPath", s(favorite.path)}});
        }
        return HttpAnswer::json(dump(j));
    });

    sim.route("POST", QStringLiteral("/server/favorites/browse"), [state](const RecordedRequest &r) { return browseFavorite(*state, r); });

    sim.route("POST", QStringLiteral("/server/favorites/play"), [state](const RecordedRequest &r) {
        const Json body = parseBody(r);
        const qint64 id = number(body, "favoriteId", -1);
        // The favourite must exist and a node must be named, so the favourite as a whole cannot be
        // played by id alone. Here the id is taken from the body without comparing the query.
        if (!favoriteById(*state, id) || text(body, "nodeRef").isEmpty())
            return HttpAnswer::json(R"({"isSuccess":false,"message":"无法播放"})");
        state->favoritePlays.append(body);
        return HttpAnswer::json(R"({"isSuccess":true,"message":"开始播放"})");
    });

    sim.route("GET", QStringLiteral("/music/cd/current-tracks"),
              [state](const RecordedRequest &) { return envelope(200, "success", cdTracksJson(*state)); });
    sim.route("POST", QStringLiteral("/music/cd/play"), [state](const RecordedRequest &r) { return cdPlay(*state, r); });

    sim.route("GET", QStringLiteral("/apps/search"), [state](const RecordedRequest &r) {
        // The ip just has to be present; its value plays no part in the answer. The 400 is in the
        // body, with null data.
        if (r.queryValue(QStringLiteral("ip")).isEmpty())
            return envelope(400, "missing ip", nullptr);
        return envelope(200, "success", state->apps);
    });

    // App launches are commands of /music/command; every other action stays with the playback routes.
    const SimHttpServer::Handler playback = sim.http().handler("GET", QStringLiteral("/music/command"));
    sim.route("GET", QStringLiteral("/music/command"), [state, playback](const RecordedRequest &r) {
        if (r.queryValue(QStringLiteral("action")) != QLatin1String("streaming_media_app")) {
            if (playback)
                return playback(r);
            return envelope(0, "unknown action", false);
        }
        const QString kind = r.queryValue(QStringLiteral("streaming_media_type"));
        if (kind.isEmpty())
            return envelope(0, "missing streaming_media_type", false);
        // The launch is noted before the refusal is decided, so refused launches are in the list
        // too. Without a package name the entry ends in the bar.
        state->launched.append(kind + u'|' + r.queryValue(QStringLiteral("package_name")));
        if (state->refuseLaunches)
            return envelope(0, "launch refused", false);
        return envelope(1, "success", true);
    });

    return state;
}

} // namespace devicesim
