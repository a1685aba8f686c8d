/*
 * Drives the feedback page against a local HTTPS fake and checks what it shows, what it sends and
 * when it allows the next request. FeedbackRig joins the page to preferences, a log service and
 * the fake, and gives the page and its service one clock that moves only when a test changes it.
 * start() has to succeed before open(), because it fills the dependencies that open() copies into
 * each new page. The preferences live longer than a page, which is how a reopened page can find
 * the cooldown of the one before.
 */
#include "settings_tab_support.h"

#include "core/services/diagnostic_log_service.h"
#include "kit/navigation/app_navigator.h"
#include "screens/settings/mobile_feedback_screen.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "support/coro_test.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

using namespace settingstab;

namespace {

const QString kFeedback = QStringLiteral("/api/mobile-app/feedback");
const QString kLogs = QStringLiteral("/api/mobile-app/logs");

// The dependencies hold pointers to members and clocks that capture this, so a rig must stay where
// it was built and outlive the pages it opens.
struct FeedbackRig {
    SettingsRig rig;
    // Declared before the preferences, whose file path is built from it; members are initialized
    // in this order.
    QTemporaryDir dir;
    PreferencesUtils prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    DiagnosticLogService logs;
    vhtest::TestCertificates certs;
    vhtest::SupportHttpsFake fake;
    // Stands still until a test assigns it, so time spent waiting for the network does not shorten
    // a cooldown.
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    MobileFeedbackDependencies deps;

    // Returns false if the certificates or the fake cannot be set up, and the dependencies are
    // then not filled in. On success both endpoints already answer with ticket VH-1.
    bool start()
    {
        logs.initialize(dir.filePath(QStringLiteral("logs")));
        logs.record(QStringLiteral("INFO"), QStringLiteral("[Test] feedback rig"));
        // The order matters: the fake is started only once the certificate files it is given
        // exist, and both use the same address.
        if (!certs.make(QStringLiteral("127.0.17.40"))
            || !fake.start(QStringLiteral("127.0.17.40"), certs.path(QStringLiteral("selfa.pem")), certs.path(QStringLiteral("selfa.key"))))
            return false;
        deps.service.host = fake.address();
        deps.service.port = fake.port();
        // The pin comes from the same certificate that the fake serves, so the two names must
        // change together.
        deps.service.pinnedCertificate = certs.writePin(QStringLiteral("selfa"));
        deps.service.preferences = &prefs;
        deps.service.logs = &logs;
        // Both clocks read the member at each call, so one change of now moves the page and its
        // service together.
        deps.service.clock = [this] { return now; };
        deps.clock = [this] { return now; };
        deps.preferences = &prefs;
        deps.tickInterval = std::chrono::milliseconds(20);
        // Shorter than the 6000 ms by which logsOnlyWithoutDeviceFacts() delays the settings
        // answer, so there this wait ends first.
        deps.deviceInfoWait = std::chrono::milliseconds(3000);
        // The serial is in lower case on purpose for the test: submitAndCooldown() expects it in
        // upper case in the request.
        rig.mdns.setState(ServiceInfo{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.17.41"), .port = 5000,
                                      .sn = QStringLiteral("aa:bb:cc:dd:ee:ff")},
                          false, true, true);
        ok(QStringLiteral("VH-1"));
        return true;
    }
    // Sets the answers of both endpoints from one ticket: VH-1 gives feedback id fb-VH-1 and log
    // ticket LVH-1. A test that wants one of them to fail must set that answer after this call.
    void ok(const QString &ticket)
    {
        fake.answer(kFeedback, 200, QStringLiteral(R"({"success":true,"feedback_id":"fb-%1","ticket_no":"%1"})").arg(ticket));
        fake.answer(kLogs, 200, QStringLiteral(R"({"success":true,"feedback_id":"lg-%1","ticket_no":"L%1"})").arg(ticket));
    }
    // Pushes a new page and runs the event loop until it is on top; returns null if that does not
    // happen within the budget. Each page gets a copy of the dependencies but shares the
    // preferences, logs and clock behind them.
    MobileFeedbackScreen *open()
    {
        MobileFeedbackDependencies d = deps;
        AppNavigator::push(rig.screen(), [d] { return new MobileFeedbackScreen(d); });
        QElapsedTimer waited;
        waited.start();
        while (!rig.top<MobileFeedbackScreen>() && waited.elapsed() < vhtest::waitBudget(2000))
            QTest::qWait(10);
        return rig.top<MobileFeedbackScreen>();
    }
};


} // namespace

