// The Playlist, HiFi, Dolby and Mine tabs, the quality sheet, the collection pages, the liked
// list and the search page offscreen in three themes and in English, Chinese and Arabic. The
// pictures are written under the temporary folder to be looked at.

#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "neteasemusic/presentation/pages/netease_mine_album_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_artist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_playlist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_recent_play_page.h"
#include "neteasemusic/presentation/pages/netease_mine_tab.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"
#include "neteasemusic/presentation/pages/netease_search_page.h"
#include "neteasemusic/presentation/state/netease_mine_provider.h"
#include "kit/navigation/app_scope.h"
#include "providers/theme_provider.h"

#include "netease_shots_support.h"
#include "netease_support.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// This pair differs from the one in the tabs test, so the two rigs do not ask for the same
// addresses.
const QString kNeteaseTabsShotsPlayer = QStringLiteral("127.0.176.186");
const QString kNeteaseTabsShotsFake = QStringLiteral("127.0.176.187");

// mkpath creates missing parents too and succeeds when the folder is already there, so each save
// can call this without a check.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-netease-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Whether the pictures have what they show (see vhtest::netEaseShown), the signed-in account's
// profile on the Mine tab too.
bool shown(QWidget *widget)
{
    // A window without a music view, such as one holding a collection page, skips this loop and is
    // judged by netEaseShown alone. With a view, an empty nickname means the profile has not
    // arrived yet.
    for (NetEaseMusicView *view : widget->findChildren<NetEaseMusicView *>()) {
        if (view->mineProvider()->profile().nickname.isEmpty())
            return false;
    }
    return vhtest::netEaseShown(widget);
}

