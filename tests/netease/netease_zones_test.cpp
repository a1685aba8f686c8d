// The HiFi and Dolby zones: the module mappings, the sorting into sections and guess tabs, and
// the tab's plays against the simulated player.

#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/toast_utils.h"

#include "netease_support.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using Tab = NetEaseHiFiTab;
using Modules = QList<NetEaseHifiModule>;
using namespace std::chrono_literals;

namespace {

const QString kNeteaseZonesPlayer = QStringLiteral("127.0.176.184");
const QString kNeteaseZonesFake = QStringLiteral("127.0.176.185");
// The fake service answers by path, so the same constants serve setAnswer and setFailure; a later
// call for a path replaces what the tabs get from it.
const QString kHifiPath = QStringLiteral("/openapi/music/basic/yida/hifi/get");
const QString kDolbyPath = QStringLiteral("/openapi/music/basic/dolby/list/get/v3");

// "title{key:id>ext,...;key:...}|..." with cover and VIP marks where set.
QString summary(const Modules &modules)
{
    // The result doubles as an emptiness check: no modules join to an empty string, so an expected
    // QString() in the rows means that every module was dropped.
    QStringList out;
    for (const NetEaseHifiModule &module : modules) {
        QStringList groups;
        for (const auto &group : module.resourceGroups) {
            QStringList cards;
            for (const NetEaseCard &card : group.cards) {
                QString c = card.id;
                // The mark depends on the optional being set, not on its text, so "r9>r9" (id and
                // song id alike) stays distinct from a bare "r9" with no song id.
                if (card.extSongId)
                    c += QStringLiteral(">") + *card.extSongId;
                if (card.vipPlayFlag)
                    c += QStringLiteral("*");
                if (!card.coverUrl.isEmpty())
                    c += QStringLiteral("@") + card.coverUrl;
                cards.append(c);
            }
            // The key is printed even when empty, so a group without a kind shows as ":1".
            groups.append(group.key + QStringLiteral(":") + cards.join(QLatin1Char(',')));
        }
        out.append(module.title + (module.positionCode ? QStringLiteral("#") + *module.positionCode : QString()) + QStringLiteral("{")
                   + groups.join(QLatin1Char(';')) + QStringLiteral("}"));
    }
    return out.join(QLatin1Char('|'));
}

// Builds a module with predictable ids of the form title-group-index, so "h-0-0" is the first card
// of the first group of "h". The card count is per group: two cards in two groups give four
// entries in the flat list. The first group is keyed "song" and each later one "artist".
NetEaseHifiModule module(const QString &title, int cards, int groups = 1, const QString &code = QString())
{
    NetEaseHifiModule m;
    m.title = title;
    // The optional stays unset for an empty code, which keeps "no code" apart from "blank code".
    if (!code.isEmpty())
        m.positionCode = code;
    for (int g = 0; g < groups; ++g) {
        NetEaseHifiResourceGroup group;
        group.key = g == 0 ? QStringLiteral("song") : QStringLiteral("artist");
        for (int i = 0; i < cards; ++i) {
            NetEaseCard card;
            card.id = title + QStringLiteral("-%1-%2").arg(g).arg(i);
            card.title = card.id;
            card.extSongId = card.id;
            group.cards.append(card);
        }
        // The flat list repeats the cards of the groups in group order, so a test may clear the
        // groups and still have cards.
        m.cards += group.cards;
        m.resourceGroups.append(group);
    }
    return m;
}

// The order is that of the sections on the tab: hi-res, master, guess, album, test disc. An
// unfilled section reads as an empty string, so the list has five entries whatever was sorted.
QStringList sectionsOf(const Tab::Mapped &m)
{
    return {m.hiResTitle.value_or(QString()), m.masterTitle.value_or(QString()), m.guessTitle.value_or(QString()),
            m.albumTitle.value_or(QString()), m.testDiscTitle.value_or(QString())};
}

QStringList tabTitles(const QList<Tab::GuessTab> &tabs)
{
    QStringList out;
    for (const auto &tab : tabs)
        out.append(tab.title);
    return out;
}

// Polls until the condition holds or the budget derived from the limit runs out. The condition is
// tested before the clock, so one that already holds returns true without suspending. The function
// is taken by value so that it lives in the coroutine frame across suspensions.
QCoro::Task<bool> waitUntil(std::function<bool()> condition, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= vhtest::waitBudget(int(limit.count())))
            co_return false;
        // Suspending gives control back to the event loop, where the awaited work makes progress;
        // a blocking sleep would stall it.
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

// The first pair with the key wins, and an absent key gives a null string.
QString valueOf(const QList<std::pair<QString, QString>> &form, const QString &key)
{
    for (const auto &pair : form)
        if (pair.first == key)
            return pair.second;
    return QString();
}

} // namespace

class NetEaseZonesTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;
    // Parent of the tabs that the tests create with plain new. It owns them, so resetting it in
    // cleanup destroys them too.
    std::unique_ptr<QWidget> window;
    devicesim::SimBridges::NetEase &player() { return rig.sim->bridges().netease; }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        // A failure here makes QtTest skip the test functions, so none of them runs without the
        // simulated player and the fake service.
        QVERIFY2(rig.start(kNeteaseZonesPlayer, kNeteaseZonesFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    // QtTest calls this before each test function and again before each data row.
    void init()
    {
        rig.reset();
        vhtest::signInAs(QStringLiteral("user-tok-zones"));
        // Both services are singletons that outlive a test, so what they hold would otherwise
        // carry over into the next one.
        NetEaseMusicDeviceControlService::instance().clearDeviceCapabilityCache();
        NetEasePlaybackFeedbackController::instance().clear();
        window = std::make_unique<QWidget>();
        window->resize(420, 760);
        window->show();
    }
    void cleanup() { window.reset(); }

    void hifiMapping_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // The first module has a position code but no title, and the HiFi mapping does not fall
        // back to the code. The second has a title, but its only item has none, so no card is left
        // and the module goes as well.
        QTest::newRow("untitled module and titleless items vanish")
            << R"({"data":{"moduleBaseInfos":[{"positionCode":"x","resources":[{"resourceType":"song","res":[{"id":"1","title":"A"}]}]},)"
            R"({"title":"Empty","resources":[{"resourceType":"song","res":[{"id":"2"}]}]}]}})"
            << QString();
        // The empty item yields no card but still counts: "c" is at index 2, hence the built id
        // Hi_song_2. A single object under res is read as a list of one, a "//" cover gains https,
        // and a resource without res leaves no group. With no id, resourceId fills both id and
        // song id. The two song groups stay apart, unlike in the Dolby mapping.
        QTest::newRow("built id, ext from resourceId, single res, missing res")
            << R"({"data":{"moduleBaseInfos":[{"title":"Hi","positionCode":" hiResMusicPos ","resources":[)"
            R"({"resourceType":"song","res":[{"title":"a","id":"7","resourceId":"r7"},{},{"name":"c"}]},)"
            R"({"resourceType":"album","res":{"id":"al","title":"Al","picUrl":"//img/x.jpg"}},)"
            R"({"resourceType":"song"},)"
            R"({"resourceType":"song","res":[{"name":"d","resourceId":"r9"}]}]}]}})"
            << QStringLiteral("Hi#hiResMusicPos{song:7>r7,Hi_song_2;album:al@https://img/x.jpg;song:r9>r9}");
        // The group key stays empty, and resourceId is not taken over as the song id as it is for
        // the "song" kind.
        QTest::newRow("empty kind reads hifi, no ext")
            << R"({"data":{"moduleBaseInfos":[{"title":"T","resources":[{"res":[{"id":"1","title":"x","resourceId":"r"}]}]}]}})"
            << QStringLiteral("T{:1}");
        // An object where a list is expected gives no modules rather than an exception.
        QTest::newRow("wrong shapes") << R"({"data":{"moduleBaseInfos":{"title":"x"}}})" << QString();
        QTest::newRow("no data") << R"({"code":200})" << QString();
    }
    void hifiMapping()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QCOMPARE(summary(NetEaseMusicHomeService::mapHifiModulesResponse(Json::parse(answer.toStdString()))), expected);
    }

    void dolbyMapping_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // "Song" and the later "song" share one group, placed where the first appeared. A song
        // without resourceId uses its own id as song id. TRUE, 1 and "1" all count as VIP, and a
        // false vipFlag does not cancel vipPlayFlag. Item 3 has no name and the last has no id, so
        // both are dropped; no id is built here. The position code stands in for the missing
        // title.
        QTest::newRow("kinds merge by lower case, empty is dolby, flags")
            << R"({"data":{"moduleBaseInfos":[{"positionCode":"dolbyPos","resources":[)"
            R"({"resourceType":"Song","res":[{"id":"1","name":"a","vipFlag":"TRUE"}]},)"
            R"({"resourceType":"","res":[{"albumId":"9","albumName":"Al","vipFlag":1}]},)"
            R"({"resourceType":"song","res":[{"id":"2","title":"b","vipFlag":false,"vipPlayFlag":"1"},{"id":"3"},{"title":"no id"}]}]}]}})"
            << QStringLiteral("dolbyPos#dolbyPos{song:1>1*,2>2*;dolby:9*}");
        QTest::newRow("no title nor code") << R"({"data":{"moduleBaseInfos":[{"resources":[{"res":[{"id":"1","name":"a"}]}]}]}})" << QString();
    }
    void dolbyMapping()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QCOMPARE(summary(NetEaseMusicHomeService::mapDolbyModulesResponse(Json::parse(answer.toStdString()))), expected);
        // The category comes from effects, else "dolby"; the artist from the Dolby names first.
        const Modules mapped = NetEaseMusicHomeService::mapDolbyModulesResponse(Json::parse(
            R"({"data":{"moduleBaseInfos":[{"title":"D","resources":[{"resourceType":"song","res":[)"
            R"({"id":"1","name":"a","effects":" atmos ","albumArtistName":"AA","artists":[{"name":"X"}]},{"id":"2","name":"b","describe":"About"}]}]}]}})"));
        // These checks do not depend on the row. The surrounding blanks of effects are trimmed
        // off.
        QCOMPARE(mapped.first().cards.at(0).category.value_or(QString()), QStringLiteral("atmos"));
        QCOMPARE(mapped.first().cards.at(0).artist.value_or(QString()), QStringLiteral("AA"));
        QCOMPARE(mapped.first().cards.at(1).category.value_or(QString()), QStringLiteral("dolby"));
        QCOMPARE(mapped.first().cards.at(1).subtitle.value_or(QString()), QStringLiteral("About"));
    }

    void sorting_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QStringList>("sections");
        // One and Two fill hi-res and master in order. Guess then skips Three for Four, the only
        // module with two groups; Three and Five fill album and test disc, and Six is left out.
        QTest::newRow("no keyword: order, guess prefers groups")
            << QStringList{"One", "Two", "Three", "Four", "Five", "Six"} << QList<int>{1, 1, 1, 2, 1, 1}
            << QStringList{"One", "Two", "Four", "Three", "Five"};
        // The middle title matches both keywords, but a module fills one section only: hi-res
        // takes it, and master goes to the next match.
        QTest::newRow("hi-res and master in one title") << QStringList{"X", "HI-RES Master", "Master picks"} << QList<int>{1, 1, 1}
                                                        << QStringList{"HI-RES Master", "Master picks", "X", "", ""};
        QTest::newRow("fewer than five") << QStringList{"A", "B"} << QList<int>{1, 1} << QStringList{"A", "B", "", "", ""};
        // "Latest" contains "test", so it lands in the last section although it comes third.
        QTest::newRow("Latest matches test") << QStringList{"Hires", "Master", "Latest", "Album shelf", "Guess"} << QList<int>{1, 1, 1, 1, 1}
                                             << QStringList{"Hires", "Master", "Guess", "Album shelf", "Latest"};
    }
    void sorting()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, sections);
        Modules modules;
        for (int i = 0; i < titles.size(); ++i)
            modules.append(module(titles.at(i), 2, groups.at(i)));
        // A module without cards must not take a section, even where some are free, as in the row
        // with only A and B.
        modules.append(module(QStringLiteral("Nothing"), 0));
        QCOMPARE(sectionsOf(Tab::_mapModulesToState(modules, 0, S::of(nullptr))), sections);
    }

    void guessTabs()
    {
        const S &s = S::of(nullptr);
        // Codes in either order, a repeat, case and containment.
        const Modules coded{module(QStringLiteral("m"), 1, 1, QStringLiteral("jymastermusicpos")),
                            module(QStringLiteral("h"), 1, 1, QStringLiteral("xxHiResMusicPos_2")),
                            module(QStringLiteral("h2"), 1, 1, QStringLiteral("hiresmusicpos")),
                            module(QStringLiteral("e"), 0, 1, QStringLiteral("jyeffectmusicpos"))};
        // "h" comes second but its tab is first, so rank decides and not input order. "h2" has the
        // same rank and is dropped, which leaves the card of "h" in place. "e" matches a code but
        // has no cards, so it gets no tab.
        const auto tabs = Tab::_buildGuessTabsFromModules(coded, s);
        QCOMPARE(tabTitles(tabs), (QStringList{s.neteaseHifiHiResTab(), s.neteaseQualityMaster()}));
        QCOMPARE(tabs.first().cards.first().id, QStringLiteral("h-0-0"));
        QCOMPARE(Tab::_guessPriority(QStringLiteral("  ")), std::optional<int>());
        QCOMPARE(Tab::_guessPriority(QStringLiteral("SKMUSICPOS")), std::optional<int>(1));
        // No codes: the guess module's groups, at most three.
        NetEaseHifiModule grouped = module(QStringLiteral("g"), 1, 4);
        // A known key decides the title whatever its position; "misc" is unknown and takes the
        // title for index 2, songs. The fourth group falls to the limit of three.
        grouped.resourceGroups[0].key = QStringLiteral("artist");
        grouped.resourceGroups[1].key = QStringLiteral("Songs");
        grouped.resourceGroups[2].key = QStringLiteral("misc");
        QCOMPARE(tabTitles(Tab::_buildGuessTabs(grouped, s)), (QStringList{s.neteaseSearchTabArtists(), s.neteaseSearchTabSongs(), s.neteaseSearchTabSongs()}));
        NetEaseHifiModule bare = module(QStringLiteral("b"), 2);
        // With no groups, the module's flat card list still gives one tab under the general title.
        bare.resourceGroups.clear();
        QCOMPARE(tabTitles(Tab::_buildGuessTabs(bare, s)), QStringList{s.neteaseTabRecommend()});
        // An unknown key falls back to the index: 1 gives artists, 5 lies past the known positions
        // and gives the general title. The Chinese keyword wins over index 0.
        QCOMPARE(Tab::_resolveGuessTabTitle(QStringLiteral("x"), 1, s), s.neteaseSearchTabArtists());
        QCOMPARE(Tab::_resolveGuessTabTitle(QStringLiteral("艺人"), 0, s), s.neteaseSearchTabArtists());
        QCOMPARE(Tab::_resolveGuessTabTitle(QStringLiteral("x"), 5, s), s.neteaseTabRecommend());
        // The selected index after a reload: clamped, then moved to a tab with cards.
        QList<Tab::GuessTab> three{{QStringLiteral("a"), grouped.cards}, {QStringLiteral("b"), {}}, {QStringLiteral("c"), grouped.cards}};
        // 9 is clamped to 2, which has cards. 1 is in range but empty, so it moves to 0. An empty
        // list also gives 0, so the result alone does not prove that a tab exists.
        QCOMPARE(Tab::_resolveSelectedGuessIndex(three, 9), 2);
        QCOMPARE(Tab::_resolveSelectedGuessIndex(three, 1), 0);
        QCOMPARE(Tab::_resolveSelectedGuessIndex(three, -3), 0);
        QCOMPARE(Tab::_resolveSelectedGuessIndex({}, 2), 0);
    }

    // A section-2 song goes as "master_quality" with its section on 1.0.8; a section-5 song and
    // every Dolby song alone; a "hifi" card without a song id does nothing; a failed refresh
    // keeps the sections.
    void hifiPlays() { VH_RUN_CORO(hifiPlaysBody()); }
    // The checks use the VH_CO_ macros because the QtTest ones leave with a plain return, which a
    // coroutine does not allow. The recorded plays add up through the whole body, so each step
    // relies on the count left by the one before.
    QCoro::Task<> hifiPlaysBody()
    {
        player().serviceVersion = QStringLiteral("1.0.8");
        // The answer has to be in place before the tab is created, since the test does not start
        // the first load itself. "x1" has no resourceId and is of kind "hifi", so its card carries
        // no song id.
        rig.fake->setAnswer(kHifiPath, Json::parse(R"({"code":200,"data":{"moduleBaseInfos":[)"
            R"({"title":"Hi-Res picks","resources":[{"resourceType":"song","res":[{"id":"h1","title":"H1","resourceId":"h1"}]}]},)"
            R"({"title":"Master tapes","resources":[{"resourceType":"song","res":[{"id":"m1","title":"M1","resourceId":"m1"},)"
            R"({"id":"m2","title":"M2","resourceId":"m2"},{"id":"m3","title":"M3","resourceId":"m3"}]}]},)"
            R"({"title":"Guess","positionCode":"hiresmusicpos","resources":[{"resourceType":"song","res":[{"id":"g1","title":"G1","resourceId":"g1"}]}]},)"
            R"({"title":"Albums","resources":[{"resourceType":"album","res":[{"id":"a1","title":"A1"}]}]},)"
            R"({"title":"Test discs","resources":[{"resourceType":"song","res":[{"id":"t1","title":"T1","resourceId":"t1"}]},)"
            R"({"resourceType":"hifi","res":[{"id":"x1","title":"X1"}]}]}]}})"));
        // The flag selects the zone: false loads the HiFi path, true the Dolby one.
        auto *tab = new Tab(false, window.get());
        tab->show();
        VH_CO_VERIFY(co_await waitUntil([&] { return !tab->isLoading(); }, 5s));
        VH_CO_COMPARE(tab->shownState(), QStringLiteral("sections"));
        VH_CO_COMPARE(tab->state().masterCards.size(), 3);
        // The master section shows the localized label, not the module's own title "Master tapes".
        VH_CO_COMPARE(tab->sectionTitles().at(1), S::of(tab).neteaseQualityMaster());

        // Plays the middle card, m2; the whole section of three must still go out as tracks.
        co_await tab->_playSongInternal(tab->state().masterCards.at(1));
        VH_CO_COMPARE(player().plays.size(), 1);
        // The form fields hold JSON as text, so card and tracks are parsed separately.
        const Json card = Json::parse(valueOf(player().plays.at(0), QStringLiteral("card")).toStdString(), nullptr, false);
        VH_CO_COMPARE(card.value("queueMode", std::string()), std::string("snapshot"));
        VH_CO_COMPARE(card.value("category", std::string()), std::string("master_quality"));
        const Json tracks = Json::parse(valueOf(player().plays.at(0), QStringLiteral("tracks")).toStdString(), nullptr, false);
        VH_CO_COMPARE(int(tracks.size()), 3);

        co_await tab->_playSongInternal(tab->state().testDiscCards.at(0));
        VH_CO_COMPARE(player().plays.size(), 2);
        const Json single = Json::parse(valueOf(player().plays.at(1), QStringLiteral("card")).toStdString(), nullptr, false);
        // A card without queueMode passes as well, since the default is an empty string.
        VH_CO_VERIFY(single.value("queueMode", std::string()) != "snapshot");

        // A "hifi" card without a song id does nothing.
        tab->_onCardTap(tab->state().testDiscCards.at(1));
        // The tap is not awaited, so the pause gives an unwanted play time to reach the player
        // before the count is checked.
        co_await QCoro::sleepFor(200ms);
        VH_CO_COMPARE(player().plays.size(), 2);

        // The sections from the first load stay, and the error text remains unset, so a failed
        // reload is not shown in place of content.
        rig.fake->setFailure(kHifiPath);
        co_await tab->_loadHifiModules();
        VH_CO_COMPARE(tab->shownState(), QStringLiteral("sections"));
        VH_CO_VERIFY(!tab->errorText().has_value());

        rig.fake->setAnswer(kDolbyPath, Json::parse(R"({"code":200,"data":{"moduleBaseInfos":[)"
            R"({"title":"Dolby picks","resources":[{"resourceType":"song","res":[{"id":"d1","name":"D1"},{"id":"d2","name":"D2"}]}]}]}})"));
        auto *dolby = new Tab(true, window.get());
        dolby->show();
        VH_CO_VERIFY(co_await waitUntil([&] { return !dolby->isLoading(); }, 5s));
        VH_CO_COMPARE(dolby->sectionTitles().at(0), QStringLiteral("Dolby picks"));
        // The answer has no album module, so the fourth title is the Dolby label for that section.
        VH_CO_COMPARE(dolby->sectionTitles().at(3), S::of(tab).neteaseDolbyAlbums());
        // Its title has no section keyword, so the only module fills the first section, and index
        // 1 is d2.
        co_await dolby->_playSongInternal(dolby->state().hiResCards.at(1));
        VH_CO_COMPARE(player().plays.size(), 3);
        const Json alone = Json::parse(valueOf(player().plays.at(2), QStringLiteral("card")).toStdString(), nullptr, false);
        VH_CO_VERIFY(alone.value("queueMode", std::string()) != "snapshot");

        // A successful answer with no modules ends in the empty-content text. This tab is never
        // shown explicitly, so its load does not hinge on show().
        rig.fake->setAnswer(kDolbyPath, Json::parse(R"({"code":200,"data":{"moduleBaseInfos":[]}})"));
        auto *empty = new Tab(true, window.get());
        VH_CO_VERIFY(co_await waitUntil([&] { return !empty->isLoading(); }, 5s));
        VH_CO_COMPARE(*empty->errorText(), S::of(tab).neteaseDolbyEmptyContent());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file
// and not in a header.
VH_TEST_CLASS(NetEaseZonesTest)
#include "netease_zones_test.moc"
