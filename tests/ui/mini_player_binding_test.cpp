/*
 * Tests how MiniPlayerBinding fills the mini player card from the network player or a DAC, and
 * what it sends when the card is clicked. Clicks go to the real card; for the network player they
 * become HTTP commands to a simulator, for the DAC they become signals of its provider. The
 * binding updates the card first and then waits for the answer, so the cases look at the card both
 * during a command and after it. runCommand() ties this together by waiting for commandFinished,
 * which also comes when a command is refused without being sent. Services, card and binding are
 * rebuilt for each test function, in order of dependence.
 */
#include "core/localization/hardcoded_ui_text.h"
#include "data/models/music_model.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/shell/mini_player_binding.h"
#include "screens/shell/mini_player_card.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_playback_routes.h"

#include <QtTest/QtTest>

#include <memory>

// Lets QFETCH and addColumn carry this type in a data table. The macro has to stand outside any
// namespace and before the type's first use there.
Q_DECLARE_METATYPE(DacPlaybackState)

namespace {

const QString kMiniPlayerBindingHost = QStringLiteral("127.0.0.52");

// The same player is given to the HTTP client and to the connection provider, so what the binding
// believes to be connected is also what receives its commands.
ServiceInfo player()
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = kMiniPlayerBindingHost, .address = kMiniPlayerBindingHost, .port = 5000};
}

// The path is built from the title: "So What" becomes "/storage/music/So What.flac". The song
// therefore does have a path, which gives meaning to the later check that play sends none.
MusicModel song(const QString &title, const QString &artist)
{
    MusicModel::Overrides o;
    o.artist = artist;
    return MusicModel(title, QStringLiteral("/storage/music/") + title + QStringLiteral(".flac")).copyWith(o);
}

} // namespace

// The shell's mini player: what it shows for the network player and the DAC, and its buttons
// against the simulated player, shown at once and set back when the device refuses.
class MiniPlayerBindingTest : public QObject {
    Q_OBJECT
    DeviceClients &api = DeviceClients::instance();
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<MusicProvider> music;
    std::unique_ptr<QWidget> window;
    MdnsDeviceProvider connection;
    DacDeviceProvider dac;
    // Belongs to window as its child, so it is gone once the window has been reset.
    MiniPlayerCard *card = nullptr;
    // Declared last so that it is destroyed first: it holds pointers to the card and to the three
    // providers above.
    std::unique_ptr<MiniPlayerBinding> binding;
    // Wall time and running time for the provider's clocks. A case that lets time pass must move
    // both by the same amount, for example 2 s here and 2000 ms in elapsed.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    qint64 elapsed = 100'000;

