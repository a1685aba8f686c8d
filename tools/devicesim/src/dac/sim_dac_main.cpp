/*
 * Runs the simulated DAC as a command-line program. Options are parsed and checked into a
 * configuration first, then the DAC gets its mode list and optional phone, and only then starts
 * listening. If asked, it is also announced over multicast DNS once it is listening. SIGINT and
 * SIGTERM travel through a pipe into the Qt event loop, so the loop ends normally and the local
 * objects are destroyed. The exit code is 2 for a bad option value and 1 when the DAC or the
 * announcement cannot start.
 */
#include "sim_dac_main.h"

#include "sim_dac.h"
#include "sim_mdns_responder.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace devicesim {

namespace {

// Read end first, write end second. Both stay -1 until runDacSimulator creates the pipe, and the
// handlers are installed only after that succeeds.
int dacSignalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one and
// QCoreApplication::quit() is not, so the handler just sends a byte and the event loop does the
// rest.
void onDacSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(dacSignalPipe[1], &byte, 1);
}

} // namespace

// Scans the raw arguments without a parser and accepts both "--kind=dac" and "--kind dac". A
// trailing "--kind" without a value does not match, and the bound on i + 1 keeps the scan inside
// argv.
bool wantsDacKind(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind=dac") == 0)
            return true;
        if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "dac") == 0)
            return true;
    }
    return false;
}

