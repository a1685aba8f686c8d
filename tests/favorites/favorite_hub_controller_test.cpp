/*
 * Drives FavoriteHubController through its public calls and checks the states and change signals
 * that come back. A FakeGateway plays each source: a test fills in its pages, failures and delays,
 * shares it with the hub, and later reads what it recorded. Bodies that must wait are coroutines,
 * handed over by the slots near the end of the class. Several of them start a load, sleep for less
 * than its delay and look at the state midway, so the delays must keep their order against one
 * another and against the limits in kQuick. Two slots need no hub and call static functions
 * directly.
 */
#include "features/unified_favorites/application/favorite_hub_controller.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

// The id doubles as the title, so a test can compare titles to learn which entries a section
// holds. The stable key of song("1") is "kugou:song:1".
FavoriteItem song(const QString &id)
{
    return FavoriteItem{.source = FavoriteSource::kugou, .resourceType = FavoriteResourceType::song,
                        .title = id, .ref = KugouSongFavoriteRef{.songId = id}};
}

// Order and repeats are kept as given; the merge tests rely on passing the same id twice.
QList<FavoriteItem> songs(std::initializer_list<const char *> ids)
{
    QList<FavoriteItem> out;
    for (const char *id : ids)
        out.append(song(QString::fromLatin1(id)));
    return out;
}

// A source whose answers and their delays the test scripts.
struct FakeGateway final : FavoriteSourceGateway {
    // The first three Kugou sections, in order: kugou_self_playlists, kugou_songs,
    // kugou_playlists. Tests use at(1) to mean kugou_songs.
    QList<FavoriteSectionDefinition> definitions = FavoriteSections::of(FavoriteSource::kugou).mid(0, 3);
    FavoriteAvailability availability{FavoriteAvailabilityStatus::available, QString()};
    std::chrono::milliseconds checkDelay{0};
    std::chrono::milliseconds loadDelay{30};
    // Keyed by section id for a first page, and by the id plus "+" for a page asked for with a
    // cursor. An absent key gives a default page without entries, which the hub shows as an empty
    // section.
    QHash<QString, FavoritePage> pages;
    // Same keys as pages. A non-empty text makes the load throw after its delay, even when a page
    // is set for that key.
    QHash<QString, QString> failures;
    int inFlight = 0;
    // The highest value inFlight ever reached; it is never reset, so it speaks for the whole life
    // of the fake.
    int mostInFlight = 0;
    int checks = 0;
    QStringList started;
    QStringList finished;

    QList<FavoriteSectionDefinition> sections() const override { return definitions; }
    QCoro::Task<FavoriteAvailability> checkAvailability() override
    {
        // Counted at the start, so a check that runs into the time limit counts too.
        ++checks;
        // Taken before the wait: a test that changes the script meanwhile affects the next check,
        // not this one. With a zero delay the check ends without suspending at all.
        const FavoriteAvailability answer = availability;
        if (checkDelay.count() > 0)
            co_await QCoro::sleepFor(checkDelay);
        co_return answer;
    }
    // The arguments come by value because the coroutine outlives the call expression and must not
    // hold references to the caller's objects.
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                          std::optional<FavoritePageCursor> cursor) override
    {
        const QString key = definition.id + (cursor ? QStringLiteral("+") : QString());
        // Logs the key with the limit, such as "kugou_songs/9" for a preview or "kugou_songs+/100"
        // for a further page, in the order the hub asked.
        started.append(QStringLiteral("%1/%2").arg(key).arg(limit));
        mostInFlight = std::max(mostInFlight, ++inFlight);
        // Page and failure are read before the sleep. A load under way thus still returns the old
        // script after a test has replaced it, which is how the late results in
        // staleResultsDroppedBody come about.
        const FavoritePage page = pages.value(key);
        const QString failure = failures.value(key);
        co_await QCoro::sleepFor(loadDelay);
        // Lowered before the possible throw, so a failed load frees its place in the count as
        // well.
        --inFlight;
        finished.append(key);
        if (!failure.isEmpty())
            throw FavoriteGatewayFailure(FavoriteFailureKind::server, failure);
        co_return page;
    }
};

// The first limit bounds the availability check: a check of 300ms fails under it. Section loads
// are not held to it, as the previews of 600ms below still succeed.
const FavoriteHubController::Limits kQuick{200ms, 2000ms};

