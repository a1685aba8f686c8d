/*
 * Drives the shared DacNetRemoteClient against a simulated DAC over loopback sockets and checks
 * both what the client returns and what the DAC received. One SimDac lives for the whole test
 * class, and init() clears its recorded requests and faults before each slot. Slots that need the
 * network hand a coroutine body to vhtest::runCoro, because Qt Test calls slots as plain
 * functions. The central theme is the list of endpoint candidates: which scheme and port are
 * tried, in which order, which failures move on to the next one, and when plain HTTP is left out
 * so the PIN does not travel over it.
 */
#include "core/config/app_config.h"
#include "data/models/dac_device_identity.h"
#include "data/models/dac_tunnel_message.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_error.h"
#include "data/services/dac_netremote_list_item.h"
#include "data/services/dac_netremote_session.h"
#include "dac/sim_dac.h"

#include "api_log_capture.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

#include <sys/socket.h>

using devicesim::Fault;
using devicesim::SimDac;
using namespace std::chrono_literals;

namespace {

// The main DAC serves HTTP on 80 and HTTPS on 443; the others play the special cases.
const QString kDac = QStringLiteral("127.0.16.10");
const QString kHttpOnlyDac = QStringLiteral("127.0.16.11");
// No test starts a device here, so connections to this address are refused.
const QString kOtherPortDac = QStringLiteral("127.0.16.12");
// Port 443 broken as a peer on the path would break it, port 80 only counting who comes.
const QString kBrokenHttpsDac = QStringLiteral("127.0.16.20");
const QString kPath = QStringLiteral("/fsapi");
// Differs from the setting's default 3852, so a request carrying 4711 proves that the PIN came
// from the source set in initTestCase. The log checks also search for this text.
const QString kTestPin = QStringLiteral("4711");

// The client is one instance for the whole process, so a PIN source set by one test stays in force
// until another call replaces it.
DacNetRemoteClient &client() { return DacNetRemoteClient::instance(); }

// Returns null and fills error when the device cannot start, for example when a port is taken or
// may not be bound. Passing 0 as the HTTPS port gives the HTTP-only DAC used in
// sessionsAndPathsBody.
std::unique_ptr<SimDac> startDac(const QString &address, quint16 httpPort, quint16 httpsPort, QString *error)
{
    devicesim::SimDacConfig config;
    config.address = QHostAddress(address);
    config.httpPort = httpPort;
    config.httpsPort = httpsPort;
    config.pin = kTestPin;
    // How long a GET_NOTIFIES request is held when nothing is queued. It bounds the quiet call in
    // notificationsBody and must stay above the 50 ms after which that test queues its
    // notifications.
    config.notifyHoldMs = 300;
    auto dac = std::make_unique<SimDac>(config);
    if (!dac->start(error))
        return nullptr;
    return dac;
}

// Runs a check under Debian's Python and returns what it prints.
QByteArray python(const QString &script, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    // The result is not JSON, so the caller's parse fails and prints this text as the reason.
    if (!process.waitForStarted(10000))
        return QByteArray("no python");
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    // Errors are appended to the output, so a traceback makes the JSON unreadable and shows up in
    // the caller's message.
    return process.readAllStandardOutput().trimmed() + process.readAllStandardError().trimmed();
}

// The node keys of a request as a form reader sees them ("+" is a blank).
QStringList nodesOf(const devicesim::RecordedRequest &request)
{
    // The values are taken still encoded, because "+" must become a blank before percent decoding.
    // The other way round, an encoded plus sign, %2B, would first turn into "+" and then wrongly
    // into a blank.
    QStringList nodes = request.query.allQueryItemValues(QStringLiteral("node"), QUrl::FullyEncoded);
    for (QString &node : nodes)
        node = QUrl::fromPercentEncoding(node.replace(u'+', u' ').toUtf8());
    return nodes;
}

// A listener that counts the connections it is offered and then resets them, holds them
// unanswered, or closes them.
class PortWatch : public QObject {
public:
    // reset and silent break port 443 in two ways: an immediate connection error, or a peer that
    // accepts and never answers, so only the client's time limit ends the attempt. close is for
    // port 80, where only the count matters.
    enum class Mode { reset, silent, close };

    explicit PortWatch(Mode mode)
        : m_mode(mode)
    {
        // Connections are counted from the event loop, not at the moment the client connects, so
        // the count is read only after the awaited client call has ended. One signal may stand for
        // several waiting connections, hence the inner loop.
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                if (m_mode == Mode::silent)
                    continue; // kept, unread, until the server goes
                if (m_mode == Mode::reset) {
                    // No lingering: the close sends a reset, as a peer on the path would.
                    const linger hard{1, 0};
                    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
                // abort() closes at once without flushing. deleteLater() then frees the socket,
                // which would otherwise stay with the server as its child, as it does on purpose
                // in silent mode.
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    bool listen(const QString &address, quint16 port) { return m_server.listen(QHostAddress(address), port); }
    QString errorString() const { return m_server.errorString(); }
    int connections() const { return m_connections; }

private:
    Mode m_mode;
    QTcpServer m_server;
    int m_connections = 0;
};

} // namespace

// The netRemote client against the simulated DAC over real HTTP and HTTPS on loopback.
class DacNetRemoteClientTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SimDac> m_dac;