int runDacSimulator(QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated DAC: its netRemote control protocol under /fsapi over HTTP and HTTPS (a self-signed "
        "certificate made at start), with the tunnel node's byte messages and notifications."));
    parser.addHelpOption();
    // Declared so that the parser accepts --kind, which would otherwise be rejected as unknown;
    // its value is not read here.
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("dac"), QStringLiteral("kind"), QStringLiteral("dac"));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on."), QStringLiteral("ip"),
                                     QStringLiteral("127.0.0.1"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Friendly name (model and firmware)."),
                                  QStringLiteral("text"), QStringLiteral("DAC-R4PRO V1.2.3"));
    const QCommandLineOption pin(QStringLiteral("pin"), QStringLiteral("Access PIN every request must carry."), QStringLiteral("pin"),
                                 QStringLiteral("3852"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("HTTP port (0: none)."), QStringLiteral("port"),
                                      QStringLiteral("80"));
    const QCommandLineOption httpsPort(QStringLiteral("https-port"), QStringLiteral("HTTPS port (0: none)."), QStringLiteral("port"),
                                       QStringLiteral("443"));
    const QCommandLineOption hold(QStringLiteral("notify-hold"), QStringLiteral("Milliseconds GET_NOTIFIES waits for news."),
                                  QStringLiteral("ms"), QStringLiteral("30000"));
    const QCommandLineOption mdns(QStringLiteral("mdns"),
                                  QStringLiteral("Announce the DAC as _undok._tcp on multicast DNS (only inside a private network namespace)."));
    const QCommandLineOption modes(QStringLiteral("modes"),
                                   QStringLiteral("The list of inputs: inputs (default), streaming, spotify-only, odd."),
                                   QStringLiteral("name"), QStringLiteral("inputs"));
    const QCommandLineOption phone(QStringLiteral("bluetooth-phone"), QStringLiteral("A phone linked over Bluetooth at start."),
                                   QStringLiteral("name"));
    const QCommandLineOption tlsFolder(QStringLiteral("tls-dir"),
                                       QStringLiteral("Folder that keeps the HTTPS certificate across starts (made when empty)."),
                                       QStringLiteral("folder"));
    parser.addOptions({kind, address, name, pin, httpPort, httpsPort, hold, mdns, modes, phone, tlsFolder});
    // On --help or an unknown option, process() prints its message and exits the program itself.
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    SimDacConfig config;
    config.address = QHostAddress(parser.value(address));
    if (config.address.isNull()) {
        err << "invalid --address: " << parser.value(address) << Qt::endl;
        return 2;
    }
    config.friendlyName = parser.value(name);
    config.pin = parser.value(pin);
    config.tlsFolder = parser.value(tlsFolder);
    // Both ports go through the same check, each option paired with the field it fills. The value
    // is range-checked as an int before narrowing: 70000 is refused here, whereas a direct cast to
    // quint16 would turn it into 4464.
    for (const auto &[option, target] : {std::pair{&httpPort, &config.httpPort}, std::pair{&httpsPort, &config.httpsPort}}) {
        bool ok = false;
        const int port = parser.value(*option).toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            err << "invalid --" << option->names().constFirst() << ": " << parser.value(*option) << Qt::endl;
            return 2;
        }
        *target = quint16(port);
    }
    bool holdOk = false;
    // toInt gives 0 for text that is not a number, and the hold must be at least 1 ms, so "abc",
    // "0" and "-5" are all refused.
    config.notifyHoldMs = parser.value(hold).toInt(&holdOk);
    if (!holdOk || config.notifyHoldMs < 1) {
        err << "invalid --notify-hold: " << parser.value(hold) << Qt::endl;
        return 2;
    }
    if (config.httpPort == 0 && config.httpsPort == 0) {
        err << "nothing to serve: both ports are 0" << Qt::endl;
        return 2;
    }

    SimDac dac(config);
    // modeList returns an empty list for an unknown name, so emptiness serves as the validity test
    // and the accepted names are kept in one place.
    if (SimDac::modeList(parser.value(modes)).isEmpty()) {
        err << "invalid --modes: " << parser.value(modes) << Qt::endl;
        return 2;
    }
    // The modes and the phone are set before start(), so the first client already sees them.
    dac.setValidModes(parser.value(modes));
    if (parser.isSet(phone))
        dac.connectPhone(parser.value(phone));
    QString error;
    if (!dac.start(&error)) {
        err << "cannot start: " << error << Qt::endl;
        return 1;
    }
    out << "DAC \"" << config.friendlyName << "\" netRemote under /fsapi";
    if (config.httpPort)
        out << ", http://" << config.address.toString() << ':' << config.httpPort;
    if (config.httpsPort)
        out << ", https://" << config.address.toString() << ':' << config.httpsPort << " (certificate SHA-256 of the public key "
            << dac.certificateFingerprint() << ')';
    // Qt::endl also flushes, so a program reading this output through a pipe gets the line at
    // once.
    out << Qt::endl;

    // Lives on the stack until app.exec() returns, so the announcement lasts as long as the event
    // loop. Without --mdns it is never started.
    SimMdnsResponder responder;
    if (parser.isSet(mdns)) {
        SimMdnsResponder::Announcement a;
        a.serviceType = QStringLiteral("_undok._tcp");
        a.instance = config.friendlyName;
        a.host = QStringLiteral("velmora-dac.local");
        // The announcement carries a single port and HTTP is preferred: with --http-port 0 and
        // --https-port 443 it is 443. It cannot be 0, since two zero ports were refused above.
        a.port = config.httpPort ? config.httpPort : config.httpsPort;
        a.address = config.address;
        responder.setAnnouncement(a);
        QString mdnsError;
        if (!responder.start(config.address, &mdnsError)) {
            err << "cannot start mDNS: " << mdnsError << Qt::endl;
            return 1;
        }
        out << "  mDNS _undok._tcp on " << config.address.toString() << Qt::endl;
    }

    // If the pipe cannot be made, the signals keep their default action and end the process
    // directly, without going through the event loop.
    if (::pipe(dacSignalPipe) == 0) {
        std::signal(SIGINT, onDacSignal);
        std::signal(SIGTERM, onDacSignal);
        // The application owns the notifier. Its first activation already quits the loop, so the
        // byte is never read back from the pipe.
        auto *notifier = new QSocketNotifier(dacSignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    return app.exec();
}

} // namespace devicesim
