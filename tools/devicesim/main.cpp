// velmora-devicesim: one simulated player for demos and manual testing.
#include "device_simulator.h"
#include "sim_music_routes.h"
#include "sim_ws_behaviour.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the pipe.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-devicesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated networked player: HTTP on port 5000, WebSocket on 5100."));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on."), QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Device name."), QStringLiteral("text"), QStringLiteral("Velmora Player"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Device model."), QStringLiteral("text"), QStringLiteral("VX-100"));
    const QCommandLineOption sn(QStringLiteral("sn"), QStringLiteral("Serial number."), QStringLiteral("text"), QStringLiteral("VLM0000001"));
    const QCommandLineOption profile(QStringLiteral("profile"), QStringLiteral("Capabilities: none, legacy or v2."), QStringLiteral("profile"), QStringLiteral("v2"));
    const QCommandLineOption features(QStringLiteral("features"), QStringLiteral("Comma-separated feature flags of the v2 profile."), QStringLiteral("list"));
    const QCommandLineOption songs(QStringLiteral("songs"), QStringLiteral("Size of the generated music library."), QStringLiteral("N"), QStringLiteral("200"));
    parser.addOptions({address, name, model, sn, profile, features, songs});
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    devicesim::SimConfig config;
    config.address = QHostAddress(parser.value(address));
    if (config.address.isNull()) {
        err << "invalid --address: " << parser.value(address) << Qt::endl;
        return 2;
    }
    config.name = parser.value(name);
    config.model = parser.value(model);
    config.sn = parser.value(sn);
    if (!devicesim::parseProfile(parser.value(profile), &config.profile)) {
        err << "invalid --profile (none, legacy or v2): " << parser.value(profile) << Qt::endl;
        return 2;
    }
    if (parser.isSet(features))
        config.features = parser.value(features).split(u',', Qt::SkipEmptyParts);
    else
        config.features = {QStringLiteral("httpNowPlayingV2"), QStringLiteral("httpRemoteInput"),
                           QStringLiteral("localPlaylistReplaceV1"), QStringLiteral("httpCurrentPlaylistRemoveV1"),
                           QStringLiteral("httpCurrentPlaylistClearV1")};
    bool songsOk = false;
    config.songs = parser.value(songs).toInt(&songsOk);
    if (!songsOk || config.songs < 0) {
        err << "invalid --songs: " << parser.value(songs) << Qt::endl;
        return 2;
    }

    devicesim::DeviceSimulator simulator(config);
    // The library routes are served beside the connection endpoints.
    devicesim::installMusicRoutes(simulator);
    // Pongs and product-info answers on the WebSocket, as a player gives them.
    devicesim::SimWebSocketBehaviour webSocketBehaviour(&simulator);
    QString error;
    if (!simulator.start(&error)) {
        err << "cannot start: " << error << Qt::endl;
        return 1;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "cannot install the signal handler" << Qt::endl;
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    out << "velmora-devicesim: " << config.name << " (" << config.model << ", SN " << config.sn << ")\n"
        << "  HTTP      " << simulator.baseUrl() << "\n"
        << "  WebSocket ws://" << config.address.toString() << ':' << config.webSocketPort << "\n"
        << "  profile   " << devicesim::profileName(config.profile);
    if (config.profile == devicesim::CapabilityProfile::V2)
        out << " [" << config.features.join(QStringLiteral(", ")) << ']';
    out << "\n  library   " << config.songs << " songs\n"
        << "Press Ctrl-C to stop." << Qt::endl;

    const int rc = app.exec();
    simulator.stop();
    out << "velmora-devicesim: stopped" << Qt::endl;
    return rc;
}
