/*
 * Checks how the home row's app choice is named, stored and matched with the apps a device
 * reports. Most tests use QuickAppsRig, which gives a QuickAppsProvider three callbacks: one
 * fetches the device list from a FakeSource, one loads the stored choice and one saves it. A
 * refresh turns the reply into streaming, app and cloud options, and the selection is matched
 * against those. The last test replaces the fake source with the real API client and a simulated
 * player.
 */
#include "core/utils/coro_copy.h"
#include "data/services/device_clients.h"
#include "providers/quick_apps_provider.h"

#include "device_simulator.h"
#include "sim_storage_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kQuickAppsProviderHost = QStringLiteral("127.0.230.1");

// A device list as the API client hands it on: each group a list of {app_name, install}.
Json deviceList(std::initializer_list<std::pair<const char *, std::initializer_list<std::pair<const char *, const char *>>>> groups)
{
    // ordered_json keeps groups and entries in the order given, which matters because the tests
    // compare the resulting lists in order.
    Json out = Json::object();
    for (const auto &[group, entries] : groups) {
        // Entries go into an array and not into an object keyed by name, so one app can appear
        // twice with different install texts.
        Json list = Json::array();
        for (const auto &[name, install] : entries)
            list.push_back({{"app_name", name}, {"install", install}});
        out[group] = list;
    }
    return out;
}

// A fake device list the test can hold back, count and swap.
struct FakeSource {
    // No value stands for a request that brought nothing back, which a refresh has to treat as a
    // failure.
    std::optional<Json> reply;
    bool held = false;
    int calls = 0;
};

// The shared pointer is taken by value, so the coroutine frame owns a share and a held request
// stays valid even if the rig is gone before it resumes.
QCoro::Task<std::optional<Json>> answer(std::shared_ptr<FakeSource> source)
{
    // Counted before the wait, so a test can tell that a request is under way while its reply is
    // still held back.
    ++source->calls;
    while (source->held)
        co_await QCoro::sleepFor(5ms);
    // The reply is read at release, not at the call. Requests held at the same time therefore all
    // return whatever is set when the hold ends.
    co_return copyOf(source->reply);
}

} // namespace

// Stands in for the device and the settings store. The load and save callbacks capture this, so a
// rig must stay where it was built and not be moved or copied.
struct QuickAppsRig {
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    QStringList stored;
    QList<QStringList> writes;
    // Declared last so that it is destroyed first, while the store its callbacks write to still
    // exists.
    std::unique_ptr<QuickAppsProvider> provider;

    explicit QuickAppsRig(QStringList initial = {})
        : stored(std::move(initial))
    {
        provider = std::make_unique<QuickAppsProvider>([s = source]() { return answer(s); },
                                                       [this]() { return stored; },
                                                       [this](const QStringList &items) {
                                                           stored = items;
                                                           // Keeps the full history, which lets a test tell
                                                           // "nothing was written" apart from "the same list
                                                           // was written again".
                                                           writes.append(items);
                                                           return true;
                                                       });
    }
};

// Reduces options to their ids, so list checks depend on order and identity but not on spelling or
// display names.
QStringList idsOf(const QList<QuickAppOption> &options)
{
    QStringList ids;
    for (const QuickAppOption &o : options)
        ids.append(o.id());
    return ids;
}

