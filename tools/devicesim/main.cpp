// velmora-devicesim: one simulated player for demos and manual testing.
#include "dac/sim_dac_main.h"
#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_library_routes.h"
#include "sim_mdns_responder.h"
#include "sim_screen_mirror.h"
#include "sim_request_record.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"
#include "sim_players.h"
#include "sim_ws_behaviour.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

#include <csignal>
#include <memory>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket pair: onSignal writes to end 1 and the notifier in main watches end 0. It is
// global because a signal handler receives nothing but the signal number. Both ends stay at -1
// until main creates the pair.
int signalPipe[2] = {-1, -1};

// Turns a signal into an event. The value of the byte carries no meaning; its arrival makes the
// notifier in main quit the event loop, and the shutdown then runs as ordinary code after exec()
// returns.
void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the pipe.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

// Sets up everything in sequence, then runs the event loop until a signal arrives. For a player it
// returns 2 when an option value or a file named by an option cannot be used, 1 when something
// cannot be started, and otherwise the result of the event loop. The parser itself ends the
// process on --help or an unknown option.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-devicesim"));
    // A simulated DAC instead of a player: its own options (velmora-devicesim --kind dac --help).
    if (devicesim::wantsDacKind(argc, argv))
        return devicesim::runDacSimulator(app);

    // The DAC choice has to be made before this parser runs, because process() would stop at DAC
    // options that it does not know.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated networked player: HTTP on port 5000, WebSocket on 5100.\n\n"
                                                   "Feature flags of the v2 profile whose endpoints the simulator serves "
                                                   "(--demo turns every one on):")
                                     + devicesim::demo::featuresHelp());
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on."), QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Device name."), QStringLiteral("text"), QStringLiteral("Velmora Player"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Device model."), QStringLiteral("text"), QStringLiteral("VX-100"));
    const QCommandLineOption sn(QStringLiteral("sn"), QStringLiteral("Serial number."), QStringLiteral("text"), QStringLiteral("VLM0000001"));
    const QCommandLineOption profile(QStringLiteral("profile"), QStringLiteral("Capabilities: none, legacy or v2."), QStringLiteral("profile"), QStringLiteral("v2"));
    const QCommandLineOption features(QStringLiteral("features"),
                                      QStringLiteral("Comma-separated feature flags of the v2 profile (listed above); given with "
                                                     "--demo, they replace the demo's."),
                                      QStringLiteral("list"));
    // The help text takes its numbers from the demo's own constants, so it follows when they
    // change. The pause position is divided as an integer and shows whole seconds.
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("A player someone uses: a queue of %1 songs with the first paused %2 s in, "
                                                 "generated covers and artist photos, a play history, two playlists, "
                                                 "favourites, and the v2 profile with every flag listed above.")
                                      .arg(devicesim::demo::kQueueLength)
                                      .arg(devicesim::demo::kPausedAtMs / 1000));
    const QCommandLineOption songs(QStringLiteral("songs"), QStringLiteral("Size of the generated music library."), QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("HTTP port."), QStringLiteral("port"), QStringLiteral("5000"));
    const QCommandLineOption wsPort(QStringLiteral("ws-port"), QStringLiteral("WebSocket port."), QStringLiteral("port"), QStringLiteral("5100"));
    const QCommandLineOption wsProductInfo(QStringLiteral("ws-product-info"),
                                           QStringLiteral("Answer to get_device_product_info: on, off or malformed."), QStringLiteral("mode"),
                                           QStringLiteral("on"));
    const QCommandLineOption wsSilent(QStringLiteral("ws-silent"), QStringLiteral("Accept WebSocket sessions but answer nothing, pings included."));
    const QCommandLineOption wsMode(QStringLiteral("ws-mode"),
                                    QStringLiteral("The WebSocket port: normal, refuse (nothing listens while HTTP answers) or stall "
                                                   "(TCP is accepted, the handshake never completes)."),
                                    QStringLiteral("mode"), QStringLiteral("normal"));
    const QCommandLineOption wsCloseEvery(QStringLiteral("ws-close-every"), QStringLiteral("Close every open WebSocket session each N seconds."),
                                          QStringLiteral("N"));
    const QCommandLineOption wsPush(QStringLiteral("ws-push"),
                                    QStringLiteral("Send each line of the file to the open WebSocket sessions, one per interval."),
                                    QStringLiteral("file"));
    const QCommandLineOption wsPushInterval(QStringLiteral("ws-push-interval"), QStringLiteral("Milliseconds between pushed lines."),
                                            QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption mdns(QStringLiteral("mdns"),
                                  QStringLiteral("Announce the player on multicast DNS on the interface that holds --address: "
                                                 "the loopback interface for a 127.0.0.0/8 address, else only a network you "
                                                 "own, such as a private namespace."));
    const QCommandLineOption players(QStringLiteral("players"),
                                     QStringLiteral("Run N players (1 to 9), the first as configured, the others on the next "
                                                    "addresses after --address with the same ports and the models ULVA40, "
                                                    "CORVI-R6PLUS, CORVI-40PRO and CORVI-R4 in turn. The WebSocket, push and "
                                                    "record options apply to the first; --demo and --mdns to all. With --demo "
                                                    "the third player is signed out of Kugou, NetEase and Apple Music."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    // An option is recognised only once it has been added, so every new one needs an entry here or
    // an addOption call before process().
    parser.addOptions({address, name, model, sn, profile, features, demo, songs, httpPort, wsPort, mdns, wsProductInfo, wsSilent, wsMode, wsCloseEvery, wsPush, wsPushInterval, players});
    const QCommandLineOption screenMirror(QStringLiteral("screen-mirror"),
        QStringLiteral("Answer screen mirroring on the first player: relay the remote-screen signalling to a WebRTC sender "
                       "of a synthetic player screen (aiortc under /usr/bin/python3). Its ICE gathers on 127.0.0.1 only, "
                       "so use it with a loopback --address."));
    parser.addOption(screenMirror);
    // The request record, for tests that run the simulator as a process of its own.
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("Write every HTTP request received to the file, one JSON line each."),
                                    QStringLiteral("file"));
    parser.addOption(record);
    // Declared so that "--kind player" parses and the help lists the choice. A dac run has already
    // left main by this point.
    const QCommandLineOption kindOption(QStringLiteral("kind"),
                                        QStringLiteral("player (the default) or dac: a simulated DAC with options of its own "
                                                       "(--kind dac --help)."),
                                        QStringLiteral("kind"), QStringLiteral("player"));
    parser.addOption(kindOption);
    const QCommandLineOption libraryVariant(QStringLiteral("library-variant"),
                                            QStringLiteral("Comma-separated library reply variants:") + devicesim::libraryVariantsHelp(),
                                            QStringLiteral("list"));
    parser.addOption(libraryVariant);
    // The Kugou open-API signing key the first player hands over (the demo makes one at start
    // and gives it to the open-API fake as well).
    const QCommandLineOption kugouPkey(QStringLiteral("kugou-pkey"), QStringLiteral("Kugou open-API signing key of the first player."),
                                       QStringLiteral("key"));
    parser.addOption(kugouPkey);
    const QCommandLineOption signedOut(QStringLiteral("signed-out"),
                                       QStringLiteral("Comma-separated streaming apps the first player is signed out of: kugou, "
                                                      "netease, apple or all."),
                                       QStringLiteral("list"));
    parser.addOption(signedOut);
    // Exits the process by itself on --help or a parse error, so the code below sees only known
    // options. Their values are still unchecked text.
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    devicesim::SimConfig config;
    // QHostAddress takes a literal address and does no name lookup, so a host name such as
    // "localhost" gives a null address and ends here with 2.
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
    // Empty parts are dropped, so "a,,b" gives two flags and an empty list gives none at all. The
    // five flags below apply only when the option is absent.
    if (parser.isSet(features))
        config.features = parser.value(features).split(u',', Qt::SkipEmptyParts);
    else
        config.features = {QStringLiteral("httpNowPlayingV2"), QStringLiteral("httpRemoteInput"),
                           QStringLiteral("localPlaylistReplaceV1"), QStringLiteral("httpCurrentPlaylistRemoveV1"),
                           QStringLiteral("httpCurrentPlaylistClearV1")};
    // toInt returns 0 for text that is not a number, so the flag is needed to tell "abc" from a
    // real 0. A library of 0 songs is accepted.
    bool songsOk = false;
    config.songs = parser.value(songs).toInt(&songsOk);
    if (!songsOk || config.songs < 0) {
        err << "invalid --songs: " << parser.value(songs) << Qt::endl;
        return 2;
    }

    // Both ports go through one check, with each option paired to the config field it fills. The
    // pairs must have the same type, so a further port has to be a quint16 field as well.
    for (const auto &[option, target] : {std::pair{&httpPort, &config.httpPort}, std::pair{&wsPort, &config.webSocketPort}}) {
        bool ok = false;
        const int port = parser.value(*option).toInt(&ok);
        // The range is checked before the narrowing cast, since 70000 would otherwise become 4464
        // without notice. Port 0 is refused because it asks the system for any free port, and
        // clients need a known one.
        if (!ok || port < 1 || port > 65535) {
            err << "invalid --" << option->names().constFirst() << ": " << parser.value(*option) << Qt::endl;
            return 2;
        }
        *target = quint16(port);
    }
    const QString productInfoMode = parser.value(wsProductInfo);
    // Starts as On, so the chain below has to name only the other two modes. Any text but "on"
    // that reaches its last branch is an error.
    devicesim::SimWebSocketBehaviour::ProductInfo productInfo = devicesim::SimWebSocketBehaviour::ProductInfo::On;
    if (productInfoMode == QLatin1String("off"))
        productInfo = devicesim::SimWebSocketBehaviour::ProductInfo::Off;
    else if (productInfoMode == QLatin1String("malformed"))
        productInfo = devicesim::SimWebSocketBehaviour::ProductInfo::Malformed;
    else if (productInfoMode != QLatin1String("on")) {
        err << "invalid --ws-product-info (on, off or malformed): " << productInfoMode << Qt::endl;
        return 2;
    }
    const QString portMode = parser.value(wsMode);
    // The mode stays a string: later code compares it again and also prints it as typed in the
    // start-up text.
    if (portMode != QLatin1String("normal") && portMode != QLatin1String("refuse") && portMode != QLatin1String("stall")) {
        err << "invalid --ws-mode (normal, refuse or stall): " << portMode << Qt::endl;
        return 2;
    }
    // 0 stands for an absent option, and the timer below starts only for a value above 0. A given
    // value must be at least 1, so the two cases cannot be confused.
    int closeEverySeconds = 0;
    if (parser.isSet(wsCloseEvery)) {
        bool ok = false;
        closeEverySeconds = parser.value(wsCloseEvery).toInt(&ok);
        if (!ok || closeEverySeconds < 1) {
            err << "invalid --ws-close-every: " << parser.value(wsCloseEvery) << Qt::endl;
            return 2;
        }
    }
    // The file is read whole at start, so later edits to it have no effect. Blank lines are
    // dropped, and an empty file leaves the list empty, in which case the push timer does not
    // start.
    QStringList pushLines;
    if (parser.isSet(wsPush)) {
        QFile file(parser.value(wsPush));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err << "cannot read --ws-push: " << file.errorString() << Qt::endl;
            return 2;
        }
        pushLines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Checked even without --ws-push; the default of 1000 passes, so only a value typed by the
    // user can fail.
    bool intervalOk = false;
    const int pushIntervalMs = parser.value(wsPushInterval).toInt(&intervalOk);
    if (!intervalOk || pushIntervalMs < 1) {
        err << "invalid --ws-push-interval: " << parser.value(wsPushInterval) << Qt::endl;
        return 2;
    }
    bool playersOk = false;
    const int playerCount = parser.value(players).toInt(&playersOk);
    if (!playersOk || playerCount < 1 || playerCount > 9) {
        err << "invalid --players (1 to 9): " << parser.value(players) << Qt::endl;
        return 2;
    }
    // The extra players take the addresses that follow --address, which are derived for IPv4 only.
    // A single player may still listen on an IPv6 address.
    if (playerCount > 1 && config.address.protocol() != QAbstractSocket::IPv4Protocol) {
        err << "--players needs an IPv4 --address" << Qt::endl;
        return 2;
    }
    // Both copies must be taken before the port is set to 0 below. The other players are derived
    // from firstConfig, and the stalled listener and the start-up text need the port that clients
    // dial.
    const devicesim::SimConfig firstConfig = config;
    const quint16 publicWebSocketPort = config.webSocketPort;
    // Refused or stalled: the real session server moves to a free port nobody dials.
    if (portMode != QLatin1String("normal"))
        config.webSocketPort = 0;

    devicesim::DeviceSimulator simulator(config);
    // The library routes are served beside the connection endpoints.
    devicesim::installMusicRoutes(simulator);
    // The demo brings its own profile and flags, so the two overrides must come after apply().
    // isSet is true only for an option given on the command line: with plain --demo the defaults
    // of --profile and --features do not undo the demo.
    if (parser.isSet(demo)) {
        devicesim::demo::apply(simulator);
        // What the command line names explicitly wins over the demo.
        if (parser.isSet(profile))
            simulator.setProfile(config.profile);
        if (parser.isSet(features))
            simulator.setFeatures(config.features);
    }
    // On failure unknown holds the name that was not recognised, and the run ends before the
    // simulator starts listening.
    if (parser.isSet(libraryVariant)) {
        QString unknown;
        if (!devicesim::applyLibraryVariants(simulator, parser.value(libraryVariant).split(u',', Qt::SkipEmptyParts), &unknown)) {
            err << "invalid --library-variant: " << unknown << Qt::endl;
            return 2;
        }
    }
    // Runs after the demo, so the apps named here end up signed out whatever state the demo gave
    // them. The list is parsed in full before the first app is changed, and an unknown name ends
    // the run.
    if (parser.isSet(signedOut)) {
        QList<devicesim::SimService> services;
        QString unknown;
        if (!devicesim::parseServices(parser.value(signedOut), &services, &unknown)) {
            err << "invalid --signed-out (kugou, netease, apple or all): " << unknown << Qt::endl;
            return 2;
        }
        for (const devicesim::SimService service : services)
            devicesim::setSignedIn(simulator.bridges(), service, false);
    }
    // A key made only of spaces counts as absent and leaves the current key in place. This also
    // comes after the demo, so a given key replaces whatever was set before it.
    if (parser.isSet(kugouPkey) && !parser.value(kugouPkey).trimmed().isEmpty())
        simulator.bridges().kugou.credentials.pkey = parser.value(kugouPkey).trimmed();
    // Pongs and product-info answers on the WebSocket, as a player gives them.
    devicesim::SimWebSocketBehaviour webSocketBehaviour(&simulator);
    // Stays null without --screen-mirror. The pointer is declared at this level so that the relay,
    // once made, lasts until main returns.
    std::unique_ptr<devicesim::SimScreenMirror> screenMirrorRelay;
    if (parser.isSet(screenMirror))
        screenMirrorRelay = std::make_unique<devicesim::SimScreenMirror>(&simulator);
    webSocketBehaviour.setProductInfo(productInfo);
    webSocketBehaviour.setSilent(parser.isSet(wsSilent));
    // Shared with the loop below, where each further player reports its own start failure through
    // the same string.
    QString error;
    if (!simulator.start(&error)) {
        err << "cannot start: " << error << Qt::endl;
        return 1;
    }
    // Opened once the player listens (before any request can come in), so a simulator that
    // cannot start leaves the record of one that runs alone.
    devicesim::SimRequestRecord requestRecord(&simulator);
    if (parser.isSet(record)) {
        QString recordError;
        if (!requestRecord.open(parser.value(record), &recordError)) {
            err << "cannot write --record: " << recordError << Qt::endl;
            return 2;
        }
    }
    // In stall mode this listener takes the public port, which is free because the session server
    // was moved to port 0. In the other modes the && skips listen(). It stays in scope until main
    // returns, which keeps the port held.
    devicesim::SimStalledWebSocketListener stalled;
    if (portMode == QLatin1String("stall") && !stalled.listen(config.address, publicWebSocketPort)) {
        err << "cannot start: WebSocket port " << publicWebSocketPort << " is taken" << Qt::endl;
        return 1;
    }
    // Started after the simulator listens, so the player is not announced before its HTTP port is
    // open. The announcement must be set before start().
    devicesim::SimMdnsResponder responder;
    if (parser.isSet(mdns)) {
        devicesim::SimMdnsResponder::Announcement a;
        a.instance = config.name;
        // Turns the display name into a host name: "Velmora Player" becomes
        // "velmora-player.local".
        a.host = config.name.toLower().replace(u' ', u'-') + QStringLiteral(".local");
        a.port = config.httpPort;
        a.address = config.address;
        a.txt = {{QStringLiteral("device_model"), config.model}};
        // An empty serial number is left out of the TXT data instead of being announced as an
        // empty value.
        if (!config.sn.isEmpty())
            a.txt.insert(QStringLiteral("sn"), config.sn);
        responder.setAnnouncement(a);
        QString mdnsError;
        if (!responder.start(config.address, &mdnsError)) {
            err << "cannot start mDNS: " << mdnsError << Qt::endl;
            return 1;
        }
    }
    // The other players: plain players at the next addresses, announced and lived in like the first.
    std::vector<std::unique_ptr<devicesim::DeviceSimulator>> others;
    std::vector<std::unique_ptr<devicesim::SimWebSocketBehaviour>> otherBehaviours;
    std::vector<std::unique_ptr<devicesim::SimMdnsResponder>> otherResponders;
    // Counts from 1 because the first player is the simulator above. With --players 3 the loop
    // runs for i = 1 and i = 2, the second and third player, and for this reason the messages
    // print i + 1.
    for (int i = 1; i < playerCount; ++i) {
        // Derived from firstConfig and not from config, whose WebSocket port may be 0 by now. In
        // refuse or stall mode the other players therefore still serve the normal port.
        const devicesim::SimConfig other = devicesim::extraPlayerConfig(firstConfig, i);
        auto player = std::make_unique<devicesim::DeviceSimulator>(other);
        devicesim::installMusicRoutes(*player);
        // The same order as for the first player: demo first, then what the command line names.
        // The sign-out below comes last so that apply() cannot reverse it.
        if (parser.isSet(demo)) {
            devicesim::demo::apply(*player);
            if (parser.isSet(profile))
                player->setProfile(other.profile);
            if (parser.isSet(features))
                player->setFeatures(other.features);
            // One player of the demo is signed out of every streaming app, so the sign-in pages
            // can be walked by switching to it.
            if (i == 2)
                for (const devicesim::SimService service : {devicesim::SimService::kugou, devicesim::SimService::netease, devicesim::SimService::apple})
                    devicesim::setSignedIn(player->bridges(), service, false);
        }
        // Made before start(), like that of the first player. No product-info or silent setting is
        // passed on, so the other players answer in the default way.
        auto behaviour = std::make_unique<devicesim::SimWebSocketBehaviour>(player.get());
        if (!player->start(&error)) {
            err << "cannot start player " << i + 1 << " on " << other.address.toString() << ": " << error << Qt::endl;
            return 1;
        }
        // Each player has a responder of its own, bound to its own address and announcing its own
        // name, model and serial number.
        if (parser.isSet(mdns)) {
            auto otherResponder = std::make_unique<devicesim::SimMdnsResponder>();
            devicesim::SimMdnsResponder::Announcement a;
            a.instance = other.name;
            a.host = other.name.toLower().replace(u' ', u'-') + QStringLiteral(".local");
            a.port = other.httpPort;
            a.address = other.address;
            a.txt = {{QStringLiteral("device_model"), other.model}, {QStringLiteral("sn"), other.sn}};
            otherResponder->setAnnouncement(a);
            QString mdnsError;
            if (!otherResponder->start(other.address, &mdnsError)) {
                err << "cannot start mDNS for player " << i + 1 << ": " << mdnsError << Qt::endl;
                return 1;
            }
            otherResponders.push_back(std::move(otherResponder));
        }
        // Moved into the vectors only after everything for this player has started. The raw
        // pointer inside the behaviour stays valid, since moving a unique_ptr does not move the
        // object.
        others.push_back(std::move(player));
        otherBehaviours.push_back(std::move(behaviour));
    }
    // Left idle without --ws-close-every. With a value of 5, whatever sessions are open are closed
    // every 5000 ms, including those of clients that have reconnected since.
    QTimer closeTimer;
    if (closeEverySeconds > 0) {
        QObject::connect(&closeTimer, &QTimer::timeout, &simulator, [&simulator] { simulator.closeWebSocketSessions(); });
        closeTimer.start(closeEverySeconds * 1000);
    }
    QTimer pushTimer;
    // Index of the next line to send. The lambda below holds it by reference, along with the list,
    // the timer and the simulator, which works because all of them are locals of main and outlast
    // app.exec().
    qsizetype nextPush = 0;
    if (!pushLines.isEmpty()) {
        QObject::connect(&pushTimer, &QTimer::timeout, &simulator, [&] {
            // Lines wait for a session to be open, then go out in order.
            if (simulator.webSocketClients() == 0)
                return;
            // A tick without a session returns before this line, so no text is lost while waiting.
            // With three lines and a session open throughout, they go out on ticks 1, 2 and 3, and
            // the timer stops before the index could pass the end. A client that joins midway gets
            // only the remaining lines.
            simulator.broadcast(pushLines.at(nextPush++));
            if (nextPush == pushLines.size())
                pushTimer.stop();
        });
        pushTimer.start(pushIntervalMs);
    }

    // The pair must exist before the handlers are installed, or onSignal would write to descriptor
    // -1. Until then Ctrl-C has its default effect and ends the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "cannot install the signal handler" << Qt::endl;
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // quit() makes exec() return 0, so a stop by signal counts as a normal end. A signal that
    // arrives just before exec() is not lost: its byte waits in the socket until the loop starts
    // and the notifier fires.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Prints the public WebSocket port, because config.webSocketPort is 0 in refuse and stall mode
    // and would tell the reader nothing.
    out << "velmora-devicesim: " << config.name << " (" << config.model << ", SN " << config.sn << ")\n"
        << "  HTTP      " << simulator.baseUrl() << "\n"
        << "  WebSocket ws://" << config.address.toString() << ':' << publicWebSocketPort;
    // Only one remark is printed: a port mode other than normal hides "(silent)".
    if (portMode != QLatin1String("normal"))
        out << " (" << portMode << ')';
    else if (parser.isSet(wsSilent))
        out << " (silent)";
    out << ", product info " << productInfoMode << "\n"
        << "  profile   " << devicesim::profileName(simulator.config().profile);
    // Profile and flags are read back from the simulator, since the demo may have changed them
    // after config was filled. The flags are listed only for V2, the profile they belong to.
    if (simulator.config().profile == devicesim::CapabilityProfile::V2)
        out << " [" << simulator.config().features.join(QStringLiteral(", ")) << ']';
    out << "\n  library   " << simulator.library().size() << " songs\n";
    if (parser.isSet(demo)) {
        // Looks up the song the playback state points to, so the text names what the demo really
        // queued. The reference is used only for this one line of output.
        const devicesim::SimSong &current = simulator.library().songs().at(simulator.playback().currentSong());
        out << "  demo      " << simulator.playback().queue.size() << " songs queued, \"" << current.title << "\" by "
            << current.artist << " paused at " << devicesim::demo::kPausedAtMs / 1000 << " s\n";
    }
    if (parser.isSet(mdns))
        out << "  mDNS      _vlmctrl._tcp on " << config.address.toString() << "\n";
    for (const auto &player : others)
        out << "  player    " << player->config().name << " (" << player->config().model << ", SN " << player->config().sn << ") at "
            << player->baseUrl() << "\n";
    // Qt::endl also flushes the stream. Without that the text above could stay in the buffer while
    // exec() blocks, and a script waiting for this line would not see it.
    out << "Press Ctrl-C to stop." << Qt::endl;

    // Blocks here for the whole life of the simulators; their sockets and timers are served from
    // this loop. What follows runs after a signal has made it quit.
    const int rc = app.exec();
    // Stops every player explicitly while all helper objects still exist, and before the final
    // line is printed. The destructors run afterwards, in reverse order of declaration.
    for (const auto &player : others)
        player->stop();
    simulator.stop();
    out << "velmora-devicesim: stopped" << Qt::endl;
    return rc;
}
