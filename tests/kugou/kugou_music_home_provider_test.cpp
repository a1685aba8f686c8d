/*
 * Drives KugouMusicHomeProvider against a scripted catalogue, so that what the provider shows can
 * be checked without a network. The first tests call its static mapping and text helpers directly,
 * and the later ones run as coroutines through VH_RUN_CORO. Each coroutine test builds a Fixture,
 * writes the answers into the catalogue's fields, awaits provider calls, then reads the provider's
 * public state and the catalogue's request logs. An answer has to be in place before the load that
 * reads it starts. Short sleeps in the fake keep requests and auth restores open long enough to
 * overlap.
 */
#include "data/services/api_errors.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>

#include <chrono>

namespace {

using Filters = KugouFeaturedAlbumFilters;

// A catalogue that answers from the test's script, with an optional delay per curated page.
class ScriptedCatalogue : public KugouMusicHomeService {
public:
    KugouHomeRecommendPayload home;
    std::optional<QString> homeFailure;
    QHash<QString, QList<KugouPlaylistSong>> previews;
    QStringList failingPreviews;
    QStringList previewRequests;
    // Sent with every curated page. The paging test uses 0 for a service that gives no total,
    // which leaves the page size as the sign of the end.
    qint64 featuredTotal = 0;
    int featuredPageSize = 20;
    // Delay of a curated page by the filter's first tag id.
    QHash<QString, int> featuredDelayMs;
    // Filters whose first tag id fails.
    QStringList featuredFailingTags;
    QList<std::pair<int, Filters>> featuredRequests;

    QCoro::Task<KugouHomeRecommendPayload> _fetchHomeRecommend() override
    {
        // The co_return below makes this function a coroutine, so the exception is kept in the
        // task and reaches the provider at its co_await, as a failed request would.
        if (homeFailure)
            throw HttpException(*homeFailure);
        co_return home;
    }
    QCoro::Task<QList<KugouPlaylistSong>> _fetchPlaylistSongsPreview(QString id, int size, int, int) override
    {
        // Logged as "id:size" before the delay, so the log keeps the order of the calls and also
        // holds requests that fail later.
        previewRequests.append(id + QLatin1Char(':') + QString::number(size));
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failingPreviews.contains(id))
            throw HttpException(QStringLiteral("预览失败"));
        co_return previews.value(id);
    }
    QCoro::Task<QList<KugouCategory>> _fetchCategoryList() override
    {
        // The first category has no name on purpose: the auth test expects the provider to put a
        // default title in its place.
        co_return QList<KugouCategory>{{QStringLiteral("1"), QString(), QString()}, {QStringLiteral("2"), QStringLiteral("流行"), QString()}};
    }
    QCoro::Task<KugouFeaturedAlbumPayload> _fetchFeaturedAlbums(int page, Filters filters) override
    {
        // Logged before the delay and the failure, so a request that is slow or fails still counts
        // in the tests.
        featuredRequests.append({page, filters});
        // Both steps tolerate absence: no filters, or a first filter without ids, give an empty
        // tag, which by default has no delay and no failure.
        const QString tag = filters.isEmpty() ? QString() : filters.first().second.value(0);
        if (int delay = featuredDelayMs.value(tag))
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        if (featuredFailingTags.contains(tag))
            throw HttpException(QStringLiteral("网络不可用"));
        KugouFeaturedAlbumPayload payload;
        payload.total = featuredTotal;
        // Every page is full, even past the total: with a total of 45 and pages of 20, three pages
        // give 60 albums.
        for (int i = 0; i < featuredPageSize; ++i) {
            KugouFeaturedAlbum album;
            // The id names its origin: a page loaded for tag "new" holds ids that start with
            // "new-", which lets the overlap test tell whose reply is on screen.
            album.albumId = QStringLiteral("%1-%2-%3").arg(tag).arg(page).arg(i);
            album.albumName = album.albumId;
            payload.albums.append(album);
        }
        co_return payload;
    }
    QCoro::Task<QList<KugouFeaturedAlbumTagGroup>> _fetchFeaturedAlbumTagGroups() override
    {
        co_return QList<KugouFeaturedAlbumTagGroup>{};
    }
};

KugouHomePlaylist playlist(int n)
{
    return KugouHomePlaylist{QStringLiteral("pl%1").arg(n), QStringLiteral("Playlist %1").arg(n), QString(), QString()};
}