// A copy: the controller's states are values, built anew on every change.
FavoriteSectionState sectionOf(const FavoriteHubController &hub, const char *id)
{
    // The state must stay in a local variable, since the pointer from section() points into it and
    // is read on the lines after.
    const FavoriteSourceState state = hub.currentState();
    const FavoriteSectionState *section = state.section(QString::fromLatin1(id));
    // An unknown id yields a default state, so callers can read its fields without a null check.
    return section ? *section : FavoriteSectionState{};
}

} // namespace

// The hub's state over scripted sources: loads, time limits, two previews at a time, paging and
// the generations that drop late results.
class FavoriteHubControllerTest : public QObject {
    Q_OBJECT

    QCoro::Task<> loadsOnceAndRefreshesInPlaceBody()
    {
        // The test keeps its own share of the fake, so it can change the script and read the
        // counters while the hub uses it.
        auto fake = std::make_shared<FakeGateway>();
        fake->pages.insert(QStringLiteral("kugou_self_playlists"), FavoritePage{songs({"a"}), std::nullopt, 1});
        FavoriteHubController hub({{FavoriteSource::local, std::make_shared<FakeGateway>()}, {FavoriteSource::kugou, fake}}, kQuick);
        // The first source in the list is the selected one until another is chosen. The plain
        // QCOMPARE leaves by a return statement, which a coroutine may not contain, so the bodies
        // use the VH_CO_ forms.
        VH_CO_COMPARE(hub.selectedSource(), FavoriteSource::local);
        co_await hub.selectSource(FavoriteSource::kugou);
        FavoriteSourceState state = hub.currentState();
        VH_CO_COMPARE(state.availability.status, FavoriteAvailabilityStatus::available);
        VH_CO_VERIFY(!state.isLoading);
        VH_CO_COMPARE(int(state.sections.size()), 3);
        VH_CO_COMPARE(state.section(QStringLiteral("kugou_self_playlists"))->status, FavoriteSectionStatus::data);
        // No page was scripted for this id, so the load succeeds with no entries; that counts as
        // empty, not as an error.
        VH_CO_COMPARE(state.section(QStringLiteral("kugou_songs"))->status, FavoriteSectionStatus::empty);
        // Song sections preview 9, the others 10.
        VH_CO_VERIFY(fake->started.contains(QStringLiteral("kugou_songs/9")));
        VH_CO_VERIFY(fake->started.contains(QStringLiteral("kugou_playlists/10")));
        // Going away and back must not load a source again that is already loaded: the check
        // counter stays at 1.
        co_await hub.selectSource(FavoriteSource::local);
        co_await hub.selectSource(FavoriteSource::kugou);
        VH_CO_COMPARE(fake->checks, 1);

        // A refresh keeps the source available and its entries shown until the new previews come.
        fake->loadDelay = 600ms;
        // A QCoro task starts running when it is called, not when it is awaited. Holding it here
        // lets the test look at the state in between.
        QCoro::Task<> refreshing = hub.refreshCurrentSource();
        // 60ms is far below the load delay of 600ms, so the first previews are still running when
        // the state is read.
        co_await QCoro::sleepFor(60ms);
        state = hub.currentState();
        VH_CO_COMPARE(state.availability.status, FavoriteAvailabilityStatus::available);
        VH_CO_VERIFY(state.isLoading);
        VH_CO_COMPARE(sectionOf(hub, "kugou_self_playlists").status, FavoriteSectionStatus::refreshing);
        VH_CO_COMPARE(sectionOf(hub, "kugou_self_playlists").items.size(), 1);
        // Awaited before the end of the body, so the refresh is over while the hub still exists.
        // The second check proves that a refresh asks for availability anew.
        co_await std::move(refreshing);
        VH_CO_COMPARE(fake->checks, 2);
        VH_CO_VERIFY(!hub.currentState().isLoading);
    }

