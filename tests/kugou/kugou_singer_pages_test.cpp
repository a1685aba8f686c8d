/*
 * Shows the singer detail, singer song list and album list pages as live widgets, then compares
 * what they display with the requests an API fake recorded and the commands a simulated player
 * received. Most slots run a coroutine body that opens a page, polls until isLoading() falls,
 * calls page methods directly and reads payloads(), hints() or the player's records. The fake, the
 * simulator, the host widget and the opener hooks are set up once and shared by all tests. init()
 * clears the records, hints and opened-page lists before every test function and data row, but it
 * does not restore route handlers, the sort sheet hook or the player's lists, so a test that
 * changes those has to put them back or clear them itself.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_album_list_pages.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_browse_hero.h"
#include "kugoumusic/presentation/widgets/kugou_browse_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include "kit/navigation/app_scope.h"
#include "providers/music_provider.h"

#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

// The player and the API fake get separate loopback addresses, so their listeners stay apart even
// if both use the same port.
const QString kKugouSingerPagesPlayerHost = QStringLiteral("127.0.79.11");
const QHostAddress kKugouSingerPagesApiHost(QStringLiteral("127.0.79.12"));

// Name and intro default to empty and the third field is always empty, so singer("s599") gives a
// page that knows nothing but its id.
KugouSingerPageInputs singer(const char *id, const char *name = "", const char *intro = "")
{
    return KugouSingerPageInputs{QString::fromUtf8(id), QString::fromUtf8(name), QString(), QString::fromUtf8(intro)};
}

// The id is stored untrimmed, because mergeUnique() needs " a " and blank ids to reach the page
// code as written. The default album id makes the album row available; passing " " takes it away.
KugouSingerSong song(const char *id, const char *albumId = "a101")
{
    KugouSingerSong s;
    s.songId = QString::fromUtf8(id);
    s.songName = QStringLiteral("Song ") + s.songId;
    s.singerName = QStringLiteral("Mira Vale");
    s.albumId = QString::fromUtf8(albumId);
    s.albumName = QStringLiteral("Blue Sky");
    return s;
}

// A fixed wait for cases with no condition to poll, such as showing that nothing was requested.
// settle(0) gives the event loop a turn without a real delay.
QCoro::Task<> settle(int ms = 50) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

} // namespace

// The singer page, the singer's full song list and the category and singer album lists against
// the fake open API and the simulated player.
class KugouSingerPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    MusicProvider m_music;
    // Parent of the shown pages and the widget under which m_music is published. Pages live in
    // unique_ptr locals, so they are destroyed first and detach themselves from this parent, which
    // then does not delete them again.
    QWidget m_host;
    // Filled by the opener hooks from initTestCase(), which record the inputs of a page in place
    // of opening it.
    QList<KugouSingerPageInputs> m_openedSingers;
    QList<KugouAlbumPageInputs> m_openedAlbums;

    // Checks the predicate every 20 ms, at most 400 times for the default 8000 ms. A timeout
    // returns false and does not fail the test by itself, so callers wrap the result in
    // VH_CO_VERIFY. The predicate is taken by value and so lives in the coroutine frame; locals it
    // captures by reference must outlive the await.
    template <class Pred>
    static QCoro::Task<bool> until(Pred pred, int ms = 8000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (pred())
                co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        // One last check covers a condition that became true during the final sleep.
        co_return pred();
    }

    // A child widget created after its parent was shown stays hidden until show() is called, and
    // the isVisibleTo() checks look at a page that is laid out at a fixed size.
    template <class Page>
    std::unique_ptr<Page> show(std::unique_ptr<Page> page)
    {
        page->resize(402, 874);
        page->show();
        return page;
    }
    std::unique_ptr<KugouSingerDetailPage> open(const KugouSingerPageInputs &inputs)
    {
        return show(std::make_unique<KugouSingerDetailPage>(inputs, &m_host));
    }
    // This is the live list and not a copy: clearing it starts a new count, and comparing all of
    // it also proves that no other hint appeared since the last clear.
    QStringList &hints() { return KugouPageMessages::shownForTesting(); }
    QList<Json> payloads(const char *path) const { return m_fake.payloadsFor(QString::fromLatin1(path)); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed QVERIFY here returns at once; Qt Test then skips the test functions but still
        // runs cleanupTestCase(), which therefore has to cope with a null m_sim.
        QString error;
        m_sim = startPlayer(kKugouSingerPagesPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kKugouSingerPagesApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installDetailPageRoutes(m_fake, QString());
        kugoufake::installBrowseRoutes(m_fake, QString());
        selectPlayer(kKugouSingerPagesPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        AppScope::publish(&m_host, &m_music);
        m_host.resize(402, 874);
        m_host.show();
        // The first resend is due at 3000 ms, no sooner than the 3000 ms deadline. Tests here
        // expect exactly one recorded play per call, and a shorter resend time could add to that
        // count.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 3000, .firstResendMs = 3000, .nextResendMs = 4000});
        // Both hooks capture this and are stored outside the object, so cleanupTestCase() must
        // replace them before the object goes away.
        KugouDetailOpeners::setSingerOpenerForTesting([this](QWidget *, const KugouSingerPageInputs &inputs) { m_openedSingers.append(inputs); });
        KugouDetailOpeners::setAlbumOpenerForTesting([this](QWidget *, const KugouAlbumPageInputs &inputs) { m_openedAlbums.append(inputs); });
    }
    void cleanupTestCase()
    {
        KugouDetailOpeners::setSingerOpenerForTesting({});
        KugouDetailOpeners::setAlbumOpenerForTesting({});
        setKugouSortSheetForTesting({});
        setKugouAlbumListOpenerForTesting({});
        // The scope entry points at two members, so it has to be withdrawn while they still exist.
        AppScope::unpublish(&m_host, &m_music);
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        hints().clear();
        m_fake.clearRecords();
        m_openedSingers.clear();
        m_openedAlbums.clear();
        // playCommands() and songsPagePlay() leave the player refusing with 500; without this
        // reset the tests after them would start with a player that refuses.
        m_sim->bridges().kugou.finalCode = 200;
        m_sim->bridges().kugou.finalMessage = QStringLiteral("play_success");
    }

    // The hero's count: the song list's total wins over the profile's count, the profile's count
    // stands alone, neither gives no line, and a reload that finds neither keeps the shown count.
    void displayTotal_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("source");
        // Here both sources have a count, and 45 from the song list has to beat 120 from the
        // profile.
        QTest::newRow("profile 120, list 45") << "s501" << qint64(45) << "singer_songs";
        QTest::newRow("profile 120 under another id, no total") << "s502" << qint64(120) << "singer_info";
        QTest::newRow("profile array, page_info 57") << "s503" << qint64(57) << "singer_songs";
        // Zero stands for "no count known": the source is then "none" and the hero's line is
        // hidden.
        QTest::newRow("no profile, nothing") << "s504" << qint64(0) << "none";
    }
    void displayTotal() { VH_RUN_CORO(displayTotalBody()); }
    QCoro::Task<> displayTotalBody()
    {
        QFETCH(QString, id);
        QFETCH(qint64, count);
        QFETCH(QString, source);
        auto page = open(KugouSingerPageInputs{id, QStringLiteral("Opener"), QString(), QString()});
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->songCount(), count);
        VH_CO_COMPARE(page->lastTotalSource(), source);
        // The line is tied to the count, so the s504 row expects it hidden and the other three
        // rows expect it shown.
        VH_CO_COMPARE(page->hero()->subtitleLabel()->isVisibleTo(page.get()), count > 0);
        VH_CO_VERIFY(page->hotSongs().size() <= 6);
        VH_CO_VERIFY(page->albums().size() <= 12);
        // The page must ask for the same 6 songs and 12 albums that it is willing to show;
        // checking the list sizes alone would not notice a larger request that is cut down
        // afterwards.
        VH_CO_COMPARE(payloads("/singer/songs").value(0).value("size", Json(0)).get<int>(), 6);
        VH_CO_COMPARE(payloads("/singer/albums").value(0).value("size", Json(0)).get<int>(), 12);
    }

    void cachedTotal() { VH_RUN_CORO(cachedTotalBody()); }
    QCoro::Task<> cachedTotalBody()
    {
        auto page = open(singer("s503"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->songCount(), qint64(57));
        // The installed handler is kept so that it can be put back, since the fake serves the
        // later tests too.
        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/singer/songs"));
        // A successful reply with an empty list and no total. The reload thus gets no count from
        // the songs, and the source "cached" shows that the profile gave none either, so the 57
        // from the first load stays.
        m_fake.handle(QStringLiteral("/singer/songs"), [](const Json &) { return KugouOpenApiFake::success(Json{{"songs", Json::array()}}); });
        co_await page->_loadDetail();
        // Put back before the comparisons, so that a failing one does not leave the stub behind
        // for later tests.
        m_fake.handle(QStringLiteral("/singer/songs"), normal);
        VH_CO_COMPARE(page->songCount(), qint64(57));
        VH_CO_COMPARE(page->lastTotalSource(), QStringLiteral("cached"));
    }

    void songGroups_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("6") << 6 << QList<int>{3, 3};
        QTest::newRow("4") << 4 << QList<int>{3, 1};
        // Groups hold three songs and the last takes the remainder: 7 gives 3, 3 and 1.
        QTest::newRow("7") << 7 << QList<int>{3, 3, 1};
        // No songs must give no group at all, not one empty group.
        QTest::newRow("0") << 0 << QList<int>{};
    }
    void songGroups()
    {
        QFETCH(int, songs);
        QFETCH(QList<int>, sizes);
        QList<KugouSingerSong> list;
        for (int i = 0; i < songs; ++i)
            list.append(song(QByteArray::number(i).constData()));
        QList<int> got;
        for (const auto &group : KugouSingerDetailPage::groupSongs(list))
            got.append(int(group.size()));
        QCOMPARE(got, sizes);
        // The page's groups and the strip's sizes are computed by two functions; they have to
        // agree, or the columns would not match the songs given to them.
        QCOMPARE(KugouSongColumnsStrip::groupSizes(songs), sizes);
    }

    // All three requests failing: with a name the sections show their empty texts; without name
    // or picture the status view shows the profile's failure and "重试". A blank id requests
    // nothing; with an intro it shows the sections and the headers hint "歌手信息错误".
    void failedLoads() { VH_RUN_CORO(failedLoadsBody()); }
    QCoro::Task<> failedLoadsBody()
    {
        auto named = open(singer("s599", "Named"));
        VH_CO_VERIFY(co_await until([&] { return !named->isLoading(); }));
        // Each request runs although the one before failed.
        VH_CO_VERIFY(!payloads("/singer/albums").isEmpty());
        // All requests failed, yet a known name is enough to keep the sections, so no failure text
        // may be set.
        VH_CO_VERIFY(!named->failureText());
        VH_CO_VERIFY(named->sectionsView()->isVisibleTo(named.get()));
        VH_CO_VERIFY(named->songsEmptyView()->isVisibleTo(named.get()));
        VH_CO_COMPARE(named->songsEmptyView()->message(), QStringLiteral("暂无热门歌曲"));
        VH_CO_VERIFY(named->albumsEmptyView()->isVisibleTo(named.get()));
        VH_CO_COMPARE(named->_displayIntro(), QStringLiteral("暂未提供歌手介绍"));

        auto blank = open(singer("s599"));
        VH_CO_VERIFY(co_await until([&] { return !blank->isLoading(); }));
        VH_CO_COMPARE(blank->failureText().value_or(QString()), QStringLiteral("歌手信息加载失败"));
        VH_CO_VERIFY(blank->statusView()->isVisibleTo(blank.get()));
        VH_CO_VERIFY(!blank->sectionsView()->isVisibleTo(blank.get()));
        VH_CO_COMPARE(blank->_displaySingerName(), QStringLiteral("歌手详情"));

        // Drops the requests of the two pages above, so that the empty record list below speaks
        // for the page with the blank id alone.
        m_fake.clearRecords();
        auto noId = open(singer("  "));
        // There is no event to wait for when the expected result is that nothing is sent, hence a
        // fixed wait and not until().
        co_await settle();
        VH_CO_COMPARE(noId->failureText().value_or(QString()), QStringLiteral("歌手信息错误"));
        VH_CO_VERIFY(noId->statusView()->isVisibleTo(noId.get()));
        VH_CO_VERIFY(m_fake.records().isEmpty());
        auto withIntro = open(singer("", "", "An intro"));
        co_await settle();
        VH_CO_VERIFY(withIntro->sectionsView()->isVisibleTo(withIntro.get()));
        // Three entry points that need a singer id, used in this order: the songs header, the
        // albums page and play. Each has to stop with a hint; the play command words it
        // differently from the other two.
        withIntro->songsHeader()->clicked();
        withIntro->_openSingerAlbumsPage();
        co_await withIntro->_playSinger();
        // The whole list since init() is compared, so this also shows that the failed loads above
        // reported their errors in the page and not as hints.
        VH_CO_COMPARE(hints(), (QStringList{QStringLiteral("歌手信息错误"), QStringLiteral("歌手信息错误"), QStringLiteral("歌手信息缺失，暂时无法播放")}));
    }

    // The sheet's singer rows: the same singer by id, or without id by name in another letter
    // case, hints "已在歌手详情页"; another singer opens a page; the artist row hints too; a song
    // without album id leaves the sheet's own album row.
    void sheetSingers() { VH_RUN_CORO(sheetSingersBody()); }
    QCoro::Task<> sheetSingersBody()
    {
        auto page = open(singer("s501", "Mira Vale"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // The id decides when there is one: s501 matches the page although the name "Someone" does
        // not.
        co_await page->_openSelectedSingerDetail(KugouSongSinger{QStringLiteral("s501"), QStringLiteral("Someone"), QString()});
        // Without an id the name is compared trimmed and without regard to case, so "  MIRA vale "
        // equals "Mira Vale".
        co_await page->_openSelectedSingerDetail(KugouSongSinger{QString(), QStringLiteral("  MIRA vale "), QString()});
        VH_CO_COMPARE(hints(), (QStringList{QStringLiteral("已在歌手详情页"), QStringLiteral("已在歌手详情页")}));
        VH_CO_VERIFY(m_openedSingers.isEmpty());
        // Only a name is given here, yet the opener receives s777, so the page has to find the id
        // for a foreign name before it opens anything.
        co_await page->_openSelectedSingerDetail(KugouSongSinger{QString(), QStringLiteral("Ana Reyes"), QString()});
        VH_CO_COMPARE(m_openedSingers.size(), qsizetype(1));
        VH_CO_COMPARE(m_openedSingers.first().singerId, QStringLiteral("s777"));

        hints().clear();
        KugouSongActionSheetArgs args = page->_songActionArgs(song("x1"));
        // An action that is not available is an empty callback, so it is tested before it is
        // called.
        VH_CO_VERIFY(args.onViewArtistTap);
        args.onViewArtistTap();
        VH_CO_COMPARE(hints(), QStringList{QStringLiteral("已在歌手详情页")});
        VH_CO_VERIFY(args.onViewAlbumTap);
        args.onViewAlbumTap();
        VH_CO_COMPARE(m_openedAlbums.value(0).albumId, QStringLiteral("a101"));
        VH_CO_COMPARE(m_openedAlbums.value(0).artistName, QStringLiteral("Mira Vale"));
        // An album id of blanks counts as missing, which leaves the album callback empty.
        VH_CO_VERIFY(!page->_songActionArgs(song("x2", " ")).onViewAlbumTap);
        // The helper song sets no singer id; the sheet gets the id of the page.
        VH_CO_COMPARE(page->_songActionArgs(song("x2")).singerId, QStringLiteral("s501"));
    }

    // Play singer sends the whole singer as a collection; a song plays in the singer's context;
    // success says nothing, a refusal shows the player's message.
    void playCommands() { VH_RUN_CORO(playCommandsBody()); }
    QCoro::Task<> playCommandsBody()
    {
        auto page = open(singer("s501", "Mira Vale"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        auto &player = m_sim->bridges().kugou;
        // init() does not clear the recorded plays, so the count has to start from zero here.
        player.plays.clear();
        co_await page->_playSinger();
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        // The command is searched as text, which ties the test to the singer type and id but not
        // to the layout of the message.
        const std::string whole = player.plays.first().dump();
        VH_CO_VERIFY(whole.find("\"singer\"") != std::string::npos);
        VH_CO_VERIFY(whole.find("s501") != std::string::npos);
        VH_CO_VERIFY(hints().isEmpty());
        co_await page->_playSong(page->hotSongs().first());
        VH_CO_COMPARE(player.plays.size(), qsizetype(2));
        VH_CO_VERIFY(player.plays.last().dump().find(page->hotSongs().first().songId.toStdString()) != std::string::npos);
        VH_CO_VERIFY(hints().isEmpty());
        // The simulated player now refuses with its own text, which the page must show unchanged.
        player.finalCode = 500;
        player.finalMessage = QStringLiteral("设备繁忙");
        co_await page->_playSinger();
        VH_CO_COMPARE(hints(), QStringList{QStringLiteral("设备繁忙")});
        // The player still refuses with "设备繁忙" at this point. Getting the missing-song hint
        // instead shows that the blank id is caught before a player's answer could decide the
        // message.
        co_await page->_playSong(song(""));
        VH_CO_COMPARE(hints().last(), QStringLiteral("歌曲信息缺失，暂时无法播放"));
    }

    // The full song list: a total of 45 gives three pages; without total, 20, 20 and 7 give
    // three loads; a repeated song appears once and songs without id are all kept.
    void songPages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("songs");
        // Pages hold 20 songs, so 45 arrive as 20, 20 and 5.
        QTest::newRow("total 45") << "s501" << 45;
        // 20 + 20 + 7 makes 47 songs received; the repeat is dropped and both songs with blank ids
        // stay, which leaves 46.
        QTest::newRow("no total, 20 20 7, one repeat, two blank ids") << "s502" << 46;
    }
    void songPages() { VH_RUN_CORO(songPagesBody()); }
    QCoro::Task<> songPagesBody()
    {
        QFETCH(QString, id);
        QFETCH(int, songs);
        auto page = show(std::make_unique<KugouSingerSongsPage>(id, QStringLiteral("Mira Vale"), &m_host));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_VERIFY(page->hasMore());
        co_await page->_loadSongs(false);
        // Without a total, a full page of 20 has to count as a sign that more may follow; the
        // short page of 7 then ends the list.
        VH_CO_VERIFY(page->hasMore());
        co_await page->_loadSongs(false);
        VH_CO_VERIFY(!page->hasMore());
        // A further call after the end must send nothing, so the request count below stays at 3.
        co_await page->_loadSongs(false);
        VH_CO_COMPARE(payloads("/singer/songs").size(), qsizetype(3));
        VH_CO_COMPARE(page->songs().size(), qsizetype(songs));
        VH_CO_COMPARE(page->rows()->rowCount(), songs);
        VH_CO_COMPARE(page->frame()->title(), QStringLiteral("Mira Vale的歌曲"));
    }

    void mergeUnique()
    {
        // Traced: "a" and "" are kept, " a " is trimmed and matches "a", the second "" is kept
        // because blank ids are not compared, the first "b" is added and the second is dropped as
        // a repeat within the new page.
        const QList<KugouSingerSong> merged =
            KugouSingerSongsPage::_mergeUniqueSongs({song("a"), song("")}, {song(" a "), song(""), song("b"), song("b")});
        QStringList ids;
        for (const auto &s : merged)
            ids << s.songId;
        QCOMPARE(ids, (QStringList{"a", "", "", "b"}));
    }

    // 最新 during 最热 empties the list and loads page 1 with code 2; the same order does nothing.
    void songSort() { VH_RUN_CORO(songSortBody()); }
    QCoro::Task<> songSortBody()
    {
        auto page = show(std::make_unique<KugouSingerSongsPage>(QStringLiteral("s501"), QStringLiteral("Mira Vale"), &m_host));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        int answer = 1;
        qsizetype offered = 0;
        int marked = 0;
        // Stands in for the sheet and returns whatever answer holds at that moment. It captures
        // locals by reference, so it must be removed before this body ends.
        setKugouSortSheetForTesting([&](QWidget *, QList<KugouSortOption> options, int selected) -> QCoro::Task<std::optional<int>> {
            offered = options.size();
            marked = selected;
            co_return answer;
        });
        m_fake.clearRecords();
        co_await page->_showSortSheet();
        // The answer 1 is the order already in use, so choosing it again may not cause a reload.
        VH_CO_VERIFY(payloads("/singer/songs").isEmpty());
        VH_CO_COMPARE(offered, qsizetype(2));
        VH_CO_COMPARE(marked, 1);
        answer = 2;
        // A QCoro task starts running when it is called, so the reload is under way while the test
        // goes on; keeping the task allows the state in between to be checked.
        auto sorting = page->_showSortSheet();
        co_await settle(0);
        // The old songs must be gone before the reply arrives, or the list would show the old
        // order under the new choice.
        VH_CO_VERIFY(page->songs().isEmpty());
        VH_CO_VERIFY(page->frame()->spinner()->isVisibleTo(page->frame()));
        co_await std::move(sorting);
        // Removed as soon as the last sheet call has finished, because the hook refers to answer,
        // offered and marked.
        setKugouSortSheetForTesting({});
        VH_CO_COMPARE(payloads("/singer/songs").size(), qsizetype(1));
        VH_CO_COMPARE(payloads("/singer/songs").first().value("sort", Json(0)).get<int>(), 2);
        VH_CO_COMPARE(payloads("/singer/songs").first().value("page", Json(0)).get<int>(), 1);
        // The name comes from the new order's data, which shows that the reply itself was used and
        // not just that the sort code was sent.
        VH_CO_VERIFY(page->songs().first().songName.contains(QStringLiteral("新歌 45")));
    }

    // A song plays in the singer's context without a picture; a refusal shows the player's
    // message, else "歌曲播放失败"; the artist row hints "已在歌手歌曲页".
    void songsPagePlay() { VH_RUN_CORO(songsPagePlayBody()); }
    QCoro::Task<> songsPagePlayBody()
    {
        auto page = show(std::make_unique<KugouSingerSongsPage>(QStringLiteral("s501"), QStringLiteral("Mira Vale"), &m_host));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        auto &player = m_sim->bridges().kugou;
        player.plays.clear();
        co_await page->_playSong(page->songs().first());
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        VH_CO_VERIFY(hints().isEmpty());
        player.finalCode = 500;
        player.finalMessage = QStringLiteral("版权受限");
        co_await page->_playSong(page->songs().first());
        // With no message from the player the page has to fall back to its own text, which gives
        // the second of the two expected hints.
        player.finalMessage = QString();
        co_await page->_playSong(page->songs().first());
        VH_CO_COMPARE(hints(), (QStringList{QStringLiteral("版权受限"), QStringLiteral("歌曲播放失败")}));
        hints().clear();
        page->_songActionArgs(song("x")).onViewArtistTap();
        co_await page->_openSelectedSingerDetail(KugouSongSinger{QString(), QStringLiteral("mira VALE"), QString()});
        VH_CO_COMPARE(hints(), (QStringList{QStringLiteral("已在歌手歌曲页"), QStringLiteral("已在歌手歌曲页")}));
        // An id of blanks is treated like an empty one and ends in the status view.
        auto blank = show(std::make_unique<KugouSingerSongsPage>(QStringLiteral(" "), QString(), &m_host));
        co_await settle();
        VH_CO_COMPARE(blank->failureText().value_or(QString()), QStringLiteral("歌手信息错误"));
        VH_CO_VERIFY(blank->frame()->statusView()->isVisibleTo(blank->frame()));
    }

    // A refresh during a slow next page drops the late page.
    void songsStalePage() { VH_RUN_CORO(songsStalePageBody()); }
    QCoro::Task<> songsStalePageBody()
    {
        auto page = show(std::make_unique<KugouSingerSongsPage>(QStringLiteral("s501"), QStringLiteral("Mira Vale"), &m_host));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/singer/songs"));
        // Wraps the normal handler and delays page 2 alone by 500 ms, so a refresh, which asks for
        // page 1, can overtake it.
        m_fake.handle(QStringLiteral("/singer/songs"), [normal](const Json &payload) {
            KugouOpenApiFake::Answer answer = normal(payload);
            if (payload.value("page", Json(1)).get<int>() == 2)
                answer.delayMs = 500;
            return answer;
        });
        auto more = page->_loadSongs(false);
        // After 100 ms the page 2 request is on its way and its reply is still about 400 ms off,
        // so the refresh starts and ends in between.
        co_await settle(100);
        co_await page->_loadSongs(true);
        // The overtaken load must be awaited too: only then has its late reply come in and had the
        // chance to do harm.
        co_await std::move(more);
        m_fake.handle(QStringLiteral("/singer/songs"), normal);
        // Had the late page been added, there would be 40 songs and the next page would be 3. The
        // refreshed state is 20 songs with page 2 still to load.
        VH_CO_COMPARE(page->songs().size(), qsizetype(20));
        VH_CO_COMPARE(page->nextPage(), 2);
    }

    // Album lists: 20 keeps paging, 19 ends it.
    void albumPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<bool>("more");
        QTest::newRow("singer 25") << int(KugouAlbumListKind::singer) << "s501" << 20 << true;
        // One album short of the page size of 20 is enough to end the list.
        QTest::newRow("singer 19") << int(KugouAlbumListKind::singer) << "s502" << 19 << false;
        QTest::newRow("category 45") << int(KugouAlbumListKind::category) << "700" << 20 << true;
        QTest::newRow("category 19") << int(KugouAlbumListKind::category) << "701" << 19 << false;
    }
    void albumPages() { VH_RUN_CORO(albumPagesBody()); }
    QCoro::Task<> albumPagesBody()
    {
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(int, firstPage);
        QFETCH(bool, more);
        auto page = show(std::make_unique<KugouAlbumListPage>(KugouAlbumListKind(kind), id, QStringLiteral("流行"), &m_host));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->albums().size(), qsizetype(firstPage));
        VH_CO_COMPARE(page->hasMore(), more);
        // Counts all requests rather than those of one path, so the same check serves both kinds
        // of list.
        const int before = int(m_fake.records().size());
        co_await page->_loadAlbums(false);
        // When the list has ended, another load must leave the record count as it was.
        VH_CO_COMPARE(int(m_fake.records().size()) > before, more);
        if (more)
            VH_CO_COMPARE(page->nextPage(), 3);
    }

    // A sort change while a page loads drops the old reply; the new order's page 1 is fetched.
    void albumSort() { VH_RUN_CORO(albumSortBody()); }
    QCoro::Task<> albumSortBody()
    {
        auto page = show(std::make_unique<KugouAlbumListPage>(KugouAlbumListKind::singer, QStringLiteral("s598"), QStringLiteral("Slow"), &m_host));
        co_await settle(60);
        // The route for s598 is slow; this makes sure the sort change below really happens during
        // the first load.
        VH_CO_VERIFY(page->isLoading());
        QList<int> offered;
        setKugouSortSheetForTesting([&](QWidget *, QList<KugouSortOption> options, int) -> QCoro::Task<std::optional<int>> {
            for (const auto &o : options)
                offered << o.value;
            co_return 3;
        });
        co_await page->_showSortSheet();
        setKugouSortSheetForTesting({});
        // Leaves time for the reply of the first order to arrive, so a page that wrongly accepted
        // it would be caught below.
        co_await settle(500);
        VH_CO_COMPARE(offered, (QList<int>{1, 2, 3}));
        QList<int> sorts;
        for (const Json &p : payloads("/singer/albums"))
            sorts << p.value("sort", Json(0)).get<int>();
        // The first load used order 1 and the change sends exactly one more request with order 3.
        VH_CO_COMPARE(sorts, (QList<int>{1, 3}));
        // 20 albums and not 40: the new order's page is not joined to the old one.
        VH_CO_COMPARE(page->albums().size(), qsizetype(20));
        VH_CO_VERIFY(page->albums().first().albumName.startsWith(QStringLiteral("热度")));
    }

    // The difference table: titles, display names, sheet subtitle, card artist and source.
    void albumListNames() { VH_RUN_CORO(albumListNamesBody()); }
    QCoro::Task<> albumListNamesBody()
    {
        KugouAlbumListPage blankSinger(KugouAlbumListKind::singer, QStringLiteral("s501"), QStringLiteral(" "));
        // The title uses the name as given, while the display name treats blanks as no name and
        // falls back to "歌手".
        VH_CO_COMPARE(blankSinger.title(), QStringLiteral(" 的专辑"));
        VH_CO_COMPARE(blankSinger.displayName(), QStringLiteral("歌手"));
        KugouAlbumListPage singerPage(KugouAlbumListKind::singer, QStringLiteral("s501"), QStringLiteral("Mira Vale"));
        KugouAlbum noSinger;
        noSinger.albumId = QStringLiteral("x");
        noSinger.albumName = QStringLiteral("X");
        // An album without its own singer borrows the page's singer name; a category page has none
        // to lend, so its subtitle further down is "专辑".
        VH_CO_COMPARE(singerPage._sheetSubtitle(noSinger), QStringLiteral("Mira Vale"));
        VH_CO_COMPARE(singerPage._buildAlbumCard(noSinger).artist, QStringLiteral("Mira Vale"));
        VH_CO_COMPARE(singerPage._albumSource().type, QStringLiteral("singer_album"));
        VH_CO_COMPARE(singerPage._albumSource().name, QStringLiteral("Mira Vale的专辑"));
        KugouAlbumListPage category(KugouAlbumListKind::category, QStringLiteral("700"), QString());
        VH_CO_COMPARE(category.title(), QStringLiteral("分类专辑精选"));
        VH_CO_COMPARE(category._sheetSubtitle(noSinger), QStringLiteral("专辑"));
        VH_CO_COMPARE(category._albumSource().type, QStringLiteral("category_album"));
        VH_CO_COMPARE(category._albumSource().id, QStringLiteral("700"));
        KugouAlbumListPage noId(KugouAlbumListKind::category, QStringLiteral(" "), QString());
        // This page is never shown, so the load is called directly; a blank id ends it with a
        // failure text.
        co_await noId._loadAlbums(true);
        VH_CO_COMPARE(noId.failureText().value_or(QString()), QStringLiteral("分类信息错误"));
    }

    void normalizeError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "请先登录" << "请先登录";
        QTest::newRow("generic prefix") << "Exception: 请先登录" << "请先登录";
        // Prefixes are taken off from the front, one after the other. Deleting "Exception: "
        // wherever it occurs would leave "Http已达上限".
        QTest::newRow("both prefixes") << "HttpException: Exception: 已达上限" << "已达上限";
        // Once the prefix is gone just blanks remain, which counts as no message and gives the
        // fallback text.
        QTest::newRow("prefix and blanks") << "Exception:   " << "收藏专辑失败";
        QTest::newRow("empty") << "  " << "收藏专辑失败";
    }
    void normalizeError()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(KugouAlbumListPage::_normalizeErrorMessage(text), shown);
    }

    // Two quick 收藏 send one request; the queue addition answers "已添加到当前播放".
    void albumActions() { VH_RUN_CORO(albumActionsBody()); }
    QCoro::Task<> albumActionsBody()
    {
        // The login is stored outside the page, so it is cleared again at the end of the body.
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
        auto page = show(std::make_unique<KugouAlbumListPage>(KugouAlbumListKind::category, QStringLiteral("700"), QStringLiteral("流行"), &m_host));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        const KugouAlbum album = page->albums().first();
        m_fake.clearRecords();
        // Both calls are started before either is awaited, so the second finds the first still
        // running and must be dropped without a request or a hint of its own.
        auto first = page->_favoriteAlbum(album);
        auto second = page->_favoriteAlbum(album);
        co_await std::move(first);
        co_await std::move(second);
        VH_CO_COMPARE(payloads("/favorite/oper/album").size(), qsizetype(1));
        VH_CO_COMPARE(hints(), QStringList{QStringLiteral("已收藏")});
        // The block lasts only as long as the request: once it is finished, the same album can be
        // sent again and the count goes to 2.
        co_await page->_favoriteAlbum(album);
        VH_CO_COMPARE(payloads("/favorite/oper/album").size(), qsizetype(2));
        hints().clear();
        auto &player = m_sim->bridges().kugou;
        player.queueAdds.clear();
        co_await page->_addAlbumToCurrentPlaylist(album);
        VH_CO_COMPARE(player.queueAdds.size(), qsizetype(1));
        // The queue command carries the page's source type, the same value that _albumSource()
        // gives for a category list.
        VH_CO_VERIFY(player.queueAdds.first().dump().find("category_album") != std::string::npos);
        VH_CO_COMPARE(hints(), QStringList{QStringLiteral("已添加到当前播放")});
        player.listAddFault = devicesim::SimBridges::Kugou::ListAddFault::otherTimeout;
        co_await page->_addAlbumToCurrentPlaylist(album);
        // init() does not reset this fault, so it is switched off right after the one call that
        // needs it.
        player.listAddFault = devicesim::SimBridges::Kugou::ListAddFault::none;
        VH_CO_COMPARE(hints().last(), QStringLiteral("设备响应超时"));
        // A default album has no id and is answered with a hint about missing data.
        co_await page->_addAlbumToCurrentPlaylist(KugouAlbum{});
        VH_CO_COMPARE(hints().last(), QStringLiteral("专辑信息缺失，暂时无法添加"));
        co_await KugouAuthService().clearAuth();
    }
};

VH_TEST_CLASS(KugouSingerPagesTest)
#include "kugou_singer_pages_test.moc"
