/*
 * Renders the Kugou page offscreen in nine combinations of language and theme and saves a picture
 * of each state. One part of the test loads real page data from the fake open API through a
 * simulated player. Another uses an empty catalogue and sets the provider's fields by hand,
 * emitting changed() after each edit so that the page redraws. A last part draws the entry badge
 * alone. Each picture passes through save(), which also fails the test when the image is nearly
 * uniform.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_entry_badge.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/kit_style.h"
#include "providers/theme_provider.h"

#include "sim_bridge_routes.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kKugouMusicPageShotsPlayerHost = QStringLiteral("127.0.68.31");
const QHostAddress kKugouMusicPageShotsApiHost(QStringLiteral("127.0.68.32"));

// Screenshots go to the temporary folder, never into a checkout.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-shots"));
    // mkpath also succeeds when the folder exists, so each call can repeat it.
    QDir().mkpath(dir);
    return dir;
}

// Samples every seventh pixel in both directions and wants at least three colours, so a blank or
// two-tone picture fails. A 900 by 874 image gives 129 by 125 samples, the 220 by 60 badge image
// 32 by 9. The && stops before saving, so a rejected picture is not written.
bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// Answers these loads with empty results at once, so what the page shows comes from the fields the
// test sets.
class FixedCatalogue : public KugouMusicHomeService {
public:
    QCoro::Task<KugouHomeRecommendPayload> _fetchHomeRecommend() override { co_return {}; }
    QCoro::Task<QList<KugouCategory>> _fetchCategoryList() override { co_return {}; }
    QCoro::Task<KugouFeaturedAlbumPayload> _fetchFeaturedAlbums(int, KugouFeaturedAlbumFilters) override { co_return {}; }
    QCoro::Task<QList<KugouFeaturedAlbumTagGroup>> _fetchFeaturedAlbumTagGroups() override { co_return {}; }
};

} // namespace

// The Kugou page offscreen in three themes and in English, Chinese and Arabic: the recommend
// tab loaded from the fake, first loading, the notice over content, empty, a placeholder tab,
// and the entry badge. The pictures are written under the temporary folder to be looked at.
class KugouMusicPageShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;

    // A host widget with its own theme, for one block of the test. The theme is set before it is
    // published and before a page is added, so the page is built with the right one. The
    // destructor body runs before the members go, so unpublish still has both objects.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        Window(AppTheme t, bool rtl)
        {
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(900, 874);
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        ~Window() { AppScope::unpublish(&host, &theme); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        KitStyle::install();
        QString error;
        m_sim = startPlayer(kKugouMusicPageShotsPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kKugouMusicPageShotsApiHost));
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        kugoufake::installDemoCatalogue(m_fake, QString());
        selectPlayer(kKugouMusicPageShotsPlayerHost);
        KugouVipLocalConfig::reset();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        setConfig(ConfigKeys::kugouAnonymousToken, QStringLiteral("mhqzvrtk"));
    }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
        // Language and layout direction belong to the whole application, so the last row's Arabic
        // setting would otherwise carry over to later tests.
        S::activate(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes make nine rows. The row name is built like the tag in
        // shots(), so a failed row points to its pictures.
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Activated before any widget is built, so the pages are created with the chosen language.
        S::activate(language);
        const bool rtl = language == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // Ends every file name, which keeps the nine rows from overwriting each other's pictures.
        const QString tag = language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();

        {
            // The block ends the window's life before the next one is built, and the page goes
            // with its host.
            Window window(AppTheme(theme), rtl);
            // No provider is passed, so the page supplies its own, and its load is answered by the
            // fake.
            auto *page = new KugouMusicPage(nullptr, &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(page->homeProvider()->homeLoaded, 20000);
            QTest::qWait(100);
            QVERIFY(save(&window.host, QStringLiteral("kugou_recommend_") + tag));
            // A scroll bar limits the value to its range, so on a shorter page 900, or the 2200
            // below, stops at the end.
            page->recommendTab()->verticalScrollBar()->setValue(900);
            QTest::qWait(50);
            QVERIFY(save(&window.host, QStringLiteral("kugou_recommend_scrolled_") + tag));
            page->recommendTab()->verticalScrollBar()->setValue(2200);
            QTest::qWait(50);
            QVERIFY(save(&window.host, QStringLiteral("kugou_recommend_showcases_") + tag));
            page->selectTab(1);
            // A longer wait than after scrolling, to let the tab change settle before the picture.
            QTest::qWait(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_placeholder_") + tag));
            page->selectTab(3);
            QTest::qWait(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_mine_placeholder_") + tag));
        }
        {
            Window window(AppTheme(theme), rtl);
            auto *home = new KugouMusicHomeProvider(std::make_unique<FixedCatalogue>(), nullptr);
            // A restore that finishes at once, so this provider does not depend on the player.
            home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
            auto *page = new KugouMusicPage(home, &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            // The fields are plain data and announce nothing. The page learns of the change
            // through the signal that follows.
            home->homeLoading = true;
            Q_EMIT home->changed();
            QTest::qWait(50);
            QVERIFY(save(&window.host, QStringLiteral("kugou_loading_") + tag));
            home->homeLoading = false;
            Q_EMIT home->changed();
            QTest::qWait(50);
            QVERIFY(save(&window.host, QStringLiteral("kugou_empty_") + tag));
            home->homeError = QStringLiteral("推荐页接口加载失败：推荐页数据加载失败");
            // With albums present the error appears as a notice over the content. The two albums
            // differ in script, quality and date form, one with dashes and one as eight digits, to
            // show the variants together.
            home->hotAlbums = {KugouMusicHomeProvider::_mapHotAlbum(KugouHomeAlbum{QStringLiteral("a1"), QStringLiteral("Blue Sky"), QStringLiteral("Mira Vale"), QString(), QStringLiteral("flac"), QStringLiteral("2026-11-28")}, 0),
                               KugouMusicHomeProvider::_mapHotAlbum(KugouHomeAlbum{QStringLiteral("a2"), QStringLiteral("夜的钢琴"), QStringLiteral("林间"), QString(), QStringLiteral("dsd"), QStringLiteral("20261105")}, 1)};
            Q_EMIT home->changed();
            QTest::qWait(50);
            QVERIFY(save(&window.host, QStringLiteral("kugou_notice_") + tag));
        }
        {
            // The badges stand on a plain dark host without a published theme: a long text above,
            // a two-character one below, to compare their widths.
            QWidget host;
            host.setStyleSheet(QStringLiteral("background: #202020;"));
            host.resize(220, 60);
            auto *badge = new KugouEntryBadge(&host);
            badge->setText(QStringLiteral("新人领7天SVIP，超高品质无损音乐限时免费听"));
            badge->move(10, 10);
            auto *short_ = new KugouEntryBadge(&host);
            short_->setText(QStringLiteral("限免"));
            short_->move(10, 36);
            host.show();
            QVERIFY(save(&host, QStringLiteral("kugou_badge_") + tag));
        }
    }
};

VH_TEST_CLASS(KugouMusicPageShotsTest)
#include "kugou_music_page_shots_test.moc"
