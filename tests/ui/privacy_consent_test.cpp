/*
 * Tests the consent dialog and its answers, the start-up step built on it, and the policy screen
 * with its browser fallback and withdrawal, and saves images of dialog and policy. Each test makes
 * its own Fixture, a shown window whose Navigator starts on a home route, and mostly reaches
 * buttons by object name. The dialog answers asynchronously, so a test starts it, lets the
 * transition settle, presses something and then waits for Answer or a similar optional to fill.
 * Stored consent and the chosen language outlast a single test, which is why init sets both before
 * each one.
 */
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "core/platform/platform_plugins.h"
#include "core/services/privacy_consent_service.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "screens/privacy/privacy_consent_dialog.h"
#include "screens/privacy/privacy_policy_screen.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Reports success for each address and only records it, so a test can check what would have been
// opened without starting a browser.
class FakeLauncher : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
    QList<QUrl> launched;
};

struct Fixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    // Owned by the window through Qt's parent link, so it is not deleted here.
    Navigator *root = nullptr;

    explicit Fixture(QSize size = QSize(402, 800))
    {
        // Published before any route builds its page, so that a page can find the theme while it
        // is being constructed.
        AppScope::publish(window.get(), &theme);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // This route stays at the bottom, so a route count of 1 means that everything opened on
        // top has closed.
        root->push(new PageRoute([] { return new QLabel(QStringLiteral("home")); }));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Call this after each action that opens or closes a route. Checking the top route during a
    // transition could see the state before or after the change.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        QTest::qWait(20);
    }
    // Searches all pages below the Navigator, not just the top one, and finds hidden buttons too.
    // Null therefore means that no such button exists in the tree, which some tests check for.
    QAbstractButton *button(const QString &name) const { return root->findChild<QAbstractButton *>(name); }
    QString topName() const { return root->currentRoute()->settings().name; }
};

// Starts the dialog and keeps its answer once it arrives.
struct Answer {
    // Empty means that no answer has come yet, which a plain bool could not tell apart from a
    // declined dialog.
    std::optional<bool> value;
    void start(QWidget *context, QObject *owner)
    {
        // The callback holds a pointer to this Answer, so the object must stay in place until the
        // dialog has completed or owner is gone.
        QCoro::connect(showPrivacyConsentDialog(context), owner, [this](bool agreed) { value = agreed; });
    }
};

void clearConsent()
{
    // A temporary service is enough because the consent is kept outside the object: other
    // instances see the change.
    PrivacyConsentService().withdrawConsent();
}

} // namespace

class PrivacyConsentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        S::activate(QStringLiteral("en"));
        clearConsent();
    }

    void dialogAnswers_data()
    {
        // Holds either a button's object name or one of the words "escape" and "pop", which
        // dialogAnswers handles separately.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("agree") << QStringLiteral("privacyConsentAgree") << true;
        QTest::newRow("decline") << QStringLiteral("privacyConsentDecline") << false;
        QTest::newRow("back key") << QStringLiteral("escape") << false;
        QTest::newRow("navigator pop") << QStringLiteral("pop") << false;
    }
    void dialogAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        // The answer outlives the window, whose closing may still complete the dialog.
        Answer answer;
        Fixture f;
        answer.start(f.root, f.window.get());
        f.settle();
        QCOMPARE(f.topName(), QStringLiteral("privacy_consent"));
        // A tap on the barrier does nothing.
        QTest::mouseClick(f.root->currentRoute()->frame(), Qt::LeftButton, {}, QPoint(3, 3));
        // Gives a close that the click might have started time to finish, so that the name check
        // below would notice it.
        f.settle();
        QCOMPARE(f.topName(), QStringLiteral("privacy_consent"));

        if (action == QStringLiteral("escape"))
            QTest::keyClick(f.button(QStringLiteral("privacyConsentAgree")), Qt::Key_Escape);
        else if (action == QStringLiteral("pop"))
            QVERIFY(f.root->maybePop());
        else
            f.button(action)->click();
        // The answer comes once the dialog has fully closed.
        QTRY_VERIFY_WITH_TIMEOUT(answer.value.has_value(), ::vhtest::waitBudget(2000));
        QCOMPARE(*answer.value, expected);
        // Only the home route is left, so the dialog has been removed as well as answered.
        QCOMPARE(f.root->routes().size(), 1);
    }

    void viewingThePolicyKeepsTheDialogWaiting()
    {
        // The answer outlives the window, whose closing may still complete the dialog.
        Answer answer;
        Fixture f;
        answer.start(f.root, f.window.get());
        f.settle();
        f.button(QStringLiteral("privacyConsentViewPolicy"))->click();
        f.settle();
        auto *screen = qobject_cast<PrivacyPolicyScreen *>(f.root->currentRoute()->page());
        QVERIFY(screen);
        // No consent exists yet at this point, so there is nothing to withdraw. The tests that
        // build the screen with true expect the button to be there.
        QVERIFY(!screen->showsWithdrawConsent());
        QVERIFY(!screen->findChild<QAbstractButton *>(QStringLiteral("privacyPolicyWithdraw")));
        f.button(QStringLiteral("privacyPolicyBack"))->click();
        f.settle();
        QCOMPARE(f.topName(), QStringLiteral("privacy_consent"));
        // Still empty: coming back from the policy must count neither as agreeing nor as
        // declining.
        QVERIFY(!answer.value);
        f.button(QStringLiteral("privacyConsentAgree"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(answer.value, std::optional<bool>(true), ::vhtest::waitBudget(2000));
    }

    // The four runs build on each other: outside set-up the step goes on, declining stops it with
    // one exit request, agreeing goes on and stores the consent, and the last run finds that
    // consent. Their order matters, since each starts from the state the one before left.
    void startUpStepRecordsOrRequestsExit()
    {
        Fixture f;
        // The sender is shared by the whole process, but a spy counts only what is emitted after
        // its creation, so earlier tests do not add to it.
        QSignalSpy exits(&AppExitRequests::instance(), &AppExitRequests::exitRequested);
        PrivacyConsentService service;
        std::optional<bool> goOn;
        const auto run = [&](bool initialSetup) {
            // Without the reset, the true left by the agreeing run would satisfy the last run's
            // wait at once, before that run had answered.
            goOn.reset();
            QCoro::connect(runPrivacyConsentStep(f.root, initialSetup, service), f.window.get(),
                           [&goOn](bool value) { goOn = value; });
        };

        // Not the initial set-up: nothing is asked.
        run(false);
        QTRY_COMPARE_WITH_TIMEOUT(goOn, std::optional<bool>(true), ::vhtest::waitBudget(1000));
        // The route count shows that no dialog was left open, which the value true alone would not
        // prove.
        QCOMPARE(f.root->routes().size(), 1);

        run(true);
        f.settle();
        f.button(QStringLiteral("privacyConsentDecline"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(goOn, std::optional<bool>(false), ::vhtest::waitBudget(2000));
        QCOMPARE(exits.count(), 1);
        QVERIFY(!service.hasAcceptedCurrentPolicy());

        run(true);
        f.settle();
        f.button(QStringLiteral("privacyConsentAgree"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(goOn, std::optional<bool>(true), ::vhtest::waitBudget(2000));
        QVERIFY(service.hasAcceptedCurrentPolicy());
        // Still the one request from declining; agreeing must not add another.
        QCOMPARE(exits.count(), 1);

        // Accepted once: a later initial set-up does not ask again.
        run(true);
        QTRY_COMPARE_WITH_TIMEOUT(goOn, std::optional<bool>(true), ::vhtest::waitBudget(1000));
        QCOMPARE(f.root->routes().size(), 1);
    }

    void policyScreenFailsOverToTheBrowser()
    {
        FakeLauncher launcher;
        PlatformPlugins::set(PluginKind::UrlLauncher, &launcher);
        Fixture f;
        f.root->push(new PageRoute([] { return new PrivacyPolicyScreen(true); }));
        f.settle();
        auto *screen = qobject_cast<PrivacyPolicyScreen *>(f.root->currentRoute()->page());
        // The test expects the online page not to load here, and everything below starts from that
        // failed state.
        QTRY_VERIFY_WITH_TIMEOUT(screen->loadFailed(), ::vhtest::waitBudget(1000));
        QVERIFY(!screen->isLoading());
        QVERIFY(f.button(QStringLiteral("privacyPolicyRefresh")));
        QCOMPARE(f.button(QStringLiteral("privacyPolicyRefresh"))->toolTip(), QStringLiteral("Reload online privacy policy"));
        QVERIFY(f.button(QStringLiteral("privacyPolicyWithdraw")));

        // Retry goes through loading again and ends on the failure view with both retry ways.
        QSignalSpy states(screen, &PrivacyPolicyScreen::loadStateChanged);
        f.button(QStringLiteral("privacyPolicyRetry"))->click();
        // click() runs its handlers before it returns and no events are processed in between, so
        // the screen must enter loading within the click itself.
        QVERIFY(screen->isLoading());
        // Because button also finds hidden widgets, the refresh button has to leave the tree
        // during loading, not just become invisible.
        QVERIFY(!f.button(QStringLiteral("privacyPolicyRefresh")));
        QTRY_VERIFY_WITH_TIMEOUT(screen->loadFailed(), ::vhtest::waitBudget(1000));
        // One change from failed to loading and one from loading back to failed.
        QCOMPARE(states.count(), 2);

        f.button(QStringLiteral("privacyPolicyOpenInBrowser"))->click();
        // Comparing the whole list checks the address and also that it was opened exactly once.
        QCOMPARE(launcher.launched, QList<QUrl>{PrivacyPolicyScreen::policyUrl()});
        QVERIFY(PrivacyPolicyScreen::policyUrl().isValid());
        // The launcher was registered by address and is a local of this test, so the entry is
        // cleared before it goes out of scope.
        PlatformPlugins::set(PluginKind::UrlLauncher, nullptr);
    }

    void withdrawNeedsConfirmation()
    {
        PrivacyConsentService service;
        // init has removed any consent, so it must be given here for the withdrawal to have
        // something to change.
        QVERIFY(service.acceptCurrentPolicy());
        QSignalSpy exits(&AppExitRequests::instance(), &AppExitRequests::exitRequested);
        Fixture f;
        f.root->push(new PageRoute([] { return new PrivacyPolicyScreen(true); }));
        f.settle();
        // Two routes at this point, home and the policy screen. After Cancel the same number shows
        // that only the confirmation was closed.
        const int screenDepth = int(f.root->routes().size());

        f.button(QStringLiteral("privacyPolicyWithdraw"))->click();
        f.settle();
        QCOMPARE(f.topName(), QStringLiteral("privacy_withdraw_consent"));
        // Neither a barrier tap nor the back request closes it.
        f.root->maybePop();
        QTest::keyClick(f.root->currentRoute()->page(), Qt::Key_Escape);
        f.settle();
        QCOMPARE(f.topName(), QStringLiteral("privacy_withdraw_consent"));
        // Looks for the button by its visible label, on the top page only, and returns false when
        // none matches so that the caller's QVERIFY fails. The labels are English, so the test
        // depends on the language set in init.
        const auto pressAction = [&f](const QString &label) {
            for (QAbstractButton *b : f.root->currentRoute()->page()->findChildren<QAbstractButton *>())
                if (b->text() == label) {
                    b->click();
                    return true;
                }
            return false;
        };
        QVERIFY(pressAction(QStringLiteral("Cancel")));
        f.settle();
        QCOMPARE(int(f.root->routes().size()), screenDepth);
        QVERIFY(service.hasAcceptedCurrentPolicy());
        QCOMPARE(exits.count(), 0);

        f.button(QStringLiteral("privacyPolicyWithdraw"))->click();
        f.settle();
        QVERIFY(pressAction(QStringLiteral("Confirm Withdrawal")));
        // The count was still 0 after Cancel, so this request can only come from the confirmed
        // withdrawal.
        QTRY_COMPARE_WITH_TIMEOUT(exits.count(), 1, ::vhtest::waitBudget(2000));
        QVERIFY(!service.hasAcceptedCurrentPolicy());
        // The next initial set-up asks again.
        QVERIFY(service.shouldShowForInitialDeviceSetup(true));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("theme");
        QTest::newRow("en") << QStringLiteral("en") << int(AppTheme::dark);
        QTest::newRow("zh") << QStringLiteral("zh") << int(AppTheme::dark);
        QTest::newRow("en white") << QStringLiteral("en") << int(AppTheme::white);
    }
    void screenshots()
    {
        QFETCH(QString, locale);
        QFETCH(int, theme);
        S::activate(locale);
        Answer answer;
        Fixture f;
        // Set before the dialog is started, so that it is built in the theme of this row.
        f.theme.setTheme(AppTheme(theme));
        answer.start(f.root, f.window.get());
        f.settle();
        auto *title = f.root->findChild<QLabel *>(QStringLiteral("privacyConsentTitle"));
        QCOMPARE(title->text(), S::of(nullptr).privacyConsentTitle());
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
        QDir().mkpath(dir);
        // The three rows give en, zh and en_white, so none overwrites another's images.
        const QString suffix = locale + (AppTheme(theme) == AppTheme::white ? QStringLiteral("_white") : QString());
        const QImage dialog = f.window->grab().toImage();
        // Every text of the card fits: the buttons keep their full height inside the card.
        QWidget *card = f.root->currentRoute()->page();
        // The whole text fits in a tall window: no scroll bar narrows it.
        QVERIFY(!card->findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
        // 800 is the Fixture's default window height, so the card must be shorter than the window.
        // Changing that default means changing this number too.
        QVERIFY(card->geometry().height() < 800);
        QVERIFY(f.button(QStringLiteral("privacyConsentAgree"))->isVisible());
        QVERIFY(vhtest::saveShot(dialog, QDir(dir).filePath(QStringLiteral("privacy_consent_%1.png").arg(suffix))));

        f.button(QStringLiteral("privacyConsentViewPolicy"))->click();
        f.settle();
        QTest::qWait(30);
        QVERIFY(vhtest::saveShot(f.window->grab().toImage(), QDir(dir).filePath(QStringLiteral("privacy_policy_%1.png").arg(suffix))));
        S::activate(QStringLiteral("en"));
    }
};

VH_TEST_CLASS(PrivacyConsentTest)
#include "privacy_consent_test.moc"
