#pragma once

#include "core/platform/rtc_data_channel.h"
#include "core/platform/rtc_ice_candidate.h"
#include "core/platform/rtc_media_stream.h"
#include "core/platform/rtc_media_stream_track.h"
#include "core/platform/rtc_rtp_receiver.h"
#include "core/platform/rtc_session_description.h"
#include "core/platform/rtc_states.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The WebRTC stack as the remote-screen session sees it. Every listener call and every completion
// is delivered on the thread that created the peer connection (the GUI thread), by queued calls:
// the stack's own threads never touch application objects. A completion or listener call never
// comes after its object is destroyed.

// One statistics report: the id, the type ("inbound-rtp", "track", ...) and its values by their
// camel-case names.
struct RtcStatsReport {
    QString id;
    QString type;
    QVariantMap values;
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
