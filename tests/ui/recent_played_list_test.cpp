/*
 * Drives the recently played filter with hand-made loaders and the real list screen against one
 * simulated player that every test shares. Each private slot hands a coroutine body to runCoro; a
 * screen test first writes the history, apps or time zone it wants into the simulator, then opens
 * the screen through a rig and compares rows, view and recorded requests. Overlap is tested by
 * starting a task, acting while it is suspended and awaiting it afterwards. Since the simulator
 * outlives each body, histories, faults and variants are put back before the body ends, or they
 * would leak into the next test.
 */
#include "library_test_support.h"

#include "data/services/device_clients.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "features/unified_favorites/recent_played_visibility_filter.h"
#include "screens/library/recent_played_list_screen.h"
#include "core/localization/hardcoded_ui_text.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "providers/device_settings_provider.h"

#include "sim_library_routes.h"
#include "sim_settings_routes.h"
#include "sim_storage_routes.h"

#include <nlohmann/json.hpp>

using namespace librarytest;
using namespace std::chrono_literals;

namespace {

// The simulator is configured with this host and serial and the rigs connect with the same pair,
// so both have to change together.
const QString kRecentPlayedListHost = QStringLiteral("127.0.126.2");
const QString kRecentPlayedListSn = QStringLiteral("LIB-RECENT-1");

// Builds record i through the same JSON parsers the app uses. With v2 it carries an id and a play
// time: i = 99 gives recordId 1099 and a time 99 lower than record 0, so a higher i means an older
// play. Without v2 both fields are absent and the legacy parser is used, which leaves nothing like
// an id to recognise a repeat by.
RecentPlayedRecord record(int i, const QString &path, bool v2 = true)
{
    nlohmann::ordered_json j{{"path", path.toStdString()}, {"name", "song " + std::to_string(i)}, {"title", "Song " + std::to_string(i)}};
    if (v2) {
        j["recordId"] = 1000 + i;
        j["lastPlayTime"] = 1800000000000LL - i;
        return RecentPlayedRecord::fromJson(j);
    }
    return RecentPlayedRecord::fromLegacyJson(j);
}

// The path is what gives a record its origin here: name and title look alike for every record that
// record() builds, so originOf has only the path to tell them apart.
QString neteasePath(int i)
{
    return QStringLiteral("vlmmedia://com.velmora.vlmcloudmusic/netease/song/%1").arg(i);
}

QString applePath(int i)
{
    return QStringLiteral("vlmmedia://com.velmora.vlmapplemusic/apple_music/song/%1").arg(i);
}

FavoriteAvailability availability(FavoriteAvailabilityStatus status)
{
    return {status, QString()};
}

// A local option key, the toast it ends with (none for a key the handler ignores) and the
// favourite state it reports.
struct LocalActionCase {
    const char *key;
    QString toast;
    // Empty means the favourite callback must not have fired at all, which is different from a
    // reported false.
    std::optional<bool> favourite;
};

// Built outside the coroutine: a braced array of these inside one does not build right here.
QList<LocalActionCase> localActionCases(const S &s)
{
    return {{"add_to_playlist", s.addedToPlayQueue(), {}}, {"toggle_favorite", s.favoriteAdded(), true}, {"remove_recent", {}, {}}};
}

int originCount(const QList<RecentPlayedRecord> &records, RecentMusicOrigin origin)
{
    int n = 0;
    for (const RecentPlayedRecord &r : records)
        n += RecentPlayedVisibilityFilter::originOf(r) == origin ? 1 : 0;
    return n;
}

} // namespace

