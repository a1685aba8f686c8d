/*
 * Sends library-changing calls through the shared DeviceClients singleton to a simulator in the
 * same process, and checks three sides: the result handed back, the request as recorded, and the
 * simulator's library state. Data-driven tests cover the command fields and the handling of odd
 * replies, while the coroutine tests walk through sequences where a later step depends on an
 * earlier one. Simulator and client are shared by all the tests, so init() puts back the profile,
 * features, playlists and device address that single tests change.
 */
#include "data/services/device_clients.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"
#include "device_simulator.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kApiLibraryMutationsHost = QStringLiteral("127.0.0.172");
const QString kCommand = QStringLiteral("/music/command");
const QString kScanCommand = QStringLiteral("/scan/v2/command");

// Query order is part of what commands() compares, so the keys are returned as sent, repeats
// included.
QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

// Works on its own copy of the fault and limits it to one use, so the reply is spoiled for a
// single request.
Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

QStringList jsonKeys(const QByteArray &body)
{
    QStringList keys;
    // The last argument turns parse exceptions off: a body that is not JSON gives a discarded
    // value, which is no object, and so an empty key list. The ordered JSON type keeps the fields
    // as they were sent, which lets tests compare their order too.
    const Json j = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_object())
        for (const auto &item : j.items())
            keys.append(QString::fromStdString(item.key()));
    return keys;
}

// A reply object sent as a JSON text, as some firmware does.
QByteArray jsonInsideText()
{
    const Json inner = Json::parse(R"({"code":200,"data":{"success":true}})");
    // The first dump makes the object a string, the second quotes and escapes that string, so the
    // body begins with a quotation mark and needs parsing twice.
    return QByteArray::fromStdString(Json(inner.dump()).dump());
}

} // namespace

// Lets a Fault be stored in a QTest data column and fetched back with QFETCH.
Q_DECLARE_METATYPE(Fault)

