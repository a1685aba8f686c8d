/*
 * Checks two HTTPS clients against fakes on loopback addresses: the update check and the
 * mobile-support client. Table-driven tests cover the pure decisions, such as version order and
 * error mapping, while the request tests generate certificates, start a fake with them, queue an
 * answer for a path and then inspect both the client's result and the requests the fake recorded.
 * Asynchronous steps live in private coroutine bodies that the slots run to completion, since
 * these bodies hold references to the slot's locals. SupportRig shares one set of preferences,
 * logs, certificates and a settable clock among the support tests.
 */
#include "core/services/diagnostic_log_service.h"
#include "core/utils/preferences_utils.h"
#include "data/services/mobile_device_identity.h"
#include "data/services/mobile_support_cooldown_store.h"
#include "data/services/mobile_support_exception.h"
#include "data/services/mobile_support_service.h"
#include "data/services/version_service.h"
#include "support/coro_test.h"
#include "support/support_https_fake.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Both arguments go in as raw JSON, so a caller can pass a quoted code to get a string instead of
// a number. The two-argument arg() fills both places in one pass, so a percent sign inside data is
// not taken for a placeholder.
QString doc(const QString &data, const QString &code = QStringLiteral("200"))
{
    return QStringLiteral(R"({"code":%1,"data":%2})").arg(code, data);
}

// The extra text lands directly behind the last field and has to bring its own leading comma, as
// in ,"linux":{...}; without it the document is not valid JSON.
QString versionData(const QString &extra = QString(), bool force = false)
{
    return QStringLiteral(R"({"version":"1.2.0","buildNumber":6,"forceUpdate":%1,"notes":["修复问题"],"notesEn":["Fixes"]%2})")
        .arg(force ? QStringLiteral("true") : QStringLiteral("false"), extra);
}

AppVersionData dataOf(const QString &json)
{
    return AppVersionData::fromJson(nlohmann::ordered_json::parse(json.toStdString()));
}

// The build stays a string because the needsUpdate rows also need one that is not a number.
QMap<QString, QString> installed(const QString &version, const QString &build)
{
    return {{QStringLiteral("version"), version}, {QStringLiteral("buildNumber"), build}};
}

} // namespace

