#include "root_test_support.h"
#include "settings_tab_support.h"

#include "kit/navigation/navigator.h"
#include "screens/settings/update_dialog.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"

#include "sim_cover_art.h"
#include "sim_demo_state.h"
#include "sim_library_routes.h"
#include "sim_multiroom_routes.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"
#include "sim_players.h"

#include "generated/l10n/app_localizations.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kDemoStateDemoHost = QStringLiteral("127.0.0.75");
const QString kShotsHost = QStringLiteral("127.0.0.76");
const QString kDemoStateStartHost = QStringLiteral("127.0.149.21");
const QString kDemoStateUpdateHost = QStringLiteral("127.0.149.22");
// The player scripts/run saves for the demo.
const QString kName = QStringLiteral("Velmora Player");
const QString kModel = QStringLiteral("VX-100");
const QString kDemoStateSn = QStringLiteral("VLM0000001");

// The simulator as `velmora-devicesim --demo` starts it.
std::unique_ptr<devicesim::DeviceSimulator> startDemo(const QString &host)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.name = kName;
    config.model = kModel;
    config.sn = kDemoStateSn;
    config.songs = 200;
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    devicesim::installMusicRoutes(*sim);
    devicesim::demo::apply(*sim);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

// What scripts/run writes for the demo on a fresh machine.
void saveDemoDevice(const QString &host)
{
    PreferencesUtils::instance().init();
    PreferencesUtils::instance().saveLastConnectedDevice(kName, host, 5000, kModel, kDemoStateSn);
}

const devicesim::SimSong &currentSong(devicesim::DeviceSimulator &sim)
{
    return sim.library().songs().at(sim.playback().currentSong());
}

// The simulator's own picture of the current song, at the size given.
QImage expectedCover(devicesim::DeviceSimulator &sim, const QSize &size)
{
    const int key = devicesim::coverart::coverKeyFor(sim.library(), currentSong(sim).path);
    return devicesim::coverart::cover(key).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRgb meanColour(const QImage &image, const QRect &area)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : 0;
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The card's cover once decoded, as the card holds it.
QImage decodedCover(MiniPlayerCard *card)
{
    return card->artworkImage();
}

// The middle of the cover as the card painted it, against the simulator's picture.
bool cardPaintsCover(MiniPlayerCard *card, devicesim::DeviceSimulator &sim)
{
    const QImage shown = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cover = card->coverRect();
    const QRect middle(cover.center() - QPoint(8, 8), QSize(16, 16));
    const QImage expected = expectedCover(sim, cover.size());
    const QRect expectedMiddle(middle.translated(-cover.topLeft()));
    return distance(meanColour(shown, middle), meanColour(expected, expectedMiddle)) < 60;
}

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
    QDir().mkpath(dir);
    return dir;
}

QCoro::Task<QByteArray> fetch(QNetworkAccessManager &network, QString url)
{
    const QNetworkRequest request{QUrl(url)};
    QNetworkReply *reply = network.get(request);
    co_await reply;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    co_return body;
}

QCoro::Task<nlohmann::ordered_json> fetchJson(QNetworkAccessManager &network, QString url)
{
    const QByteArray body = co_await fetch(network, url);
    co_return nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

QString coverUrl(const QString &base, const QString &reference)
{
    return base + QStringLiteral("/music/cover?path=") + QString::fromLatin1(QUrl::toPercentEncoding(reference));
}

// The demo's start as a user meets it: scripts/run's saved player, the splash, the shell.
struct DemoRig {
    std::unique_ptr<RootRig> rig;
    MainTabView *shell = nullptr;
    MiniPlayerCard *card = nullptr;

    QCoro::Task<bool> start(const QString &host)
    {
        saveDemoDevice(host);
        rig = std::make_unique<RootRig>(fastTimings(), true);
        MyApp *app = rig->app;
        if (!co_await waitFor([&] { return (shell = shellUnderDialogs(app)) != nullptr; }, 20s))
            co_return false;
        if (!co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s))
            co_return false;
        co_return co_await waitFor([&] { return (card = shell->findChild<MiniPlayerCard *>()) != nullptr; }, 5s);
    }
};

} // namespace