// Favourites, playlists, song information, the library actions and the recently-played
// removal against the simulator.
class ApiLibraryMutationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    // Looks at one path at a time, so requests to other endpoints do not hide the one under test.
    // No request gives an empty record, which fails the later comparisons without reading past the
    // end.
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }
    // Returns a reference into the simulator's own song list; the index must lie within the
    // configured number of songs.
    const devicesim::SimSong &songAt(int i) { return m_sim->library().songs().at(i); }
    // Builds the model from the JSON entry the simulator would list for the song, so path, track
    // id and offset take the same way in as in a real listing.
    MusicModel modelAt(int i) { return MusicModel::fromJson(devicesim::musicListEntry(songAt(i), i)); }
    // The path is not empty but holds just three spaces, which has to count as no target at all.
    MusicModel blankPathSong() { return MusicModel(QStringLiteral("x"), QStringLiteral("   ")); }

    // The data row's tag selects the call, so a tag in commands_data() and its text here must stay
    // identical. The name is taken by value because the coroutine may be suspended while it still
    // needs it.
    QCoro::Task<bool> runCommand(QString name)
    {
        const QString path = songAt(3).path;
        // The offset comes before the track id in this call: 1500 ends up in startOffset and 4 in
        // trackId.
        if (name == QLatin1String("favourite song with id and offset"))
            co_return co_await api.libraryEdits().collectSong(1, QStringLiteral("Song"), path, 1500, 4);
        // Edge values: a track id of 0 is left out of the request, while an offset of -1 is raised
        // to 0 and still sent.
        if (name == QLatin1String("favourite song, id 0, offset -1"))
            co_return co_await api.libraryEdits().collectSong(1, QStringLiteral("Song"), path, -1, 0);
        // Without an offset argument neither spelling of the offset field is sent, unlike the row
        // above that passes -1.
        if (name == QLatin1String("unfavourite song, no offset"))
            co_return co_await api.libraryEdits().collectSong(0, QStringLiteral("Song"), path);
        if (name == QLatin1String("favourite album with artist"))
            co_return co_await api.libraryEdits().collectAlbum(songAt(3).album, songAt(3).artist, 1);
        // An empty artist drops the song_artist field altogether instead of sending it blank.
        if (name == QLatin1String("favourite album, empty artist"))
            co_return co_await api.libraryEdits().collectAlbum(songAt(3).album, QString(), 1);
        if (name == QLatin1String("favourite artist"))
            co_return co_await api.libraryEdits().collectArtist(songAt(3).artist, 1);
        if (name == QLatin1String("add to playlist"))
            co_return co_await api.libraryEdits().addMusicToCustomPlaylist(1, path, 2);
        if (name == QLatin1String("remove from playlist"))
            co_return co_await api.libraryEdits().removeMusicFromCustomPlaylist(path, 0);
        // A new playlist has neither an old name nor an id, yet both fields are still expected in
        // the request, with empty values.
        if (name == QLatin1String("create playlist"))
            co_return co_await api.libraryEdits().updatePlaylist(std::nullopt, QStringLiteral("add"), QString(), QStringLiteral("Night"));
        if (name == QLatin1String("rename playlist"))
            co_return co_await api.libraryEdits().updatePlaylist(QStringLiteral("Mix"), QStringLiteral("update"), QStringLiteral("1"), QStringLiteral("Mix 2"));
        if (name == QLatin1String("edit song"))
            co_return co_await api.libraryEdits().editSongInformation(QStringLiteral("LP"), QStringLiteral("Band"), QStringLiteral("Jazz"), path,
                                                       QStringLiteral("New title"), 7);
        // A tag with no branch ends here, and the false makes commands() fail instead of passing
        // without a call.
        co_return false;
    }
    QCoro::Task<> runCommandInto(QString name, bool &ok) { ok = co_await runCommand(name); }
    // The result is written through a reference, so the caller's variable must live until the
    // coroutine has finished.
    QCoro::Task<> libraryActionInto(bool playNext, MusicModel song, LocalLibraryActionResult &out)
    {
        if (playNext)
            out = co_await api.libraryEdits().playLocalLibrarySongNext(song);
        else
            out = co_await api.libraryEdits().removeLocalLibrarySong(song);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiLibraryMutationsHost);
        // The tests use fixed song indexes up to 6 and also need at least one cue track among
        // these 40 songs.
        config.songs = 40;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The address is removed from the shared client first, so it no longer points to a
        // simulator that is being destroyed.
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // The old-profile tests leave the legacy profile or an empty feature list behind, so both
        // are set again before every test.
        m_sim->setProfile(devicesim::CapabilityProfile::V2);
        // The player edits song information only when it declares it.
        m_sim->setFeatures({QStringLiteral("httpLocalLibraryRemoveV1"), QStringLiteral("httpLocalLibraryPlayNextV1"),
                            QStringLiteral("scanSyncV2"), QStringLiteral("httpEditSongInformationV1")});
        devicesim::SimLibraryState &state = m_sim->libraryState();
        // One playlist with id 1 and the name "Mix" is the starting point that the add and rename
        // rows and the playlist counts in the round trip build on.
        state.playlists = {{1, QStringLiteral("Mix"), {}}};
        state.removedSongs.clear();
        state.playNext.clear();
        state.removedRecentRecords.clear();
        state.playingPath.clear();
        // With this slot emptied, the mDNS entry set next is the device in use, and clearing that
        // entry later leaves the client with none.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kApiLibraryMutationsHost, QStringLiteral("sim")));
    }

    // The action, its fields in order, and the device taking the change.
    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");  // key=value pairs that must hold
        // The offset goes out under two names, startOffset and start_offset, and both must carry
        // the same number.
        QTest::newRow("favourite song with id and offset")
            << "collectSong" << QStringList{"action", "ip", "song_name", "song_path", "song_collect", "trackId", "startOffset", "start_offset"}
            << QStringList{"song_collect=1", "trackId=4", "startOffset=1500", "start_offset=1500"};
        QTest::newRow("favourite song, id 0, offset -1")
            << "collectSong" << QStringList{"action", "ip", "song_name", "song_path", "song_collect", "startOffset", "start_offset"}
            << QStringList{"startOffset=0", "start_offset=0"};
        QTest::newRow("unfavourite song, no offset") << "collectSong" << QStringList{"action", "ip", "song_name", "song_path", "song_collect"}
                                                     << QStringList{"song_collect=0"};
        QTest::newRow("favourite album with artist") << "addalbum" << QStringList{"action", "ip", "song_album_name", "song_album", "song_artist"}
                                                     << QStringList{"song_album=1"};
        // No value pairs here: the exact key list already proves that the artist field is missing.
        QTest::newRow("favourite album, empty artist") << "addalbum" << QStringList{"action", "ip", "song_album_name", "song_album"}
                                                       << QStringList();
        QTest::newRow("favourite artist") << "Collecting_artists" << QStringList{"action", "ip", "song_artists", "song_collect"}
                                          << QStringList{"song_collect=1"};
        QTest::newRow("add to playlist") << "add_playlist" << QStringList{"action", "ip", "playlistId", "path", "song_path", "trackId"}
                                         << QStringList{"playlistId=1", "trackId=2"};
        QTest::newRow("remove from playlist") << "del_playlist" << QStringList{"action", "ip", "playlistId", "path", "song_path"}
                                              << QStringList{"playlistId=0"};
        // A pair such as "playlistId=" demands an empty value; that the key itself is present is
        // checked by the key list.
        QTest::newRow("create playlist") << "playlist_update"
                                         << QStringList{"action", "ip", "playlist_name", "playlistId", "playlist_operate", "playlist_past"}
                                         << QStringList{"playlist_name=Night", "playlistId=", "playlist_operate=add", "playlist_past="};
        QTest::newRow("rename playlist") << "playlist_update"
                                         << QStringList{"action", "ip", "playlist_name", "playlistId", "playlist_operate", "playlist_past"}
                                         << QStringList{"playlist_name=Mix 2", "playlist_operate=update", "playlist_past=Mix"};
        QTest::newRow("edit song") << "edit_song_info"
                                   << QStringList{"action", "ip", "song_path", "song_title", "song_artist", "album_title", "music_style", "trackId"}
                                   << QStringList{"song_title=New title", "album_title=LP", "music_style=Jazz", "trackId=7"};
    }
    void commands()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        // The song has to be in a playlist before it can be taken out, and init() has just left
        // "Mix" empty.
        if (tag == QLatin1String("remove from playlist"))
            m_sim->libraryState().playlists.first().paths = {songAt(3).path};
        bool ok = false;
        VH_RUN_CORO(runCommandInto(tag, ok));
        QVERIFY(ok);
        const devicesim::RecordedRequest r = lastRequest(kCommand);
        QCOMPARE(r.queryValue(QStringLiteral("action")), action);
        // Compares the complete list in order, so an extra, missing or moved field fails even when
        // the listed values are right.
        QCOMPARE(queryKeys(r), keys);
        // Splits at the first equals sign: "song_title=New title" gives the key song_title, and
        // everything after the sign is the expected value, even if it held another one.
        for (const QString &pair : values)
            QCOMPARE(r.queryValue(pair.section(u'=', 0, 0)), pair.section(u'=', 1));
    }

    // The device's state follows the commands, and the lists read it back.
    void favouritesAndPlaylistsRoundTrip() { VH_RUN_CORO(roundTripBody()); }
    QCoro::Task<> roundTripBody()
    {
        const QString path = songAt(1).path;
        VH_CO_VERIFY(co_await api.libraryEdits().collectSong(1, songAt(1).title, path));
        // The simulator's state is checked before the listing, so a failure shows whether the
        // command or the reading back went wrong.
        VH_CO_VERIFY(m_sim->libraryState().favouriteSongs.contains(path));
        const CollectListResponse favourites = co_await api.library().getCollectList(QStringLiteral("singleSong"), 0, 0, 200);
        bool listed = false;
        for (const MusicModel &song : favourites.data)
            listed = listed || song.path() == path;
        VH_CO_VERIFY(listed);
        VH_CO_VERIFY(co_await api.libraryEdits().collectSong(0, songAt(1).title, path));
        VH_CO_VERIFY(!m_sim->libraryState().favouriteSongs.contains(path));

        VH_CO_VERIFY(co_await api.libraryEdits().updatePlaylist(std::nullopt, QStringLiteral("add"), QString(), QStringLiteral("Night")));
        const PlaylistResponse lists = co_await api.library().getPlaylistList();
        // "Mix" from init() plus the new "Night" makes two.
        VH_CO_COMPARE(lists.playlists.size(), qsizetype(2));
        // The id is chosen by the device, so it is read from the list; this relies on a new
        // playlist being added at the end.
        const qint64 night = lists.playlists.last().playListId;
        VH_CO_VERIFY(co_await api.libraryEdits().addMusicToCustomPlaylist(night, path));
        const CollectListResponse details = co_await api.library().getPlaylistDetails(night, QStringLiteral("Night"));
        VH_CO_COMPARE(details.data.size(), qsizetype(1));
        // No playlist id is given here, and the song must still disappear from "Night", as the
        // next check shows.
        VH_CO_VERIFY(co_await api.libraryEdits().removeMusicFromCustomPlaylist(path));
        VH_CO_VERIFY((co_await api.library().getPlaylistDetails(night, QStringLiteral("Night"))).data.isEmpty());
        // A playlist the device does not have is refused, not reported as done.
        VH_CO_VERIFY(!(co_await api.libraryEdits().addMusicToCustomPlaylist(99, path)));
        // Deleting goes by the id, sent as text, and the final count of one shows that "Mix" was
        // left alone.
        VH_CO_VERIFY(co_await api.libraryEdits().updatePlaylist(std::nullopt, QStringLiteral("delete"), QString::number(night), QStringLiteral("Night")));
        VH_CO_COMPARE((co_await api.library().getPlaylistList()).playlists.size(), qsizetype(1));
    }

    void libraryActionReplies_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("reason");
        // The code may arrive as text: "200" counts the same as the number 200.
        QTest::newRow("text code 200") << once(Fault::withBody(R"({"code":"200","data":{"success":true}})")) << true << "ok";
        // The success flag is stricter than the code: the text "true" is not the boolean true, so
        // the action counts as failed.
        QTest::newRow("success as text") << once(Fault::withBody(R"({"code":200,"data":{"success":"true"}})")) << false << "operation_failed";
        // When the device gives a reason of its own, that text reaches the caller in place of the
        // general "operation_failed".
        QTest::newRow("device reason") << once(Fault::withBody(R"({"code":1,"data":{"success":false,"reason":"currently_playing"}})"))
                                       << false << "currently_playing";
        QTest::newRow("JSON inside a text") << once(Fault::withBody(jsonInsideText())) << true << "ok";
        // Valid JSON of the wrong shape has its own reason, so it can be told from a refusal by
        // the device.
        QTest::newRow("array") << once(Fault::withBody(R"([{"code":200}])")) << false << "invalid_response";
        // A 500 comes back as an ordinary failed result, not as an exception the caller would have
        // to catch.
        QTest::newRow("server error") << once(Fault::withStatus(500, R"({"code":500})")) << false << "operation_failed";
    }
    void libraryActionReplies()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, success);
        QFETCH(QString, reason);
        m_sim->setFault(QStringLiteral("/music/library/remove"), fault);
        LocalLibraryActionResult result;
        // False picks the removal call, the one whose path carries the fault; the play-next path
        // would get the simulator's normal reply.
        VH_RUN_CORO(libraryActionInto(false, modelAt(2), result));
        QCOMPARE(result.success, success);
        QCOMPARE(result.reason, reason);
    }

    void libraryActionsOnTheDevice() { VH_RUN_CORO(libraryActionsOnTheDeviceBody()); }
    QCoro::Task<> libraryActionsOnTheDeviceBody()
    {
        // A cue track carries its track id and start offset.
        int cue = -1;
        // Stops at the first cue track found. If there is none, cue stays -1 and the check below
        // ends the test before it is used as an index.
        for (int i = 0; i < m_sim->library().size() && cue < 0; ++i)
            if (songAt(i).isCueTrack)
                cue = i;
        VH_CO_VERIFY(cue >= 0);
        const MusicModel cueSong = modelAt(cue);
        LocalLibraryActionResult next = co_await api.libraryEdits().playLocalLibrarySongNext(cueSong);
        VH_CO_VERIFY(next.success);
        VH_CO_COMPARE(next.reason, QStringLiteral("ok"));
        const devicesim::RecordedRequest r = lastRequest(QStringLiteral("/music/library/play-next"));
        VH_CO_COMPARE(jsonKeys(r.body), (QStringList{"path", "trackId", "startOffset"}));
        VH_CO_COMPARE(r.header("content-type"), QByteArray("application/json; charset=UTF-8"));
        // Equality with a one-element list also proves that the song was queued just once.
        VH_CO_COMPARE(m_sim->libraryState().playNext, QStringList{cueSong.path()});

        // Marks song 0 as playing on the device, which makes the simulator refuse to remove it.
        m_sim->libraryState().playingPath = modelAt(0).path();
        const LocalLibraryActionResult playing = co_await api.libraryEdits().removeLocalLibrarySong(modelAt(0));
        VH_CO_VERIFY(!playing.success);
        VH_CO_COMPARE(playing.reason, QStringLiteral("currently_playing"));
        const LocalLibraryActionResult removed = co_await api.libraryEdits().removeLocalLibrarySong(modelAt(5));
        VH_CO_VERIFY(removed.success);
        // For song 5 the body holds the path alone, with no track id or offset, in contrast to the
        // cue track above.
        VH_CO_COMPARE(jsonKeys(lastRequest(QStringLiteral("/music/library/remove")).body), QStringList{"path"});
        VH_CO_VERIFY(m_sim->libraryState().removedSongs.contains(modelAt(5).path()));

        // Counts requests on all paths, so the comparison after the call shows that a blank path
        // is turned down before anything is sent.
        const int before = int(m_sim->http().requests().size());
        const LocalLibraryActionResult blank = co_await api.libraryEdits().removeLocalLibrarySong(blankPathSong());
        VH_CO_COMPARE(blank.reason, QStringLiteral("invalid_target"));
        VH_CO_COMPARE(int(m_sim->http().requests().size()), before);
    }

    // An older player lacks the endpoints its capabilities leave out: a 404 is an unsupported
    // action, reported with the compatibility event, never a success.
    void libraryActionOnAnOldProfile() { VH_RUN_CORO(libraryActionOnAnOldProfileBody()); }
    QCoro::Task<> libraryActionOnAnOldProfileBody()
    {
        m_sim->setProfile(devicesim::CapabilityProfile::Legacy);
        // The spy has to exist before the call, since it records just the signals sent after its
        // creation.
        QSignalSpy compat(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        const LocalLibraryActionResult result = co_await api.libraryEdits().playLocalLibrarySongNext(modelAt(6));
        VH_CO_VERIFY(!result.success);
        VH_CO_COMPARE(result.reason, QStringLiteral("unsupported"));
        VH_CO_COMPARE(compat.size(), 1);
        // The outer first() is the first emission, the inner one its first argument.
        const HttpApiCompatibilityEvent event = compat.first().first().value<HttpApiCompatibilityEvent>();
        VH_CO_COMPARE(event.path, QStringLiteral("/music/library/play-next"));
        VH_CO_COMPARE(event.statusCode, std::optional<int>(404));
        VH_CO_VERIFY(m_sim->libraryState().playNext.isEmpty());
    }

    void recentPlayedRemoval() { VH_RUN_CORO(recentPlayedRemovalBody()); }
    QCoro::Task<> recentPlayedRemovalBody()
    {
        const RecentPlayedRemoveCapability capability = co_await api.libraryEdits().probeRecentPlayedRemoveCapability();
        VH_CO_VERIFY(capability.removeByRecordId);
        // The probe names the operation and resource but no record, so asking for the capability
        // removes nothing.
        VH_CO_COMPARE(jsonKeys(lastRequest(kScanCommand).body), (QStringList{"operation", "resourceType", "resourceVersion"}));

        // The simulator numbers a song's recent record as 100000 plus the song id; another number,
        // such as the 42 used below, is refused as a mismatch.
        const qint64 record = 100000 + songAt(4).id;
        // The negative track id and offset are there on purpose: both must be sent as 0, as the
        // checks on the body show.
        const RecentPlayedRemoveResult first = co_await api.libraryEdits().removeRecentlyPlayedRecord(songAt(4).path, record, -5, -3);
        VH_CO_VERIFY2(first.success, qPrintable(first.message));
        const Json sent = Json::parse(lastRequest(kScanCommand).body.toStdString());
        VH_CO_COMPARE(jsonKeys(lastRequest(kScanCommand).body), (QStringList{"operation", "resourceType", "resourceVersion", "recordId", "musicPath",
                                                                             "trackId", "startOffset", "clientId", "clientCommandId"}));
        VH_CO_COMPARE(sent.at("trackId").get<int>(), 0);
        VH_CO_COMPARE(sent.at("startOffset").get<int>(), 0);
        VH_CO_COMPARE(sent.at("recordId").get<qint64>(), record);
        // The same record again is already absent: still a success. The client id stays, the command id does not.
        const RecentPlayedRemoveResult again = co_await api.libraryEdits().removeRecentlyPlayedRecord(songAt(4).path, record, 0, 0);
        VH_CO_VERIFY(again.success);
        const Json second = Json::parse(lastRequest(kScanCommand).body.toStdString());
        VH_CO_COMPARE(second.at("clientId"), sent.at("clientId"));
        VH_CO_VERIFY(second.at("clientCommandId") != sent.at("clientCommandId"));
        // The client id is also kept in the preferences, which is how it stays the same from one
        // command to the next.
        VH_CO_COMPARE(QString::fromStdString(sent.at("clientId").get<std::string>()),
                      PreferencesUtils::instance().getString(QString::fromLatin1(PreferenceKeys::scanSyncV2ClientId), QString()));

        // A record the device does not know is answered 409 with a body: read, not raised.
        const RecentPlayedRemoveResult unknown = co_await api.libraryEdits().removeRecentlyPlayedRecord(songAt(4).path, 42, 0, 0);
        VH_CO_VERIFY(!unknown.success);
        VH_CO_COMPARE(unknown.message, QStringLiteral("record identity mismatch"));
    }

    void recentPlayedOnAnOldProfile() { VH_RUN_CORO(recentPlayedOnAnOldProfileBody()); }
    QCoro::Task<> recentPlayedOnAnOldProfileBody()
    {
        // Without features the probe is still sent and answered, but the answer grants nothing.
        // Unlike the 404 on play-next, this raises no compatibility event.
        m_sim->setFeatures({});
        QSignalSpy compat(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        const RecentPlayedRemoveCapability capability = co_await api.libraryEdits().probeRecentPlayedRemoveCapability();
        VH_CO_VERIFY(!capability.removeByRecordId);
        VH_CO_COMPARE(m_sim->requests(kScanCommand).size(), qsizetype(1));
        VH_CO_COMPARE(compat.size(), 0);

        // Now the client has no device at all. init() sets the address again before the next test.
        api.http().clearMdnsDevice();
        const RecentPlayedRemoveCapability none = co_await api.libraryEdits().probeRecentPlayedRemoveCapability();
        VH_CO_VERIFY(!none.removeByRecordId);
        const RecentPlayedRemoveResult removal = co_await api.libraryEdits().removeRecentlyPlayedRecord(songAt(4).path, 100004, 0, 0);
        // With no device there is no reply to read, so the caller gets this fixed message instead
        // of an exception.
        VH_CO_COMPARE(removal.message, QStringLiteral("设备未返回最近播放移除结果"));
        // Still the single request of the first probe: neither the second probe nor the removal
        // reached the simulator.
        VH_CO_COMPARE(m_sim->requests(kScanCommand).size(), qsizetype(1));
    }
};

VH_TEST_CLASS(ApiLibraryMutationsTest)
#include "api_library_mutations_test.moc"