// The update check: version comparison, the update decision with the platform section's
// fall-backs, and the document fetched over HTTPS from a fake on a loopback address.
class VersionServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Parts are compared as numbers, not text: 1.10 beats 1.9 because 10 > 9. A missing part
    // counts as zero, so 1.2 equals 1.2.0.
    void compareVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("1.10>1.9") << "1.10" << "1.9" << 1;
        QTest::newRow("1.2=1.2.0") << "1.2" << "1.2.0" << 0;
        QTest::newRow("fourth part ignored") << "1.2.3.9" << "1.2.3.1" << 0;
        QTest::newRow("2>1.9.9") << "2" << "1.9.9" << 1;
        QTest::newRow("suffix") << "1.2.3-beta" << "1.2.3" << 0;
        QTest::newRow("1.2<1.3") << "1.2" << "1.3" << -1;
        // A version that cannot be read compares as equal. Reading v1.3 as 1.3 would give 1 here,
        // so the row shows that the letter is not skipped.
        QTest::newRow("leading letter") << "v1.3" << "1.2" << 0;
        QTest::newRow("empty") << "" << "1.2" << 0;
    }
    void compareVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(VersionService::compareVersion(a, b), expected);
    }

    // The version decides first and the build number counts only when the versions are equal.
    // versionData() supplies version 1.2.0 with build 6, so an installed 1.2.0 with build 5 needs
    // the update and one with build 6 does not.
    void needsUpdate_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("expected");
        QTest::newRow("newer build") << "1.2.0" << "5" << versionData() << true;
        QTest::newRow("same build") << "1.2.0" << "6" << versionData() << false;
        // Build 99 is larger than 5, but 1.1.9 is older than 1.2.0, so the build is not allowed to
        // turn a downgrade into an update.
        QTest::newRow("older version, larger build")
            << "1.2.0" << "5" << QStringLiteral(R"({"version":"1.1.9","buildNumber":99,"forceUpdate":false,"notes":[]})") << false;
        // Each field falls back separately. This section has neither version nor build, so 1.2.0
        // and 6 come from the top level and 6 > 5 gives an update. The escaped slashes are
        // ordinary JSON and parse to plain ones.
        QTest::newRow("linux with only a url: top level decides")
            << "1.2.0" << "5" << versionData(QStringLiteral(R"(,"linux":{"url":"https:\/\/example.invalid/dl"})")) << true;
        // Builds are equal at 6, so only the section's 1.3.0 being newer than the installed 1.2.0
        // can make this true.
        QTest::newRow("linux version, top-level build")
            << "1.2.0" << "6" << versionData(QStringLiteral(R"(,"linux":{"version":"1.3.0","url":""})")) << true;
        QTest::newRow("linux version equal, top-level build decides")
            << "1.3.0" << "6" << versionData(QStringLiteral(R"(,"linux":{"version":"1.3.0"})")) << false;
        QTest::newRow("windows section is not this platform's")
            << "1.2.0" << "6" << versionData(QStringLiteral(R"(,"windows":{"version":"9.0.0","buildNumber":1,"url":"https:\/\/x.invalid"})")) << false;
        // The offered 1.2.0 is newer than 1.0.0, yet the answer is no: an installed build that is
        // not a number rules out an update before the versions can decide.
        QTest::newRow("installed build not a number") << "1.0.0" << "abc" << versionData() << false;
    }
    void needsUpdate()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, data);
        QFETCH(bool, expected);
        VersionService service;
        VersionService::Options options;
        // Replaces the lookup of the installed version, so the result depends on the row alone.
        // The strings are captured by value and stay valid for as long as the service keeps the
        // function.
        options.currentVersion = [=] { return installed(version, build); };
        service.setOptions(options);
        const AppVersionData parsed = dataOf(data);
        VH_RUN_CORO(needsUpdateBody(service, parsed, expected));
    }

    void documents()
    {
        // The certificates have to exist before the fake starts, because it is given the paths of
        // the generated files. They are made for the address the fake listens on.
        vhtest::TestCertificates certs;
        QVERIFY(certs.make(QStringLiteral("127.0.17.10")));
        vhtest::SupportHttpsFake fake;
        QVERIFY(fake.start(QStringLiteral("127.0.17.10"), certs.path(QStringLiteral("server.pem")), certs.path(QStringLiteral("server.key"))));
        VersionService service;
        VersionService::Options options;
        options.baseUrl = QUrl(fake.baseUrl());
        // Lets the service accept server.pem. untrustedCertificateRefused() adds the same
        // authority but serves another certificate, and there the request must fail.
        options.extraAuthorities = {certs.certificate(QStringLiteral("ca"))};
        // Short limits keep the delayed case in documentsBody() quick: its 4000 ms answer exceeds
        // each of these values.
        options.limits = HttpsLimits{2000ms, 2000ms, 1500ms};
        service.setOptions(options);
        vhtest::runCoro([&] { return documentsBody(service, fake); }, 60000);
    }

    // Only an https server that is not the shipped placeholder is asked; the start-up check
    // skips the others without a request.
    void unusableServer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("reason");
        // An empty reason stands for a usable server.
        QTest::newRow("https server") << QStringLiteral("https://updates.example.com/x") << QString();
        QTest::newRow("plain http") << QStringLiteral("http://updates.example.com") << QStringLiteral("the update server is not an https address");
        // The scheme is right but the host is empty, which is reported in the same way as plain
        // http.
        QTest::newRow("no host") << QStringLiteral("https:///doc") << QStringLiteral("the update server is not an https address");
        // This address is https and has a host, so it passes the other check and needs its own
        // reason. The capitals show that letter case in the host makes no difference.
        QTest::newRow("placeholder") << QStringLiteral("https://update.velmora.INVALID") << QStringLiteral("the update server is not configured");
    }

    void unusableServer()
    {
        QFETCH(QString, base);
        QFETCH(QString, reason);
        VersionService service;
        VersionService::Options options;
        options.baseUrl = QUrl(base);
        service.setOptions(options);
        QCOMPARE(service.unusableServerReason(), reason);
        // Stops the usable row here, so the test does not send a request to a real network
        // address.
        if (reason.isEmpty())
            return;
        QString failure;
        // The check itself must refuse too, not only unusableServerReason(), and must carry the
        // same reason behind the prefix for request failures.
        vhtest::runCoro([&]() -> QCoro::Task<> { failure = co_await failureOf(service); }, 5000);
        QCOMPARE(failure, QStringLiteral("网络请求失败: ") + reason);
    }

    // The update client trusts the system's authorities and what the test adds, nothing else.
    void untrustedCertificateRefused()
    {
        vhtest::TestCertificates certs;
        QVERIFY(certs.make(QStringLiteral("127.0.17.13")));
        vhtest::SupportHttpsFake fake;
        QVERIFY(fake.start(QStringLiteral("127.0.17.13"), certs.path(QStringLiteral("selfa.pem")), certs.path(QStringLiteral("selfa.key"))));
        // A valid document is waiting, so a failure can only come from the connection and not from
        // what the server would have answered.
        fake.answer(QString::fromLatin1(VersionService::kDocumentPath), 200, doc(versionData()));
        VersionService service;
        VersionService::Options options;
        options.baseUrl = QUrl(fake.baseUrl());
        options.extraAuthorities = {certs.certificate(QStringLiteral("ca"))};
        service.setOptions(options);
        vhtest::runCoro([&] { return untrustedBody(service); }, 30000);
        // The handshake fails before any request is written, so the fake has nothing to record.
        QCOMPARE(fake.records().size(), 0);
    }