// `velmora-devicesim --demo` as the app meets it: the state the simulator holds, then the root
// started against it, whose shell shows the paused track with its cover and resumes it on play.
class DemoStateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> simulatorServesTheDemoBody()
    {
        // Coroutine bodies keep their texts in named locals: no temporaries across a suspension.
        QNetworkAccessManager network;
        const QString base = m_sim->baseUrl();
        const QString capsUrl = base + QStringLiteral("/service/capabilities");
        const nlohmann::ordered_json caps = co_await fetchJson(network, capsUrl);
        VH_CO_COMPARE(QString::fromStdString(caps.value("protocolVersion", std::string())), QStringLiteral("2"));
        VH_CO_COMPARE(QString::fromStdString(caps.value("deviceName", std::string())), kName);
        VH_CO_COMPARE(QString::fromStdString(caps.value("sn", std::string())), kDemoStateSn);
        const QStringList flags = devicesim::demo::features();
        for (const QString &flag : flags)
            VH_CO_VERIFY2(caps.at("features").value(flag.toStdString(), false), qPrintable(flag));

        // The covers the app asks for are pictures, one per album, and the song's is its album's.
        QSet<QRgb> means;
        for (int album = 1; album <= 8; ++album) {
            const QString url = coverUrl(base, QStringLiteral("/cover/%1.jpg").arg(album));
            const QByteArray body = co_await fetch(network, url);
            const QImage image = QImage::fromData(body);
            VH_CO_VERIFY2(!image.isNull(), qPrintable(url));
            VH_CO_COMPARE(image.size(), QSize(devicesim::coverart::kSize, devicesim::coverart::kSize));
            means.insert(meanColour(image, image.rect()));
        }
        VH_CO_COMPARE(means.size(), qsizetype(8));
        const devicesim::SimSong &song = currentSong(*m_sim);
        const QString bySongUrl = coverUrl(base, song.path);
        const QString byAlbumUrl = coverUrl(base, song.cover);
        const QByteArray bySongBody = co_await fetch(network, bySongUrl);
        const QByteArray byAlbumBody = co_await fetch(network, byAlbumUrl);
        const QImage bySong = QImage::fromData(bySongBody);
        VH_CO_VERIFY(!bySong.isNull());
        VH_CO_COMPARE(bySong, QImage::fromData(byAlbumBody));

        // The home summary's lists and the playlists.
        const QString homeUrl = base + QStringLiteral("/music/home_summary?limit=10");
        const nlohmann::ordered_json home = co_await fetchJson(network, homeUrl);
        VH_CO_COMPARE(home["data"]["recentPlayed"].size(), size_t(qMin(10, devicesim::demo::recentRecordCount())));
        VH_CO_VERIFY(!home["data"]["recentCollected"].empty());
        VH_CO_VERIFY(!home["data"]["favoriteArtists"].empty());
        const QString listsUrl = base + QStringLiteral("/music/all/playlists");
        const nlohmann::ordered_json lists = co_await fetchJson(network, listsUrl);
        VH_CO_COMPARE(lists["playlists"].size(), size_t(2));

        // The players to link with carry the names of the players started at their addresses.
        int namedPeers = 0;
        for (const devicesim::SimMultiRoom::Peer &peer : devicesim::multiRoom(*m_sim).peers) {
            for (int index = 1; index <= 2; ++index) {
                const devicesim::SimConfig other = devicesim::extraPlayerConfig(m_sim->config(), index);
                if (peer.host != other.address.toString())
                    continue;
                VH_CO_COMPARE(peer.name, other.name);
                ++namedPeers;
            }
        }
        VH_CO_COMPARE(namedPeers, 2);

        // The queue, its first song paused a few seconds in.
        const QString queueUrl = base + QStringLiteral("/music/current_playlist");
        const nlohmann::ordered_json queue = co_await fetchJson(network, queueUrl);
        VH_CO_COMPARE(queue.value("total", 0), devicesim::demo::kQueueLength);
        const QString nowUrl = base + QStringLiteral("/music/now_playing/v2");
        const nlohmann::ordered_json now = co_await fetchJson(network, nowUrl);
        VH_CO_COMPARE(QString::fromStdString(now["track"].value("title", std::string())), song.title);
        VH_CO_VERIFY(!now["playback"].value("isPlaying", true));
        VH_CO_COMPARE(now["playback"].value("positionMs", qint64(0)), devicesim::demo::kPausedAtMs);
    }

    QCoro::Task<> miniPlayerShowsThePausedTrackBody()
    {
        DemoRig demo;
        VH_CO_VERIFY(co_await demo.start(kDemoStateDemoHost));
        MiniPlayerCard *card = demo.card;
        const devicesim::SimSong &song = currentSong(*m_sim);
        const bool titled = co_await waitFor([&] { return card->content().title == std::optional<QString>(song.title); }, 15s);
        VH_CO_VERIFY2(titled, qPrintable(card->content().title.value_or(QStringLiteral("(no title)"))));
        VH_CO_COMPARE(card->content().subtitle, std::optional<QString>(song.artist));
        VH_CO_VERIFY(!card->content().playing);

        // The cover: fetched from the simulator, decoded, and painted in the card.
        VH_CO_VERIFY(co_await waitFor([&] { return !decodedCover(card).isNull(); }, 15s));
        const QImage decoded = decodedCover(card).convertToFormat(QImage::Format_RGB32);
        VH_CO_VERIFY(distance(meanColour(decoded, decoded.rect()), meanColour(expectedCover(*m_sim, decoded.size()), decoded.rect())) < 30);
        VH_CO_VERIFY(co_await waitFor([&] { return cardPaintsCover(card, *m_sim); }, 5s));

        // Play resumes the paused song where it stands.
        m_sim->http().clearRequests();
        QTest::mouseClick(card, Qt::LeftButton, {}, card->playPauseRect().center());
        int pollsSinceCommand = 0;
        const QMetaObject::Connection polls = QObject::connect(demo.rig->app, &MyApp::foregroundPollCycleFinished,
                                                               [&] { ++pollsSinceCommand; });
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->playback().playing; }, 5s));
        pollsSinceCommand = 0;
        VH_CO_COMPARE(currentSong(*m_sim).title, song.title);
        VH_CO_VERIFY(m_sim->playback().positionMs() >= devicesim::demo::kPausedAtMs);
        bool resumed = false;
        for (const devicesim::RecordedRequest &r : m_sim->requests(QStringLiteral("/music/command")))
            resumed = resumed || (r.queryValue(QStringLiteral("action")) == QLatin1String("play") && r.queryValue(QStringLiteral("song_path")).isEmpty());
        VH_CO_VERIFY(resumed);
        // A poll that left before the command may still bring the paused state back (the optimistic
        // state holds only briefly); the second poll finished after it is sure to have left later.
        VH_CO_VERIFY(co_await waitFor([&] { return pollsSinceCommand >= 2; }, 10s));
        QObject::disconnect(polls);
        VH_CO_VERIFY(co_await waitFor([&] { return card->content().playing; }, 5s));
        // Pause carries the playing app's context, which the 2 s poll keeps current.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->playPauseRect().center());
        VH_CO_VERIFY(co_await waitFor([&] { return !m_sim->playback().playing; }, 5s));
        co_await demo.rig->app->mdnsDeviceProvider()->disconnectDevice();
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim = startDemo(kDemoStateDemoHost);
    }
    void cleanupTestCase() { m_sim.reset(); }

    void simulatorServesTheDemo() { vhtest::runCoro([&] { return simulatorServesTheDemoBody(); }, 30000); }
    void miniPlayerShowsThePausedTrack() { vhtest::runCoro([&] { return miniPlayerShowsThePausedTrackBody(); }, 120000); }
};

