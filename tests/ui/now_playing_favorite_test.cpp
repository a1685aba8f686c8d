/*
 * Presses the heart of the now-playing page and checks which road the command takes, what reaches
 * the simulated device and what the heart shows afterwards. The rig owns the simulator and the
 * providers, and this class holds references to them. A test first sets the current track, then
 * builds the screen with makeScreen(), then toggles and waits for commandFinished. init() puts the
 * simulator's recorded requests, its reply and its favourites back to a known state, because the
 * simulator is shared by the tests.
 */
#include "core/localization/hardcoded_ui_text.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/music_screen/music_screen.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"
#include "sim_dispatch_routes.h"
#include "sim_library_routes.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

// A loopback address handed to the rig, so the whole exchange stays on this machine.
const QString kHost = QStringLiteral("127.0.152.2");

} // namespace

// The heart of the now-playing page against the simulated player: the library road for library
// songs, the service road for the three streaming apps (Kugou HiFi optimistic with its rollback,
// Apple Music removals refused), and the late failure report of another song.
class NowPlayingFavoriteTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{kHost};
    // References to the rig's pointers, not to the objects, so they stay valid when the rig puts
    // new objects in. The rig must be declared above them, since members are initialised in order.
    std::unique_ptr<devicesim::DeviceSimulator> &sim = rig.sim;
    std::unique_ptr<MusicProvider> &music = rig.music;
    std::unique_ptr<MdnsDeviceProvider> &connection = rig.connection;
    std::unique_ptr<QWidget> &window = rig.window;
    // Owned by the window; it is only valid from one makeScreen() until that window is replaced or
    // destroyed.
    MusicScreen *screen = nullptr;

    void makeScreen()
    {
        // Replacing the window also destroys the screen of the previous test, which is its child.
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        screen = new MusicScreen(MusicScreen::Providers{music.get(), connection.get(), nullptr, nullptr}, window.get());
        screen->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    bool toggle()
    {
        // The spy exists before the press and its count is read first, because a command refused
        // on the spot may finish within the call, and wait() would only notice a later signal.
        QSignalSpy finished(screen, &MusicScreen::commandFinished);
        screen->_toggleFavorite();
        return finished.count() >= 1 || finished.wait(vhtest::waitBudget(5000));
    }
    nlohmann::ordered_json lastExternalBody() const
    {
        // No request gives a null value, and text that does not parse gives a discarded one
        // instead of an exception. Neither is an object, which is what serviceRoads() checks
        // first.
        const QStringList &bodies = sim->dispatch().externalFavoriteBodies;
        return bodies.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(bodies.last().toStdString(), nullptr, false);
    }
    void setAppTrack(const nlohmann::ordered_json &j)
    {
        MusicProviderTestAccess::setThirdParty(*music, ThirdPartyMusicInfo::fromJson(j));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.profile = devicesim::CapabilityProfile::Legacy;
        config.songs = 4;
        QString error;
        QVERIFY2(rig.start(config, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    // The page's own delayed reads (300 ms after it starts) finish before its providers go.
    void cleanup() { QTest::qWait(800); }
    void init()
    {
        rig.fresh();
        sim->dispatch().externalFavoriteBodies.clear();
        // The default answer is success; it has to be set again each time because kugouRollback()
        // replaces it with a refusal.
        sim->dispatch().externalFavoriteReply = {{"code", 1}, {"success", true}};
        sim->libraryState().favouriteSongs.clear();
    }

    // A library song goes to the device's own favourites and shows at once; two quick presses send one command.
    void libraryRoad()
    {
        // Taken from the simulator's library, so the device knows the path and can record it as a
        // favourite.
        const devicesim::SimSong &first = sim->library().songs().at(0);
        MusicModel::Overrides o;
        o.isFavorite = 0;
        music->setCurrentPlayingMusic(MusicModel(first.title, first.path).copyWith(o));
        makeScreen();
        QSignalSpy finished(screen, &MusicScreen::commandFinished);
        screen->_toggleFavorite();
        // Pressed again before the event loop has run, so the first command is still on its way.
        // The second press must neither send another command nor turn the heart back, which the
        // value 1 and the single change below show.
        screen->_toggleFavorite();
        QVERIFY(finished.wait(vhtest::waitBudget(5000)));
        QVERIFY(sim->libraryState().favouriteSongs.contains(first.path));
        QCOMPARE(music->currentMusic()->isFavorite().value_or(0), 1);
        QCOMPARE(sim->libraryState().songFavouriteChanges.size(), 1);
        // Shows that the service road was left alone for a plain library song.
        QVERIFY(sim->dispatch().externalFavoriteBodies.isEmpty());
    }

    // The streaming apps take the service road; each app gets its source and song id.
    void serviceRoads_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("songPath");
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<QString>("sentId"); // empty: nothing sent
        // The expected id is the part of the song path after the colon, here 123. The favourite
        // flag is the state before the press, so false means the press adds.
        QTest::newRow("kugou add") << "com.velmora.kugouhifi" << "external_com.velmora.kugouhifi:123" << false << "123";
        QTest::newRow("cloud remove") << "com.velmora.vlmcloudmusic" << "external_com.velmora.vlmcloudmusic:456" << true << "456";
        QTest::newRow("apple add") << "com.velmora.vlmapplemusic" << "external_com.velmora.vlmapplemusic:789" << false << "789";
        QTest::newRow("apple remove refused") << "com.velmora.vlmapplemusic" << "external_com.velmora.vlmapplemusic:789" << true
                                              << "";
    }
    void serviceRoads()
    {
        QFETCH(QString, source);
        QFETCH(QString, songPath);
        QFETCH(bool, favorite);
        QFETCH(QString, sentId);
        setAppTrack({{"source", source.toStdString()},
                     {"metadataKeySource", source.toStdString()},
                     {"song_path", songPath.toStdString()},
                     {"title", "Tune"},
                     {"collect", favorite}});
        makeScreen();
        QVERIFY(toggle());
        // The refusal still reports a finished command, which is why toggle() succeeded above.
        // Nothing may be sent, the page explains why, and the heart stays on.
        if (sentId.isEmpty()) {
            QVERIFY(sim->dispatch().externalFavoriteBodies.isEmpty());
            QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(QStringLiteral("Apple Music 暂不支持远程取消收藏")));
            QVERIFY(music->thirdPartyMusicInfo()->collect.value_or(false));
            return;
        }
        const nlohmann::ordered_json body = lastExternalBody();
        QVERIFY(body.is_object());
        // Searches the whole body as text, so the test depends on the values sent and not on the
        // names or nesting of the fields.
        QCOMPARE(QString::fromStdString(body.dump()).contains(sentId), true);
        QCOMPARE(QString::fromStdString(body.dump()).contains(source), true);
        // The flag must be the opposite of where it began: false becomes true for an add, true
        // becomes false for the cloud removal. A missing flag counts as not favourite. It is
        // polled because the update may come after the command has finished.
        QTRY_COMPARE_WITH_TIMEOUT(music->thirdPartyMusicInfo()->collect.value_or(false), !favorite, vhtest::waitBudget(3000));
    }

    // A Kugou HiFi heart flips at once and flips back when the device refuses.
    void kugouRollback()
    {
        setAppTrack({{"source", "com.velmora.kugouhifi"},
                     {"metadataKeySource", "com.velmora.kugouhifi"},
                     {"song_path", "external_com.velmora.kugouhifi:123"},
                     {"title", "Tune"},
                     {"collect", false}});
        // Must be set before the press, as the device answers with whatever stands here when the
        // request comes in.
        sim->dispatch().externalFavoriteReply = {{"code", -1}, {"success", false}};
        makeScreen();
        QVERIFY(toggle());
        // Proves that the request did reach the device; otherwise an unchanged heart could simply
        // mean that nothing was sent.
        QCOMPARE(sim->dispatch().externalFavoriteBodies.size(), 1);
        QVERIFY(!music->thirdPartyMusicInfo()->collect.value_or(false));
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).operationFailedRetry()));
    }

    // A library song whose platform is the cloud-music app goes by the service road with its song path.
    void librarySongOfCloudMusic()
    {
        MusicModel song = MusicModel(QStringLiteral("Cloud Tune"), QStringLiteral("/m/cloud.flac"));
        // The constructor used here takes only title and path, so platform and id are added by way
        // of JSON.
        nlohmann::ordered_json j = song.toJson();
        j["sourcePlatform"] = "com.velmora.vlmcloudmusic";
        j["sourceId"] = "9876";
        music->setCurrentPlayingMusic(MusicModel::fromJson(j));
        makeScreen();
        QVERIFY(toggle());
        // The path sent is put together from platform and id, external_ plus the platform, a colon
        // and 9876, and not from the local file path.
        QVERIFY(QString::fromStdString(lastExternalBody().dump()).contains(QStringLiteral("external_com.velmora.vlmcloudmusic:9876")));
    }

    // A late "fail" for another song leaves the heart of the playing song alone; the toast shows anyway.
    void lateFailureOfAnotherSong()
    {
        MusicModel::Overrides o;
        o.isFavorite = 1;
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Echo"), QStringLiteral("/m/echo.flac")).copyWith(o));
        makeScreen();
        // The callback must be set, since it is called directly below in place of a message from
        // the device.
        QVERIFY(connection->onSongFavoriteFailed);
        // The reported title decides. "Earlier Song" is not the playing one, so the heart stays at
        // 1, while the same report for "Echo" takes it back to 0.
        connection->onSongFavoriteFailed(QStringLiteral("Earlier Song"), false);
        QCOMPARE(music->currentMusic()->isFavorite().value_or(0), 1);
        connection->onSongFavoriteFailed(QStringLiteral("Echo"), false);
        QCOMPARE(music->currentMusic()->isFavorite().value_or(0), 0);
    }
};

VH_TEST_CLASS(NowPlayingFavoriteTest)
#include "now_playing_favorite_test.moc"