    QCoro::Task<> timeLimitsAndFailuresBody()
    {
        auto slow = std::make_shared<FakeGateway>();
        // 300ms against a limit of 200ms: the hub gives up first and reports its own message.
        slow->checkDelay = 300ms;
        FavoriteHubController hub({{FavoriteSource::kugou, slow}}, kQuick);
        co_await hub.loadSource(FavoriteSource::kugou);
        VH_CO_COMPARE(hub.currentState().availability.status, FavoriteAvailabilityStatus::error);
        VH_CO_COMPARE(hub.currentState().availability.message, QStringLiteral("请求超时，请重试"));
        VH_CO_VERIFY(!hub.currentState().isLoading);
        // The check needs about 100ms more after the limit has struck; this wait leaves it time to
        // end before the next hub starts.
        co_await QCoro::sleepFor(200ms);

        auto failing = std::make_shared<FakeGateway>();
        failing->failures.insert(QStringLiteral("kugou_songs"), QStringLiteral("Exception: busy"));
        failing->pages.insert(QStringLiteral("kugou_self_playlists"), FavoritePage{songs({"a"}), std::nullopt, std::nullopt});
        FavoriteHubController other({{FavoriteSource::kugou, failing}}, kQuick);
        co_await other.loadSource(FavoriteSource::kugou);
        const FavoriteSectionState broken = sectionOf(other, "kugou_songs");
        VH_CO_COMPARE(broken.status, FavoriteSectionStatus::error);
        // The text of the gateway's failure reaches the section unchanged, prefix included.
        VH_CO_COMPARE(broken.errorMessage, QStringLiteral("Exception: busy"));
        // A retry loads that one section again.
        failing->failures.clear();
        failing->pages.insert(QStringLiteral("kugou_songs"), FavoritePage{songs({"s"}), std::nullopt, std::nullopt});
        co_await other.retrySection(FavoriteSource::kugou, FavoriteSections::of(FavoriteSource::kugou).at(1));
        VH_CO_COMPARE(sectionOf(other, "kugou_songs").status, FavoriteSectionStatus::data);

        // Turning unavailable on a reload keeps the older sections under the new answer.
        failing->availability = {FavoriteAvailabilityStatus::unauthenticated, QStringLiteral("请先登录KUGOU HiFi")};
        // The sections loaded before are still there afterwards, all three, although the source
        // now wants a login.
        co_await other.refreshCurrentSource();
        VH_CO_COMPARE(other.currentState().availability.status, FavoriteAvailabilityStatus::unauthenticated);
        VH_CO_COMPARE(int(other.currentState().sections.size()), 3);
    }

    QCoro::Task<> twoPreviewsAtATimeBody()
    {
        auto fake = std::make_shared<FakeGateway>();
        // All five sections instead of three, so several have to wait for a place.
        fake->definitions = FavoriteSections::of(FavoriteSource::kugou);
        FavoriteHubController hub({{FavoriteSource::kugou, fake}}, kQuick);
        co_await hub.loadSource(FavoriteSource::kugou);
        // Exactly 2 shows both sides: the hub never runs three loads at once, and it does run them
        // side by side rather than one by one.
        VH_CO_COMPARE(fake->mostInFlight, 2);
        VH_CO_COMPARE(fake->started.size(), 5);
        // In section order; the third starts once one of the first two has ended.
        VH_CO_VERIFY(fake->started.at(0).startsWith(QStringLiteral("kugou_self_playlists")));
        VH_CO_VERIFY(fake->started.at(2).startsWith(QStringLiteral("kugou_playlists")));
    }

