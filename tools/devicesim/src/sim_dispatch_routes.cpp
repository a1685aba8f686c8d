/*
 * Answers the app's WebSocket command messages with a pushed confirmation and serves two music
 * routes with scripted replies. One SimDispatch is shared by the message handler, both routes and
 * the caller, who may change it between messages to steer the next answer. The handlers keep it
 * alive even if the caller drops the returned pointer.
 */
#include "sim_dispatch_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QTimer>

namespace devicesim {

namespace {

// The reply kind of each command message; the device names some replies differently.
QString replyKindFor(const std::string &type)
{
    // The names on the left come from the app, those on the right go back to it: "add_music_list"
    // is confirmed as "songAdd". An empty result means that the message gets no confirmation.
    if (type == "collectSong")
        return QStringLiteral("collectSong");
    if (type == "addalbum")
        return QStringLiteral("addalbum");
    if (type == "Collecting_artists")
        return QStringLiteral("collectArtist");
    if (type == "add_music_list")
        return QStringLiteral("songAdd");
    if (type == "streaming_media_app")
        return QStringLiteral("streamingMedia");
    return QString();
}

} // namespace

// For "collectSong" and success, Json gives {"type":"collectSong","status":"success"} and the
// other styles give "collectSong success". With "addalbum" even Json gives "addalbum success".
QString confirmationMessage(const QString &kind, bool success, SimDispatch::Style style)
{
    const QString status = success ? QStringLiteral("success") : QStringLiteral("fail");
    // Albums and app launches are only ever confirmed as text by the firmware.
    if (style == SimDispatch::Style::Json && kind != QLatin1String("addalbum") && kind != QLatin1String("streamingMedia")) {
        nlohmann::ordered_json j;
        j["type"] = kind.toStdString();
        j["status"] = status.toStdString();
        return QString::fromStdString(j.dump());
    }
    return kind + u' ' + status;
}

std::shared_ptr<SimDispatch> installDispatchRoutes(DeviceSimulator &sim)
{
    auto state = std::make_shared<SimDispatch>();
    DeviceSimulator *device = &sim;
    QObject::connect(&sim, &DeviceSimulator::webSocketMessage, &sim, [device, state](const QString &text) {
        const nlohmann::ordered_json message = parseJsonOrDiscarded(text.toStdString());
        if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
            return;
        const QString kind = replyKindFor(message["type"].get<std::string>());
        if (kind.isEmpty() || state->manual || state->style == SimDispatch::Style::Silent)
            return;
        const bool launch = kind == QLatin1String("streamingMedia");
        if (launch && state->launch == SimDispatch::Launch::Silent)
            return;
        // A launch succeeds only if launch is Confirm and succeed is set; the other kinds look at
        // succeed alone.
        const bool success = launch ? state->launch == SimDispatch::Launch::Confirm && state->succeed : state->succeed;
        // Built now rather than in the timer, so a change to the state within the 5 ms does not
        // alter this reply.
        const QString reply = confirmationMessage(kind, success, state->style);
        // The firmware answers after it has applied the change, a moment later.
        QTimer::singleShot(5, device, [device, reply] { device->broadcast(reply); });
    });
    sim.route("POST", QStringLiteral("/music/external_favorite"), [state](const RecordedRequest &r) {
        state->externalFavoriteBodies.append(QString::fromUtf8(r.body));
        return HttpAnswer::json(QByteArray::fromStdString(state->externalFavoriteReply.dump()));
    });
    sim.route("GET", QStringLiteral("/music/list/add/local"), [state](const RecordedRequest &) {
        // Sent as plain text because the scripted body need not be JSON.
        HttpAnswer answer = HttpAnswer::json(state->queueAddReply);
        answer.contentType = "text/plain";
        return answer;
    });
    return state;
}

} // namespace devicesim
