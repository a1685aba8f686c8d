/*
 * Drives the real search page and Mine tab through their visible states and saves a picture of
 * each, checking along the way that the state was reached. One fake API server, started once,
 * answers for the whole class, while each data row builds its own window with its own theme and
 * music providers. In shots() the states follow from one another, from landing to hints, results,
 * playback and error, so a step can't be moved alone. mineShots() makes no search; it writes the
 * provider's fields by hand and opens a new window for each look.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_search_page.h"
#include "kugoumusic/presentation/pages/kugou_search_result_item.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/kit_style.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"
#include "providers/theme_provider.h"

#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

// A loopback address, so the requests to the fake server stay on this machine.
const QHostAddress kApiHost(QStringLiteral("127.0.81.32"));

// Creates the folder on each call; mkpath also succeeds when it already exists, so callers need no
// set-up.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Fails on a picture that is practically blank. It samples every seventh pixel both ways, which
// for 402 x 874 pixels is 58 x 125 = 7250 samples, and wants at least three colours. A picture
// that misses this isn't written, because the && stops before saveShot.
bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The search page and the Mine tab offscreen in three themes and in English, Chinese and Arabic: the landing
// with and without history, the hints, the composite results with a preparing, then a playing row, and the
// error bar over a list; the Mine tab as an ultra, a premium and a free member, signed out and
// with the failure banner. The pictures are written under the temporary folder to be looked at.
class KugouSearchShotsTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

    // The host widget with the two providers its children look up through AppScope. Create it
    // before the page or tab, which is then added to the host's layout.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        MusicProvider music;
        Window(AppTheme t, bool rtl)
        {
            // The theme is chosen before it is published, so a widget built later finds the right
            // one at its first lookup.
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            AppScope::publish(&host, &music);
            // Child widgets inherit the direction from the host, so the page needs no call of its
            // own.
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(402, 874);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        // Runs before the members are destroyed, so both providers still exist while their entries
        // are taken out of the scope.
        ~Window()
        {
            AppScope::unpublish(&host, &music);
            AppScope::unpublish(&host, &theme);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        KitStyle::install();
        // Must succeed before the rest: the endpoint configured below is this server's base URL.
        // On failure QVERIFY leaves the slot and QtTest doesn't run the tests.
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installSearchRoutes(m_fake);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
    }
    void cleanupTestCase()
    {
        // Language and layout direction belong to the whole process, and the last data row leaves
        // Arabic and right-to-left behind. Test classes that run later in the same process would
        // inherit them.
        S::activate(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Three languages times three themes give nine rows, named language_theme like the picture
    // files. The theme travels as an int and is cast back in the tests.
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
        // Comes before any widget is built, so texts read in a constructor are already in this
        // language.
        S::activate(language);
        const bool rtl = language == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const AppTheme t = AppTheme(theme);
        const QString tag = language + u'_' + ThemeProvider::themeName(t).toLower();
        PreferencesUtils::instance().init();
        // The previous row saved seven keywords; without this the first picture would show them
        // instead of the empty landing.
        PreferencesUtils::instance().remove(key(PreferenceKeys::kugouSearchHistory));

        Window window(t, rtl);
        auto *page = new KugouSearchPage(&window.host);
        window.host.layout()->addWidget(page);
        window.host.show();
        // Runs the event loop for a moment, so that pending layout and paint events are handled
        // before the grab.
        QTest::qWait(60);
        QVERIFY(save(&window.host, QStringLiteral("kugou_search_landing_empty_") + tag));

        for (const char *keyword : {"Love Story", "晴天", "周杰伦", "Hi-Res 发烧", "夜曲", "Mira Vale", "夏天"})
            page->_saveHistory(QString::fromUtf8(keyword));
        QTest::qWait(60);
        QVERIFY(save(&window.host, QStringLiteral("kugou_search_landing_") + tag));

        // Hints come back asynchronously after the text changes, so the test polls for up to five
        // seconds instead of expecting them at once.
        page->field()->setText(QStringLiteral("夏"));
        QTRY_VERIFY_WITH_TIMEOUT(page->showHints(), 5000);
        QTest::qWait(60);
        QVERIFY(save(&window.host, QStringLiteral("kugou_search_hints_") + tag));

        page->_submitSearch(QStringLiteral("夏天"));
        // Both conditions are needed: not loading may also hold before a request has begun, and
        // the rows are read directly below.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !page->items().isEmpty(), 5000);
        // Relies on the fixtures putting a song in the second row; both the result and its song
        // are dereferenced without a check.
        const KugouSong song = *page->items().at(1).result->song;
        // Hands the player the same song id as the row, which is what lets the row recognise
        // itself as the one being prepared.
        window.music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({song.albumName, song.singerName, song.coverUrl, song.qualityLabel, song.songId, song.songName,
                          song.duration});
        // The player announces the play as pending: the ring; then it plays: the bars.
        const nlohmann::ordered_json pending{{"type", "hirdPartyMusicTypeVLM"}, {"title", song.songName.toStdString()},
                                             {"artist", song.singerName.toStdString()}, {"metadata_key_source", "com.velmora.kugouhifi"},
                                             {"songId", song.songId.toStdString()}, {"playbackState", "pending"}};
        // The message is injected through the test access, so no real player takes part. The check
        // on the next line makes sure the pending state took hold before it is pictured.
        MusicProviderTestAccess::message(window.music, QString::fromStdString(pending.dump()));
        QVERIFY(window.music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        QTest::qWait(120);
        QVERIFY(save(&window.host, QStringLiteral("kugou_search_results_preparing_") + tag));
        // Carries no song data, only that playback runs. The song announced before stays the
        // current one, and its row goes from preparing to playing.
        MusicProviderTestAccess::message(window.music, QStringLiteral(R"({"type": "typePausePlayback", "isPlaying": true})"));
        QVERIFY(!window.music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).isPreparing());
        QTest::qWait(120);
        QVERIFY(save(&window.host, QStringLiteral("kugou_search_results_playing_") + tag));

        page->_selectTab(KugouSearchTab::songs);
        // Waits for exactly one full page of 20 songs; the composite rows may still be listed at
        // first, so a mere non-empty check could pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->items().size() == 20, 5000);
        // Kept so it can be put back after the failure: the fake server is shared, and the next
        // data row needs a working song search.
        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/search/song"));
        m_fake.handle(QStringLiteral("/search/song"), [](const Json &) { return KugouOpenApiFake::raw(502, QByteArray()); });
        // Asks again while the 20 songs are on screen, so the 502 answer shows the error over a
        // filled list and not on an empty page.
        page->_requestSearch(false);
        QTRY_VERIFY_WITH_TIMEOUT(page->errorMessage().has_value(), 5000);
        m_fake.handle(QStringLiteral("/search/song"), normal);
        QTest::qWait(60);
        QVERIFY(save(&window.host, QStringLiteral("kugou_search_error_") + tag));
    }

    // QtTest finds a data slot by name, so this forwards to the shared table and gives the Mine
    // tab the same nine combinations.
    void mineShots_data() { shots_data(); }
    void mineShots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        S::activate(language);
        const bool rtl = language == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const AppTheme t = AppTheme(theme);
        const QString tag = language + u'_' + ThemeProvider::themeName(t).toLower();
        // One state of the Mine tab; the name becomes part of the picture's file name. The expiry
        // text holds Chinese characters and is read as UTF-8 below.
        struct Look {
            const char *name;
            bool loggedIn;
            const char *vip;
            const char *expire;
            bool banner;
        };
        const Look looks[] = {{"ultra", true, "ultra", "2027.03.01前有效", false},
                              {"premium", true, "premium", "2026.12.31前有效", false},
                              {"free", true, "free", "", false},
                              {"signed_out", false, "free", "", false},
                              {"banner", true, "premium", "", true}};
        // Each look gets a new window and provider, so no count or error carries over from the one
        // before. With nine data rows this makes 45 pictures.
        for (const Look &look : looks) {
            Window window(t, rtl);
            window.host.setStyleSheet(QStringLiteral("background:#0B0B0D;"));
            KugouMusicHomeProvider home;
            // Replaces the sign-in restore with a coroutine that ends at once and changes nothing,
            // leaving the fields set below as they are.
            home.setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
            home.mineLoggedIn = look.loggedIn;
            home.mineNickname = look.loggedIn ? QStringLiteral("林间听雨") : QStringLiteral("USER NAME");
            home.mineVipType = QString::fromLatin1(look.vip);
            // Derived from the type so the two can't disagree: "ultra" and "premium" count as
            // members, "free" does not.
            home.mineIsVip = home.mineVipType != QLatin1String("free");
            home.mineVipExpireText = QString::fromUtf8(look.expire);
            // Signed out, the counts and playlists keep their initial values.
            if (look.loggedIn) {
                home.mineFavoriteSongCount = 128;
                home.mineSelfPlaylistCount = 3;
                home.mineFavoritePlaylistCount = 2;
                home.mineFavoriteSingerCount = 12;
                home.mineFavoriteAlbumCount = 7;
                home.mineRecentPlayedCount = 86;
                const char *names[] = {"周末自建", "深夜爵士", "Hi-Res 发烧试音"};
                // Adds p0, p1 and p2 through the provider's own mapping, as many as the playlist
                // count of 3 set above.
                for (int i = 0; i < 3; ++i)
                    home.mineSelfPlaylists << KugouMusicHomeProvider::_mapMinePlaylist(
                        KugouMinePlaylist{QStringLiteral("p%1").arg(i), QString::fromUtf8(names[i]), QString(), 10 + i, QString(), QString()}, i, false);
            }
            if (look.banner)
                home.mineError = QStringLiteral("我的页面加载失败：网络错误");
            auto *tab = new KugouMineTab(&home, &window.host);
            window.host.layout()->addWidget(tab);
            window.host.show();
            QTest::qWait(60);
            QVERIFY(save(&window.host, QStringLiteral("kugou_mine_") + QString::fromLatin1(look.name) + u'_' + tag));
            // The tab holds a pointer to home, which is declared after the window and so destroyed
            // before it. Left to the window, the tab would outlive the provider it points to.
            delete tab;
        }
    }
};

VH_TEST_CLASS(KugouSearchShotsTest)
#include "kugou_search_shots_test.moc"
