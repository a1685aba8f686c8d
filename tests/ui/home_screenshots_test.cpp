/*
 * Drives the home tab and its two editor screens through a series of states and writes a PNG of
 * the window for each one. No image is compared with a reference, so a row fails only when a step,
 * a wait or a save fails. One simulated device serves all rows, while each row builds its own rig.
 * Because the simulator, the summary cache and the active language outlive a rig, init() and the
 * tests reset or set them before a screen is opened.
 */
#include "home_test_support.h"

#include "kit/widgets/common/kit_style.h"
#include "screens/home/home_section_editor_screen.h"
#include "screens/home/home_shortcut_editor_screen.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace hometest;

namespace {

const QString kHost = QStringLiteral("127.0.0.158");
const QString kSn = QStringLiteral("HOME-SHOTS-1");

// QVERIFY returns from this helper only, so after a failed write the row is marked failed but the
// caller still goes on to its next shot.
void save(QWidget *window, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/home"));
    QDir().mkpath(dir);
    QVERIFY(vhtest::saveShot(window->grab(), QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Makes 3 x 3 = 9 rows. The theme travels as an int, which QFETCH can read without a registered
// enum type, and the tests cast it back.
void addRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("theme");
    for (const char *lang : {"en", "zh", "ar"})
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
}

// Repeats the row's language and theme in the file name, so that rows of one test do not overwrite
// each other's pictures.
QString suffixOf(const QString &language, int theme)
{
    return u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
}

} // namespace

// The home tab for a look by eye: with the player's summary, with empty shelves, with the error
// card and with the region's records hidden, in the three themes and in a CJK and a
// right-to-left language; saved under build-test/screenshots/home.
class HomeScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Returns true once the first load is over and no refresh is running. The error shot passes
    // through here too, so a failed summary must also count as loaded.
    bool openHome(HomeRig &rig, const QString &language)
    {
        rig.lib.window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        bool ok = false;
        // The rig and the flag are parameters because those are kept in the coroutine frame, while
        // captures would belong to the temporary lambda.
        QCoro::waitFor([](HomeRig &r, bool &out) -> QCoro::Task<> { out = co_await r.connect(kHost, kSn); }(rig, ok));
        if (!ok || !rig.open())
            return false;
        return QTest::qWaitFor([&] { return rig.home->hasLoadedOnce() && !rig.home->isRefreshRunning(); }, vhtest::waitBudget(8000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The app's own style, as the app runs.
        KitStyle::install();
        m_sim = startSim(kHost, kSn, true, 60);
        // Set once for the whole run; init() leaves it alone.
        m_sim->libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 10, .mixedOrigins = true};
    }
    void cleanupTestCase()
    {
        m_sim.reset();
        // The last editors row leaves Arabic active.
        S::activate(QStringLiteral("en"));
    }
    void init()
    {
        // The cache is static, so without this a row could show the summary fetched by the row
        // before.
        HomeScreen::clearHomeSummaryCache();
        m_sim->http().clearFaults();
    }

    void loaded_data() { addRows(); }
    void loaded()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        setTimeZone(*m_sim, QStringLiteral("Shanghai"), QStringLiteral("Asia/Shanghai"));
        // init() does not take this back, so it is still set when states() runs after this test.
        m_sim->setFeatures({QStringLiteral("httpMusicHomeSummaryV1")});
        HomeRig rig{AppTheme(theme)};
        QVERIFY(openHome(rig, language));
        // openHome() waits for the data only; this gives the window time to settle before the
        // grab.
        QTest::qWait(300);
        save(rig.lib.window.get(), QStringLiteral("home_loaded") + suffixOf(language, theme));
        // Scrolled to the shelves.
        rig.home->scrollArea()->verticalScrollBar()->setValue(rig.home->scrollArea()->verticalScrollBar()->maximum());
        QTest::qWait(200);
        save(rig.lib.window.get(), QStringLiteral("home_shelves") + suffixOf(language, theme));
    }

    // Pairs each language and each theme once: three shots per row give 9 files, where the full
    // grid would give 27.
    void states_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        QTest::newRow("en_dark") << QStringLiteral("en") << int(AppTheme::dark);
        QTest::newRow("zh_white") << QStringLiteral("zh") << int(AppTheme::white);
        QTest::newRow("ar_blue") << QStringLiteral("ar") << int(AppTheme::blue);
    }
    void states()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        {
            // Outside the region: the NetEase and Kugou records are hidden.
            setTimeZone(*m_sim, QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin"));
            HomeRig rig{AppTheme(theme)};
            QVERIFY(openHome(rig, language));
            QTest::qWait(200);
            save(rig.lib.window.get(), QStringLiteral("home_region_hidden") + suffixOf(language, theme));
            // Disconnects while the rig still exists, so the next block starts with a new
            // connection.
            QCoro::waitFor(rig.lib.mdns->disconnectDevice());
        }
        {
            // The error card: the summary fails and nothing is cached.
            devicesim::Fault f = devicesim::Fault::withStatus(500, R"({"code":500,"message":"boom"})");
            // Limits the failure to a single request.
            f.remaining = 1;
            m_sim->setFault(QStringLiteral("/music/home_summary"), f);
            // The block above has already loaded a summary in this row, after init() ran; left in
            // the cache, it could appear in place of the error card.
            HomeScreen::clearHomeSummaryCache();
            HomeRig rig{AppTheme(theme)};
            QVERIFY(openHome(rig, language));
            QTest::qWait(200);
            save(rig.lib.window.get(), QStringLiteral("home_error") + suffixOf(language, theme));
            QCoro::waitFor(rig.lib.mdns->disconnectDevice());
        }
        {
            // Empty shelves: a player with no history or favourites.
            HomeScreen::clearHomeSummaryCache();
            // The reply is a success with three empty lists, so the load completes normally and
            // the shelves have nothing to show.
            m_sim->setFault(QStringLiteral("/music/home_summary"),
                            devicesim::Fault::withBody(R"({"code":200,"message":"success","data":{"recentPlayed":[],"recentCollected":[],"favoriteArtists":[]}})"));
            HomeRig rig{AppTheme(theme)};
            QVERIFY(openHome(rig, language));
            QTest::qWait(200);
            rig.home->scrollArea()->verticalScrollBar()->setValue(rig.home->scrollArea()->verticalScrollBar()->maximum());
            QTest::qWait(100);
            save(rig.lib.window.get(), QStringLiteral("home_empty") + suffixOf(language, theme));
            QCoro::waitFor(rig.lib.mdns->disconnectDevice());
            m_sim->http().clearFaults();
        }
    }