// The home row's app choice: names, stored forms, reconciliation with the device's list and the
// real list from the simulated player.
class QuickAppsProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Matching ignores case, surrounding blanks, and blanks or underscores inside a name: "Apple _
    // Music" becomes "applemusic". The Kugou HiFi spellings are the exception, as they all map to
    // one fixed name that does contain an underscore.
    void canonicalNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("kugou hifi in capitals") << QStringLiteral("KUGOU HiFi") << QStringLiteral("kugou_hifi");
        QTest::newRow("kugou hifi in Chinese") << QStringLiteral("酷狗HIFI") << QStringLiteral("kugou_hifi");
        QTest::newRow("kugou hifi with a dash") << QStringLiteral(" kugou-hifi ") << QStringLiteral("kugou_hifi");
        QTest::newRow("blank and underscore runs") << QStringLiteral("Apple _ Music") << QStringLiteral("applemusic");
        QTest::newRow("mixed script") << QStringLiteral("QQ音乐HD") << QStringLiteral("qq音乐hd");
        QTest::newRow("kugou without hifi") << QStringLiteral("酷狗音乐") << QStringLiteral("酷狗音乐");
    }
    void canonicalNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QCOMPARE(QuickAppOption::_canonicalAppName(name), canonical);
    }

    void optionNamesAndIcons()
    {
        const QuickAppOption kugou(QuickAppCategory::streaming, QStringLiteral(" KUGOU HiFi "));
        // An id is the category, a colon and the canonical name. The same app in two categories
        // therefore has two ids and can be chosen separately.
        QCOMPARE(kugou.id(), QStringLiteral("streaming:kugou_hifi"));
        // appName() is trimmed but keeps its case, so the text that gets stored still looks the
        // way the device wrote it.
        QCOMPARE(kugou.appName(), QStringLiteral("KUGOU HiFi"));
        QCOMPARE(kugou.displayName(QStringLiteral("en")), QStringLiteral("KUGOU HIFI"));
        QCOMPARE(kugou.homeIconAsset(), QStringLiteral("assets/images/svg/app_icon_kugou_hifi.svg"));
        // The name the player may give its KUGOU HiFi player counts as that player only among
        // the maker's own apps; among other apps it is the other Kugou app.
        const QuickAppOption ownKugou(QuickAppCategory::streaming, QStringLiteral("酷狗音乐"));
        QCOMPARE(ownKugou.id(), QStringLiteral("streaming:kugou_hifi"));
        QCOMPARE(ownKugou.homeIconAsset(), QStringLiteral("assets/images/svg/app_icon_kugou_hifi.svg"));
        QCOMPARE(QuickAppOption(QuickAppCategory::apps, QStringLiteral("酷狗音乐")).id(), QStringLiteral("apps:酷狗音乐"));
        const QuickAppOption qq(QuickAppCategory::apps, QStringLiteral("QQ音乐HD"));
        QCOMPARE(qq.displayName(QStringLiteral("zh_Hant")), QStringLiteral("QQ音乐"));
        QCOMPARE(qq.displayName(QStringLiteral("en")), QStringLiteral("QQ Music"));
        const QuickAppOption apple(QuickAppCategory::streaming, QStringLiteral("Apple Music"));
        QCOMPARE(apple.homeIconAsset(), QStringLiteral("assets/images/icon_apple_discover_logo.png"));
        QCOMPARE(QuickAppOption(QuickAppCategory::cloud, QStringLiteral("百度网盘")).displayName(QStringLiteral("en")),
                 QStringLiteral("Baidu Netdisk"));
        // An app without an icon of its own gets the general music picture, so the asset path is
        // not left empty.
        QCOMPARE(QuickAppOption(QuickAppCategory::apps, QStringLiteral("Unknown App")).homeIconAsset(),
                 QStringLiteral("assets/images/icon_music_no.png"));
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id"); // empty: dropped
        QTest::newRow("apps") << QStringLiteral(R"({"category":"apps","appName":"Tidal"})") << QStringLiteral("apps:tidal");
        QTest::newRow("name trimmed, members reversed") << QStringLiteral(R"({"appName":"  百度网盘 ","category":"cloud"})")
                                                        << QStringLiteral("cloud:百度网盘");
        // The category must match exactly, while app names are compared loosely. "Apps" is
        // refused, not folded to "apps".
        QTest::newRow("category in capitals") << QStringLiteral(R"({"category":"Apps","appName":"Tidal"})") << QString();
        QTest::newRow("no appName") << QStringLiteral(R"({"category":"apps"})") << QString();
        QTest::newRow("blank appName") << QStringLiteral(R"({"category":"apps","appName":"  "})") << QString();
        QTest::newRow("no category") << QStringLiteral(R"({"appName":"Tidal"})") << QString();
        QTest::newRow("a list") << QStringLiteral(R"(["apps","Tidal"])") << QString();
        QTest::newRow("not JSON") << QStringLiteral("apps:Tidal") << QString();
    }
    void storedForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        const std::optional<QuickAppOption> option = QuickAppOption::fromStorageValue(text);
        QCOMPARE(option ? option->id() : QString(), id);
        // An accepted entry must also survive being written and read again with the same id,
        // including one whose name was trimmed or whose members came in the other order.
        if (option)
            QCOMPARE(QuickAppOption::fromStorageValue(option->toStorageValue())->id(), id);
    }

    void storageValueBytes()
    {
        // Compact, members in order, non-ASCII unescaped: the form earlier builds stored.
        QCOMPARE(QuickAppOption(QuickAppCategory::cloud, QStringLiteral("百度网盘")).toStorageValue(),
                 QStringLiteral(R"({"category":"cloud","appName":"百度网盘"})"));
        // Quotes inside a name have to be escaped, or the stored text would no longer parse as
        // JSON.
        QCOMPARE(QuickAppOption(QuickAppCategory::apps, QStringLiteral("A \"quoted\" app")).toStorageValue(),
                 QStringLiteral("{\"category\":\"apps\",\"appName\":\"A \\\"quoted\\\" app\"}"));
    }

    void reconcile_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("written"); // the last write; empty: nothing written

        // The device list shared by all rows. Apple Music appears once as installed and once not,
        // Qobuz only as not installed, and both cloud drives as not installed, so each filter rule
        // has something to act on.
        const QByteArray usual = QByteArray::fromStdString(
            deviceList({{"vlm_music_app", {{"KUGOU HiFi", "true"}, {"网易云音乐", "true"}}},
                        {"stream_app", {{"Tidal", "true"}, {"Apple Music", "true"}, {"Apple Music", "false"}, {"Qobuz", "false"}}},
                        {"netfile_app", {{"百度网盘", "false"}, {"OneDrive", "false"}}}})
                .dump());

        QTest::newRow("nothing stored") << QStringList() << usual << QStringList() << QStringList() << QStringList();
        QTest::newRow("two spellings of one app")
            << QStringList{QStringLiteral(R"({"category":"streaming","appName":"KUGOU HiFi"})"),
                           QStringLiteral(R"({"category":"streaming","appName":"酷狗HIFI"})")}
            << usual << QStringList{QStringLiteral("streaming:kugou_hifi")} << QStringList{QStringLiteral("streaming:kugou_hifi")}
            << QStringList(); // the dropped spelling leaves the store at the next write
        // Tidal is stored under streaming but the device lists it in stream_app, which feeds the
        // apps category. The entry is moved, and because its stored form changes, the new form is
        // written back.
        QTest::newRow("legacy streaming entry moves to apps")
            << QStringList{QStringLiteral(R"({"category":"streaming","appName":"Tidal"})")} << usual
            << QStringList{QStringLiteral("apps:tidal")} << QStringList{QStringLiteral("apps:tidal")}
            << QStringList{QStringLiteral(R"({"category":"apps","appName":"Tidal"})")};
        // Apple Music is in the same position as Tidal but keeps its streaming id. That id is not
        // among the device's streaming options, so the entry stays selected without being visible,
        // and nothing is written.
        QTest::newRow("apple music is never remapped")
            << QStringList{QStringLiteral(R"({"category":"streaming","appName":"Apple Music"})")} << usual
            << QStringList{QStringLiteral("streaming:applemusic")} << QStringList() << QStringList();
        // Four entries, of which three fail to parse: a capitalised category, a missing name and
        // broken JSON. They vanish from the selection without a write.
        QTest::newRow("malformed entries dropped")
            << QStringList{QStringLiteral(R"({"category":"Apps","appName":"Tidal"})"), QStringLiteral(R"({"category":"apps"})"),
                           QStringLiteral("{"), QStringLiteral(R"({"category":"cloud","appName":"百度网盘"})")}
            << usual << QStringList{QStringLiteral("cloud:百度网盘")} << QStringList{QStringLiteral("cloud:百度网盘")}
            << QStringList();
        // Selected and visible are separate lists. Qobuz is not installed, so it is hidden, but it
        // keeps its place in the selection and can come back when the device reports it.
        QTest::newRow("uninstalled app stays selected, hidden")
            << QStringList{QStringLiteral(R"({"category":"apps","appName":"Qobuz"})"),
                           QStringLiteral(R"({"category":"apps","appName":"Tidal"})")}
            << usual << QStringList{QStringLiteral("apps:qobuz"), QStringLiteral("apps:tidal")}
            << QStringList{QStringLiteral("apps:tidal")} << QStringList();
    }
    void reconcile()
    {
        QFETCH(QStringList, stored);
        QFETCH(QByteArray, device);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, written);
        QuickAppsRig rig(stored);
        rig.source->reply = Json::parse(device.toStdString());
        // The rig is passed as a parameter and not captured, because parameters are copied into
        // the coroutine frame while captures stay in the lambda object. The stored choice is
        // loaded first, so the refresh has a selection to reconcile.
        VH_RUN_CORO([](QuickAppsRig *r) -> QCoro::Task<> {
            co_await r->provider->initialize();
            co_await r->provider->refreshInstalledApps();
        }(&rig));
        QCOMPARE(idsOf(rig.provider->selectedApps()), selected);
        QCOMPARE(idsOf(rig.provider->visibleSelectedApps()), visible);
        // Only the last write counts. A row that expects an empty list passes when no write
        // happened at all.
        QCOMPARE(rig.writes.isEmpty() ? QStringList() : rig.writes.last(), written);
        // The device's own groups, installed ones only and one option per id; the built-in drives always count.
        QCOMPARE(idsOf(rig.provider->streamingApps()), (QStringList{QStringLiteral("streaming:kugou_hifi"), QStringLiteral("streaming:网易云音乐")}));
        // Apple Music comes out once and as installed despite its second, "false" entry. Qobuz is
        // left out, as its only entry says "false".
        QCOMPARE(idsOf(rig.provider->apps()), (QStringList{QStringLiteral("apps:tidal"), QStringLiteral("apps:applemusic")}));
        // Both drives are reported as not installed, yet Baidu Netdisk is offered and OneDrive is
        // not; only the built-in drives ignore the install text.
        QCOMPARE(idsOf(rig.provider->cloudApps()), QStringList{QStringLiteral("cloud:百度网盘")});
    }

    void switchingMovesToTheEndAndStores()
    {
        QuickAppsRig rig({QStringLiteral(R"({"category":"apps","appName":"Tidal"})"),
                          QStringLiteral(R"({"category":"cloud","appName":"百度网盘"})")});
        VH_RUN_CORO([](QuickAppsRig *r) -> QCoro::Task<> {
            co_await r->provider->initialize();
            const QuickAppOption tidal(QuickAppCategory::apps, QStringLiteral("Tidal"));
            // Tidal is already selected, in first place. Selecting it again moves it behind the
            // cloud entry instead of adding a second one, and the new order is stored straight
            // away. No refresh has run, so choosing does not depend on a device list.
            co_await r->provider->setSelected(tidal, true);
            VH_CO_COMPARE(r->stored, (QStringList{QStringLiteral(R"({"category":"cloud","appName":"百度网盘"})"),
                                                  QStringLiteral(R"({"category":"apps","appName":"Tidal"})")}));
            co_await r->provider->setSelected(tidal, false);
            VH_CO_VERIFY(!r->provider->isSelected(tidal));
            VH_CO_COMPARE(r->stored, QStringList{QStringLiteral(R"({"category":"cloud","appName":"百度网盘"})")});
        }(&rig));
    }

    void failedRefreshKeepsLists()
    {
        QuickAppsRig rig;
        rig.source->reply = deviceList({{"stream_app", {{"Tidal", "true"}}}});
        VH_RUN_CORO([](QuickAppsRig *r) -> QCoro::Task<> {
            co_await r->provider->refreshInstalledApps();
            // From here the source returns no value. The refresh must report an error and leave
            // loading, but keep the Tidal entry from the successful refresh before it.
            r->source->reply.reset();
            co_await r->provider->refreshInstalledApps();
            VH_CO_COMPARE(r->provider->lastError(), std::optional<QString>(QStringLiteral("Streaming apps response is empty")));
            VH_CO_COMPARE(idsOf(r->provider->apps()), QStringList{QStringLiteral("apps:tidal")});
            VH_CO_VERIFY(!r->provider->isLoading());
            // A list of the wrong shape fails the same way.
            r->source->reply = Json::parse(R"({"stream_app":"Tidal"})");
            // The group holds a plain string where a list or an object is expected. This must end
            // as an error too and must not empty the list.
            co_await r->provider->refreshInstalledApps();
            VH_CO_VERIFY(r->provider->lastError().has_value());
            VH_CO_COMPARE(idsOf(r->provider->apps()), QStringList{QStringLiteral("apps:tidal")});
        }(&rig));
    }

    void overlappingRefreshesAndDeviceSwitch()
    {
        QuickAppsRig rig;
        rig.source->reply = deviceList({{"stream_app", {{"Old App", "true"}}}});
        rig.source->held = true;
        VH_RUN_CORO([](QuickAppsRig *r) -> QCoro::Task<> {
            // Setting a device starts a refresh without being awaited, so the loop below waits for
            // the request count to show that it is under way. The key is trimmed before it is
            // kept.
            r->provider->setActiveDevice(QStringLiteral(" sn:A "));
            while (r->source->calls < 1)
                co_await QCoro::sleepFor(5ms);
            VH_CO_COMPARE(r->provider->activeDeviceKey(), std::optional<QString>(QStringLiteral("sn:A")));
            VH_CO_VERIFY(r->provider->isLoading());
            // A second refresh while one runs asks nothing.
            co_await r->provider->refreshInstalledApps();
            VH_CO_COMPARE(r->source->calls, 1);
            // The switch leaves loading at once; the old reply, released later, changes nothing.
            r->provider->setActiveDevice(QStringLiteral("sn:B"));
            // Device B gets a request of its own although the one for A is still held. A refresh
            // already running blocks a second one for the same device, but not one for a new
            // device.
            while (r->source->calls < 2)
                co_await QCoro::sleepFor(5ms);
            // Set before the hold is lifted, so it is already in place when the waiting requests
            // wake up and read it.
            r->source->reply = deviceList({{"stream_app", {{"New App", "true"}}}});
            r->source->held = false;
            while (r->provider->isSwitchingDevice())
                co_await QCoro::sleepFor(5ms);
            VH_CO_COMPARE(idsOf(r->provider->apps()), QStringList{QStringLiteral("apps:newapp")});
            VH_CO_VERIFY(!r->provider->isLoading());
            // The same key again does nothing; none clears the lists and asks nothing.
            r->provider->setActiveDevice(QStringLiteral("sn:B"));
            // With no device there is nothing to ask. The count stays at 2 after both calls, and
            // the options from device B must not remain on show.
            r->provider->setActiveDevice(std::nullopt);
            while (r->provider->isSwitchingDevice())
                co_await QCoro::sleepFor(5ms);
            VH_CO_COMPARE(r->source->calls, 2);
            VH_CO_VERIFY(r->provider->apps().isEmpty());
        }(&rig));
    }

    // The real list from the simulated player: group objects and lists, install texts, the built-in drives.
    void simulatedPlayerList()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kQuickAppsProviderHost);
        devicesim::DeviceSimulator sim(config);
        QString error;
        QVERIFY2(sim.start(&error), qPrintable(error));
        // Mixes the shapes a player may send: groups as lists or as objects, install as text in
        // either case or as a boolean, entries keyed by name with a bare value or a nested object,
        // and a name repeated with a trailing blank.
        sim.storage().apps = Json::parse(R"({
            "vlm_music_app": [{"app_name": "酷狗音乐", "install": "true"}, {"app_name": "KUGOU HiFi", "install": true},
                              {"app_name": "网易云音乐", "install": "true"}],
            "stream_app": {"网易云音乐": true, "Tidal": {"app_name": "Tidal", "install": "TRUE"}, "Deezer": "false",
                           "Tidal ": true},
            "netfile_app": [{"app_name": "百度网盘", "install": "false"}, {"app_name": "WebDAV", "install": false},
                            {"app_name": "Q-dock", "install": "false"}, {"app_name": "OneDrive", "install": "false"}],
            "video_app": {"芒果TV": true}
        })");
        // The clients are one shared instance, so the device set here is visible outside this
        // test. It is cleared again after the refresh.
        DeviceClients &api = DeviceClients::instance();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = kQuickAppsProviderHost, .address = kQuickAppsProviderHost, .port = 5000});
        // Nothing is stored and writes are accepted but dropped, so the checks below depend on the
        // device list alone.
        QuickAppsProvider provider([]() { return DeviceClients::instance().streamingApps().getStreamingApps(); }, []() { return QStringList(); },
                                   [](const QStringList &) { return true; });
        VH_RUN_CORO([](QuickAppsProvider *p) -> QCoro::Task<> { co_await p->refreshInstalledApps(); }(&provider));
        api.http().clearMdnsDevice();
        // The video_app group matches none of the three option lists and must be passed over
        // without turning the refresh into an error.
        QCOMPARE(provider.lastError(), std::optional<QString>());
        // The player's "酷狗音乐" among its own music apps is the KUGOU HiFi player, listed once.
        QCOMPARE(idsOf(provider.streamingApps()), (QStringList{QStringLiteral("streaming:kugou_hifi"), QStringLiteral("streaming:网易云音乐")}));
        // The first entry was spelled "酷狗音乐" by the player. Its display name still has to be that
        // of the HiFi player, not the raw text.
        QCOMPARE(provider.streamingApps().first().displayName(QStringLiteral("en")), QStringLiteral("KUGOU HIFI"));
        // 网易云音乐 is in both music groups and appears in both lists, since the category is part of
        // the id. "Tidal " folds into "Tidal", and Deezer is dropped for its "false".
        QCOMPARE(idsOf(provider.apps()), (QStringList{QStringLiteral("apps:网易云音乐"), QStringLiteral("apps:tidal")}));
        // All four drives report as not installed; the three built-in ones are listed regardless
        // and OneDrive is not. Q-dock loses its dash in the canonical name.
        QCOMPARE(idsOf(provider.cloudApps()),
                 (QStringList{QStringLiteral("cloud:百度网盘"), QStringLiteral("cloud:webdav"), QStringLiteral("cloud:qdock")}));
    }
};

// Registers the class with the shared runner, as the .moc include below it supplies the
// meta-object code for a Q_OBJECT class declared in a source file.
VH_TEST_CLASS(QuickAppsProviderTest)
#include "quick_apps_provider_test.moc"