// The visibility filter's rules and paging, and the recently played list against the simulated
// player's paged history: the region switch, removal, the busy look of overlapping plays, the
// retry row and the local song actions.
class RecentPlayedListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    devicesim::SimLibraryState &state() { return m_sim->libraryState(); }

    // Changes only the simulator's stored settings. The tests call refreshSettings afterwards to
    // bring the new zone into the provider, so a call here on its own moves nothing in an open
    // list. Label and id are written as a pair to keep them consistent.
    void setTimeZone(const QString &label, const QString &id)
    {
        m_sim->settings().groups["common"]["time_zone"] = label.toStdString();
        m_sim->settings().groups["common"]["time_zone_id"] = id.toStdString();
    }

    // Sets which music apps the player reports. The first entry is installed in both cases; the
    // flag moves only the three streaming apps. The install state is the text "true" or "false",
    // not a JSON boolean. The order matters too: regionSwitchBody looks at the last entry to see
    // that a new answer has arrived, and that works only while the last entry is one the flag
    // changes.
    void installApps(bool streaming)
    {
        nlohmann::ordered_json music = nlohmann::ordered_json::array();
        music.push_back({{"app_name", "Velmora Music"}, {"install", "true"}});
        for (const char *name : {"Apple Music", "网易云音乐", "KUGOU HiFi"})
            music.push_back({{"app_name", name}, {"install", streaming ? "true" : "false"}});
        m_sim->storage().apps = {{"vlm_music_app", music}, {"stream_app", nlohmann::ordered_json::array()},
                                 {"netfile_app", nlohmann::ordered_json::array()}, {"video_app", nlohmann::ordered_json::array()}};
    }

    // A rig with the settings state, connected, and the list open.
    struct Open {
        LibraryRig rig;
        // Declared after the rig because it takes the address of the rig's ws member. Members are
        // destroyed in reverse order, so the provider also goes before the object it points to.
        DeviceSettingsProvider settings{&DeviceClients::instance(), &rig.ws};
        RecentPlayedListScreen *screen = nullptr;
    };

    // Brings a rig to a loaded list: connection, settings, then the screen. The reference is kept
    // in the coroutine frame, so the Open must outlive the task; callers hold it as a local and
    // await at once. False means the connection failed, no screen came up or the list did not
    // settle in time.
    QCoro::Task<bool> open(Open &o)
    {
        o.settings.setHttpMainConnectionChecker([] { return std::optional<bool>(true); });
        // Published on the window before the screen is pushed, so the provider is already there
        // when the screen is built.
        AppScope::publish(o.rig.window.get(), &o.settings);
        if (!co_await o.rig.connect(kRecentPlayedListHost, kRecentPlayedListSn))
            co_return false;
        co_await o.settings.refreshSettings();
        o.screen = o.rig.push<RecentPlayedListScreen>([] { return new RecentPlayedListScreen; });
        // Both conditions are needed, as the list can leave its loading view before the region is
        // known or the other way round. The view may also be an error here; callers that need rows
        // check them themselves. A null screen ends the expression before the wait dereferences
        // it.
        co_return o.screen && co_await waitFor([&o] { return o.screen->shownView() != RecentPlayedListScreen::View::loading
                                                         && o.screen->inChinaRegion().has_value(); },
                                               8000);
    }

    QCoro::Task<> visibilityTablesBody()
    {
        // The region rule: absent counts as outside; the order stays.
        const QList<RecentPlayedRecord> mixed{record(1, QStringLiteral("/m/a.flac")), record(2, neteasePath(2)),
                                              record(3, QStringLiteral("vlmmedia://com.velmora.kugouhifi/kugou/song/3")), record(4, applePath(4))};
        // Of the four records only the local file and the Apple Music one remain, since the
        // NetEase and KuGou records depend on the region. An unknown region has to give the same 2
        // as an explicit false.
        for (const std::optional<bool> flag : {std::optional<bool>(), std::optional<bool>(false)})
            VH_CO_COMPARE(RecentPlayedVisibilityFilter::filterByRegion(mixed, flag).size(), qsizetype(2));
        VH_CO_COMPARE(RecentPlayedVisibilityFilter::filterByRegion(mixed, true).size(), qsizetype(4));

        // Availability: asked once per origin until reset; only "not installed" or "not signed in" hides.
        int appleAsks = 0;
        // The first loader below reads this through a reference, so changing it later alters the
        // next answer without building a new filter.
        FavoriteAvailabilityStatus apple = FavoriteAvailabilityStatus::unauthenticated;
        // The returned lambda is a coroutine, and its captured status lives in the lambda object,
        // not in the coroutine frame. That works because the filter keeps the loader for as long
        // as it may ask.
        auto loader = [](FavoriteAvailabilityStatus status) -> RecentPlayedVisibilityFilter::Loader {
            return [status]() -> QCoro::Task<FavoriteAvailability> { co_return availability(status); };
        };
        RecentPlayedVisibilityFilter filter = RecentPlayedVisibilityFilter::fromLoaders(
            [&appleAsks, &apple]() -> QCoro::Task<FavoriteAvailability> {
                ++appleAsks;
                co_return availability(apple);
            },
            loader(FavoriteAvailabilityStatus::available), loader(FavoriteAvailabilityStatus::error));
        // Nothing has been asked yet, so the cache is empty and each streaming record is held
        // back; only the local file is left. Unknown therefore hides here, while an answer of
        // "error" below does not.
        VH_CO_COMPARE(filter.filterUsingCachedAvailability(mixed, true).size(), qsizetype(1));
        QList<RecentPlayedRecord> shown = co_await filter.filterRecords(mixed, true);
        // Apple Music is not signed in, so 4 records become 3. The origin whose loader answers
        // "error" stays visible: a failed check is not proof that the app is missing.
        VH_CO_COMPARE(shown.size(), qsizetype(3));
        VH_CO_COMPARE(originCount(shown, RecentMusicOrigin::appleMusic), 0);
        shown = co_await filter.filterRecords(mixed, true);
        VH_CO_COMPARE(appleAsks, 1);
        // The new status has no effect until reset() drops the cached answer. After it the loader
        // is asked a second time, and "error" lets the Apple Music record back in, giving 4.
        apple = FavoriteAvailabilityStatus::error;
        filter.reset();
        shown = co_await filter.filterRecords(mixed, true);
        VH_CO_COMPARE(shown.size(), qsizetype(4));
        VH_CO_COMPARE(appleAsks, 2);

        // Paging: pages of 100 with 40 NetEase records hidden outside the region; a repeat of a
        // contract-2 record is dropped, older-contract repeats stay; a cursor that does not move fails.
        struct Case {
            const char *name;
            bool v2;
            bool stuck;
            // Number of visible records, or -1 where the load is expected to throw.
            int expected;
            int pagesRead;
        };
        // Each page has 40 NetEase records, so page 0 gives 60 visible ones, short of the target
        // of 100, and page 1 has to be read. Page 1 begins with record 99 in place of the hidden
        // record 100, which makes 61 visible. With ids the repeat is dropped: 60 + 60 = 120.
        // Without ids it stays: 60 + 61 = 121. The result may exceed the target because a page
        // that was read is kept whole.
        const Case cases[] = {{"target over two pages", true, false, 120, 2}, {"older contract keeps repeats", false, false, 121, 2},
                              {"cursor does not advance", true, true, -1, 2}};
        for (const Case &c : cases) {
            int reads = 0;
            // Takes the cursor by value, so the coroutine frame owns its copy. The captures belong
            // to the lambda object, which stays alive because the load is awaited inside the same
            // loop turn.
            RecentPlayedVisibilityFilter::PageLoader pages = [&reads, c](std::optional<QString> cursor) -> QCoro::Task<RecentPlayedPage> {
                ++reads;
                // An absent cursor means page 0; after that the cursor text is simply the page
                // number.
                const int page = cursor ? cursor->toInt() : 0;
                RecentPlayedPage out;
                for (int i = 0; i < 100; ++i) {
                    // The second page starts with the first page's last record again.
                    const int n = page == 1 && i == 0 ? 99 : page * 100 + i;
                    // Remainders 0 and 1 out of 5 become NetEase paths, two in five, hence 40 in a
                    // full page. Record 99 has remainder 4 and is local, so its repeat is not
                    // hidden by the region and really tests the duplicate rule.
                    out.records.append(record(n, n % 5 < 2 ? neteasePath(n) : QStringLiteral("/m/%1.flac").arg(n), c.v2));
                }
                out.hasMore = page < 3;
                // In the stuck case page 1 answers with the cursor it was called with, "1". A
                // loader that trusted it would request the same page forever, so the load must
                // stop after the second read.
                out.nextCursor = c.stuck && page == 1 ? cursor : std::optional<QString>(QString::number(page + 1));
                co_return out;
            };
            // The three services are all available, which leaves the region as the only reason for
            // a record to be hidden in these cases.
            RecentPlayedVisibilityFilter plain = RecentPlayedVisibilityFilter::fromLoaders(loader(FavoriteAvailabilityStatus::available),
                                                                                           loader(FavoriteAvailabilityStatus::available),
                                                                                           loader(FavoriteAvailabilityStatus::available));
            QString error;
            RecentPlayedPage result;
            // The exception is turned into text so that all cases share one path; a case that
            // should succeed then fails with that text as its message.
            try {
                result = co_await plain.loadVisiblePage(std::nullopt, pages, false, 100);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            if (c.expected < 0) {
                VH_CO_VERIFY2(error.contains(QStringLiteral("最近播放分页游标没有推进")), c.name);
            } else {
                VH_CO_VERIFY2(error.isEmpty(), qPrintable(error));
                VH_CO_COMPARE(int(result.records.size()), c.expected);
                // The target was reached after page 1, so more pages remain and the cursor has to
                // name the first page not yet read, "2".
                VH_CO_VERIFY(result.hasMore);
                VH_CO_COMPARE(result.nextCursor, std::optional<QString>(QStringLiteral("2")));
            }
            VH_CO_COMPARE(reads, c.pagesRead);
        }
        // A target of zero records is a caller's mistake and is reported as invalid_argument
        // instead of as an empty page. Other exception types are not caught here and would fail
        // the test.
        bool refused = false;
        try {
            co_await filter.loadVisiblePage(std::nullopt, {}, false, 0);
        } catch (const std::invalid_argument &) {
            refused = true;
        }
        VH_CO_VERIFY(refused);
    }

    QCoro::Task<> regionSwitchBody()
    {
        state().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 60, .mixedOrigins = true};
        // Apps are installed and the zone is inside the region before the list opens, so the first
        // load hides nothing and the later drops can be put down to one change each.
        installApps(true);
        setTimeZone(QStringLiteral("Shanghai"), QStringLiteral("Asia/Shanghai"));
        Open o;
        VH_CO_VERIFY(co_await open(o));
        RecentPlayedListScreen *screen = o.screen;
        VH_CO_COMPARE(screen->inChinaRegion(), std::optional<bool>(true));
        VH_CO_COMPARE(originCount(screen->records(), RecentMusicOrigin::netease), 12);
        VH_CO_COMPARE(originCount(screen->records(), RecentMusicOrigin::kugou), 12);

        // To Berlin while the list is open: the rows go at once, then the list reloads.
        setTimeZone(QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin"));
        bool hiddenAtOnce = false;
        // Qt runs slots in the order they were connected. This one is connected after the screen
        // opened, so it samples the rows after any direct slot the screen connected while opening,
        // and still inside the signal, before a reload could have been answered.
        QMetaObject::Connection watch = QObject::connect(&o.settings, &DeviceSettingsProvider::changed, screen, [&] {
            hiddenAtOnce = originCount(screen->records(), RecentMusicOrigin::netease) == 0;
        });
        // Counted before the refresh, because the reload may start while the refresh is still
        // running and its request would otherwise be missed.
        const int before = int(m_sim->requests(QStringLiteral("/music/recently_played")).size());
        co_await o.settings.refreshSettings();
        // The lambda refers to locals of this body, and the flag should reflect only the switch to
        // Berlin, so the connection ends here.
        QObject::disconnect(watch);
        VH_CO_VERIFY(hiddenAtOnce);
        // The list view alone proves nothing, since it may be the one from before the reload; the
        // request count has to have grown as well.
        VH_CO_VERIFY(co_await waitFor([&] {
            return m_sim->requests(QStringLiteral("/music/recently_played")).size() > before
                && screen->shownView() == RecentPlayedListScreen::View::list;
        }));
        VH_CO_COMPARE(originCount(screen->records(), RecentMusicOrigin::netease) + originCount(screen->records(), RecentMusicOrigin::kugou), 0);
        // 60 records less 12 NetEase and 12 KuGou ones leave 36.
        VH_CO_COMPARE(int(screen->records().size()), 36);

        // Without the streaming apps on the player their records are hidden too.
        installApps(false);
        // Waits until the app itself has the new answer. Reloading earlier could filter with the
        // old one, in which the streaming apps still count as installed.
        o.rig.mdns->remoteCommands().getStreamingAppsLibrary();
        VH_CO_VERIFY(co_await waitFor([&] {
            const auto &apps = o.rig.mdns->remoteCommands().streamingAppsLibrary();
            return apps && !apps->vlmMusicApp.isEmpty() && !apps->vlmMusicApp.last().isInstalled();
        }));
        co_await screen->_loadRecentPlayed(true);
        VH_CO_COMPARE(originCount(screen->records(), RecentMusicOrigin::appleMusic), 0);
        // Records of an unsupported origin are tied to neither the region nor an installed app, so
        // all 12 survive both changes.
        VH_CO_COMPARE(originCount(screen->records(), RecentMusicOrigin::unsupported), 12);
        state().recentHistory.reset();
        setTimeZone(QStringLiteral("London"), QStringLiteral("Europe/London"));
    }

    QCoro::Task<> pagingAndRetryBody()
    {
        // 250 records, the second page fails once; a stuck cursor and a refused contract are errors.
        state().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 250, .repeatAcrossPages = true, .failOffset = 100};
        Open o;
        VH_CO_VERIFY(co_await open(o));
        RecentPlayedListScreen *screen = o.screen;
        VH_CO_COMPARE(int(screen->records().size()), 100);
        VH_CO_VERIFY(screen->hasMore());
        // This load hits the failure at offset 100. The error belongs to the footer only: the 100
        // rows stay, and the next call retries the same page instead of skipping it.
        co_await screen->_loadMoreData();
        VH_CO_VERIFY(screen->loadMoreError().has_value());
        VH_CO_VERIFY(screen->model()->footerIsRetry());
        VH_CO_COMPARE(int(screen->records().size()), 100);
        co_await screen->_loadMoreData();
        co_await screen->_loadMoreData();
        VH_CO_VERIFY(!screen->loadMoreError().has_value());
        // The repeated record at each page start is shown once.
        VH_CO_COMPARE(int(screen->records().size()), 250);
        VH_CO_VERIFY(!screen->hasMore());

        // Older contract: one page, no record ids.
        state().recentHistory = devicesim::SimRecentHistory{.contract = 1, .records = 30};
        // The same screen changes contract through a reload. All 30 records come in one answer, so
        // hasMore has to fall to false even though the earlier history was paged.
        co_await screen->_loadRecentPlayed(true);
        VH_CO_COMPARE(int(screen->records().size()), 30);
        VH_CO_VERIFY(!screen->hasMore());

        // The two failures show in different places. A stuck cursor can be noticed only when the
        // next page is requested, so it becomes a footer error below rows that stay; an unknown
        // contract spoils the first page, so the whole view turns into the error.
        for (const auto &[history, text] : {std::pair{devicesim::SimRecentHistory{.contract = 2, .records = 250, .stuckCursor = true}, u"最近播放分页游标没有推进"_qs},
                                            std::pair{devicesim::SimRecentHistory{.contract = 3, .records = 10}, u"设备端最近播放协议版本不匹配"_qs}}) {
            state().recentHistory = history;
            co_await screen->_loadRecentPlayed(true);
            if (history.stuckCursor) {
                // The first page stands; the error comes with the next one.
                co_await screen->_loadMoreData();
                VH_CO_VERIFY(screen->loadMoreError().has_value());
            } else {
                VH_CO_COMPARE(screen->shownView(), RecentPlayedListScreen::View::error);
                VH_CO_VERIFY(screen->errorText()->contains(S::of(screen).operationFailedWithError(QString())));
            }
        }
        state().recentHistory.reset();
    }

    QCoro::Task<> pageEndDuringReloadBody()
    {
        // A page-end load while a reload's first page is on its way asks for nothing: the old
        // list's next page would land after the new first page, with the old list's cursor.
        state().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 250};
        Open o;
        VH_CO_VERIFY(co_await open(o));
        RecentPlayedListScreen *screen = o.screen;
        // Recorded requests are only ever added during this test, so the difference between two
        // calls is the number sent in between.
        const auto asked = [&] { return int(m_sim->requests(QStringLiteral("/music/recently_played")).size()); };
        int before = asked();
        co_await screen->_loadRecentPlayed(true);
        // The cost of an undisturbed reload is measured, not assumed, because filtering may make
        // one visible page need several requests. The overlapping run below has to cost exactly
        // the same.
        const int reloadAsks = asked() - before;
        VH_CO_VERIFY(reloadAsks > 0 && screen->hasMore());

        before = asked();
        // A QCoro task starts running when it is called, not when it is awaited. On return the
        // reload has run up to its first suspension, so the next load really overlaps with it.
        QCoro::Task<> reload = screen->_loadRecentPlayed(true);
        // The footer keeps the last answer's "more" meanwhile.
        VH_CO_VERIFY(screen->hasMore());
        co_await screen->_loadMoreData();
        co_await std::move(reload);
        VH_CO_COMPARE(asked() - before, reloadAsks);
        // Still one page of 100. A page-end load that slipped through would have appended its rows
        // to it.
        VH_CO_COMPARE(int(screen->records().size()), 100);
        VH_CO_VERIFY(screen->hasMore() && !screen->isLoadingMore());
        state().recentHistory.reset();
    }

    QCoro::Task<> removeAndPlayBody()
    {
        state().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 20};
        Open o;
        VH_CO_VERIFY(co_await open(o));
        RecentPlayedListScreen *screen = o.screen;
        VH_CO_VERIFY(co_await screen->_checkRecentPlayedRemoveCapability(true));

        // Two taps on Remove send one request; the row goes once the device confirms.
        const RecentPlayedRecord first = screen->records().first();
        m_sim->http().clearRequests();
        // Both tasks are started before either is awaited, so the second call meets the first one
        // still in flight. Awaiting them one by one would test two separate removals instead.
        QCoro::Task<> a = screen->_removeRecentPlayed(first);
        QCoro::Task<> b = screen->_removeRecentPlayed(first);
        co_await std::move(a);
        co_await std::move(b);
        int deletes = 0;
        // The same command address may carry other commands, so only bodies that mention DELETE
        // are counted. Earlier requests were cleared just before the taps.
        for (const devicesim::RecordedRequest &r : m_sim->requests(QStringLiteral("/scan/v2/command")))
            deletes += r.body.contains("DELETE") ? 1 : 0;
        VH_CO_COMPARE(deletes, 1);
        // Removal is not complete when the tasks end, so the row count is polled: 20 less the
        // removed one is 19. The list view is required too, so that a reload in progress does not
        // pass.
        VH_CO_VERIFY(co_await waitFor([&] { return screen->records().size() == 19 && screen->shownView() == RecentPlayedListScreen::View::list; }));

        // Without removal on the player the sheet offers none.
        state().variants.recentRemoveUnsupported = true;
        VH_CO_VERIFY(!co_await screen->_checkRecentPlayedRemoveCapability(true));
        state().variants.recentRemoveUnsupported = false;

        // A second tap while the first play is on its way: the busy look moves, only the second speaks.
        QStringList seen;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &t : toasts(o.rig.window.get()))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();
        devicesim::Fault slow;
        // Holds both answers back long enough for the second tap to fall inside the first play;
        // without the delay the first could be over before its pending state is read.
        slow.headDelayMs = 400;
        m_sim->http().setFault(QStringLiteral("/music/context/play"), slow);
        const RecentPlayedRecord one = screen->records().at(0);
        const RecentPlayedRecord two = screen->records().at(1);
        QCoro::Task<> playOne = screen->_playMusic(one);
        // Read without awaiting: the identity has to be set before the play first suspends, or the
        // row would not look busy at once.
        VH_CO_COMPARE(screen->pendingPlayIdentity(), one.music.playbackIdentity());
        QCoro::Task<> playTwo = screen->_playMusic(two);
        VH_CO_COMPARE(screen->pendingPlayIdentity(), two.music.playbackIdentity());
        co_await std::move(playOne);
        co_await std::move(playTwo);
        m_sim->http().clearFault(QStringLiteral("/music/context/play"));
        // The first play ends while the second is the pending one, so only when both are done may
        // the identity be empty.
        VH_CO_VERIFY(screen->pendingPlayIdentity().isEmpty());
        VH_CO_VERIFY(co_await waitFor([&] { return seen.contains(S::of(screen).playingMusic(two.music.displayTitle())); }));
        // Checked after both plays have finished and the second toast has been seen, so a toast
        // from the first would have had its chance to be collected.
        VH_CO_VERIFY(!seen.contains(S::of(screen).playingMusic(one.music.displayTitle())));
        VH_CO_COMPARE(o.rig.music.currentMusic()->path(), two.music.path());
        const nlohmann::ordered_json sent = nlohmann::ordered_json::parse(m_sim->requests(QStringLiteral("/music/context/play")).last().body.toStdString());
        // The field is read with an empty default, so a request without it fails the comparison
        // and does not throw.
        VH_CO_COMPARE(sent.value("context_type", std::string()), std::string("RecentPlayedV2"));

        // A path of blanks: "play failed" and nothing sent.
        nlohmann::ordered_json blank{{"path", "   "}, {"name", "blank"}, {"recordId", 77}, {"lastPlayTime", 1}};
        RecentPlayedRecord empty = one;
        empty.music = MusicModel::fromJson(blank);
        const qsizetype sentBefore = m_sim->requests(QStringLiteral("/music/context/play")).size();
        co_await screen->_playMusic(empty);
        VH_CO_VERIFY(co_await waitFor([&] { return seen.contains(S::of(screen).playFailed()); }));
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/context/play")).size(), sentBefore);
        state().recentHistory.reset();
    }

    QCoro::Task<> localActionsBody()
    {
        m_sim->library().generate(40);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kRecentPlayedListHost, kRecentPlayedListSn));
        QStringList seen;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &t : toasts(rig.window.get()))
                if (!seen.contains(t))
                    seen.append(t);
        });
        watch.start();
        const S &s = S::of(rig.window.get());
        // A library song as the history sends it, without a favourite value.
        const devicesim::SimSong &known = m_sim->library().songs().at(3);
        // Without a favourite value the song counts as not yet a favourite, which is why the first
        // toggle is expected to add it and report true.
        const MusicModel song = MusicModel::fromJson(
            {{"path", known.path.toStdString()}, {"name", known.title.toStdString()}, {"title", known.title.toStdString()}});
        std::optional<bool> changed;
        // The handler's page sits in the navigator, where its sheets open.
        QWidget *host = rig.push<QWidget>([] { return new QWidget; });
        VH_CO_VERIFY(host);
        RecentMusicLocalActionHandler handler(host, [&changed](const MusicModel &, bool favorite) { changed = favorite; });
        const QList<LocalActionCase> cases = localActionCases(s);
        for (const LocalActionCase &c : cases) {
            // Cleared for each case. Otherwise the true left by toggle_favorite would still be
            // there when remove_recent is checked for no report.
            changed.reset();
            co_await handler.run(QString::fromLatin1(c.key), song);
            if (!c.toast.isEmpty())
                VH_CO_VERIFY2(co_await waitFor([&] { return seen.contains(c.toast); }), c.key);
            VH_CO_COMPARE(changed, c.favourite);
        }
        // A refused favourite says so and changes nothing.
        devicesim::Fault refuse;
        refuse.status = 500;
        m_sim->http().setFault(QStringLiteral("/music/command"), refuse);
        changed.reset();
        co_await handler.run(QStringLiteral("toggle_favorite"), song);
        m_sim->http().clearFault(QStringLiteral("/music/command"));
        VH_CO_VERIFY(co_await waitFor([&] { return seen.contains(s.operationFailedCheckConnection()); }));
        VH_CO_VERIFY(!changed.has_value());
        // The details open the song's sheet.
        co_await handler.run(QStringLiteral("show_details"), song);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.window->findChildren<MusicDetailBottomSheet *>().isEmpty(); }));
        // Leaving the page while a favourite is on its way: the request completes, no callback.
        auto *page = new QWidget(rig.window.get());
        devicesim::Fault slow;
        slow.headDelayMs = 400;
        m_sim->http().setFault(QStringLiteral("/music/command"), slow);
        const qsizetype commands = m_sim->requests(QStringLiteral("/music/command")).size();
        RecentMusicLocalActionHandler leaving(page, [&changed](const MusicModel &, bool favorite) { changed = favorite; });
        changed.reset();
        // The task runs as far as the delayed request before control returns here, so the page is
        // deleted with the command already under way.
        QCoro::Task<> pending = leaving.run(QStringLiteral("toggle_favorite"), song);
        delete page;
        co_await std::move(pending);
        m_sim->http().clearFault(QStringLiteral("/music/command"));
        // Exactly one more command than before: losing the page neither stops the request nor
        // repeats it. Only the callback is dropped, as the page it would report to is gone.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/music/command")).size(), commands + 1);
        VH_CO_VERIFY(!changed.has_value());
    }