    void editors_data() { addRows(); }
    void editors()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        HomeRig rig{AppTheme(theme)};
        // No device is connected here and openHome() is not used, so the direction has to be set
        // by hand.
        rig.lib.window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        // Done before the editor is created, so that its list includes a hidden section.
        QCoro::waitFor(rig.sections.setVisible(HomeSectionId::albums, false));
        auto *sections = rig.lib.push<HomeSectionEditorScreen>([] { return new HomeSectionEditorScreen; });
        QVERIFY(sections);
        QTest::qWait(100);
        save(rig.lib.window.get(), QStringLiteral("editor_sections") + suffixOf(language, theme));
        // The drag is held open across the save, because endDrag() before the grab would lose the
        // lifted state. The target passed is 3 * 62 = 186.
        sections->beginDrag(1);
        sections->dragTo(3 * 62);
        QTest::qWait(260);
        save(rig.lib.window.get(), QStringLiteral("editor_sections_dragging") + suffixOf(language, theme));
        sections->endDrag();
        rig.lib.root->pop();
        // The second editor is pushed only after the pop animation has ended, which keeps the two
        // transitions from overlapping.
        QVERIFY(QTest::qWaitFor([&] { return !rig.lib.root->isTransitionRunning(); }, vhtest::waitBudget(2000)));
        QTest::qWait(100);
        auto *shortcuts = rig.lib.push<HomeShortcutEditorScreen>([] { return new HomeShortcutEditorScreen; });
        QVERIFY(shortcuts);
        QTest::qWait(100);
        save(rig.lib.window.get(), QStringLiteral("editor_shortcuts") + suffixOf(language, theme));
    }
};

VH_TEST_CLASS(HomeScreenshotsTest)

#include "home_screenshots_test.moc"