    template<typename Fn>
    static QString errorOf(Fn &&fn)
    {
        try {
            fn();
        } catch (const DacNetRemoteError &error) {
            return error.message();
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first request, because the PIN is part of every request's query that
        // these tests look at.
        client().setPinSource([] { return kTestPin; });
        QString error;
        m_dac = startDac(kDac, 80, 443, &error);
        QVERIFY2(m_dac, qPrintable(error));
    }
    void cleanupTestCase()
    {
        // The client outlives this class, so the source is taken back here and later test classes
        // do not inherit the test PIN.
        client().setPinSource(nullptr);
        m_dac.reset();
    }
    void init()
    {
        // Needed because some tests end with the simulator still changed: sessionsAndPathsBody
        // leaves the session id omitted, byteArraysBody leaves both byte forms refused, and
        // exchangeFailuresBody leaves HTTP 500 faults on both ports. The list page size is not
        // reset here, so listsBody puts it back itself.
        m_dac->clearRequests();
        m_dac->clearFaults();
        m_dac->setRefusedByteForm(QStringLiteral("compact-hex"), false);
        m_dac->setRefusedByteForm(QStringLiteral("repeated-values"), false);
        m_dac->setOmitSessionId(false);
    }

    void pinIsASecretSetting()
    {
        const ConfigEntry *entry = AppConfig::find(ConfigKeys::dacNetremotePin);
        // QVERIFY leaves the slot when the entry is missing, so the lines below never use a null
        // pointer.
        QVERIFY(entry);
        QVERIFY(entry->secret);
        QCOMPARE(QString::fromLatin1(entry->defaultValue), QStringLiteral("3852"));
    }

    void candidates_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("expected");
        // A preferred scheme is tried first on the given port, then the usual pairs follow without
        // repeats: http:443 leads, https:443 comes next and http:80 closes the list.
        QTest::newRow("443, http preferred") << 443 << "http" << "http:443 https:443 http:80";
        QTest::newRow("port 0") << 0 << "" << "https:443 http:80";
        // A preference of blanks counts as none, and port 80 puts plain HTTP first.
        QTest::newRow("80") << 80 << " " << "http:80 https:443";
        // An unusual port is tried with both schemes, HTTPS first, before the standard ports.
        QTest::newRow("8443") << 8443 << "" << "https:8443 http:8443 https:443 http:80";
        QTest::newRow("8443, https preferred") << 8443 << "https" << "https:8443 http:8443 https:443 http:80";
        // A negative port is handled like port 0: there is no given port to try, so the preference
        // for http does not change the order.
        QTest::newRow("negative, http preferred") << -1 << "http" << "https:443 http:80";
    }
    void candidates()
    {
        QFETCH(int, port);
        QFETCH(QString, preferred);
        QFETCH(QString, expected);
        QStringList got;
        // The preference goes in as a present string even when it is empty, unlike in
        // httpsOnlyCandidates, where an empty one becomes std::nullopt. Both forms have to mean no
        // preference.
        for (const auto &endpoint : DacNetRemoteClient::candidateEndpoints(port, preferred))
            got.append(endpoint.scheme + u':' + QString::number(endpoint.port));
        QCOMPARE(got.join(u' '), expected);
    }

    // Once the DAC is known to speak HTTPS only its HTTPS candidates are left.
    void httpsOnlyCandidates_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QByteArray>("fingerprint");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never answered HTTPS") << 443 << "" << QByteArray() << false << "https:443 http:80";
        QTest::newRow("plain HTTP preferred") << 80 << "http" << QByteArray() << false << "http:80 https:443";
        QTest::newRow("fingerprint") << 443 << "" << QByteArray("ab12") << false << "https:443";
        // Without the fingerprint these inputs would start with http:8443. The fingerprint
        // outweighs the preference and removes both HTTP entries, leaving https:8443 and
        // https:443.
        QTest::newRow("fingerprint over a preferred http") << 8443 << "http" << QByteArray("ab12") << false << "https:8443 https:443";
        // Port 80 normally gives http:80 and https:443. With HTTPS already answered the first one
        // goes, so the call uses a port other than the one it was given.
        QTest::newRow("answered over HTTPS") << 80 << "" << QByteArray() << true << "https:443";
        // The blanks around the scheme are ignored when deciding whether HTTPS is known.
        QTest::newRow("HTTPS preferred") << 8443 << " https " << QByteArray() << false << "https:8443 https:443";
    }
    void httpsOnlyCandidates()
    {
        QFETCH(int, port);
        QFETCH(QString, preferred);
        QFETCH(QByteArray, fingerprint);
        QFETCH(bool, answered);
        QFETCH(QString, expected);
        DacNetRemoteClient::CallOptions options;
        if (!fingerprint.isEmpty())
            options.expectedFingerprint = fingerprint;
        options.answeredHttps = answered;
        const std::optional<QString> scheme = preferred.isEmpty() ? std::nullopt : std::optional<QString>(preferred);
        QStringList got;
        // This takes two steps: allowsPlainHttp decides from the scheme, the fingerprint and the
        // answeredHttps flag, and candidateEndpoints then drops the HTTP entries if the answer is
        // no.
        for (const auto &endpoint :
             DacNetRemoteClient::candidateEndpoints(port, scheme, DacNetRemoteClient::allowsPlainHttp(scheme, options)))
            got.append(endpoint.scheme + u':' + QString::number(endpoint.port));
        QCOMPARE(got.join(u' '), expected);
    }

