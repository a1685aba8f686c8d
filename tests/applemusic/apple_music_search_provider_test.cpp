/*
 * Tests the search provider without any widgets, against a fake web API and with a typing pause
 * that is fired by hand. init() gives a test fresh routes, a fresh library fixture and a
 * preferences file in a new temporary folder, and make() builds a provider on top of them. Most
 * tests are a slot that runs a coroutine of the same name ending in Body. They usually store
 * keywords, call initialize(), type or submit, and then compare the provider's state with the
 * requests the fake recorded. The fixture and routes can be changed midway, which changes the
 * answers that follow.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/state/apple_music_search_provider.h"

#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"

#include "support/apple_library_fixtures.h"
#include "support/apple_page_rig.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
namespace fx = vhtest::applefix;
using Phase = AppleMusicSearchPhase;
using Domain = AppleMusicSearchDomain;
using Type = AppleMusicSearchType;

namespace {

const QString kAppleMusicSearchProviderApi = QStringLiteral("127.0.175.121");
// The provider's own preference key, so the tests can seed and read the list it works on.
const QString kKey = QString::fromLatin1(PreferenceKeys::appleMusicRecentSearchKeywords);

// The typing pause under the test's hand: it fires only when told.
class ManualTimer : public AppleMusicHintTimer {
public:
    // Kept outside the timer because the provider takes the timer over as a unique_ptr. Through
    // this shared part the test can still look at it and fire it.
    struct Shared {
        // Holds the latest callback. A new start() overwrites it, so the callback of an earlier
        // keystroke can no longer run, just as a restarted pause would drop it.
        std::function<void()> fire;
        bool active = false;
        int starts = 0;
        // The delay last asked for. It is recorded for the tests to compare and is not waited for.
        int lastMs = 0;
    };
    explicit ManualTimer(std::shared_ptr<Shared> shared)
        : m(std::move(shared))
    {
    }
    void start(int ms, std::function<void()> fire) override
    {
        m->fire = std::move(fire);
        m->active = true;
        ++m->starts;
        m->lastMs = ms;
    }
    // The callback stays stored after a stop. The test class's fire() checks the active flag, so a
    // stopped pause is reported as a failure instead of being fired.
    void stop() override { m->active = false; }
    bool isActive() const override { return m->active; }

private:
    std::shared_ptr<Shared> m;
};

// Makes an item directly, without going through API JSON, for the tests of the static matching
// functions.
AppleMusicItem item(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString())
{
    AppleMusicItem made;
    made.id = id;
    made.type = type;
    made.title = title;
    made.subtitle = subtitle;
    return made;
}

// Keeps order and duplicates, so comparing the result checks ranking and repeated entries as well
// as content.
QStringList titlesOf(const QList<AppleMusicItem> &items)
{
    QStringList titles;
    for (const AppleMusicItem &i : items)
        titles.append(i.title);
    return titles;
}

} // namespace

// The search state against the fake web API: the typing pause and its hint requests, answers
// that come too late, the recent keywords in the preferences, the two domains and the library's
// own matching.
class AppleMusicSearchProviderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;
    std::shared_ptr<fx::LibraryFixture> m_library;
    // QTemporaryDir removes its folder when destroyed, so preferences do not carry over from one
    // test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so on destruction it goes first, while its folder still exists.
    std::unique_ptr<PreferencesUtils> m_prefs;
    // Belongs to the provider that make() built last.
    std::shared_ptr<ManualTimer::Shared> m_timer;

    // Replaces m_timer too, so fire() acts on the newest provider. The provider gets the test's
    // own preferences and not the app-wide instance, and m_prefs has to outlive it.
    std::unique_ptr<AppleMusicSearchProvider> make()
    {
        m_timer = std::make_shared<ManualTimer::Shared>();
        return std::make_unique<AppleMusicSearchProvider>(std::make_unique<ManualTimer>(m_timer), nullptr, m_prefs.get());
    }
    void fire()
    {
        QVERIFY(m_timer->active);
        // Cleared before the call and not after, so that a callback that starts the pause again
        // leaves it active.
        m_timer->active = false;
        // Works on a copy, because the callback may start the timer again and so replace the
        // stored function while it is still running.
        auto fire = m_timer->fire;
        fire();
    }
    QString iniPath() const { return m_dir->filePath(QStringLiteral("preferences.ini")); }
    // Call it before initialize(), which is where the provider reads the list.
    void storeKeywords(const QStringList &keywords) { QVERIFY(m_prefs->setStringList(kKey, keywords)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_api = std::make_unique<FakeAppleMusicApi>();
        // init() gives the app's configuration the same two tokens.
        m_api->developerToken = QStringLiteral("dev-token");
        m_api->userToken = QStringLiteral("user-token");
        QVERIFY(m_api->start(QHostAddress(kAppleMusicSearchProviderApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        // The tests count requests with requestsTo(), so the record has to start empty.
        m_api->requests.clear();
        // Removes failing or delayed routes a previous test put in. This must come before
        // install(), or the new fixture's routes would be cleared as well.
        m_api->clearRoutes();
        m_library = std::make_shared<fx::LibraryFixture>();
        fx::LibraryFixture::install(*m_api, m_library);
        m_dir = std::make_unique<QTemporaryDir>();
        // The folder is new, so the file holds no keywords until a test stores some.
        m_prefs = std::make_unique<PreferencesUtils>(iniPath());
        // Set again for every test, because two of them replace the tokens midway.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0"), QStringLiteral("user-token"));
    }

    void typingDebouncesOneHintRequestAndBlankReturnsToLanding() { VH_RUN_CORO(typingDebouncesOneHintRequestAndBlankReturnsToLandingBody()); }
    QCoro::Task<> typingDebouncesOneHintRequestAndBlankReturnsToLandingBody()
    {
        storeKeywords({QStringLiteral("Blue Train")});
        auto p = make();
        co_await p->initialize();
        // Early enough even though the provider is already initialized: the request goes out when
        // the pause is fired, not before.
        m_library->hints = {QStringLiteral("blue moon")};
        // Two keystrokes within one pause must give a single request, for the trimmed "bl".
        // Nothing is sent for "b", as the later check of hintCalls shows.
        p->onKeywordChanged(QStringLiteral("b"));
        p->onKeywordChanged(QStringLiteral(" bl "));
        VH_CO_COMPARE(p->phase(), Phase::preview);
        VH_CO_COMPARE(p->keyword(), QStringLiteral("bl"));
        VH_CO_COMPARE(m_timer->lastMs, 250);
        fire();
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return !p->hints().isEmpty(); }));
        VH_CO_COMPARE(m_library->hintCalls, 1);
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/search/hints")).first().queryValue(QStringLiteral("term")),
                      QStringLiteral("bl"));
        // "bl" matches the recent "Blue Train" regardless of case, so that comes first. The
        // service's "blue moon" follows, and the typed keyword itself closes the list.
        VH_CO_COMPARE(p->hints(), (QStringList{QStringLiteral("Blue Train"), QStringLiteral("blue moon"), QStringLiteral("bl")}));

        // Spaces alone trim to nothing. That counts as clearing the field: the phase returns to
        // landing, the hints go and the running pause is stopped, while the recent keywords stay.
        p->onKeywordChanged(QStringLiteral("   "));
        VH_CO_COMPARE(p->phase(), Phase::landing);
        VH_CO_VERIFY(p->hints().isEmpty());
        VH_CO_VERIFY(!m_timer->active);
        VH_CO_COMPARE(p->recentKeywords(), QStringList{QStringLiteral("Blue Train")});
    }

    void lateHintAnswersAreDropped_data()
    {
        // The number selects what happens between the hint request and its answer.
        QTest::addColumn<int>("after");
        QTest::newRow("typed on") << 0;
        QTest::newRow("submitted") << 1;
        QTest::newRow("cleared") << 2;
    }
    void lateHintAnswersAreDropped()
    {
        QFETCH(int, after);
        VH_RUN_CORO(lateHintAnswersAreDroppedBody(after));
    }
    QCoro::Task<> lateHintAnswersAreDroppedBody(int after)
    {
        // The answer takes 150 ms, which leaves time to change the state while the request is
        // still open.
        m_api->route(QStringLiteral("/v1/catalog/cn/search/hints"),
                     [](const Request &) { return Reply{200, fx::dump(fx::json{{"results", {{"terms", {"late one"}}}}}), 150}; });
        auto p = make();
        co_await p->initialize();
        p->onKeywordChanged(QStringLiteral("la"));
        fire();
        // Typing on, submitting and clearing must each make the open hint request stale. The
        // submit runs detached, so that it overlaps the request instead of being awaited first.
        if (after == 0)
            p->onKeywordChanged(QStringLiteral("lat"));
        else if (after == 1)
            runDetached(p->submitSearch(QStringLiteral("la")), QStringLiteral("test"));
        else
            p->clearKeyword();
        // Makes sure the request really went out. Without this the test would also pass if no hint
        // had been asked for.
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return !m_api->requestsTo(QStringLiteral("/v1/catalog/cn/search/hints")).isEmpty(); }));
        // Twice the answer's delay, so the late answer has had time to arrive and be dropped.
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        VH_CO_VERIFY(!p->hints().contains(QStringLiteral("late one")));
    }

    void hintsMergeRecentFirstThenServiceThenKeywordAtMostTen() { VH_RUN_CORO(hintsMergeRecentFirstThenServiceThenKeywordAtMostTenBody()); }
    QCoro::Task<> hintsMergeRecentFirstThenServiceThenKeywordAtMostTenBody()
    {
        // "red" does not contain "Blue" and must be left out. The other two match regardless of
        // case and keep their stored order.
        storeKeywords({QStringLiteral("BLUES again"), QStringLiteral("red"), QStringLiteral("Blue Note")});
        // Three entries here and eleven from the loop make fourteen. Without the blank and the
        // repeated "blue 1", twelve different hints remain.
        QStringList fourteen{QStringLiteral("blue 1"), QStringLiteral(" "), QStringLiteral("blue 1")};
        for (int i = 2; i <= 12; ++i)
            fourteen.append(QStringLiteral("blue %1").arg(i));
        m_library->hints = fourteen;
        auto p = make();
        co_await p->initialize();
        p->onKeywordChanged(QStringLiteral("Blue"));
        fire();
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return !p->hints().isEmpty(); }));
        const QStringList hints = p->hints();
        // Two recent matches, twelve service hints and the keyword would make fifteen. The cut at
        // ten leaves the two recent ones and "blue 1" to "blue 8".
        VH_CO_COMPARE(hints.size(), 10);
        VH_CO_COMPARE(hints.mid(0, 3), (QStringList{QStringLiteral("BLUES again"), QStringLiteral("Blue Note"), QStringLiteral("blue 1")}));
        VH_CO_VERIFY(!hints.contains(QStringLiteral("Blue"))); // the keyword falls past the tenth
        // A failed hint request still gives the recent matches and the keyword.
        m_api->route(QStringLiteral("/v1/catalog/cn/search/hints"), [](const Request &) { return Reply{500, "{}"}; });
        p->onKeywordChanged(QStringLiteral("note"));
        fire();
        // Waits for the exact list and not just for any hints, because those for "Blue" may still
        // be showing at first. "Blue Note" contains "note" when case is ignored.
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return p->hints() == QStringList{QStringLiteral("Blue Note"), QStringLiteral("note")}; }));
    }

    void recentKeywordsFoldCaseCapAtTwentyAndSurviveRestart() { VH_RUN_CORO(recentKeywordsFoldCaseCapAtTwentyAndSurviveRestartBody()); }
    QCoro::Task<> recentKeywordsFoldCaseCapAtTwentyAndSurviveRestartBody()
    {
        // Loading cleans the stored list: " jazz " is trimmed, "JAZZ" is dropped as the same word
        // in other case, and the empty entry goes. What remains is jazz, rock.
        storeKeywords({QStringLiteral(" jazz "), QStringLiteral("JAZZ"), QString(), QStringLiteral("rock")});
        auto p = make();
        co_await p->initialize();
        VH_CO_COMPARE(p->recentKeywords(), (QStringList{QStringLiteral("jazz"), QStringLiteral("rock")}));
        // The same word in other case replaces the old entry: it moves to the front and takes the
        // new spelling.
        co_await p->submitSearch(QStringLiteral("Rock"));
        VH_CO_COMPARE(p->recentKeywords(), (QStringList{QStringLiteral("Rock"), QStringLiteral("jazz")}));
        // Eighteen more on top of Rock and jazz make exactly twenty, so nothing has been dropped
        // yet and jazz, the oldest, is last.
        for (int i = 1; i <= 18; ++i)
            co_await p->submitSearch(QStringLiteral("k%1").arg(i));
        VH_CO_COMPARE(p->recentKeywords().size(), 20);
        VH_CO_COMPARE(p->recentKeywords().last(), QStringLiteral("jazz"));
        // The twenty-first keyword pushes out the oldest, jazz, and leaves Rock at the end.
        co_await p->submitSearch(QStringLiteral("k20"));
        VH_CO_COMPARE(p->recentKeywords().size(), 20);
        VH_CO_COMPARE(p->recentKeywords().first(), QStringLiteral("k20"));
        VH_CO_COMPARE(p->recentKeywords().last(), QStringLiteral("Rock"));
        VH_CO_VERIFY(!p->recentKeywords().contains(QStringLiteral("jazz")));

        // Another run of the app reads what this one wrote.
        p.reset();
        // A new object on the same path has to read the file again. The first provider is reset
        // beforehand, because it was built with a pointer to the old object.
        m_prefs = std::make_unique<PreferencesUtils>(iniPath());
        auto again = make();
        co_await again->initialize();
        VH_CO_COMPARE(again->recentKeywords().first(), QStringLiteral("k20"));
        VH_CO_COMPARE(again->recentKeywords().size(), 20);

        int told = 0;
        // Counts the change signals. Clearing a filled history tells listeners once, and clearing
        // one that is already empty tells them nothing.
        connect(again.get(), &AppleMusicSearchProvider::changed, this, [&told] { ++told; });
        again->clearHistory();
        VH_CO_COMPARE(told, 1);
        again->clearHistory();
        VH_CO_COMPARE(told, 1);
        VH_CO_VERIFY(again->hasNoHistory());
    }

    void withoutDeveloperTokenNothingIsReadOrStored() { VH_RUN_CORO(withoutDeveloperTokenNothingIsReadOrStoredBody()); }
    QCoro::Task<> withoutDeveloperTokenNothingIsReadOrStoredBody()
    {
        // Stored while the preferences are at hand, so there is a value that the provider could
        // wrongly read or overwrite.
        storeKeywords({QStringLiteral("kept")});
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        auto p = make();
        co_await p->initialize();
        VH_CO_COMPARE(p->configErrorMessage().value_or(QString()),
                      QStringLiteral("请先在 lib/applemusic/data/config/apple_music_local_config 配置 Developer Token"));
        // Without a developer token the provider does not take up its preferences at all, so
        // "kept" is not shown as a recent keyword.
        VH_CO_VERIFY(!p->hasPreferences());
        VH_CO_VERIFY(p->recentKeywords().isEmpty());
        // With preferences this would put "new" at the front of the stored list. The check below
        // shows that the list is unchanged.
        co_await p->submitSearch(QStringLiteral("new"));
        // Reads the ini file directly, past both the provider and m_prefs, to see what is really
        // stored.
        QSettings ini(iniPath(), QSettings::IniFormat);
        VH_CO_COMPARE(ini.value(kKey).toStringList(), QStringList{QStringLiteral("kept")});
    }

    void catalogueSearchAndDomainSwitching() { VH_RUN_CORO(catalogueSearchAndDomainSwitchingBody()); }
    QCoro::Task<> catalogueSearchAndDomainSwitchingBody()
    {
        m_library->catalogSearch = fx::search({{QStringLiteral("songs"), {fx::song(QStringLiteral("s1"), QStringLiteral("Blue"), QStringLiteral("A"))}},
                                               {QStringLiteral("albums"), {fx::resource(QStringLiteral("a1"), QStringLiteral("albums"), QStringLiteral("Blue LP"))}}});
        m_library->songs = {fx::librarySong(QStringLiteral("i.1"), QStringLiteral("Blue in Green"), QStringLiteral("Miles"))};
        auto p = make();
        co_await p->initialize();
        co_await p->submitSearch(QStringLiteral("  blue "));
        VH_CO_COMPARE(p->committedKeyword(), QStringLiteral("blue"));
        const auto asked = m_api->requestsTo(QStringLiteral("/v1/catalog/cn/search"));
        // How many requests one search makes is measured here and not assumed. The comparison
        // after the return to the catalogue expects exactly twice this number.
        const qsizetype firstSearch = asked.size();
        VH_CO_VERIFY(firstSearch >= 1);
        VH_CO_COMPARE(asked.first().queryValue(QStringLiteral("term")), QStringLiteral("blue"));
        VH_CO_VERIFY(!p->catalogResult().songs.isEmpty());
        VH_CO_VERIFY(p->hasCommittedResults());
        // With committed results on screen the domain tabs are hidden. They do show while a
        // keyword is being typed, which emptyMessagesByPhase() checks.
        VH_CO_VERIFY(!p->showDomainTabs());

        // Picks a type other than the default, so that the reset caused by the domain switch can
        // be seen.
        p->selectType(Type::albums);
        VH_CO_COMPARE(p->selectedType(), Type::albums);
        co_await p->selectDomain(Domain::library);
        VH_CO_COMPARE(p->selectedType(), Type::bestMatch);
        // The switch searches the library for the committed "blue" without a new submit, and finds
        // the one song whose title contains it.
        VH_CO_COMPARE(titlesOf(p->libraryResult().songs), QStringList{QStringLiteral("Blue in Green")});
        // The library offers no music videos, so this choice is ignored and the type stays at best
        // match.
        p->selectType(Type::musicVideos);
        VH_CO_COMPARE(p->selectedType(), Type::bestMatch);
        p->selectType(Type::playlists);
        VH_CO_VERIFY(p->showDomainTabs() == false);
        // The message names the committed keyword and is worded for the library; the catalogue has
        // its own wording.
        VH_CO_COMPARE(p->getEmptyMessage(), QStringLiteral("未在资料库中找到“blue”相关内容"));
        co_await p->selectDomain(Domain::appleMusic);
        // Coming back searches the catalogue again and does not reuse the earlier result.
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/search")).size(), 2 * firstSearch);

        // The library without a user token ends at once with its message.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0"), QString());
        co_await p->selectDomain(Domain::library);
        VH_CO_COMPARE(p->errorMessage().value_or(QString()),
                      QStringLiteral("资料库搜索需要 Music-User-Token，请先在 lib/applemusic/data/config/apple_music_local_config 配置"));
        // The missing token must end the search, not leave it loading.
        VH_CO_VERIFY(!p->isLoading());
    }

    void failedSearchShowsItsErrorAndRetryRunsAgain() { VH_RUN_CORO(failedSearchShowsItsErrorAndRetryRunsAgainBody()); }
    QCoro::Task<> failedSearchShowsItsErrorAndRetryRunsAgainBody()
    {
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const Request &) { return Reply{500, "{}"}; });
        auto p = make();
        co_await p->initialize();
        co_await p->submitSearch(QStringLiteral("x"));
        // Only the fixed beginning is compared, since the rest carries the details of the error.
        VH_CO_VERIFY(p->errorMessage().value_or(QString()).startsWith(QStringLiteral("搜索失败: ")));
        VH_CO_VERIFY(p->catalogResult() == AppleMusicSearchPayload::empty());
        // Puts the working search route back in place of the failing one, so the retry can
        // succeed.
        fx::LibraryFixture::install(*m_api, m_library);
        // retry() uses the committed "x" again. The fixture has no catalogue results for it, so
        // the error gives way to the empty message naming that keyword.
        co_await p->retry();
        VH_CO_VERIFY(!p->errorMessage());
        VH_CO_COMPARE(p->getEmptyMessage(), QStringLiteral("未找到“x”相关内容"));
    }

    void clearingDropsARunningSearch() { VH_RUN_CORO(clearingDropsARunningSearchBody()); }
    QCoro::Task<> clearingDropsARunningSearchBody()
    {
        // The slow answer does carry a song, so an answer wrongly applied after clearing would
        // show up in catalogResult().
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const Request &) {
            return Reply{200, fx::search({{QStringLiteral("songs"), {fx::song(QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("A"))}}}), 150};
        });
        auto p = make();
        co_await p->initialize();
        // Runs detached so the test can go on while the answer is open. Loading is checked
        // straight after, so submitSearch() has to set it before its first wait.
        runDetached(p->submitSearch(QStringLiteral("slow")), QStringLiteral("test"));
        VH_CO_VERIFY(p->isLoading());
        p->clearKeyword();
        // Outlasts the 150 ms answer. The checks below then show that it was dropped and did not
        // bring the result phase back.
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        VH_CO_COMPARE(p->phase(), Phase::landing);
        VH_CO_VERIFY(!p->isLoading());
        VH_CO_VERIFY(p->catalogResult().songs.isEmpty());
    }

    void libraryMatchesTitleOrSubtitleInBestMatchOrder()
    {
        _AppleMusicLibrarySearchIndex index;
        // The first song matches through its subtitle alone. The second has the id " x ", which is
        // the same as the first album's id once trimmed.
        index.songs = {item(QStringLiteral("s1"), QStringLiteral("songs"), QStringLiteral("Nothing"), QStringLiteral("Blue Band")),
                       item(QStringLiteral(" x "), QStringLiteral("songs"), QStringLiteral("Blue x"))};
        // "Blue album" shares its id with a song, so it is missing from the best match. The two
        // items without an id cannot be told apart by it; they have the same title but different
        // subtitles, and both stay.
        index.albums = {item(QStringLiteral("x"), QStringLiteral("library-albums"), QStringLiteral("Blue album")),
                        item(QString(), QStringLiteral("library-albums"), QStringLiteral("Blue"), QStringLiteral("A")),
                        item(QString(), QStringLiteral("library-albums"), QStringLiteral("Blue"), QStringLiteral("B"))};
        index.artists = {item(QStringLiteral("r1"), QStringLiteral("library-artists"), QStringLiteral("BLUEY"))};
        index.playlists = {item(QStringLiteral("p1"), QStringLiteral("library-playlists"), QStringLiteral("Red"))};
        const AppleMusicSearchPayload result = AppleMusicSearchProvider::_searchLibrary(index, QStringLiteral("blue"));
        // The order is songs, artists, then albums. "BLUEY" shows that case is ignored, and "Red"
        // matches nothing.
        QCOMPARE(titlesOf(result.bestMatch),
                 (QStringList{QStringLiteral("Nothing"), QStringLiteral("Blue x"), QStringLiteral("BLUEY"), QStringLiteral("Blue"), QStringLiteral("Blue")}));
        // Repeated ids are dropped in the best match alone; the album list still holds all three.
        QCOMPARE(result.albums.size(), 3);
        QVERIFY(result.playlists.isEmpty());
        // A blank keyword must match nothing. Taken literally, empty text is contained in every
        // title.
        QVERIFY(AppleMusicSearchProvider::_searchLibrary(index, QStringLiteral("  ")).bestMatch.isEmpty());
        // Hints are titles in the order songs, albums, artists. "Nothing", which matched by
        // subtitle, is not offered, and the title shared by two albums appears once.
        QCOMPARE(AppleMusicSearchProvider::_buildLibraryHintsFrom(index, QStringLiteral("BLUE")),
                 (QStringList{QStringLiteral("Blue x"), QStringLiteral("Blue album"), QStringLiteral("Blue"), QStringLiteral("BLUEY")}));

        AppleMusicTrack track;
        track.id = QStringLiteral("t");
        track.title = QStringLiteral("T");
        // A blank artist name counts as missing, so the item's subtitle falls back to the track's
        // own, trimmed from " Sub " to "Sub".
        track.artistName = QStringLiteral("  ");
        track.subtitle = QStringLiteral(" Sub ");
        track.targetUrl = QStringLiteral("https://x/t");
        const AppleMusicItem made = AppleMusicSearchProvider::_trackToItem(track);
        QCOMPARE(made.subtitle, QStringLiteral("Sub"));
        QCOMPARE(made.url, QStringLiteral("https://x/t"));
        QCOMPARE(made.type, QStringLiteral("songs"));
        QCOMPARE(made.typeLabel, QStringLiteral("歌曲"));
    }

    void libraryIndexLoadsFourListsOf200AndReloadsPerSearch() { VH_RUN_CORO(libraryIndexLoadsFourListsOf200AndReloadsPerSearchBody()); }
    QCoro::Task<> libraryIndexLoadsFourListsOf200AndReloadsPerSearchBody()
    {
        m_library->albums = {fx::libraryItem(QStringLiteral("l.a"), QStringLiteral("library-albums"), QStringLiteral("Kind of Blue"), QStringLiteral("Miles"))};
        auto p = make();
        co_await p->initialize();
        // Chosen before typing, so the hints come from the library index and the catalogue's hint
        // route is not called.
        co_await p->selectDomain(Domain::library);
        p->onKeywordChanged(QStringLiteral("kind"));
        fire();
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return p->hints().contains(QStringLiteral("Kind of Blue")); }));
        // The index is fetched by the first hint, in pages of up to 100 entries.
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/albums")).first().queryValue(QStringLiteral("limit")), QStringLiteral("100"));
        // One request is enough for a list that fits on its first page.
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/songs")).size(), 1);
        VH_CO_COMPARE(m_library->hintCalls, 0);
        // Hints reuse the index; each committed search loads it again.
        p->onKeywordChanged(QStringLiteral("kin"));
        fire();
        // The keyword is checked as well, since the hints of the previous one may still be
        // showing.
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return p->keyword() == QLatin1String("kin") && !p->hints().isEmpty(); }));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/albums")).size(), 1);
        // Hints from the kept index again: reading it must not use it up.
        p->onKeywordChanged(QStringLiteral("ki"));
        fire();
        VH_CO_VERIFY(co_await fx::waitUntil([&] { return p->keyword() == QLatin1String("ki") && p->hints().contains(QStringLiteral("Kind of Blue")); }));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/albums")).size(), 1);
        // "miles" is found in the album's subtitle and not in its title. The second albums request
        // shows that a committed search does not rely on the index kept for hints.
        co_await p->submitSearch(QStringLiteral("miles"));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/albums")).size(), 2);
        VH_CO_COMPARE(titlesOf(p->libraryResult().bestMatch), QStringList{QStringLiteral("Kind of Blue")});
    }

    void emptyMessagesByPhase()
    {
        // Built directly and not initialized: the messages and labels depend on the phase and the
        // arguments, so no request is needed.
        AppleMusicSearchProvider p(std::make_unique<ManualTimer>(std::make_shared<ManualTimer::Shared>()), nullptr, m_prefs.get());
        QCOMPARE(p.getEmptyMessage(), QStringLiteral("暂无搜索内容"));
        // Typing moves to the preview phase at once, before the pause has run out, so the message
        // changes from search content to suggestions.
        p.onKeywordChanged(QStringLiteral("q"));
        QCOMPARE(p.getEmptyMessage(), QStringLiteral("暂无搜索建议"));
        QVERIFY(p.showDomainTabs());
        // Music videos are not among these five, which is why choosing that type in the library
        // has no effect.
        QCOMPARE(AppleMusicSearchProvider::typesFor(Domain::library).size(), 5);
        QCOMPARE(AppleMusicSearchProvider::getTypeLabel(Type::musicVideos), QStringLiteral("音乐视频"));
        QCOMPARE(AppleMusicSearchProvider::getDomainLabel(Domain::library), QStringLiteral("你的资料库"));
    }
};
VH_TEST_CLASS(AppleMusicSearchProviderTest)

#include "apple_music_search_provider_test.moc"
