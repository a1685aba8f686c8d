/*
 * Drives the sign-in and cashier pages with key presses and clicks on widgets found by object
 * name, inside a small navigator window. The outcome is read back from a scripted sign-in service
 * that the page gets through a factory, from a launcher that records addresses instead of opening
 * them, and from the result a page gives when it closes. Factory and launcher are process-wide, so
 * they are set up anew before a test and taken out at the end. One test replaces the script with
 * the real service, talking to a simulated player and a fake web API.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_account_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kit/navigation/app_navigator.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/platform_plugins.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QString kKugouAccountPagesPlayerHost = QStringLiteral("127.0.68.11");
const QHostAddress kKugouAccountPagesFakeHost(QStringLiteral("127.0.68.12"));

// A sign-in service whose answers the test sets; it never reaches a network.
class ScriptedAuth : public KugouAuthService {
public:
    // Empty means success; a text is thrown as an HttpException with that message. It is read at
    // each request, so a test can turn a refusal into a success between two clicks on the same
    // page.
    std::optional<QString> codeFailure;
    std::optional<QString> loginFailure;
    // Stretches a sign-in to 2.5 seconds, long enough to catch the page while it is busy.
    bool holdLogin = false;
    // Numbers in call order, refused requests included, because the note is taken before the
    // throw.
    QStringList codeRequests;
    QCoro::Task<> _requestSmsCode(QString mobile) override
    {
        codeRequests << mobile;
        if (codeFailure)
            throw HttpException(*codeFailure);
        co_return;
    }
    // The number and the code are ignored: whether the sign-in works depends on loginFailure
    // alone, so any code the page lets through will do.
    QCoro::Task<KugouAuthState> _loginWithSmsCode(QString, QString) override
    {
        // Read before any wait: the page, and this service with it, may be gone by then.
        const std::optional<QString> failure = loginFailure;
        if (holdLogin)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2500));
        if (failure)
            throw HttpException(*failure);
        co_return KugouAuthState{QStringLiteral("1"), QStringLiteral("t"), 0, QString(), 0};
    }
};

// A window holding a navigator with a plain home route at the bottom, so that a page has something
// to cover and to return to. The window owns the widgets; root and home are borrowed pointers that
// end with it.
struct Shell {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    Navigator *root = nullptr;
    // Filled when the first route's builder runs. Tests pass it as the context a page is opened
    // from.
    QLabel *home = nullptr;

    explicit Shell(AppTheme look = AppTheme::blue, Qt::LayoutDirection direction = Qt::LeftToRight, QSize size = QSize(402, 800))
    {
        theme.setTheme(look);
        // Published before the first push, so the theme is already in place when a page is built
        // in this window.
        AppScope::publish(window.get(), &theme);
        window->setLayoutDirection(direction);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The builder captures this, so a Shell has to stay at the address where it was
        // constructed.
        root->push(new PageRoute([this] { return home = new QLabel(QStringLiteral("home")); }));
        window->show();
        // A failing QVERIFY returns from the constructor only: the test is marked as failed, but
        // its body still runs on. The same goes for the checks inside settle() and saveShot().
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Waits for the page transition to end, then lets the event loop run 20 ms more for work
    // queued at that moment, such as deferred deletes. Call it after a push or pop, before looking
    // up widgets or page results.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning(), ::vhtest::waitBudget(3000));
        QTest::qWait(20);
    }
    // Searches the whole window, covered pages included, so a name should be unique among the
    // pages alive at that moment. Gives null when no widget of that type has the name.
    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QString topName() const { return root->currentRoute()->settings().name; }
};

// Runs a page's opening and keeps its answer once the page closes (which may be after the test's
// own objects went: the state is shared).
struct Opened {
    struct State {
        bool done = false;
        // Means something only once done is true; until then false is just the starting value.
        bool answer = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    bool done() const { return state->done; }
    bool answer() const { return state->answer; }
    void login(QWidget *context, QObject *owner)
    {
        // The callback holds the shared state and not this Opened, and it is dropped if owner is
        // destroyed first. The answer is stored before done, so whoever sees done also sees the
        // final answer.
        QCoro::connect(KugouLoginPage::open(context), owner, [st = state](bool value) {
            st->answer = value;
            st->done = true;
        });
    }
    // This page closes without a result, so answer() stays false and only done() counts. A refused
    // address finishes too, without a page having been shown.
    void cashier(QWidget *context, const QString &url, QObject *owner)
    {
        QCoro::connect(KugouVipCashierPage::open(context, url), owner, [st = state]() { st->done = true; });
    }
};

// Counts toasts that still exist, hidden ones included, so it turns false only when the widget has
// been deleted.
bool toastShown(const Shell &shell) { return !shell.window->findChildren<_ToastWidget *>().isEmpty(); }

// Samples every seventh pixel in both directions before saving. A 402 by 760 window at pixel ratio
// 1 gives 58 by 109, or 6322 samples, which is cheap and still dense enough to meet text and
// controls.
void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou_account"));
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // A bare background, even with one flat panel on it, yields at most two colours, so a third is
    // taken as the sign of real content.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace

// The sign-in and membership purchase pages: the number check, the code countdown, the answers
// the sign-in page gives, the cashier address check with the browser hand-off, a whole sign-in
// typed into the page against the simulated player and the fake open API, and the screenshots.
class KugouAccountPagesTest : public QObject {
    Q_OBJECT
    RecordingLauncher m_launcher;
    // Borrowed: the page's side owns the service. It points to the one made last and must not be
    // used after that page has closed.
    ScriptedAuth *m_scripted = nullptr;

    void useScriptedAuth()
    {
        // A new service is made per request to the factory, so a failure or a held sign-in set for
        // one page does not reach the next. It also means m_scripted has to be set up after the
        // page is opened, not before.
        KugouLoginPage::setServiceFactory([this] {
            auto auth = std::make_unique<ScriptedAuth>();
            m_scripted = auth.get();
            return auth;
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        PlatformPlugins::set(PluginKind::UrlLauncher, &m_launcher);
    }
    void cleanupTestCase()
    {
        // The launcher is a member of this object, so its address must leave the plug-in table
        // before the object is destroyed.
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
        KugouLoginPage::setServiceFactory({});
        // The screenshot rows switch the language and do not switch it back, so English is
        // restored here for whatever runs next in the process.
        S::activate(QStringLiteral("en"));
    }
    // Runs before each test function and each data row. It brings the scripted factory back after
    // endToEnd() has removed it. Only the list of launched addresses is cleared; a test that
    // changes the launcher's opens flag has to restore it itself.
    void init()
    {
        m_launcher.launched.clear();
        useScriptedAuth();
    }

    // Valid means eleven digits beginning with 1 once blanks are dropped: "139 1234 5678" has 13
    // characters but 11 digits. Other separators are not dropped, so the dashed form fails.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("eleven digits") << "13912345678" << true;
        QTest::newRow("grouped with blanks") << "139 1234 5678" << true;
        QTest::newRow("ten digits") << "1391234567" << false;
        QTest::newRow("twelve digits") << "139123456789" << false;
        QTest::newRow("first digit not 1") << "23912345678" << false;
        QTest::newRow("letters") << "1391234567a" << false;
        QTest::newRow("a dash") << "139-1234-5678" << false;
        QTest::newRow("empty") << "" << false;
    }
    void phoneNumbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QCOMPARE(KugouLoginPage::_isValidPhone(number), valid);
    }

    // The "HttpException: " prefix is removed and the rest trimmed. If nothing is left, the
    // fallback text is used; a message without the prefix passes through unchanged.
    void friendlyErrors()
    {
        QCOMPARE(KugouMineLists::normalizeError(QStringLiteral("HttpException: 验证码错误 "), QStringLiteral("登录失败")), QStringLiteral("验证码错误"));
        QCOMPARE(KugouMineLists::normalizeError(QStringLiteral("HttpException: "), QStringLiteral("登录失败")), QStringLiteral("登录失败"));
        QCOMPARE(KugouMineLists::normalizeError(QStringLiteral("其他"), QStringLiteral("登录失败")), QStringLiteral("其他"));
    }

    // The code button counts down from 60 after a sent code, one step a tick, and is usable again
    // after 1; a failed request leaves it usable; leaving the page stops the countdown.
    // Right to left: the box mirrors (the prefix at the right), the number keeps its
    // left-to-right order and sits at the box's start, beside the prefix.
    void numberFieldInRightToLeft()
    {
        // Both directions go through the same checks, so a position that ignores the direction
        // fails in one of them.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            Shell shell(AppTheme::blue, direction);
            Opened opened;
            opened.login(shell.home, this);
            shell.settle();
            auto *phone = shell.find<QLineEdit>(QStringLiteral("kugouLoginPhone"));
            auto *box = shell.find<QWidget>(QStringLiteral("kugouLoginPhoneBox"));
            QVERIFY(phone && box);
            QTest::keyClicks(phone, QStringLiteral("13912345678"));
            QCOMPARE(phone->layoutDirection(), Qt::LeftToRight);
            const bool rtl = direction == Qt::RightToLeft;
            QCOMPARE(bool(phone->alignment() & Qt::AlignRight), rtl);
            // The cursor after the last digit stands at the box's far side from the start.
            const int cursorX = phone->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            // For a field 240 wide the cursor must be left of 120 in one direction and right of
            // 180 in the other. No position satisfies both bounds.
            QVERIFY2(rtl ? cursorX > phone->width() * 3 / 4 : cursorX < phone->width() / 2, qPrintable(QString::number(cursorX)));
            // Takes the first label inside the box, so another label placed ahead of the prefix
            // would be measured instead.
            auto *prefix = box->findChild<QLabel *>();
            QVERIFY(prefix);
            QCOMPARE(prefix->geometry().center().x() > box->width() / 2, rtl);
            shell.root->pop();
            shell.settle();
        }
    }

    void countdown()
    {
        Shell shell;
        Opened opened;
        opened.login(shell.home, this);
        shell.settle();
        auto *page = shell.find<KugouLoginPage>(QStringLiteral("kugouLoginPage"));
        QVERIFY(page);
        auto *phone = shell.find<QLineEdit>(QStringLiteral("kugouLoginPhone"));
        auto *codeButton = shell.find<QAbstractButton>(QStringLiteral("kugouLoginCodeButton"));
        // The number field takes digits and blanks only.
        QTest::keyClicks(phone, QStringLiteral("139a 1234-5678"));
        QCOMPARE(phone->text(), QStringLiteral("139 12345678"));

        m_scripted->codeFailure = QStringLiteral("发送太频繁");
        codeButton->click();
        QTRY_VERIFY(!page->isSendingCode());
        // A refused request must not start the countdown, or the user would have to wait before
        // trying again.
        QCOMPARE(page->countdownSeconds(), 0);
        QVERIFY(codeButton->isEnabled());

        m_scripted->codeFailure.reset();
        codeButton->click();
        QTRY_COMPARE(page->countdownSeconds(), 60);
        // The page passes the text on as it stands in the field, blank included; nothing is
        // stripped before the service is called.
        QCOMPARE(m_scripted->codeRequests.last(), QStringLiteral("139 12345678"));
        QVERIFY(page->countdownTimer().isActive());
        QCOMPARE(page->countdownTimer().interval(), 1000);
        QVERIFY(!codeButton->isEnabled());
        QCOMPARE(codeButton->text(), QStringLiteral("60s"));
        // A second tap while counting sends nothing.
        (void)page->_sendCode();
        // Two in all: the refused request and the accepted one. The method is called directly
        // because a click on the disabled button would never reach the page's own guard.
        QCOMPARE(m_scripted->codeRequests.size(), 2);
        // Ticks are called by hand with no event loop in between, so the real timer cannot slip in
        // a step. 59 calls lead from 60 down to 1, and the one after the loop ends the countdown
        // at 0.
        for (int left = 59; left >= 1; --left) {
            page->_onCountdownTick();
            QCOMPARE(page->countdownSeconds(), left);
        }
        QCOMPARE(codeButton->text(), QStringLiteral("1s"));
        page->_onCountdownTick();
        QCOMPARE(page->countdownSeconds(), 0);
        QVERIFY(!page->countdownTimer().isActive());
        QVERIFY(codeButton->isEnabled());
        QCOMPARE(codeButton->text(), localizeHardcodedUiText(QStringLiteral("获取验证码")));

        // Leaving during a countdown: the page goes, its timer with it; a new page starts usable.
        codeButton->click();
        QTRY_COMPARE(page->countdownSeconds(), 60);
        // Turns null when the page is deleted, which shows that a running countdown does not keep
        // it alive. The plain page pointer must not be used after the Escape below.
        QPointer<KugouLoginPage> gone(page);
        QTest::keyClick(page, Qt::Key_Escape);
        shell.settle();
        QTRY_VERIFY(opened.done());
        QVERIFY(!opened.answer());
        QTRY_VERIFY(!gone);
        Opened again;
        again.login(shell.home, this);
        shell.settle();
        auto *fresh = shell.find<KugouLoginPage>(QStringLiteral("kugouLoginPage"));
        QVERIFY(fresh);
        QCOMPARE(fresh->countdownSeconds(), 0);
        QVERIFY(shell.find<QAbstractButton>(QStringLiteral("kugouLoginCodeButton"))->isEnabled());
    }

    // Back answers false; a sign-in answers true; a sign-in button without a code does nothing.
    void answers()
    {
        Shell shell;
        Opened back;
        back.login(shell.home, this);
        shell.settle();
        shell.find<QAbstractButton>(QStringLiteral("kugouLoginBack"))->click();
        shell.settle();
        QTRY_VERIFY(back.done());
        QVERIFY(!back.answer());

        Opened signIn;
        signIn.login(shell.home, this);
        shell.settle();
        auto *page = shell.find<KugouLoginPage>(QStringLiteral("kugouLoginPage"));
        auto *phone = shell.find<QLineEdit>(QStringLiteral("kugouLoginPhone"));
        auto *code = shell.find<QLineEdit>(QStringLiteral("kugouLoginCode"));
        auto *login = shell.find<QAbstractButton>(QStringLiteral("kugouLoginButton"));
        QTest::keyClicks(phone, QStringLiteral("13912345678"));
        QVERIFY(!page->canLogin());
        login->click();
        // Gives a sign-in that was wrongly started time to show; checking straight after the click
        // could miss it.
        QTest::qWait(20);
        QVERIFY(!page->isLoggingIn());
        QVERIFY(!signIn.done());
        // A refused sign-in keeps the page and what was typed.
        m_scripted->loginFailure = QStringLiteral("HttpException: 验证码错误");
        QTest::keyClicks(code, QStringLiteral("123456"));
        QVERIFY(page->canLogin());
        // Return in the code field submits as well, without the button.
        QTest::keyClick(code, Qt::Key_Return);
        QTRY_VERIFY(!page->isLoggingIn());
        QVERIFY(!signIn.done());
        QCOMPARE(code->text(), QStringLiteral("123456"));
        // The page and its service are still the same ones, so clearing the failure is enough for
        // the retry with the kept code to succeed.
        m_scripted->loginFailure.reset();
        QTest::keyClick(code, Qt::Key_Return);
        shell.settle();
        QTRY_VERIFY(signIn.done());
        QVERIFY(signIn.answer());
    }

    void cashierAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https with a host") << "https://pay.example.test/vip?joinno=3&source=3" << true;
        QTest::newRow("http to loopback") << "http://127.0.0.5:8802/cashier/index.html?source=3" << true;
        QTest::newRow("http to localhost") << "http://localhost:8802/cashier" << true;
        QTest::newRow("http to another host") << "http://pay.example.test/vip" << false;
        QTest::newRow("relative") << "/vip/buy?source=3" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "kugou://open?x=1" << false;
        QTest::newRow("https without a host") << "https:vip" << false;
        QTest::newRow("not an address") << "http://exa mple.test/%zz" << false;
        QTest::newRow("empty") << "" << false;
    }
    void cashierAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // The rule is tested on its own first and then through open(), so a page that skipped the
        // check would be noticed.
        QCOMPARE(KugouVipCashierPage::_checkedAddress(address).has_value(), opened);

        Shell shell;
        Opened page;
        page.cashier(shell.home, address, this);
        shell.settle();
        // A refused address ends the opening at once: the caller is not left waiting, no page is
        // found and nothing reaches the launcher.
        if (!opened) {
            QVERIFY(page.done());
            QVERIFY(!shell.find<KugouVipCashierPage>(QStringLiteral("kugouVipCashierPage")));
            QVERIFY(m_launcher.launched.isEmpty());
            return;
        }
        QCOMPARE(shell.topName(), QStringLiteral("kugou_vip_cashier"));
        QVERIFY(!page.done());
        shell.find<QAbstractButton>(QStringLiteral("kugouVipCashierOpenInBrowser"))->click();
        QCOMPARE(m_launcher.launched.size(), qsizetype(1));
        QCOMPARE(m_launcher.launched[0], QUrl(address));
        // No browser takes it: the page says no browser could be opened (the address goes to the log only).
        const QString cannotOpen = S::of(nullptr).errorCannotOpenBrowser();
        // Matches the text and visibility of a toast, because any other toast in the window would
        // satisfy toastShown().
        const auto toastShows = [&](const QString &text) {
            for (const _ToastWidget *toast : shell.window->findChildren<_ToastWidget *>())
                if (toast->isVisible() && toast->message() == text)
                    return true;
            return false;
        };
        // The successful hand-off has shown no such toast, so the one awaited below must come from
        // the failed attempt.
        QVERIFY(!toastShows(cannotOpen));
        // Switched off for this one click and back on right after it, which works because the page
        // asks the launcher during the click itself.
        m_launcher.opens = false;
        shell.find<QAbstractButton>(QStringLiteral("kugouVipCashierOpenInBrowser"))->click();
        m_launcher.opens = true;
        QTRY_VERIFY_WITH_TIMEOUT(toastShows(cannotOpen), vhtest::waitBudget(3000));
        QTest::keyClick(shell.find<KugouVipCashierPage>(QStringLiteral("kugouVipCashierPage")), Qt::Key_Escape);
        shell.settle();
        QTRY_VERIFY(page.done());
    }

    // The purchase page asked for while the sign-in page's push still runs (a quick sign-in) opens
    // once that transition ends instead of being refused.
    void cashierRightAfterAnotherPush()
    {
        Shell shell;
        Opened signIn;
        signIn.login(shell.home, this);
        // There is deliberately no settle() before this. The check proves that the first push is
        // still running when the cashier is requested; otherwise the test could pass without
        // meeting the case it is for.
        QVERIFY(AppNavigator::isTransitionLocked(shell.root));
        Opened page;
        page.cashier(shell.home, QStringLiteral("https://vip.example.test/cashier?source=3"), this);
        QTRY_COMPARE_WITH_TIMEOUT(shell.topName(), QStringLiteral("kugou_vip_cashier"), ::vhtest::waitBudget(3000));
        QVERIFY(!page.done());
    }

    // A sign-in typed into the page: the fake's sign-in, the player taking the login, the login
    // kept, then the purchase address of the preview prompt opened in the browser.
    void endToEnd()
    {
        QString error;
        std::unique_ptr<devicesim::DeviceSimulator> sim = startPlayer(kKugouAccountPagesPlayerHost, &error);
        QVERIFY2(sim, qPrintable(error));
        KugouOpenApiFake fake;
        QVERIFY(fake.start(kKugouAccountPagesFakeHost));
        fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installKugouAccountDemoRoutes(fake);
        // The player starts signed out and without a token, so the one it receives later can only
        // stem from this sign-in.
        sim->bridges().kugou.signedIn = false;
        sim->bridges().kugou.token.clear();
        selectPlayer(kKugouAccountPagesPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, fake.baseUrl());
        {
            // A short-lived service clears any login kept from before. Without this, the token
            // checks further down could pass on old data.
            KugouAuthService clear;
            VH_RUN_CORO(clear.clearAuth());
        }
        // An empty factory puts the page back on its default service, which now talks to the fake.
        KugouLoginPage::setServiceFactory({});

        Shell shell;
        Opened signIn;
        signIn.login(shell.home, this);
        shell.settle();
        auto *codeButton = shell.find<QAbstractButton>(QStringLiteral("kugouLoginCodeButton"));
        auto *page = shell.find<KugouLoginPage>(QStringLiteral("kugouLoginPage"));
        QTest::keyClicks(shell.find<QLineEdit>(QStringLiteral("kugouLoginPhone")), QStringLiteral("139 1234 5678"));
        codeButton->click();
        // 60 on the counter is the sign that the fake accepted the request. It stays there for a
        // second before the first real tick, long enough for the polling to see it.
        QTRY_COMPARE_WITH_TIMEOUT(page->countdownSeconds(), 60, vhtest::waitBudget(5000));
        auto *code = shell.find<QLineEdit>(QStringLiteral("kugouLoginCode"));
        QTest::keyClicks(code, QStringLiteral("482913"));
        QTest::keyClick(code, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(signIn.done(), vhtest::waitBudget(5000));
        QVERIFY(signIn.answer());
        const kugoufake::KugouAccountFixture fixture;
        // The token has to arrive in three places: the player, which must be given it exactly
        // once, the local configuration and the secret store.
        QCOMPARE(sim->bridges().kugou.authApplies.size(), qsizetype(1));
        QCOMPARE(QString::fromStdString(sim->bridges().kugou.authApplies[0]["token"].get<std::string>()), fixture.token);
        QCOMPARE(KugouVipLocalConfig::token(), fixture.token);
        QCOMPARE(SecretStore::instance().value(key(PreferenceKeys::kugouUserToken)), std::optional<QString>(fixture.token));

        // Empty means no answer yet. A failure fills it too, with its message, so the wait ends at
        // once instead of running to its limit.
        std::optional<QString> address;
        KugouVipService vip;
        QCoro::connect(vip.getCashierPage(QStringLiteral("3")), this, [&address](const ServiceResult<QString> &url) {
            address = url.ok() ? url.value() : QStringLiteral("failed: ") + url.failure().message;
        });
        QTRY_VERIFY_WITH_TIMEOUT(address.has_value(), vhtest::waitBudget(5000));
        shell.settle();
        Opened cashier;
        // The fake serves from a loopback address, which the cashier's check lets through even
        // over plain http.
        cashier.cashier(shell.home, *address, this);
        shell.settle();
        shell.find<QAbstractButton>(QStringLiteral("kugouVipCashierOpenInBrowser"))->click();
        QCOMPARE(m_launcher.launched.size(), qsizetype(1));
        QVERIFY(m_launcher.launched[0].toString().startsWith(fake.baseUrl()));
        // The 3 given to getCashierPage() has to survive as far as the address handed to the
        // browser.
        QVERIFY2(m_launcher.launched[0].query().contains(QStringLiteral("source=3")), qPrintable(m_launcher.launched[0].toString()));
        shell.root->pop();
        shell.settle();
        QTRY_VERIFY(cashier.done());
        // The clients are shared by the whole process, while the simulator ends with this
        // function, so the device is cleared from them here.
        DeviceClients::instance().http().clearMdnsDevice();
    }

    // Three languages by three themes make nine rows. A row's name is the same language and theme
    // text that ends the names of its pictures.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme look : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(look).toLower()))
                    << QString::fromLatin1(lang) << int(look);
    }
    // Takes six pictures per row in one window, each state reached from the one before, so the
    // order of the steps matters. Arabic is the row set that mirrors the layout.
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // The language is switched before the window is built, so the pages are created with its
        // texts.
        QVERIFY(S::activate(language));
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        Shell shell(AppTheme(theme), direction, QSize(402, 760));
        Opened signIn;
        signIn.login(shell.home, this);
        shell.settle();
        auto *page = shell.find<KugouLoginPage>(QStringLiteral("kugouLoginPage"));
        auto *phone = shell.find<QLineEdit>(QStringLiteral("kugouLoginPhone"));
        auto *code = shell.find<QLineEdit>(QStringLiteral("kugouLoginCode"));
        saveShot(shell.window.get(), QStringLiteral("login_empty") + suffix);

        QTest::keyClicks(phone, QStringLiteral("139 1234 5678"));
        QTest::keyClicks(code, QStringLiteral("482913"));
        QTest::qWait(20);
        saveShot(shell.window.get(), QStringLiteral("login_valid") + suffix);

        shell.find<QAbstractButton>(QStringLiteral("kugouLoginCodeButton"))->click();
        QTRY_COMPARE(page->countdownSeconds(), 60);
        // This call takes 60 to 59, and the running timer then reaches 57 about two seconds later.
        page->_onCountdownTick();
        // The "sent" toast lives two seconds, as long as the countdown takes to tick twice more.
        QTRY_VERIFY_WITH_TIMEOUT(!toastShown(shell) && page->countdownSeconds() <= 57, vhtest::waitBudget(5000));
        saveShot(shell.window.get(), QStringLiteral("login_counting") + suffix);

        // The picture is taken about 120 ms into the 2.5 second hold, and Back then closes the
        // page while the sign-in is still pending. The next page gets a new service, so the hold
        // does not carry over.
        m_scripted->holdLogin = true;
        QTest::keyClick(code, Qt::Key_Return);
        QTRY_VERIFY(page->isLoggingIn());
        QTest::qWait(120);
        saveShot(shell.window.get(), QStringLiteral("login_signing_in") + suffix);
        shell.find<QAbstractButton>(QStringLiteral("kugouLoginBack"))->click();
        shell.settle();

        // The anonymous token not configured: the service's own text as a toast.
        Opened second;
        second.login(shell.home, this);
        shell.settle();
        m_scripted->codeFailure = QStringLiteral("HttpException: 酷狗匿名访问未配置");
        QTest::keyClicks(shell.find<QLineEdit>(QStringLiteral("kugouLoginPhone")), QStringLiteral("13912345678"));
        shell.find<QAbstractButton>(QStringLiteral("kugouLoginCodeButton"))->click();
        // A fixed wait, because the toast has to be in the picture and it disappears again by
        // itself.
        QTest::qWait(200);
        saveShot(shell.window.get(), QStringLiteral("login_not_configured") + suffix);
        shell.find<QAbstractButton>(QStringLiteral("kugouLoginBack"))->click();
        shell.settle();

        Opened cashier;
        cashier.cashier(shell.home, QStringLiteral("https://vip.kugou.example/pay/index.html?joinno=3&source=3"), this);
        shell.settle();
        // Until the sign-in page's "not configured" toast has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!toastShown(shell), vhtest::waitBudget(5000));
        saveShot(shell.window.get(), QStringLiteral("cashier") + suffix);
        shell.root->pop();
        shell.settle();
    }
};

VH_TEST_CLASS(KugouAccountPagesTest)
#include "kugou_account_pages_test.moc"