    // A reset or a silent port 443 of a DAC that spoke HTTPS fails the call; nothing goes to
    // port 80, where the PIN would travel in the clear. Only a DAC never heard over HTTPS is
    // still tried there.
    void noPlainHttpOnceHttps_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("known");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("plainTried");
        // The columns are the client call to make, how HTTPS became known, whether port 443 stays
        // silent instead of resetting, and whether port 80 should be contacted. The rows spread
        // the three sources of knowledge over the different operations.
        QTest::newRow("session, fingerprint, reset") << "session" << "fingerprint" << false << false;
        QTest::newRow("session, fingerprint, silent") << "session" << "fingerprint" << true << false;
        QTest::newRow("session, record says HTTPS, reset") << "session" << "answered" << false << false;
        QTest::newRow("get, fingerprint, reset") << "get" << "fingerprint" << false << false;
        QTest::newRow("get, session over HTTPS, silent") << "get" << "preferred" << true << false;
        QTest::newRow("set, record says HTTPS, reset") << "set" << "answered" << false << false;
        QTest::newRow("bytes, session over HTTPS, reset") << "bytes" << "preferred" << false << false;
        QTest::newRow("list, fingerprint, silent") << "list" << "fingerprint" << true << false;
        QTest::newRow("notifies, session over HTTPS, reset") << "notifies" << "preferred" << false << false;
        QTest::newRow("get, never over HTTPS, reset") << "get" << "nothing" << false << true;
        QTest::newRow("session, never over HTTPS, silent") << "session" << "nothing" << true << true;
    }
    void noPlainHttpOnceHttps()
    {
        QFETCH(QString, operation);
        QFETCH(QString, known);
        QFETCH(bool, silent);
        QFETCH(bool, plainTried);
        // The lambda is not a coroutine itself; it only starts the body, which copies its
        // arguments into its own frame. A coroutine lambda would instead keep reaching into its
        // captures after each suspension.
        vhtest::runCoro([&]() -> QCoro::Task<> { return noPlainHttpBody(operation, known, silent, plainTried); }, 30000);
    }

    void sessionsAndPaths() { vhtest::runCoro([this] { return sessionsAndPathsBody(); }, 30000); }
    void multipleReads() { vhtest::runCoro([this] { return multipleReadsBody(); }, 30000); }
    void byteArrays() { vhtest::runCoro([this] { return byteArraysBody(); }, 30000); }
    void lists() { vhtest::runCoro([this] { return listsBody(); }, 30000); }
    void notificationsAndTunnel() { vhtest::runCoro([this] { return notificationsBody(); }, 40000); }
    void exchangeFailures() { vhtest::runCoro([this] { return exchangeFailuresBody(); }, 40000); }
    void certificates() { vhtest::runCoro([this] { return certificatesBody(); }, 40000); }

    void replyPreview()
    {
        // Runs of white space shrink to one blank, which makes the start 10 characters long and
        // the whole text 310. The preview keeps 240 of them and adds three dots, hence 243.
        const QString reply = QStringLiteral("<a>\n\t  b  </a>") + QString(300, u'x');
        const QString preview = DacNetRemoteClient::replyPreview(reply);
        QVERIFY(preview.startsWith(QStringLiteral("<a> b </a>xx")));
        QCOMPARE(preview.size(), 243);
        QVERIFY(preview.endsWith(QStringLiteral("...")));
        QCOMPARE(DacNetRemoteClient::replyPreview(QStringLiteral(" short ")), QStringLiteral("short"));
    }

