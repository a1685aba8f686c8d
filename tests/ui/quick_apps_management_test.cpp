/*
 * Takes the quick-apps page through its loading, error, empty and list bodies with a provider
 * whose callbacks all lead back to the test. answerList supplies the app list from a shared
 * ListSource, and the selection is read from and written to stored. init makes a new source and
 * provider for each test, openPage shows the page in a window, and cleanup lets a running load end
 * before it takes these down.
 */
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/home/quick_apps_management_screen.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "providers/quick_apps_provider.h"

#include "core/utils/coro_copy.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

struct ListSource {
    // Left empty, it makes the load fail, which the page shows as its error body.
    std::optional<Json> reply;
    bool held = false;
    int calls = 0;
};

// The shared pointer is taken by value, so the source stays alive for as long as a request is
// waiting in this coroutine.
QCoro::Task<std::optional<Json>> answerList(std::shared_ptr<ListSource> source)
{
    // Counted before the wait, so a test can see that a request has arrived while it is still
    // held.
    ++source->calls;
    // The reply is read only after the release, so a test may still change it while the request is
    // held.
    while (source->held)
        co_await QCoro::sleepFor(5ms);
    co_return copyOf(source->reply);
}

} // namespace

// The quick-apps page: its spinner, error, empty and list bodies, and the switches that pick the
// home row's apps.
class QuickAppsManagementTest : public QObject {
    Q_OBJECT
    std::shared_ptr<ListSource> source;
    QStringList stored;
    std::unique_ptr<QuickAppsProvider> provider;
    std::unique_ptr<QWidget> window;
    Navigator *root = nullptr;
    // Turns null when the Navigator deletes the screen, so a check made after closing does not
    // reach a dead object.
    QPointer<QuickAppsManagementScreen> page;

    void openPage()
    {
        window = std::make_unique<QWidget>();
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        root->push(new AppPageRoute([this]() -> QWidget * {
            page = new QuickAppsManagementScreen(provider.get());
            return page;
        }));
        // page is set only when the route runs its builder, so the wait covers both the building
        // and the opening transition.
        QTRY_VERIFY_WITH_TIMEOUT(page && !root->isTransitionRunning(), vhtest::waitBudget(3000));
    }

private Q_SLOTS:
    void initTestCase() { S::activate(QStringLiteral("en")); }
    void init()
    {
        source = std::make_shared<ListSource>();
        stored.clear();
        // The provider gets its own reference to the source, while the other two callbacks use the
        // test object's stored list. Returning true tells the provider that saving worked.
        provider = std::make_unique<QuickAppsProvider>([s = source]() { return answerList(s); }, [this]() { return stored; },
                                                       [this](const QStringList &items) {
                                                           stored = items;
                                                           return true;
                                                       });
    }
    void cleanup()
    {
        // Must come first: a held request keeps polling, so the provider would never stop loading
        // and the wait below would time out.
        source->held = false;
        QTRY_VERIFY_WITH_TIMEOUT(!provider->isLoading(), vhtest::waitBudget(3000));
        // The screen was given a plain pointer to the provider, so the window with the screen in
        // it has to go first.
        window.reset();
        provider.reset();
    }

    void spinnerThenListAndSwitches()
    {
        // Set before the page opens, because the page sends its request by itself and the loading
        // body could otherwise be gone before it is checked.
        source->held = true;
        source->reply = Json::parse(R"({"vlm_music_app":[{"app_name":"KUGOU HiFi","install":"true"}],
            "stream_app":[{"app_name":"Tidal","install":"true"},{"app_name":"Qobuz","install":"true"}],
            "netfile_app":[{"app_name":"百度网盘","install":"false"}]})");
        openPage();
        // The first frame asks for the list; while it runs with nothing to show, a spinner.
        QTRY_COMPARE_WITH_TIMEOUT(source->calls, 1, vhtest::waitBudget(2000));
        QCOMPARE(page->body(), QuickAppsManagementScreen::Body::loading);
        source->held = false;
        QTRY_COMPARE_WITH_TIMEOUT(page->body(), QuickAppsManagementScreen::Body::list, vhtest::waitBudget(3000));
        // A switch's key is a category and the app's name, in lower case with underscores for
        // spaces: "KUGOU HiFi" under vlm_music_app becomes streaming:kugou_hifi, and Tidal under
        // stream_app becomes apps:tidal.
        SettingsItemSwitch *qobuz = page->toggleFor(QStringLiteral("apps:qobuz"));
        SettingsItemSwitch *tidal = page->toggleFor(QStringLiteral("apps:tidal"));
        QVERIFY(qobuz && tidal && page->toggleFor(QStringLiteral("streaming:kugou_hifi"))
                && page->toggleFor(QStringLiteral("cloud:百度网盘")));
        QVERIFY(!qobuz->value());
        qobuz->click();
        // The switch is looked up again after each change and the earlier pointers are not reused,
        // since the page may rebuild its rows.
        QTRY_VERIFY_WITH_TIMEOUT(page->toggleFor(QStringLiteral("apps:qobuz")) && page->toggleFor(QStringLiteral("apps:qobuz"))->value(),
                                 vhtest::waitBudget(2000));
        page->toggleFor(QStringLiteral("apps:tidal"))->click();
        // The stored order is the order of switching on: Qobuz comes first although Tidal precedes
        // it in the reply.
        QTRY_COMPARE_WITH_TIMEOUT(stored, (QStringList{QStringLiteral(R"({"category":"apps","appName":"Qobuz"})"),
                                                       QStringLiteral(R"({"category":"apps","appName":"Tidal"})")}),
                                  vhtest::waitBudget(2000));
        QCOMPARE(provider->visibleSelectedApps().size(), 2);
        // Off again.
        QTRY_VERIFY_WITH_TIMEOUT(page->toggleFor(QStringLiteral("apps:qobuz")), vhtest::waitBudget(2000));
        page->toggleFor(QStringLiteral("apps:qobuz"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(stored, QStringList{QStringLiteral(R"({"category":"apps","appName":"Tidal"})")},
                                  vhtest::waitBudget(2000));
        // The back button closes the page.
        page->findChild<QAbstractButton *>(QStringLiteral("quick-apps-back-button"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(root->routes().size() == 1 && !root->isTransitionRunning(), vhtest::waitBudget(3000));
    }

    void errorRetryAndEmpty()
    {
        openPage();
        // The reply is still empty from init, so the first load fails.
        QTRY_COMPARE_WITH_TIMEOUT(page->body(), QuickAppsManagementScreen::Body::error, vhtest::waitBudget(3000));
        auto *retry = page->findChild<QAbstractButton *>(QStringLiteral("quick-apps-retry-button"));
        QVERIFY(retry && retry->isVisible());
        source->reply = Json::parse(R"({"stream_app":[{"app_name":"Qobuz","install":"false"}]})");
        retry->click();
        // A single stream_app entry that is not installed leaves nothing to list. The netfile_app
        // entry in the test above is not installed either, yet it gets a switch.
        QTRY_COMPARE_WITH_TIMEOUT(page->body(), QuickAppsManagementScreen::Body::empty, vhtest::waitBudget(3000));
        // The first load and the one retry, with no further request.
        QCOMPARE(source->calls, 2);
    }
};

VH_TEST_CLASS(QuickAppsManagementTest)
#include "quick_apps_management_test.moc"