    QList<devicesim::RecordedRequest> commands() const { return sim->requests(QStringLiteral("/music/command")); }
    bool runCommand(std::function<void()> press)
    {
        // The spy is set up before the press, because a command refused locally can finish during
        // the click. In that case the count is already 1, and waiting would run out of time.
        QSignalSpy finished(binding.get(), &MiniPlayerBinding::commandFinished);
        press();
        return finished.count() == 1 || finished.wait(5000);
    }
    // The buttons are areas of the card and not widgets of their own, so the click goes to the
    // card at the centre of the rectangle that it reports.
    void clickPlayPause() { QTest::mouseClick(card, Qt::LeftButton, {}, card->playPauseRect().center()); }
    void clickNext() { QTest::mouseClick(card, Qt::LeftButton, {}, card->nextRect().center()); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMiniPlayerBindingHost);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        // Drops a device found by the other discovery route, so the simulator is the one that the
        // client is left with.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(player());
    }
    void cleanupTestCase()
    {
        binding.reset();
        window.reset();
        music.reset();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        // The binding points to the card, and both depend on the provider, so they are taken down
        // in that order before new ones are made.
        binding.reset();
        window.reset();
        music.reset();
        sim->http().clearFaults();
        sim->http().clearRequests();
        // Three queued songs, starting at the first, so that next has somewhere to go: the index
        // moves from 0 to 1.
        sim->playback().queue = {0, 1, 2};
        sim->playback().currentIndex = 0;
        sim->playback().setPlaying(false);
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        music = std::make_unique<MusicProvider>(nullptr, ws.get(),
                                                MusicProvider::Clocks{[this] { return now; }, [this] { return elapsed; }});
        // With these flags the network player counts as usable. notUsableSendsNothing() turns just
        // the second one to true, and that is enough to block commands.
        connection.setState(player(), false, true, true);
        // No DAC by default, so the card shows the network player unless a case says otherwise.
        dac.setState(false, std::nullopt, false);
        dac.setPlayback({});
        window = std::make_unique<QWidget>();
        window->resize(402, 300);
        card = new MiniPlayerCard(window.get());
        card->setGeometry(12, 200, 378, 64);
        // Comes last because the binding takes the finished card and providers; the content checks
        // rely on it having filled the card already.
        binding = std::make_unique<MiniPlayerBinding>(card, music.get(), &connection, &dac);
        window->show();
    }

    void networkContent()
    {
        // Nothing playing: the bar says so and its buttons are inert.
        QCOMPARE(card->content().title, std::optional<QString>(S::of(card).noPlayback()));
        QCOMPARE(card->content().subtitle, std::nullopt);
        QVERIFY(!card->content().enabled);
        // The card is checked right after the change with no wait, so the binding has to react
        // within the provider's own signal.
        music->setCurrentPlayingMusic(song(QStringLiteral("Blue in Green"), QString()));
        QVERIFY(card->content().enabled);
        QCOMPARE(card->content().title, std::optional<QString>(QStringLiteral("Blue in Green")));
        // An empty artist is replaced by the translated text for "unknown artist" and doesn't
        // leave the line blank.
        QCOMPARE(card->content().subtitle, std::optional<QString>(localizeHardcodedUiText(QStringLiteral("未知艺术家"))));
        music->setCurrentPlayingMusic(song(QStringLiteral("So What"), QStringLiteral("Miles Davis")));
        QCOMPARE(card->content().subtitle, std::optional<QString>(QStringLiteral("Miles Davis")));
        QVERIFY(!card->content().dacSource);
        QVERIFY(card->content().cardStyle);
    }

    // Play resumes what the device has (a paused library song: no name, path or track id), pause
    // and next follow; the button shows the new state before the device answers.
    void playPauseNextAgainstTheSimulator()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("So What"), QStringLiteral("Miles Davis")));
        music->setPlayingState(false);
        // The check inside the lambda runs before runCommand() starts to wait. The card must show
        // the new state at that point, ahead of the device's answer.
        QVERIFY(runCommand([this] {
            clickPlayPause();
            QVERIFY(card->content().playing);
        }));
        QVERIFY(sim->playback().playing);
        QVERIFY(music->isPlaying());
        QCOMPARE(commands().size(), 1);
        const devicesim::RecordedRequest play = commands().last();
        QCOMPARE(play.queryValue(QStringLiteral("action")), QStringLiteral("play"));
        // The song has a title and a path, so these fields are left out on purpose: sending them
        // would ask for that song instead of resuming what the device holds.
        QVERIFY(play.queryValue(QStringLiteral("song_path")).isEmpty());
        QVERIFY(play.queryValue(QStringLiteral("song_name")).isEmpty());
        QVERIFY(play.queryValue(QStringLiteral("track_id")).isEmpty());

        QVERIFY(runCommand([this] {
            clickPlayPause();
            QVERIFY(!card->content().playing);
        }));
        QVERIFY(!sim->playback().playing);
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("pause"));

        QVERIFY(runCommand([this] { clickNext(); }));
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("next"));
        // The simulator's own index shows that the command took effect, and not merely that it was
        // sent.
        QCOMPARE(sim->playback().currentIndex, 1);
        QVERIFY(binding->lastMessage().isEmpty());

        // The next poll has the last word once the command's lock is over.
        now = now.addSecs(2);
        elapsed += 2000;
        music->setPlayingState(true);
        now = now.addSecs(2);
        elapsed += 2000;
        music->syncInactivePlaybackFromHttp(QStringLiteral("poll"));
        QVERIFY(!card->content().playing);
    }

    // A refused command sets the state back and says so; an empty queue refuses a play too.
    void refusalSetsTheStateBack_data()
    {
        QTest::addColumn<bool>("playingBefore");
        QTest::newRow("pause refused") << true;
        QTest::newRow("play refused") << false;
    }
    void refusalSetsTheStateBack()
    {
        QFETCH(bool, playingBefore);
        music->setCurrentPlayingMusic(song(QStringLiteral("So What"), QStringLiteral("Miles Davis")));
        music->setPlayingState(playingBefore);
        // The request itself succeeds, and its body carries the refusal: code -1 and data false.
        // The binding has to read the body to notice.
        sim->setFault(QStringLiteral("/music/command"),
                      devicesim::Fault::withBody(QByteArray(R"({"code":-1,"message":"busy","data":false})")));
        QVERIFY(runCommand([this] { clickPlayPause(); }));
        // Provider and card are both checked, since both were changed ahead of the answer and both
        // have to return to the state before the click.
        QCOMPARE(music->isPlaying(), playingBefore);
        QCOMPARE(card->content().playing, playingBefore);
        QCOMPARE(binding->lastMessage(), localizeHardcodedUiText(QStringLiteral("操作失败")));
        QCOMPARE(binding->lastMessageColor(), QColor::fromRgba(0xFFD93B3B));

        // A new binding starts without a message, so the text checked next can only come from the
        // refused next command. The fault is still set and applies to that one too.
        binding.reset(new MiniPlayerBinding(card, music.get(), &connection, &dac));
        QVERIFY(runCommand([this] { clickNext(); }));
        QCOMPARE(binding->lastMessage(), localizeHardcodedUiText(QStringLiteral("切换失败")));
    }

    // Kugou HiFi resumes without a song path (whatever the letter case of its package) and is
    // refused locally when it has no target at all.
    void kugouHifi()
    {
        // Gives the provider a track of the external player to work with, so that it requires a
        // concrete song path for control, as the check below confirms.
        music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QStringLiteral("Album"), QStringLiteral("Singer"), QString(), std::nullopt,
                          QStringLiteral("4711"), QStringLiteral("Song")});
        music->setPlayingState(false);
        QVERIFY(music->requiresConcreteControlSongPath());
        QVERIFY(runCommand([this] { clickPlayPause(); }));
        QCOMPARE(commands().size(), 1);
        QCOMPARE(commands().last().queryValue(QStringLiteral("action")), QStringLiteral("play"));
        // Although this source normally needs a path, a plain resume goes out without one and is
        // accepted.
        QVERIFY(commands().last().queryValue(QStringLiteral("song_path")).isEmpty());
        QVERIFY(music->isPlaying());

        music->reset();
        // The package name comes with spaces around it and in mixed case, and still has to be
        // recognised. The update brings a title and an artist but nothing that identifies the
        // song.
        music->updateRealTimeProgress(1000, 200000, false, QStringLiteral("Singer"), std::nullopt,
                                      QStringLiteral(" COM.velmora.KugouHifi "), QStringLiteral("Song"));
        QVERIFY(!music->hasRequiredControlSongPath());
        QVERIFY(runCommand([this] { clickPlayPause(); }));
        // Still the one command from the first half: the second click was refused before a request
        // was made. commandFinished came nevertheless, or runCommand() would have failed.
        QCOMPARE(commands().size(), 1);
        QCOMPARE(binding->lastMessage(), localizeHardcodedUiText(S::of(card).neteaseSongIdMissingCannotPlay()));
        QVERIFY(!music->isPlaying());
    }

    // Without a usable network player nothing is sent.
    void notUsableSendsNothing()
    {
        music->setCurrentPlayingMusic(song(QStringLiteral("So What"), QStringLiteral("Miles Davis")));
        music->setPlayingState(false);
        // Same player as in init(), with only the second flag changed, so the refusal doesn't come
        // from a missing device entry.
        connection.setState(player(), true, true, true);
        QVERIFY(runCommand([this] { clickPlayPause(); }));
        QCOMPARE(binding->lastMessage(), localizeHardcodedUiText(QStringLiteral("设备未连接，请先连接设备")));
        // A warning colour, unlike the one used for a command that the device refuses. fromRgba
        // takes alpha first, so the leading FF means opaque.
        QCOMPARE(binding->lastMessageColor(), QColor::fromRgba(0xFFF08C00));
        QVERIFY(runCommand([this] { clickNext(); }));
        QVERIFY(commands().isEmpty());
        // Here the refusal comes before any state is changed, so nothing flips to playing.
        QVERIFY(!music->isPlaying());
    }

    // A DAC without a usable network player: its texts with their fallbacks, its own commands.
    void dacContentAndCommands_data()
    {
        QTest::addColumn<DacPlaybackState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("playing");
        // A title of blanks counts as missing, so the text field steps in, trimmed from " Aja " to
        // "Aja".
        DacPlaybackState full;
        full.title = QStringLiteral("  ");
        full.text = QStringLiteral(" Aja ");
        full.artist = QStringLiteral("Steely Dan");
        full.playStatus = 2;
        QTest::newRow("texts") << full << QStringLiteral("Aja") << QStringLiteral("Steely Dan") << true;
        // Without title and text the device's name is shown. For the second line the model from
        // the identity, "D3", comes before the "D3 Pro" of the device's attributes, which the last
        // row falls back on.
        DacPlaybackState identity;
        identity.playStatus = 4;
        identity.identity = DacDeviceIdentity{.rawText = QStringLiteral("D3 1.2"), .modelName = QStringLiteral("D3"),
                                              .modelFamily = std::nullopt, .firmwareVersion = QStringLiteral("1.2")};
        QTest::newRow("device name and identity model") << identity << QStringLiteral("Desk DAC") << QStringLiteral("D3") << true;
        DacPlaybackState paused;
        // Status 3 is shown as paused, while 2 and 4 in the rows above count as playing.
        paused.playStatus = 3;
        QTest::newRow("attribute model, paused") << paused << QStringLiteral("Desk DAC") << QStringLiteral("D3 Pro") << false;
    }
    void dacContentAndCommands()
    {
        QFETCH(DacPlaybackState, state);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, playing);
        ServiceInfo desk{.name = QStringLiteral("Desk DAC"), .hostName = {}, .address = {}, .port = 0};
        desk.attributes.insert(QStringLiteral("dacModelName"), QStringLiteral("D3 Pro"));
        dac.setState(true, desk, true);
        // init() left the network player usable, so it has to be withdrawn for the card to turn to
        // the DAC.
        connection.setState(std::nullopt, false, false, false);
        dac.setPlayback(state);
        QVERIFY(card->content().dacSource);
        QCOMPARE(card->content().title, std::optional<QString>(title));
        QCOMPARE(card->content().subtitle, std::optional<QString>(subtitle));
        QCOMPARE(card->content().playing, playing);
        // Commands for the DAC leave through its provider as signals, so the spies replace the
        // simulator here, and the HTTP log has to stay empty.
        QSignalSpy toggled(&dac, &DacDeviceProvider::playPauseRequested);
        QSignalSpy skipped(&dac, &DacDeviceProvider::nextTrackRequested);
        QSignalSpy opened(binding.get(), &MiniPlayerBinding::openPlayerRequested);
        clickPlayPause();
        clickNext();
        // A click on the cover opens the full player. The signal's first argument is true here,
        // where the source is the DAC.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->coverRect().center());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(skipped.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toBool(), true);
        QVERIFY(binding->lastMessage().isEmpty());
        QVERIFY(commands().isEmpty());
    }
};

VH_TEST_CLASS(MiniPlayerBindingTest)
#include "mini_player_binding_test.moc"