private:
    // The parameters are passed by value because the body suspends: references could point to
    // objects that are gone when it resumes.
    QCoro::Task<> noPlainHttpBody(QString operation, QString known, bool silent, bool plainTried)
    {
        // Both listeners are up before the client call, so an untouched port 80 shows as a count
        // of 0 and not as a refused connection that nobody counted.
        PortWatch https(silent ? PortWatch::Mode::silent : PortWatch::Mode::reset);
        PortWatch plain(PortWatch::Mode::close);
        VH_CO_VERIFY2(https.listen(kBrokenHttpsDac, 443), qPrintable(https.errorString()));
        VH_CO_VERIFY2(plain.listen(kBrokenHttpsDac, 80), qPrintable(plain.errorString()));
        // Short enough that the silent rows end quickly. The same number appears in the message
        // checked at the end, so the two have to change together.
        DacNetRemoteClient::CallOptions options{.timeout = 600ms};
        std::optional<QString> scheme;
        // The fingerprint has a plausible length but matches no certificate. That does not matter,
        // because neither listener ever completes a TLS handshake.
        if (known == QLatin1String("fingerprint"))
            options.expectedFingerprint = QByteArray(64, 'a');
        else if (known == QLatin1String("answered"))
            options.answeredHttps = true;
        else if (known == QLatin1String("preferred"))
            scheme = QString::fromUtf8("https");
        const QString node = QString::fromUtf8("netRemote.sys.mode");
        const QString host = kBrokenHttpsDac;
        QString failure;
        try {
            if (operation == QLatin1String("session"))
                co_await client().createSessionEndpoint(kPath, host, 443, options);
            else if (operation == QLatin1String("get"))
                co_await client().get(kPath, host, node, 443, scheme, options);
            else if (operation == QLatin1String("set"))
                co_await client().set(kPath, host, node, 443, scheme, 1, options);
            else if (operation == QLatin1String("bytes"))
                co_await client().setByteArray(kPath, host, SimDac::kTunnelNode, 443, scheme, QList<int>{101}, options);
            else if (operation == QLatin1String("list"))
                co_await client().getList(kPath, host, SimDac::kValidModesNode, 443, scheme, options);
            else
                co_await client().getNotifies(kPath, host, 443, scheme, QString::fromUtf8("77"), options);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
            // A failed exchange is reported as Kind::state, whereas bad input such as a blank host
            // is Kind::argument, as sessionsAndPathsBody checks.
            VH_CO_COMPARE(int(e.kind()), int(DacNetRemoteError::Kind::state));
        }
        VH_CO_VERIFY2(failure.startsWith(QString::fromUtf8("DAC ")) && failure.contains(QString::fromUtf8(" failed: ")),
                      qPrintable(failure));
        VH_CO_VERIFY(https.connections() >= 1);
        // When port 80 was tried as well, the last error comes from there, so the message about
        // the time limit on port 443 is not expected and the body ends here.
        if (plainTried) {
            VH_CO_VERIFY(plain.connections() >= 1);
            co_return;
        }
        VH_CO_COMPARE(plain.connections(), 0);
        if (silent)
            VH_CO_VERIFY2(failure.contains(QString::fromUtf8("took longer than 600 ms")), qPrintable(failure));
    }

    QCoro::Task<> sessionsAndPathsBody()
    {
        // HTTPS first for 443; the session reports the certificate it saw.
        const DacNetRemoteSession session = co_await client().createSessionEndpoint(kPath, QString::fromUtf8(" ") + kDac, 443);
        VH_CO_COMPARE(session.scheme, QString::fromUtf8("https"));
        VH_CO_COMPARE(session.port, 443);
        // The host was passed with a leading blank; the session holds it trimmed.
        VH_CO_COMPARE(session.host, kDac);
        VH_CO_COMPARE(session.sessionId, m_dac->sessionId());
        VH_CO_COMPARE(session.certificateFingerprint.value_or(QByteArray()), m_dac->certificateFingerprint());

        // "/fsapi/", "/fsapi" and "fsapi" are one path.
        m_dac->clearRequests();
        for (const QString &path : {QString::fromUtf8("/fsapi/"), QString::fromUtf8("/fsapi"), QString::fromUtf8("fsapi")})
            co_await client().get(path, kDac, QString::fromUtf8("netRemote.sys.mode"), 80, QString::fromUtf8("http"));
        // An empty path is not replaced by a default: the operation then sits directly under the
        // root, as the last expected entry, /GET_MULTIPLE, shows. A get of one node also goes out
        // as GET_MULTIPLE.
        co_await client().get(QString(), kDac, QString::fromUtf8("netRemote.sys.mode"), 80, QString::fromUtf8("http"));
        QStringList paths;
        for (const auto &request : m_dac->requests())
            paths.append(request.path);
        VH_CO_COMPARE(paths, (QStringList{QString::fromUtf8("/fsapi/GET_MULTIPLE"), QString::fromUtf8("/fsapi/GET_MULTIPLE"),
                                         QString::fromUtf8("/fsapi/GET_MULTIPLE"), QString::fromUtf8("/GET_MULTIPLE")}));

        // An HTTP-only DAC: the closed HTTPS port costs only the probe, then HTTP answers.
        QString error;
        auto httpOnly = startDac(kHttpOnlyDac, 80, 0, &error);
        VH_CO_VERIFY2(httpOnly, qPrintable(error));
        QElapsedTimer clock;
        clock.start();
        const DacNetRemoteSession plain = co_await client().createSessionEndpoint(kPath, kHttpOnlyDac, 443);
        // The device has nothing on port 443, so the attempt there has to end quickly instead of
        // using up a full request time limit.
        VH_CO_VERIFY(clock.elapsed() < vhtest::waitBudget(800));
        VH_CO_COMPARE(plain.scheme, QString::fromUtf8("http"));
        VH_CO_COMPARE(plain.port, 80);
        // Plain HTTP shows no certificate, so the optional stays empty rather than holding an
        // empty fingerprint.
        VH_CO_VERIFY(!plain.certificateFingerprint);

        // Nothing listens: every candidate fails, the last error is kept.
        QString failure;
        try {
            co_await client().createSessionEndpoint(kPath, kOtherPortDac, 8443);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // Port 8443 gives the candidates https:8443, http:8443, https:443 and http:80. All of them
        // are refused, and the message names port 80 because that was the last one tried.
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC CREATE_SESSION failed: DAC endpoint unreachable (address: 127.0.16.12, port: 80)"));

        // Wrong PIN, and a reply without a session id.
        client().setPinSource([] { return QString::fromUtf8("0000 1"); });
        failure.clear();
        try {
            co_await client().createSessionEndpoint(kPath, kDac, 443);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // The right PIN comes back before the comparison, so the client is restored whatever the
        // comparison finds.
        client().setPinSource([] { return kTestPin; });
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC CREATE_SESSION failed: HTTP 403"));
        // The PIN travels first, with its blank as "+".
        VH_CO_VERIFY(m_dac->requests().constLast().target.endsWith("CREATE_SESSION?pin=0000+1"));
        // The DAC still answers, but without the session id. The client has to treat that as a
        // failure and not return a session with an empty id.
        m_dac->setOmitSessionId(true);
        failure.clear();
        try {
            co_await client().createSessionEndpoint(kPath, kDac, 80);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC CREATE_SESSION failed: Missing CREATE_SESSION sessionId"));

        failure.clear();
        try {
            co_await client().createSessionEndpoint(kPath, QString::fromUtf8("  "), 80);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
            // A host of blanks is refused as a bad argument, and the message lacks the "DAC
            // CREATE_SESSION failed" prefix that failed exchanges carry.
            VH_CO_COMPARE(int(e.kind()), int(DacNetRemoteError::Kind::argument));
        }
        VH_CO_COMPARE(failure, QString::fromUtf8("Missing DAC NetRemote host"));
    }

    QCoro::Task<> multipleReadsBody()
    {
        QStringList nodes;
        for (int i = 0; i < 12; ++i)
            nodes.append(i % 2 ? QString::fromUtf8("netRemote.sys.audio.volume") : QString::fromUtf8("netRemote.play.info.name"));
        // The list now has 13 entries with an unknown one at index 5. Its key contains blanks,
        // which also tests how the query is encoded.
        nodes.insert(5, QString::fromUtf8("netRemote.no such node"));
        const QVariantList values = co_await client().getMultiple(kPath, kDac, nodes, 80, QString::fromUtf8("http"));
        VH_CO_COMPARE(values.size(), 13);
        VH_CO_COMPARE(values[0], QVariant(QString::fromUtf8("Rock & Roll <Live>")));
        VH_CO_COMPARE(values[1], QVariant(qint64(20)));
        // An unknown node gives a null value in its own place, so the other values keep the index
        // of their node.
        VH_CO_VERIFY(values[5].isNull());
        // The insertion moved old index 11, a volume node, to index 12, which is the single node
        // of the last request.
        VH_CO_COMPARE(values[12], QVariant(qint64(20)));
        const auto requests = m_dac->requests();
        // Nodes are sent in groups of six, so 13 nodes need three requests with 6, 6 and 1 of
        // them, and the results are joined in order.
        VH_CO_COMPARE(requests.size(), 3);
        VH_CO_COMPARE(nodesOf(requests[0]), nodes.mid(0, 6));
        VH_CO_COMPARE(nodesOf(requests[1]), nodes.mid(6, 6));
        VH_CO_COMPARE(nodesOf(requests[2]), nodes.mid(12));

        // Python's own query reader: pin first, "+" for the blank, the node keys in order.
        nlohmann::ordered_json targets = nlohmann::ordered_json::array();
        for (const auto &request : requests)
            targets.push_back(request.target.toStdString());
        const QByteArray checked = python(QString::fromUtf8(R"PY(
import json, sys, urllib.parse
out = []
for target in json.load(sys.stdin):
    query = target.split('?', 1)[1]
    pairs = urllib.parse.parse_qsl(query, keep_blank_values=True)
    out.append([pairs[0] == ('pin', '4711'), ' ' not in query and '%20' not in query, [v for k, v in pairs if k == 'node']])
print(json.dumps(out))
)PY"),
                                          QByteArray::fromStdString(targets.dump()));
        const auto parsed = nlohmann::ordered_json::parse(checked.toStdString(), nullptr, false);
        VH_CO_VERIFY2(parsed.is_array() && parsed.size() == 3, checked.constData());
        VH_CO_VERIFY(parsed[0][0].get<bool>() && parsed[0][1].get<bool>());
        // First request, its node list, sixth entry: the key with the blanks comes back whole from
        // a query reader that shares no code with the client.
        VH_CO_COMPARE(QString::fromStdString(parsed[0][2][5].get<std::string>()), QString::fromUtf8("netRemote.no such node"));

        // Every typed element the DAC writes, through the real reply.
        const QStringList typedNodes{QString::fromUtf8("netRemote.test.s8"), QString::fromUtf8("netRemote.test.s16"), QString::fromUtf8("netRemote.test.s32"),
             QString::fromUtf8("netRemote.test.badu16"), QString::fromUtf8("netRemote.test.pair"), QString::fromUtf8("netRemote.test.escaped"),
             QString::fromUtf8("netRemote.play.serviceIds.ecc")};
        const QVariantList typed = co_await client().getMultiple(kPath, kDac, typedNodes, 80, QString::fromUtf8("http"));
        VH_CO_COMPARE(typed.size(), 7);
        // This element arrives as the text "-3", while the two signed elements after it arrive as
        // numbers. Code that reads such a node has to expect a string.
        VH_CO_COMPARE(typed[0], QVariant(QString::fromUtf8("-3")));
        VH_CO_COMPARE(typed[1], QVariant(qint64(-1200)));
        VH_CO_COMPARE(typed[2], QVariant(qint64(-70000)));
        // A number that cannot be read becomes null and does not fail the whole call, so the
        // values after it still arrive.
        VH_CO_VERIFY(typed[3].isNull());
        VH_CO_COMPARE(typed[4], QVariant(QVariantList{qint64(1), qint64(2)}));
        // The expected text still contains entities: what looks like an entity in the final value
        // is left as text and not decoded again.
        VH_CO_COMPARE(typed[5], QVariant(QString::fromUtf8("&lt;tag&gt; \"q\" 'a'")));
        VH_CO_COMPARE(typed[6], QVariant(qint64(4321)));

        co_await client().set(kPath, kDac, QString::fromUtf8("netRemote.sys.audio.volume"), 80, QString::fromUtf8("http"), 9);
        // Reads the value back from the DAC, so the write is checked by its effect and not only by
        // the absence of an error.
        VH_CO_COMPARE(co_await client().get(kPath, kDac, QString::fromUtf8("netRemote.sys.audio.volume"), 80, QString::fromUtf8("http")),
                      QVariant(qint64(9)));
        QString failure;
        try {
            co_await client().set(kPath, kDac, QString::fromUtf8("netRemote.nothing"), 80, QString::fromUtf8("http"), 1);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // The HTTP exchange itself succeeded here; the failure comes from the status in the DAC's
        // reply, and the message carries that status.
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC SET failed: SET status FS_NODE_DOES_NOT_EXIST"));
        const QStringList noNodes;
        // An empty node list gives an empty result and is not an error.
        VH_CO_COMPARE((co_await client().getMultiple(kPath, kDac, noNodes, 80, std::nullopt)).size(), 0);
    }

    QCoro::Task<> byteArraysBody()
    {
        const QString tunnel = SimDac::kTunnelNode;
        QString failure;
        try {
            // 256 is one more than a byte can hold. The whole array is checked before anything is
            // sent, so the valid 4 does not reach the DAC either.
            const QList<int> bytes1{4, 256};
            co_await client().setByteArray(kPath, kDac, tunnel, 80, QString::fromUtf8("http"), bytes1);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        VH_CO_COMPARE(failure, QString::fromUtf8("Invalid DAC byte"));
        VH_CO_COMPARE(m_dac->requests().size(), 0);

        // Compact hex first.
        const QList<int> bytes2{4, 1, 44};
        co_await client().setByteArray(kPath, kDac, tunnel, 80, QString::fromUtf8("http"), bytes2);
        VH_CO_COMPARE(m_dac->requests().size(), 1);
        // Two hex digits per byte without separators: 4, 1 and 44 become 04, 01 and 2c. The DAC
        // reads the last two as one number, 1 * 256 + 44 = 300, which is the raw volume checked
        // next.
        VH_CO_VERIFY(m_dac->requests()[0].target.endsWith("?pin=4711&value=04012c"));
        VH_CO_COMPARE(m_dac->volumeRaw(), 300);

        // Compact hex refused: repeated values on the same candidate.
        m_dac->clearRequests();
        m_dac->setRefusedByteForm(QString::fromUtf8("compact-hex"), true);
        const QList<int> bytes3{2, 1};
        co_await client().setByteArray(kPath, kDac, tunnel, 80, QString::fromUtf8("http"), bytes3);
        auto requests = m_dac->requests();
        // The first request carries the compact form and is refused by status; the second carries
        // one value parameter per byte. Both go to the same address, so a refused form does not
        // yet mean changing the candidate.
        VH_CO_COMPARE(requests.size(), 2);
        VH_CO_COMPARE(requests[1].local.toString(), kDac);
        VH_CO_VERIFY(requests[1].target.endsWith("?pin=4711&value=2&value=1"));
        VH_CO_COMPARE(m_dac->outputPortCode(), 1);

        // Both refused: both forms on each candidate, then the last error.
        m_dac->clearRequests();
        m_dac->setRefusedByteForm(QString::fromUtf8("repeated-values"), true);
        ApiLogCapture log;
        failure.clear();
        try {
            const QList<int> bytes4{2, 0};
            co_await client().setByteArray(kPath, kDac, tunnel, 80, QString::fromUtf8("http"), bytes4);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // The message describes the very last attempt, which used repeated values; the refused
        // compact form is found only in the log.
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC SET array failed: SET array failed SET array repeated-values status FS_NODE_BLOCKED"));
        // Port 80 with http preferred gives http:80 and https:443. Two forms on each make four
        // requests, two per server.
        VH_CO_COMPARE(m_dac->http().requests().size(), 2);
        VH_CO_COMPARE(m_dac->https().requests().size(), 2);
        VH_CO_VERIFY(log.contains(QString::fromUtf8("format=compact-hex bytes=2,0 status=FS_NODE_BLOCKED reply=<fsapiResponse>")));
        // The log shows the bytes and the reply of a refused write, but must not show the PIN that
        // was in the same query.
        VH_CO_VERIFY(!log.contains(kTestPin));
    }

    QCoro::Task<> listsBody()
    {
        const QString modes = QString::fromUtf8("netRemote.sys.caps.validModes");
        // The node has 40 entries, more than the 32 that getList collects in one call, and the
        // page size of 10 forces several requests.
        m_dac->setListNode(modes, 40);
        m_dac->setListPageSize(10);
        const QList<DacNetRemoteListItem> items = co_await client().getList(kPath, kDac, modes, 80, QString::fromUtf8("http"));
        VH_CO_COMPARE(items.size(), 32);
        VH_CO_COMPARE(items[31].key, qint64(31));
        VH_CO_COMPARE(items[3].field(QString::fromUtf8("label")), QVariant(QString::fromUtf8("Mode 3")));
        // The key and the id field are different things: the entry with key 3 has the id 30.
        VH_CO_COMPARE(items[3].field(QString::fromUtf8("id")), QVariant(qint64(30)));
        QStringList asked;
        for (const auto &request : m_dac->requests())
            asked.append(request.path.section(u'/', -1) + u':' + request.queryValue(QString::fromUtf8("maxItems")));
        // Each request names the last key received and the number of entries still wanted. The
        // first one starts from 4294967295, and then 32 - 10 = 22, 12 and 2 remain after the keys
        // 9, 19 and 29.
        VH_CO_COMPARE(asked, (QStringList{QString::fromUtf8("4294967295:32"), QString::fromUtf8("9:22"), QString::fromUtf8("19:12"),
                                         QString::fromUtf8("29:2")}));

        // A DAC that repeats its last key: two pages, then the walk stops.
        m_dac->clearRequests();
        m_dac->setListPageSize(5);
        m_dac->setListRepeatsLastKey(true);
        ApiLogCapture log;
        const QList<DacNetRemoteListItem> repeated = co_await client().getList(kPath, kDac, modes, 80, QString::fromUtf8("http"));
        // Switched off before the checks, because init() does not reset it and the short list
        // below needs normal paging.
        m_dac->setListRepeatsLastKey(false);
        // The first page ends with key 4, and so does the second. The repeat ends the walk, but
        // the five entries of the second page are still returned, which makes 10.
        VH_CO_COMPARE(repeated.size(), 10);
        VH_CO_COMPARE(m_dac->requests().size(), 2);
        VH_CO_VERIFY(log.contains(QString::fromUtf8("DAC validModes repeated key 4")));

        // A short list ends with its listend.
        m_dac->clearRequests();
        m_dac->setListNode(modes, 3);
        VH_CO_COMPARE((co_await client().getList(kPath, kDac, modes, 80, QString::fromUtf8("http"))).size(), 3);
        // Three entries are fewer than the 32 wanted, but the end mark in the reply prevents a
        // second request.
        VH_CO_COMPARE(m_dac->requests().size(), 1);

        // An unknown list node tries no further candidate.
        m_dac->clearRequests();
        QString failure;
        try {
            co_await client().getList(kPath, kDac, QString::fromUtf8("netRemote.nav.list"), 443, std::nullopt);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // Port 443 without a preference would also allow http:80. The DAC did answer, though, with
        // a status that another endpoint would not change, so the error is passed on after one
        // request and without the usual prefix.
        VH_CO_COMPARE(failure, QString::fromUtf8("LIST_GET_NEXT status FS_NODE_DOES_NOT_EXIST"));
        VH_CO_COMPARE(m_dac->requests().size(), 1);
        // Undoes the page size of 5 for later tests, since the simulator is shared.
        m_dac->setListPageSize(1000);
    }

    QCoro::Task<> notificationsBody()
    {
        const DacNetRemoteSession session = co_await client().createSessionEndpoint(kPath, kDac, 80);
        // Nothing new within the DAC's hold time: an empty list.
        const auto quiet = co_await client().getNotifies(kPath, kDac, 80, session.scheme, session.sessionId);
        VH_CO_VERIFY(quiet.isEmpty());

        // A notification queued while the request waits ends the wait; one without a value has none.
        QTimer::singleShot(50, m_dac.get(), [this] {
            // The blanks around the node name are deliberate: the client hands it on trimmed and
            // in lower case, as the comparison below expects. Code that compares notification
            // nodes has to use lower case.
            m_dac->queueNotification(QString::fromUtf8(" netRemote.play.status "), QString::fromUtf8("<u8>3</u8>"));
            m_dac->queueNotification(QString::fromUtf8("netRemote.play.info.name"), std::nullopt);
        });
        // The notifications are queued after 50 ms, inside the 300 ms hold, so this request is
        // already waiting when they arrive and returns both together.
        const auto news = co_await client().getNotifies(kPath, kDac, 80, session.scheme, session.sessionId);
        VH_CO_COMPARE(news.size(), 2);
        VH_CO_COMPARE(news[0].node, QString::fromUtf8("netremote.play.status"));
        VH_CO_COMPARE(news[0].value.value_or(QVariant()), QVariant(qint64(3)));
        VH_CO_VERIFY(!news[1].value.has_value());

        // The tunnel's replies in every encoding the DAC uses decode to the same records.
        const QList<SimDac::TunnelEncoding> encodings{SimDac::TunnelEncoding::u8Elements, SimDac::TunnelEncoding::hexString,
                                                      SimDac::TunnelEncoding::hexTokens, SimDac::TunnelEncoding::decimalList,
                                                      SimDac::TunnelEncoding::characterPacket, SimDac::TunnelEncoding::identityText};
        // 44100 * 128 is 5644800, the sample rate that the tunnel report has to turn back into the
        // label DSD128.
        m_dac->setDecodeFormat(QString::fromUtf8("DSD"), 44100 * 128);
        for (const SimDac::TunnelEncoding encoding : encodings) {
            m_dac->setTunnelEncoding(encoding);
            // Each of the four queries is sent in each of the six encodings, 24 round trips in
            // all. A query is a one-byte write to the tunnel node, and its answer arrives as a
            // notification.
            for (const int query : {100, 101, 102, 103}) {
                QList<int> queryBytes;
                queryBytes.append(query);
                co_await client().setByteArray(kPath, kDac, SimDac::kTunnelNode, 80, session.scheme, queryBytes);
                // Reading right after each write keeps a single answer in the queue. If one were
                // left over, the next query would find two and fail the size check.
                const auto replies = co_await client().getNotifies(kPath, kDac, 80, session.scheme, session.sessionId);
                VH_CO_COMPARE(replies.size(), 1);
                VH_CO_VERIFY(DacTunnelMessage::matchesNode(replies[0].node));
                const std::optional<QList<int>> bytes = DacTunnelMessage::bytesFromRaw(replies[0].value.value_or(QVariant()));
                // Names the encoding and the query in a failure message; inside two loops the bare
                // check would not tell which round failed.
                const QByteArray where = "encoding " + QByteArray::number(int(encoding)) + " query " + QByteArray::number(query);
                VH_CO_VERIFY2(bytes.has_value(), where.constData());
                const DacTunnelMessage message(*bytes);
                VH_CO_VERIFY2(message.isValidReport(), where.constData());
                if (query == 100)
                    VH_CO_COMPARE(message.audioInfo()->compactLabel(), QString::fromUtf8("DSD128"));
                // The expected code is read from the simulator and not written as a number,
                // because byteArrays runs earlier and changes the output port.
                if (query == 101)
                    VH_CO_COMPARE(message.outputPort()->code(), m_dac->outputPortCode());
                if (query == 102)
                    VH_CO_COMPARE(message.identity()->modelFamily.value_or(QString()), QString::fromUtf8("DAC-R4PRO"));
                if (query == 103)
                    VH_CO_COMPARE(*message.volumeProtocolValue(), m_dac->volumeRaw());
            }
        }

        QString failure;
        try {
            co_await client().getNotifies(kPath, kDac, 80, session.scheme, QString::fromUtf8(" "));
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // A session id of blanks is refused with a message of its own, unlike the unknown id 999
        // below, which the DAC itself rejects by status.
        VH_CO_COMPARE(failure, QString::fromUtf8("Missing DAC NetRemote sessionId"));
        failure.clear();
        try {
            co_await client().getNotifies(kPath, kDac, 80, session.scheme, QString::fromUtf8("999"));
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC GET_NOTIFIES failed: GET_NOTIFIES status FS_INVALID_SESSION"));
    }

    QCoro::Task<> exchangeFailuresBody()
    {
        const QString node = QString::fromUtf8("netRemote.sys.mode");
        const QString multiple = QString::fromUtf8("/fsapi/GET_MULTIPLE");
        const DacNetRemoteClient::CallOptions shortLimit{.timeout = 1500ms};
        // This lambda is a coroutine that uses its captures after suspending. That works because
        // failureOf is a named object in the enclosing frame and each call is awaited before that
        // frame ends.
        const auto failureOf = [&](Fault fault) -> QCoro::Task<QString> {
            m_dac->http().setFault(multiple, fault);
            QString failure;
            try {
                co_await client().get(kPath, kDac, node, 80, QString::fromUtf8("http"), shortLimit);
            } catch (const DacNetRemoteError &e) {
                failure = e.message();
            }
            // Only the plain server's faults are cleared. The fault on the HTTPS server has to
            // stay, because it supplies the last error for the calls that follow.
            m_dac->http().clearFaults();
            co_return failure;
        };
        // Created before the first request, so the PIN check at the end covers the log lines of
        // all the failures in this test.
        ApiLogCapture log;
        // Port 80 has one candidate besides https:443, which is faultless: try http alone here.
        m_dac->https().setFault(QString(), Fault::withStatus(503));
        // The head comes after 6000 ms, far beyond the limit of 1500 ms, so the plain attempt
        // fails and the client goes on to https:443. Its 503 becomes the reported error, and the
        // time limit can only be seen in the log.
        VH_CO_COMPARE(co_await failureOf(Fault::delayedHead(6000)),
                      QString::fromUtf8("DAC GET_MULTIPLE failed: HTTP 503"));
        VH_CO_VERIFY(log.contains(QString::fromUtf8("The reply head took longer than 1500 ms")));
        // The log names scheme, host, port, path and node, but leaves out the query string, which
        // carries the PIN.
        VH_CO_VERIFY(log.contains(QString::fromUtf8("http://") + kDac + QString::fromUtf8(":80/fsapi node=") + node));
        m_dac->https().clearFaults();
        m_dac->https().setFault(QString(), Fault::hangUp());
        // Only the start of the message is checked, because the text for a dropped connection
        // comes from the network layer.
        VH_CO_VERIFY((co_await failureOf(Fault::delayedBody(6000))).startsWith(QString::fromUtf8("DAC GET_MULTIPLE failed: ")));
        VH_CO_VERIFY(log.contains(QString::fromUtf8("The reply body took longer than 1500 ms")));

        // The other faults, each read on the last candidate's error.
        m_dac->https().clearFaults();
        m_dac->https().setFault(QString(), Fault::withStatus(500));
        // The bytes 0xff and 0xfe never occur in valid UTF-8. The reply is refused as a whole
        // instead of being read with replacement characters.
        VH_CO_COMPARE(co_await failureOf(Fault::withBody(QByteArray("<fsapiResponse><value><c8_array>\xff\xfe</c8_array></value>"))),
                      QString::fromUtf8("DAC GET_MULTIPLE failed: HTTP 500"));
        VH_CO_VERIFY(log.contains(QString::fromUtf8("DAC reply is not valid UTF-8")));
        QByteArray huge = "<fsapiResponse>";
        // 1 MiB is 1048576 bytes; the filler alone is 10 bytes longer, so the limit is passed
        // whatever the opening tag adds.
        huge += QByteArray(1024 * 1024 + 10, 'x');
        co_await failureOf(Fault::withBody(huge));
        VH_CO_VERIFY(log.contains(QString::fromUtf8("DAC reply larger than 1 MiB")));
        // The message is not compared. The call only has to end in a DacNetRemoteError, since
        // failureOf would let another exception type through and end the test.
        co_await failureOf(Fault::hangUp());
        co_await failureOf(Fault::silent());
        VH_CO_VERIFY(log.contains(QString::fromUtf8("Connecting and sending took longer than 1500 ms"))
                     || log.contains(QString::fromUtf8("The reply head took longer than 1500 ms")));
        m_dac->https().clearFaults();
        // "HTTP 500" names neither the PIN nor the query.
        m_dac->http().setFault(multiple, Fault::withStatus(500));
        // Both servers get the same fault, because https:443 and http:80 are both candidates here
        // and a healthy one would answer the call.
        m_dac->https().setFault(multiple, Fault::withStatus(500));
        QString failure;
        try {
            co_await client().get(kPath, kDac, node, 443, std::nullopt, shortLimit);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
            // The error carries the URL without its query, so code that prints or stores the error
            // does not pass on the PIN.
            VH_CO_COMPARE(e.url().query(), QString());
        }
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC GET_MULTIPLE failed: HTTP 500"));
        VH_CO_VERIFY2(!log.contains(kTestPin), qPrintable(log.matching(kTestPin).join(u'\n')));
        VH_CO_VERIFY(!log.contains(QString::fromUtf8("pin=")));
    }

    QCoro::Task<> certificatesBody()
    {
        const DacNetRemoteSession first = co_await client().createSessionEndpoint(kPath, kDac, 443);
        VH_CO_VERIFY(first.certificateFingerprint);
        // Copied now, because the certificate is replaced below and the old fingerprint is needed
        // afterwards.
        const QByteArray seen = *first.certificateFingerprint;
        // The same certificate with the fingerprint: fine.
        const DacNetRemoteClient::CallOptions pinned{.expectedFingerprint = seen};
        const DacNetRemoteSession again = co_await client().createSessionEndpoint(kPath, kDac, 443, pinned);
        VH_CO_COMPARE(again.scheme, QString::fromUtf8("https"));

        // A firmware update brings a new certificate: the old fingerprint refuses it, and the
        // PIN is not sent over plain HTTP afterwards.
        VH_CO_VERIFY(m_dac->replaceCertificate());
        // Makes sure the key really changed; with an equal fingerprint the refusals below would
        // prove nothing.
        VH_CO_VERIFY(m_dac->certificateFingerprint() != seen);
        m_dac->clearRequests();
        QString failure;
        try {
            co_await client().createSessionEndpoint(kPath, kDac, 443, pinned);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC CREATE_SESSION failed: DAC certificate changed"));
        // Neither server recorded a request, so the certificate is compared before the query with
        // the PIN is sent, and no attempt on port 80 follows.
        VH_CO_COMPARE(m_dac->requests().size(), 0);
        failure.clear();
        try {
            const QList<int> bytes5{101};
            co_await client().setByteArray(kPath, kDac, SimDac::kTunnelNode, 8443, QString::fromUtf8("https"), bytes5, pinned);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // Port 8443 has no listener, so https:8443 fails first. The message comes from https:443,
        // the last candidate, where the changed certificate is noticed.
        VH_CO_COMPARE(failure, QString::fromUtf8("DAC SET array failed: DAC certificate changed"));
        VH_CO_COMPARE(m_dac->http().requests().size(), 0);
        // Without a fingerprint the new certificate is accepted and reported.
        const DacNetRemoteSession fresh = co_await client().createSessionEndpoint(kPath, kDac, 443);
        // The new certificate stays in place for the rest of the run, so the comparison asks the
        // simulator for its current fingerprint instead of using a stored one.
        VH_CO_COMPARE(fresh.certificateFingerprint.value_or(QByteArray()), m_dac->certificateFingerprint());

        // The right key, but port 443 hangs up on every request: the call fails, and port 80,
        // which would answer, hears nothing of it.
        const DacNetRemoteClient::CallOptions current{.timeout = 1500ms, .expectedFingerprint = m_dac->certificateFingerprint()};
        // Earlier calls in this test were recorded as well; without clearing them, the count for
        // port 80 below would not belong to this call alone.
        m_dac->clearRequests();
        m_dac->https().setFault(QString(), Fault::hangUp());
        failure.clear();
        try {
            // No scheme is preferred and answeredHttps is not set, so the fingerprint alone has to
            // keep http:80 out of the candidates.
            co_await client().get(kPath, kDac, QString::fromUtf8("netRemote.sys.mode"), 443, std::nullopt, current);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        VH_CO_VERIFY2(failure.startsWith(QString::fromUtf8("DAC GET_MULTIPLE failed: ")), qPrintable(failure));
        VH_CO_COMPARE(m_dac->http().requests().size(), 0);
        m_dac->https().clearFaults();
    }
};

VH_TEST_CLASS(DacNetRemoteClientTest)

#include "dac_netremote_client_test.moc"