// The feedback page against the support fake over pinned TLS, with the test's clock: the length
// rule, one request for two quick clicks, the countdown and its restore after a restart, the
// server's delays, a refused log upload and logs alone without device facts.
class SettingsFeedbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Some expected messages below are written out in English, so the language is set before each
    // test.
    void init() { S::activate(QStringLiteral("en")); }

    void submitAndCooldown()
    {
        FeedbackRig f;
        QVERIFY(f.start());
        MobileFeedbackScreen *page = f.open();
        QVERIFY(page);
        const S &s = S::of(page);
        // The spy keeps counting for the life of this page, so the expected counts below go 1,
        // then 2.
        QSignalSpy messages(page, &MobileFeedbackScreen::messageShown);

        // Nine characters with spaces around: too short, nothing sent.
        page->contentField()->setPlainText(QStringLiteral("  123456789  "));
        // The raw text has 13 characters and only 9 once trimmed, so this fails if the spaces are
        // counted.
        page->submitButton()->click();
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.last().first().toString(), s.feedbackContentTooShort());
        QCOMPARE(f.fake.records().size(), 0);

        // Ten: sent once for two quick clicks, with the logs attached to its id.
        page->contentField()->setPlainText(QStringLiteral(" 1234567890 "));
        page->contactField()->setText(QStringLiteral("me@example.invalid"));
        page->submitButton()->click();
        // The event loop does not run between the two clicks, so the second one comes before any
        // answer to the first.
        page->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, vhtest::waitBudget(8000));
        QCOMPARE(messages.last().first().toString(), s.feedbackSubmittedMessage(QStringLiteral("VH-1")));
        QCOMPARE(f.fake.records(kFeedback).size(), 1);
        const QJsonObject sent = f.fake.records(kFeedback).constFirst().value(QStringLiteral("json")).toObject();
        QCOMPARE(sent.value(QStringLiteral("device_identifier")).toString(), QStringLiteral("AA:BB:CC:DD:EE:FF"));
        QCOMPARE(sent.value(QStringLiteral("content")).toString(), QStringLiteral("1234567890"));
        QCOMPARE(sent.value(QStringLiteral("category")).toString(), QStringLiteral("functional_issue"));
        // Checked without waiting: the log upload must already have been made when the success
        // message appears.
        QCOMPARE(f.fake.records(kLogs).size(), 1);
        // The position of the part matters here: the second one has to carry the id from the
        // feedback answer, which ties the logs to it.
        const QJsonArray parts = f.fake.records(kLogs).constFirst().value(QStringLiteral("multipart")).toObject().value(QStringLiteral("parts")).toArray();
        QCOMPARE(parts.at(1).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("fb-VH-1"));
        QVERIFY(page->contentField()->toPlainText().isEmpty());
        QVERIFY(page->contactField()->text().isEmpty());

        // The countdown from 60 to 1, then Submit again.
        QTRY_COMPARE(page->submitButton()->text(), s.feedbackSubmittedButton() + QStringLiteral(" · ") + s.feedbackRetryAfter(60));
        QVERIFY(!page->submitButton()->isEnabled());
        QCOMPARE(page->uploadLogsButton()->text(), s.feedbackRetryAfter(60));
        // 59.5 of the 60 seconds are gone. The half second that is left shows as 1, so the
        // countdown rounds up.
        f.now = f.now.addMSecs(59500);
        QTRY_COMPARE(page->submitButton()->text(), s.feedbackSubmittedButton() + QStringLiteral(" · ") + s.feedbackRetryAfter(1));

        // A restart within the minute keeps the wait: a new page and a new store on the same preferences.
        f.now = f.now.addMSecs(-30000);
        f.rig.tab()->pop();
        QTRY_VERIFY(f.rig.top<MobileFeedbackScreen>() == nullptr);
        // Gives the pop time to finish before the next page is pushed.
        QTest::qWait(300);
        page = f.open();
        QVERIFY(page);
        // The clock went back by 30 s, so 29.5 s have passed and 30.5 s remain, which round up to
        // 31. The reopened page shows only the wait, without the "submitted" text.
        QTRY_COMPARE(page->submitButton()->text(), s.feedbackRetryAfter(31));
        QVERIFY(!page->submitButton()->isEnabled());
        // 29.5 s plus 32 s is 61.5 s, past the end of the minute.
        f.now = f.now.addSecs(32);
        QTRY_COMPARE(page->submitButton()->text(), s.feedbackSubmit());
        QVERIFY(page->submitButton()->isEnabled());

        // A refusal with a delay of 300 waits 60 s; with 0, one second.
        QSignalSpy later(page, &MobileFeedbackScreen::messageShown);
        // The first number is the delay the server asks for, the second the wait the page keeps:
        // it is held between 1 and 60 seconds.
        for (const auto &[delay, wait] : {std::pair{300, 60}, std::pair{0, 1}}) {
            f.fake.answer(kFeedback, 429, QStringLiteral(R"({"error":"rate_limited","retry_after_seconds":%1})").arg(delay));
            page->contentField()->setPlainText(QStringLiteral("The queue stops after a song"));
            const int before = later.count();
            page->submitButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(later.count(), before + 1, vhtest::waitBudget(8000));
            // The message quotes the server's own number, so it says 300 although the page waits
            // only 60.
            QCOMPARE(later.last().first().toString(), QStringLiteral("Too many requests. Please try again in %1 seconds").arg(delay));
            // The clock has not moved since the refusal, so the difference is exact.
            QCOMPARE(int(f.now.secsTo(*page->feedbackCooldownEnd())), wait);
            // One second beyond the wait, so the next pass starts with Submit enabled.
            f.now = f.now.addSecs(wait + 1);
            QTRY_VERIFY(page->submitButton()->isEnabled());
        }

        // Feedback accepted, its logs refused: the ticket with the reason; the fields are cleared;
        // attach off starts only the feedback wait.
        f.ok(QStringLiteral("VH-2"));
        // Replaces only the log answer that ok() has just set; the feedback itself still gets its
        // ticket.
        f.fake.answer(kLogs, 500, QStringLiteral("<html>"), 0, QStringLiteral("text/html"));
        page->contentField()->setPlainText(QStringLiteral("The queue stops after a song"));
        int before = later.count();
        page->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(later.count(), before + 1, vhtest::waitBudget(8000));
        QCOMPARE(later.last().first().toString(), s.feedbackSubmittedWithoutLog(QStringLiteral("VH-2"), QStringLiteral("Network request failed")));
        QVERIFY(page->contentField()->toPlainText().isEmpty());
        // A refused upload starts no wait for the log button, while Submit still needs the 61 s
        // below.
        QVERIFY(page->uploadLogsButton()->isEnabled());
        f.now = f.now.addSecs(61);
        QTRY_VERIFY(page->submitButton()->isEnabled());
        page->attachLogsRow()->switchButton()->click();
        QVERIFY(!page->attachLogsRow()->value());
        // Earlier submissions have already left log requests, so the test compares with this count
        // instead of zero.
        const qsizetype logsBefore = f.fake.records(kLogs).size();
        page->contentField()->setPlainText(QStringLiteral("No logs with this one"));
        before = later.count();
        page->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(later.count(), before + 1, vhtest::waitBudget(8000));
        QCOMPARE(f.fake.records(kLogs).size(), logsBefore);
        // The two waits are separate: sending without logs sets the feedback cooldown and leaves
        // the log button free.
        QVERIFY(page->feedbackCooldownEnd().has_value());
        QVERIFY(page->uploadLogsButton()->isEnabled());
    }

    // Logs alone without device facts: the settings read is waited for at most 3 s, then the
    // upload goes without device fields.
    void logsOnlyWithoutDeviceFacts()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.17.42"));
        devicesim::DeviceSimulator sim(config);
        QString error;
        QVERIFY2(sim.start(&error), qPrintable(error));
        // The numbers work together: the page gives up after about 3 s, the test allows 5.5 s and
        // the answer would come only after 6 s. A page that waited for the whole answer would fail
        // the time check.
        sim.setFault(QStringLiteral("/settings/get_info"), devicesim::Fault::delayedHead(6000));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.17.42"), .port = 5000});
        FeedbackRig f;
        QVERIFY(f.start());
        f.rig.settings.setHttpMainConnectionChecker([] { return std::optional<bool>(true); });
        MobileFeedbackScreen *page = f.open();
        QVERIFY(page);
        QElapsedTimer clock;
        clock.start();
        page->uploadLogsButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.fake.records(kLogs).size(), qsizetype(1), vhtest::waitBudget(8000));
        QVERIFY2(clock.elapsed() < 5500, qPrintable(QString::number(clock.elapsed())));
        const QJsonArray parts = f.fake.records(kLogs).constFirst().value(QStringLiteral("multipart")).toObject().value(QStringLiteral("parts")).toArray();
        for (const QJsonValue &p : parts)
            QVERIFY(!p.toObject().value(QStringLiteral("name")).toString().startsWith(QStringLiteral("target_device_")));
        // The success dialog closes with its button.
        QTRY_VERIFY_WITH_TIMEOUT(f.rig.window->findChild<QWidget *>(QStringLiteral("appDialog")) != nullptr, vhtest::waitBudget(3000));
        QTRY_COMPARE(page->uploadLogsButton()->text(), S::of(page).feedbackUploadingLogs());
        // The clients are shared by the whole process, so the device set above is removed for the
        // tests that follow.
        DeviceClients::instance().http().clearMdnsDevice();
    }
};
VH_TEST_CLASS(SettingsFeedbackTest)

#include "settings_feedback_test.moc"
