#include "core/config/app_config.h"
#include "core/utils/worker_pool.h"
#include "support/fake_request_log.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "sim_http_server.h"

#include <QtCore/QThreadPool>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vhtest {
std::vector<TestClassEntry> &testClasses()
{
    static std::vector<TestClassEntry> classes;
    return classes;
}
} // namespace vhtest

namespace {

// Warnings by which Qt reports a fault of the code under test: each fails the running test.
constexpr const char *kFailingWarnings[] = {
    "Recursive repaint detected",
};

QtMessageHandler g_testLogHandler = nullptr;

void failOnFaultWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && QTest::currentTestFunction()) {
        for (const char *fault : kFailingWarnings) {
            if (message.contains(QLatin1String(fault))) {
                const QByteArray text = "Qt warned of a fault: " + message.toUtf8();
                QTest::qFail(text.constData(), context.file ? context.file : __FILE__, context.file ? context.line : __LINE__);
                break;
            }
        }
    }
    if (g_testLogHandler)
        g_testLogHandler(type, context, message);
}

// The test log installs its own message handler when a run starts and does not pass warnings on.
// The first event of each test function's run puts the fault check in front of it.
class FaultWarningHook : public QObject {
public:
    bool installed = false;
    bool eventFilter(QObject *, QEvent *) override
    {
        if (!installed && QTest::currentTestFunction()) {
            installed = true;
            g_testLogHandler = qInstallMessageHandler(failOnFaultWarnings);
        }
        return false;
    }
    void runEnded()
    {
        // The test log has put back the handler it found; ours went with its own.
        installed = false;
        g_testLogHandler = nullptr;
    }
};


// Tests never ask a name server: a request to a named host (the fixtures' made-up cover and
// page hosts) goes to a refusing loopback "proxy" instead of a lookup, so it fails at once and
// nothing leaves the machine. Addresses and "localhost" go direct.
class NoLookupProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host.isEmpty() || !QHostAddress(host).isNull() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const auto type = query.queryType() == QNetworkProxyQuery::UrlRequest ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy;
        return {QNetworkProxy(type, QStringLiteral("127.0.0.1"), 9)};
    }
};
} // namespace

// Runs one registered class (named by the first argument) or all of them.
// Every run gets private home, data, config and runtime folders, so tests never see the user's files.
int main(int argc, char **argv)
{
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        std::fprintf(stderr, "cannot create a test sandbox folder\n");
        return 1;
    }
    vhtest::prepareSandbox(sandbox.path());
    vhtest::fakeRequestLogPlace() = []() -> QByteArray {
        const char *function = QTest::currentTestFunction();
        const char *row = QTest::currentDataTag();
        return QByteArray(function ? function : "-") + '[' + (row ? row : "") + ']';
    };
    // What the simulated players are asked goes to the same log as the web fakes' requests.
    devicesim::SimHttpServer::everyRequest() = [](const devicesim::RecordedRequest &request) {
        vhtest::logFakeRequest("devicesim", request.method, request.target, request.headers, request.body);
    };
    // The mDNS scanners of every test, and of the programs tests start, use the loopback
    // interface alone; a test inside a network namespace of its own hands in the system's.
    qputenv("VELMORA_MDNS_LOOPBACK_ONLY", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The outside services' shipped addresses become a closed loopback port: a test that meets one
    // without pointing it at its fake fails at once instead of asking the internet.
    for (const char *key : {ConfigKeys::kugouOpenApiEndpoint, ConfigKeys::neteaseOpenApiBaseUrl, "apple_music_api_base_url",
                            "apple_music_web_base_url", ConfigKeys::appUpdateServerUrl})
        AppConfig::replaceDefault(key, QStringLiteral("http://127.0.0.1:9"));

    QApplication app(argc, argv);
    QNetworkProxyFactory::setApplicationProxyFactory(new NoLookupProxyFactory);
    QApplication::setApplicationName(QStringLiteral("velmorahome-tests"));
    QApplication::setOrganizationName(QStringLiteral("com.velmora"));

    const char *only = nullptr;
    int restStart = 1;
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        restStart = 2;
    }
    QStringList rest{QString::fromLocal8Bit(argv[0])};
    for (int i = restStart; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);

    FaultWarningHook faultHook;
    app.installEventFilter(&faultHook);

    int failures = 0;
    bool ran = false;
    for (const auto &entry : vhtest::testClasses()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        ran = true;
        std::unique_ptr<QObject> object(entry.create());
        // Qt Test passes a class without test functions; its CTest entry must not.
        if (vhtest::testFunctionCount(*object->metaObject()) == 0) {
            std::fprintf(stderr, "FAIL!  : %s ran no test function: the meta-object compiler did not see the class "
                                 "or its private Q_SLOTS\n", entry.name);
            ++failures;
            continue;
        }
        failures += QTest::qExec(object.get(), rest);
        // Requests still in flight when the last test function returned (a page's refresh, an
        // availability check) end now, while the test's peers still live: otherwise their
        // coroutines, the network managers they hold and the replies that hold them again stay
        // behind at exit, which the leak checker reports.
        faultHook.runEnded();
        QTest::qWait(200);
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", only ? only : "(any)");
        return 1;
    }
    // Worker threads still alive when the process ends can crash the leak checker's stop of the
    // world; the pools' threads are joined first.
    QThreadPool::globalInstance()->waitForDone(5000);
    WorkerPool::waitForDone(5000);
    return failures == 0 ? 0 : 1;
}
