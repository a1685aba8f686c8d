/*
 * Checks the home page on three levels: static text, key and list rules called directly, widget
 * measures and painting, and whole page loads against two device simulators. The simulators are
 * started once for the class, while the page caches and simulator A's history and time zone are
 * reset before each test. The load tests are coroutines that connect a HomeRig to a simulator,
 * open the page and wait on its state. They then count the requests the simulator received, always
 * against a number taken just before the step. Faults with remaining = 1 delay or fail a single
 * answer, which holds a load open long enough to look at it.
 */
#include "home_test_support.h"

#include "core/utils/log_redaction.h"
#include "data/repositories/music_repository.h"
#include "features/unified_favorites/recent_played_visibility_filter.h"
#include "kit/widgets/home/home_audio_signal_strip.h"
#include "kit/widgets/home/home_feature_shortcut_grid.h"
#include "kit/widgets/home/home_music_library_card.h"
#include "kit/widgets/home/home_recent_music_shelf.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace hometest;
using namespace std::chrono_literals;

namespace {

const QString kHostA = QStringLiteral("127.0.0.155");
const QString kHostB = QStringLiteral("127.0.0.156");
// A third host for the device switch test, which starts another simulator there with kSnA, so that
// one SN turns up at a second address.
const QString kHostMoved = QStringLiteral("127.0.0.157");
const QString kSnA = QStringLiteral("HOME-SIM-A");
const QString kSnB = QStringLiteral("HOME-SIM-B");

// Builds a contract 2 record numbered from 500 up. Without a title it is called "Song n", so
// record(4, path) shows as "Song 4" and the order of a list can be checked by its titles.
RecentPlayedRecord record(int n, const QString &path, const QString &title = QString())
{
    RecentPlayedRecord r;
    r.recordId = 500 + n;
    r.isContractV2 = true;
    MusicModel::Builder b(title.isEmpty() ? QStringLiteral("Song %1").arg(n) : title, path);
    b.set(MusicModel::Text::title, title.isEmpty() ? QStringLiteral("Song %1").arg(n) : title);
    r.music = b.build();
    return r;
}

// A collected song whose path is derived from its name, so different names give different paths.
// Album and artist are optional because the tests need songs that lack one of them.
MusicModel collected(const QString &name, const std::optional<QString> &album, const std::optional<QString> &artist)
{
    MusicModel::Builder b(name, QStringLiteral("/m/") + name);
    b.set(MusicModel::Text::album, album).set(MusicModel::Text::artist, artist);
    return b.build();
}

// Counts the summary requests this simulator has logged. The simulators outlive the single tests
// and the number keeps growing, so compare it with a value taken earlier in the same test. A
// simulator started inside a test can be compared directly.
int summaryRequests(devicesim::DeviceSimulator &sim)
{
    return int(sim.requests(QStringLiteral("/music/home_summary")).size());
}

// Calls back for every event the watched widget gets.
class EventWatch : public QObject {
public:
    EventWatch(QWidget *watched, std::function<void(QEvent *)> seen)
        : m_seen(std::move(seen))
    {
        // An event filter sees an event before the widget handles it. Qt drops the filter when
        // this object is destroyed, so a watch on the stack needs no removal.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen(event);
        // Returning false passes the event on; true would swallow the resize and paint events
        // under observation and change the layout being tested.
        return false;
    }

private:
    std::function<void(QEvent *)> m_seen;
};

} // namespace

// The home screen's rules and its loads against the simulator.
class HomeScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_a;
    std::unique_ptr<devicesim::DeviceSimulator> m_b;

