#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// How the player answers the command messages that the app sends over the WebSocket:
// favourites, queue appends and app launches are confirmed by a pushed message of their own,
// as plain text ("collectSong success") or as JSON ({"type":"collectSong","status":"success"}).
struct SimDispatch {
    enum class Style { Silent, Text, Json };
    Style style = Style::Text;
    bool succeed = true;
    // Confirmations are pushed by the test itself (to interleave them) when set.
    bool manual = false;
    // App launches sent over the WebSocket: confirmed ("streamingMedia success"), refused
    // ("streamingMedia fail"), or never answered.
    enum class Launch { Confirm, Refuse, Silent };
    Launch launch = Launch::Confirm;

    // The reply of POST /music/external_favorite and the bodies it received.
    nlohmann::ordered_json externalFavoriteReply = {{"code", 1}, {"success", true}};
    QStringList externalFavoriteBodies;

    // The body of GET /music/list/add/local (a queue append): firmware answers a bare "true",
    // a JSON envelope, or anything else for a refusal.
    QByteArray queueAddReply = "true";
};

// The confirmation text of one reply kind ("collectSong", "addalbum", "collectArtist",
// "songAdd", "streamingMedia") in the chosen style.
QString confirmationMessage(const QString &kind, bool success, SimDispatch::Style style);

std::shared_ptr<SimDispatch> installDispatchRoutes(DeviceSimulator &sim);

} // namespace devicesim
