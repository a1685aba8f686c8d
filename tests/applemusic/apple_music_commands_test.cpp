/*
 * Drives the Apple Music control service against a simulated player on a loopback address and
 * compares the fields that arrive there with the values each rule demands. One simulator serves
 * the whole class; before each test it is reset and the player app version goes back to 1.0.3, so
 * a test starts in the flat form and reaches the container form by setting a later version. A
 * typical test builds tracks with the helpers, awaits a service call, then reads the last recorded
 * command as key/value pairs. A command can fail in two ways: the service gives an answer that
 * tests false and sends nothing, or the player turns it down and isSuccess is false.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/device/apple_music_device_commands.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>
#include <QtWebSockets/QWebSocket>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCoro/QCoroWebSocket>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using Service = AppleMusicDeviceControlService;
using Pairs = QList<std::pair<QString, QString>>;

namespace {

const QString kHost = QStringLiteral("127.0.169.2");

// The track's own id (t3) and its playable song id (s3) differ on purpose, so a check on the sent
// ids shows which of the two was used. The blanks around the title let the start test see that
// titles arrive trimmed.
AppleMusicTrack track(int i, bool playable = true)
{
    AppleMusicTrack t;
    t.id = QStringLiteral("t%1").arg(i);
    t.type = QStringLiteral("songs");
    t.title = QStringLiteral(" Song %1 ").arg(i);
    t.artistName = QStringLiteral("Artist");
    t.albumName = QStringLiteral("Album");
    t.durationText = QStringLiteral("3:05");
    t.playableSongId = QStringLiteral("s%1").arg(i);
    t.playabilityKnown = true;
    t.hasPlayParameters = true;
    t.isPlayable = playable;
    return t;
}

// Position and number agree: entry i carries song id s followed by i, so a sent id tells at once
// which position it came from.
QList<AppleMusicTrack> tracks(int count)
{
    QList<AppleMusicTrack> list;
    for (int i = 0; i < count; ++i)
        list.append(track(i));
    return list;
}

// Keeps the order in which the pairs were sent, which the id checks rely on, because a play
// command sends a list as one key repeated. A missing key gives an empty list.
QStringList valuesOf(const Pairs &pairs, const char *key)
{
    QStringList values;
    for (const auto &[k, v] : pairs) {
        if (k == QLatin1String(key))
            values.append(v);
    }
    return values;
}

// The first value of the key, or an empty string when there is none. A missing key and an empty
// value therefore look the same here; to prove that a key is absent, check that valuesOf is empty.
QString valueOf(const Pairs &pairs, const char *key) { return valuesOf(pairs, key).value(0); }

// Half-open range: ids(12, 15) gives s12, s13, s14.
QStringList ids(int from, int to)
{
    QStringList list;
    for (int i = from; i < to; ++i)
        list.append(QStringLiteral("s%1").arg(i));
    return list;
}

} // namespace

// The play, queue and selection commands to the simulated player's Apple Music app: which songs
// may go, at most ten, where playback starts, the container form on newer player apps, the
// source tags and request ids, and the playback reports that come back with them.
class AppleMusicCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // The instance is shared by the whole process, so its state, such as the request id counter,
    // carries over from one test to the next. Compare ids with each other, not with fixed numbers.
    Service &service = Service::instance();

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    // Total of recorded commands of all four kinds. Taken before and after a call, it shows that
    // nothing was sent by any route, not just by the one under test.
    qsizetype commands() const
    {
        const devicesim::SimBridges::Apple &a = m_sim->bridges().apple;
        return a.plays.size() + a.playlists.size() + a.queueAdds.size() + a.selects.size();
    }
    // Takes effect at once: the service looks at the version again on its next call, so a test can
    // switch between the two forms halfway through.
    void playerAppVersion(const QString &version)
    {
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("d"), version, QStringLiteral("u"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kHost);
    }
    void cleanupTestCase()
    {
        vhtest::stopApplePlayer(m_sim);
    }
    void init()
    {
        // Runs before every test function and every data row. Checks such as "exactly one
        // playlist" need the records emptied here. The two settings follow the reset so that it
        // cannot undo them.
        vhtest::resetApplePlayer(*m_sim);
        apple().checkCommands = true;
        playerAppVersion(QStringLiteral("1.0.3"));
    }

    void versionsAndReferences()
    {
        // Parts compare as numbers, not text: 10 is above 4, although "1.0.10" sorts before
        // "1.0.4" as a string. A shorter version may still win on an earlier part, as 1.1 and 2
        // do, and blanks around the parts are ignored.
        for (const char *pass : {"1.0.4", "1.0.10", "1.1", "2", " 1 . 0 . 4 "})
            QVERIFY2(Service::_isVersionAtLeast(QString::fromLatin1(pass), QStringLiteral("1.0.4")), pass);
        // Anything that is not plain numbers between dots fails instead of being read leniently.
        // With the gap in "1..4" taken as zero, or "-beta" cut off, the version would equal 1.0.4
        // and pass.
        for (const char *fail : {"1.0", "1.0.3", "1.0.4-beta", "", "v1.0.4", "1..4"})
            QVERIFY2(!Service::_isVersionAtLeast(QString::fromLatin1(fail), QStringLiteral("1.0.4")), fail);
        // The storefront is trimmed, lowercased and appended only for a playlist and only when it
        // is a two-letter code. Three letters, no storefront, or an album leave the bare id.
        QCOMPARE(Service::encodeContainerReference(QStringLiteral(" pl.1 "), QStringLiteral("playlist"), QStringLiteral(" US ")),
                 QStringLiteral("pl.1|storefront=us"));
        QCOMPARE(Service::encodeContainerReference(QStringLiteral("pl.1"), QStringLiteral("playlist"), QStringLiteral("usa")), QStringLiteral("pl.1"));
        QCOMPARE(Service::encodeContainerReference(QStringLiteral("pl.1"), QStringLiteral("playlist"), QString()), QStringLiteral("pl.1"));
        QCOMPARE(Service::encodeContainerReference(QStringLiteral("a1"), QStringLiteral("album"), QStringLiteral("us")), QStringLiteral("a1"));
        // The container form hangs on the same comparison, so a suffixed version falls back to the
        // flat form while 1.0.10 counts as newer than 1.0.4.
        playerAppVersion(QStringLiteral("1.0.4-beta"));
        QVERIFY(!service.supportsContainerPlaylistProtocol());
        playerAppVersion(QStringLiteral("1.0.10"));
        QVERIFY(service.supportsContainerPlaylistProtocol());
    }

    void requestIds()
    {
        const QString first = service._nextRequestId();
        const QString second = service._nextRequestId();
        // Sixteen digits hold the time in microseconds since the epoch; the number after them is
        // the counter.
        static const QRegularExpression form(QStringLiteral("^am-([0-9]{16})-([0-9]+)$"));
        const QRegularExpressionMatch a = form.match(first);
        const QRegularExpressionMatch b = form.match(second);
        QVERIFY2(a.hasMatch() && b.hasMatch(), qPrintable(first + u' ' + second));
        // Within one microsecond only the counter tells them apart, and it always rises.
        QCOMPARE(b.captured(2).toLongLong(), a.captured(2).toLongLong() + 1);
        QVERIFY(first != second);
        // Dividing by 1000 turns microseconds into milliseconds, e.g. 1765000000000000 into
        // 1765000000000, to match Qt's clock. One minute of difference is allowed.
        QVERIFY(qAbs(a.captured(1).toLongLong() / 1000 - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    // Fifteen playable tracks: at most ten go, and the start follows the tapped song.
    void flatAndContainerStarts_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("start");  // -1: none
        QTest::addColumn<qint64>("mode");
        // All values of the song id key in order. In the container form the last one is the
        // container's reference, not a song.
        QTest::addColumn<QStringList>("sentIds");
        QTest::addColumn<QString>("sentStart");
        QTest::addColumn<QString>("sentMode");
        // A start within the first ten leaves the window at the top of the list: s0 to s9 go and
        // the index stays 3.
        QTest::newRow("flat, fourth") << "1.0.3" << "album" << 3 << qint64(0) << ids(0, 10) << "3" << "0";
        QTest::newRow("flat, tenth") << "1.0.3" << "album" << 9 << qint64(0) << ids(0, 10) << "9" << "0";
        // Index 12 lies outside the first ten, so the window opens at the tapped song instead.
        // Only s12 to s14 remain, and the start is counted from the new window, hence 0.
        QTest::newRow("flat, thirteenth plays from it") << "1.0.3" << "album" << 12 << qint64(0) << ids(12, 15) << "0" << "0";
        // A start beyond the list is pulled back to the last track, index 14, which then goes
        // alone.
        QTest::newRow("flat, past the end") << "1.0.3" << "album" << 40 << qint64(0) << ids(14, 15) << "0" << "0";
        // Without a start the window begins at the first track and the start index has no value.
        QTest::newRow("flat, shuffle") << "1.0.3" << "album" << -1 << qint64(1) << ids(0, 10) << "" << "1";
        QTest::newRow("mode 2 sent as 0") << "1.0.3" << "album" << 0 << qint64(2) << ids(0, 10) << "0" << "0";
        // The container form sends the tapped song and the container only. The start stays 12, the
        // position in the full list, and is not recounted as in the flat form.
        QTest::newRow("container, thirteenth") << "1.0.4" << "album" << 12 << qint64(0) << QStringList{"s12", "alb.1"} << "12" << "0";
        // With no tapped song, the first one stands beside the container.
        QTest::newRow("container, shuffle") << "1.0.4" << "album" << -1 << qint64(1) << QStringList{"s0", "alb.1"} << "" << "1";
        // Same version and container as the rows above, yet the result is that of the flat
        // thirteenth row: the source tag alone rules the container out.
        QTest::newRow("favourites never use the container") << "1.0.4" << "收藏" << 12 << qint64(0) << ids(12, 15) << "0" << "0";
    }
    // Qt Test runs slots that return void, so the coroutine sits in a Body method of its own and
    // the slot only runs it. The other coroutine tests are split the same way.
    void flatAndContainerStarts() { VH_RUN_CORO(flatAndContainerStartsBody()); }
    QCoro::Task<> flatAndContainerStartsBody()
    {
        QFETCH(QString, version);
        QFETCH(QString, source);
        QFETCH(int, start);
        QFETCH(qint64, mode);
        QFETCH(QStringList, sentIds);
        QFETCH(QString, sentStart);
        QFETCH(QString, sentMode);
        playerAppVersion(version);
        Service::PlaylistOptions options;
        // Every row passes a container, the flat ones too, so version and source decide the form,
        // not whether an id is there. The blanks must be gone on arrival.
        options.containerId = QStringLiteral(" alb.1 ");
        options.containerStorefront = QStringLiteral("us");
        options.songMode = mode;
        const Service::Answer a =
            co_await service.playPlaylistFromTracks(tracks(15), source, start < 0 ? std::nullopt : std::optional<qint64>(start), options);
        VH_CO_VERIFY2(Service::isSuccess(a), qPrintable(apple().lastRefusal));
        VH_CO_COMPARE(apple().playlists.size(), 1);
        const Pairs sent = apple().playlists.first();
        VH_CO_COMPARE(valuesOf(sent, "extra_song_ids"), sentIds);
        VH_CO_COMPARE(valueOf(sent, "extra_start_index"), sentStart);
        VH_CO_COMPARE(valueOf(sent, "extra_song_mode"), sentMode);
        VH_CO_COMPARE(valueOf(sent, "extra_source"), source);
        // The container reference is not a song and gets no entry in the lists that run parallel
        // to the ids. {s12, alb.1} comes with one title and one playable flag, ten flat songs with
        // ten of each.
        const qsizetype songs = sentIds.last() == QLatin1String("alb.1") ? 1 : sentIds.size();
        VH_CO_COMPARE(valuesOf(sent, "extra_song_titles").size(), songs);
        // Ties the first title to the first id: s12 without its first letter gives "Song 12",
        // already trimmed.
        VH_CO_COMPARE(valuesOf(sent, "extra_song_titles").first(), QStringLiteral("Song ") + sentIds.first().mid(1));
        VH_CO_COMPARE(valuesOf(sent, "extra_song_is_playable").size(), songs);
        VH_CO_VERIFY(valueOf(sent, "extra_request_id").startsWith(QLatin1String("am-")));
    }

    // The start follows the tapped song through unplayable and repeated songs.
    void startRules() { VH_RUN_CORO(startRulesBody()); }
    QCoro::Task<> startRulesBody()
    {
        // Three ways for a track to drop out of a list: marked unplayable, no play parameters, or
        // a blank id of its own. Of the six entries s0, s2 and s5 remain.
        QList<AppleMusicTrack> list = tracks(4);
        list[1].isPlayable = false;
        list[3].hasPlayParameters = false;
        AppleMusicTrack noId = track(4);
        noId.id = QStringLiteral("  ");
        list.append(noId);
        list.append(track(5));
        // The tapped track at position 1 is itself dropped. One playable song stands before it, so
        // the start becomes 1, which is s2, the next song that can play.
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(list, QStringLiteral("playlist"), 1)));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"s0", "s2", "s5"}));
        VH_CO_COMPARE(valueOf(apple().playlists.last(), "extra_start_index"), QStringLiteral("1"));

        // The songs are s0, s1, s2, s1. Tapping the last one starts at index 1, where s1 first
        // occurs. The differing track id shows that repeats are recognised by song id.
        QList<AppleMusicTrack> twice = tracks(4);
        twice[3] = track(1);
        twice[3].id = QStringLiteral("t1-again");
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(twice, QStringLiteral("playlist"), 3)));
        VH_CO_COMPARE(valueOf(apple().playlists.last(), "extra_start_index"), QStringLiteral("1"));

        // A caller's request id is kept; a blank one is replaced.
        Service::PlaylistOptions own;
        // The id already has the form the player accepts; only its blanks are removed. The same
        // call passes an empty source, which is replaced by the default tag.
        own.requestId = QStringLiteral(" am-1765000000000000-77 ");
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(tracks(2), QString(), 0, own)));
        VH_CO_COMPARE(valueOf(apple().playlists.last(), "extra_request_id"), QStringLiteral("am-1765000000000000-77"));
        VH_CO_COMPARE(valueOf(apple().playlists.last(), "extra_source"), QString::fromLatin1(Service::kDefaultSource));

        // Nothing playable: nothing is sent.
        const qsizetype before = commands();
        QList<AppleMusicTrack> none = tracks(2);
        for (AppleMusicTrack &t : none)
            t.isPlayable = false;
        // The answer tests false, unlike a refusal by the player, which still comes back as an
        // answer.
        VH_CO_VERIFY(!(co_await service.playPlaylistFromTracks(none, QStringLiteral("album"), 0)));
        VH_CO_COMPARE(commands(), before);
    }

    // An album's songs on an old and a new player app; a playlist carries its storefront.
    void containersByVersion() { VH_RUN_CORO(containersByVersionBody()); }
    QCoro::Task<> containersByVersionBody()
    {
        Service::PlaylistOptions album;
        album.containerId = QStringLiteral("1440");
        album.containerStorefront = QStringLiteral("US");
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(tracks(3), QStringLiteral("album"), 1, album)));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), ids(0, 3));
        // Tracks and options stay the same and only the version changes, so the switch from three
        // song ids to s1 plus the album is due to the version alone. The album's storefront is not
        // appended in either case.
        playerAppVersion(QStringLiteral("1.0.4"));
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(tracks(3), QStringLiteral("album"), 1, album)));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"s1", "1440"}));
        Service::PlaylistOptions playlist = album;
        playlist.containerId = QStringLiteral("pl.u-9");
        const QList<std::pair<QString, QString>> cases{{"US", "pl.u-9|storefront=us"}, {"usa", "pl.u-9"}, {"", "pl.u-9"}};
        for (const auto &[storefront, reference] : cases) {
            playlist.containerStorefront = storefront;
            VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(tracks(3), QStringLiteral("playlist"), 0, playlist)));
            VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids").last(), reference);
        }
        // The artist page's items: always the artist tag, a bare reference.
        QList<AppleMusicItem> songs;
        // Items go out under their own id, here i0 to i2, and need no more than id, type and title
        // to be playable.
        for (int i = 0; i < 3; ++i) {
            AppleMusicItem item;
            item.id = QStringLiteral("i%1").arg(i);
            item.type = QStringLiteral("songs");
            item.title = QStringLiteral("Item");
            songs.append(item);
        }
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromItems(songs, QStringLiteral("art.7"), 2)));
        VH_CO_COMPARE(valuesOf(apple().playlists.last(), "extra_song_ids"), (QStringList{"i2", "art.7"}));
        VH_CO_COMPARE(valueOf(apple().playlists.last(), "extra_source"), QStringLiteral("artist"));
        VH_CO_COMPARE(valueOf(apple().playlists.last(), "extra_start_index"), QStringLiteral("2"));

        // Queue additions: the first ten, or the container with the first song.
        VH_CO_VERIFY(Service::isSuccess(co_await service.addToCurrentPlaylistFromTracks(tracks(12), QStringLiteral("pl.u-9"), QString(),
                                                                                       QStringLiteral("playlist"), QStringLiteral("gb"))));
        // A queue addition packs its ids into one value holding a JSON array, where a play command
        // repeats the key. No song is tapped here, so the first one accompanies the container.
        VH_CO_COMPARE(valueOf(apple().queueAdds.last(), "extra_song_ids"), QStringLiteral(R"(["s0","pl.u-9|storefront=gb"])"));
        playerAppVersion(QStringLiteral("1.0.3"));
        VH_CO_VERIFY(Service::isSuccess(co_await service.addToCurrentPlaylistFromTracks(tracks(12), QStringLiteral("pl.u-9"), QString(),
                                                                                       QStringLiteral("playlist"))));
        // Twelve tracks on the older app: the flat form applies and the list is cut to ten. The
        // addition also names no start index.
        const json sentIds = json::parse(valueOf(apple().queueAdds.last(), "extra_song_ids").toStdString());
        VH_CO_COMPARE(sentIds.size(), std::size_t(10));
        VH_CO_COMPARE(valueOf(apple().queueAdds.last(), "extra_song_mode"), QStringLiteral("0"));
        VH_CO_VERIFY(valueOf(apple().queueAdds.last(), "extra_start_index").isEmpty());
    }

    void singlesAndSelection() { VH_RUN_CORO(singlesAndSelectionBody()); }
    QCoro::Task<> singlesAndSelectionBody()
    {
        // The id, the source and the address are all padded with blanks to show that each is
        // trimmed. Playability is left unset, which is sent as not known and does not stop the
        // play.
        AppleMusicItem album;
        album.id = QStringLiteral(" 1440857 ");
        album.type = QStringLiteral("albums");
        album.title = QStringLiteral("Kind of Blue");
        album.url = QStringLiteral(" https://music.test/a ");
        VH_CO_VERIFY(Service::isSuccess(co_await service.playSingleFromItem(album, QStringLiteral(" 收藏 "))));
        const Pairs play = apple().plays.last();
        VH_CO_COMPARE(valueOf(play, "extra_song_id"), QStringLiteral("1440857"));
        VH_CO_COMPARE(valueOf(play, "extra_source"), QStringLiteral("收藏"));
        VH_CO_COMPARE(valueOf(play, "extra_target_url"), QStringLiteral("https://music.test/a"));
        VH_CO_COMPARE(valueOf(play, "extra_playability_known"), QStringLiteral("false"));

        // A single play needs no own id, only a song id.
        AppleMusicTrack idless = track(3);
        // The blank id would drop this track from a list, but a single play goes by the playable
        // song id, s3. A blank artist gives way to the trimmed subtitle.
        idless.id.clear();
        idless.artistName = QStringLiteral(" ");
        idless.subtitle = QStringLiteral(" Sub ");
        VH_CO_VERIFY(Service::isSuccess(co_await service.playSingleFromTrack(idless)));
        VH_CO_COMPARE(valueOf(apple().plays.last(), "extra_song_id"), QStringLiteral("s3"));
        VH_CO_COMPARE(valueOf(apple().plays.last(), "extra_artist"), QStringLiteral("Sub"));
        VH_CO_COMPARE(valueOf(apple().plays.last(), "extra_source"), QString::fromLatin1(Service::kDefaultSource));

        // Each of the three calls breaks one rule: an unplayable track, a track without play
        // parameters, and a blank song id with a valid index. The unchanged total shows that none
        // reached the player.
        const qsizetype before = commands();
        VH_CO_VERIFY(!(co_await service.playSingleFromTrack(track(1, false))));
        AppleMusicTrack noParams = track(2);
        noParams.hasPlayParameters = false;
        VH_CO_VERIFY(!(co_await service.addToCurrentPlaylistFromTrack(noParams)));
        VH_CO_VERIFY(!(co_await service.selectQueueSong(2, QStringLiteral("  "))));
        VH_CO_COMPARE(commands(), before);

        // A single enqueue always carries the default tag.
        AppleMusicTrack bare = track(6);
        // With no address of its own the track takes the one passed by the caller. Even for a
        // single song the value is a JSON array.
        bare.targetUrl.clear();
        VH_CO_VERIFY(Service::isSuccess(co_await service.addToCurrentPlaylistFromTrack(bare, QStringLiteral(" https://music.test/fallback "))));
        VH_CO_COMPARE(valueOf(apple().queueAdds.last(), "extra_source"), QString::fromLatin1(Service::kDefaultSource));
        VH_CO_COMPARE(valueOf(apple().queueAdds.last(), "extra_song_target_urls"), QStringLiteral("[\"https://music.test/fallback\"]"));

        VH_CO_VERIFY(Service::isSuccess(co_await service.selectQueueSong(std::nullopt, QStringLiteral(" s9 "))));
        VH_CO_COMPARE(valueOf(apple().selects.last(), "extra_song_id"), QStringLiteral("s9"));
        // Checked through valuesOf because the key itself must be missing when no index is given,
        // not merely empty.
        VH_CO_VERIFY(valuesOf(apple().selects.last(), "extra_queue_index").isEmpty());
        // Index and song must agree with the player's queue: s9 sits at 1, so the first selection
        // passes. The second names index 0, where s7 is, and the player refuses it.
        apple().queue = QStringList{"s7", "s9"};
        VH_CO_VERIFY(Service::isSuccess(co_await service.selectQueueSong(1, QStringLiteral("s9"))));
        VH_CO_COMPARE(valueOf(apple().selects.last(), "extra_queue_index"), QStringLiteral("1"));
        VH_CO_VERIFY(!Service::isSuccess(co_await service.selectQueueSong(0, QStringLiteral("s9"))));
    }

    // The wire as a generic form parser reads it: repeated keys, true/false, JSON-array values.
    void wireFormsReadByAnotherParser() { VH_RUN_CORO(wireFormsReadByAnotherParserBody()); }
    QCoro::Task<> wireFormsReadByAnotherParserBody()
    {
        QList<AppleMusicTrack> list = tracks(3);
        // An ampersand, an equals sign, a blank and a non-ASCII letter: sent without escaping,
        // they would split the field or change the title.
        list[1].title = QStringLiteral("A&B=C ü");
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(list, QStringLiteral("album"), 1)));
        VH_CO_VERIFY(Service::isSuccess(co_await service.addToCurrentPlaylistFromTracks(list, QString(), QString(), QStringLiteral("album"))));
        // A play command carries its fields in the request target, a queue addition in the body,
        // so each is taken from where it travels.
        const QByteArray playlistTarget = m_sim->requests(QStringLiteral("/apple/music/playlist")).last().target;
        const QByteArray listAddBody = m_sim->requests(QStringLiteral("/apple/music/list/add")).last().body;
        QProcess python;
        python.start(vhtest::systemPython(), {vhtest::sourceDir() + QStringLiteral("/tests/applemusic/support/check_apple_wire.py")});
        VH_CO_VERIFY(python.waitForStarted(10000));
        // One request per line, the play target first. The order is part of the agreement with the
        // script.
        python.write(playlistTarget + '\n' + listAddBody);
        // Closing the channel marks the end of the input; a script that reads to the end would
        // otherwise wait until the timeout.
        python.closeWriteChannel();
        VH_CO_VERIFY(python.waitForFinished(30000));
        // The exit code is checked before the output so that a failure shows the script's own
        // error text.
        VH_CO_VERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        VH_CO_COMPARE(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
    }

    // After a command the player reports its playback with that command's request id.
    void playbackReportsCarryTheRequestId() { VH_RUN_CORO(playbackReportsCarryTheRequestIdBody()); }
    QCoro::Task<> playbackReportsCarryTheRequestIdBody()
    {
        QWebSocket socket;
        QStringList received;
        // Connected before the socket opens so that no early message is lost.
        connect(&socket, &QWebSocket::textMessageReceived, this, [&received](const QString &text) { received.append(text); });
        VH_CO_VERIFY(co_await qCoro(socket).open(QUrl(QStringLiteral("ws://%1:5100").arg(kHost)), 5s));
        // Set before the command, since the player reports these states in response to it.
        apple().pushStates = QStringList{"preparing", "unplayable", "playing"};
        VH_CO_VERIFY(Service::isSuccess(co_await service.playPlaylistFromTracks(tracks(2), QStringLiteral("album"), 0)));
        const QString requestId = valueOf(apple().playlists.last(), "extra_request_id");
        QStringList reports;
        // Waits up to 200 times 20 ms, about four seconds, and stops once three reports are in.
        // The list is rebuilt from all messages on each round, so it has to be cleared first or
        // reports would count twice.
        for (int i = 0; i < 200 && reports.size() < 3; ++i) {
            co_await QCoro::sleepFor(20ms);
            reports.clear();
            for (const QString &text : received) {
                // Parsing without exceptions: text that is not JSON gives a value that is no
                // object and is skipped, as are messages of other types.
                const json j = json::parse(text.toStdString(), nullptr, false);
                if (j.is_object() && j.value("type", "") == "appleMusicPlaybackState")
                    reports.append(QString::fromStdString(j.value("state", "")) + u'/' + QString::fromStdString(j.value("requestId", ""))
                                   + u'/' + QString::fromStdString(j.value("nextSongId", "")));
            }
        }
        // Order counts as well. Only the unplayable report names a next song, s1, the second of
        // the two sent; the others end in a bare slash because that field is missing or empty.
        VH_CO_COMPARE(reports, (QStringList{QStringLiteral("preparing/") + requestId + u'/', QStringLiteral("unplayable/") + requestId + QStringLiteral("/s1"),
                                            QStringLiteral("playing/") + requestId + u'/'}));
        socket.close();
    }

    // The simulated player refuses what its app would refuse.
    void playerRefusesBrokenCommands() { VH_RUN_CORO(playerRefusesBrokenCommandsBody()); }
    QCoro::Task<> playerRefusesBrokenCommandsBody()
    {
        // Goes to the command layer directly, because the service cuts lists to ten and would
        // never let the first of these commands out.
        AppleMusicDeviceCommands::SongLists lists;
        lists.songIds = json::array();
        lists.isPlayable = json::array();
        for (int i = 0; i < 11; ++i) {
            lists.songIds.push_back("s" + std::to_string(i));
            lists.isPlayable.push_back(true);
        }
        lists.requestId = service._nextRequestId();
        VH_CO_VERIFY(!Service::isSuccess(co_await AppleMusicDeviceCommands::instance().playlist(lists, 0)));
        VH_CO_COMPARE(apple().lastRefusal, QStringLiteral("more than ten songs"));
        // Each step repairs what the last one broke and breaks one new rule, so the refusal text
        // can be pinned to a single cause. Here three ids meet two playable flags.
        lists.songIds = json::array({"a", "b", "c"});
        lists.isPlayable = json::array({true, false});
        VH_CO_VERIFY(!Service::isSuccess(co_await AppleMusicDeviceCommands::instance().playlist(lists, 0)));
        VH_CO_COMPARE(apple().lastRefusal, QStringLiteral("list length differs: extra_song_is_playable"));
        lists.isPlayable = json::array({true, false, true});
        // Three songs allow starts 0 to 2, so 3 is the first value outside.
        VH_CO_VERIFY(!Service::isSuccess(co_await AppleMusicDeviceCommands::instance().playlist(lists, 3)));
        VH_CO_COMPARE(apple().lastRefusal, QStringLiteral("start index outside the list"));
        lists.requestId = QStringLiteral("req-1");
        VH_CO_VERIFY(!Service::isSuccess(co_await AppleMusicDeviceCommands::instance().playlist(lists, 0)));
        VH_CO_COMPARE(apple().lastRefusal, QStringLiteral("request id of another form"));
        // A refused playlist is not recorded, so after four refusals the list is still empty.
        VH_CO_VERIFY(apple().playlists.isEmpty());
    }
};
VH_TEST_CLASS(AppleMusicCommandsTest)

#include "apple_music_commands_test.moc"