private Q_SLOTS:
    // The page's delays are shortened for the whole class through the shared timings. Waits in the
    // tests depend on them: the 400 ms sleep in loadJoinHideAndResumeBody must stay longer than
    // resumeDelay, or it would prove nothing.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        HomeScreen::timings().resumeDelay = 150ms;
        HomeScreen::timings().playConfirmTimeout = 600ms;
        m_a = startSim(kHostA, kSnA);
        m_b = startSim(kHostB, kSnB);
    }
    void cleanupTestCase()
    {
        m_a.reset();
        m_b.reset();
    }
    // The summary cache and the first-screen songs are reached through static calls and outlive a
    // page, so a leftover would let a later test start with data it expects to be missing. The
    // history and time zone of A are put back because regionAndFailure changes them.
    void init()
    {
        HomeScreen::clearHomeSummaryCache();
        MusicRepository::instance().clearFirstScreenSongs();
        m_a->libraryState().recentHistory.reset();
        setTimeZone(*m_a, QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin"));
    }

    void textRules()
    {
        // A rate in Hz is shown in kHz, so 44100 gives "44.1", while a small value such as 96 is
        // taken as kHz already and stays "96". Zero and negative rates count as unknown and give
        // "--".
        const std::pair<qint64, const char *> rates[] = {{44100, "44.1"}, {48000, "48"}, {96, "96"}, {0, "--"}, {-5, "--"}, {352800, "352.8"}};
        for (const auto &[rate, text] : rates)
            QCOMPARE(HomeScreen::_homeSampleRate(rate), QString::fromLatin1(text));
        // Each row holds format, rate and expected label. An unknown half is left out together
        // with its separator, and two unknown halves give a single "--". The strings are read as
        // UTF-8 because of the dot in the last label.
        const char *labels[][3] = {{"--", "--", "--"}, {"FLAC", "--", "FLAC"}, {"--", "48", "48kHz"}, {" FLAC ", "44.1", "FLAC · 44.1kHz"}};
        for (const auto &l : labels)
            QCOMPARE(HomeAudioSignalStrip::formatLabel(QString::fromUtf8(l[0]), QString::fromUtf8(l[1])), QString::fromUtf8(l[2]));
        MusicModel::Builder song(QStringLiteral("x"), QStringLiteral("/m/x"));
        song.set(MusicModel::Text::format, QStringLiteral(" dsd "));
        // The format passed in wins over the song's own, and the result is trimmed and put in
        // upper case. An empty one falls back to the song, and with no song either the answer is
        // "--".
        QCOMPARE(HomeScreen::_homeAudioFormat(QStringLiteral(" flac"), song.build()), QStringLiteral("FLAC"));
        QCOMPARE(HomeScreen::_homeAudioFormat(QString(), song.build()), QStringLiteral("DSD"));
        QCOMPARE(HomeScreen::_homeAudioFormat(QString(), std::nullopt), QStringLiteral("--"));
    }

    void keysAndLists()
    {
        ServiceInfo d{.name = QStringLiteral(" Living Room "), .address = QStringLiteral("192.168.1.20"), .port = 5000};
        d.sn = QStringLiteral("ABC-1");
        ServiceCapabilities caps;
        caps.sn = QStringLiteral(" Xyz-9 ");
        // The two keys answer different questions. The request key names the endpoint a load talks
        // to, the cache key names the device by its SN, so a device that changes its address gets
        // a new request but keeps its cached summary.
        QCOMPARE(HomeScreen::_homeSummaryRequestTargetKey(d, caps), QStringLiteral("endpoint:192.168.1.20:5000"));
        // The SN from the capabilities goes before the one in the service info, and it is trimmed
        // and lower-cased: " Xyz-9 " becomes "xyz-9". Without capabilities the next check falls
        // back to "ABC-1" from the service info.
        QCOMPARE(HomeScreen::_homeSummaryCacheKey(d, caps), QStringLiteral("sn:xyz-9"));
        QCOMPARE(HomeScreen::_homeSummaryCacheKey(d, std::nullopt), QStringLiteral("sn:abc-1"));
        // With neither address nor SN, both keys fall back to the trimmed, lower-cased name. With
        // no device at all there is no key, which is an empty optional and not an empty string.
        ServiceInfo named{.name = QStringLiteral(" Living Room ")};
        named.address.clear();
        QCOMPARE(HomeScreen::_homeSummaryRequestTargetKey(named, std::nullopt), QStringLiteral("name:living room"));
        QCOMPARE(HomeScreen::_homeSummaryCacheKey(named, std::nullopt), QStringLiteral("name:living room"));
        QCOMPARE(HomeScreen::_homeSummaryRequestTargetKey(std::nullopt, std::nullopt), std::optional<QString>());

        // The playing record moves to the front; six at most; outside the region NetEase goes.
        QList<RecentPlayedRecord> records;
        for (int i = 1; i <= 8; ++i)
            records.append(record(i, QStringLiteral("/m/%1.flac").arg(i)));
        records.insert(1, record(9, QStringLiteral("vlmmedia://com.velmora.vlmcloudmusic/netease/song/9")));
        // The list is now 1, 9, 2, 3, 4, 5, 6, 7, 8, so index 4 is Song 4, the playing one. It
        // goes to the front, Song 9 drops out for its origin, and the limit of six cuts off 7 and
        // 8.
        const QList<RecentPlayedRecord> shown = HomeScreen::_recentPlayedForDisplay(records, records.at(4).music, false);
        QStringList titles;
        for (const RecentPlayedRecord &r : shown)
            titles.append(r.music.displayTitle());
        QCOMPARE(titles, (QStringList{"Song 4", "Song 1", "Song 2", "Song 3", "Song 5", "Song 6"}));
        QCOMPARE(HomeScreen::_recentPlayedForDisplay(records, std::nullopt, true).at(1).music.displayTitle(), QStringLiteral("Song 9"));

        // Favourite albums from the collected songs: de-duplicated, without empty albums.
        const QList<QMap<QString, QString>> albums = HomeScreen::_homeFavoriteAlbums(
            {}, {collected("1", QStringLiteral("A"), QStringLiteral("x")), collected("2", QStringLiteral(" A "), QStringLiteral("x ")),
                 collected("3", QStringLiteral("B"), std::nullopt), collected("4", std::nullopt, QStringLiteral("y"))});
        // Songs 1 and 2 have the same album and artist once trimmed and merge into one entry. Song
        // 3 stays although it has no artist, and song 4 drops out for want of an album, which
        // leaves A and B.
        QCOMPARE(albums.size(), 2);
        QCOMPARE(albums[0].value(QStringLiteral("artist")), QStringLiteral("x"));
        QCOMPARE(albums[1].value(QStringLiteral("album")), QStringLiteral("B"));
        QCOMPARE(albums[1].value(QStringLiteral("artist")), QString());
        // An album derived from collected songs reports a count of "0", not the number of songs
        // that led to it.
        QCOMPARE(albums[1].value(QStringLiteral("songCount")), QStringLiteral("0"));
        QList<MusicModel> many;
        for (int i = 0; i < 14; ++i)
            many.append(collected(QString::number(i), QStringLiteral("Album %1").arg(i), QStringLiteral("a")));
        // Fourteen different albums go in and ten come out, so the list is capped after duplicates
        // are merged.
        QCOMPARE(HomeScreen::_homeFavoriteAlbums({}, many).size(), 10);
        // With no artist items in the first argument the plain names are used, in their order and
        // with a song count of 0.
        const QList<RecentlyCollectedArtistItem> artists = HomeScreen::_homeFavoriteArtists({}, {QStringLiteral("Ana"), QStringLiteral("Bo")});
        QCOMPARE(artists.size(), 2);
        QCOMPARE(artists[1].songNum, 0);
    }

    void viewMeasures()
    {
        // The tile height is 0.8 of its width at both sizes, 66 to 52.8 and 80 to 64, and the icon
        // at the narrow size is 0.4 of the width, 26.4.
        const HomeFeatureShortcutGrid::Metrics narrow = HomeFeatureShortcutGrid::metricsFor(300);
        QCOMPARE(narrow.tileWidth, 66.0);
        QCOMPARE(narrow.tileHeight, 52.8);
        QVERIFY(qFuzzyCompare(narrow.iconSize, 26.4));
        const HomeFeatureShortcutGrid::Metrics wide = HomeFeatureShortcutGrid::metricsFor(500);
        QCOMPARE(wide.tileWidth, 80.0);
        QCOMPARE(wide.tileHeight, 64.0);
        // The cover changes size between 359 and 360, so both sides of the step are checked.
        QCOMPARE(HomeMusicLibraryCard::coverSizeFor(359), 116);
        QCOMPARE(HomeMusicLibraryCard::coverSizeFor(360), 126);
        QCOMPARE(HomeMusicLibraryCard::buttonMaxWidthFor(359), 359 - 161);
        // Seven records need 190, far less than 7 * 58 = 406, because the shelf also spreads them
        // over columns. An empty shelf takes no height at all.
        QCOMPARE(HomeRecentMusicShelf::heightFor(1), 58);
        QCOMPARE(HomeRecentMusicShelf::heightFor(7), 190);
        QCOMPARE(HomeRecentMusicShelf::heightFor(0), 0);
        // Legacy records get their column and place in the row identity; device records do not.
        RecentPlayedRecord legacy = record(1, QStringLiteral("/m/1.flac"));
        legacy.isContractV2 = false;
        QCOMPARE(HomeRecentMusicShelf::rowIdentity(legacy, 1, 2), legacy.stableKey() + QStringLiteral(":1:2"));
        QCOMPARE(HomeRecentMusicShelf::rowIdentity(record(1, QStringLiteral("/m/1.flac")), 1, 2), record(1, QStringLiteral("/m/1.flac")).stableKey());
    }

    void featureGridStandsAtItsHeightFromTheFirstLayout()
    {
        // A section built into a page already on screen, taller than its view as Home is: the
        // grid must not be laid out short (or squeezed) first, or what follows it is painted
        // where it does not stay.
        QScrollArea page;
        // The scroll area then sizes the content widget itself, so inserting the grid into the
        // column makes the whole page lay out again, as it does in use.
        page.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *above = new QWidget(content);
        above->setFixedHeight(150);
        column->addWidget(above);
        column->addStretch(1);
        page.setWidget(content);
        page.resize(500, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QList<HomeFeatureShortcutItem> items;
        for (int i = 0; i < 6; ++i)
            items.append({QString::number(i), QString(), QStringLiteral("Tile %1").arg(i), [] {}});
        auto *grid = new HomeFeatureShortcutGrid(QStringLiteral("Features"), items, QStringLiteral("Edit"), [] {}, content);
        auto *below = new QWidget(content);
        below->setFixedHeight(40);
        QList<int> heights;
        QList<int> paintedAt;
        bool gridPainted = false;
        // A widget already has its new geometry when the resize event arrives, so height() is the
        // height just given to it. Each one is kept, since a wrong first height would be gone by
        // the time the layout has settled.
        EventWatch gridWatch(grid, [&](QEvent *event) {
            if (event->type() == QEvent::Resize)
                heights.append(grid->height());
            gridPainted |= event->type() == QEvent::Paint;
        });
        EventWatch belowWatch(below, [&](QEvent *event) {
            if (event->type() == QEvent::Paint)
                paintedAt.append(below->y());
        });
        column->insertWidget(1, grid);
        column->insertWidget(2, below);
        QTRY_VERIFY(gridPainted);
        // The extra 50 ms let later layout passes and repaints be recorded as well, not just those
        // before the grid's first paint.
        QTest::qWait(50);
        // Without a recorded paint the last comparison would match one empty list with another and
        // pass without showing anything.
        QVERIFY(!paintedAt.isEmpty());
        const int settled = grid->heightForWidth(grid->width());
        QCOMPARE(grid->height(), settled);
        // The expected list repeats the settled height once per recorded resize, so a single
        // different height on the way fails the test.
        QCOMPARE(heights, QList<int>(heights.size(), settled));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a grid at y 100
        // with height 50 has bottom 149 and ends at 150. The column's spacing comes on top of
        // that.
        QCOMPARE(paintedAt, QList<int>(paintedAt.size(), grid->geometry().bottom() + 1 + column->spacing()));
    }

    void songCacheLogLinesAreMasked()
    {
        // The line has the form of a log message with the SN inside other text, so masking must
        // find it there and not just as a value of its own.
        const QString line = QStringLiteral("HomeScreen: 返回缓存的单曲列表，共 3 首 (SN: VLM0000123)");
        QVERIFY(!redactSensitiveLogText(line).contains(QStringLiteral("VLM0000123")));
        QVERIFY(!MusicRepository::instance().firstScreenSongs(QStringLiteral("VLM0000123")));
        MusicRepository::instance().setFirstScreenSongs(QStringLiteral("VLM0000123"), {collected("1", QStringLiteral("A"), std::nullopt)});
        QCOMPARE(MusicRepository::instance().firstScreenSongs(QStringLiteral("VLM0000123"))->size(), 1);
        // Storing an empty list leaves no entry behind: the lookup gives an empty optional again,
        // so a caller does not take "no songs" for a cached answer.
        MusicRepository::instance().setFirstScreenSongs(QStringLiteral("VLM0000123"), {});
        QVERIFY(!MusicRepository::instance().firstScreenSongs(QStringLiteral("VLM0000123")));
    }

    // Each slot hands its coroutine to VH_RUN_CORO. The bodies stand under a plain private: below,
    // so QtTest does not pick them up as tests of their own.
    void loadJoinHideAndResume() { VH_RUN_CORO(loadJoinHideAndResumeBody()); }
    void deviceSwitchesUseTheCache() { VH_RUN_CORO(deviceSwitchesBody()); }
    void regionAndFailure() { VH_RUN_CORO(regionFailureAndLegacyBody()); }
    void playActions() { VH_RUN_CORO(playActionsBody()); }

private:
    QCoro::Task<> loadJoinHideAndResumeBody()
    {
        HomeRig rig;
        const bool ok1 = co_await rig.connect(kHostA, kSnA);
        VH_CO_VERIFY(ok1);
        const int before = summaryRequests(*m_a);
        HomeScreen *home = rig.open();
        VH_CO_VERIFY(home);
        const bool ok2 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok2);
        VH_CO_COMPARE(summaryRequests(*m_a), before + 1);
        // All ten records are held here; the limit of six belongs to the list made for display.
        VH_CO_COMPARE(home->recentRecords().size(), qsizetype(10));
        VH_CO_VERIFY(!home->favoriteAlbums().isEmpty());
        VH_CO_VERIFY(!home->favoriteArtists().isEmpty());
        VH_CO_COMPARE(home->shownSections(), (QList<HomeSectionId>{HomeSectionId::shortcuts, HomeSectionId::apps, HomeSectionId::recent,
                                                                  HomeSectionId::albums, HomeSectionId::artists}));
        const bool ok3 = co_await waitFor([&] { return home->section(HomeSectionId::recent)->findChild<HomeRecentMusicShelf *>() != nullptr; });
        VH_CO_VERIFY(ok3);
        const bool ok4 = co_await waitFor([&] { return home->libraryPreview().has_value(); });
        VH_CO_VERIFY(ok4);

        // Two quick pulls: one request, both wait for it.
        m_a->setFault(QStringLiteral("/music/home_summary"), [] {
            devicesim::Fault f = devicesim::Fault::delayedHead(400);
            f.remaining = 1;
            return f;
        }());
        const int pulls = summaryRequests(*m_a);
        // A QCoro task starts running when it is called, so both refreshes are under way before
        // the first co_await. The 400 ms delay keeps the first request open, and the second call
        // has to join it instead of sending its own.
        QCoro::Task<> first = home->refreshRecentPlayed();
        QCoro::Task<> second = home->refreshRecentPlayed(true);
        co_await std::move(first);
        co_await std::move(second);
        VH_CO_COMPARE(summaryRequests(*m_a), pulls + 1);

        // Hidden during a load: the request is cancelled and nothing starts while hidden.
        m_a->setFault(QStringLiteral("/music/home_summary"), [] {
            devicesim::Fault f = devicesim::Fault::delayedHead(1500);
            f.remaining = 1;
            return f;
        }());
        QCoro::Task<> slow = home->refreshRecentPlayed();
        // The page must not be hidden before the request has reached the simulator, or the test
        // would cover a load that never started instead of one cut off halfway.
        const bool ok5 = co_await waitFor([&] { return summaryRequests(*m_a) == pulls + 2; });
        VH_CO_VERIFY(ok5);
        // Hiding the page must raise the generation, which sets the cancelled load apart from
        // later ones.
        const int generation = home->requestGeneration();
        home->handleBecameHidden();
        VH_CO_VERIFY(!home->isRefreshRunning());
        VH_CO_VERIFY(home->requestGeneration() > generation);
        // The cancelled refresh must still come to an end; a task left hanging would block here.
        // The refresh after it is asked for while the page is hidden and has to return without a
        // request.
        co_await std::move(slow);
        co_await home->refreshRecentPlayed();
        VH_CO_COMPARE(summaryRequests(*m_a), pulls + 2);

        // Resuming while hidden does nothing; in front, a silent refresh follows the delay.
        rig.lifecycle.report(AppLifecycleState::hidden);
        rig.lifecycle.report(AppLifecycleState::resumed);
        // 400 ms is well past the resume delay of 150 ms set in initTestCase, so a refresh started
        // by mistake would already be in the count.
        co_await QCoro::sleepFor(400ms);
        VH_CO_COMPARE(summaryRequests(*m_a), pulls + 2);
        home->handleBecameVisible();
        const bool ok6 = co_await waitFor([&] { return summaryRequests(*m_a) == pulls + 3 && !home->isRefreshRunning(); });
        VH_CO_VERIFY(ok6);
        rig.lifecycle.report(AppLifecycleState::inactive);
        rig.lifecycle.report(AppLifecycleState::resumed);
        const bool ok7 = co_await waitFor([&] { return summaryRequests(*m_a) == pulls + 4 && !home->isRefreshRunning(); });
        VH_CO_VERIFY(ok7);
        VH_CO_VERIFY(!home->isRecentLoading());
    }

    QCoro::Task<> deviceSwitchesBody()
    {
        HomeRig rig;
        const bool ok8 = co_await rig.connect(kHostA, kSnA);
        VH_CO_VERIFY(ok8);
        HomeScreen *home = rig.open();
        VH_CO_VERIFY(home);
        const bool ok9 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok9);
        // Kept to recognise A's list later, after B's records have taken its place.
        const QString firstOfA = home->recentRecords().first().stableKey();

        // To B: no cache, so the lists empty and spinners show until B's summary comes.
        m_b->setFault(QStringLiteral("/music/home_summary"), [] {
            devicesim::Fault f = devicesim::Fault::delayedHead(600);
            f.remaining = 1;
            return f;
        }());
        bool sawSpinners = false;
        // The empty list with its spinner may come and go while connect() is still running, so the
        // state is sampled at each change of the provider. The check after connect() also accepts
        // a load that is still going on.
        QMetaObject::Connection watch = QObject::connect(rig.lib.mdns.get(), &MdnsDeviceProvider::changed, home, [&] {
            sawSpinners |= home->recentRecords().isEmpty() && home->isRecentLoading();
        });
        const bool ok10 = co_await rig.connect(kHostB, kSnB);
        VH_CO_VERIFY(ok10);
        // The lambda writes to a local variable, so it is disconnected as soon as the sampling is
        // over.
        QObject::disconnect(watch);
        VH_CO_VERIFY(sawSpinners || home->isRecentLoading());
        const bool ok11 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok11);
        // The cache key holds the SN in lower case, so kSnB is looked up as "home-sim-b".
        VH_CO_VERIFY(HomeScreen::hasCachedHomeSummary(QStringLiteral("sn:home-sim-b")));

        // Back to A, whose summary shows at once from the cache while the refresh runs.
        m_a->setFault(QStringLiteral("/music/home_summary"), [] {
            // A's answer is held back for 1500 ms, longer than the 1000 ms the check below waits
            // for records, so the cached list gets its chance to show first.
            devicesim::Fault f = devicesim::Fault::delayedHead(1500);
            f.remaining = 1;
            return f;
        }());
        const bool ok12 = co_await rig.connect(kHostA, kSnA);
        VH_CO_VERIFY(ok12);
        const bool ok13 = co_await waitFor([&] { return !home->recentRecords().isEmpty(); }, 1000);
        VH_CO_VERIFY(ok13);
        VH_CO_COMPARE(home->recentRecords().first().stableKey(), firstOfA);
        VH_CO_VERIFY(!home->isRecentLoading());
        const bool ok14 = co_await waitFor([&] { return !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok14);

        // The same SN at a new address: the running request is cancelled and the SN's cache applies.
        auto moved = startSim(kHostMoved, kSnA);
        moved->setFault(QStringLiteral("/music/home_summary"), [] {
            devicesim::Fault f = devicesim::Fault::delayedHead(800);
            f.remaining = 1;
            return f;
        }());
        const bool ok15 = co_await rig.connect(kHostMoved, kSnA);
        VH_CO_VERIFY(ok15);
        // There is no wait before this check: A's list must already be in place when connect()
        // returns, and without a spinner, although the new address has its answer delayed by 800
        // ms.
        VH_CO_COMPARE(home->recentRecords().first().stableKey(), firstOfA);
        VH_CO_VERIFY(!home->isRecentLoading());
        const bool ok16 = co_await waitFor([&] { return summaryRequests(*moved) == 1 && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok16);
        // Locals are destroyed in reverse order, so the moved simulator goes before the rig.
        // Disconnecting first keeps the rig from losing its device while still connected to it.
        co_await rig.lib.mdns->disconnectDevice();
        co_await QCoro::sleepFor(100ms);
    }

    QCoro::Task<> regionFailureAndLegacyBody()
    {
        // The history, apps and time zone are set before the rig connects, so the first load
        // already finds a device in Shanghai with records of mixed origin.
        m_a->libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 10, .mixedOrigins = true};
        nlohmann::ordered_json music = nlohmann::ordered_json::array();
        for (const char *name : {"Velmora Music", "Apple Music", "网易云音乐", "KUGOU HiFi"})
            music.push_back({{"app_name", name}, {"install", "true"}});
        m_a->storage().apps = {{"vlm_music_app", music}, {"stream_app", nlohmann::ordered_json::array()}};
        setTimeZone(*m_a, QStringLiteral("Shanghai"), QStringLiteral("Asia/Shanghai"));
        HomeRig rig;
        const bool ok17 = co_await rig.connect(kHostA, kSnA);
        VH_CO_VERIFY(ok17);
        HomeScreen *home = rig.open();
        VH_CO_VERIFY(home);
        const bool ok18 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok18);
        VH_CO_VERIFY(home->inChinaRegion());
        // Counts in the list made for display, not in the loaded records, because the region rule
        // is applied between the two.
        auto count = [&](RecentMusicOrigin origin) {
            int n = 0;
            for (const RecentPlayedRecord &r : home->recentForDisplay())
                n += RecentPlayedVisibilityFilter::originOf(r) == origin;
            return n;
        };
        VH_CO_VERIFY(count(RecentMusicOrigin::netease) + count(RecentMusicOrigin::kugou) > 0);

        // To Berlin: the records go at the next rebuild, and a silent refresh follows.
        const int before = summaryRequests(*m_a);
        setTimeZone(*m_a, QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin"));
        {
            QCoro::Task<> refreshing = rig.settings.refreshSettings();
            co_await std::move(refreshing);
        }
        VH_CO_VERIFY(!home->inChinaRegion());
        VH_CO_COMPARE(count(RecentMusicOrigin::netease) + count(RecentMusicOrigin::kugou), 0);
        const bool ok19 = co_await waitFor([&] { return summaryRequests(*m_a) > before && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok19);
        VH_CO_COMPARE(count(RecentMusicOrigin::netease) + count(RecentMusicOrigin::kugou), 0);

        // A failure without a cache shows the error card; Retry brings the shelf back.
        HomeScreen::clearHomeSummaryCache();
        co_await rig.lib.mdns->disconnectDevice();
        const bool ok20 = co_await waitFor([&] { return !rig.lib.mdns->isHttpMainPathUsable(); });
        VH_CO_VERIFY(ok20);
        // B has no summary call: whether its capabilities are in yet or not, every load ends on the
        // three-call path, so the one failing answer always meets the first load and never the retry.
        m_b->setFeatures({});
        m_b->setFault(QStringLiteral("/music/recently_played"), [] {
            devicesim::Fault f = devicesim::Fault::withStatus(500, R"({"code":500,"message":"boom"})");
            // Just one answer fails, so the retry meets a working call.
            f.remaining = 1;
            return f;
        }());
        const bool ok21 = co_await rig.connect(kHostB, kSnB);
        VH_CO_VERIFY(ok21);
        const bool ok22 = co_await waitFor([&] { return home->recentErrorText().has_value() && !home->isRefreshRunning(); }, 8000);
        VH_CO_VERIFY(ok22);
        QWidget *card = nullptr;
        const bool ok23 = co_await waitFor([&] {
            // The card is looked up inside the wait because the error text can be set before the
            // section has built its widget.
            return (card = home->section(HomeSectionId::recent)->findChild<QWidget *>(QStringLiteral("home-recent-error-card"))) != nullptr;
        });
        VH_CO_VERIFY(ok23);
        auto *retry = card->findChild<QAbstractButton *>(QStringLiteral("home-recent-retry"));
        VH_CO_VERIFY(retry);
        const qsizetype legacyCalls = m_b->requests(QStringLiteral("/music/recently_played")).size();
        retry->click();
        // A successful retry brings the shelf back, over the three-call path.
        const bool ok24 = co_await waitFor([&] { return !home->recentErrorText() && !home->recentRecords().isEmpty(); }, 10000);
        VH_CO_VERIFY(ok24);
        const bool ok25 = co_await waitFor([&] { return home->section(HomeSectionId::recent)->findChild<HomeRecentMusicShelf *>() != nullptr; });
        VH_CO_VERIFY(ok25);
        VH_CO_VERIFY(m_b->requests(QStringLiteral("/music/recently_played")).size() > legacyCalls);
        // Simulator B is shared by the class, so it gets its summary feature again before the test
        // ends.
        m_b->setFeatures({QStringLiteral("httpMusicHomeSummaryV1")});
        co_await rig.lib.mdns->disconnectDevice();
        co_await QCoro::sleepFor(100ms);
    }

    QCoro::Task<> playActionsBody()
    {
        HomeRig rig;
        const bool ok26 = co_await rig.connect(kHostA, kSnA);
        VH_CO_VERIFY(ok26);
        HomeScreen *home = rig.open();
        VH_CO_VERIFY(home);
        // The library preview is awaited too, since the play-all check below compares the playing
        // song with it.
        const bool ok27 = co_await waitFor([&] { return home->hasLoadedOnce() && !home->isRefreshRunning() && home->libraryPreview(); }, 8000);
        VH_CO_VERIFY(ok27);

        // A streaming record waits for the device's confirmation; a second tap supersedes it.
        const RecentPlayedRecord streaming = record(1, QStringLiteral("vlmmedia://com.velmora.vlmcloudmusic/netease/song/1"), QStringLiteral("Far"));
        const RecentPlayedRecord local = home->recentRecords().first();
        // The task runs up to its first suspension during the call, so the pending identity can be
        // checked at once, before the device has answered.
        QCoro::Task<> waiting = home->_playMusic(streaming);
        // The row shows its spinner while the device is asked.
        VH_CO_COMPARE(home->pendingPlayIdentity(), streaming.music.playbackIdentity());
        QCoro::Task<> second = home->_playMusic(local);
        VH_CO_COMPARE(home->pendingPlayIdentity(), local.music.playbackIdentity());
        co_await std::move(waiting);
        // The superseded call must not clear the mark of the newer one. When it ends, the pending
        // identity is either still that of the local song or empty because that play has finished
        // too.
        VH_CO_VERIFY(home->pendingPlayIdentity().isEmpty() || home->pendingPlayIdentity() == local.music.playbackIdentity());
        co_await std::move(second);
        VH_CO_VERIFY(home->pendingPlayIdentity().isEmpty());
        VH_CO_COMPARE(rig.lib.music.currentMusic()->playbackIdentity(), local.music.playbackIdentity());

        // Play all from the library card: busy until the command returns, then the song plays.
        QCoro::Task<> all = home->_playAllMusicLibrary();
        VH_CO_VERIFY(home->isPlayAllBusy());
        co_await std::move(all);
        VH_CO_VERIFY(!home->isPlayAllBusy());
        VH_CO_COMPARE(rig.lib.music.currentMusic()->path(), home->libraryPreview()->path());

        // A display choice goes to the player over HTTP and is confirmed.
        const qsizetype displays = m_a->requests(QStringLiteral("/player/display")).size();
        {
            QCoro::Task<> choosing = home->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::vuMeter);
            co_await std::move(choosing);
        }
        VH_CO_COMPARE(m_a->requests(QStringLiteral("/player/display")).size(), displays + 1);
        VH_CO_VERIFY(librarytest::toasts(rig.lib.window.get()).contains(S::of(home).deviceNowDisplaying(S::of(home).vuMeter())));

        // With only the WebSocket up the choice is passed on; without the HTTP main connection the
        // player is not asked and the page reports the failure.
        {
            QCoro::Task<bool> realtime = rig.lib.mdns->realtime().ensureRealtimeSession(QStringLiteral("home display test"));
            const bool up = co_await std::move(realtime);
            VH_CO_VERIFY(up);
        }
        const bool okWs = co_await waitFor([&] { return rig.lib.mdns->realtime().isWebSocketConnected(); }, 5000);
        VH_CO_VERIFY(okWs);
        // Drops the HTTP main connection in the provider's state while the socket stays open. The
        // next check makes sure of this mix, as the failure message below depends on it.
        rig.lib.mdns->setState(rig.lib.mdns->currentDevice(), false, false, false);
        VH_CO_VERIFY(rig.lib.mdns->realtime().isWebSocketConnected() && !rig.lib.mdns->isHttpMainPathUsable());
        {
            QCoro::Task<> choosing = home->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::lyrics);
            co_await std::move(choosing);
        }
        VH_CO_COMPARE(m_a->requests(QStringLiteral("/player/display")).size(), displays + 1);
        VH_CO_VERIFY(librarytest::toasts(rig.lib.window.get()).contains(S::of(home).operationFailedRetry()));
        // The failure must not be reported as a missing connection while the WebSocket is up; that
        // message belongs to the last case, where no link is left.
        VH_CO_VERIFY(!librarytest::toasts(rig.lib.window.get()).contains(S::of(home).deviceNotConnectedPleaseConnect()));

        // The display choice without any link reports the missing connection.
        co_await rig.lib.mdns->disconnectDevice();
        const bool ok29 = co_await waitFor([&] { return !rig.lib.mdns->isHttpMainPathUsable(); });
        VH_CO_VERIFY(ok29);
        co_await home->_handlePlayerDisplaySelection(DevicePlayerDisplayMode::spectrum);
        VH_CO_VERIFY(librarytest::toasts(rig.lib.window.get()).contains(S::of(home).deviceNotConnectedPleaseConnect()));
        // Disconnected: the library card loses its preview.
        VH_CO_VERIFY(!home->libraryPreview());
    }
};

VH_TEST_CLASS(HomeScreenTest)

#include "home_screen_test.moc"
