// The cloud-music detail pages offscreen in three themes and in English, Chinese and Arabic:
// the playlist page loading, loaded, failed and with the pinned bar, the chart, the daily
// picks and the artist's albums. The pictures are written under the temporary folder to be
// looked at.
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"
#include "kit/navigation/app_scope.h"
#include "providers/theme_provider.h"

#include "netease_support.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The rig is started on these two loopback hosts. netease_details_test.cpp uses a different pair,
// so the two suites do not meet on one host.
const QString kPlayer = QStringLiteral("127.0.176.96");
const QString kFake = QStringLiteral("127.0.176.97");

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-netease-detail-shots"));
    QDir().mkpath(dir);
    return dir;
}

// True when the widget painted something and the file was written. It reads every seventh pixel in
// both directions, about 8,100 points for the 480 by 820 host at scale 1, and needs at least three
// colours, so a blank or flat two-colour page fails. The && keeps such a picture from being
// written at all.
bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// The cover address points at the given host, here the fake server, so its covers must be switched
// on for the picture to show one.
NetEaseCard card(const QString &id, const QString &title, const QString &kind, const QString &coverHost)
{
    NetEaseCard c;
    c.id = id;
    c.title = title;
    c.subtitle = QStringLiteral("Night Owl");
    c.coverUrl = coverHost + QStringLiteral("/c2.jpg");
    c.resourceType = kind;
    return c;
}

} // namespace

class NetEaseDetailShotsTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

    // One themed top-level window for one page. The destructor body runs before the members are
    // destroyed, so the theme is unpublished while both it and the host still exist.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        Window(AppTheme t, bool rtl)
        {
            // Theme and direction are in place before open() adds a page, so the page is built
            // into its final look. Child widgets inherit the layout direction from the host.
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(480, 820);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        ~Window() { AppScope::unpublish(&host, &theme); }
        template<typename Page>
        Page *open(Page *page)
        {
            // addWidget makes the host the page's parent, so the page made with new is deleted
            // along with the Window and must not be deleted by the caller.
            host.layout()->addWidget(page);
            host.show();
            return page;
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kPlayer, kFake, &error), qPrintable(error));
        // Every page's service makes a 2048-bit pair for its first signing, which was most of
        // this test's CPU; the pages look the same whichever pair signs, so they share one.
        NetEaseOpenApiCrypto::setPackageKeyGenerator([pair = NetEaseOpenApiCrypto::generatePackageKeyPair()] { return pair; });
    }
    // Qt Test runs this before each data row, so handlers, delays and feedback left by one row do
    // not reach the next.
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
        rig.fake->setServeCovers(true);
        NetEasePlaybackFeedbackController::instance().clear();
        vhtest::signInAs(QStringLiteral("user-tok-shots"));
    }
    void cleanupTestCase()
    {
        // The generator is static and would outlive this class, so an empty one takes the shared
        // pair out again.
        NetEaseOpenApiCrypto::setPackageKeyGenerator({});
        rig.stop();
        // The active language is shared too, and the last row leaves it on Arabic.
        S::activate(QStringLiteral("en"));
    }

    // Three languages times three themes give nine rows. The row name, such as "en_" plus the
    // lower-cased theme name, later starts each picture's file name, so it has to stay unique. The
    // theme travels as an int and is cast back in shots().
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    // Each block opens its own Window and closes it before the next, but all blocks share the fake
    // server. What a block changes there must be undone before a later block asks for the same
    // path.
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");
        const QString songs = QStringLiteral("/openapi/music/basic/playlist/song/list/get/v3");
        {
            // The songs answer is held back 600 ms and the first picture is taken after about 150
            // ms, which leaves some 450 ms of margin for catching the loading state.
            rig.fake->setDelay(songs, 600);
            rig.fake->setHandler(songs, [](const vhtest::NetEaseOpenApiFake::Call &) {
                const char *names[] = {"Paper Moons", "Glasshouse", "Low Tide", "Amber Roads", "Northbound", "Harbor Lights"};
                const char *levels[] = {"hires", "lossless", "dolby", "standard", "", "master"};
                nlohmann::ordered_json records = nlohmann::ordered_json::array();
                // The 24 records cycle through six names and levels. Record 7, for example, is
                // "Glasshouse 7", level "lossless", cover c3 and not VIP; VIP falls on every
                // fourth record from 0.
                for (int i = 0; i < 24; ++i) {
                    nlohmann::ordered_json r;
                    r["id"] = QStringLiteral("ab%1").arg(i, 22, 10, QLatin1Char('0')).toStdString();
                    r["name"] = std::string(names[i % 6]) + (i >= 6 ? " " + std::to_string(i) : std::string());
                    r["artists"] = nlohmann::ordered_json::array({{{"name", "Mira Solen"}}});
                    r["album"] = {{"name", "Coastlines"}, {"picUrl", "https://p1.music.example/c" + std::to_string(i % 5 + 1) + ".jpg"}};
                    // The empty level leaves the key out altogether, so records 4, 10, 16 and 22
                    // show a row without any quality level.
                    if (*levels[i % 6])
                        r["maxBrLevel"] = levels[i % 6];
                    r["vipFlag"] = i % 4 == 0;
                    records.push_back(r);
                }
                return nlohmann::ordered_json{{"code", 200}, {"data", {{"records", records}, {"hasMore", false}}}};
            });
            Window w(AppTheme(theme), rtl);
            auto *page = w.open(new NetEasePlaylistDetailPage(card(QStringLiteral("pl_2001"), QStringLiteral("Late Night Jazz"), QStringLiteral("playlist"), rig.fake->baseUrl()), std::nullopt, false));
            QTest::qWait(150);
            QVERIFY(save(&w.host, tag + QStringLiteral("_playlist_loading")));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(6000));
            QTest::qWait(500);
            QVERIFY(save(&w.host, tag + QStringLiteral("_playlist_loaded")));
            QScrollBar *bar = page->scrollArea()->verticalScrollBar();
            // The pinned bar needs a list taller than the window. If everything fitted, maximum()
            // would be 0, nothing would scroll and the wait below would time out.
            bar->setValue(bar->maximum());
            QTRY_VERIFY(page->showPinnedHeader());
            QTest::qWait(250);
            QVERIFY(save(&w.host, tag + QStringLiteral("_playlist_pinned")));
            rig.fake->setDelay(songs, 0);
        }
        {
            // This takes the place of the 24-song handler on the same path. The failure is a code
            // in the JSON body, and the page has to turn it into its "error" state.
            rig.fake->setHandler(songs, [](const vhtest::NetEaseOpenApiFake::Call &) {
                return nlohmann::ordered_json{{"code", 500}, {"message", "service unavailable"}};
            });
            Window w(AppTheme(theme), rtl);
            auto *page = w.open(new NetEasePlaylistDetailPage(card(QStringLiteral("pl_x"), QStringLiteral("Late Night Jazz"), QStringLiteral("playlist"), rig.fake->baseUrl()), std::nullopt, false));
            QTRY_COMPARE_WITH_TIMEOUT(page->shownState(), QStringLiteral("error"), vhtest::waitBudget(6000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_playlist_failed")));
            // The failing handler has to go before the chart page loads, and clearing takes the
            // rest of the setup with it, so catalogue, anonymous login and covers are put back.
            rig.fake->clear();
            rig.fake->setCatalogueFixtures();
            rig.fake->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
            rig.fake->setServeCovers(true);
        }
        {
            Window w(AppTheme(theme), rtl);
            auto *page = w.open(new NetEaseToplistDetailPage(card(QStringLiteral("pl_2001"), QStringLiteral("Soaring Chart"), QStringLiteral("toplist"), rig.fake->baseUrl())));
            QTRY_VERIFY_WITH_TIMEOUT(page->loadsFinished() > 0, vhtest::waitBudget(6000));
            QTest::qWait(500);
            QVERIFY(save(&w.host, tag + QStringLiteral("_chart")));
        }
        {
            // The daily card has an empty title and no subtitle, so any heading in the picture
            // comes from the page and not from the card.
            NetEaseCard daily = card(QStringLiteral("quick_daily_fixed"), QString(), QStringLiteral("daily_song_rec"), rig.fake->baseUrl());
            daily.subtitle.reset();
            Window w(AppTheme(theme), rtl);
            auto *page = w.open(new NetEaseAlbumDetailPage(daily, true));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(6000));
            QTest::qWait(400);
            QVERIFY(save(&w.host, tag + QStringLiteral("_daily")));
        }
        {
            NetEaseCard artist = card(QStringLiteral("4471"), QStringLiteral("Mira Solen"), QStringLiteral("artist"), rig.fake->baseUrl());
            Window w(AppTheme(theme), rtl);
            auto *page = w.open(new NetEaseArtistDetailPage(artist));
            QTRY_VERIFY_WITH_TIMEOUT(page->detail().has_value(), vhtest::waitBudget(6000));
            QTest::qWait(300);
            QVERIFY(save(&w.host, tag + QStringLiteral("_artist_songs")));
            // The page already open is switched to its second tab, so this picture also shows the
            // tab change and not a freshly built page.
            page->setTab(NetEaseArtistDetailPage::Tab::albums);
            QTest::qWait(400);
            QVERIFY(save(&w.host, tag + QStringLiteral("_artist_albums")));
        }
    }
};

// Q_OBJECT sits in a .cpp file here, so the moc output has to be included after the class; without
// it the class has no meta-object and the build fails at linking.
VH_TEST_CLASS(NetEaseDetailShotsTest)
#include "netease_detail_shots_test.moc"
