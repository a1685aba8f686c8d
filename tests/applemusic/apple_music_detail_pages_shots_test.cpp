/*
 * Takes PNG pictures of the playlist and artist detail pages, one data row for each pair of
 * language and theme. initTestCase starts a simulated player and a fake web API and points the
 * app's API base address at the fake one, so the pages load fixtures. For each row, shotsBody goes
 * through three scenes, and each scene builds its own window, opens a page from a small record,
 * waits for the content and saves the grabbed window. The checks on song counts make sure that a
 * picture shows loaded content; the pictures themselves are saved, not compared. Base address,
 * tokens and language outlive a row, so cleanupTestCase sets them again at the end.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_catalog_fixtures.h"
#include "support/apple_detail_fixtures.h"
#include "support/apple_home_fixtures.h"
#include "support/apple_page_rig.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
namespace fx = vhtest::applefix;
using fx::waitUntil;

namespace {

// One loopback address for the simulated player and one for the fake API. The other test class
// uses a different pair, so both classes can listen at the same time.
const QString kAppleMusicDetailPagesShotsPlayer = QStringLiteral("127.0.175.46");
const QString kAppleMusicDetailPagesShotsApi = QStringLiteral("127.0.175.47");

// Screenshots go to the temporary folder, never into a checkout.
bool save(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-apple-shots"));
    QDir().mkpath(dir);
    // grab() paints the widget with its children into memory, so nothing has to be visible on a
    // screen. A null image counts as a failure and is not written.
    const QImage image = widget->grab().toImage();
    return !image.isNull() && vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The playlist and artist pages offscreen in three themes and in English, Chinese and Arabic:
// a playlist with a playing row, an artist with every section, and one known only by search.
class AppleMusicDetailPagesShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;

    using Window = fx::PageWindow;
    // Title and artist tie the song to a row of the page; the file name and path are the same for
    // each call. Both are replaced in the JSON form, which is then parsed back into a model.
    static void playing(Window &w, const char *title, const char *artist)
    {
        nlohmann::ordered_json current = MusicModel(QStringLiteral("now.flac"), QStringLiteral("/m/now.flac")).toJson();
        current["title"] = title;
        current["artist"] = artist;
        w.music.setCurrentPlayingMusic(MusicModel::fromJson(current));
        w.music.setPlayingState(true);
    }

    static AppleMusicItem record(const QString &id, const QString &type, const QString &title, const QString &subtitle, const QString &artwork)
    {
        AppleMusicItem item;
        item.id = id;
        item.type = type;
        item.title = title;
        item.subtitle = subtitle;
        item.artworkUrl = artwork;
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = vhtest::startApplePlayer(kAppleMusicDetailPagesShotsPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicDetailPagesShotsApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
        // The fake API takes the simulated player's tokens, and shotsBody hands the same pair to
        // the app, so all three agree.
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
        fx::installCoverPictures(*m_api);
        fx::HomeFixtureOptions options;
        // Cover addresses in the fixtures lead back to the fake API. The tint that the scenes wait
        // for is read from those pictures.
        options.imageBase = m_api->baseUrl();
        fx::installDetailFixtures(*m_api, options, 30);
        // The handler runs long after initTestCase has returned, so it holds options by copy; a
        // reference would dangle. Other search terms get an empty result with status 200, not an
        // error.
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [options](const FakeAppleMusicApi::Request &request) {
            if (request.queryValue(QStringLiteral("term")) != QLatin1String("Mira Sol"))
                return Reply{200, fx::search({})};
            QList<fx::json> songs;
            for (int i = 1; i <= 5; ++i)
                songs.append(fx::song(QStringLiteral("ms%1").arg(i), QStringLiteral("Lantern %1").arg(i), QStringLiteral("Mira Sol"), fx::artworkOf(options, QStringLiteral("ms"))));
            return Reply{200, fx::search({{QStringLiteral("songs"), songs},
                                          {QStringLiteral("albums"), fx::homeItems(options, QStringLiteral("albums"), QStringLiteral("a"), 3)},
                                          {QStringLiteral("playlists"), fx::homeItems(options, QStringLiteral("playlists"), QStringLiteral("p"), 2)}})};
        });
    }
    void cleanupTestCase()
    {
        // The override is replaced while the fake API still lives, so the config never holds the
        // address of a destroyed server.
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        S::activate(QStringLiteral("en"));
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages times three themes give nine rows, and with five pictures each, 45
        // files. The row name goes into the file names, so it must be unique.
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    void shots() { vhtest::runCoro([this] { return shotsBody(); }, 90000); }
    QCoro::Task<> shotsBody()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // The language is switched before a window exists, so the page builds its texts in it from
        // the start.
        VH_CO_VERIFY(S::activate(language));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");
        const auto &apple = m_sim->bridges().apple;
        AppleMusicLocalConfig::setRuntimeTokens(apple.developerToken, QStringLiteral("1.0.4"), apple.userToken);
        const QString art = m_api->baseUrl() + QStringLiteral("/art/");
        {
            // Each scene has its own block: the window dies at its end, and neither page nor
            // playing song reaches the next scene.
            Window w(AppTheme(theme), rtl);
            playing(w, "Track 3", "Artist 3");
            auto *page = co_await w.open<AppleMusicPlaylistDetailPage>(record(QStringLiteral("p2"), QStringLiteral("playlists"), QStringLiteral("Playlist 2"), QString(), art + QStringLiteral("p2/{w}x{h}bb.{f}")));
            VH_CO_VERIFY(page && page->tracks().size() == 14);
            // The result of this wait is not checked. If the tint stays at the default, the wait
            // runs to its limit and the picture is still taken.
            co_await waitUntil([&] { return page->baseColor() != AppleMusicPlaylistDetailPage::kDefaultBase; }, 3000);
            co_await QCoro::sleepFor(700ms);
            VH_CO_VERIFY(save(&w.host, QStringLiteral("playlist_") + tag + QStringLiteral("_playing")));
        }
        {
            Window w(AppTheme(theme), rtl);
            playing(w, "Hit 2", "Artist 3");
            auto *page = co_await w.open<AppleMusicArtistDetailPage>(record(QStringLiteral("ar3"), QStringLiteral("artists"), QStringLiteral("Artist 3"), QString(), QString()));
            VH_CO_VERIFY(page && page->topSongs().size() == 16);
            co_await waitUntil([&] { return page->baseColor() != AppleMusicArtistDetailPage::kDefaultBase; }, 3000);
            co_await QCoro::sleepFor(700ms);
            VH_CO_VERIFY(save(&w.host, QStringLiteral("artist_") + tag + QStringLiteral("_top")));
            // A scroll bar clamps its value, so on a page with less than 1000 to scroll this stops
            // at the bottom.
            page->findChild<QScrollArea *>(QStringLiteral("apple-artist-scroll"))->verticalScrollBar()->setValue(1000);
            co_await QCoro::sleepFor(500ms);
            VH_CO_VERIFY(save(&w.host, QStringLiteral("artist_") + tag + QStringLiteral("_sections")));
            // The task ends only when the sheet closes, so it is kept in a variable and not
            // awaited yet. Awaiting it here would hold up the picture and the maybePop() that
            // closes the sheet.
            auto sheet = page->_showSongActionSheet(1);
            co_await QCoro::sleepFor(500ms);
            VH_CO_VERIFY(save(&w.host, QStringLiteral("artist_") + tag + QStringLiteral("_song_sheet")));
            w.root->maybePop();
            co_await std::move(sheet);
        }
        {
            Window w(AppTheme(theme), rtl);
            // This id is formed from the name and is no catalogue id. The five songs expected
            // below are ms1 to ms5 from the search route in initTestCase.
            auto *page = co_await w.open<AppleMusicArtistDetailPage>(record(QStringLiteral("artist_mira_sol_9"), QStringLiteral("artists"), QStringLiteral("Mira Sol"), QString(), QString()));
            VH_CO_VERIFY(page && page->topSongs().size() == 5);
            co_await QCoro::sleepFor(700ms);
            VH_CO_VERIFY(save(&w.host, QStringLiteral("artist_") + tag + QStringLiteral("_search_only")));
        }
    }
};

VH_TEST_CLASS(AppleMusicDetailPagesShotsTest)

#include "apple_music_detail_pages_shots_test.moc"
