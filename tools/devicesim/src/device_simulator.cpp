/*
 * Runs one simulated player: an HTTP server and a WebSocket server that share a single SimConfig.
 * The constructor registers the routes, start() then opens both ports and stop() closes them.
 * Handlers read the configuration while answering, so a changed profile, feature list or identity
 * shows in the next reply without a restart. Open WebSocket sessions sit in m_sockets; text
 * received on them is recorded and emitted as a signal, and broadcast() sends to all of them.
 * State of the individual route groups is created during route installation and kept here for the
 * accessors.
 */
#include "device_simulator.h"

#include "sim_dispatch_routes.h"
#include "sim_library_routes.h"
#include "sim_lyrics_routes.h"
#include "sim_playback_routes.h"
#include "sim_remote_routes.h"
#include "sim_scan_routes.h"
#include "sim_sound_routes.h"
#include "sim_summary_routes.h"

#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include <algorithm>

namespace devicesim {

namespace {

std::string s(const QString &text) { return text.toStdString(); }

QByteArray dump(const nlohmann::ordered_json &j) { return QByteArray::fromStdString(j.dump()); }

} // namespace

// These names are also what parseProfile() matches against, so changing one changes the accepted
// input.
QString profileName(CapabilityProfile profile)
{
    switch (profile) {
    case CapabilityProfile::None: return QStringLiteral("none");
    case CapabilityProfile::Legacy: return QStringLiteral("legacy");
    case CapabilityProfile::V2: return QStringLiteral("v2");
    }
    // Reached only for a value outside the enumerators; the result is then a null string.
    return QString();
}

// Ignores case, so "V2" and "v2" both match. On failure *profile keeps its earlier value. A new
// enumerator must be added to the list here as well as to profileName().
bool parseProfile(const QString &text, CapabilityProfile *profile)
{
    for (CapabilityProfile p : {CapabilityProfile::None, CapabilityProfile::Legacy, CapabilityProfile::V2}) {
        if (text.compare(profileName(p), Qt::CaseInsensitive) == 0) {
            *profile = p;
            return true;
        }
    }
    return false;
}

// m_library reads the song count from m_config, not from the moved-from parameter. That relies on
// m_config being declared before m_library.
DeviceSimulator::DeviceSimulator(SimConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_library(m_config.songs)
{
    // Installed here and not in start(), because the accessors dereference state that the route
    // groups create.
    installRoutes();
}

DeviceSimulator::~DeviceSimulator() { stop(); }

// Opens both ports or neither: if the WebSocket port fails, the HTTP server that is already
// listening is closed again.
bool DeviceSimulator::start(QString *error)
{
    QString httpError;
    if (!m_http.listen(m_config.address, m_config.httpPort, &httpError)) {
        if (error)
            *error = QStringLiteral("HTTP port %1: %2").arg(m_config.httpPort).arg(httpError);
        return false;
    }
    m_wsServer = new QWebSocketServer(QStringLiteral("devicesim"), QWebSocketServer::NonSecureMode, this);
    if (!m_wsServer->listen(m_config.address, m_config.webSocketPort)) {
        if (error)
            *error = QStringLiteral("WebSocket port %1: %2").arg(m_config.webSocketPort).arg(m_wsServer->errorString());
        // Deleted only after errorString() has been read for the message above.
        delete m_wsServer;
        m_wsServer = nullptr;
        m_http.close();
        return false;
    }
    connect(m_wsServer, &QWebSocketServer::newConnection, this, [this] {
        // Drains the queue until it returns null, so connections that arrived together are all
        // taken up.
        while (QWebSocket *socket = m_wsServer->nextPendingConnection()) {
            m_sockets.append(socket);
            connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                m_wsMessages.append(text);
                Q_EMIT webSocketMessage(text);
            });
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                // The pointer leaves the list before deletion, otherwise broadcast() could use a
                // dead socket. Deletion is deferred because this runs inside the socket's own
                // signal.
                m_sockets.removeOne(socket);
                socket->deleteLater();
            });
            Q_EMIT webSocketClientConnected();
        }
    });
    return true;
}

// Can be called repeatedly, and the destructor relies on that: the list is emptied and the server
// pointer is reset to null.
void DeviceSimulator::stop()
{
    m_http.close();
    for (QWebSocket *socket : std::as_const(m_sockets)) {
        // Cut the connections first: abort() can emit disconnected, whose handler would remove
        // entries from m_sockets during this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_sockets.clear();
    if (m_wsServer) {
        m_wsServer->close();
        delete m_wsServer;
        m_wsServer = nullptr;
    }
}

void DeviceSimulator::refuseWebSocketFor(int ms)
{
    closeWebSocketSessions(QWebSocketProtocol::CloseCodeGoingAway);
    if (!m_wsServer)
        return;
    m_wsServer->close();
    // Numbers each refusal so that only the latest one reopens the port. Call with 1000 ms, then
    // 500 ms later with 5000 ms: the first timer finds 1 against 2 and does nothing, the second
    // listens again.
    const int refusal = ++m_wsRefusal;
    QTimer::singleShot(std::max(ms, 0), this, [this, refusal] {
        if (refusal == m_wsRefusal && m_wsServer && !m_wsServer->isListening())
            m_wsServer->listen(m_config.address, m_config.webSocketPort);
    });
}

void DeviceSimulator::setFeatureValue(const QString &name, const nlohmann::ordered_json &value)
{
    m_featureValues.insert(name, value);
}

void DeviceSimulator::setIdentity(const QString &name, const QString &model, const QString &sn)
{
    m_config.name = name;
    m_config.model = model;
    m_config.sn = sn;
}

QString DeviceSimulator::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_config.address.toString()).arg(m_config.httpPort);
}

