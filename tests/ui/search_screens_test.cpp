/*
 * Tests the search tab, the results screen with its rows and details sheet, and the queue builders
 * behind a tap. Text set in the keyword field passes the debounce to the engine, which asks the
 * simulated player and fills the tab models; the tests read both ends, the requests recorded and
 * the rows or view shown. Tests that need the player connect a Rig first, while painting and queue
 * building run without one. init() resets faults, requests and search settings but not the
 * declared features, which libraryPlay() restores itself.
 */
#include "search/streaming_loopback.h"
#include "library_test_support.h"

#include "core/database/database_helper.h"
#include "core/utils/local_track_path_utils.h"
#include "data/repositories/search_repository.h"
#include "screens/search/search_results_screen.h"
#include "screens/search/search_result_playback.h"
#include "screens/search/search_result_rows.h"
#include "screens/search/search_screen.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "providers/search_provider.h"

#include "sim_summary_routes.h"

#include <QtWidgets/QAbstractButton>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

const QString kSearchScreensHost = QStringLiteral("127.0.0.163");
const QString kSearchScreensSn = QStringLiteral("SEARCH-UI-1");
const QString kSingles = QStringLiteral("/search/music/single");
const QString kAlbums = QStringLiteral("/search/music/albums");

// Without a musicId the field stays unset, so code looking for an id has to find it in the path.
MusicModel song(const QString &name, const QString &path, const QString &musicId = QString())
{
    MusicModel::Builder b(name, path);
    b.set(MusicModel::Text::title, name);
    if (!musicId.isEmpty())
        b.set(MusicModel::Text::musicId, musicId);
    return b.build();
}

} // namespace