    QCoro::Task<> staleResultsDroppedBody()
    {
        auto fake = std::make_shared<FakeGateway>();
        fake->loadDelay = 400ms;
        fake->pages.insert(QStringLiteral("kugou_songs"), FavoritePage{songs({"x"}), std::nullopt, std::nullopt});
        FavoriteHubController hub({{FavoriteSource::kugou, fake}}, kQuick);
        int notified = 0;
        // Counts each change signal; the count is compared only after dispose.
        QObject::connect(&hub, &FavoriteHubController::changed, &hub, [&notified] { ++notified; });
        QCoro::Task<> loading = hub.loadSource(FavoriteSource::kugou);
        // The check answers at once, so by now the first two previews, kugou_songs among them, are
        // asleep for 400ms and already hold the page with "x".
        co_await QCoro::sleepFor(40ms);
        // Invalidated while previews run: their results are dropped, and the selected source loads again.
        fake->loadDelay = 10ms;
        fake->pages.clear();
        co_await hub.invalidateSource(FavoriteSource::kugou);
        co_await std::move(loading);
        // The old previews need 400ms from their start, so this wait outlasts them. Had the hub
        // taken their result, "x" would have turned the section from empty to data.
        co_await QCoro::sleepFor(500ms);
        VH_CO_COMPARE(sectionOf(hub, "kugou_songs").status, FavoriteSectionStatus::empty);

        // An environment change resets and loads; the same key again does nothing.
        const int checks = fake->checks;
        co_await hub.synchronizeEnvironment(QStringLiteral("sn-1|apps"));
        co_await hub.synchronizeEnvironment(QStringLiteral("sn-1|apps"));
        // Two calls with one key add a single check.
        VH_CO_COMPARE(fake->checks, checks + 1);

        // After dispose nothing changes and nobody hears of it.
        fake->loadDelay = 400ms;
        fake->pages.insert(QStringLiteral("kugou_songs"), FavoritePage{songs({"late"}), std::nullopt, std::nullopt});
        QCoro::Task<> late = hub.refreshCurrentSource();
        co_await QCoro::sleepFor(20ms);
        hub.dispose();
        // Read after dispose, so a signal sent by dispose itself would not count; only later ones
        // would.
        const int heard = notified;
        co_await std::move(late);
        // Longer than the load delay of 400ms, so the late page arrives within the test even if
        // the awaited refresh ended early.
        co_await QCoro::sleepFor(450ms);
        VH_CO_COMPARE(notified, heard);
        VH_CO_VERIFY(sectionOf(hub, "kugou_songs").items.isEmpty());
    }

