#pragma once

#include "sim_http_server.h"
#include "sim_library.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>
#include <QtWebSockets/QWebSocketProtocol>

#include <nlohmann/json.hpp>

#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace devicesim {

struct SimPlayback;
struct SimRemote;
struct SimSearch;

// State: library lists and covers
struct SimLibraryState;

// State: now-playing snapshot
struct SimNowPlaying;

// State: settings
struct SimSettings;
std::shared_ptr<SimSettings> installSettingsRoutes(class DeviceSimulator &sim);

// State: sound, lyrics, encyclopedia and scan
struct SimSound;
struct SimLyrics;
struct SimScan;

// State: storage and streaming apps
class DeviceSimulator;
struct SimStorage;
struct SimBridges;
std::shared_ptr<SimStorage> installStorageRoutes(DeviceSimulator &sim);
std::shared_ptr<SimBridges> installBridgeRoutes(DeviceSimulator &sim);
struct SimCdScript;
std::shared_ptr<SimCdScript> installCdScriptRoutes(DeviceSimulator &sim);

// State: legacy road

// State: connection manager
struct SimDispatch;

// Which capability record the player serves on /service/capabilities.
enum class CapabilityProfile {
    None,    // an old service: 404
    Legacy,  // a record without protocol version 2 or feature flags
    V2,      // protocol version 2 with the chosen feature flags
};

struct SimConfig {
    QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1"));
    quint16 httpPort = 5000;
    quint16 webSocketPort = 5100;
    QString name = QStringLiteral("Velmora Player");
    QString model = QStringLiteral("VX-100");
    QString sn = QStringLiteral("VLM0000001");
    QString serviceVersion = QStringLiteral("2.3.0");
    CapabilityProfile profile = CapabilityProfile::V2;
    QStringList features;  // flags set to true in the V2 profile
    int songs = 0;
};

// Plays one networked player: the HTTP API on port 5000 and the WebSocket on 5100 of one address.
// Later features add their endpoints through route() and their state beside the library.
class DeviceSimulator : public QObject {
    Q_OBJECT
public:
    explicit DeviceSimulator(SimConfig config = SimConfig(), QObject *parent = nullptr);
    ~DeviceSimulator() override;

    bool start(QString *error = nullptr);
    void stop();

    const SimConfig &config() const { return m_config; }
    void setProfile(CapabilityProfile profile) { m_config.profile = profile; }
    void setFeatures(const QStringList &features) { m_config.features = features; }
    // A flag with a value of its own ("1", 0, "true"), as some firmware sends them.
    void setFeatureValue(const QString &name, const nlohmann::ordered_json &value);
    void setIdentity(const QString &name, const QString &model, const QString &sn);

    SimHttpServer &http() { return m_http; }
    SimLibrary &library() { return m_library; }
    SimPlayback &playback() { return *m_playback; }
    SimRemote &remote() { return *m_remote; }
    SimSearch &search() { return *m_search; }
    // Accessors: library lists and covers
    SimLibraryState &libraryState() { return *m_libraryState; }

    // Accessors: now-playing snapshot
    SimNowPlaying &nowPlaying() { return *m_nowPlaying; }

    // Accessors: settings
    SimSettings &settings() { return *m_settings; }

    // Accessors: sound, lyrics, encyclopedia and scan
    SimSound &sound() { return *m_sound; }
    SimLyrics &lyrics() { return *m_lyrics; }
    SimScan &scan() { return *m_scan; }

    // Accessors: storage and streaming apps
    SimStorage &storage() { return *m_storage; }
    SimBridges &bridges() { return *m_bridges; }
    SimCdScript &cdScript() { return *m_cdScript; }

    // Accessors: legacy road
    // Ends every open WebSocket session from the player's side; HTTP and the listener stay up.
    void closeWebSocketSessions(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    // GET /device/restartApp requests answered (a restart drops the WebSocket sessions).
    int restartAppRequests() const { return m_restartAppRequests; }

    // Ends the open sessions and refuses new connections for `ms` (nothing listens), then accepts again,
    // as a player whose app restarts.
    void refuseWebSocketFor(int ms);
    // Accessors: connection manager
    SimDispatch &dispatch() { return *m_dispatch; }
    QString baseUrl() const;

    // Registered controllers: the ip keys of /service/connection not yet disconnected.
    QSet<QString> connectedClients() const { return m_clients; }

    // The WebSocket side: open sessions and what the app sent on them.
    int webSocketClients() const { return int(m_sockets.size()); }
    QStringList webSocketMessages() const { return m_wsMessages; }
    void broadcast(const QString &text);

    // Shorthands over the HTTP server.
    void route(const QByteArray &method, const QString &path, SimHttpServer::Handler handler) { m_http.route(method, path, std::move(handler)); }
    void setFault(const QString &path, const Fault &fault) { m_http.setFault(path, fault); }
    QList<RecordedRequest> requests(const QString &path = QString()) const;

    nlohmann::ordered_json capabilitiesJson() const;

Q_SIGNALS:
    void webSocketMessage(const QString &text);
    // A client opened the WebSocket (the player then tells it what plays).
    void webSocketClientConnected();

private:
    void installRoutes();
    HttpAnswer connection(const RecordedRequest &request);
    HttpAnswer disconnect(const RecordedRequest &request);

    SimConfig m_config;
    SimHttpServer m_http;
    SimLibrary m_library;
    std::shared_ptr<SimPlayback> m_playback;
    std::shared_ptr<SimRemote> m_remote;
    std::shared_ptr<SimSearch> m_search;
    // Members: library lists and covers
    std::shared_ptr<SimLibraryState> m_libraryState;

    // Members: now-playing snapshot
    std::shared_ptr<SimNowPlaying> m_nowPlaying;

    // Members: settings
    std::shared_ptr<SimSettings> m_settings;

    // Members: sound, lyrics, encyclopedia and scan
    std::shared_ptr<SimSound> m_sound;
    std::shared_ptr<SimLyrics> m_lyrics;
    std::shared_ptr<SimScan> m_scan;

    // Members: storage and streaming apps
    std::shared_ptr<SimStorage> m_storage;
    std::shared_ptr<SimBridges> m_bridges;
    std::shared_ptr<SimCdScript> m_cdScript;

    // Members: legacy road
    int m_restartAppRequests = 0;
    friend void installLegacyRoutes(DeviceSimulator &sim);

    // Members: connection manager
    std::shared_ptr<SimDispatch> m_dispatch;
    QWebSocketServer *m_wsServer = nullptr;
    QList<QWebSocket *> m_sockets;
    QStringList m_wsMessages;
    QSet<QString> m_clients;
    QMap<QString, nlohmann::ordered_json> m_featureValues;
    int m_wsRefusal = 0;
};

QString profileName(CapabilityProfile profile);
bool parseProfile(const QString &text, CapabilityProfile *profile);

} // namespace devicesim