private:
    // Turns the outcome into text: the message of a VersionCheckError, or an empty string when the
    // check succeeds. Exceptions of other types pass through to the caller.
    static QCoro::Task<QString> failureOf(VersionService &service)
    {
        try {
            co_await service.checkForUpdate();
        } catch (const VersionCheckError &error) {
            co_return error.message();
        }
        co_return QString();
    }

    // The usual QVERIFY and QCOMPARE leave with a plain return, which is not allowed in a
    // coroutine, so the coroutine bodies here use the VH_CO_ forms.
    QCoro::Task<> untrustedBody(VersionService &service)
    {
        const QString error = co_await failureOf(service);
        VH_CO_VERIFY2(error.startsWith(QStringLiteral("网络请求失败: ")), qPrintable(error));
    }

    // The data is taken by value so that the coroutine frame owns its copy across the suspension.
    // The service is only referenced and has to outlive the run.
    QCoro::Task<> needsUpdateBody(VersionService &service, AppVersionData data, bool expected)
    {
        const bool needed = co_await service.needsUpdate(data);
        VH_CO_COMPARE(needed, expected);
    }

    QCoro::Task<> documentsBody(VersionService &service, vhtest::SupportHttpsFake &fake)
    {
        const QString path = QString::fromLatin1(VersionService::kDocumentPath);
        // A good document, forced, with a Linux section.
        fake.answer(path, 200, doc(versionData(QStringLiteral(R"(,"linux":{"version":"1.4.0","buildNumber":2,"url":"https:\/\/dl.invalid/linux"})"), true)));
        AppVersionResponse good = co_await service.checkForUpdate();
        // Comes before the first use of good.data, which is dereferenced in the checks below.
        VH_CO_VERIFY(VersionService::isUsable(good));
        VH_CO_COMPARE(VersionService::platformVersion(*good.data), QStringLiteral("1.4.0"));
        VH_CO_COMPARE(VersionService::platformDownloadUrl(*good.data), QStringLiteral("https://dl.invalid/linux"));
        // The section has no forceUpdate field; the true that versionData() wrote at the top level
        // is what makes this update forced.
        VH_CO_VERIFY(co_await service.needsForceUpdate(*good.data));
        VH_CO_COMPARE(fake.records(path).constLast().value(QStringLiteral("method")).toString(), QStringLiteral("GET"));

        // Windows only: no section for this platform, the top level decides, no download page.
        fake.answer(path, 200, doc(versionData(QStringLiteral(R"(,"windows":{"version":"3.0.0","url":"https:\/\/dl.invalid/win"})"))));
        AppVersionResponse windows = co_await service.checkForUpdate();
        VH_CO_VERIFY(VersionService::platformSection(*windows.data) == nullptr);
        // The top-level 1.2.0 must be returned; 3.0.0 here would mean that the windows section had
        // been read.
        VH_CO_COMPARE(VersionService::platformVersion(*windows.data), QStringLiteral("1.2.0"));
        VH_CO_VERIFY(VersionService::platformDownloadUrl(*windows.data).isEmpty());
        // A Linux section without its address.
        fake.answer(path, 200, doc(versionData(QStringLiteral(R"(,"linux":{"version":"1.4.0"})"))));
        AppVersionResponse noUrl = co_await service.checkForUpdate();
        // A section that exists without an address differs from a missing one: the pointer is set,
        // while the download address is still empty. The version falls back to the top level, but
        // there is no address there to fall back to.
        VH_CO_VERIFY(VersionService::platformSection(*noUrl.data) != nullptr);
        VH_CO_VERIFY(VersionService::platformDownloadUrl(*noUrl.data).isEmpty());

        // Unusable but readable documents.
        fake.answer(path, 200, doc(versionData(), QStringLiteral("500")));
        // The HTTP status is 200 and only the code inside the document is 500. Such a document is
        // returned and judged by isUsable(); checkForUpdate() does not throw for it.
        VH_CO_VERIFY(!VersionService::isUsable(co_await service.checkForUpdate()));
        fake.answer(path, 200, QStringLiteral(R"({"code":200})"));
        VH_CO_VERIFY(!VersionService::isUsable(co_await service.checkForUpdate()));
        fake.answer(path, 200, QStringLiteral(R"({"code":1,"data":null})"));
        VH_CO_VERIFY(!VersionService::isUsable(co_await service.checkForUpdate()));

        // Parse failures and request failures.
        struct Case {
            int status;
            QString body;
            int delay;
            QString prefix;
        };
        // The prefix tells the two kinds of failure apart. Text that is not JSON, an array instead
        // of an object, and a string where a number belongs ("200" as code, "6" as buildNumber)
        // are parse failures, so strings are not converted. Status 404 and an answer held back for
        // 4000 ms are request failures.
        const QList<Case> failures{
            {200, QStringLiteral("{not json"), 0, QStringLiteral("解析数据失败: ")},
            {200, QStringLiteral("[1,2]"), 0, QStringLiteral("解析数据失败: ")},
            {200, doc(versionData(), QStringLiteral("\"200\"")), 0, QStringLiteral("解析数据失败: ")},
            {200, doc(QStringLiteral(R"({"version":"1.2.0","buildNumber":"6","forceUpdate":false,"notes":[]})")), 0, QStringLiteral("解析数据失败: ")},
            {404, QStringLiteral("missing"), 0, QStringLiteral("网络请求失败: ")},
            {200, doc(versionData()), 4000, QStringLiteral("网络请求失败: ")},
        };
        for (const Case &c : failures) {
            fake.answer(path, c.status, c.body, c.delay);
            const QString error = co_await failureOf(service);
            // The body is part of the failure text because the cases share one loop and would
            // otherwise look alike.
            VH_CO_VERIFY2(error.startsWith(c.prefix), qPrintable(c.body + QStringLiteral(" -> ") + error));
        }
    }
};
VH_TEST_CLASS(VersionServiceTest)