private Q_SLOTS:
    // Runs once for the whole class: the routes are installed before the simulator starts to
    // listen, and the language is fixed because expected texts are taken from the same strings.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kRecentPlayedListHost);
        config.sn = kRecentPlayedListSn;
        config.songs = 200;
        // Removal of history records rides on the scan-sync channel.
        config.features = {QStringLiteral("httpLocalLibraryPlayNextV1"), QStringLiteral("httpLocalLibraryRemoveV1"), QStringLiteral("scanSyncV2")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QVERIFY(m_sim->start());
    }
    void cleanupTestCase() { m_sim.reset(); }
    // The lambda is an ordinary function that returns the body's task, not a coroutine itself. The
    // frame therefore belongs to the member function and holds the test object, and does not
    // depend on the lambda's captures. The slots below follow the same pattern.
    void visibilityTables() { vhtest::runCoro([&]() -> QCoro::Task<> { return visibilityTablesBody(); }, 20000); }
    void regionSwitch() { vhtest::runCoro([&]() -> QCoro::Task<> { return regionSwitchBody(); }, 40000); }
    void pagingAndRetry() { vhtest::runCoro([&]() -> QCoro::Task<> { return pagingAndRetryBody(); }, 40000); }
    void pageEndDuringReload() { vhtest::runCoro([&]() -> QCoro::Task<> { return pageEndDuringReloadBody(); }, 40000); }
    void removeAndPlay() { vhtest::runCoro([&]() -> QCoro::Task<> { return removeAndPlayBody(); }, 40000); }
    void localActions() { vhtest::runCoro([&]() -> QCoro::Task<> { return localActionsBody(); }, 40000); }
};

VH_TEST_CLASS(RecentPlayedListTest)

#include "recent_played_list_test.moc"