// Takes the picture once nothing on the window moves any more and it shows what it should (see
// vhtest::untilStill).
bool save(QWidget *widget, const QString &name)
{
    vhtest::untilStill(widget, [widget] { return shown(widget); });
    const QImage image = widget->grab().toImage();
    // A cheap test for a blank picture: every 7th pixel of every 7th row is sampled, so a 480 by
    // 860 image gives 69 by 123 samples. Two colours or fewer count as blank, and the picture is
    // then not written at all, because the && stops before saveShot.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Each data row is one language and theme pair, and shots() walks through every page for it, 13
// pictures in a row. The checks are QVERIFY-style macros that return from the function, so a
// failed picture ends its row while the other rows still run.
class NetEaseTabsShotsTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

    // One top-level window with its own theme. The destructor body runs before the members are
    // destroyed, so the theme is unpublished while both it and the host still exist.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        Window(AppTheme t, bool rtl, QSize size = QSize(480, 860))
        {
            theme.setTheme(t);
            // The theme is published and the direction set before put() adds a page, so a page
            // built with this host as its parent can find both from its constructor on.
            AppScope::publish(&host, &theme);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(size);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        ~Window() { AppScope::unpublish(&host, &theme); }
        // The layout makes the host the widget's parent, so the page is deleted together with the
        // Window. Returning the same pointer keeps its own type for the caller.
        template<typename T>
        T *put(T *widget)
        {
            host.layout()->addWidget(widget);
            host.show();
            return widget;
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseTabsShotsPlayer, kNeteaseTabsShotsFake, &error), qPrintable(error));
        // Every page's service makes a 2048-bit pair for its first signing; the pages look the
        // same whichever pair signs, so they share one.
        NetEaseOpenApiCrypto::setPackageKeyGenerator([pair = NetEaseOpenApiCrypto::generatePackageKeyPair()] { return pair; });
    }
    void init()
    {
        // Runs before each data row. The order matters: reset() empties the fake and signs out, so
        // the catalogue, the covers and the login have to follow it.
        rig.reset();
        rig.fake->setCatalogueFixtures();
        rig.fake->setServeCovers(true);
        vhtest::signInAs(QStringLiteral("user-tok-shots"));
        // Gives the start view of the search page recent keywords to draw, one of them in Chinese,
        // whatever an earlier run left in the preferences.
        PreferencesUtils::instance().saveNetEaseSearchHistory({QStringLiteral("Mira Solen"), QStringLiteral("晴天"), QStringLiteral("Late Night Jazz")});
    }
    void cleanupTestCase()
    {
        // An empty generator takes the place of the lambda with the shared key pair, and English
        // is made active again at the end, so neither choice made here is carried on.
        NetEaseOpenApiCrypto::setPackageKeyGenerator({});
        rig.stop();
        S::activate(QStringLiteral("en"));
    }

    // Three languages by three themes give nine rows. The row name is the language, an underscore
    // and the lower-case theme name; it also starts each picture's file name, so the rows do not
    // overwrite each other. The theme travels as an int and is cast back in shots().
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Has to come before the widgets are built, as they take their texts from the active
        // language.
        QVERIFY(S::activate(language));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");
        const AppTheme t = AppTheme(theme);

        // The tabs inside the music page.
        {
            // Each block has its own Window, so the pages of one are gone before the next opens.
            Window w(t, rtl);
            auto *page = w.put(new NetEaseMusicPage(&w.host));
            // The page reaches its music view some time after it is built, so musicView() is
            // fetched once this holds.
            QTRY_VERIFY_WITH_TIMEOUT(page->view() == NetEaseMusicPage::View::music, vhtest::waitBudget(5000));
            NetEaseMusicView *view = page->musicView();
            // Indexed by tab position. Positions 0 and 2 are blank because the loop below leaves
            // those tabs out.
            const char *names[] = {"", "playlist", "", "hifi", "dolby", "mine"};
            for (int index : {1, 3, 4, 5}) {
                view->tabs()->setCurrentIndex(index);
                QVERIFY(save(&w.host, tag + QStringLiteral("_tab_") + QString::fromLatin1(names[index])));
            }
        }
        // The quality sheet over the player's accepted qualities.
        {
            Window w(t, rtl, QSize(480, 700));
            // The sheet is built directly from a fixed list, so this picture does not wait for an
            // answer from the player. Lossless is passed as the current choice.
            w.put(new NetEasePlaybackQualitySheet({NetEasePlaybackQualityPreference::dolby, NetEasePlaybackQualityPreference::jymaster,
                                                   NetEasePlaybackQualityPreference::hires, NetEasePlaybackQualityPreference::lossless,
                                                   NetEasePlaybackQualityPreference::exhigh, NetEasePlaybackQualityPreference::standard},
                                                  NetEasePlaybackQualityPreference::lossless, &w.host));
            QVERIFY(save(&w.host, tag + QStringLiteral("_quality_sheet")));
        }
        // The collection pages and the liked list.
        {
            Window w(t, rtl);
            auto *created = w.put(new NetEaseMinePlaylistCollectionPage(NetEaseMinePlaylistCollectionType::created, 2, &w.host));
            // Waits for the load to end before save(), so the loading state cannot be taken for a
            // finished page.
            QTRY_VERIFY_WITH_TIMEOUT(!created->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_collection_playlists")));
        }
        {
            Window w(t, rtl);
            auto *artists = w.put(new NetEaseMineArtistCollectionPage(0, &w.host));
            QTRY_VERIFY_WITH_TIMEOUT(!artists->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_collection_artists")));
        }
        {
            Window w(t, rtl);
            auto *albums = w.put(new NetEaseMineAlbumCollectionPage(12, &w.host));
            QTRY_VERIFY_WITH_TIMEOUT(!albums->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_collection_albums")));
        }
        {
            Window w(t, rtl);
            auto *liked = w.put(new NetEaseMineRecentPlayPage(0, NetEaseMineSongListType::liked, &w.host));
            QTRY_VERIFY_WITH_TIMEOUT(!liked->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_liked")));
        }
        // Search: the start, results, nothing found and a failure.
        {
            Window w(t, rtl);
            auto *search = w.put(new NetEaseSearchPage(&w.host));
            // The start view has its own loading flag for the hot keywords, apart from the
            // isLoading() that the searches below wait on.
            QTRY_VERIFY_WITH_TIMEOUT(!search->isLoadingHotKeywords(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_search_start")));
            search->_submitSearch(QStringLiteral("Miles"));
            QTRY_VERIFY_WITH_TIMEOUT(!search->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_search_results")));
            // An empty result needs all four kinds to come back empty, so the three other search
            // paths get the same answer in the loop below.
            rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/song/get/v3"), nlohmann::ordered_json::parse(R"({"code":200,"data":{"records":[]}})"));
            for (const char *path : {"/openapi/music/basic/search/artists/get/v2", "/openapi/music/basic/search/album/get/v2",
                                     "/openapi/music/basic/search/playlist/get/v2"})
                rig.fake->setAnswer(QString::fromLatin1(path), nlohmann::ordered_json::parse(R"({"code":200,"data":{"records":[]}})"));
            search->_submitSearch(QStringLiteral("zzzz"));
            QTRY_VERIFY_WITH_TIMEOUT(!search->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_search_empty")));
            // Just the song path fails here. The artist, album and playlist answers are still the
            // empty lists set above.
            rig.fake->setFailure(QStringLiteral("/openapi/music/basic/search/song/get/v3"));
            search->_submitSearch(QStringLiteral("down"));
            QTRY_VERIFY_WITH_TIMEOUT(!search->isLoading(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_search_failed")));
        }
    }
};

VH_TEST_CLASS(NetEaseTabsShotsTest)
#include "netease_tabs_shots_test.moc"
