/*
 * Builds the Kugou browse pages with demo data and saves a picture of each for a person to look
 * at. A simulated player and two fake servers, one for covers and one for the API, supply the
 * data. shots() runs once for each pair of language and theme; it puts a page into a fresh Window,
 * waits until loading has ended and the page has settled, and then calls save(). The automatic
 * check is modest: loading must end, the picture must hold more than two sampled colours, and the
 * file must be written.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/presentation/pages/kugou_album_list_pages.h"
#include "kugoumusic/presentation/pages/kugou_category_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_category_library_tab.h"
#include "kugoumusic/presentation/pages/kugou_selected_albums_tab.h"
#include "kugoumusic/presentation/pages/kugou_featured_filter_sheet.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/kit_style.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kPlayerHost = QStringLiteral("127.0.79.41");
// Both fake servers start on this address, and each gives its own full address through baseUrl().
const QHostAddress kApiHost(QStringLiteral("127.0.79.42"));

// Screenshots go to the temporary folder, never into a checkout.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-browse-shots"));
    // Creates missing parent folders too and succeeds if the folder already exists, so it can run
    // for each picture.
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget with its children and reports whether the picture is worth keeping and was
// written. Callers wrap it in QVERIFY, so a blank page fails the row.
bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a blank picture from a drawn one. A
    // 402 by 874 image needs 58 by 125, or 7,250, samples instead of over 350,000 pixels.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // With two colours or fewer the test on the left is false, so no file is written for an empty
    // page.
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The singer, category and curated pages offscreen in three themes and in English, Chinese and
// Arabic: loaded and failed pages, the full lists, the category grid narrow and wide, the curated
// tab with filters and the filter sheet loading, with groups and with a group expanded. The
// pictures are written under the temporary folder to be looked at.
class KugouBrowseShotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    KugouOpenApiFake m_art;

    // The frame for one picture: a host widget with its own theme and music providers, published
    // on it for the widgets inside. Pages are created with the host as parent, so they go away
    // with it at the end of the block.
    struct Window {
        QWidget host;
        ThemeProvider theme;
        MusicProvider music;
        Window(AppTheme t, bool rtl, QSize size = QSize(402, 874))
        {
            // The theme is chosen before it is published and before any page exists, so a page is
            // built in the right theme from the start.
            theme.setTheme(t);
            AppScope::publish(&host, &theme);
            AppScope::publish(&host, &music);
            // Child widgets inherit the direction from the host, so the pages need no setting of
            // their own.
            host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            host.resize(size);
            auto *layout = new QVBoxLayout(&host);
            // Without margins the page fills the whole picture, with no border from the style
            // around it.
            layout->setContentsMargins(0, 0, 0, 0);
        }
        // The tabs sit on the music page's near-black backdrop.
        void darken()
        {
            // palette() hands out a value to copy, so the changed palette has to be set back on
            // the host. Only the Window colour differs from the theme's palette.
            QPalette pal = host.palette();
            pal.setColor(QPalette::Window, QColor(0x0B, 0x0B, 0x0D));
            host.setPalette(pal);
            host.setAutoFillBackground(true);
        }
        ~Window()
        {
            // A destructor body runs before the members are destroyed, so both providers still
            // exist here. They are destroyed before the host, and without this step the host would
            // still have providers published that are gone.
            AppScope::unpublish(&host, &music);
            AppScope::unpublish(&host, &theme);
        }
    };

    // Makes a home provider whose login restore is replaced by a coroutine that ends at once, so
    // no login is restored for the pictures. The caller owns it and must keep it longer than the
    // tab or sheet that receives its raw pointer.
    static std::unique_ptr<KugouMusicHomeProvider> newHome()
    {
        auto home = std::make_unique<KugouMusicHomeProvider>();
        home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
        return home;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so the style is in place before any of the pages is built.
        KitStyle::install();
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        // The art server has to be running first, because the catalogue and the browse routes of
        // the other server are installed with its base address.
        QVERIFY(m_art.start(kApiHost));
        kugoufake::installDemoCovers(m_art);
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installDemoCatalogue(m_fake, m_art.baseUrl());
        kugoufake::installBrowseRoutes(m_fake, m_art.baseUrl());
        selectPlayer(kPlayerHost);
        resetRuntime();
        // Sends the app's API calls to the fake server. It needs the server started above, whose
        // address it reads.
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
    }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
        // Language and layout direction belong to the whole application. The last row leaves
        // Arabic and right-to-left behind, so both are put back for the tests that follow.
        S::activate(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void shots_data()
    {
        // Three languages and three themes give nine rows. The theme travels as an int and is cast
        // back in shots(). A row's name is the same text as the tag in the file names there, so a
        // failing row leads straight to its pictures.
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
        // The language and direction are set before any widget is built, so the pages take their
        // texts and layout from them at creation. Arabic is the one right-to-left language of the
        // three.
        S::activate(language);
        const bool rtl = language == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const AppTheme t = AppTheme(theme);
        const QString tag = language + u'_' + ThemeProvider::themeName(t).toLower();
        // qWait() keeps the event loop running, so work that finishes after isLoading() turns
        // false, such as covers arriving, can still be painted. Loaded pages get 300 to 500 ms,
        // while the failed pages get 80.
        auto settle = [](int ms) { QTest::qWait(ms); };

        {
            Window window(t, rtl);
            auto *page = new KugouSingerDetailPage(KugouSingerPageInputs{QStringLiteral("s501"), QStringLiteral("Mira Vale"), QString(), QString()}, &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            // Checks again and again while events are handled, and fails if the page is still
            // loading after ten seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_singer_") + tag));
        }
        {
            Window window(t, rtl);
            // The singer for the failed picture, given by id alone. Loading has to end for a
            // failure too, or the wait below would run out.
            auto *page = new KugouSingerDetailPage(KugouSingerPageInputs{QStringLiteral("s599"), QString(), QString(), QString()}, &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(80);
            QVERIFY(save(&window.host, QStringLiteral("kugou_singer_failed_") + tag));
        }
        // Taken in the dark theme only, so once per language: three of the nine rows have these
        // two extra pictures.
        if (t == AppTheme::dark) {
            // A wide window: the page keeps to its centred content column.
            Window window(t, rtl, QSize(1100, 800));
            auto *page = new KugouSingerDetailPage(KugouSingerPageInputs{QStringLiteral("s501"), QStringLiteral("Mira Vale"), QString(), QString()}, &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(300);
            QVERIFY(save(&window.host, QStringLiteral("kugou_singer_wide_") + tag));
            auto *list = new KugouSingerSongsPage(QStringLiteral("s501"), QStringLiteral("Mira Vale"), &window.host);
            // The list page takes the place of the singer page in the same window. Deleting a
            // widget also removes it from its layout, so the list gets the full area.
            delete page;
            window.host.layout()->addWidget(list);
            // The host is already visible at this point, so the new child is shown by its own
            // call. In the other blocks host.show() comes after the page is added and shows both.
            list->show();
            QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 10000);
            settle(300);
            QVERIFY(save(&window.host, QStringLiteral("kugou_singer_songs_wide_") + tag));
        }
        {
            Window window(t, rtl);
            auto *page = new KugouSingerSongsPage(QStringLiteral("s501"), QStringLiteral("Mira Vale"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_singer_songs_") + tag));
        }
        {
            Window window(t, rtl);
            // One page class serves singers and categories, and the kind says which of them the id
            // belongs to. The category variant is pictured further down.
            auto *page = new KugouAlbumListPage(KugouAlbumListKind::singer, QStringLiteral("s501"), QStringLiteral("Mira Vale"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_singer_albums_") + tag));
        }
        {
            // Kept outside the loop so that both widths share one provider. It is also declared
            // before the windows, whose tabs hold a raw pointer to it.
            auto home = newHome();
            for (int width : {402, 720}) {
                Window window(t, rtl, QSize(width, 874));
                window.darken();
                auto *tab = new KugouCategoryLibraryTab(home.get(), &window.host);
                window.host.layout()->addWidget(tab);
                window.host.show();
                // Only the first pass, at width 402, loads the categories; at 720 they are already
                // there. The load comes after show(), so the first picture also depends on the tab
                // taking in data that arrives while it is visible.
                if (home->categories.isEmpty())
                    vhtest::runCoro([&]() -> QCoro::Task<> { co_await home->loadCategoryList(true); });
                settle(500);
                QVERIFY(save(&window.host, QStringLiteral("kugou_category_grid_%1_").arg(width) + tag));
            }
        }
        {
            Window window(t, rtl);
            auto *page = new KugouCategoryDetailPage(QStringLiteral("700"), QStringLiteral("流行"), QString(), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_category_") + tag));
        }
        {
            Window window(t, rtl);
            // The category for the failed picture. As with the failed singer, the end of loading
            // is waited for and the error state is then drawn.
            auto *page = new KugouCategoryDetailPage(QStringLiteral("790"), QStringLiteral("爵士"), QString(), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(80);
            QVERIFY(save(&window.host, QStringLiteral("kugou_category_failed_") + tag));
        }
        {
            Window window(t, rtl);
            auto *page = new KugouCategorySongsPage(QStringLiteral("700"), QStringLiteral("流行"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_category_songs_") + tag));
        }
        {
            Window window(t, rtl);
            auto *page = new KugouAlbumListPage(KugouAlbumListKind::category, QStringLiteral("700"), QStringLiteral("流行"), &window.host);
            window.host.layout()->addWidget(page);
            window.host.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
            settle(400);
            QVERIFY(save(&window.host, QStringLiteral("kugou_category_albums_") + tag));
        }
        {
            auto home = newHome();
            // Everything is loaded before the window exists, so the tab starts with its data. The
            // coroutine captures by reference, which works because the provider lives on in this
            // block.
            vhtest::runCoro([&]() -> QCoro::Task<> {
                co_await home->loadHomeRecommend(true);
                co_await home->loadFeaturedAlbumTags();
                // Chooses one tag in each of two groups: g2 in group 1 and y3 in group 2. The tags
                // are loaded first, and the sheet pictures below use the same provider, so they
                // start from this choice.
                co_await home->applyFeaturedAlbumFilters({{QStringLiteral("1"), {QStringLiteral("g2")}}, {QStringLiteral("2"), {QStringLiteral("y3")}}});
            });
            Window window(t, rtl);
            window.darken();
            auto *tab = new KugouSelectedAlbumsTab(home.get(), &window.host);
            window.host.layout()->addWidget(tab);
            window.host.show();
            settle(500);
            QVERIFY(save(&window.host, QStringLiteral("kugou_curated_filtered_") + tag));

            // Takes one picture of the filter sheet in a window of its own. It returns the result
            // instead of checking it, because QVERIFY leaves by a plain return, which a function
            // returning bool cannot use.
            auto shootSheet = [&](KugouMusicHomeProvider *h, const QString &name, std::function<void(KugouFeaturedFilterBottomSheet *)> prepare) {
                Window dim(t, rtl);
                QPalette pal = dim.host.palette();
                pal.setColor(QPalette::Window, QColor(0x3a, 0x3a, 0x3a));
                dim.host.setPalette(pal);
                dim.host.setAutoFillBackground(true);
                // The cast holds because the constructor of Window always installs a QVBoxLayout.
                auto *layout = static_cast<QVBoxLayout *>(dim.host.layout());
                // The stretch takes up the free height above, so the sheet sits at the lower edge.
                layout->addStretch(1);
                auto *sheet = new KugouFeaturedFilterBottomSheet(h, &dim.host);
                layout->addWidget(sheet);
                dim.host.show();
                // An empty function is passed when there is nothing to prepare, and calling it
                // would throw. The step runs after show() and before the wait, so its change is
                // laid out by the time the picture is taken.
                if (prepare)
                    prepare(sheet);
                QTest::qWait(300);
                return save(&dim.host, name + tag);
            };
            auto loading = newHome();
            // The flag is set by hand and no request is started, so the loading state cannot end
            // before the picture is taken.
            loading->featuredTagsLoading = true;
            QVERIFY(shootSheet(loading.get(), QStringLiteral("kugou_filter_loading_"), {}));
            loading->featuredTagsLoading = false;
            QVERIFY(shootSheet(home.get(), QStringLiteral("kugou_filter_groups_"), {}));
            // Expands group 3, which has no tag chosen by the filters above.
            QVERIFY(shootSheet(home.get(), QStringLiteral("kugou_filter_expanded_"),
                               [](KugouFeaturedFilterBottomSheet *sheet) { sheet->toggleExpanded(QStringLiteral("3")); }));
        }
    }
};

VH_TEST_CLASS(KugouBrowseShotsTest)
#include "kugou_browse_shots_test.moc"
