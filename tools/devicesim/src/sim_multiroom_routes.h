#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// The player's room-link service: the peers it knows, the group it leads and the session's
// volumes. GET /multiroom/state and POST /multiroom/members, /stop, /refresh, /peer-volume and
// /volume answer with the state; a change takes effect applyDelayMs after its request (the
// reply shows the state before it), as a player that links its peers in the background does.
struct SimMultiRoom {
    struct Peer {
        QString deviceId;
        QString name;
        QString host;
        int port = 5000;
        int protocolVersion = 6;
        bool ready = true;
        QString lastError;
        // -1: the peer does not report its volume.
        int volumePercent = 50;
        bool selected = false;
        // The peer's own simulator, when one runs in this process: it follows the group as a member.
        QPointer<DeviceSimulator> simulator;
    };
    // How a reply is shaped, for the reader's variants.
    enum class Shape {
        object,        // {"code":200,"message":"success","data":{...}}
        dataAsText,    // data is the JSON text of the state object
        codeAsText,    // code is the text "200"
        bodyAsText,    // the whole reply is a JSON text holding the object's JSON
        nonObjectData, // data is an array
    };

    bool available = true;
    bool featureEnabled = true;
    int role = 0;
    QString activeSessionId;
    QString leaderName;
    QString currentTrackTitle;
    int groupVolumePercent = 67;
    qint64 controlActions = 1 | (qint64(1) << 40);
    QList<Peer> peers;
    // The player lists itself among its peers, as real firmware does; the app must not offer it.
    bool listSelf = true;
    int applyDelayMs = 0;
    Shape shape = Shape::object;
    // A refusal per path ("/multiroom/members"): code 0 with this message.
    QHash<QString, QString> refusals;
    int sessionCounter = 0;

    Peer *peer(const QString &deviceId);
    // The state object as the player sends it in data.
    nlohmann::ordered_json stateJson(const DeviceSimulator &self) const;
    // Applies a member set now: selected peers join, the session starts or ends.
    void applyMembers(const DeviceSimulator &self, const QStringList &ids);
};

// Installs the routes once and returns the player's room-link state (the same object afterwards).
SimMultiRoom &multiRoom(DeviceSimulator &sim);

} // namespace devicesim
