#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace devicesim {

class DeviceSimulator;

// The revisioned now-playing snapshot of the newer firmware, served while the capability record
// offers "httpNowPlayingV2"; other profiles answer 404 and keep only the older current-playing
// and progress replies. The revision counts changes of
// what plays within one service instance; a restarted service starts a new instance at 0.
struct SimNowPlaying {
    QString serviceInstanceId = QStringLiteral("svc-1");
    QString controlContextId = QStringLiteral("ctx-1");
    QString packageName = QStringLiteral("com.velmora.vlmplayer");
    qint64 revision = 0;
    // Served in place of the counted revision, one per reply: scripts replies that arrive out of order.
    QList<qint64> scriptedRevisions;
    // Replaces the whole next reply once (a malformed body, another code).
    std::optional<QByteArray> scriptedBody;
    int replies = 0;
    void restartService(const QString &instanceId);

    // Last state seen, to tell when the revision moves.
    QString lastSignature;

    // A track an app on the player plays (a Kugou HiFi preview clip, say), reported in place of
    // the library's; every client that opens the WebSocket is sent its track frame. A track with
    // a start time (wall clock) is a streaming app's song the player takes a moment to start, so
    // a row first shows preparing; until then the library's state is reported.
    struct AppTrack {
        qint64 startsAtMs = 0;
        QString packageName;
        QString mediaId;
        QString title;
        QString artist;
        QString album;
        qint64 durationMs = 0;
        qint64 positionMs = 0;
        bool playing = true;
        // Merged into the track frame (the preview's flag and window, the format).
        nlohmann::ordered_json frameFields = nlohmann::ordered_json::object();
    };
    std::optional<AppTrack> appTrack;
};

std::shared_ptr<SimNowPlaying> installNowPlayingRoutes(DeviceSimulator &sim);

// Pushed messages the player sends on its WebSocket, numbers as integers.
namespace pushes {
nlohmann::ordered_json playProgress(DeviceSimulator &sim);
nlohmann::ordered_json seekProgress(int percent);
nlohmann::ordered_json pausePlayback(bool isPlaying);
QString playModeLine(int mode);
QString kugouAuditionLine(const nlohmann::ordered_json &payload);
nlohmann::ordered_json kugouAudition(const nlohmann::ordered_json &payload, bool wrapInValue);
// The device player's track frame ("hirdPartyMusicTypeVLM") of the current library song.
nlohmann::ordered_json devicePlayerFrame(DeviceSimulator &sim);
// An app's track frame ("hirdPartyMusicType"); fields are merged over the type and app id.
nlohmann::ordered_json appTrackFrame(const QString &appId, const nlohmann::ordered_json &fields);
// The track frame of the scripted app track.
nlohmann::ordered_json appTrackFrame(const SimNowPlaying::AppTrack &track);
// The device player's frame for a Kugou HiFi song whose first play the player has not confirmed
// yet: the app shows it but keeps it paused until the player says it plays.
nlohmann::ordered_json kugouHifiPendingFrame(const QString &songId, const QString &title, const QString &artist,
                                             qint64 durationMs);
nlohmann::ordered_json appleMusicState(const QString &state, const QString &songId, const QString &requestId,
                                       qint64 positionMs, qint64 durationMs, const QString &title);
void send(DeviceSimulator &sim, const nlohmann::ordered_json &message);
} // namespace pushes

} // namespace devicesim
