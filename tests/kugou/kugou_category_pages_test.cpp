/*
 * Runs the category detail page, the paged song list and the category tab as real widgets against
 * two local servers, a fake open API and a simulated player. Both servers and the host widget are
 * set up once and shared by the tests, and the recorded requests, plays and hints are cleared
 * before each one. A test slot hands over to a coroutine that builds a page, waits for its loading
 * flag to drop, and then checks widget state on one side and what the servers recorded on the
 * other. Category ids select the fake's behaviour, so the tests depend on what the installed
 * fixture routes answer for 700 to 703 and 790.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_category_library_tab.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "kit/navigation/app_scope.h"
#include "providers/music_provider.h"

#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QRegularExpression>
#include <QtGui/QWheelEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kPlayerHost = QStringLiteral("127.0.79.21");
const QHostAddress kApiHost(QStringLiteral("127.0.79.22"));

// A fixed wait for places with no flag to poll; until() is the better choice where a condition
// exists.
QCoro::Task<> settle(int ms = 50) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

KugouSong song(const char *id)
{
    KugouSong s;
    s.songId = QString::fromUtf8(id);
    return s;
}

} // namespace

// The category page, its full song list and the category tab against the fake open API and the
// simulated player.
class KugouCategoryPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    MusicProvider m_music;
    QWidget m_host;

    // The predicate is taken by value, so a lambda written at the call site lives in the coroutine
    // frame across the sleeps. What it captures by reference must outlive the wait, which holds
    // while callers await the result at once. The limit counts the 20 ms sleeps and not the clock,
    // so 8000 means 400 sleeps and can take longer on a busy machine.
    template <class Pred>
    static QCoro::Task<bool> until(Pred pred, int ms = 8000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (pred())
                co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        // One last check, so a condition that turns true during the final sleep still counts.
        co_return pred();
    }
    template <class Page>
    std::unique_ptr<Page> show(std::unique_ptr<Page> page)
    {
        // The fixed width matters to the tests: previews() needs the song strip to be wider than
        // its viewport.
        page->resize(402, 874);
        page->show();
        return page;
    }
    std::unique_ptr<KugouCategoryDetailPage> detail(const char *id, const char *name = "流行")
    {
        return show(std::make_unique<KugouCategoryDetailPage>(QString::fromUtf8(id), QString::fromUtf8(name), QString(), &m_host));
    }
    std::unique_ptr<KugouCategorySongsPage> songs(const char *id, const char *name = "流行")
    {
        return show(std::make_unique<KugouCategorySongsPage>(QString::fromUtf8(id), QString::fromUtf8(name), &m_host));
    }
    // Returns the shared list itself and not a copy, so clear() in init() empties what the pages
    // add to.
    QStringList &hints() { return KugouPageMessages::shownForTesting(); }
    QList<Json> payloads(const char *path) const { return m_fake.payloadsFor(QString::fromLatin1(path)); }

private Q_SLOTS:
    // A failed check here returns early and Qt Test then runs none of the test slots, so these
    // don't test m_sim for null again.
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installDetailPageRoutes(m_fake, QString());
        kugoufake::installBrowseRoutes(m_fake, QString());
        selectPlayer(kPlayerHost);
        resetRuntime();
        // Needs the fake to be running already, since its base URL is what the pages are pointed
        // at.
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        AppScope::publish(&m_host, &m_music);
        m_host.resize(402, 874);
        m_host.show();
        // Neither resend value is below the 3000 ms deadline; detailPlay() counts exactly one
        // recorded play, so a repeated send would fail it.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 3000, .firstResendMs = 3000, .nextResendMs = 4000});
    }
    void cleanupTestCase()
    {
        setKugouCategoryOpenerForTesting({});
        // Takes back the same host and provider pair that initTestCase() published, while both
        // members still exist.
        AppScope::unpublish(&m_host, &m_music);
        DeviceClients::instance().http().clearMdnsDevice();
        // The simulator goes last, after the HTTP client has had its device cleared.
        m_sim.reset();
    }
    // Runs before each test slot and each data row. Tests read plays.first() and
    // records().first(), which would otherwise belong to an earlier test. Answers set on the fake
    // are not restored here.
    void init()
    {
        hints().clear();
        m_fake.clearRecords();
        m_sim->bridges().kugou.finalCode = 200;
        m_sim->bridges().kugou.finalMessage = QStringLiteral("play_success");
        m_sim->bridges().kugou.plays.clear();
    }

    // The previews: 6 songs and 12 albums, one request after the other; two columns of three.
    void previews() { VH_RUN_CORO(previewsBody()); }
    // Sits among the private slots, yet Qt Test doesn't run it by itself, because it only picks
    // slots that return void. The same holds for the other Body coroutines.
    QCoro::Task<> previewsBody()
    {
        auto page = detail("700");
        // Checked before the first suspension, so this is the page as it looks while the previews
        // are still loading.
        VH_CO_VERIFY(page->sectionsView()->isVisibleTo(page.get()));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->songs().size(), qsizetype(6));
        VH_CO_COMPARE(page->albums().size(), qsizetype(12));
        VH_CO_COMPARE(page->albumCards().size(), qsizetype(12));
        VH_CO_COMPARE(page->songStrip()->columnCount(), 2);
        // The requested size is checked as well as the count shown: a page that fetched more and
        // cut the list to 6 would pass the count alone.
        VH_CO_COMPARE(payloads("/category/songs").value(0).value("size", Json(0)).get<int>(), 6);
        VH_CO_COMPARE(payloads("/category/albums").value(0).value("size", Json(0)).get<int>(), 12);
        VH_CO_COMPARE(m_fake.records().first().path, QStringLiteral("/category/songs"));
        VH_CO_VERIFY(!page->failureText());

        // Shift+wheel moves the strip sideways; a plain wheel leaves it to the page.
        QScrollBar *sideways = page->songStrip()->horizontalScrollBar();
        // Without overflow the strip could not move and the Shift check below could not pass.
        VH_CO_VERIFY(sideways->maximum() > 0);
        // The delta is vertical only, so any sideways movement comes from how the strip treats the
        // modifier. sendEvent() delivers synchronously, which lets the scroll value be read right
        // after the call.
        auto wheel = [&](Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(QPointF(20, 20), page->songStrip()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(page->songStrip()->viewport(), &event);
        };
        // The plain wheel goes first, while the strip is still at 0; after the Shift wheel that
        // comparison would no longer hold.
        wheel(Qt::NoModifier);
        VH_CO_COMPARE(sideways->value(), 0);
        wheel(Qt::ShiftModifier);
        VH_CO_VERIFY(sideways->value() > 0);
    }

    // Both previews failing shows the status view with the first failure and "重试"; previews
    // that answer empty keep the sections with their empty texts; a blank id says so.
    void failures() { VH_RUN_CORO(failuresBody()); }
    QCoro::Task<> failuresBody()
    {
        auto failed = detail("790");
        VH_CO_VERIFY(co_await until([&] { return !failed->isLoading(); }));
        // value_or() turns a missing failure into an empty string, so the comparison fails with a
        // readable message.
        VH_CO_COMPARE(failed->failureText().value_or(QString()), QStringLiteral("分类歌曲加载失败"));
        VH_CO_VERIFY(failed->statusView()->isVisibleTo(failed.get()));
        VH_CO_COMPARE(failed->statusView()->message(), QStringLiteral("分类歌曲加载失败"));
        VH_CO_VERIFY(!failed->sectionsView()->isVisibleTo(failed.get()));

        auto empty = detail("702");
        VH_CO_VERIFY(co_await until([&] { return !empty->isLoading(); }));
        VH_CO_VERIFY(!empty->failureText());
        VH_CO_VERIFY(empty->sectionsView()->isVisibleTo(empty.get()));
        VH_CO_VERIFY(empty->songsEmptyView()->isVisibleTo(empty.get()));
        VH_CO_VERIFY(empty->albumsEmptyView()->isVisibleTo(empty.get()));

        // The id is a space and not an empty string, so the page has to treat whitespace as blank
        // too.
        auto noId = detail(" ");
        co_await settle();
        VH_CO_COMPARE(noId->failureText().value_or(QString()), QStringLiteral("分类信息错误"));
        VH_CO_VERIFY(noId->statusView()->isVisibleTo(noId.get()));
        noId->_openCategorySongsPage();
        // Exactly one hint for the whole test so far: it comes from trying to open the song list,
        // and none of the three pages added one merely by being shown or failing to load.
        VH_CO_COMPARE(hints(), QStringList{QStringLiteral("分类信息错误")});

        // The fallback texts are read without waiting for a load, so they depend on the name
        // alone. Each place has its own: the detail page, the list's title and the list's display
        // name.
        auto blankName = detail("700", " ");
        VH_CO_COMPARE(blankName->_displayCategoryName(), QStringLiteral("分类详情"));
        auto blankList = songs("700", "");
        VH_CO_COMPARE(blankList->frame()->title(), QStringLiteral("分类热门歌曲"));
        VH_CO_COMPARE(blankList->displayName(), QStringLiteral("分类"));
    }

    // A hot song plays in the category's context: the category card and source, the song id.
    void detailPlay() { VH_RUN_CORO(detailPlayBody()); }
    QCoro::Task<> detailPlayBody()
    {
        auto page = detail("700");
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        auto &player = m_sim->bridges().kugou;
        co_await page->_playSong(page->songs().first());
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        const std::string sent = player.plays.first().dump();
        VH_CO_VERIFY(sent.find("\"category\"") != std::string::npos);
        VH_CO_VERIFY(sent.find("c700-1") != std::string::npos);
        VH_CO_VERIFY(sent.find("流行") != std::string::npos);
        VH_CO_VERIFY(hints().isEmpty());
        // The second song of category 700 can't be played. The hint appears and the play count
        // stays at 1, so nothing reached the player.
        co_await page->_playSong(page->songs().at(1));
        VH_CO_COMPARE(hints(), QStringList{QStringLiteral("歌曲信息缺失，暂时无法播放")});
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        // The sheet: a song without album id keeps the sheet's own album row.
        KugouSong noAlbum = page->songs().first();
        // Clears the id on a copy; the page's own first song keeps its album id for the opposite
        // check below.
        noAlbum.albumId.clear();
        VH_CO_VERIFY(!page->_songActionArgs(noAlbum).onViewAlbumTap);
        VH_CO_VERIFY(page->_songActionArgs(page->songs().first()).onViewAlbumTap);
    }

    // The expected index is the number of non-blank ids before the tapped row. For row 4 of a,
    // blank, c, d, e those are a, c and d, which gives 3.
    void startIndex_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("index");
        QTest::newRow("fifth row, second blank") << QStringList{"a", "", "c", "d", "e"} << 4 << 3;
        QTest::newRow("no blanks") << QStringList{"a", "b", "c"} << 2 << 2;
        QTest::newRow("first row") << QStringList{"", "b"} << 1 << 0;
    }
    void startIndex()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, row);
        QFETCH(int, index);
        QList<KugouSong> list;
        for (const QString &id : ids)
            list.append(song(id.toUtf8().constData()));
        QCOMPARE(KugouCategorySongsPage::startIndexFor(list, row), index);
    }

    // The fifth row with the second song blank sends the other songs from index 3.
    void songsPagePlay() { VH_RUN_CORO(songsPagePlayBody()); }
    QCoro::Task<> songsPagePlayBody()
    {
        auto page = songs("700");
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        auto &player = m_sim->bridges().kugou;
        page->rows()->tapped(4);
        // Tapping a row gives the test nothing to await, so it polls the player's record instead.
        VH_CO_VERIFY(co_await until([&] { return !player.plays.isEmpty(); }));
        const Json sent = player.plays.first();
        const QString text = QString::fromStdString(sent.dump());
        // The pattern accepts any of three key names and relies on dump() writing no space after
        // the colon.
        VH_CO_VERIFY2(text.contains(QRegularExpression(QStringLiteral("\"(currentIndex|index|startIndex)\":3"))), qPrintable(text.left(400)));
        // The loaded page has 20 songs and the blank one is left out, which leaves 19.
        VH_CO_COMPARE(sent.value("tracks", Json::array()).size(), std::size_t(19));
        VH_CO_VERIFY(text.contains(QStringLiteral("c700-5")));
    }

    // Paging: a first page of 20 keeps paging, 19 ends it; a scroll during a load starts no
    // second request; a refresh keeps the old list until the new first page.
    void songPages() { VH_RUN_CORO(songPagesBody()); }
    QCoro::Task<> songPagesBody()
    {
        auto short19 = songs("701");
        VH_CO_VERIFY(co_await until([&] { return !short19->isLoading(); }));
        VH_CO_VERIFY(!short19->hasMore());
        // Drops the first page's own request, so the empty check below speaks only of the next
        // call.
        m_fake.clearRecords();
        co_await short19->_loadSongs(false);
        VH_CO_VERIFY(payloads("/category/songs").isEmpty());

        auto page = songs("700");
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_VERIFY(page->hasMore());
        m_fake.clearRecords();
        // QCoro tasks start running when called, not when awaited. The first load is therefore
        // already under way when the second call is made, and the second has to notice that and
        // send nothing.
        auto first = page->_loadSongs(false);
        auto second = page->_loadSongs(false);
        co_await std::move(first);
        co_await std::move(second);
        VH_CO_COMPARE(payloads("/category/songs").size(), qsizetype(1));
        // 20 songs plus one further page of 20; a second append would give 60.
        VH_CO_COMPARE(page->songs().size(), qsizetype(40));
        auto refresh = page->_loadSongs(true);
        // The refresh has started but is not awaited yet, so this looks at the list in the middle
        // of the reload.
        VH_CO_COMPARE(page->songs().size(), qsizetype(40));
        VH_CO_VERIFY(page->rows()->isVisibleTo(page->frame()));
        co_await std::move(refresh);
        VH_CO_COMPARE(page->songs().size(), qsizetype(20));
        VH_CO_COMPARE(page->nextPage(), 2);
    }

    // A refresh while a slow next page runs drops that page when it lands.
    void stalePage() { VH_RUN_CORO(stalePageBody()); }
    QCoro::Task<> stalePageBody()
    {
        auto page = songs("703");
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        auto more = page->_loadSongs(false);
        // Gives the next-page request time to go out before the refresh overtakes it.
        co_await settle(100);
        co_await page->_loadSongs(true);
        // The old load is awaited before the checks, so its late answer has been handled by then.
        // Had it been appended, the list would hold 40 songs and nextPage() would be 3.
        co_await std::move(more);
        VH_CO_COMPARE(page->songs().size(), qsizetype(20));
        VH_CO_COMPARE(page->nextPage(), 2);
        // The dropped load must also clear its loading flag.
        VH_CO_VERIFY(!page->isLoadingMore());
    }

    // The tab: its states and the grid spacing, wider from a 700 px column; a card opens its page.
    void libraryTab() { VH_RUN_CORO(libraryTabBody()); }
    QCoro::Task<> libraryTabBody()
    {
        VH_CO_COMPARE(KugouCategoryLibraryTab::spacingFor(402), 12);
        VH_CO_COMPARE(KugouCategoryLibraryTab::spacingFor(699), 12);
        VH_CO_COMPARE(KugouCategoryLibraryTab::spacingFor(700), 20);
        kugoufake::KugouOpenApiFake::Answer categories = KugouOpenApiFake::success(
            Json{{"list", Json::array({Json{{"category_id", 700}, {"name", "流行"}}, Json{{"category_id", 701}, {"name", "摇滚"}}})}});
        m_fake.answer(QStringLiteral("/category/list"), categories);
        KugouMusicHomeProvider home;
        // Replaces the sign-in restore with a coroutine that finishes at once.
        home.setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
        // Declared after the provider it points to, so it is destroyed first.
        KugouCategoryLibraryTab tab(&home);
        tab.resize(402, 700);
        tab.show();
        VH_CO_COMPARE(int(tab.state()), int(KugouCategoryLibraryTab::State::empty));
        co_await home.loadCategoryList(true);
        VH_CO_COMPARE(int(tab.state()), int(KugouCategoryLibraryTab::State::content));
        VH_CO_COMPARE(tab.cards().size(), qsizetype(2));
        QStringList opened;
        // The hook holds a reference to the local list, so it is removed right after the call,
        // before that list goes out of scope.
        setKugouCategoryOpenerForTesting([&](QWidget *, const QString &id, const QString &name, const QString &) { opened << id + name; });
        tab._openCategory(home.categories.first());
        setKugouCategoryOpenerForTesting({});
        VH_CO_COMPARE(opened, QStringList{QStringLiteral("700流行")});
        m_fake.answer(QStringLiteral("/category/list"), KugouOpenApiFake::failure(500, QStringLiteral("分类曲库加载失败")));
        // Empties the list first, so the error state is checked with no categories left from the
        // successful load.
        home.categories.clear();
        co_await home.loadCategoryList(true);
        VH_CO_COMPARE(int(tab.state()), int(KugouCategoryLibraryTab::State::error));
        VH_CO_VERIFY(tab.statusView()->isVisibleTo(&tab));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in this .cpp, and
// the generated code must come after the class definition.
VH_TEST_CLASS(KugouCategoryPagesTest)
#include "kugou_category_pages_test.moc"
