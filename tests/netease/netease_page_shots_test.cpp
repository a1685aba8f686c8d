// The cloud-music page offscreen in three themes and in English, Chinese and Arabic (German once
// for the tab strip): loading, need-login (both texts), Recommend and Ranking filled, heart songs
// preparing and playing, the song sheet and the playlist picker. The pictures are written under
// the temporary folder to be looked at.

#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_ranking_tab.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "neteasemusic/presentation/widgets/netease_song_actions.h"
#include "neteasemusic/presentation/widgets/netease_playlist_picker_sheet.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "providers/theme_provider.h"

#include "netease_support.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

// A loopback pair of this class's own, different from the pairs the signing and page tests use.
const QString kPlayer = QStringLiteral("127.0.176.76");
const QString kFake = QStringLiteral("127.0.176.77");

// Creates the folder with any missing parents on each call. An existing folder is no error, so
// callers need no set-up step.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-netease-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Looks at every seventh pixel in both directions and wants more than two colours, so a blank or
// single-coloured page fails. At a pixel ratio of 1 a picture of 820 by 860 gives 118 by 123
// samples. A picture that fails this is not written, and a failed write returns false too.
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

// Each data row walks through all the screens in one language and theme. The login answer, the
// playing device and the pending play are set from outside, so the page comes to each state by its
// own code.
class NetEasePageShotsTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

    // A host with its own theme and reading direction for one group of shots. Both are set in the
    // constructor, before any page exists, so the page is built with them from the start.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        Window(AppTheme t, bool rtl, QSize size = QSize(820, 860))
        {
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(size);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        // Runs before the members are destroyed, so the theme is withdrawn while both the host and
        // the theme still exist.
        ~Window() { AppScope::unpublish(&host, &theme); }
        // The host owns the page, so the returned pointer is valid only as long as this Window.
        NetEaseMusicPage *open()
        {
            auto *page = new NetEaseMusicPage(&host);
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
        // Every page's service makes a 2048-bit pair for its first signing; the pages look the
        // same whichever pair signs, so they share one.
        NetEaseOpenApiCrypto::setPackageKeyGenerator([pair = NetEaseOpenApiCrypto::generatePackageKeyPair()] { return pair; });
    }
    // Runs before each row. The feedback controller is shared by the whole process, so a play left
    // pending by one row would mark songs in the next.
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
        rig.fake->setServeCovers(true);
        NetEasePlaybackFeedbackController::instance().clear();
    }
    // Key generator, device override and language are process-wide, so they are put back for
    // whatever test class runs after this one.
    void cleanupTestCase()
    {
        NetEaseOpenApiCrypto::setPackageKeyGenerator({});
        NetEasePlaybackVisualStateBuilder::setDeviceForTesting({});
        rig.stop();
        S::activate(QStringLiteral("en"));
    }

    // Three languages by three themes make nine rows, and the German one is the tenth. A row's
    // name is the language, an underscore and the theme's name in lower case.
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
        QTest::newRow("de_dark") << QStringLiteral("de") << int(AppTheme::dark);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        // The row's name begins every file name, so the rows do not overwrite each other's
        // pictures.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rtl = language == QLatin1String("ar");

        // Loading, then need-login with both texts.
        rig.sim->bridges().netease.loginAnswer = nlohmann::ordered_json::parse(R"({"code":0,"data":{}})");
        // Holds the login answer back for 400 ms, so the picture taken after 120 ms still shows
        // the page loading.
        rig.sim->http().setFault(QStringLiteral("/netease/music/login"), devicesim::Fault::delayedHandling(400));
        {
            Window w(AppTheme(theme), rtl);
            NetEaseMusicPage *page = w.open();
            QTest::qWait(120);
            QVERIFY(save(&w.host, tag + QStringLiteral("_loading")));
            QTRY_VERIFY_WITH_TIMEOUT(!page->isChecking(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_need_login")));
            // The delay has done its work, so the second check may answer at once.
            rig.sim->http().clearFaults();
            rig.sim->bridges().netease.loginAnswer = nlohmann::ordered_json::parse(R"({"code":500,"message":"登录超时"})");
            page->_refreshLoginState();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isChecking(), vhtest::waitBudget(5000));
            QVERIFY(save(&w.host, tag + QStringLiteral("_need_login_timeout")));
        }
        // A null answer makes the simulator give its normal signed-in reply again, which the rest
        // of the shots need.
        rig.sim->bridges().netease.loginAnswer = nlohmann::ordered_json();
        // German needs only the tab strip, so a window 200 pixels high is enough and the row ends
        // here. Its loading and need-login pictures have been taken by now.
        if (language == QLatin1String("de")) {
            Window w(AppTheme(theme), rtl, QSize(820, 200));
            NetEaseMusicPage *page = w.open();
            QTRY_VERIFY_WITH_TIMEOUT(page->view() == NetEaseMusicPage::View::music, vhtest::waitBudget(5000));
            QTest::qWait(200);
            QVERIFY(save(&w.host, tag + QStringLiteral("_tabs")));
            return;
        }

        // Recommend and Ranking filled; heart songs preparing and playing.
        {
            Window w(AppTheme(theme), rtl);
            NetEaseMusicPage *page = w.open();
            QTRY_VERIFY_WITH_TIMEOUT(page->view() == NetEaseMusicPage::View::music, vhtest::waitBudget(5000));
            NetEaseMusicView *view = page->musicView();
            QTRY_VERIFY_WITH_TIMEOUT(view->recommendTab()->shownState() == QLatin1String("sections"), vhtest::waitBudget(8000));
            QTest::qWait(900); // the covers
            QVERIFY(save(&w.host, tag + QStringLiteral("_recommend")));
            const QList<NetEaseCard> hearts = view->homeProvider()->heartSongs();
            // The first two heart songs are used by index below, one as playing and one as
            // pending.
            QVERIFY(hearts.size() >= 2);
            NetEasePlaybackVisualStateBuilder::Device device;
            device.isPlaying = true;
            auto info = std::make_shared<ThirdPartyMusicInfo>();
            info->source = QStringLiteral("com.velmora.vlmcloudmusic");
            // The track's path is a fixed prefix followed by the song's id. The marks find the row
            // by that id, so it must come from the same resolver the rows use.
            info->songPath = QStringLiteral("external_com.velmora.vlmcloudmusic:") + NetEaseMusicDeviceControlService::resolveSongIdFromCard(hearts[0]);
            device.appTrack = info;
            NetEasePlaybackVisualStateBuilder::setDeviceForTesting([device] { return device; });
            NetEasePlaybackFeedbackController::instance().begin(std::nullopt, NetEaseMusicDeviceControlService::resolveSongIdFromCard(hearts[1]),
                                                                 hearts[1].title);
            // The pending play of the second song suppresses the first; once it ends, the
            // first shows playing. Shot with both marks: pending on the second only.
            QTest::qWait(200);
            QVERIFY(save(&w.host, tag + QStringLiteral("_rows_preparing")));
            NetEasePlaybackFeedbackController::instance().clear();
            QTest::qWait(200);
            QVERIFY(save(&w.host, tag + QStringLiteral("_rows_playing")));
            // Back to the real device state before the next tab is shown.
            NetEasePlaybackVisualStateBuilder::setDeviceForTesting({});
            view->tabs()->setCurrentIndex(2);
            QTest::qWait(900);
            QVERIFY(save(&w.host, tag + QStringLiteral("_ranking")));
        }

        // The song sheet and the playlist picker.
        {
            Window w(AppTheme(theme), rtl, QSize(480, 420));
            NetEaseSongActionSheetArgs args;
            args.title = QStringLiteral("晴天 Sunny Day");
            args.subtitle = QStringLiteral("Aria Lane");
            args.songId = QStringLiteral("1");
            // The sheet is put straight into the window with the default options for the song,
            // with no route or dialog around it.
            auto *sheet = new NetEaseSongActionSheet(args.title, args.subtitle, QString(), NetEaseSongActions::optionsFor(&w.host, args), &w.host);
            w.host.layout()->addWidget(sheet);
            w.host.show();
            QTest::qWait(100);
            QVERIFY(save(&w.host, tag + QStringLiteral("_sheet")));
        }
        {
            Window w(AppTheme(theme), rtl, QSize(480, 420));
            QList<NetEaseCard> playlists;
            // Gives "Playlist 1" to "Playlist 6" with 10 to 15 songs. The covers come from the
            // fake, which serves them because init() switched that on.
            for (int i = 0; i < 6; ++i) {
                NetEaseCard card;
                card.id = QString::number(i);
                card.title = QStringLiteral("Playlist %1").arg(i + 1);
                card.subtitle = QStringLiteral("%1 songs").arg(10 + i);
                card.coverUrl = rig.fake->baseUrl() + QStringLiteral("/picker%1.jpg").arg(i);
                playlists.append(card);
            }
            auto *picker = new NetEasePlaylistPickerSheet(playlists, &w.host);
            w.host.layout()->addWidget(picker);
            w.host.show();
            // Leaves time for the covers to arrive, so the picture does not show empty frames.
            QTest::qWait(600);
            QVERIFY(save(&w.host, tag + QStringLiteral("_picker")));
        }
    }
};

VH_TEST_CLASS(NetEasePageShotsTest)
#include "netease_page_shots_test.moc"