namespace {

// Builds a failed exchange without any network. With a status it counts as a bad response; without
// one there was no reply at all, and clientMessage is the only explanation left.
HttpsExchange refusal(std::optional<int> status, const QByteArray &body, const QString &clientMessage = QString())
{
    HttpsExchange e;
    e.failure = status ? HttpsExchange::Failure::badResponse : HttpsExchange::Failure::connectionError;
    e.status = status;
    e.body = body;
    e.clientMessage = clientMessage;
    return e;
}

// The member order matters: prefs takes its file name from dir, so dir must be constructed first,
// and it is destroyed last, after the objects that use its files. Services made from options()
// keep pointers into the rig, so the rig has to outlive them and stay where it is.
struct SupportRig {
    QTemporaryDir dir;
    PreferencesUtils prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    DiagnosticLogService logs;
    vhtest::TestCertificates certs;
    vhtest::SupportHttpsFake pinned;
    vhtest::SupportHttpsFake other;
    // A fixed time rather than the system clock, so that time stamps and expiry can be compared
    // exactly. Tests move it by assigning a new value.
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);

    // Needed only by tests that talk to a fake; those working on preferences alone skip it. The
    // log service is initialised before the first record, and the chain of conditions makes the
    // certificates before either fake loads its own.
    bool start()
    {
        logs.initialize(dir.filePath(QStringLiteral("support")));
        // The line with a token and a serial number that the archive must not carry in the clear.
        logs.record(QStringLiteral("INFO"), QStringLiteral("[Test] login {\"access_token\":\"tok-SECRET-123\",\"sn\":\"SN-SECRET-9\"}"));
        return certs.make(QStringLiteral("127.0.17.11"))
            && pinned.start(QStringLiteral("127.0.17.11"), certs.path(QStringLiteral("selfa.pem")), certs.path(QStringLiteral("selfa.key")))
            && other.start(QStringLiteral("127.0.17.12"), certs.path(QStringLiteral("selfb.pem")), certs.path(QStringLiteral("selfb.key")));
    }
    MobileSupportService::Options options(const vhtest::SupportHttpsFake &fake)
    {
        MobileSupportService::Options o;
        o.host = fake.address();
        o.port = fake.port();
        // The pin is selfa whichever fake is passed. It fits the pinned fake, while the other one
        // serves selfb, and that mismatch is what the refusal at the end of endToEndBody() rests
        // on.
        o.pinnedCertificate = certs.writePin(QStringLiteral("selfa"));
        o.appVersion = [] { return QMap<QString, QString>{{QStringLiteral("version"), QStringLiteral("1.1.1")}, {QStringLiteral("buildNumber"), QStringLiteral("7")}}; };
        // Reads now at each call, so a service that already exists follows later changes to the
        // rig's time.
        o.clock = [this] { return now; };
        o.preferences = &prefs;
        o.logs = &logs;
        return o;
    }
    // Counts the zip files in the log directory; zero after an upload means that its temporary
    // archive was deleted.
    int archivesLeft() const
    {
        return QDir(logs.logDirectory()).entryList({QStringLiteral("*.zip")}, QDir::Files).size();
    }
};

MobileSupportDeviceInfo aboutInfo()
{
    return {QStringLiteral("未知"), QStringLiteral("11"), QString(), QStringLiteral(" 1.0.3 ")};
}

} // namespace

