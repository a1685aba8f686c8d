#include "root_test_support.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/mini_player_binding.h"
#include "providers/locale_provider.h"
#include "providers/music_provider.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_now_playing_routes.h"

#include "applemusic/support/apple_home_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kStreamingSignedOutWalkDemoHost = QStringLiteral("127.0.176.40");
const QString kStreamingSignedOutWalkApiHost = QStringLiteral("127.0.176.41");
const QList<devicesim::SimService> kServices{devicesim::SimService::kugou, devicesim::SimService::netease, devicesim::SimService::apple};

template <typename Page>
Page *shownPage(QWidget *window)
{
    for (Page *page : window->findChildren<Page *>())
        if (page->isVisible())
            return page;
    return nullptr;
}

// A page can push another once its navigator has finished the last move and let go of the short
// lock after it.
bool pushable(QWidget *from)
{
    Navigator *navigator = Navigator::of(from);
    return navigator && !navigator->isTransitionRunning() && !AppNavigator::isTransitionLocked(navigator);
}

QString shotPath(const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/signed_out"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

} // namespace

// The streaming services on a player whose apps are signed out, as a user of the demo meets them:
// the whole app against the demo's player with its sign-in switches off, each service opened from
// Discover. Kugou asks for the SMS sign-in, NetEase and Apple Music ask to authorise on the
// player; signed in again, Apple Music opens and what it plays becomes what the player reports,
// until a song of the library takes over.
class StreamingSignedOutWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<vhtest::FakeAppleMusicApi> m_api;

    static QCoro::Task<MainTabView *> connectedShell(RootRig &rig)
    {
        MainTabView *shell = nullptr;
        if (!co_await waitFor([&] { return (shell = shellOf(rig.app)) != nullptr; }, 20s))
            co_return nullptr;
        if (!co_await waitFor([&] { return rig.app->isHttpMainPathUsable() && !rig.app->isConnectingDialogVisible(); }, 20s))
            co_return nullptr;
        co_return shell;
    }

    static QCoro::Task<DiscoverScreen *> discoverOf(MainTabView *shell)
    {
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *discover = nullptr;
        if (!co_await waitFor([&] { return (discover = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s))
            co_return nullptr;
        if (!co_await waitFor([&] { return discover->library().has_value() && !discover->isLoading(); }, 10s))
            co_return nullptr;
        co_return discover;
    }

    // Taps the service's tile once Discover can push a page and the player is reachable.
    static QCoro::Task<bool> tapTile(RootRig &rig, DiscoverScreen *discover, const QString &appName)
    {
        auto *tile = qobject_cast<QAbstractButton *>(discover->tileFor(DiscoverScreen::SubTab::streaming, appName));
        if (!tile)
            co_return false;
        if (!co_await waitFor([&] { return pushable(discover) && rig.app->isHttpMainPathUsable(); }, 20s))
            co_return false;
        tile->click();
        co_return true;
    }

    static QCoro::Task<bool> closeTop(QWidget *window, QWidget *page)
    {
        QPointer<QWidget> gone(page);
        if (!co_await waitFor([&] { return pushable(page); }, 10s))
            co_return false;
        QTest::keyClick(page, Qt::Key_Escape);
        co_return co_await waitFor([&] { return gone.isNull() || !gone->isVisible(); }, 10s) && window;
    }

    QCoro::Task<> signedOutBody(QString language)
    {
        for (const devicesim::SimService service : kServices)
            devicesim::setSignedIn(m_sim->bridges(), service, false);
        S::activate(language);
        QGuiApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        // The app reads the stored language once its first frame is up, after anything the test
        // sets on the rig, so the walk's language is stored before the app starts.
        PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::languageCode), language);
        RootRig rig(fastTimings(), true);
        rig.window->resize(1280, 720);
        rig.app->localeProvider()->setLocale({language, {}, {}});
        QWidget *window = rig.window.get();
        MainTabView *shell = co_await connectedShell(rig);
        VH_CO_VERIFY(shell);
        DiscoverScreen *discover = co_await discoverOf(shell);
        VH_CO_VERIFY(discover);
        const S &s = S::of(discover);

        // Kugou: the sign-in page, its two fields showing what they are for.
        VH_CO_VERIFY(co_await tapTile(rig, discover, QStringLiteral("酷狗音乐")));
        KugouLoginPage *login = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (login = shownPage<KugouLoginPage>(window)) != nullptr && pushable(login); }, 20s));
        auto *phone = login->findChild<QLineEdit *>(QStringLiteral("kugouLoginPhone"));
        auto *code = login->findChild<QLineEdit *>(QStringLiteral("kugouLoginCode"));
        VH_CO_VERIFY(phone && code);
        // Each empty field shows its whole hint in grey on its white box: some ink clearly darker
        // than the box, and room for the hint beside the field's label and button.
        for (QLineEdit *field : {phone, code}) {
            VH_CO_VERIFY(field->text().isEmpty() && !field->placeholderText().isEmpty());
            const QImage image = field->grab().toImage();
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 190)
                        ++ink;
            VH_CO_VERIFY2(ink > 30, qPrintable(field->objectName() + QStringLiteral(": %1 px of ink").arg(ink)));
            const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText());
            VH_CO_VERIFY2(needed <= field->width() - 8,
                          qPrintable(field->objectName() + QStringLiteral(": hint %1 px in %2 px").arg(needed).arg(field->width())));
        }
        VH_CO_VERIFY(vhtest::saveShot(window->grab(), shotPath(QStringLiteral("kugou_sign_in_") + language)));
        VH_CO_VERIFY(co_await closeTop(window, login));

        // NetEase: the page asks to authorise the sign-in on the player.
        VH_CO_VERIFY(co_await tapTile(rig, discover, QStringLiteral("网易云音乐")));
        NetEaseMusicPage *netease = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            return (netease = shownPage<NetEaseMusicPage>(window)) && netease->view() == NetEaseMusicPage::View::needLogin && pushable(netease);
        }, 20s));
        VH_CO_COMPARE(netease->needLoginText(), s.neteaseAuthorizeOnDevice());
        VH_CO_VERIFY(vhtest::saveShot(window->grab(), shotPath(QStringLiteral("netease_need_sign_in_") + language)));
        VH_CO_VERIFY(co_await closeTop(window, netease));

        // Apple Music: the same request, on its own page.
        VH_CO_VERIFY(co_await tapTile(rig, discover, QStringLiteral("Apple Music")));
        AppleMusicPage *apple = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            return (apple = shownPage<AppleMusicPage>(window)) && apple->view() == AppleMusicPage::View::needLogin && pushable(apple);
        }, 20s));
        VH_CO_COMPARE(apple->needLoginText(), s.neteaseAuthorizeOnDevice());
        VH_CO_VERIFY(vhtest::saveShot(window->grab(), shotPath(QStringLiteral("apple_music_need_sign_in_") + language)));
        VH_CO_VERIFY(co_await closeTop(window, apple));
    }

    QCoro::Task<> switchBody()
    {
        for (const devicesim::SimService service : kServices)
            devicesim::setSignedIn(m_sim->bridges(), service, false);
        S::activate(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // The language the walks before left in the preferences gives way to English: the app
        // reads it only after its first frame, so it is stored before the app starts.
        PreferencesUtils::instance().setString(QString::fromLatin1(PreferenceKeys::languageCode), QStringLiteral("en"));
        RootRig rig(fastTimings(), true);
        rig.window->resize(1280, 720);
        rig.app->localeProvider()->setLocale({QStringLiteral("en"), {}, {}});
        QWidget *window = rig.window.get();
        MainTabView *shell = co_await connectedShell(rig);
        VH_CO_VERIFY(shell);
        DiscoverScreen *discover = co_await discoverOf(shell);
        VH_CO_VERIFY(discover);
        VH_CO_VERIFY(co_await tapTile(rig, discover, QStringLiteral("Apple Music")));
        AppleMusicPage *apple = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (apple = shownPage<AppleMusicPage>(window)) && apple->view() == AppleMusicPage::View::needLogin; }, 20s));

        // Authorised on the player, the page's refresh opens the catalogue.
        devicesim::setSignedIn(m_sim->bridges(), devicesim::SimService::apple, true);
        QAbstractButton *refresh = nullptr;
        for (QAbstractButton *button : apple->findChildren<QAbstractButton *>(QStringLiteral("apple-refresh")))
            if (button->isVisible())
                refresh = button;
        VH_CO_VERIFY(refresh);
        refresh->click();
        VH_CO_VERIFY(co_await waitFor([&] {
            return apple->view() == AppleMusicPage::View::signedIn && !apple->homeProvider()->hotSongs().items.isEmpty();
        }, 20s));

        // A hot song sent to the player becomes what the player reports, and the app shows it.
        AppleMusicModuleSection *songs = apple->signedInView()->homeTab()->sectionByKey(QStringLiteral("home_hot_song"));
        VH_CO_VERIFY(songs);
        const QString appleTitle = apple->homeProvider()->hotSongs().items.at(1).title;
        songs->_tapCard(1);
        // What the mini player shows as the title.
        const auto showsTitle = [&](const QString &title) {
            MusicProvider *music = rig.app->musicProvider();
            const std::optional<MusicModel> &song = music->currentMusic();
            return MiniPlayerBinding::_songText(song ? &*song : nullptr, music->thirdPartyMusicInfo().get()).title == title;
        };
        VH_CO_VERIFY(co_await waitFor([&] {
            const devicesim::SimNowPlaying::AppTrack *track = m_sim->nowPlaying().startedAppTrack();
            return track && track->packageName == QLatin1String("com.velmora.vlmapplemusic") && track->title == appleTitle;
        }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return showsTitle(appleTitle); }, 15s));
        // It stays the Apple Music song over the next reads of what plays, not the library's.
        const auto reads = [&] { return m_sim->http().requests().size(); };
        const qsizetype before = reads();
        VH_CO_VERIFY(co_await waitFor([&] { return reads() >= before + 12; }, 15s));
        VH_CO_VERIFY(showsTitle(appleTitle));
        VH_CO_VERIFY(vhtest::saveShot(window->grab(), shotPath(QStringLiteral("apple_music_playing_en"))));

        // A song of the library takes over: the player drops the app's track.
        const devicesim::SimSong &song = m_sim->library().songs().at(3);
        VH_CO_VERIFY(co_await rig.app->mdnsDeviceProvider()->playbackCommands().playMusic(song.title, song.path, std::nullopt));
        VH_CO_VERIFY(!m_sim->nowPlaying().appTrack);
        VH_CO_VERIFY(co_await waitFor([&] { return showsTitle(song.title); }, 15s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kStreamingSignedOutWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000176"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kStreamingSignedOutWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000176");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        m_sim->bridges().apple.pushIntervalMs = 150;
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));

        m_api = std::make_unique<vhtest::FakeAppleMusicApi>();
        m_api->acceptAnyToken = true;
        QVERIFY(m_api->start(QHostAddress(kStreamingSignedOutWalkApiHost)));
        vhtest::applefix::HomeFixtureOptions options;
        options.genreCount = 8;
        vhtest::applefix::installHomeFixtures(*m_api, options);
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), prefs, SecretStore::instance()));

        DeviceScreenState::Services services;
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        S::activate(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        DeviceScreenState::setDefaultServices({});
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        m_sim.reset();
    }

    void signedOutPages_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "zh", "ar"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void signedOutPages()
    {
        QFETCH(QString, language);
        vhtest::runCoro([this, language]() -> QCoro::Task<> { return signedOutBody(language); }, 120000);
    }
    void appleMusicPlaysUntilTheLibraryTakesOver() { vhtest::runCoro([this]() -> QCoro::Task<> { return switchBody(); }, 120000); }
};

VH_TEST_CLASS(StreamingSignedOutWalkTest)

#include "streaming_signed_out_walk_test.moc"
