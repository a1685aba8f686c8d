#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace devicesim {

class DeviceSimulator;

// The player's own screen as the app drives it: keys, display page, standby, the text-input
// requests of its input fields, and the switch that routes its input method to the app.
struct SimRemote {
    QStringList keys;          // "direction:up", "system:back", in order of arrival
    QString display = QStringLiteral("player");
    bool standby = false;
    bool interceptInput = false;
    // Keys that came as WebSocket frames (the app's fallback after an HTTP failure), in order.
    QStringList webSocketKeys;
    // A standby request takes the player off the network right after it answers.
    bool goOfflineOnShutdown = false;
    // The standby request is refused (the player answers code 0).
    bool refuseShutdown = false;
    // Text-input requests by id; a poll hands out those after the client's cursor.
    struct InputRequest {
        QString requestId;
        QString fieldToken;
        int fieldRevision = 1;
        QString currentText;
        QString claimedBy;
        QString submittedText;
        bool closed = false;
        qint64 cursor = 0;
        // What the field reports; without a selection the cursor sits at the end of the text.
        std::optional<qint64> selectionStart;
        std::optional<qint64> selectionEnd;
        bool multiline = false;
        // The device withdraws the request at this time (milliseconds since the epoch).
        std::optional<qint64> expiresAtMs;
    };
    QList<InputRequest> inputs;
    qint64 nextCursor = 1;
    // Registered controllers only; the poll of an unknown client is refused as the device does.
    bool requireConnection = false;

    InputRequest &addInputRequest(const QString &requestId, const QString &currentText = QString());

    // Scripts of the text-input requests.
    // A request as its field reports it: text, selection (as given, even out of range) and kind.
    InputRequest &addScriptedInputRequest(const QString &requestId, const QString &currentText, qint64 selectionStart,
                                          qint64 selectionEnd, bool multiline = false);
    // The device withdraws a request: the next poll past it hands out "remote_input_close".
    bool closeInputRequest(const QString &requestId);
    // Refuse every claim (another controller has it) or every submit (the field changed).
    bool refuseClaims = false;
    bool refuseSubmits = false;
    // Withdraws the requests whose time has passed; the poll runs it first.
    void expireInputRequests(qint64 nowMs);
};

std::shared_ptr<SimRemote> installRemoteRoutes(DeviceSimulator &sim);

} // namespace devicesim