    QCoro::Task<> loadMoreBody()
    {
        auto fake = std::make_shared<FakeGateway>();
        fake->definitions = {FavoriteSections::of(FavoriteSource::kugou).at(1)};
        const FavoriteSectionDefinition songsSection = fake->definitions.first();
        // A first page with two entries, a cursor for page 2 and a total of 42, more than the page
        // holds.
        fake->pages.insert(QStringLiteral("kugou_songs"), FavoritePage{songs({"a", "b"}), FavoriteNumberedPageCursor{2}, 42});
        FavoriteHubController hub({{FavoriteSource::kugou, fake}}, kQuick);
        co_await hub.loadSource(FavoriteSource::kugou);

        // Known entries and a repeat inside the page are dropped; the new cursor is taken; a page
        // without total keeps the known one.
        fake->pages.insert(QStringLiteral("kugou_songs+"), FavoritePage{songs({"b", "c", "c"}), FavoriteNumberedPageCursor{3}, std::nullopt});
        QCoro::Task<> more = hub.loadMoreSection(FavoriteSource::kugou, songsSection);
        // A second load-more while the first runs does nothing.
        co_await hub.loadMoreSection(FavoriteSource::kugou, songsSection);
        // The second call came back while the first was still waiting; only now is the first one's
        // page merged.
        co_await std::move(more);
        FavoriteSectionState section = sectionOf(hub, "kugou_songs");
        QStringList titles;
        for (const FavoriteItem &item : section.items)
            titles.append(item.title);
        // Held a, b plus the page b, c, c gives a, b, c, with the held order first.
        VH_CO_COMPARE(titles, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        VH_CO_VERIFY(section.nextCursor == FavoritePageCursor(FavoriteNumberedPageCursor{3}));
        VH_CO_COMPARE(section.total, std::optional<qint64>(42));
        // Further pages are asked for 100 at a time. One log entry means the second call never
        // reached the gateway.
        VH_CO_COMPARE(fake->started.filter(QStringLiteral("kugou_songs+/100")).size(), 1);

        // A page without a cursor ends the paging.
        fake->pages.insert(QStringLiteral("kugou_songs+"), FavoritePage{songs({"d"}), std::nullopt, std::nullopt});
        co_await hub.loadMoreSection(FavoriteSource::kugou, songsSection);
        VH_CO_VERIFY(!sectionOf(hub, "kugou_songs").nextCursor);
        co_await hub.loadMoreSection(FavoriteSource::kugou, songsSection);
        // Two calls reached the source; the third found no cursor and asked for nothing.
        VH_CO_COMPARE(fake->started.filter(QStringLiteral("kugou_songs+")).size(), 2);

        // A failed page keeps the entries and tells why.
        fake->pages.insert(QStringLiteral("kugou_songs"), FavoritePage{songs({"a"}), FavoriteNumberedPageCursor{2}, std::nullopt});
        // Loads the first page again, which brings back a cursor; without one the next load-more
        // would do nothing and could not fail.
        co_await hub.retrySection(FavoriteSource::kugou, songsSection);
        fake->failures.insert(QStringLiteral("kugou_songs+"), QString());
        // Two blanks are not empty, so the fake does throw, but they tell the user nothing: the
        // hub puts its own text in place of a blank message.
        fake->failures[QStringLiteral("kugou_songs+")] = QStringLiteral("  ");
        co_await hub.loadMoreSection(FavoriteSource::kugou, songsSection);
        section = sectionOf(hub, "kugou_songs");
        VH_CO_VERIFY(!section.isLoadingMore);
        VH_CO_COMPARE(section.loadMoreErrorMessage, QStringLiteral("加载更多失败"));
        VH_CO_VERIFY(!section.items.isEmpty());
    }

private Q_SLOTS:
    // Qt Test runs private slots, so the coroutines above stay outside this section and each slot
    // hands one to VH_RUN_CORO.
    void loadsOnceAndRefreshesInPlace() { VH_RUN_CORO(loadsOnceAndRefreshesInPlaceBody()); }
    void timeLimitsAndFailures() { VH_RUN_CORO(timeLimitsAndFailuresBody()); }
    void twoPreviewsAtATime() { VH_RUN_CORO(twoPreviewsAtATimeBody()); }
    void staleResultsDropped() { VH_RUN_CORO(staleResultsDroppedBody()); }
    void loadMore() { VH_RUN_CORO(loadMoreBody()); }
    void previewSizes()
    {
        // Recent entries preview 100; for the local source the section at index 1 previews 9 and
        // the one at index 0 previews 10.
        QCOMPARE(FavoriteHubController::previewSizeOf(FavoriteSections::of(FavoriteSource::recent).first()), 100);
        QCOMPARE(FavoriteHubController::previewSizeOf(FavoriteSections::of(FavoriteSource::local).at(1)), 9);
        QCOMPARE(FavoriteHubController::previewSizeOf(FavoriteSections::of(FavoriteSource::local).at(0)), 10);
    }

    // Pages merge by identity: a held entry, a repeat inside the page and the same id at another
    // source or of another type are told apart; the held copy stays as it was.
    void mergeByIdentity()
    {
        const FavoriteItemList held = FavoriteItemList(songs({"1", "2"}));
        FavoriteItem otherSource = song(QStringLiteral("3"));
        otherSource.source = FavoriteSource::netease;
        FavoriteItem otherType = song(QStringLiteral("3"));
        otherType.resourceType = FavoriteResourceType::album;
        QList<FavoriteItem> page = songs({"2", "3", "3", "4"});
        page << otherSource << otherType;
        const FavoriteItemList merged = FavoriteHubController::mergeByStableKey(held, page);
        QStringList keys;
        for (const FavoriteItem &item : merged)
            keys << item.stableKey();
        // Two held entries plus six in the page, less the known "2" and the second "3", leave six.
        // New entries follow the held ones in page order.
        QCOMPARE(keys, QStringList({"kugou:song:1", "kugou:song:2", "kugou:song:3", "kugou:song:4",
                                    "netease:song:3", "kugou:album:3"}));
        QCOMPARE(merged.size(), 6);
        QCOMPARE(merged.at(2).title, QStringLiteral("3"));
        QCOMPARE(merged.last().stableKey(), QStringLiteral("kugou:album:3"));
        QCOMPARE(merged.toList().size(), 6);
        // The merge returns a new list and leaves its input alone.
        QCOMPARE(held.size(), 2);
        // Both ids are known by now, so merging them again adds nothing.
        QCOMPARE(FavoriteHubController::mergeByStableKey(merged, songs({"1", "4"})).size(), 6);
        QVERIFY(FavoriteItemList().isEmpty());
        // The iterators come from two separate empty lists and must still be equal, so a loop over
        // a default list ends at once.
        QVERIFY(FavoriteItemList().begin() == FavoriteItemList().end());
    }
};

// Stands after the class, as does the moc include, which a Q_OBJECT class defined in a .cpp file
// needs.
VH_TEST_CLASS(FavoriteHubControllerTest)
#include "favorite_hub_controller_test.moc"
