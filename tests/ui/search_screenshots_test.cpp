/*
 * Walks the search tab and the results screen through their visible states and saves a picture of
 * each one. One simulator serves the whole class, while each theme and language row builds its own
 * window, search engine and history and connects them to that simulator. Within a row the steps
 * depend on each other: the history is empty before it is filled, and the search failure is
 * switched on last. The test checks that each state is reached and its picture is saved, not what
 * the picture looks like.
 */
#include "search/streaming_loopback.h"
#include "library_test_support.h"

#include "core/database/database_helper.h"
#include "data/repositories/search_repository.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_screen.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "providers/search_provider.h"
#include "support/test_support.h"

#include "sim_summary_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

// The simulator is started with this address and serial, and each row connects with the same pair,
// so both uses must stay in step.
const QString kSearchScreenshotsHost = QStringLiteral("127.0.0.164");
const QString kSearchScreenshotsSn = QStringLiteral("SEARCH-SHOT-1");
const QSize kSearchScreenshotsScreen(402, 760);

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/search"));
    QDir().mkpath(dir);
    return dir;
}

// Any theme other than blue and white gives "dark". The result goes into the row names and the
// file names.
QString themeName(AppTheme theme)
{
    return theme == AppTheme::blue ? QStringLiteral("blue") : theme == AppTheme::white ? QStringLiteral("white") : QStringLiteral("dark");
}

} // namespace

// The search tab (with history and empty) and the results (each tab, no results, the error
// with Retry) in the three themes and in English, Chinese and Arabic.
class SearchScreenshotsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Not owned: it points at the window of the running row's rig, so save() is only for use
    // inside shootBody().
    QWidget *m_window = nullptr;
    QString m_prefix;

    bool save(const QString &name)
    {
        // Runs the event loop for a moment so that pending layout and painting are done before the
        // grab.
        QTest::qWait(150);
        const QImage image = m_window->grab().toImage();
        return vhtest::saveShot(image, QDir(shotDir()).filePath(m_prefix + name + QStringLiteral(".png")));
    }

    QCoro::Task<> shootBody(AppTheme theme, QString language)
    {
        S::activate(language);
        LibraryRig rig(theme, kSearchScreenshotsScreen);
        SearchProvider engine;
        // Published before a screen is pushed; the waits below read the state of this same engine.
        AppScope::publish(rig.window.get(), &engine);
        m_window = rig.window.get();
        if (language == QLatin1String("ar"))
            rig.window->setLayoutDirection(Qt::RightToLeft);
        // Keeps the rows from overwriting each other: dark and English give files such as
        // dark_en_tab_empty.png.
        m_prefix = themeName(theme) + u'_' + language + u'_';
        VH_CO_VERIFY(co_await rig.connect(kSearchScreenshotsHost, kSearchScreenshotsSn));
        // The simulator outlives the row, so a failing source left by a row that stopped early is
        // cleared here.
        m_sim->search() = devicesim::SimSearch();

        // A database in memory starts without history in each row, which the first picture needs.
        DatabaseHelper db(QStringLiteral(":memory:"));
        SearchHistoryRepository history(&db);
        auto *tab = rig.push<SearchScreen>([&history] { return new SearchScreen(&history); });
        VH_CO_VERIFY(tab);
        VH_CO_VERIFY(co_await waitFor([&] { return !tab->isLoading(); }));
        VH_CO_VERIFY(save(QStringLiteral("tab_empty")));
        co_await history.addSearchHistory(QStringLiteral("Album 1"));
        co_await history.addSearchHistory(QStringLiteral("月亮"));
        // The entries went straight into the repository, so the screen has to load them again
        // before the picture.
        co_await tab->_loadSearchHistory();
        VH_CO_VERIFY(save(QStringLiteral("tab_history")));

        auto *results = rig.push<SearchHistoryScreen>([] { return new SearchHistoryScreen(QStringLiteral("a")); });
        VH_CO_VERIFY(results);
        // Both conditions count: the tab can already show results while the remote search is still
        // running.
        VH_CO_VERIFY(co_await waitFor([&] { return results->tabBody(0) == SearchHistoryScreen::TabBody::results && !engine.isRemoteSearching(); }));
        VH_CO_VERIFY(save(QStringLiteral("results_songs")));
        // first() needs a non-empty list, so this has to stay after the wait for results.
        results->_onOptionSelected(QStringLiteral("show_details"), engine.librarySingles().first());
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<MusicDetailBottomSheet *>() && !rig.root->isTransitionRunning(); }));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(save(QStringLiteral("results_details")));
        rig.window->findChild<MusicDetailBottomSheet *>()->findChild<QAbstractButton *>(QStringLiteral("musicDetailClose"))->click();
        // The sheet must be gone before the tab changes, or it would cover the next picture.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.window->findChild<MusicDetailBottomSheet *>() && !rig.root->isTransitionRunning(); }));
        results->setCurrentTab(1);
        VH_CO_VERIFY(co_await waitFor([&] { return results->tabBody(1) == SearchHistoryScreen::TabBody::results; }));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(save(QStringLiteral("results_albums")));
        results->setCurrentTab(2);
        VH_CO_VERIFY(co_await waitFor([&] { return results->tabBody(2) == SearchHistoryScreen::TabBody::results; }));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(save(QStringLiteral("results_artists")));
        results->setCurrentTab(0);
        results->keywordField()->setText(QStringLiteral("qqqqzz"));
        // Right after setText() the engine may still hold the old query with no search running, so
        // the query is compared as well.
        VH_CO_VERIFY(co_await waitFor([&] { return engine.searchQuery() == QStringLiteral("qqqqzz") && !engine.isRemoteSearching(); }));
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(save(QStringLiteral("results_none")));
        // Set before the text changes, so that the search for the new text meets the failure.
        m_sim->search().failingSource = QStringLiteral("local");
        results->keywordField()->setText(QStringLiteral("Album 2"));
        VH_CO_VERIFY(co_await waitFor([&] { return results->tabBody(0) == SearchHistoryScreen::TabBody::error && !engine.isRemoteSearching(); }));
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(save(QStringLiteral("results_error")));
        m_sim->search() = devicesim::SimSearch();
        S::activate(QStringLiteral("en"));
    }

private Q_SLOTS:
    void initTestCase() { vhtest::keepStreamingServicesOnLoopback(); m_sim = startSim(kSearchScreenshotsHost, 60, kSearchScreenshotsSn); }
    void cleanupTestCase()
    {
        // Repeated here because a row that stops early does not reach the reset at the end of
        // shootBody().
        S::activate(QStringLiteral("en"));
        m_sim.reset();
    }
    void shoot_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        // Three themes times three languages give nine rows, named like "dark en". The theme
        // travels as an int and shoot() casts it back.
        for (AppTheme theme : {AppTheme::dark, AppTheme::white, AppTheme::blue})
            for (const char *language : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(themeName(theme) + u' ' + QLatin1String(language))) << int(theme) << QString::fromLatin1(language);
    }
    void shoot()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        vhtest::runCoro([&] { return shootBody(AppTheme(theme), language); }, 60000);
    }
};

VH_TEST_CLASS(SearchScreenshotsTest)
#include "search_screenshots_test.moc"