KugouPlaylistSong song(const QString &name)
{
    KugouPlaylistSong s;
    // A song without a name still gets an id, so a test that sees it dropped knows the name was
    // the cause.
    s.songId = name.isEmpty() ? QStringLiteral("x") : name;
    s.songName = name;
    return s;
}

// The provider owns the catalogue through the unique_ptr, and the raw pointer is kept only to
// script it and read its logs. It is declared first because the provider's initializer uses it.
// The restore callback captures this, so a Fixture must stay where it was built.
struct Fixture {
    ScriptedCatalogue *catalogue = new ScriptedCatalogue;
    int restores = 0;
    QList<bool> restoreKinds;
    KugouMusicHomeProvider provider{std::unique_ptr<KugouMusicHomeService>(catalogue), nullptr};
    Fixture()
    {
        provider.setAuthRestore([this](bool syncDevice) -> QCoro::Task<> {
            // Counted before the sleep, so the numbers tell how many restores began, and with
            // which kind, even while one is still running.
            ++restores;
            restoreKinds.append(syncDevice);
            // Holds the restore open for 10 ms, so that loads started one after another find it
            // still pending.
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        });
    }
};

} // namespace

class KugouMusicHomeProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void artLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("two words") << "Blue Sky" << "BS";
        QTest::newRow("four han") << "夜的钢琴" << "夜的钢琴";
        // A single Latin word is cut to six letters and put in upper case, while the four Han
        // characters above stay whole.
        QTest::newRow("eight letters") << "symphony" << "SYMPHO";
        QTest::newRow("dashes only") << "---" << "---";
        QTest::newRow("empty") << "" << "HiFi";
        // Underscore and slash split words as a space does. Of the three words rock, and, roll,
        // the first two give the initials R and A.
        QTest::newRow("separators") << "rock_and/roll" << "RA";
    }
    void artLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(KugouMusicHomeProvider::_buildArtLabel(text), label);
    }

    void chipsAndErrors()
    {
        // The quality "hires" gives the first chip. The tags "flac" and "FLAC" both mean 无损 and
        // fold into one chip, and "dolby" adds none here.
        QCOMPARE(KugouMusicHomeProvider::_buildAlbumChips(QStringLiteral("hires"), {QStringLiteral("flac"), QStringLiteral("FLAC"), QStringLiteral("dolby")}),
                 QStringList({QStringLiteral("Hi-Res"), QStringLiteral("无损")}));
        QCOMPARE(KugouMusicHomeProvider::_normalizeErrorMessage(ServiceFailure::of(std::make_exception_ptr(HttpException(QStringLiteral("推荐页数据加载失败")))), QStringLiteral("推荐页接口加载失败")),
                 QStringLiteral("推荐页接口加载失败：推荐页数据加载失败"));
        // A message of blanks counts as no message, so the prefix stands alone without the
        // full-width colon.
        QCOMPARE(KugouMusicHomeProvider::_normalizeErrorMessage(ServiceFailure::of(std::make_exception_ptr(HttpException(QStringLiteral("  ")))), QStringLiteral("分类曲库加载失败")),
                 QStringLiteral("分类曲库加载失败"));
    }

    // Type 4 carries its id as an album and type 3 as a playlist; types 5 and 7 fill neither
    // field. An intro takes the place of the subtitle that goes with the type.
    void editorsPicks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("intro");
        QTest::addColumn<bool>("albumId");
        QTest::addColumn<bool>("playlistId");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("album") << 4 << "intro" << true << false << "intro";
        QTest::newRow("playlist") << 3 << "" << false << true << "推荐歌单";
        QTest::newRow("singer") << 5 << "" << false << false << "推荐歌手";
        QTest::newRow("other") << 7 << "" << false << false << "KUGOU HiFi 推荐";
    }
    void editorsPicks()
    {
        QFETCH(int, type);
        QFETCH(QString, intro);
        QFETCH(bool, albumId);
        QFETCH(bool, playlistId);
        QFETCH(QString, subtitle);
        const KugouCollectionItem item =
            KugouMusicHomeProvider::_mapEditorsPick(KugouHomeEditorPick{QStringLiteral("Pick"), QString(), intro, QStringLiteral("r9"), type}, 0);
        QCOMPARE(item.albumId.has_value(), albumId);
        QCOMPARE(item.playlistId.has_value(), playlistId);
        // Guarded because reading an empty optional is undefined; the rows for the other types
        // have no album id to compare.
        if (albumId)
            QCOMPARE(*item.albumId, QStringLiteral("r9"));
        if (playlistId)
            QCOMPARE(*item.playlistId, QStringLiteral("r9"));
        QCOMPARE(item.subtitle, subtitle);
        QCOMPARE(item.startColor, 0xFF7C654Bu);  // editors' picks start at palette 5
    }

    // QtTest runs private slots that return void and take no arguments. The Body coroutine returns
    // a task, so it is not taken for a test itself and needs this wrapper.
    void recommendThreePlaylists() { VH_RUN_CORO(recommendThreePlaylistsBody()); }
    QCoro::Task<> recommendThreePlaylistsBody()
    {
        Fixture f;
        f.catalogue->home.playlists = {playlist(1), playlist(2), playlist(3)};
        co_await f.provider.loadHomeRecommend();
        VH_CO_COMPARE(f.provider.recommendPlaylists.size(), 3);
        VH_CO_VERIFY(f.provider.playlistShowcases.isEmpty());
        // The first three playlists fill the recommend row, so none is left to become a showcase
        // and no preview is requested.
        VH_CO_VERIFY(f.catalogue->previewRequests.isEmpty());
        VH_CO_VERIFY(f.provider.homeLoaded);
        // Loaded once: a second call without force sends nothing.
        f.catalogue->home.playlists.clear();
        co_await f.provider.loadHomeRecommend();
        // The catalogue was emptied just before, so a repeated request would have brought this
        // down to 0.
        VH_CO_COMPARE(f.provider.recommendPlaylists.size(), 3);
    }

    void recommendShowcases() { VH_RUN_CORO(recommendShowcasesBody()); }
    QCoro::Task<> recommendShowcasesBody()
    {
        Fixture f;
        // Playlists 1 to 3 go to the recommend row, and 4 to 6 become showcases with one preview
        // request each.
        f.catalogue->home.playlists = {playlist(1), playlist(2), playlist(3), playlist(4), playlist(5), playlist(6)};
        // Eight songs, two of them with an empty or blank name. Six remain, and the showcase keeps
        // the first five, so "f" is left out.
        f.catalogue->previews.insert(QStringLiteral("pl4"), {song(QStringLiteral("a")), song(QString()), song(QStringLiteral("b")),
                                                             song(QStringLiteral("  ")), song(QStringLiteral("c")), song(QStringLiteral("d")),
                                                             song(QStringLiteral("e")), song(QStringLiteral("f"))});
        f.catalogue->previews.insert(QStringLiteral("pl5"), {song(QStringLiteral("z"))});
        f.catalogue->failingPreviews = {QStringLiteral("pl6")};
        co_await f.provider.loadHomeRecommend();
        VH_CO_COMPARE(f.provider.recommendPlaylists.size(), 3);
        VH_CO_COMPARE(f.provider.playlistShowcases.size(), 3);
        // Each preview asks for 8 songs though 5 are shown, which leaves room for entries that get
        // dropped.
        VH_CO_COMPARE(f.catalogue->previewRequests, QStringList({QStringLiteral("pl4:8"), QStringLiteral("pl5:8"), QStringLiteral("pl6:8")}));
        QStringList titles;
        for (const KugouTrackPreview &t : f.provider.playlistShowcases[0].tracks)
            titles << t.title;
        VH_CO_COMPARE(titles, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
        VH_CO_COMPARE(f.provider.playlistShowcases[1].tracks.size(), 1);
        // A failed preview costs its own showcase the tracks; the showcase stays in the list and
        // homeError stays unset.
        VH_CO_VERIFY(f.provider.playlistShowcases[2].tracks.isEmpty());
        VH_CO_COMPARE(f.provider.playlistShowcases[2].subtitle, QStringLiteral("沉浸式推荐歌单"));
        VH_CO_VERIFY(!f.provider.homeError);
    }

    void recommendFailureKeepsContent() { VH_RUN_CORO(recommendFailureKeepsContentBody()); }
    QCoro::Task<> recommendFailureKeepsContentBody()
    {
        Fixture f;
        // The banner has a resource id and type 3 but no texts, so both the title and the subtitle
        // checked below are defaults.
        f.catalogue->home.banners = {KugouHomeBanner{QString(), QString(), QStringLiteral("1"), 3, QString()}};
        co_await f.provider.loadHomeRecommend();
        // value(0) gives a default banner when the list is empty, so a lost banner fails the
        // comparison and does not stop the run.
        VH_CO_COMPARE(f.provider.banners.value(0).title, QStringLiteral("推荐内容"));
        VH_CO_COMPARE(f.provider.banners.value(0).subtitle, QStringLiteral("推荐歌单"));
        f.catalogue->homeFailure = QStringLiteral("推荐页数据加载失败");
        // Forced, because the first load succeeded and an unforced call would send nothing.
        co_await f.provider.loadHomeRecommend(true);
        VH_CO_COMPARE(f.provider.homeError.value_or(QString()), QStringLiteral("推荐页接口加载失败：推荐页数据加载失败"));
        VH_CO_COMPARE(f.provider.banners.size(), 1);
        VH_CO_VERIFY(!f.provider.homeLoading);
    }

    // Loads that start together share one restore; a device-sync request waits for it and runs its own.
    void sharedAuthRestore() { VH_RUN_CORO(sharedAuthRestoreBody()); }
    QCoro::Task<> sharedAuthRestoreBody()
    {
        Fixture f;
        // A QCoro task starts running when it is called, so this load is already waiting in the
        // restore when the next two calls are made.
        auto a = f.provider.loadHomeRecommend();
        auto b = f.provider.loadCategoryList();
        auto c = f.provider._ensureRuntimeAuthReady(true);
        co_await std::move(a);
        co_await std::move(b);
        co_await std::move(c);
        // Three callers, two restores: the two loads share the one without device sync, and the
        // sync request runs its own afterwards.
        VH_CO_COMPARE(f.restoreKinds, QList<bool>({false, true}));
        co_await f.provider.loadFeaturedAlbums();
        // Auth is already restored, so an ordinary load starts no further one.
        VH_CO_COMPARE(f.restores, 2);
        co_await f.provider._ensureRuntimeAuthReady(true);
        // An explicit device sync is not satisfied by the earlier one and runs a restore again.
        VH_CO_COMPARE(f.restores, 3);
        VH_CO_COMPARE(f.provider.categories.value(0).title, QStringLiteral("未命名分类"));
        VH_CO_COMPARE(f.provider.categories.value(1).startColor, 0xFF5B3A12u);
    }

    void curatedPaging_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pages");
        // After three pages the 60 albums cover the total of 45, so the last two of the five calls
        // send nothing.
        QTest::newRow("total 45") << qint64(45) << 20 << 3;
        // A page of 19 is shorter than the usual 20 and ends the list at once.
        QTest::newRow("no total, short page") << qint64(0) << 19 << 1;
        // Full pages without a total give no sign of an end, so all five calls send a request and
        // more is still expected.
        QTest::newRow("no total, full pages") << qint64(0) << 20 << 5;
    }
    void curatedPaging()
    {
        QFETCH(qint64, total);
        QFETCH(int, pageSize);
        QFETCH(int, pages);
        VH_RUN_CORO(curatedPagingBody(total, pageSize, pages));
    }
    QCoro::Task<> curatedPagingBody(qint64 total, int pageSize, int pages)
    {
        Fixture f;
        f.catalogue->featuredTotal = total;
        f.catalogue->featuredPageSize = pageSize;
        co_await f.provider.loadFeaturedAlbums();
        for (int i = 0; i < 4; ++i)
            co_await f.provider.loadMoreFeaturedAlbums();
        VH_CO_COMPARE(int(f.catalogue->featuredRequests.size()), pages);
        VH_CO_COMPARE(f.provider.featuredHasMore(), pages == 5);
        VH_CO_COMPARE(int(f.provider.featuredAlbums.size()), pages * pageSize);
        // Positions run on across pages: the 21st album takes palette (20 + 1) mod 10.
        if (pages > 1)
            VH_CO_COMPARE(f.provider.featuredAlbums[20].startColor, 0xFF7F5C55u);
    }

    void filterSelections() { VH_RUN_CORO(filterSelectionsBody()); }
    QCoro::Task<> filterSelectionsBody()
    {
        Fixture f;
        // The key " a " is trimmed to "a". Its ids are trimmed too, then the repeated "1" and the
        // empty id fall away, leaving 1 and 2. Group "b" has no ids and is dropped.
        const Filters given{{QStringLiteral(" a "), {QStringLiteral("1"), QStringLiteral(" 1"), QString(), QStringLiteral("2")}},
                            {QStringLiteral("b"), {}}};
        co_await f.provider.applyFeaturedAlbumFilters(given);
        VH_CO_COMPARE(f.provider.featuredAlbumFilters(), Filters({{QStringLiteral("a"), {QStringLiteral("1"), QStringLiteral("2")}}}));
        VH_CO_COMPARE(f.catalogue->featuredRequests.size(), 1);
        // The raw filters are given again, so the comparison with the current ones must come after
        // the clean-up; otherwise the blanks would cause a second request.
        co_await f.provider.applyFeaturedAlbumFilters(given);
        VH_CO_COMPARE(f.catalogue->featuredRequests.size(), 1);
        // The tag groups are not loaded: the label lists the ids.
        f.provider.featuredTagGroups.clear();
        VH_CO_COMPARE(f.provider._buildFeaturedAlbumFilterLabel(), QStringLiteral("1、2"));
        f.provider.featuredTagGroups = {KugouFeaturedAlbumTagGroup{QStringLiteral("a"), QStringLiteral("A"), false,
                                                                      {{QStringLiteral("2"), QStringLiteral(" 爵士 ")}, {QStringLiteral("1"), QStringLiteral("流行")}}}};
        // The names follow the order of the tag group, where 2 comes before 1, not the order of
        // the selection, and they are trimmed.
        VH_CO_COMPARE(f.provider._buildFeaturedAlbumFilterLabel(), QStringLiteral("爵士、流行"));
        co_await f.provider.applyFeaturedAlbumFilters({});
        VH_CO_COMPARE(f.provider._buildFeaturedAlbumFilterLabel(), QStringLiteral("专辑筛选"));
    }

    // A filter that cannot be applied keeps the albums shown with the error, and a scroll reads
    // nothing more: no next page of the new filter lands under the old filter's albums.
    void failedFilterReadsNoMore() { VH_RUN_CORO(failedFilterReadsNoMoreBody()); }
    QCoro::Task<> failedFilterReadsNoMoreBody()
    {
        Fixture f;
        // A total of 45 leaves pages to read after the first 20 albums, so the quiet scroll below
        // cannot be explained by a finished list.
        f.catalogue->featuredTotal = 45;
        f.catalogue->featuredFailingTags = {QStringLiteral("bad")};
        co_await f.provider.loadFeaturedAlbums();
        co_await f.provider.applyFeaturedAlbumFilters({{QStringLiteral("g"), {QStringLiteral("bad")}}});
        VH_CO_VERIFY(f.provider.featuredError().has_value());
        co_await f.provider.loadMoreFeaturedAlbums();
        // One request for the unfiltered page and one for the failed filter; the scroll added
        // none.
        VH_CO_COMPARE(f.catalogue->featuredRequests.size(), 2);
        VH_CO_COMPARE(int(f.provider.featuredAlbums.size()), 20);
        VH_CO_VERIFY(!f.provider.featuredLoading() && !f.provider.featuredLoadingMore());
    }

    // A filter applied while an older curated load is still out: the older reply, arriving
    // last, does not replace the newer filter's albums.
    void overlappingCuratedLoads() { VH_RUN_CORO(overlappingCuratedLoadsBody()); }
    QCoro::Task<> overlappingCuratedLoadsBody()
    {
        Fixture f;
        // 150 ms is far longer than the unscripted reply for "new", so the older answer comes in
        // last.
        f.catalogue->featuredDelayMs.insert(QStringLiteral("old"), 150);
        auto older = f.provider.applyFeaturedAlbumFilters({{QStringLiteral("g"), {QStringLiteral("old")}}});
        // The restore takes 10 ms. Waiting 30 ms lets the older request leave before the filter
        // changes, which the count of two requests below confirms.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_await f.provider.applyFeaturedAlbumFilters({{QStringLiteral("g"), {QStringLiteral("new")}}});
        // Waits until the late reply has been handled; checking earlier would not show whether it
        // overwrites the newer albums.
        co_await std::move(older);
        VH_CO_COMPARE(f.catalogue->featuredRequests.size(), 2);
        VH_CO_VERIFY(f.provider.featuredAlbums.value(0).albumId.value_or(QString()).startsWith(QStringLiteral("new-")));
        VH_CO_VERIFY(!f.provider.featuredLoading());
    }
};

VH_TEST_CLASS(KugouMusicHomeProviderTest)
#include "kugou_music_home_provider_test.moc"
