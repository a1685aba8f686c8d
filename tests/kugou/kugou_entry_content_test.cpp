/*
 * Runs the entry content service against a fake HTTP server on loopback and checks the request it
 * sends, the text or error it gives back, and what it logs. The server is started once and shared;
 * init points the app at it and clears its answers and records before each test. Inside a test the
 * answer is set first, then fetch runs the call and folds the outcome into a Result. One test
 * injects the device id and client address, another lets the service find them itself.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/error_text.h"
#include "core/utils/network_utils.h"
#include "kugoumusic/data/services/kugou_entry_content_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QHostAddress kFakeHost(QStringLiteral("127.0.68.9"));
const QString kPath = QStringLiteral("/config/entry_content");

// Reads the whole log again on each call. A file that can't be opened gives an empty string, so a
// contains() check then fails instead of crashing.
QString logText()
{
    QFile file(DiagnosticLogService::instance().logPath(0));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Reports one fixed interface, so the address lookup in noPlayer gives the same result on any
// machine.
class OneInterface : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> interfaces() override { return {{QStringLiteral("eth0"), {QStringLiteral("192.168.31.40")}}}; }
};

// On success text is set and error stays empty; on failure it is the other way round. An empty
// text is still a success, which is why text is optional.
struct Result {
    std::optional<QString> text;
    QString error;
};

// Takes the service by reference, so it has to outlive the task; the callers await it while their
// local service is in scope.
QCoro::Task<Result> fetch(KugouEntryContentService &service)
{
    Result r;
    try {
        r.text = co_await service.fetchEntryContent();
    } catch (const std::exception &e) {
        // Turning the exception into text lets a test compare failures like ordinary values.
        r.error = errorText(e);
    }
    co_return r;
}

// The three callables are a step with no result, the device id and the client address. The id is
// captured by value because the service outlives this function's parameter.
KugouEntryContentService serviceWith(const QString &deviceId)
{
    return KugouEntryContentService([]() -> QCoro::Task<> { co_return; },
                                    [deviceId]() -> QCoro::Task<QString> { co_return deviceId; },
                                    []() -> QCoro::Task<QString> { co_return QStringLiteral("192.168.31.40"); });
}

} // namespace

class KugouEntryContentTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    // Shared by all tests, and started in initTestCase because init already needs its base URL.
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    void init()
    {
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        // Tests count records or read the first one, so requests left from an earlier test would
        // mislead them.
        m_fake.clearRecords();
    }

    void masks()
    {
        // Twelve characters keep the first and last four. With eight, those two parts would reveal
        // the whole id, so it is hidden completely.
        QCOMPARE(KugouEntryContentService::_maskDeviceId(QStringLiteral("abcd1234wxyz")), QStringLiteral("abcd***wxyz"));
        QCOMPARE(KugouEntryContentService::_maskDeviceId(QStringLiteral("abcd1234")), QStringLiteral("***"));
        QCOMPARE(KugouEntryContentService().timeLimit(), std::chrono::milliseconds(10000));
    }

    // Qt Test runs only slots that return void, so this wrapper runs the coroutine. The body
    // returns a Task and isn't picked up as a test itself.
    void replies() { VH_RUN_CORO(repliesBody()); }
    QCoro::Task<> repliesBody()
    {
        KugouEntryContentService service = serviceWith(QStringLiteral("abcd1234wxyz"));
        m_fake.answer(kPath, KugouOpenApiFake::raw(200, R"({"error_code":0,"status":1,"error_msg":"","data":{"content":"  限时免费  "}})"));
        Result r = co_await fetch(service);
        VH_CO_COMPARE(r.text.value_or(QStringLiteral("<none>")), QStringLiteral("限时免费"));
        const auto records = m_fake.records();
        VH_CO_COMPARE(records.size(), 1);
        VH_CO_VERIFY(records.first().signatureOk);
        // Pins the order of the payload's keys as well as their names.
        VH_CO_COMPARE(keysOf(records.first().payload),
                      QStringList({"pid", "device_id", "client_ip", "timestamp", "nonce", "sdk_ver", "apk_ver"}));
        VH_CO_COMPARE(records.first().payload.at("client_ip"), Json("192.168.31.40"));
        VH_CO_COMPARE(records.first().payload.at("nonce").get<std::string>().size(), size_t(16));
        // The log must carry the masked id, in the form that masks checks.
        VH_CO_VERIFY(logText().contains(QStringLiteral("device_id=abcd***wxyz")));

        // status must be exactly 1.
        m_fake.answer(kPath, KugouOpenApiFake::raw(200, R"({"error_code":0,"status":2,"error_msg":"活动已结束"})"));
        r = co_await fetch(service);
        VH_CO_COMPARE(r.error, QStringLiteral("活动已结束"));
        // With an empty error_msg the service's own message is used, and the same text goes to the
        // log.
        m_fake.answer(kPath, KugouOpenApiFake::raw(200, R"({"error_code":0,"status":2,"error_msg":""})"));
        r = co_await fetch(service);
        VH_CO_COMPARE(r.error, QStringLiteral("获取酷狗入口文案失败"));
        VH_CO_VERIFY(logText().contains(QStringLiteral("[KugouEntryContent] 获取失败: 获取酷狗入口文案失败")));

        // No content: an empty text.
        m_fake.answer(kPath, KugouOpenApiFake::raw(200, R"({"error_code":0,"status":1,"data":{}})"));
        r = co_await fetch(service);
        VH_CO_COMPARE(r.text.value_or(QStringLiteral("<none>")), QString());
        VH_CO_VERIFY(logText().contains(QStringLiteral("status=1, content=<empty>")));

        // Missing identity: nothing is sent.
        m_fake.clearRecords();
        // Only the device id is missing here; the client address is still supplied, so one absent
        // value is enough to stop the call. The records were cleared first because the earlier
        // calls had filled them.
        KugouEntryContentService blank = serviceWith(QString());
        r = co_await fetch(blank);
        VH_CO_COMPARE(r.error, QStringLiteral("酷狗入口文案请求缺少设备标识或客户端 IP"));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // No player selected, a stored identity: the LAN address is still looked up, without a target.
    void noPlayer() { VH_RUN_CORO(noPlayerBody()); }
    // Clears both device slots so that no player is selected, then relies on the stored login for
    // the device id and on the fixed interface for the address.
    QCoro::Task<> noPlayerBody()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        DeviceClients::instance().http().clearBonsoirDevice();
        NetworkUtils::setInterfaceProvider(std::make_shared<OneInterface>());
        storeLogin(QStringLiteral("1001"), QStringLiteral("tok"), 0, QStringLiteral("kg-dev-stored-77"));
        m_fake.answer(kPath, KugouOpenApiFake::raw(200, R"({"error_code":0,"status":1,"data":{"content":"新人礼"}})"));
        // Only the first callable is passed, so the service uses its own lookups for id and
        // address.
        KugouEntryContentService service([]() -> QCoro::Task<> { co_return; });
        Result r = co_await fetch(service);
        // Put back before the checks, so that a failing one can't leave the fixed interface in
        // place for other tests.
        NetworkUtils::setInterfaceProvider(nullptr);
        // Falls back to the error text, so a failed call shows its reason in the comparison.
        VH_CO_COMPARE(r.text.value_or(r.error), QStringLiteral("新人礼"));
        VH_CO_COMPARE(m_fake.records().value(0).payload.at("client_ip"), Json("192.168.31.40"));
        VH_CO_COMPARE(m_fake.records().value(0).payload.at("device_id"), Json("kg-dev-stored-77"));
    }
};

VH_TEST_CLASS(KugouEntryContentTest)
#include "kugou_entry_content_test.moc"