// The demo's first screen, as scripts/run opens it in a desktop window, in the three themes.
class DemoScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> firstScreenInEveryThemeBody()
    {
        DemoRig demo;
        VH_CO_VERIFY(co_await demo.start(kShotsHost));
        demo.rig->window->resize(1280, 720);
        MiniPlayerCard *card = demo.card;
        VH_CO_VERIFY(co_await waitFor([&] { return !decodedCover(card).isNull(); }, 20s));
        ThemeProvider *themes = demo.rig->app->themeProvider();
        const AppTheme before = themes->theme();
        const QList<AppTheme> order{AppTheme::blue, AppTheme::white, AppTheme::dark};
        for (const AppTheme theme : order) {
            themes->setTheme(theme);
            co_await QCoro::sleepFor(400ms);
            VH_CO_VERIFY(co_await waitFor([&] { return cardPaintsCover(card, *m_sim); }, 5s));
            const QImage image = demo.rig->window->grab().toImage();
            VH_CO_COMPARE(image.size(), QSize(1280, 720) * image.devicePixelRatio());
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    colours.insert(image.pixel(x, y));
            VH_CO_VERIFY(colours.size() > 2);
            const QString name = QStringLiteral("demo_first_screen_") + ThemeProvider::themeName(theme).toLower();
            VH_CO_VERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
        }
        themes->setTheme(before);
        co_await demo.rig->app->mdnsDeviceProvider()->disconnectDevice();
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim = startDemo(kShotsHost);
    }
    void cleanupTestCase() { m_sim.reset(); }

    void firstScreenInEveryTheme() { vhtest::runCoro([&] { return firstScreenInEveryThemeBody(); }, 120000); }
};

