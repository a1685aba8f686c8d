#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

// The WebRTC stack as the remote-screen session sees it. Every listener call and every completion
// is delivered on the thread that created the peer connection (the GUI thread), by queued calls:
// the stack's own threads never touch application objects. A completion or listener call never
// comes after its object is destroyed.

enum class RtcSignalingState { Stable, HaveLocalOffer, HaveRemoteOffer, HaveLocalPrAnswer, HaveRemotePrAnswer, Closed };
enum class RtcIceConnectionState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };
enum class RtcPeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class RtcDataChannelState { Connecting, Open, Closing, Closed };

inline const char *rtcStateName(RtcSignalingState s)
{
    switch (s) {
    case RtcSignalingState::Stable: return "stable";
    case RtcSignalingState::HaveLocalOffer: return "have-local-offer";
    case RtcSignalingState::HaveRemoteOffer: return "have-remote-offer";
    case RtcSignalingState::HaveLocalPrAnswer: return "have-local-pranswer";
    case RtcSignalingState::HaveRemotePrAnswer: return "have-remote-pranswer";
    case RtcSignalingState::Closed: return "closed";
    }
    return "unknown";
}
inline const char *rtcStateName(RtcIceConnectionState s)
{
    switch (s) {
    case RtcIceConnectionState::New: return "new";
    case RtcIceConnectionState::Checking: return "checking";
    case RtcIceConnectionState::Connected: return "connected";
    case RtcIceConnectionState::Completed: return "completed";
    case RtcIceConnectionState::Failed: return "failed";
    case RtcIceConnectionState::Disconnected: return "disconnected";
    case RtcIceConnectionState::Closed: return "closed";
    }
    return "unknown";
}
inline const char *rtcStateName(RtcPeerConnectionState s)
{
    switch (s) {
    case RtcPeerConnectionState::New: return "new";
    case RtcPeerConnectionState::Connecting: return "connecting";
    case RtcPeerConnectionState::Connected: return "connected";
    case RtcPeerConnectionState::Disconnected: return "disconnected";
    case RtcPeerConnectionState::Failed: return "failed";
    case RtcPeerConnectionState::Closed: return "closed";
    }
    return "unknown";
}
inline const char *rtcStateName(RtcDataChannelState s)
{
    switch (s) {
    case RtcDataChannelState::Connecting: return "connecting";
    case RtcDataChannelState::Open: return "open";
    case RtcDataChannelState::Closing: return "closing";
    case RtcDataChannelState::Closed: return "closed";
    }
    return "unknown";
}

struct RtcIceCandidate {
    std::optional<QString> candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

struct RtcSessionDescription {
    QString sdp;
    QString type; // "offer" or "answer"
};

// One statistics report: the id, the type ("inbound-rtp", "track", ...) and its values by their
// camel-case names.
struct RtcStatsReport {
    QString id;
    QString type;
    QVariantMap values;
};

struct RtcDataChannelInit {
    bool ordered = true;
    int maxRetransmits = -1;
    int maxRetransmitTime = -1;
    QString protocol;
    bool negotiated = false;
    int id = -1;
};

struct RtcVideoTrackSettings {
    int width = 0;
    int height = 0;
    double frameRate = 0;
    QString label;
};

// The decoded pictures of one video track: the latest frame wins, older ones are dropped
// unread. The frame listener is coalesced: one call stands for every frame that arrived until
// the next `latestFrame`. A view calls `reportFramePainted` after each paint; those reports feed
// the track's rendered-frame statistics.
class RtcVideoFrameSource {
public:
    struct Listener {
        std::function<void()> frameAvailable;
        std::function<void(QSize size, int rotation)> frameSizeChanged;
    };
    virtual ~RtcVideoFrameSource() = default;
    virtual QImage latestFrame() = 0;
    virtual QSize frameSize() const = 0;
    virtual int rotation() const = 0; // degrees clockwise: 0, 90, 180 or 270
    virtual void reportFramePainted() = 0;
    // One listener at a time; an empty one detaches.
    virtual void setListener(Listener listener) = 0;
};

class RtcMediaStreamTrack {
public:
    virtual ~RtcMediaStreamTrack() = default;
    virtual QString id() const = 0;
    virtual QString kind() const = 0; // "video" or "audio"
    virtual RtcVideoTrackSettings settings() const = 0;
    // The frames of a video track; nullptr for other kinds.
    virtual RtcVideoFrameSource *frameSource() = 0;
};

class RtcMediaStream {
public:
    virtual ~RtcMediaStream() = default;
    virtual QString id() const = 0;
    virtual QList<std::shared_ptr<RtcMediaStreamTrack>> videoTracks() const = 0;
};

class RtcDataChannel {
public:
    struct Listener {
        std::function<void(RtcDataChannelState state)> stateChanged;
        std::function<void(const QByteArray &data, bool isBinary)> messageReceived;
    };
    virtual ~RtcDataChannel() = default;
    virtual QString label() const = 0;
    virtual std::optional<RtcDataChannelState> state() const = 0;
    // Hands one text message to the channel without waiting for its delivery; false with an
    // error text when the channel refuses it.
    virtual bool sendText(const QString &text, QString *error = nullptr) = 0;
    virtual void close() = 0;
    virtual void setListener(Listener listener) = 0;
};

class RtcRtpReceiver {
public:
    virtual ~RtcRtpReceiver() = default;
    virtual QString trackKind() const = 0;
    virtual std::shared_ptr<RtcMediaStreamTrack> track() const = 0;
};

class RtcPeerConnection {
public:
    using Done = std::function<void(const QString &error)>; // an empty error is success
    using StatsDone = std::function<void(const QList<RtcStatsReport> &reports, const QString &error)>;
    struct Listener {
        std::function<void(RtcSignalingState)> signalingStateChanged;
        std::function<void(RtcIceConnectionState)> iceConnectionStateChanged;
        std::function<void(RtcPeerConnectionState)> connectionStateChanged;
        std::function<void(const RtcIceCandidate &)> iceCandidate;
        std::function<void(std::shared_ptr<RtcDataChannel>)> dataChannel;
        std::function<void(std::shared_ptr<RtcMediaStreamTrack>, QList<std::shared_ptr<RtcMediaStream>>)> track;
    };