// The mobile-support client: refusals mapped to messages, the acknowledgement, the pinning,
// feedback and log uploads over TLS against the fake, device identity and the cooldown store.
class MobileSupportServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A value of -1 stands for absent: as status it means that no reply came, as delay that the
    // exception carries no retry time. An empty code likewise means that none is set.
    void mapRequestError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("clientMessage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("delay");
        // The message falls back to 60 seconds, but the exception must not claim a delay the
        // server did not send, so the last column stays at -1.
        QTest::newRow("rate limited, no delay") << 400 << QByteArray(R"({"error":"rate_limited"})") << QString()
                                                << "操作过于频繁，请在 60 秒后重试" << "rate_limited" << -1;
        QTest::newRow("rate limited, 15 s") << 400 << QByteArray(R"({"error":"rate_limited","retry_after_seconds":15})") << QString()
                                            << "操作过于频繁，请在 15 秒后重试" << "rate_limited" << 15;
        // The code in the body goes before the status: a 429 that names rate_limited keeps that
        // code and its 5 seconds. Only a 429 without readable JSON becomes ip_rate_limited, as in
        // a row further down.
        QTest::newRow("429 rate limited uses the first row") << 429 << QByteArray(R"({"error":"rate_limited","retry_after_seconds":5})")
                                                             << QString() << "操作过于频繁，请在 5 秒后重试" << "rate_limited" << 5;
        QTest::newRow("daily quota") << 403 << QByteArray(R"({"error":"daily_quota_exceeded"})") << QString()
                                     << "今日提交次数已达上限，请明天再试" << "daily_quota_exceeded" << -1;
        QTest::newRow("storage quota") << 403 << QByteArray(R"({"error":"storage_quota_exceeded"})") << QString()
                                       << "该设备的诊断日志存储已达上限，请等待旧日志过期后再试" << "storage_quota_exceeded" << -1;
        QTest::newRow("storage capacity") << 507 << QByteArray(R"({"error":"storage_capacity_reached"})") << QString()
                                          << "平台诊断日志存储暂时已满，请稍后再试" << "storage_capacity_reached" << -1;
        QTest::newRow("429 without json") << 429 << QByteArray("slow down") << QString() << "当前网络提交过于频繁，请稍后再试"
                                          << "ip_rate_limited" << -1;
        // The server's device_not_found is reported as invalid_device_identity, so callers have
        // one code to handle for both replies.
        QTest::newRow("device not found") << 404 << QByteArray(R"({"error":"device_not_found"})") << QString()
                                          << "当前设备身份无法在平台验证，请重新连接设备后再试" << "invalid_device_identity" << -1;
        QTest::newRow("invalid identity") << 401 << QByteArray(R"({"error":"invalid_device_identity"})") << QString()
                                          << "当前设备身份无法在平台验证，请重新连接设备后再试" << "invalid_device_identity" << -1;
        // For a code without its own text, the server's message is shown as it is and its delay is
        // still passed on.
        QTest::newRow("other code with message") << 400 << QByteArray(R"({"error":"bad_input","message":"内容无效","retry_after_seconds":3})")
                                                 << QString() << "内容无效" << "bad_input" << 3;
        QTest::newRow("other code without message") << 400 << QByteArray(R"({"error":"bad_input"})") << QString() << "网络请求失败"
                                                    << "bad_input" << -1;
        QTest::newRow("not json") << 500 << QByteArray("<html>") << QString() << "网络请求失败" << "" << -1;
        // The client's own message is used because there was no reply; when that is empty too, the
        // general text of the next row takes over.
        QTest::newRow("no reply, client message") << -1 << QByteArray() << "Connection refused" << "Connection refused" << "" << -1;
        QTest::newRow("no reply, no message") << -1 << QByteArray() << QString() << "网络请求失败" << "" << -1;
    }
    void mapRequestError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, clientMessage);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(int, delay);
        const MobileSupportException e = MobileSupportService::_mapRequestError(
            refusal(status < 0 ? std::nullopt : std::optional<int>(status), body, clientMessage));
        // The value_or() defaults are the same markers as in the table, so an absent code or delay
        // compares equal to its row.
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code().value_or(QString()), code);
        QCOMPARE(e.retryAfterSeconds().value_or(-1), delay);
    }

    void parseResult()
    {
        // The id arrives as the number 42 and must come out as the string "42"; both forms are
        // accepted.
        const MobileSupportResult r = MobileSupportService::_parseResult(R"({"success":true,"feedback_id":42,"ticket_no":"T-9"})");
        QCOMPARE(r.feedbackId, QStringLiteral("42"));
        QCOMPARE(r.ticketNo, QStringLiteral("T-9"));
        // Each body breaks one rule: success must be a real true and not the string, the id must
        // not be empty, the ticket must be present, and the whole must be a JSON object.
        for (const QByteArray &body : {QByteArray(R"({"success":"true","feedback_id":"1","ticket_no":"T"})"),
                                      QByteArray(R"({"success":true,"feedback_id":"","ticket_no":"T"})"),
                                      QByteArray(R"({"success":true,"feedback_id":"1"})"), QByteArray("[]"), QByteArray("nope")}) {
            try {
                MobileSupportService::_parseResult(body);
                QFAIL(body.constData());
            } catch (const MobileSupportException &e) {
                QCOMPARE(e.message(), QStringLiteral("服务器返回的反馈结果无效"));
                // An unreadable reply is not a refusal by the server, so there is neither a code
                // nor a waiting time to report.
                QVERIFY(!e.code() && !e.retryAfterSeconds());
            }
        }
    }

    // Certificate bytes, host and port must all agree. The bytes are only compared, not parsed, so
    // a short text can take the place of a certificate.
    void pinnedCertificateMatch_data()
    {
        QTest::addColumn<QByteArray>("presented");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("expected");
        QTest::newRow("all equal") << QByteArray("DER") << "support.example.invalid" << 443 << true;
        QTest::newRow("other bytes") << QByteArray("DER2") << "support.example.invalid" << 443 << false;
        QTest::newRow("host in upper case") << QByteArray("DER") << "SUPPORT.Example.INVALID" << 443 << true;
        // This name ends with the pinned one without being a subdomain of it, and the next row is
        // a true subdomain. Both must fail, so the host has to be compared as a whole and not by
        // its ending.
        QTest::newRow("host only ends alike") << QByteArray("DER") << "evilsupport.example.invalid" << 443 << false;
        QTest::newRow("suffix of the host") << QByteArray("DER") << "x.support.example.invalid" << 443 << false;
        QTest::newRow("another port") << QByteArray("DER") << "support.example.invalid" << 8443 << false;
    }
    void pinnedCertificateMatch()
    {
        QFETCH(QByteArray, presented);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, expected);
        QCOMPARE(MobileSupportService::matchesPinnedOtaCertificate(presented, host, port, "DER", QStringLiteral("support.example.invalid"), 443),
                 expected);
    }

    void metadata()
    {
        MobileSupportService::Options o;
        o.appVersion = [] { return QMap<QString, QString>{{QStringLiteral("version"), QStringLiteral("1.1.1")}, {QStringLiteral("buildNumber"), QStringLiteral("7")}}; };
        MobileSupportService service(o);
        const QMap<QString, QString> m = service._collectMetadata(aboutInfo());
        QCOMPARE(m.value(QStringLiteral("platform")), QStringLiteral("linux"));
        QCOMPARE(m.value(QStringLiteral("app_version")), QStringLiteral("1.1.1"));
        QCOMPARE(m.value(QStringLiteral("build_number")), QStringLiteral("7"));
        // The value depends on the machine running the test, so only its presence can be checked.
        QVERIFY(!m.value(QStringLiteral("os_version")).isEmpty());
        QVERIFY(!m.contains(QStringLiteral("target_device_model")));
        QVERIFY(!m.contains(QStringLiteral("target_device_software_version")));
        QCOMPARE(m.value(QStringLiteral("target_device_firmware_version")), QStringLiteral("1.0.3"));
        QCOMPARE(m.value(QStringLiteral("target_device_android_version")), QStringLiteral("11"));
        // Without device information, the target field must be left out rather than sent empty.
        QVERIFY(!service._collectMetadata(std::nullopt).contains(QStringLiteral("target_device_firmware_version")));
    }

    void deviceIdentity()
    {
        SupportRig rig;
        rig.prefs.saveDeviceSn(QStringLiteral("STORED-1"));
        MobileSupportService service(rig.options(rig.pinned));
        VH_RUN_CORO(identityBody(service));
    }

    void cooldownStore()
    {
        // The expected keys are written out in full because saved cooldowns are found only by
        // them; a change in how they are built would lose entries already stored. Spaces around
        // the identifier make no difference, and the last part keeps the two types separate.
        QCOMPARE(MobileSupportCooldownStore::_storageKey(QStringLiteral("AA:BB:CC:DD:EE:FF"), MobileSupportCooldownType::feedback),
                 QStringLiteral("mobile_support.cooldown.v1.QUE6QkI6Q0M6REQ6RUU6RkY.feedback"));
        QCOMPARE(MobileSupportCooldownStore::_storageKey(QStringLiteral("  AA:BB:CC:DD:EE:FF "), MobileSupportCooldownType::diagnosticLogs),
                 QStringLiteral("mobile_support.cooldown.v1.QUE6QkI6Q0M6REQ6RUU6RkY.diagnostic_logs"));
        // A blank identifier is rejected, as otherwise every device without one would share a
        // single entry.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MobileSupportCooldownStore::_storageKey(QStringLiteral("  "), MobileSupportCooldownType::feedback));
        SupportRig rig;
        VH_RUN_CORO(cooldownBody(rig));
    }

    // Feedback and logs over TLS with the pinned certificate; the other certificate is refused.
    void endToEnd()
    {
        SupportRig rig;
        QVERIFY(rig.start());
        vhtest::runCoro([&] { return endToEndBody(rig); }, 60000);
    }