// The demo's start as a new user meets it: the update dialog comes up first, a song-list read is
// in flight when the player connects (so the poll's first pass stands back) and the saved DAC
// connects beside the player. The paused track still reaches the mini player within two poll
// periods of the read's end.
class DemoStartTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<settingstab::UpdateServer> m_update;

    QCoro::Task<> pausedTrackAfterDialogAndListReadBody()
    {
        saveDemoDevice(kDemoStateStartHost);
        MyApp::Timings timings = fastTimings();
        timings.foregroundPoll = 300ms;
        bool held = false; // outlives the root, whose end still notifies
        RootRig rig(timings, true);
        MyApp *app = rig.app;
        DeviceClients &api = DeviceClients::instance();
        // The read holds from the moment the player is usable, before the poll's first pass.
        QObject::connect(app->mdnsDeviceProvider(), &MdnsDeviceProvider::changed, app, [&held, app] {
            if (!held && app->isHttpMainPathUsable()) {
                held = true;
                DeviceClients::instance().http().beginMusicListLoading();
                app->dacDeviceProvider()->setConnecting(true);
            }
        });
        VH_CO_VERIFY(co_await waitFor([&] { return held; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<UpdateDialog *>() != nullptr; }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.logged(QStringLiteral("单曲列表正在加载")); }, 5s));
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellUnderDialogs(app)) != nullptr; }, 10s));

        int polls = 0;
        const QMetaObject::Connection counting =
            QObject::connect(app, &MyApp::foregroundPollCycleFinished, app, [&] { ++polls; });
        api.http().endMusicListLoading();
        const bool twoPolls = co_await waitFor([&] { return polls >= 2; }, 10s);
        QObject::disconnect(counting);
        VH_CO_VERIFY2(twoPolls, qPrintable(rig.lines.mid(qMax(qsizetype(0), rig.lines.size() - 12)).join(u'\n')));
        MiniPlayerCard *card = shell->findChild<MiniPlayerCard *>();
        VH_CO_VERIFY(card);
        const devicesim::SimSong &song = currentSong(*m_sim);
        // The card takes the track from the poll's state as the shell redraws, which a busy
        // machine may put a moment after the poll itself.
        const bool shown = co_await waitFor([&] { return card->content().title == std::optional<QString>(song.title); }, 5s);
        VH_CO_VERIFY2(shown, qPrintable(card->content().title.value_or(QStringLiteral("(none)")) + QStringLiteral(" / ") + song.title));
        VH_CO_VERIFY(!card->content().playing);
        app->dacDeviceProvider()->setConnecting(false);
        co_await app->mdnsDeviceProvider()->disconnectDevice();
    }

    // Closing the window disconnects the player: the shell stays on its tab, and nothing asks the
    // saved player for a connection on the way out.
    QCoro::Task<> closingStaysOnItsTabBody()
    {
        saveDemoDevice(kDemoStateStartHost);
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellUnderDialogs(app)) != nullptr && app->isHttpMainPathUsable(); }, 20s));
        VH_CO_COMPARE(shell->currentIndex(), int(MainTabView::home));
        m_sim->http().clearRequests();
        rig.lifecycle.report(AppLifecycleState::detached);
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isHttpMainPathUsable(); }, 5s));
        co_await QCoro::sleepFor(1500ms); // past the shell's wait before it takes a loss as final
        VH_CO_COMPARE(shell->currentIndex(), int(MainTabView::home));
        VH_CO_VERIFY(m_sim->requests(QStringLiteral("/service/connection")).isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_update = std::make_unique<settingstab::UpdateServer>();
        QVERIFY(m_update->start(kDemoStateUpdateHost));
        m_update->serve(settingstab::updateDoc(QStringLiteral("9.9.0"), 990));
        m_sim = startDemo(kDemoStateStartHost);
    }
    void cleanupTestCase()
    {
        m_sim.reset();
        m_update.reset();
    }

    void pausedTrackAfterDialogAndListRead() { vhtest::runCoro([&] { return pausedTrackAfterDialogAndListReadBody(); }, 90000); }
    void closingStaysOnItsTab() { vhtest::runCoro([&] { return closingStaysOnItsTabBody(); }, 60000); }
};

VH_TEST_CLASS(DemoStateTest)
VH_TEST_CLASS(DemoScreenshotsTest)
VH_TEST_CLASS(DemoStartTest)
#include "demo_state_test.moc"