    virtual ~RtcPeerConnection() = default;

    virtual void setListener(Listener listener) = 0;
    virtual void setRemoteDescription(const RtcSessionDescription &description, Done done) = 0;
    virtual void setLocalDescription(const RtcSessionDescription &description, Done done) = 0;
    virtual void createAnswer(const QVariantMap &constraints,
        std::function<void(const RtcSessionDescription &answer, const QString &error)> done) = 0;
    virtual void addIceCandidate(const RtcIceCandidate &candidate, Done done) = 0;
    // nullptr with an error text on failure.
    virtual std::shared_ptr<RtcDataChannel> createDataChannel(const QString &label, const RtcDataChannelInit &init,
        QString *error) = 0;
    virtual QList<std::shared_ptr<RtcRtpReceiver>> receivers() const = 0;
    virtual void getStats(StatsDone done) = 0;
    virtual void getReceiverStats(const std::shared_ptr<RtcRtpReceiver> &receiver, StatsDone done) = 0;
    virtual void close() = 0;

    virtual std::optional<RtcSignalingState> signalingState() const = 0;
    virtual std::optional<RtcIceConnectionState> iceConnectionState() const = 0;
    virtual std::optional<RtcPeerConnectionState> connectionState() const = 0;
};

class WebRtcPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::WebRtc; }

    // Initialises the stack's run time; a second call does nothing. False with an error text
    // when the stack cannot run here.
    virtual bool initializeRuntime(QString *error)
    {
        if (error)
            *error = QStringLiteral("WebRTC is not available on this platform");
        return false;
    }

    // Creates a peer connection from the configuration map (`iceServers`, `bundlePolicy`,
    // `rtcpMuxPolicy`, `enableDscp`, `tcpCandidatePolicy`, `continualGatheringPolicy`,
    // `sdpSemantics`, and `localAddresses`: the only addresses ICE gathers on, when given).
    virtual std::shared_ptr<RtcPeerConnection> createPeerConnection(const QVariantMap &configuration, QString *error)
    {
        Q_UNUSED(configuration);
        if (error)
            *error = QStringLiteral("WebRTC is not available on this platform");
        return {};
    }

    // The two slow steps above without holding up the calling thread: a stack may start its run
    // time (its plug-in registry, its libraries) and build a connection on a thread of its own.
    // `done` comes on the thread of `context` (not at all once `context` is gone), and the
    // connection it hands over delivers to that thread. These versions run the steps in place.
    virtual void initializeRuntimeAsync(QObject *context, std::function<void(bool ok, const QString &error)> done)
    {
        Q_UNUSED(context);
        QString error;
        const bool ok = initializeRuntime(&error);
        done(ok, error);
    }
    virtual void createPeerConnectionAsync(const QVariantMap &configuration, QObject *context,
        std::function<void(std::shared_ptr<RtcPeerConnection> connection, const QString &error)> done)
    {
        Q_UNUSED(context);
        QString error;
        auto connection = createPeerConnection(configuration, &error);
        done(std::move(connection), error);
    }

    // The receiver's video codecs as MIME types ("video/H264", ...); false with an error text
    // when the stack cannot say.
    virtual bool receiverVideoCodecs(QStringList *mimeTypes, QString *error)
    {
        Q_UNUSED(mimeTypes);
        if (error)
            *error = QStringLiteral("WebRTC is not available on this platform");
        return false;
    }
};