private:
    QCoro::Task<> identityBody(MobileSupportService &service)
    {
        // The address is trimmed and put into upper case, so differently written forms give one
        // identity. The inner parentheses are needed because member access binds tighter than
        // co_await.
        VH_CO_COMPARE((co_await service.loadDeviceIdentity(QStringLiteral(" aa:bb:cc:dd:ee:ff "), true)).identifier, QStringLiteral("AA:BB:CC:DD:EE:FF"));
        // With no device connected and no serial number given, the stored one is used.
        VH_CO_COMPARE((co_await service.loadDeviceIdentity(std::nullopt, false)).identifier, QStringLiteral("STORED-1"));
        for (const bool hasDevice : {true}) {
            try {
                // The preferences still hold STORED-1, but with a device present it must not be
                // used: it could belong to a different player, so the call fails instead.
                co_await service.loadDeviceIdentity(QStringLiteral("unknown"), hasDevice);
                VH_CO_FAIL("a player without a usable serial number has no identity");
            } catch (const MobileSupportException &e) {
                VH_CO_COMPARE(e.message(), QStringLiteral("请先连接支持问题反馈的维摩拉设备"));
                VH_CO_COMPARE(e.code().value_or(QString()), QStringLiteral("missing_device_identity"));
            }
        }
    }

    QCoro::Task<> cooldownBody(SupportRig &rig)
    {
        // The clock refers to rig.now, so moving that value forward ages the entries of this same
        // store.
        MobileSupportCooldownStore store(&rig.prefs, [&] { return rig.now; });
        const QString id = QStringLiteral("AA:BB:CC:DD:EE:FF");
        const QString key = MobileSupportCooldownStore::_storageKey(id, MobileSupportCooldownType::feedback);
        co_await store.save(id, MobileSupportCooldownType::feedback, rig.now.addSecs(30));
        // The end is stored as milliseconds since the epoch, here the rig's time plus 30 seconds.
        // A missing entry would read as 0 and fail.
        VH_CO_COMPARE(rig.prefs.getInt(key).value_or(0), rig.now.addSecs(30).toMSecsSinceEpoch());
        MobileSupportCooldownState state = co_await store.load(QStringLiteral(" ") + id);
        VH_CO_COMPARE(state.feedbackUntil.value_or(QDateTime()), rig.now.addSecs(30));
        VH_CO_VERIFY(!state.diagnosticLogsUntil);
        // Expired: removed when read.
        rig.now = rig.now.addSecs(31);
        // The time is now 31 seconds on, one second past the stored end.
        state = co_await store.load(id);
        VH_CO_VERIFY(!state.feedbackUntil);
        VH_CO_VERIFY(!rig.prefs.contains(key));
        // A past end removes the entry.
        co_await store.save(id, MobileSupportCooldownType::diagnosticLogs, rig.now.addSecs(20));
        // The entry saved just before would run for 20 more seconds; saving an end one second in
        // the past must delete it rather than leave the old one in force.
        co_await store.save(id, MobileSupportCooldownType::diagnosticLogs, rig.now.addSecs(-1));
        VH_CO_VERIFY(!rig.prefs.contains(MobileSupportCooldownStore::_storageKey(id, MobileSupportCooldownType::diagnosticLogs)));
    }

    // Returns the first part with the given name. An absent part gives an empty object, whose
    // values read as empty strings, so the comparison in the caller fails instead of crashing.
    static QJsonObject part(const QJsonArray &parts, const QString &name)
    {
        for (const QJsonValue &p : parts)
            if (p.toObject().value(QStringLiteral("name")).toString() == name)
                return p.toObject();
        return {};
    }

    QCoro::Task<> endToEndBody(SupportRig &rig)
    {
        const QString feedbackPath = QStringLiteral("/api/mobile-app/feedback");
        const QString logsPath = QStringLiteral("/api/mobile-app/logs");
        rig.pinned.answer(feedbackPath, 200, QStringLiteral(R"({"success":true,"feedback_id":"fb-1","ticket_no":"VH-0001"})"));
        rig.pinned.answer(logsPath, 200, QStringLiteral(R"({"success":true,"feedback_id":"lg-1","ticket_no":"VH-0002"})"));
        MobileSupportService service(rig.options(rig.pinned));
        const MobileDeviceIdentity identity{QStringLiteral("AA:BB:CC:DD:EE:FF")};

        const MobileSupportResult fb = co_await service.submitFeedback(QStringLiteral("device_connection"), QStringLiteral("  me@example.invalid "),
                                                                       QStringLiteral("  The player drops off  "), aboutInfo(), identity);
        VH_CO_COMPARE(fb.ticketNo, QStringLiteral("VH-0001"));
        const QJsonObject sent = rig.pinned.records(feedbackPath).constLast().value(QStringLiteral("json")).toObject();
        // Ten fields exactly: identifier, category, content and contact, then platform, app
        // version, build number, OS version, and the device's firmware and Android versions. A
        // blank device value sent by mistake would raise the count.
        VH_CO_COMPARE(sent.keys().size(), 10);
        VH_CO_COMPARE(sent.value(QStringLiteral("device_identifier")).toString(), identity.identifier);
        VH_CO_COMPARE(sent.value(QStringLiteral("category")).toString(), QStringLiteral("device_connection"));
        VH_CO_COMPARE(sent.value(QStringLiteral("content")).toString(), QStringLiteral("The player drops off"));
        VH_CO_COMPARE(sent.value(QStringLiteral("contact")).toString(), QStringLiteral("me@example.invalid"));
        VH_CO_COMPARE(sent.value(QStringLiteral("platform")).toString(), QStringLiteral("linux"));
        VH_CO_COMPARE(sent.value(QStringLiteral("target_device_firmware_version")).toString(), QStringLiteral("1.0.3"));
        VH_CO_VERIFY(!sent.contains(QStringLiteral("target_device_model")));

        // Logs without a feedback id: no form field, null in the description; the archive goes.
        const MobileSupportResult logs = co_await service.uploadDiagnosticLogs(std::nullopt, identity);
        VH_CO_COMPARE(logs.ticketNo, QStringLiteral("VH-0002"));
        VH_CO_COMPARE(rig.archivesLeft(), 0);
        QJsonArray parts = rig.pinned.records(logsPath).constLast().value(QStringLiteral("multipart")).toObject().value(QStringLiteral("parts")).toArray();
        QStringList names;
        for (const QJsonValue &p : std::as_const(parts))
            names << p.toObject().value(QStringLiteral("name")).toString();
        // Both the order and the full set of parts are fixed here. The extra parentheses around
        // the list keep the preprocessor from splitting it into several macro arguments at its
        // commas.
        VH_CO_COMPARE(names, (QStringList{QStringLiteral("device_identifier"), QStringLiteral("app_version"), QStringLiteral("build_number"),
                                          QStringLiteral("platform"), QStringLiteral("os_version"), QStringLiteral("file")}));
        const QJsonObject file = part(parts, QStringLiteral("file"));
        VH_CO_COMPARE(file.value(QStringLiteral("filename")).toString(), QStringLiteral("velmora-home-diagnostic.zip"));
        VH_CO_COMPARE(file.value(QStringLiteral("content_type")).toString(), QStringLiteral("application/zip"));
        VH_CO_VERIFY(file.value(QStringLiteral("zip_names")).toArray().contains(QStringLiteral("app.log")));
        VH_CO_VERIFY(file.value(QStringLiteral("manifest_is_indent2")).toBool());
        const QJsonObject manifest = QJsonDocument::fromJson(file.value(QStringLiteral("manifest")).toString().toUtf8()).object();
        // The field must be written as null and not left out; reading a missing key gives an
        // undefined value, which isNull() does not accept.
        VH_CO_VERIFY(manifest.contains(QStringLiteral("feedback_id")) && manifest.value(QStringLiteral("feedback_id")).isNull());
        VH_CO_COMPARE(manifest.value(QStringLiteral("schema_version")).toInt(), 1);
        // Comes from the rig's fixed clock, which is why the time can be compared down to the
        // millisecond.
        VH_CO_COMPARE(manifest.value(QStringLiteral("created_at_utc")).toString(), QStringLiteral("2026-03-04T10:00:00.000Z"));
        VH_CO_COMPARE(manifest.value(QStringLiteral("platform")).toString(), QStringLiteral("linux"));
        // The logs as written: masked, secrets absent.
        const QString logText = file.value(QStringLiteral("logs_text")).toString();
        // Proves that the recorded line reached the archive; without it, the check for absent
        // secrets would also pass on an empty log.
        VH_CO_VERIFY(logText.contains(QStringLiteral("[Test] login")));
        VH_CO_VERIFY2(!logText.contains(QStringLiteral("tok-SECRET-123")) && !logText.contains(QStringLiteral("SN-SECRET-9")), qPrintable(logText));

        // With a feedback id: the field after the identifier, and in the description.
        co_await service.uploadDiagnosticLogs(aboutInfo(), identity, QStringLiteral("fb-1"));
        // The fake keeps the earlier upload as well, so the last record is the one belonging to
        // this call.
        parts = rig.pinned.records(logsPath).constLast().value(QStringLiteral("multipart")).toObject().value(QStringLiteral("parts")).toArray();
        VH_CO_COMPARE(parts.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("feedback_id"));
        VH_CO_COMPARE(parts.at(1).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("fb-1"));
        VH_CO_COMPARE(part(parts, QStringLiteral("target_device_firmware_version")).value(QStringLiteral("value")).toString(), QStringLiteral("1.0.3"));

        // A refusal still removes the archive.
        rig.pinned.answer(logsPath, 429, QStringLiteral(R"({"error":"rate_limited","retry_after_seconds":42})"));
        try {
            co_await service.uploadDiagnosticLogs(std::nullopt, identity);
            VH_CO_FAIL("a refusal fails the upload");
        } catch (const MobileSupportException &e) {
            VH_CO_COMPARE(e.retryAfterSeconds().value_or(0), 42);
        }
        VH_CO_COMPARE(rig.archivesLeft(), 0);
        // An error page instead of JSON gives no code to map, so the general message is expected,
        // and the archive must be gone in this case too.
        rig.pinned.answer(logsPath, 500, QStringLiteral("<html>oops</html>"), 0, QStringLiteral("text/html"));
        try {
            co_await service.uploadDiagnosticLogs(std::nullopt, identity);
            VH_CO_FAIL("a refusal fails the upload");
        } catch (const MobileSupportException &e) {
            VH_CO_COMPARE(e.message(), QStringLiteral("网络请求失败"));
        }
        VH_CO_COMPARE(rig.archivesLeft(), 0);

        // The other server presents a certificate that is not the pinned one: refused before anything is sent.
        MobileSupportService refused(rig.options(rig.other));
        // A good answer is ready on this fake as well, so only the certificate can make the
        // request fail.
        rig.other.answer(feedbackPath, 200, QStringLiteral(R"({"success":true,"feedback_id":"x","ticket_no":"y"})"));
        try {
            co_await refused.submitFeedback(QStringLiteral("other"), QString(), QStringLiteral("0123456789"), std::nullopt, identity);
            VH_CO_FAIL("an unpinned certificate is refused");
        } catch (const MobileSupportException &) {
        }
        VH_CO_COMPARE(rig.other.records().size(), 0);

        // A pin that is not Base64 fails every request of that service, the same way each time.
        MobileSupportService::Options broken = rig.options(rig.pinned);
        QFile bad(rig.dir.filePath(QStringLiteral("bad.b64")));
        VH_CO_VERIFY(bad.open(QIODevice::WriteOnly) && bad.write("@@not base64@@") > 0);
        // Closing writes the buffered text to disk before the service is given the file.
        bad.close();
        broken.pinnedCertificate = bad.fileName();
        MobileSupportService brokenService(broken);
        // Runs twice on one service, so a failed first load must not leave a state in which the
        // second request gets through or fails differently.
        for (int i = 0; i < 2; ++i) {
            try {
                co_await brokenService.submitFeedback(QStringLiteral("other"), QString(), QStringLiteral("0123456789"), std::nullopt, identity);
                VH_CO_FAIL("a broken pin fails the request");
            } catch (const MobileSupportException &) {
                // This handler stands before the general one so that a support exception is caught
                // here and fails the test: a bad pin must not look like an answer from the server.
                VH_CO_FAIL("a broken pin is the app's own failure");
            } catch (const std::exception &e) {
                VH_CO_VERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Base64")));
            }
        }
    }
};
VH_TEST_CLASS(MobileSupportServiceTest)

#include "app_update_support_test.moc"
