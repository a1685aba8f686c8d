/*
 * Drives the shared DeviceClients object against one DeviceSimulator on loopback and checks both
 * the decoded results and the exact requests that the simulator recorded. The simulator is started
 * once; init() puts faults, recorded requests, playback, remote and search state back before each
 * test function and data row, so no test builds on another. Most slots just start a coroutine
 * body, which awaits API calls and then looks at lastRequest() or at the simulator's state.
 * Failure cases come from faults laid on a path, some spent after one reply and others staying
 * until they are cleared.
 */
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"
#include "sim_remote_routes.h"
#include "sim_summary_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kApiPlaybackHost = QStringLiteral("127.0.0.161");

// The port has to match the one the simulator listens on, which initTestCase leaves at the default
// of its config.
ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

// Keeps the order of the query and any repeated key, so a comparison with a list pins the exact
// sequence: "page=1&ip=x" gives page, ip. Values are not covered and are checked on their own with
// queryValue().
QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

// What cueSong() must look like on the wire: the "#track3" fragment has left the path and become
// trackId 3, surrounding blanks are trimmed, and the blank artist and the zero duration have no
// key at all.
const QString kCueTrackRecord = QStringLiteral(R"({"musicPath":"/music/x.cue","name":"x","title":"x","album":"Album","trackId":3})");
// The clear request without an expected item and with a total of 0. All four keys are still
// present, holding empty or zero values.
const QString kEmptyClearBody =
    QStringLiteral(R"({"expectedMusicPath":"","expectedTrackId":0,"expectedProviderRowId":0,"expectedPlaylistTotal":0})");

// With remaining set to 1 the scripted body answers a single request; the next one on that path
// gets the simulator's own reply again. Several tests rely on this to go from a bad reply to a
// good one without clearing faults.
Fault onceWithBody(const QByteArray &body)
{
    Fault fault = Fault::withBody(body);
    fault.remaining = 1;
    return fault;
}

} // namespace

// Lets the enum be a QTest data column, as replaceOutcomes_data needs. It has to stand at global
// scope and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(LocalPlaylistReplaceStatus)