// The search tab and the results screen against the simulated player's search on loopback.
class SearchScreensTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Counts the recorded requests for a path; with an empty source they count whatever their
    // source is. The comparison adds 0 or 1 for a request.
    int count(const QString &path, const QString &source = QString()) const
    {
        int n = 0;
        for (const auto &r : m_sim->requests(path))
            n += source.isEmpty() || r.queryValue(QStringLiteral("source")) == source;
        return n;
    }

    struct Rig {
        LibraryRig base;
        SearchProvider engine;
        Rig()
        {
            AppScope::publish(base.window.get(), &engine);
        }
        // Destroys the window, and the screens in it, before the engine; the members' own order
        // would take the engine first.
        ~Rig() { base.window.reset(); }
        // With a keyword the screen starts its search by itself; with nullopt it stays idle until
        // text is set.
        SearchHistoryScreen *open(const std::optional<QString> &keyword)
        {
            // Library plays need the saved serial number of the player.
            PreferencesUtils::instance().saveDeviceSn(kSearchScreensSn);
            return base.push<SearchHistoryScreen>([keyword] { return new SearchHistoryScreen(keyword); });
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        vhtest::keepStreamingServicesOnLoopback();
        m_sim = startSim(kSearchScreensHost, 40, kSearchScreensSn);
        m_sim->http().clearRequests();
    }
    void cleanupTestCase() { m_sim.reset(); }
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        // Takes back the endless walk and the failing source that a test may have set.
        m_sim->search() = devicesim::SimSearch();
    }

    // A burst of keys gives one search 400 ms after the last; typing then erasing gives none.
    void typingIsDebounced() { VH_RUN_CORO(typingIsDebouncedBody()); }
    QCoro::Task<> typingIsDebouncedBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.base.connect(kSearchScreensHost, kSearchScreensSn));
        SearchHistoryScreen *screen = rig.open(std::nullopt);
        VH_CO_VERIFY(screen);
        // The five changes follow without a return to the event loop, so the pause can't run out
        // between them and just the last text is searched.
        for (const char *text : {"A", "Al", "Alb", "Albu", " Album 1 "})
            screen->keywordField()->setText(QString::fromLatin1(text));
        // Waits for at least one request rather than exactly one, so that a surplus search is
        // caught by the comparison below.
        VH_CO_VERIFY(co_await waitFor([&] { return count(kSingles, QStringLiteral("local")) >= 1; }));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.engine.isRemoteSearching(); }));
        VH_CO_COMPARE(count(kSingles, QStringLiteral("local")), 1);
        // The request carries the trimmed keyword, while the screen keeps the text as typed,
        // spaces included.
        VH_CO_COMPARE(m_sim->requests(kSingles).first().queryValue(QStringLiteral("keyword")), QStringLiteral("Album 1"));
        VH_CO_COMPARE(screen->currentKeyword(), QStringLiteral(" Album 1 "));
        VH_CO_COMPARE(screen->tabBody(0), SearchHistoryScreen::TabBody::results);

        // Erasing clears at once; typing and erasing within the pause sends nothing.
        m_sim->http().clearRequests();
        screen->keywordField()->setText(QString());
        // Checked without a wait: the results must be gone when setText() returns, not after the
        // pause.
        VH_CO_VERIFY(!rig.engine.hasResults());
        VH_CO_COMPARE(screen->tabBody(0), SearchHistoryScreen::TabBody::empty);
        screen->keywordField()->setText(QStringLiteral("zz"));
        screen->keywordField()->setText(QString());
        // Twice the pause, 800 ms at 400, so a search that was wrongly left pending would have
        // gone out by now.
        co_await QCoro::sleepFor(std::chrono::milliseconds(2 * SearchHistoryScreen::kDebounceMs));
        VH_CO_COMPARE(count(kSingles), 0);
    }

    // A long album walk fills the albums tab page by page: the first page shows while the walk
    // goes on, later pages are added after the rows already there (no rebuild of the list), and
    // the walk's end leaves the rows as they are.
    void albumsTabGrowsByPages() { vhtest::runCoro([this] { return albumsTabGrowsByPagesBody(); }, 30000); }
    QCoro::Task<> albumsTabGrowsByPagesBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.base.connect(kSearchScreensHost, kSearchScreensSn));
        SearchHistoryScreen *screen = rig.open(std::nullopt);
        VH_CO_VERIFY(screen);
        // The albums tab must be current before the text is set, since the screen searches for the
        // tab it shows.
        screen->setCurrentTab(1);
        m_sim->search().endless = true;
        m_sim->search().pageItemsEndless = 5;
        SearchResultModel *model = screen->tabModel(1);
        int resets = 0;
        int inserts = 0;
        bool shownWhileWalking = false;
        // Resets mean a rebuilt list and inserts mean added rows; counting both tells the two ways
        // of filling the tab apart.
        connect(model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        connect(model, &QAbstractItemModel::rowsInserted, this, [&] { ++inserts; });
        // Looked at on each change, because the final state can't tell whether rows were visible
        // during the walk. Once true, the flag stays true.
        connect(&rig.engine, &SearchProvider::changed, this, [&] {
            shownWhileWalking = shownWhileWalking
                || (rig.engine.isSearchingAlbums() && screen->tabBody(1) == SearchHistoryScreen::TabBody::results);
        });
        screen->keywordField()->setText(QStringLiteral("walk"));
        VH_CO_VERIFY(co_await waitFor([&] { return count(kAlbums) >= 1; }));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.engine.isRemoteSearching(); }, 20000));
        // One group header and 500 albums, which at five to a page are 100 pages.
        VH_CO_COMPARE(model->rowCount(), 501);
        // Row 0 is the header and rows 1 to 5 are the first page, so row 6 is the first album of
        // the second page.
        VH_CO_COMPARE(model->rowAt(6)->title, QStringLiteral("hit 300"));
        VH_CO_VERIFY(shownWhileWalking);
        // Half the number of pages is enough, which leaves room for pages that arrive together and
        // are added in one step.
        VH_CO_VERIFY2(inserts >= 50, qPrintable(QString::number(inserts)));
        // The first page builds the list; the keyword's own changes may clear it before.
        VH_CO_VERIFY2(resets <= 3, qPrintable(QString::number(resets)));
    }

    // A result's title and subtitle start where the language reads from: the right in a
    // right-to-left language, where the view's painter would turn a plain right alignment back
    // to the left.
    void rowTextFollowsDirection_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void rowTextFollowsDirection()
    {
        QFETCH(Qt::LayoutDirection, direction);
        SearchResultModel model;
        SearchResultRow row;
        row.kind = SearchResultRow::Kind::album;
        row.source = SearchResultSource::apple;
        row.title = QStringLiteral("AB");
        row.subtitle = QStringLiteral("CD");
        model.setRows({row});
        // Created without a parent, so the unique_ptr is the sole owner.
        std::unique_ptr<TrackRowDelegate> delegate(searchResultDelegate(&model, nullptr));
        QListView view;
        view.setLayoutDirection(direction);
        const QRect rect(0, 0, 400, search_result_rows::kRowHeight);
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        // On a transparent image a pixel with some alpha is one the delegate painted.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            // A view hands its direction to both the painter and the option; drawn without a view,
            // the row needs both set here.
            painter.setLayoutDirection(direction);
            QStyleOptionViewItem option;
            option.rect = rect;
            option.direction = direction;
            option.widget = &view;
            delegate->paint(&painter, option, model.index(0));
        }
        // The text column lies between the chevron and the cover, whichever side each is on.
        int leftmost = rect.width();
        int rightmost = -1;
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 60; x < rect.width() - 60; ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        // Needed for the left-to-right case: with no text at all rightmost would be -1 and pass
        // the check for the left half.
        QVERIFY(rightmost >= 0);
        // Half of the 400 pixels is 200. The two-letter texts are short enough to fit in one half,
        // so the half they lie in shows their alignment.
        if (direction == Qt::RightToLeft)
            QVERIFY2(leftmost > rect.width() / 2, qPrintable(QString::number(leftmost)));
        else
            QVERIFY2(rightmost < rect.width() / 2, qPrintable(QString::number(rightmost)));
    }

    // The results' own details sheet: titled "Song Details" with a close button, no cover, minutes
    // without a leading zero, a zero duration left out, the format upper-cased and the fallbacks of
    // a song without artist or album; a playlist's sheet is titled "Song information".
    void detailSheets() { VH_RUN_CORO(detailSheetsBody()); }
    QCoro::Task<> detailSheetsBody()
    {
        using Row = QPair<QString, QString>;
        using Sheet = MusicDetailBottomSheet;
        MusicModel::Builder full(QStringLiteral("name"), QStringLiteral("/music/a.flac"));
        full.set(MusicModel::Text::title, QStringLiteral("Blue"));
        full.set(MusicModel::Text::artist, QStringLiteral("Mira"));
        full.set(MusicModel::Text::album, QStringLiteral("Sea"));
        full.set(MusicModel::Text::format, QStringLiteral("flac"));
        // Durations are in milliseconds: 65000 is 65 seconds, shown as "1:05".
        full.set(MusicModel::Int::duration, 65000);
        MusicModel::Builder bare(QStringLiteral("Bare"), QStringLiteral("/music/b.mp3"));
        // Album is set to an empty text and artist is not set at all; both must end in the
        // fallback names.
        bare.set(MusicModel::Text::album, QString());
        bare.set(MusicModel::Int::duration, 0);
        MusicModel::Builder longOne(QStringLiteral("Long"), QStringLiteral("/music/c.wav"));
        longOne.set(MusicModel::Int::duration, 3725000);
        QWidget context;
        VH_CO_COMPARE(Sheet::rowsFor(&context, full.build(), Sheet::Variant::searchResult),
                      (QList<Row>{{QStringLiteral("Title"), QStringLiteral("Blue")},
                                  {QStringLiteral("Artist"), QStringLiteral("Mira")},
                                  {QStringLiteral("Album"), QStringLiteral("Sea")},
                                  {QStringLiteral("Format"), QStringLiteral("FLAC")},
                                  {QStringLiteral("Duration"), QStringLiteral("1:05")},
                                  {QStringLiteral("Path"), QStringLiteral("/music/a.flac")}}));
        // The title falls back to the name. The format row is missing although the path ends in
        // .mp3, so the format is not derived from the path.
        VH_CO_COMPARE(Sheet::rowsFor(&context, bare.build(), Sheet::Variant::searchResult),
                      (QList<Row>{{QStringLiteral("Title"), QStringLiteral("Bare")},
                                  {QStringLiteral("Artist"), QStringLiteral("Unknown Artist")},
                                  {QStringLiteral("Album"), QStringLiteral("Unknown Album")},
                                  {QStringLiteral("Path"), QStringLiteral("/music/b.mp3")}}));
        // 3725 seconds are 62 minutes and 5 seconds, as minutes are not turned into hours. Without
        // a format row the duration moves up to index 3.
        VH_CO_COMPARE(Sheet::rowsFor(&context, longOne.build(), Sheet::Variant::searchResult).at(3).second, QStringLiteral("62:05"));

        // No connection is made here: the sheet needs nothing but the song it is given.
        Rig rig;
        SearchHistoryScreen *screen = rig.open(std::nullopt);
        VH_CO_VERIFY(screen);
        screen->_onOptionSelected(QStringLiteral("show_details"), full.build());
        Sheet *sheet = nullptr;
        // The sheet opens inside the window, so it is looked up there until it appears, and the
        // pointer is kept for the checks below.
        VH_CO_VERIFY(co_await waitFor([&] { return (sheet = rig.base.window->findChild<Sheet *>()) != nullptr; }));
        auto *title = sheet->findChild<QLabel *>(QStringLiteral("musicDetailTitle"));
        VH_CO_VERIFY(title);
        VH_CO_COMPARE(title->text(), QStringLiteral("Song Details"));
        VH_CO_VERIFY(!sheet->findChild<SharedMusicCoverWidget *>());
        auto *close = sheet->findChild<QAbstractButton *>(QStringLiteral("musicDetailClose"));
        VH_CO_VERIFY(close);
        close->click();
        // Waits for the sheet to leave the window, since it need not be gone when click() returns.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.base.window->findChild<Sheet *>(); }));

        // Its title is set by the constructor, so this sheet is checked without being shown.
        Sheet playlistSheet(full.build(), Sheet::Variant::playlist);
        auto *playlistTitle = playlistSheet.findChild<QLabel *>(QStringLiteral("musicDetailTitle"));
        VH_CO_VERIFY(playlistTitle);
        VH_CO_COMPARE(playlistTitle->text(), QStringLiteral("Song information"));
    }

    // Groups in their order, a tab switch served from what the engine holds, and the error view
    // of a failed library search while Spotify still answers.
    void groupsTabsAndError() { vhtest::runCoro([this] { return groupsTabsAndErrorBody(); }, 20000); }
    QCoro::Task<> groupsTabsAndErrorBody()
    {
        Rig rig;
        VH_CO_VERIFY(co_await rig.base.connect(kSearchScreensHost, kSearchScreensSn));
        SearchHistoryScreen *screen = rig.open(QStringLiteral("*"));
        VH_CO_VERIFY(screen);
        // The engine is idle before its search begins too, so idleness counts here together with
        // the recorded Spotify request.
        VH_CO_VERIFY(co_await waitFor([&] { return count(kSingles, QStringLiteral("spotify")) == 1 && !rig.engine.isRemoteSearching(); }));
        const S &s = S::of(screen);
        VH_CO_COMPARE(screen->tabModel(0)->groupTitles(), (QStringList{s.localMusic(), QStringLiteral("Spotify")}));
        // With the songs tab current no album request goes out; the albums are asked for when
        // their tab is opened.
        VH_CO_COMPARE(count(kAlbums), 0);
        screen->setCurrentTab(1);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->tabBody(1) == SearchHistoryScreen::TabBody::results; }));
        VH_CO_COMPARE(screen->tabModel(1)->groupTitles(), QStringList{s.localAlbums()});
        // Goes away and back with the same keyword. The counts below must stay at one, so the
        // return is served from the albums the engine already holds.
        screen->setCurrentTab(0);
        screen->setCurrentTab(1);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.engine.isRemoteSearching(); }));
        VH_CO_COMPARE(count(kAlbums), 1);
        VH_CO_COMPARE(count(kSingles, QStringLiteral("local")), 1);

        // A library failure: the error view with Retry, Spotify's songs still asked for.
        m_sim->search().failingSource = QStringLiteral("local");
        screen->setCurrentTab(0);
        screen->keywordField()->setText(QStringLiteral("Album"));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->tabBody(0) == SearchHistoryScreen::TabBody::error; }));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.engine.spotifySingles().isEmpty(); }));
        // The error view is found by its object name and the Retry button as the button inside it.
        auto *retry = screen->findChild<QWidget *>(QStringLiteral("searchResultsError"));
        VH_CO_VERIFY(retry);
        // Lifted before the click; otherwise the retry would fail again and the error view would
        // stay.
        m_sim->search().failingSource.clear();
        auto *button = retry->findChild<QAbstractButton *>();
        VH_CO_VERIFY(button);
        button->click();
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.engine.librarySingles().isEmpty() && !rig.engine.isRemoteSearching(); }));
        VH_CO_COMPARE(screen->tabBody(0), SearchHistoryScreen::TabBody::results);
    }

    // A library song replaces the player's queue with the library results, starting at the
    // tapped one, on a player that declares the whole-queue replace; without it the song is
    // added on its own and played; an older service without the path answers 404 and takes
    // the same fallback.
    void libraryPlay_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<bool>("oldService");
        QTest::newRow("replace") << true << false;
        QTest::newRow("not declared") << false << false;
        QTest::newRow("old service") << true << true;
    }
    void libraryPlay() { vhtest::runCoro([this] { return libraryPlayBody(); }, 20000); }
    QCoro::Task<> libraryPlayBody()
    {
        QFETCH(bool, declared);
        QFETCH(bool, oldService);
        const QStringList before = m_sim->config().features;
        // Declared before the rig connects, so the feature is in place from the player's first
        // answer on.
        if (declared)
            m_sim->setFeatures(before + QStringList{QStringLiteral("localPlaylistReplaceV1")});
        // Only the replace path answers 404; the commands of the fallback still work.
        if (oldService)
            m_sim->http().setFault(QStringLiteral("/music/list/replace/local"), devicesim::Fault::withStatus(404, R"({"code":404})"));
        Rig rig;
        const bool connected = co_await rig.base.connect(kSearchScreensHost, kSearchScreensSn);
        VH_CO_VERIFY(connected);
        SearchHistoryScreen *screen = rig.open(QStringLiteral("Album"));
        VH_CO_VERIFY(screen);
        // Three results are the least that will do, because the song at index 2 is tapped.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.engine.librarySingles().size() >= 3 && !rig.engine.isRemoteSearching(); }, 10000));
        const QList<MusicModel> results = rig.engine.librarySingles();
        m_sim->http().clearRequests();
        screen->_playSong(results.at(2));
        // Both ways end in a command whose action starts with "play", so this wait serves the
        // three data rows.
        VH_CO_VERIFY(co_await waitFor([&] {
            for (const auto &r : m_sim->requests(QStringLiteral("/music/command")))
                if (r.queryValue(QStringLiteral("action")).startsWith(QStringLiteral("play")))
                    return true;
            return false;
        }, 8000));
        const auto replaces = m_sim->requests(QStringLiteral("/music/list/replace/local"));
        // Restored ahead of the comparisons, as a failing one ends the body and would leave the
        // feature declared for the next row.
        m_sim->setFeatures(before);
        // The old service gets one request as well: the replace is tried, answered with 404, and
        // the fallback follows.
        VH_CO_COMPARE(int(replaces.size()), declared ? 1 : 0);
        if (declared && !oldService) {
            // The tapped song's zero-based place in the results, which are sent whole and in their
            // order.
            VH_CO_COMPARE(replaces.first().queryValue(QStringLiteral("currentIndex")), QStringLiteral("2"));
            const auto tracks = nlohmann::ordered_json::parse(replaces.first().queryValue(QStringLiteral("tracks")).toStdString());
            VH_CO_COMPARE(int(tracks.size()), int(results.size()));
            // Tracks are sent with the path stripped of its track suffix, so the expected paths
            // are stripped the same way.
            for (int i = 0; i < results.size(); ++i)
                VH_CO_COMPARE(QString::fromStdString(tracks[size_t(i)].value("musicPath", std::string())),
                              LocalTrackPathUtils::stripTrackSuffix(results.at(i).path()));
        } else {
            // In the fallback the tapped song's own path, suffix included, must appear in one of
            // the commands.
            bool added = false;
            for (const auto &r : m_sim->requests(QStringLiteral("/music/command")))
                added = added || r.queryValue(QStringLiteral("song_path")) == results.at(2).path();
            VH_CO_VERIFY(added);
        }
        // Holds for the fallback too: a 404 from the replace path is handled without telling the
        // user.
        VH_CO_VERIFY(!toasts(rig.base.window.get()).contains(QStringLiteral("Couldn't replace the local play queue")));
    }

    // The queues of a tap: in order, each song once, no empty paths; the legacy NetEase turn.
    void playbackQueues()
    {
        using namespace SearchResultPlayback;
        // "b" has a blank path and "a again" repeats the path of "a", which leaves "a" and "c".
        const QList<MusicModel> library{song("a", "/a.flac"), song("b", " "), song("a again", "/a.flac"), song("c", "/c.flac")};
        const QList<MusicModel> local = _buildLocalSearchQueue(library);
        QCOMPARE(local.size(), 2);
        QCOMPARE(local.at(1).path(), QStringLiteral("/c.flac"));

        // k1 has its id after the prefix, with spaces to trim, and k2 in the songId parameter. k3
        // gives 11 through its musicId and is dropped as a repeat of k1; k4 has no id and is
        // dropped too.
        const QList<MusicModel> kugou{song("k1", "external_com.velmora.kugouhifi: 11 "), song("k2", "kugouhifi://play?songId=22"),
                                      song("k3", "/x", "11"), song("k4", "kugouhifi://play")};
        const QList<KugouDeviceTrack> tracks = _buildKugouHifiSearchQueue(kugou);
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks.at(0).id, QStringLiteral("11"));
        QCOMPARE(tracks.at(1).id, QStringLiteral("22"));
        QCOMPARE(tracks.at(0).artist, QStringLiteral("未知艺术家"));
        QCOMPARE(tracks.at(0).album, QStringLiteral("未知专辑"));

        // The paths are empty, so the musicId decides which songs are the same: 7, 8, 7 leaves two
        // cards.
        const QList<NetEaseCard> cards = _buildNeteaseSearchQueue({song("n1", "", "7"), song("n2", "", "8"), song("n3", "", "7")});
        QCOMPARE(cards.size(), 2);
        // The turn moves the start index to the front and appends what came before it: from index
        // 2, 3 and 4 lead and 1 and 2 follow.
        const QList<int> turned = rotateSearchQueueForLegacyPlayback(QList<int>{1, 2, 3, 4}, 2);
        QCOMPARE(turned, (QList<int>{3, 4, 1, 2}));
        QCOMPARE(rotateSearchQueueForLegacyPlayback(QList<int>{1, 2}, 0), (QList<int>{1, 2}));
        // An index past the end leaves the queue as it is.
        QCOMPARE(rotateSearchQueueForLegacyPlayback(QList<int>{1, 2}, 5), (QList<int>{1, 2}));

        // The i= parameter wins over the last path segment, which would give 1; without the
        // parameter that segment is taken, as with 456 below.
        QCOMPARE(_resolveAppleMusicSongId(song("x", "https://music.example/album/1?i=123")), QStringLiteral("123"));
        QCOMPARE(_resolveAppleMusicSongId(song("x", "https://music.example/song/456")), QStringLiteral("456"));
        // A path in the applemusic: form is no web address, so there is no target URL and the
        // result is empty.
        QCOMPARE(_resolveAppleMusicTargetUrl(song("x", "applemusic:song:9")), QString());
    }

    // The search tab: submit trims and opens the results, which record the query; coming back
    // lists it; deleting an entry empties the list again.
    void searchTabHistory() { vhtest::runCoro([this] { return searchTabHistoryBody(); }, 20000); }
    QCoro::Task<> searchTabHistoryBody()
    {
        // An in-memory database that starts empty. It and the repository are declared before the
        // rig, so they outlive the tab that holds a pointer to the repository.
        DatabaseHelper db(QStringLiteral(":memory:"));
        SearchHistoryRepository history(&db);
        Rig rig;
        VH_CO_VERIFY(co_await rig.base.connect(kSearchScreensHost, kSearchScreensSn));
        auto *tab = rig.base.push<SearchScreen>([&history] { return new SearchScreen(&history); });
        VH_CO_VERIFY(tab);
        VH_CO_VERIFY(co_await waitFor([&] { return !tab->isLoading(); }));
        VH_CO_VERIFY(tab->showsEmptyView());
        tab->_enterSearchMode();
        VH_CO_VERIFY(tab->isSearchMode());
        tab->field()->setText(QStringLiteral("   "));
        QTest::keyClick(tab->field(), Qt::Key_Return);
        // Blank text is not submitted, so the tab stays in search mode.
        VH_CO_VERIFY(tab->isSearchMode());
        tab->field()->setText(QStringLiteral("  Album 2 "));
        QTest::keyClick(tab->field(), Qt::Key_Return);
        VH_CO_VERIFY(!tab->isSearchMode());
        // The submitted text moves to the results screen, and the tab's own field is left empty
        // for the next search.
        VH_CO_VERIFY(tab->field()->text().isEmpty());
        VH_CO_VERIFY(co_await waitFor([&] { return qobject_cast<SearchHistoryScreen *>(rig.base.root->currentRoute()->page()); }));
        auto *results = qobject_cast<SearchHistoryScreen *>(rig.base.root->currentRoute()->page());
        VH_CO_COMPARE(results->keywordField()->text(), QStringLiteral("Album 2"));
        // The query is compared as well, because an engine that has not started yet is idle too.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.engine.isRemoteSearching() && rig.engine.searchQuery() == QStringLiteral("Album 2"); }));
        // The engine of this window records into the shared store; write the entry the tab reads.
        co_await history.addSearchHistory(QStringLiteral("Album 2"));
        // The pop waits for the push animation to finish, so it acts on a route that has settled.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.base.root->isTransitionRunning(); }));
        rig.base.root->maybePop();
        // The entry was added while the results covered the tab, so the row shows that the tab
        // reads its history again on return.
        VH_CO_VERIFY(co_await waitFor([&] { return tab->historyModel()->rowCount() == 1; }));
        VH_CO_VERIFY(!tab->showsEmptyView());
        // Awaited to its end, so the empty view can be checked without a further wait.
        co_await tab->_deleteSearchHistory(QStringLiteral("Album 2"));
        VH_CO_VERIFY(tab->showsEmptyView());
    }
};

VH_TEST_CLASS(SearchScreensTest)
#include "search_screens_test.moc"