void DeviceSimulator::broadcast(const QString &text)
{
    for (QWebSocket *socket : std::as_const(m_sockets))
        socket->sendTextMessage(text);
}

QList<RecordedRequest> DeviceSimulator::requests(const QString &path) const
{
    return path.isEmpty() ? m_http.requests() : m_http.requests(path);
}

nlohmann::ordered_json DeviceSimulator::capabilitiesJson() const
{
    nlohmann::ordered_json j;
    j["code"] = 200;
    // Any profile other than V2 reports version 1.
    j["protocolVersion"] = m_config.profile == CapabilityProfile::V2 ? "2" : "1";
    j["serviceVersion"] = s(m_config.serviceVersion);
    j["deviceName"] = s(m_config.name);
    j["sn"] = s(m_config.sn);
    j["httpPort"] = m_config.httpPort;
    j["websocketPort"] = m_config.webSocketPort;
    if (m_config.profile == CapabilityProfile::V2) {
        j["minSupportedAppVersion"] = "1.0.0";
        j["timestamp"] = QDateTime::currentMSecsSinceEpoch();
        nlohmann::ordered_json features = nlohmann::ordered_json::object();
        for (const QString &feature : m_config.features)
            features[s(feature)] = true;
        // Written after the plain flags, so a value set for a listed feature replaces its true.
        for (auto it = m_featureValues.cbegin(); it != m_featureValues.cend(); ++it)
            features[s(it.key())] = it.value();
        j["features"] = features;
    }
    return j;
}

HttpAnswer DeviceSimulator::connection(const RecordedRequest &request)
{
    const QString ip = request.queryValue(QStringLiteral("ip"));
    nlohmann::ordered_json j;
    // The failure shows only in the body code; the HTTP status is not set to an error.
    if (ip.isEmpty()) {
        j["code"] = -1;
        j["message"] = "missing ip";
        return HttpAnswer::json(dump(j));
    }
    // A set, so a controller that registers twice still counts once.
    m_clients.insert(ip);
    j["code"] = 200;
    j["message"] = "success";
    j["sn"] = s(m_config.sn);
    j["websocketPort"] = m_config.webSocketPort;
    j["deviceName"] = s(m_config.name);
    j["phoneIp"] = s(ip);
    return HttpAnswer::json(dump(j));
}

HttpAnswer DeviceSimulator::disconnect(const RecordedRequest &request)
{
    const QString ip = request.queryValue(QStringLiteral("ip"));
    // Removing an unknown or empty ip changes nothing, and the answer is still a success.
    m_clients.remove(ip);
    nlohmann::ordered_json j;
    j["code"] = 200;
    j["message"] = "success";
    j["sn"] = s(m_config.sn);
    j["websocketPort"] = m_config.webSocketPort;
    j["deviceName"] = s(m_config.name);
    j["phoneIp"] = s(ip);
    return HttpAnswer::json(dump(j));
}

void DeviceSimulator::installRoutes()
{
    m_http.route("GET", QStringLiteral("/service/connection"), [this](const RecordedRequest &r) { return connection(r); });
    m_http.route("GET", QStringLiteral("/service/disConnect"), [this](const RecordedRequest &r) { return disconnect(r); });
    m_http.route("GET", QStringLiteral("/service/capabilities"), [this](const RecordedRequest &) {
        // Checked per request, so setProfile() can switch the record off and on while the server
        // runs.
        if (m_config.profile == CapabilityProfile::None)
            return HttpAnswer::json(R"({"code":404,"message":"not found"})", 404);
        return HttpAnswer::json(dump(capabilitiesJson()));
    });
    m_http.route("GET", QStringLiteral("/service/ping"), [this](const RecordedRequest &) {
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "pong";
        j["data"] = {{"sn", s(m_config.sn)}, {"deviceName", s(m_config.name)}, {"deviceModel", s(m_config.model)}};
        return HttpAnswer::json(dump(j));
    });
    m_playback = installPlaybackRoutes(*this);
    m_remote = installRemoteRoutes(*this);
    m_search = installSummaryRoutes(*this);
    // Library lists, mutations and covers.
    m_libraryState = installLibraryRoutes(*this);

    // Now-playing snapshot and pushed playback messages.
    std::shared_ptr<SimNowPlaying> installNowPlayingRoutes(DeviceSimulator &sim); // sim_now_playing_routes.h
    m_nowPlaying = installNowPlayingRoutes(*this);

    // Settings and audio routes.
    m_settings = installSettingsRoutes(*this);

    // Sound processing, lyrics, encyclopedia and scan folders.
    m_sound = installSoundRoutes(*this);
    m_lyrics = installLyricsRoutes(*this);
    // Keep the library group's handler before installScanRoutes() registers its own for the same
    // path; the library routes must therefore be installed first.
    const SimHttpServer::Handler libraryScanCommand = m_http.handler("POST", QStringLiteral("/scan/v2/command"));
    m_scan = installScanRoutes(*this);
    // One path carries folder scans and recently-played removal: the library group answers
    // "recent_played" and hands every other command to the scan group.
    m_libraryState->otherScanCommands = m_http.handler("POST", QStringLiteral("/scan/v2/command"));
    // Puts the library handler back in front, now that it holds the scan handler to pass commands
    // on to.
    m_http.route("POST", QStringLiteral("/scan/v2/command"), libraryScanCommand);

    // Storage, servers, CD, streaming apps and their device bridges.
    m_storage = installStorageRoutes(*this);
    m_bridges = installBridgeRoutes(*this);
    m_cdScript = installCdScriptRoutes(*this);

    // Legacy WebSocket-first device road.
    installLegacyRoutes(*this);

    // Connection manager: heartbeat, restart and standby scripting.
    m_dispatch = installDispatchRoutes(*this);
}

} // namespace devicesim