// Now-playing, progress, play-mode and queue reads and the playback commands, against the
// simulator's transport on loopback.
class ApiPlaybackTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // A process-wide object: the selected device and the loading counter in it outlive this class,
    // so a test that changes them must leave them balanced or rely on init() to select the device
    // again.
    DeviceClients &api = DeviceClients::instance();

    // A live reference, not a copy. Writing to it sets what the simulator will report next, and
    // reading it shows what a command really did to the player.
    devicesim::SimPlayback &playback() { return m_sim->playback(); }
    // Built from the same JSON the simulator lists for that entry, so the path is one the player
    // can find. The index must lie inside the library, since at() does not check for a wrong one
    // in release builds.
    MusicModel song(int index) { return MusicModel::fromJson(devicesim::musicListEntry(m_sim->library().songs().at(index), index)); }
    // Coroutine bodies build no lists or strings themselves (GCC 12): these plain helpers do.
    template <typename... Indices>
    QList<MusicModel> songs(Indices... indices)
    {
        // The fold below appends in argument order, so songs(3, 4, 5) gives those three entries,
        // and songs() gives the empty list that replaceRefusedLocally needs.
        QList<MusicModel> list;
        (list.append(song(indices)), ...);
        return list;
    }
    // Gives three entries of which the first two share a path and differ in title. For index 1
    // that is song 1, song 1 retitled and song 2, which shows that a new title does not make a new
    // identity.
    QList<MusicModel> withRetitledCopy(int index)
    {
        MusicModel::Overrides retitled;
        retitled.title = QStringLiteral("Another title");
        return QList<MusicModel>{song(index), song(index).copyWith(retitled), song(index + 1)};
    }
    // The library comes first and is then filled up to 300 with paths the player does not know.
    // The growing list size numbers the fillers, so with 40 songs they run from n40 to n299 and
    // stay distinct.
    QList<MusicModel> threeHundredSongs()
    {
        QList<MusicModel> many;
        for (int i = 0; i < m_sim->library().size(); ++i)
            many.append(song(i));
        while (many.size() < 300)
            many.append(MusicModel(QStringLiteral("n") + QString::number(many.size()),
                                   QStringLiteral("/music/unknown/") + QString::number(many.size()) + QStringLiteral(".flac")));
        return many;
    }
    // Each field here exercises one clean-up rule: blanks around the path, a track number in the
    // fragment, an artist of blanks only, a padded album and a zero duration. Change it together
    // with kCueTrackRecord.
    QList<MusicModel> cueSong()
    {
        MusicModel cue(QStringLiteral("x"), QStringLiteral(" /music/x.cue#track3 "));
        MusicModel::Overrides extra;
        extra.artist = QStringLiteral("  ");
        extra.album = QStringLiteral(" Album ");
        extra.duration = 0;
        return QList<MusicModel>{cue.copyWith(extra)};
    }
    // The first entry is playable and the second has a blank path, so the outcome depends on which
    // index the caller chooses.
    QList<MusicModel> chosenWithoutPath() { return QList<MusicModel>{song(0), MusicModel(QStringLiteral("n"), QStringLiteral(" "))}; }
    // Status 0 stands for "keep the normal 200 and replace the body"; any other value sends that
    // HTTP status with the body. Either way the fault is spent after one reply.
    static Fault replaceFault(int status, const QByteArray &body)
    {
        Fault fault = Fault::withBody(body);
        if (status)
            fault = Fault::withStatus(status, body);
        fault.remaining = 1;
        return fault;
    }
    // Sets just the three fields a test needs to submit by hand, without polling the player for a
    // request first.
    static RemoteInputEvent eventFor(const QString &requestId, const QString &token, qint64 revision)
    {
        RemoteInputEvent event;
        event.requestId = requestId;
        event.fieldToken = token;
        event.fieldRevision = revision;
        return event;
    }
    // Exceptions are switched off for the parse, so a missing or malformed body gives a discarded
    // value instead of a throw out of the helper. The ordered JSON type keeps keys as sent, which
    // is why tests may compare dump() text and key lists.
    json lastJsonBody(const QString &path) { return json::parse(lastRequest(path).body.toStdString(), nullptr, false); }
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        // Without a recorded request a default one is returned, so a call that sent nothing shows
        // up as a failed comparison of keys or values rather than as a read past the end of a
        // list.
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiPlaybackHost);
        // Forty songs cover the indices the tests pick, 5 being the highest, and fit in a single
        // search page of 300.
        config.songs = 40;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        devicesim::installMusicRoutes(*m_sim);
    }

    void cleanupTestCase()
    {
        // The client object lives on after this class, so its selection is dropped before the
        // simulator behind that address goes away.
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // QtTest calls this before each data row too, so a fault left over from one row cannot answer
    // the next.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // Assigning fresh objects through the references resets queue, position, mode and the test
        // switches in one step, including any that are added later.
        playback() = devicesim::SimPlayback();
        m_sim->remote() = devicesim::SimRemote();
        m_sim->search() = devicesim::SimSearch();
        // Both kinds of selected device are set here: the Bonsoir one is cleared so that the mDNS
        // one is the sole target. Selecting again is needed since some tests clear it.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(kApiPlaybackHost));
    }

    // Play-all, the current-track read, skip, seek and pause move the simulator's transport.
    void transportRoundTrip() { VH_RUN_CORO(transportRoundTripBody()); }
    // The steps build on each other: play-all fills the queue that the current-track read, the
    // skip, the seek and the final page look at. Moving one of them changes what the later checks
    // see.
    QCoro::Task<> transportRoundTripBody()
    {
        const auto &songs = m_sim->library().songs();
        const QString album = songs.first().album;
        VH_CO_VERIFY(co_await api.playback().playMusicAll(album, QStringLiteral("album"), QString(), QStringLiteral("req-1"), 0));
        const auto playAll = lastRequest(QStringLiteral("/music/command"));
        // The empty third argument and the trailing 0 leave no key in the query, while the request
        // id has its own. The list is compared in order.
        VH_CO_COMPARE(queryKeys(playAll), (QStringList{"action", "ip", "music_all_type", "music_all", "request_id"}));
        VH_CO_COMPARE(playAll.queryValue(QStringLiteral("music_all")), album);
        VH_CO_VERIFY(playback().playing);

        // The address given here travels as the ip parameter and does not redirect the call: the
        // request still reaches the simulator on its own address.
        std::optional<CurrentPlaylistItem> current = co_await api.playback().getCurrentPlayingMusic(QStringLiteral("127.0.0.1"));
        VH_CO_VERIFY(current.has_value());
        VH_CO_COMPARE(current->album(), album);
        VH_CO_COMPARE(lastRequest(QStringLiteral("/music/current_playlist/current_playing")).queryValue(QStringLiteral("ip")),
                      QStringLiteral("127.0.0.1"));

        // Three empty arguments add nothing to the query, so the bare command is action and ip.
        const MusicResponse next = co_await api.playback().nextTrack(QString(), QString(), QString());
        VH_CO_COMPARE(next.code, qint64(1));
        VH_CO_COMPARE(next.message, QStringLiteral("命令已提交"));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/command"))), (QStringList{"action", "ip"}));
        // The queue holds the songs of one album. If that album had a single track, there would be
        // nothing to skip to and the index would stay 0.
        VH_CO_COMPARE(playback().currentIndex, playback().queue.size() > 1 ? 1 : 0);

        // A seek with a position sends both the percentage and the position; -1 sends no position.
        VH_CO_VERIFY(co_await api.playback().sendMusicProgress(QString(), QStringLiteral("local"), 12000, 40, QStringLiteral("x"), QString()));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/command"))),
                      (QStringList{"action", "ip", "song_progress", "position_ms", "song_name", "metadata_key_source"}));
        // Compared with >= because the transport is playing and its position may have moved on
        // since the seek to 12000 ms.
        VH_CO_VERIFY(playback().positionMs() >= 12000);
        // Zero is a real percentage, so song_progress is sent even here, whereas the empty source
        // and song name leave no key.
        VH_CO_VERIFY(co_await api.playback().sendMusicProgress(QString(), QString(), -1, 0, QString(), QString()));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/command"))), (QStringList{"action", "ip", "song_progress"}));

        // The progress comes back as raw JSON. hasActivePlayback must still be true at this point,
        // as the pause follows below.
        const std::optional<json> progress = co_await api.playback().getMusicProgress(kApiPlaybackHost);
        VH_CO_VERIFY(progress.has_value());
        VH_CO_COMPARE(progress->at("hasActivePlayback").get<bool>(), true);

        const MusicResponse paused = co_await api.playback().pauseMusic(QString(), QString(), QString(), QString(), QString(), std::nullopt);
        VH_CO_COMPARE(paused.code, qint64(1));
        VH_CO_VERIFY(!playback().playing);

        const CurrentPlaylistResponse page = co_await api.playback().getCurrentPlaylist(QStringLiteral("127.0.0.1"), 0, QStringLiteral("default"));
        // The whole queue fits in one page: the library has 40 songs and the client asks for 500,
        // so the entry count and the reported total agree.
        VH_CO_COMPARE(page.data.size(), playback().queue.size());
        VH_CO_COMPARE(page.total, qint64(playback().queue.size()));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/current_playlist"))),
                      (QStringList{"type_play", "page", "pageSize", "ip"}));
        VH_CO_COMPARE(lastRequest(QStringLiteral("/music/current_playlist")).queryValue(QStringLiteral("pageSize")), QStringLiteral("500"));
    }

    // A CUE track is played by its legacy path and its id under all three keys.
    void playSendsTrackIds() { VH_RUN_CORO(playSendsTrackIdsBody()); }
    // Passes a non-zero track id with every other argument filled, then a pause with id 0, to show
    // both sides of the rule for sending ids.
    QCoro::Task<> playSendsTrackIdsBody()
    {
        // A path from the simulator's library, since its own transport handles the command here
        // and no reply is scripted.
        const QString song = m_sim->library().songs().at(3).path;
        const MusicResponse played = co_await api.playback().playMusic(QStringLiteral("ctx-1"), QStringLiteral("local"), QStringLiteral("Song"),
                                                            song, QStringLiteral("com.velmora.music"), 7, QStringLiteral("default"));
        VH_CO_COMPARE(played.code, qint64(1));
        const auto r = lastRequest(QStringLiteral("/music/command"));
        // The three id keys close the list, all with the same value 7, so a player that reads any
        // one of them finds the track.
        VH_CO_COMPARE(queryKeys(r), (QStringList{"action", "ip", "song_path", "song_name", "type_play", "metadata_key_source",
                                                 "targetPackage", "controlContextId", "track_id", "trackId", "cue_track_id"}));
        for (const char *key : {"track_id", "trackId", "cue_track_id"})
            VH_CO_COMPARE(r.queryValue(QString::fromLatin1(key)), QStringLiteral("7"));
        // An id of 0 means no track inside the file: none of the three id keys is sent, and the
        // path alone names what to pause.
        const MusicResponse paused = co_await api.playback().pauseMusic(QString(), QString(), QString(), song, QString(), 0);
        VH_CO_COMPARE(paused.code, qint64(1));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/command"))), (QStringList{"action", "ip", "song_path"}));
        VH_CO_COMPARE(lastRequest(QStringLiteral("/music/command")).queryValue(QStringLiteral("song_path")), song);
    }

    // The rows fix how a command reply is judged. Code 0 with true data passes, and so does a 200
    // given as text even when data is false; code 500, a list and a body that is not JSON fail.
    void commandSuccessRule_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("code 0, data true") << QByteArray(R"({"code":0,"data":true})") << true;
        QTest::newRow("code text 200, data false") << QByteArray(R"({"code":"200","data":false})") << true;
        QTest::newRow("code 500, data text false") << QByteArray(R"({"code":500,"data":"false"})") << false;
        // On the wire this is a JSON string whose content is itself JSON, so it has to be decoded
        // twice before the code can be read.
        QTest::newRow("JSON text of a map") << QByteArray("\"{\\\"code\\\":1}\"") << true;
        QTest::newRow("array") << QByteArray(R"([{"code":1}])") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
    }
    void commandSuccessRule() { VH_RUN_CORO(commandSuccessRuleBody()); }
    // Runs once per row. The skip command stands in for the other commands, as it needs no
    // arguments.
    QCoro::Task<> commandSuccessRuleBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        m_sim->setFault(QStringLiteral("/music/command"), onceWithBody(body));
        const MusicResponse r = co_await api.playback().nextTrack(QString(), QString(), QString());
        // The reply is reduced to two codes: 0, 200 and 1 in the rows all come back as 1, and
        // failures as -1. The message is likewise one of two fixed texts, not the one from the
        // device.
        VH_CO_COMPARE(r.code, ok ? qint64(1) : qint64(-1));
        VH_CO_COMPARE(r.message, ok ? QStringLiteral("命令已提交") : QStringLiteral("操作失败"));
    }

    void commandFailures() { VH_RUN_CORO(commandFailuresBody()); }
    QCoro::Task<> commandFailuresBody()
    {
        // No limit is set on this fault, so both calls below meet the 500: one reports it as code
        // -1, the other as false. It is then cleared by hand.
        Fault status = Fault::withStatus(500, R"({"code":500})");
        m_sim->setFault(QStringLiteral("/music/command"), status);
        VH_CO_COMPARE((co_await api.playback().previousTrack(QString(), QString(), QString())).code, qint64(-1));
        VH_CO_VERIFY(!(co_await api.playback().playMusicAll(QStringLiteral("x"), QStringLiteral("album"), QString(), QString(), 0)));
        m_sim->http().clearFaults();
        // No device selected: nothing is sent.
        api.http().clearMdnsDevice();
        // The two earlier calls did reach the simulator. Clearing the record here makes the empty
        // list at the end speak for the calls without a device alone.
        m_sim->http().clearRequests();
        VH_CO_VERIFY(!(co_await api.playback().sendMusicProgress(QString(), QString(), 0, 0, QString(), QString())));
        VH_CO_VERIFY(!(co_await api.playback().playMusicContext(QStringLiteral("9"), QStringLiteral("n"), QStringLiteral("recent"), QString(),
                                                     QString(), QString(), QString(), 0)));
        VH_CO_VERIFY(m_sim->http().requests().isEmpty());
    }

    // Mode 2 is requested in each row. It counts as set when applied is true or a text 1 and
    // actualMode equals 2, whether written as 2.0 or as text; otherwise the call reports failure
    // even though the HTTP request went through.
    void playModeV2_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("confirmed, mode as text") << QByteArray(R"({"code":1,"applied":true,"actualMode":"2"})") << true;
        QTest::newRow("applied 1 as text") << QByteArray(R"({"code":200,"applied":"1","actualMode":2.0})") << true;
        QTest::newRow("not applied") << QByteArray(R"({"code":1,"applied":false,"actualMode":2})") << false;
        QTest::newRow("other mode") << QByteArray(R"({"code":1,"applied":true,"actualMode":1,"reason":"busy"})") << false;
        // The same reply passes the ordinary command rule in commandSuccessRule. Here it lacks
        // both applied and actualMode, so it confirms nothing.
        QTest::newRow("truthy data does not count") << QByteArray(R"({"code":0,"data":true})") << false;
    }
    void playModeV2() { VH_RUN_CORO(playModeV2Body()); }
    QCoro::Task<> playModeV2Body()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        m_sim->setFault(QStringLiteral("/music/command"), onceWithBody(body));
        // A control context is given, so the strict confirmation applies. The blanks around the
        // context and after the package name are there to be trimmed, as the value checks below
        // confirm.
        const bool sent = co_await api.playback().setPlayMode(QStringLiteral(" ctx-9 "), 2, QStringLiteral("com.velmora.kugouhifi"),
                                                   QStringLiteral("com.velmora.kugouhifi "));
        VH_CO_COMPARE(sent, ok);
        const auto r = lastRequest(QStringLiteral("/music/command"));
        // The mode itself travels as song_collect, and the remaining keys name the target and the
        // source.
        VH_CO_COMPARE(queryKeys(r), (QStringList{"action", "ip", "song_collect", "targetPackage", "controlContextId", "sourcePlatform",
                                                 "metadata_key_source", "packageName"}));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("controlContextId")), QStringLiteral("ctx-9"));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("packageName")), QStringLiteral("com.velmora.kugouhifi"));
    }

    void playModeScalar() { VH_RUN_CORO(playModeScalarBody()); }
    QCoro::Task<> playModeScalarBody()
    {
        // A managed source without a control context sends the mode alone.
        VH_CO_VERIFY(co_await api.playback().setPlayMode(QString(), 1, QStringLiteral("com.velmora.kugouhifi"), QString()));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/command"))), (QStringList{"action", "ip", "song_collect"}));
        // Read from the simulator's state: the short form of the request is enough to change the
        // mode.
        VH_CO_COMPARE(playback().playMode, 1);
        // For this source the name is sent along under three keys, although there is no control
        // context here either.
        VH_CO_VERIFY(co_await api.playback().setPlayMode(QString(), 3, QStringLiteral("spotify"), QString()));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/command"))),
                      (QStringList{"action", "ip", "song_collect", "sourcePlatform", "metadata_key_source", "packageName"}));
        // The simulator's own v2 reply: a player that kept another mode is refused.
        playback().reportedModeOverride = 0;
        // The player is asked for 2 but its reply names 0, so the call must return false.
        VH_CO_VERIFY(!(co_await api.playback().setPlayMode(QStringLiteral("c"), 2, QString(), QStringLiteral("pkg"))));
        std::optional<int> mode = co_await api.playback().getPlayMode(QString());
        // The override changes the reply of the command alone. The simulator did store 2, and a
        // plain read returns it.
        VH_CO_COMPARE(mode, std::optional<int>(2));
        // The empty address adds no ip parameter, so the target is the bare path without a
        // question mark.
        VH_CO_COMPARE(lastRequest(QStringLiteral("/music/play_mode")).target, QByteArray("/music/play_mode"));
    }

    // A mode is read from playMode, play_mode or mode, as number or text. Null is passed over in
    // favour of the next alias, 3 is accepted and 4 is not, and a false hasPlayMode, also as text,
    // overrides a mode that would be valid by itself.
    void playModeRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mode");  // -1: none
        QTest::newRow("play_mode text") << QByteArray(R"({"play_mode":"3"})") << 3;
        QTest::newRow("first non-null alias") << QByteArray(R"({"playMode":null,"mode":1})") << 1;
        QTest::newRow("out of range") << QByteArray(R"({"mode":4})") << -1;
        QTest::newRow("hasPlayMode false") << QByteArray(R"({"hasPlayMode":false,"playMode":1})") << -1;
        QTest::newRow("hasPlayMode text false") << QByteArray(R"({"hasPlayMode":"false","playMode":1})") << -1;
        QTest::newRow("not a number") << QByteArray(R"({"playMode":"loop"})") << -1;
        QTest::newRow("array") << QByteArray(R"([1])") << -1;
    }
    void playModeRead() { VH_RUN_CORO(playModeReadBody()); }
    QCoro::Task<> playModeReadBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, mode);
        m_sim->setFault(QStringLiteral("/music/play_mode"), onceWithBody(body));
        const std::optional<int> read = co_await api.playback().getPlayMode(kApiPlaybackHost);
        // The int column has no way to hold "none", so a negative mode is turned into an empty
        // optional before comparing.
        VH_CO_COMPARE(read, mode < 0 ? std::optional<int>() : std::optional<int>(mode));
    }

    // The rows give the order of choice: currentItem if there is one, otherwise the first entry of
    // data, otherwise nothing. With A and B in the list and no current item the result is A. A
    // bare list as the body is not searched.
    void currentPlayingReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");  // empty: none
        QTest::newRow("no current item, two items") << QByteArray(R"({"code":200,"data":[{"title":"A"},{"title":"B"}]})") << "A";
        QTest::newRow("current item wins") << QByteArray(R"({"code":200,"data":[{"title":"A"}],"currentItem":{"title":"C"}})") << "C";
        QTest::newRow("empty list") << QByteArray(R"({"code":200,"data":[]})") << "";
        QTest::newRow("array body") << QByteArray(R"([{"title":"A"}])") << "";
    }
    void currentPlayingReplies() { VH_RUN_CORO(currentPlayingRepliesBody()); }
    QCoro::Task<> currentPlayingRepliesBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        m_sim->setFault(QStringLiteral("/music/current_playlist/current_playing"), onceWithBody(body));
        const std::optional<CurrentPlaylistItem> item = co_await api.playback().getCurrentPlayingMusic(QString());
        // An empty title in the row stands for no item, so presence is compared first and the
        // title is looked at only when there is an item.
        VH_CO_COMPARE(item.has_value(), !title.isEmpty());
        if (item)
            VH_CO_COMPARE(item->title(), title);
        // The running mark must be gone after each outcome, with or without an item. If it stayed,
        // later reads would be turned away as duplicates.
        VH_CO_VERIFY(!api.playback().isCurrentPlayingRequestRunning());
    }

    // The current-track read is single-flight and gives way to song-list downloads.
    void currentPlayingSingleFlight() { VH_RUN_CORO(currentPlayingSingleFlightBody()); }
    // Holds one read open with a delayed reply, starts a second one meanwhile, and counts the
    // recorded requests to prove that the second was not sent.
    QCoro::Task<> currentPlayingSingleFlightBody()
    {
        // The 300 ms delay is the window in which the second read has to be made. It applies to
        // one reply, so nothing later is slowed down.
        Fault slow = Fault::delayedHead(300);
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/music/current_playlist/current_playing"), slow);
        // A QCoro task starts running when it is called, not when it is awaited. That is why the
        // running mark can be checked on the next line while the result is still open.
        QCoro::Task<std::optional<CurrentPlaylistItem>> first = api.playback().getCurrentPlayingMusic(QString());
        VH_CO_VERIFY(api.playback().isCurrentPlayingRequestRunning());
        const std::optional<CurrentPlaylistItem> second = co_await api.playback().getCurrentPlayingMusic(QString());
        VH_CO_VERIFY(!second.has_value());
        // A song-list download waits for the running read, then goes on.
        co_await api.playback()._waitForCurrentPlayingRequestBeforeMusicList();
        VH_CO_VERIFY(!api.playback().isCurrentPlayingRequestRunning());
        // The result is not needed, but awaiting the task makes sure the read has ended before its
        // request is counted.
        co_await std::move(first);
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/current_playlist/current_playing")).size(), 1);

        // The loading counter is raised and lowered around one call, and lowered before the
        // checks, so it is balanced whatever they find. The request count stays at 1 because the
        // read gives up before sending.
        api.http().beginMusicListLoading();
        const std::optional<CurrentPlaylistItem> skipped = co_await api.playback().getCurrentPlayingMusic(QString());
        api.http().endMusicListLoading();
        VH_CO_VERIFY(!skipped.has_value());
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/current_playlist/current_playing")).size(), 1);
    }

    // A wait for the running read fails with the cancellation when its handle is cancelled.
    void waitForCurrentPlayingCancelled() { VH_RUN_CORO(waitForCurrentPlayingCancelledBody()); }
    // The delay of 400 ms against a cancel at 50 ms leaves ample time for the wait to be
    // interrupted while the read is still open.
    QCoro::Task<> waitForCurrentPlayingCancelledBody()
    {
        Fault slow = Fault::delayedHead(400);
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/music/current_playlist/current_playing"), slow);
        QCoro::Task<std::optional<CurrentPlaylistItem>> first = api.playback().getCurrentPlayingMusic(QString());
        CancelToken token;
        // The lambda takes its own copy of the token, which shares its state with the one passed
        // to the wait, so cancelling the copy is enough. It is mutable because cancel() changes
        // the object.
        QTimer::singleShot(50, [token]() mutable { token.cancel(QStringLiteral("page closed")); });
        bool raised = false;
        try {
            co_await api.playback()._waitForCurrentPlayingRequestBeforeMusicList(token);
        } catch (const ApiClientError &error) {
            // Checking the kind keeps other client errors, such as a failed connection, from
            // passing as a cancellation.
            raised = error.kind() == ApiClientError::Kind::cancelled;
        }
        VH_CO_VERIFY(raised);
        // The token was given to the wait and not to this read, which runs on to its delayed
        // reply. Awaiting it keeps it from reaching into the next test.
        co_await std::move(first);
    }

    void currentPlaylistFailures() { VH_RUN_CORO(currentPlaylistFailuresBody()); }
    // A reply that cannot be used does not raise an error here: the caller gets a default response
    // and has to tell it from a real one by its code and message.
    QCoro::Task<> currentPlaylistFailuresBody()
    {
        // Malformed UTF-8 inside a name fails the read: the default reply comes back.
        m_sim->setFault(QStringLiteral("/music/current_playlist"), onceWithBody("{\"code\":200,\"data\":[{\"title\":\"\xff\xfe\"}]}"));
        CurrentPlaylistResponse bad = co_await api.playback().getCurrentPlaylist(std::nullopt, 2, QStringLiteral("default"));
        VH_CO_COMPARE(bad.code, qint64(0));
        // The default index is -1, for no current entry, so it cannot be mistaken for the first
        // one.
        VH_CO_COMPARE(bad.currentIndex, std::optional<qint64>(-1));
        // Without an address the ip key is left out, unlike in transportRoundTrip, where it closes
        // the list.
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/current_playlist"))), (QStringList{"type_play", "page", "pageSize"}));
        m_sim->setFault(QStringLiteral("/music/current_playlist"), Fault::withStatus(503, "{}"));
        bad = co_await api.playback().getCurrentPlaylist(QString(), 0, QStringLiteral("default"));
        VH_CO_COMPARE(bad.message, std::optional<QString>(QStringLiteral("No data available")));
    }

    void progressFailures() { VH_RUN_CORO(progressFailuresBody()); }
    QCoro::Task<> progressFailuresBody()
    {
        // The reply is valid JSON but a list, and the progress read accepts nothing but a map.
        m_sim->setFault(QStringLiteral("/music/progress"), onceWithBody("[1,2]"));
        VH_CO_VERIFY(!(co_await api.playback().getMusicProgress(kApiPlaybackHost)).has_value());
        // Any map is accepted: there is no code test.
        m_sim->setFault(QStringLiteral("/music/progress"), onceWithBody(R"({"code":0,"current":"0x10"})"));
        const std::optional<json> map = co_await api.playback().getMusicProgress(kApiPlaybackHost);
        VH_CO_VERIFY(map.has_value());
        // The text arrives as it was sent. Turning values such as "0x10" into numbers is left to
        // the caller.
        VH_CO_COMPARE(map->at("current").get<std::string>(), std::string("0x10"));
    }

    // The context play posts one JSON body; the track id goes under one key only.
    void contextPlay() { VH_RUN_CORO(contextPlayBody()); }
    // Covers the play request that carries its arguments in a JSON body instead of the query,
    // first with the simulator's own reply and then with a refusal.
    QCoro::Task<> contextPlayBody()
    {
        const QString song = m_sim->library().songs().at(5).path;
        // The blanks around the id are there to be trimmed, as the check for "42" below shows. The
        // empty fifth argument is the one left unset.
        VH_CO_VERIFY(co_await api.playback().playMusicContext(QStringLiteral(" 42 "), QStringLiteral("Recent"), QStringLiteral("recent_played"),
                                                   QStringLiteral("r-1"), QString(), song, QStringLiteral("T"), 7));
        const auto r = lastRequest(QStringLiteral("/music/context/play"));
        VH_CO_COMPARE(r.method, QByteArray("POST"));
        VH_CO_COMPARE(r.header("content-type"), QByteArray("application/json; charset=utf-8"));
        const json body = json::parse(r.body.toStdString());
        // The body is walked entry by entry in the order received, so the comparison covers order
        // as well as presence.
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        VH_CO_COMPARE(keys, (QStringList{"type", "ip", "context_type", "context_name", "context_id", "target_path", "target_title",
                                         "play_mode", "request_id", "track_id"}));
        VH_CO_COMPARE(body.at("context_id").get<std::string>(), std::string("42"));
        VH_CO_COMPARE(body.at("track_id").get<int>(), 7);
        // The target path was that of song 5, so the player must have started there and not at the
        // top of the context.
        VH_CO_COMPARE(playback().currentSong(), 5);
        // Code 0 with data true passes in commandSuccessRule; with data false the same code is a
        // refusal.
        m_sim->setFault(QStringLiteral("/music/context/play"), onceWithBody(R"({"code":0,"data":false})"));
        VH_CO_VERIFY(!(co_await api.playback().playMusicContext(QString(), QString(), QStringLiteral("x"), QString(), QString(), QString(),
                                                     QString(), 0)));
    }

    // Replace: a repeated identity is sent once and the chosen index follows the identity.
    void replaceLocalQueue() { VH_RUN_CORO(replaceLocalQueueBody()); }
    QCoro::Task<> replaceLocalQueueBody()
    {
        // The list is song 1, song 1 retitled, song 2, and index 1 chooses the retitled copy.
        // Dropping the repeat leaves songs 1 and 2, and the choice moves to index 0, where its
        // identity now sits.
        LocalPlaylistReplaceStatus status = co_await api.queue().replaceLocalCurrentPlaylist(1, withRetitledCopy(1));
        VH_CO_COMPARE(toString(status), toString(LocalPlaylistReplaceStatus::success));
        const auto r = lastRequest(QStringLiteral("/music/list/replace/local"));
        VH_CO_COMPARE(r.method, QByteArray("POST"));
        // Although this is a POST, the tracks travel in the query and the body stays empty.
        VH_CO_VERIFY(r.body.isEmpty());
        VH_CO_COMPARE(r.header("connection").toLower(), QByteArray("close"));
        VH_CO_COMPARE(queryKeys(r), (QStringList{"tracks", "currentIndex", "ip"}));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("currentIndex")), QStringLiteral("0"));
        const json tracks = json::parse(r.queryValue(QStringLiteral("tracks")).toStdString());
        VH_CO_COMPARE(int(tracks.size()), 2);
        VH_CO_COMPARE(QString::fromStdString(tracks[1]["musicPath"].get<std::string>()), m_sim->library().songs().at(2).path);
        VH_CO_COMPARE(playback().queue, (QList<int>{1, 2}));
        VH_CO_COMPARE(playback().currentIndex, 0);

        // An index past the end chooses the last song.
        status = co_await api.queue().replaceLocalCurrentPlaylist(99, songs(3, 4, 5));
        // Index 99 with three songs is brought back to 2, the last position.
        VH_CO_COMPARE(toString(status), toString(LocalPlaylistReplaceStatus::success));
        VH_CO_COMPARE(playback().currentIndex, 2);

        // A few hundred tracks travel in the query of one request.
        status = co_await api.queue().replaceLocalCurrentPlaylist(0, threeHundredSongs());
        VH_CO_COMPARE(toString(status), toString(LocalPlaylistReplaceStatus::failed));  // the simulator knows only its own library
        const auto big = lastRequest(QStringLiteral("/music/list/replace/local"));
        // The refusal came from the player, so the request still has to hold all 300 tracks, none
        // cut off on the way.
        VH_CO_COMPARE(int(json::parse(big.queryValue(QStringLiteral("tracks")).toStdString()).size()), 300);
        // The length is logged and not checked, since it depends on the titles and paths and on
        // how they are percent-encoded.
        qInfo("replace request target for 300 tracks: %lld bytes", qint64(big.target.size()));
    }

    void replaceTrackRecord() { VH_RUN_CORO(replaceTrackRecordBody()); }
    QCoro::Task<> replaceTrackRecordBody()
    {
        LocalPlaylistReplaceStatus status = LocalPlaylistReplaceStatus::failed;
        // The reply is scripted because the track is not one from the simulator's library and its
        // own route would refuse it.
        m_sim->setFault(QStringLiteral("/music/list/replace/local"), onceWithBody(R"({"code":1,"data":true})"));
        status = co_await api.queue().replaceLocalCurrentPlaylist(0, cueSong());
        VH_CO_COMPARE(toString(status), toString(LocalPlaylistReplaceStatus::success));
        const json tracks = json::parse(lastRequest(QStringLiteral("/music/list/replace/local")).queryValue(QStringLiteral("tracks")).toStdString());
        // Compared as text, so a changed key order, an extra key or a number written as text fails
        // here too.
        VH_CO_COMPARE(QString::fromStdString(tracks[0].dump()),
                      kCueTrackRecord);
    }

    // The rows separate a player that lacks the endpoint from one that refuses. A known marker in
    // the message, whatever its letter case, and HTTP 404 or 501 mean unsupported; a different
    // message, an unreadable body and HTTP 500 mean failed.
    void replaceOutcomes_data()
    {
        QTest::addColumn<int>("httpStatus");  // 0: the fault body with 200
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<LocalPlaylistReplaceStatus>("expected");
        QTest::newRow("marker in capitals") << 0 << QByteArray(R"({"code":1,"data":false,"message":"Unknown Request Path: /x"})")
                                            << LocalPlaylistReplaceStatus::unsupported;
        QTest::newRow("no handler") << 0 << QByteArray(R"({"code":0,"message":"no handler for path"})") << LocalPlaylistReplaceStatus::unsupported;
        QTest::newRow("other message") << 0 << QByteArray(R"({"code":1,"data":false,"message":"busy"})") << LocalPlaylistReplaceStatus::failed;
        QTest::newRow("malformed text") << 0 << QByteArray("{code:1") << LocalPlaylistReplaceStatus::failed;
        QTest::newRow("array") << 0 << QByteArray("[]") << LocalPlaylistReplaceStatus::failed;
        // For the HTTP rows the body is an empty map, so the status alone must decide the result.
        QTest::newRow("HTTP 404") << 404 << QByteArray("{}") << LocalPlaylistReplaceStatus::unsupported;
        QTest::newRow("HTTP 501") << 501 << QByteArray("{}") << LocalPlaylistReplaceStatus::unsupported;
        QTest::newRow("HTTP 500") << 500 << QByteArray("{}") << LocalPlaylistReplaceStatus::failed;
    }
    void replaceOutcomes() { VH_RUN_CORO(replaceOutcomesBody()); }
    QCoro::Task<> replaceOutcomesBody()
    {
        LocalPlaylistReplaceStatus status = LocalPlaylistReplaceStatus::failed;
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(LocalPlaylistReplaceStatus, expected);
        // The spy is connected before the call and must stay empty in each row, also for those
        // that end as unsupported.
        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        m_sim->setFault(QStringLiteral("/music/list/replace/local"), replaceFault(httpStatus, body));
        status = co_await api.queue().replaceLocalCurrentPlaylist(0, songs(0));
        // Both sides go through toString so that a mismatch prints the names of the states.
        VH_CO_COMPARE(toString(status), toString(expected));
        // The replace reports a missing endpoint through its own result.
        VH_CO_COMPARE(events.size(), 0);
    }

    void replaceRefusedLocally() { VH_RUN_CORO(replaceRefusedLocallyBody()); }
    // Both calls end as failed, the same as a refusal by the player. The empty request list at the
    // end is what shows that they stopped before sending.
    QCoro::Task<> replaceRefusedLocallyBody()
    {
        LocalPlaylistReplaceStatus status = LocalPlaylistReplaceStatus::failed;
        status = co_await api.queue().replaceLocalCurrentPlaylist(0, songs());
        VH_CO_COMPARE(toString(status), toString(LocalPlaylistReplaceStatus::failed));
        // The chosen song has no path: it cannot start.
        status = co_await api.queue().replaceLocalCurrentPlaylist(1, chosenWithoutPath());
        VH_CO_COMPARE(toString(status), toString(LocalPlaylistReplaceStatus::failed));
        VH_CO_VERIFY(m_sim->requests(QStringLiteral("/music/list/replace/local")).isEmpty());
    }

    void removeAndClear() { VH_RUN_CORO(removeAndClearBody()); }
    QCoro::Task<> removeAndClearBody()
    {
        // The queue holds library indices 0, 1 and 2 with the last one current. The page read next
        // supplies the items used for the rest of the test, even after the queue has changed.
        playback().queue = QList<int>() << 0 << 1 << 2;
        playback().currentIndex = 2;
        CurrentPlaylistResponse page = co_await api.playback().getCurrentPlaylist(QString(), 0, QStringLiteral("default"));
        VH_CO_COMPARE(page.data.size(), 3);
        VH_CO_VERIFY(co_await api.queue().removeCurrentPlaylistItem(page.data.at(0)));
        const json removeBody = lastJsonBody(QStringLiteral("/music/current_playlist/remove"));
        QStringList keys;
        for (auto it = removeBody.begin(); it != removeBody.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        VH_CO_COMPARE(keys, (QStringList{"id", "musicPath", "trackId", "startOffset", "endOffset", "playOrder"}));
        VH_CO_COMPARE(lastRequest(QStringLiteral("/music/current_playlist/remove")).header("content-type"),
                      QByteArray("application/json; charset=UTF-8"));
        VH_CO_COMPARE(playback().queue, (QList<int>{1, 2}));
        // Removing an entry before the current one moves the index from 2 to 1, so song 2 stays
        // current.
        VH_CO_COMPARE(playback().currentIndex, 1);
        // An item the player does not hold is not confirmed; an invalid item is never sent.
        VH_CO_VERIFY(!(co_await api.queue().removeCurrentPlaylistItem(page.data.at(0))));
        // The count is taken after the unconfirmed removal, which did reach the player, so
        // equality afterwards shows that the invalid item added no request.
        const int sent = int(m_sim->requests(QStringLiteral("/music/current_playlist/remove")).size());
        VH_CO_VERIFY(!(co_await api.queue().removeCurrentPlaylistItem(CurrentPlaylistItem())));
        VH_CO_COMPARE(int(m_sim->requests(QStringLiteral("/music/current_playlist/remove")).size()), sent);
        // The confirmation has to be a real boolean: removed as the text "true" is not accepted,
        // although code 200 is.
        m_sim->setFault(QStringLiteral("/music/current_playlist/remove"), onceWithBody(R"({"code":200,"data":{"removed":"true"}})"));
        VH_CO_VERIFY(!(co_await api.queue().removeCurrentPlaylistItem(page.data.at(1))));

        // A stale total is refused by the player; the one it holds clears the queue.
        // (A scripted body replaces the reply only: the player did remove that item.)
        VH_CO_VERIFY(!(co_await api.queue().clearCurrentPlaylist(page.data.at(2), 3)));
        // The removal above left just song 2 in the queue, so the size passed here is 1, while the
        // 3 tried before came from the first page.
        VH_CO_VERIFY(co_await api.queue().clearCurrentPlaylist(page.data.at(2), playback().queue.size()));
        VH_CO_VERIFY(playback().queue.isEmpty());
        // Clearing a queue that is already empty succeeds, with no expected item and a total of 0
        // that matches.
        VH_CO_VERIFY(co_await api.queue().clearCurrentPlaylist(std::nullopt, 0));
        const json clearBody = lastJsonBody(QStringLiteral("/music/current_playlist/clear"));
        VH_CO_COMPARE(QString::fromStdString(clearBody.dump()),
                      kEmptyClearBody);
        // An HTTP error gives false as well, for the same arguments that have just succeeded.
        m_sim->setFault(QStringLiteral("/music/current_playlist/clear"), Fault::withStatus(500, "{}"));
        VH_CO_VERIFY(!(co_await api.queue().clearCurrentPlaylist(std::nullopt, 0)));
    }

    // Keys, display and standby: bodies, the address rule and the success rule.
    void remoteCommands() { VH_RUN_CORO(remoteCommandsBody()); }
    // Each command is sent with a full and a blank argument, to fix what is trimmed, what falls
    // back and what is refused.
    QCoro::Task<> remoteCommandsBody()
    {
        // Without an address the command goes to the selected device. The direction is trimmed
        // before it is sent.
        VH_CO_VERIFY(co_await api.remoteControl().sendRemoteKeyCommand(std::nullopt, QStringLiteral(" up "), std::nullopt));
        VH_CO_COMPARE(QString::fromStdString(lastJsonBody(QStringLiteral("/remote/key")).dump()),
                      QStringLiteral(R"({"type":"direction_key","direction":"up"})"));
        // A direction of blanks counts as not given, so the system key is used instead. The
        // recorded keys show one entry of each kind.
        VH_CO_VERIFY(co_await api.remoteControl().sendRemoteKeyCommand(kApiPlaybackHost, QStringLiteral("  "), QStringLiteral("back")));
        VH_CO_COMPARE(m_sim->remote().keys, (QStringList{"direction:up", "system:back"}));
        const int sent = int(m_sim->requests(QStringLiteral("/remote/key")).size());
        // Neither a direction nor a system key is left after trimming, so the call fails and the
        // request count stays as it was.
        VH_CO_VERIFY(!(co_await api.remoteControl().sendRemoteKeyCommand(kApiPlaybackHost, std::nullopt, QStringLiteral(" "))));
        VH_CO_COMPARE(int(m_sim->requests(QStringLiteral("/remote/key")).size()), sent);

        VH_CO_VERIFY(co_await api.remoteControl().showPlayerDisplay(kApiPlaybackHost, QStringLiteral(" vu_meter ")));
        VH_CO_COMPARE(m_sim->remote().display, QStringLiteral("vu_meter"));
        VH_CO_VERIFY(!(co_await api.remoteControl().showPlayerDisplay(kApiPlaybackHost, QStringLiteral("mirror"))));  // the player refuses unknown pages
        // A page name of blanks has nothing left to show after trimming and is refused as well.
        VH_CO_VERIFY(!(co_await api.remoteControl().showPlayerDisplay(kApiPlaybackHost, QStringLiteral("   "))));

        // Code 0 is accepted here because data is the text "1", which counts as true.
        m_sim->setFault(QStringLiteral("/device/shutdown"), onceWithBody(R"({"code":0,"data":"1"})"));
        VH_CO_VERIFY(co_await api.remoteControl().shutdownDevice(std::nullopt));
        VH_CO_COMPARE(QString::fromStdString(lastJsonBody(QStringLiteral("/device/shutdown")).dump()),
                      QStringLiteral(R"({"type":"shutdownDevice"})"));
        VH_CO_VERIFY(co_await api.remoteControl().shutdownDevice(std::nullopt));
        VH_CO_VERIFY(m_sim->remote().standby);

        // No base URL and no device: nothing to send to.
        api.http().clearMdnsDevice();
        VH_CO_VERIFY(!(co_await api.remoteControl().sendRemoteKeyCommand(std::nullopt, QStringLiteral("ok"), std::nullopt)));
        // An explicit address is reached directly.
        VH_CO_VERIFY(co_await api.remoteControl().sendRemoteKeyCommand(kApiPlaybackHost, QStringLiteral("ok"), std::nullopt));
        VH_CO_COMPARE(m_sim->remote().keys.last(), QStringLiteral("direction:ok"));
    }

    // Poll, claim and submit one text-input request of the player.
    void remoteInputFlow() { VH_RUN_CORO(remoteInputFlowBody()); }
    // The steps follow the life of one request: it is polled, claimed by one client, submitted,
    // and then closed for good. The event from the poll is carried through all of them.
    QCoro::Task<> remoteInputFlowBody()
    {
        // The id holds a slash, a space and a letter outside ASCII, so each kind of character that
        // needs encoding in a path is covered.
        m_sim->remote().addInputRequest(QStringLiteral("req/1 ü"), QStringLiteral("hel"));
        const std::optional<RemoteInputPollResult> polled = co_await api.remoteControl().pollRemoteInput(QStringLiteral("client-1"), 0);
        VH_CO_VERIFY(polled.has_value());
        VH_CO_COMPARE(polled->code, qint64(200));
        VH_CO_VERIFY(polled->event.has_value());
        VH_CO_COMPARE(polled->event->requestId, QStringLiteral("req/1 ü"));
        VH_CO_COMPARE(QString::fromStdString(lastJsonBody(QStringLiteral("/remote-input/poll")).dump()),
                      QStringLiteral(R"({"clientId":"client-1","cursor":0,"appState":"foreground"})"));

        VH_CO_VERIFY(co_await api.remoteControl().claimRemoteInput(QStringLiteral("client-1"), polled->event->requestId));
        // The id is one path segment: its slash is percent-encoded, never a path separator.
        VH_CO_COMPARE(m_sim->http().requests().last().target, QByteArray("/remote-input/req%2F1%20%C3%BC/claim"));
        // The first client already holds the claim, so the player turns a second client away.
        VH_CO_VERIFY(!(co_await api.remoteControl().claimRemoteInput(QStringLiteral("client-2"), polled->event->requestId)));
        // The whole event is passed because the field token and revision it holds go into the
        // body, while the request id goes into the path.
        VH_CO_VERIFY(co_await api.remoteControl().submitRemoteInput(QStringLiteral("client-1"), *polled->event, QStringLiteral("hello")));
        VH_CO_COMPARE(m_sim->remote().inputs.first().submittedText, QStringLiteral("hello"));
        const json submitted = json::parse(m_sim->http().requests().last().body.toStdString());
        VH_CO_COMPARE(QString::fromStdString(submitted.dump()),
                      QStringLiteral(R"({"clientId":"client-1","fieldToken":"field-req/1 ü","fieldRevision":1,"text":"hello"})"));
        // A closed request cannot be cancelled any more.
        VH_CO_VERIFY(!(co_await api.remoteControl().cancelRemoteInput(QStringLiteral("client-1"), polled->event->requestId)));
    }

    void remoteInputRefusals() { VH_RUN_CORO(remoteInputRefusalsBody()); }
    // Covers what is refused before sending, what is refused by the reply, and how a poll differs
    // from the actions in reporting a refusal.
    QCoro::Task<> remoteInputRefusalsBody()
    {
        // Ids that would leave their segment are refused without a request.
        m_sim->http().clearRequests();
        // An empty id would leave no segment, and "." and ".." have a meaning of their own in a
        // path, so the request would end up at another address.
        for (const char *id : {"", ".", ".."})
            VH_CO_VERIFY(!(co_await api.remoteControl().claimRemoteInput(QStringLiteral("c"), QString::fromLatin1(id))));
        VH_CO_VERIFY(!(co_await api.remoteControl().submitRemoteInput(QStringLiteral("c"), eventFor(QStringLiteral(".."), QStringLiteral("t"), 1),
                                                      QStringLiteral("x"))));
        VH_CO_VERIFY(m_sim->http().requests().isEmpty());

        // A text code does not count for the actions.
        m_sim->remote().addInputRequest(QStringLiteral("r2"));
        // As a number this code would pass; as text it fails the claim, unlike in the playback
        // commands, where a text 200 is accepted.
        Fault textCode = onceWithBody(R"({"code":"200"})");
        m_sim->http().setFault(QString(), textCode);
        VH_CO_VERIFY(!(co_await api.remoteControl().claimRemoteInput(QStringLiteral("c"), QStringLiteral("r2"))));
        m_sim->http().clearFaults();

        // A refused poll is still returned; a poll that outlives its limits is none
        // (the client waits for a request with a body its send and receive limits together: 2 s).
        m_sim->setFault(QStringLiteral("/remote-input/poll"),
                        onceWithBody(R"({"code":500,"message":"当前手机未连接设备","errorCode":"phone_not_connected"})"));
        const std::optional<RemoteInputPollResult> refused = co_await api.remoteControl().pollRemoteInput(QStringLiteral("c"), 3);
        VH_CO_VERIFY(refused.has_value());
        VH_CO_COMPARE(refused->code, qint64(500));
        // The error code in the reply is what tells the caller to register the phone again before
        // polling on.
        VH_CO_VERIFY(refused->needsConnectionRegistration());
        // The delay of 2600 ms lies beyond the 2 s limit, and the bound of 2500 ms lies between
        // the two. A client that waited for the reply would therefore fail the time check.
        Fault slow = Fault::delayedHead(2600);
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/remote-input/poll"), slow);
        QElapsedTimer timer;
        timer.start();
        VH_CO_VERIFY(!(co_await api.remoteControl().pollRemoteInput(QStringLiteral("c"), 3)).has_value());
        VH_CO_VERIFY(timer.elapsed() < 2500);
        // A list is not a poll reply, so there is no result at all, in contrast to the refused
        // poll above.
        m_sim->setFault(QStringLiteral("/remote-input/poll"), onceWithBody("[]"));
        VH_CO_VERIFY(!(co_await api.remoteControl().pollRemoteInput(QStringLiteral("c"), 3)).has_value());
    }

    void splitScreenInput() { VH_RUN_CORO(splitScreenInputBody()); }
    // Setting and reading the switch use one path, so the read at the end shows the state left by
    // the second call.
    QCoro::Task<> splitScreenInputBody()
    {
        std::optional<json> state = co_await api.remoteControl().updateSplitScreenInputMethod(true);
        VH_CO_VERIFY(state.has_value());
        VH_CO_VERIFY(m_sim->remote().interceptInput);
        state = co_await api.remoteControl().updateSplitScreenInputMethod(false);
        const auto r = lastRequest(QStringLiteral("/accessibility/intercept-input"));
        VH_CO_COMPARE(r.method, QByteArray("POST"));
        // The new value is part of the query and is sent as the word false, not as 0. The POST has
        // no body.
        VH_CO_COMPARE(r.target, QByteArray("/accessibility/intercept-input?enabled=false"));
        VH_CO_VERIFY(r.body.isEmpty());
        state = co_await api.remoteControl().getSplitScreenInputMethod();
        VH_CO_VERIFY(state.has_value());
        VH_CO_COMPARE(state->at("interceptInput").get<bool>(), false);
        VH_CO_COMPARE(state->at("status").get<int>(), 1);
        // The reply is valid JSON, but a text in place of the map the state is read from, so it
        // gives no state.
        m_sim->setFault(QStringLiteral("/accessibility/intercept-input"), onceWithBody("\"on\""));
        VH_CO_VERIFY(!(co_await api.remoteControl().getSplitScreenInputMethod()).has_value());
    }

    // Both summaries through the streamed path: query keys per protocol, the artist count check.
    void summaries() { VH_RUN_CORO(summariesBody()); }
    // Each list is loaded with the flag true and then false. The flag selects the form of the
    // query, while the albums or artists delivered have to match the library.
    QCoro::Task<> summariesBody()
    {
        AlbumSummaryListResponse albums = co_await api.library().getAllAlbumSummaries(true);
        VH_CO_COMPARE(albums.code, qint64(1));
        VH_CO_COMPARE(int(albums.data.size()), int(m_sim->library().albums().size()));
        auto r = lastRequest(QStringLiteral("/music/albumsagg"));
        VH_CO_COMPARE(queryKeys(r), (QStringList{"ip", "page", "pageSize", "all", "compact"}));
        // The page size is large enough to ask for the whole list at once, even though the query
        // also has a page number.
        VH_CO_COMPARE(r.queryValue(QStringLiteral("pageSize")), QStringLiteral("100000"));
        VH_CO_COMPARE(r.header("accept"), QByteArray("application/json"));
        albums = co_await api.library().getAllAlbumSummaries(false);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/albumsagg"))), (QStringList{"ip", "page", "pageSize"}));
        // The download raises the loading counter and has to lower it again. While it is above
        // zero, current-track reads are skipped.
        VH_CO_COMPARE(api.http().musicListLoadingCount(), 0);

        ArtistListResponse artists = co_await api.library().getAllArtistSummaries(true);
        VH_CO_COMPARE(artists.data.size(), m_sim->library().artists().size());
        // With the flag set the artist query has no page keys, whereas the album query keeps them
        // next to all and compact.
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/artistsagg"))), (QStringList{"ip", "all"}));
        artists = co_await api.library().getAllArtistSummaries(false);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/music/artistsagg"))), (QStringList{"ip", "page", "pageSize"}));
        // The device's own success code comes through unchanged.
        VH_CO_VERIFY(artists.code == 1 || artists.code == 200);
    }

    void summaryFailures() { VH_RUN_CORO(summaryFailuresBody()); }
    QCoro::Task<> summaryFailuresBody()
    {
        // One entry against a total of 2: the smallest list that contradicts its own count.
        const QByteArray oneShort = R"({"code":200,"message":"ok","total":2,"data":[{"id":1,"name":"A","songCount":1,"albumCount":1,"isArtistFollowed":false}]})";
        // The new artist protocol refuses a list shorter than its total; the legacy one takes it.
        m_sim->setFault(QStringLiteral("/music/artistsagg"), onceWithBody(oneShort));
        ArtistListResponse artists = co_await api.library().getAllArtistSummaries(true);
        VH_CO_COMPARE(artists.code, qint64(-1));
        VH_CO_COMPARE(artists.message, QStringLiteral("获取艺人列表失败"));
        // The fault was spent by the call before, so the same body is laid on again for the second
        // protocol.
        m_sim->setFault(QStringLiteral("/music/artistsagg"), onceWithBody(oneShort));
        artists = co_await api.library().getAllArtistSummaries(false);
        VH_CO_COMPARE(artists.data.size(), 1);
        // A wrong field type fails the strict reader.
        m_sim->setFault(QStringLiteral("/music/artistsagg"), onceWithBody(R"({"code":200,"data":[{"id":"x","name":"A"}]})"));
        // The id is a text where a number is expected, and that single field makes the whole list
        // fail, not just its entry.
        VH_CO_COMPARE((co_await api.library().getAllArtistSummaries(false)).code, qint64(-1));

        // A body cut short of its length, an error status and a reply that is an array all give the failure reply.
        Fault shorter = Fault::contentLength(Fault::Length::Shorter);
        // One reply is cut short; the status fault laid on next stays until it is cleared.
        shorter.remaining = 1;
        m_sim->setFault(QStringLiteral("/music/albumsagg"), shorter);
        AlbumSummaryListResponse albums = co_await api.library().getAllAlbumSummaries(true);
        VH_CO_COMPARE(albums.code, qint64(-1));
        VH_CO_COMPARE(albums.message, QStringLiteral("获取专辑列表失败"));
        m_sim->setFault(QStringLiteral("/music/albumsagg"), Fault::withStatus(500, "{}"));
        VH_CO_COMPARE((co_await api.library().getAllAlbumSummaries(false)).code, qint64(-1));
        // The status fault has no limit on its replies, so it is taken away before the next body
        // is scripted.
        m_sim->http().clearFaults();
        m_sim->setFault(QStringLiteral("/music/albumsagg"), onceWithBody("[]"));
        VH_CO_COMPARE((co_await api.library().getAllAlbumSummaries(false)).code, qint64(-1));
        // The failures must lower the loading counter too, or current-track reads would stay
        // blocked after one bad download.
        VH_CO_COMPARE(api.http().musicListLoadingCount(), 0);
    }

    // The table gives the expected reading of one search page: entries kept, whether to go on, the
    // next offset and the total. All rows are parsed with a limit of 300 and an offset of 0.
    void searchPageRules_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<qint64>("nextOffset");
        QTest::addColumn<qint64>("total");
        // A text code is not accepted here, so the entry in data is ignored and the page is empty.
        QTest::newRow("text code is empty") << QByteArray(R"({"code":"200","data":[{}]})") << 0 << false << qint64(0) << qint64(0);
        QTest::newRow("data not a list") << QByteArray(R"({"code":1,"data":{}})") << 0 << false << qint64(0) << qint64(0);
        // The number between the two maps is dropped, which leaves 2 entries, and without a
        // pagination block the total is the count of those.
        QTest::newRow("no pagination") << QByteArray(R"({"code":1,"data":[{},2,{}]})") << 2 << false << qint64(0) << qint64(2);
        // The word is matched without regard to case and the offset is read from text. The block
        // has no total, so the entry count of 1 is used.
        QTest::newRow("hasMore TRUE text") << QByteArray(R"({"code":200,"data":[{}],"pagination":{"hasMore":"TRUE","nextOffset":"5"}})")
                                           << 1 << true << qint64(5) << qint64(1);
        // The number 1 counts as true, and 5.7 is cut down to 5 and not rounded to 6.
        QTest::newRow("hasMore 1") << QByteArray(R"({"code":200,"data":[{}],"pagination":{"hasMore":1,"nextOffset":5.7,"total":9}})")
                                   << 1 << true << qint64(5) << qint64(9);
        // Just a recognised word counts as true, and "yes" is not one, even with a next offset in
        // the reply.
        QTest::newRow("hasMore yes") << QByteArray(R"({"code":200,"data":[{}],"pagination":{"hasMore":"yes","nextOffset":5}})")
                                     << 1 << false << qint64(5) << qint64(1);
        // With the flag missing, the fill of the page decides: 1 entry against a limit of 300 is
        // the end.
        QTest::newRow("hasMore absent, page not full") << QByteArray(R"({"code":200,"data":[{}],"pagination":{"nextOffset":5}})")
                                                       << 1 << false << qint64(5) << qint64(1);
    }
    void searchPageRules()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, items);
        QFETCH(bool, hasMore);
        QFETCH(qint64, nextOffset);
        QFETCH(qint64, total);
        const auto r = LibraryClient::_parseSearchPageResult(json::parse(body.toStdString()), 300, 0);
        QCOMPARE(int(r.items.size()), items);
        QCOMPARE(r.hasMore, hasMore);
        QCOMPARE(r.nextOffset, nextOffset);
        QCOMPARE(r.total, total);
        // A full page without hasMore continues.
        json full = {{"code", 1}, {"data", json::array()}, {"pagination", {{"nextOffset", 300}}}};
        // The loop fills the page to exactly the limit, where the missing flag is read as "there
        // is more".
        for (int i = 0; i < 300; ++i)
            full["data"].push_back(json::object());
        QVERIFY(LibraryClient::_parseSearchPageResult(full, 300, 0).hasMore);
    }

    // 100 full pages take a while under the sanitizers.
    void searchWalks() { vhtest::runCoro([this] { return searchWalksBody(); }, 60000); }
    // Walks the pages of the three searches to their natural end, to an announced total, to the
    // page limit and into an error.
    QCoro::Task<> searchWalksBody()
    {
        const QList<MusicModel> singles = co_await api.library().searchSinglesBySource(QStringLiteral("*"), QStringLiteral("local"));
        VH_CO_COMPARE(singles.size(), m_sim->library().size());
        auto r = lastRequest(QStringLiteral("/search/music/single"));
        VH_CO_COMPARE(queryKeys(r), (QStringList{"keyword", "source", "offset", "limit"}));
        // This is the same limit that searchPageRules hands to the parser. The test for a full
        // page depends on the two being equal.
        VH_CO_COMPARE(r.queryValue(QStringLiteral("limit")), QStringLiteral("300"));
        const QList<AlbumItem> albums = co_await api.library().searchAlbumsByKeyword(QStringLiteral("*"));
        VH_CO_COMPARE(albums.size(), m_sim->library().albums().size());
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/search/music/albums"))), (QStringList{"keyword", "offset", "limit"}));
        const QList<ArtistItem> artists = co_await api.library().searchArtistsByKeyword(QStringLiteral("*"));
        VH_CO_COMPARE(artists.size(), m_sim->library().artists().size());

        // A page that announces a total stops the walk once the next offset reaches it.
        m_sim->http().clearRequests();
        m_sim->setFault(QStringLiteral("/search/music/single"),
                        onceWithBody(R"({"code":200,"data":[{"name":"a","path":"/a"}],"pagination":{"hasMore":true,"nextOffset":300,"total":450}})"));
        // The scripted page announces 450 and a next offset of 300, which is below it, so a second
        // page is requested from 300. The simulator answers that one itself, and the walk ends
        // there with two requests.
        co_await api.library().searchSinglesBySource(QStringLiteral("zzz"), QStringLiteral("spotify"));
        const auto pages = m_sim->requests(QStringLiteral("/search/music/single"));
        VH_CO_COMPARE(int(pages.size()), 2);
        VH_CO_COMPARE(pages.last().queryValue(QStringLiteral("offset")), QStringLiteral("300"));

        // A device that never stops: exactly 100 pages of 300.
        m_sim->search().endless = true;
        // The record is cleared so that the count of 100 below belongs to this walk alone: 100
        // pages of 300 give the 30000 entries.
        m_sim->http().clearRequests();
        const QList<AlbumItem> endless = co_await api.library().searchAlbumsByKeyword(QStringLiteral("x"));
        VH_CO_COMPARE(int(endless.size()), 30000);
        VH_CO_COMPARE(int(m_sim->requests(QStringLiteral("/search/music/albums")).size()), 100);

        // A failing page ends the walk with nothing; the album search logs and returns empty.
        m_sim->search().endless = false;
        m_sim->setFault(QStringLiteral("/search/music/artists"), Fault::withStatus(500, "{}"));
        VH_CO_VERIFY((co_await api.library().searchArtistsByKeyword(QStringLiteral("*"))).isEmpty());
        bool raised = false;
        m_sim->setFault(QStringLiteral("/search/music/single"), Fault::withStatus(500, "{}"));
        try {
            // With the last argument set to true, the HTTP error leaves the search as an exception
            // instead of ending in a result.
            co_await api.library().searchSinglesBySource(QStringLiteral("*"), QStringLiteral("local"), std::nullopt, true);
        } catch (const HttpException &) {
            raised = true;
        }
        VH_CO_VERIFY(raised);
    }

    // Three walks share one handle; cancelling it stops all three.
    void searchCancelledTogether() { VH_RUN_CORO(searchCancelledTogetherBody()); }
    // The player has endless results here, so the walks cannot finish by themselves before the
    // cancel arrives.
    QCoro::Task<> searchCancelledTogetherBody()
    {
        m_sim->search().endless = true;
        CancelToken token;
        // The three tasks start when they are called and run side by side. Each gets a copy of the
        // token, and the copies share one state.
        QCoro::Task<QList<MusicModel>> singles =
            api.library().searchSinglesBySource(QStringLiteral("x"), QStringLiteral("local"), token, true);
        QCoro::Task<QList<AlbumItem>> albums = api.library().searchAlbumsByKeyword(QStringLiteral("x"), token);
        QCoro::Task<QList<ArtistItem>> artists = api.library().searchArtistsByKeyword(QStringLiteral("x"), token);
        // After 30 ms the walks are still under way, as each would need up to 100 pages to end.
        QTimer::singleShot(30, [token]() mutable { token.cancel(QStringLiteral("new search")); });
        bool cancelled = false;
        try {
            // This search was started with its last argument true, so the cancellation comes out
            // as an exception. The other two end quietly with an empty list.
            co_await std::move(singles);
        } catch (const ApiClientError &error) {
            cancelled = error.kind() == ApiClientError::Kind::cancelled;
        }
        VH_CO_VERIFY(cancelled);
        VH_CO_VERIFY((co_await std::move(albums)).isEmpty());
        VH_CO_VERIFY((co_await std::move(artists)).isEmpty());
        // Fewer than 100 requests show that the walk was stopped early and did not just run into
        // its page limit.
        VH_CO_VERIFY(m_sim->requests(QStringLiteral("/search/music/albums")).size() < 100);
    }
};

VH_TEST_CLASS(ApiPlaybackTest)
#include "api_playback_test.moc"
