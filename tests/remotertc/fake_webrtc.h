/*
 * Replaces the WebRTC stack with objects that negotiate nothing and carry no media. Plugin creates
 * each Connection and keeps it, and a Connection likewise keeps the channels it creates, so a test
 * can reach the very objects the code under test was given. Calls from that code are recorded in
 * public fields, and their results come from other fields the test sets beforehand. In the other
 * direction, the test-side methods update the stored state and then call the registered listener
 * directly, before they return.
 */
#pragma once

#include <QtGui/QImage>

#include "core/platform/rtc_data_channel.h"
#include "core/platform/rtc_ice_candidate.h"
#include "core/platform/rtc_media_stream.h"
#include "core/platform/rtc_media_stream_track.h"
#include "core/platform/rtc_peer_connection.h"
#include "core/platform/rtc_rtp_receiver.h"
#include "core/platform/rtc_session_description.h"
#include "core/platform/rtc_states.h"
#include "core/platform/rtc_video_frame_source.h"
#include "core/platform/webrtc_plugin.h"

#include <QtCore/QTimer>

// A scripted WebRTC stack: completions come from the event loop; the test reads what was asked
// and drives the callbacks itself.
namespace fakertc {

// Runs fn only after control is back in the event loop, so a completion never fires inside the
// call that asked for it. The timer is tied to no object and fires even if the fake is gone by
// then, so callbacks must capture values, never this.
inline void later(std::function<void()> fn)
{
    QTimer::singleShot(0, std::move(fn));
}

class Channel final : public RtcDataChannel {
public:
    // Starts as Connecting, so sendText fails until the test calls setState with Open.
    explicit Channel(QString label, RtcDataChannelState state = RtcDataChannelState::Connecting)
        : m_label(std::move(label)), m_state(state) {}
    QString label() const override { return m_label; }
    std::optional<RtcDataChannelState> state() const override { return m_state; }
    // A refused text is not recorded, so sent holds only what was accepted while the channel was
    // open.
    bool sendText(const QString &text, QString *error) override
    {
        if (m_state != RtcDataChannelState::Open) {
            if (error)
                *error = QStringLiteral("not open");
            return false;
        }
        sent.append(text);
        return true;
    }
    // Changes the state without telling the listener; a test that wants the callback calls
    // setState with Closed.
    void close() override
    {
        closed = true;
        m_state = RtcDataChannelState::Closed;
    }
    void setListener(Listener listener) override { m_listener = std::move(listener); }

    // The state is stored first, so a listener that reads state() inside the callback sees the new
    // value.
    void setState(RtcDataChannelState state)
    {
        m_state = state;
        if (m_listener.stateChanged)
            m_listener.stateChanged(state);
    }
    // Delivers in any state, including before the channel is open.
    void receive(const QByteArray &data, bool binary = false)
    {
        if (m_listener.messageReceived)
            m_listener.messageReceived(data, binary);
    }

    QStringList sent;
    bool closed = false;

private:
    QString m_label;
    RtcDataChannelState m_state;
    Listener m_listener;
};

// Pictures handed to the view by the test: the latest one wins.
class Frames final : public RtcVideoFrameSource {
public:
    // A null image until the first deliver(); reading does not consume the frame.
    QImage latestFrame() override { return m_frame; }
    QSize frameSize() const override { return m_frame.size(); }
    int rotation() const override { return m_rotation; }
    void reportFramePainted() override { ++painted; }
    void setListener(Listener listener) override { m_listener = std::move(listener); }
    // Frame and rotation are stored before either callback, and a size change is announced before
    // the frame, so the view can lay itself out first.
    void deliver(const QImage &frame, int rotation = 0)
    {
        // Must be worked out before the old values are overwritten. A rotation alone counts:
        // 640x480 at 0 followed by 640x480 at 90 reports a change.
        const bool resized = frame.size() != m_frame.size() || rotation != m_rotation;
        m_frame = frame;
        m_rotation = rotation;
        if (resized && m_listener.frameSizeChanged)
            m_listener.frameSizeChanged(frame.size(), rotation);
        if (m_listener.frameAvailable)
            m_listener.frameAvailable();
    }
    // Counts paints reported by the view, not frames delivered.
    int painted = 0;

private:
    QImage m_frame;
    int m_rotation = 0;
    Listener m_listener;
};

class Track final : public RtcMediaStreamTrack {
public:
    QString id() const override { return QStringLiteral("video0"); }
    QString kind() const override { return QStringLiteral("video"); }
    // Width and height follow the latest delivered frame and are 0 before the first one.
    RtcVideoTrackSettings settings() const override { return {frames.frameSize().width(), frames.frameSize().height(), 30, QStringLiteral("video0")}; }
    // Points into this track, so it is valid only as long as the track lives.
    RtcVideoFrameSource *frameSource() override { return &frames; }
    Frames frames;
};

class Stream final : public RtcMediaStream {
public:
    Stream() : m_track(std::make_shared<Track>()) {}
    QString id() const override { return QStringLiteral("s0"); }
    QList<std::shared_ptr<RtcMediaStreamTrack>> videoTracks() const override { return {m_track}; }
    // Kept as the concrete type so a test can deliver pictures through its frames.
    std::shared_ptr<Track> m_track;
};

class Receiver final : public RtcRtpReceiver {
public:
    QString trackKind() const override { return QStringLiteral("video"); }
    // Gives a null track, so only the track kind can be read from this receiver.
    std::shared_ptr<RtcMediaStreamTrack> track() const override { return {}; }
};

class Connection final : public RtcPeerConnection {
public:
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void setRemoteDescription(const RtcSessionDescription &d, Done done) override
    {
        // Recorded before the outcome is decided, so rejected descriptions are in the list too.
        remoteDescriptions.append(d.sdp);
        // Counts down once per rejection: with rejectRemote at 2, the first two calls fail and the
        // third succeeds.
        const QString error = rejectRemote > 0 ? (--rejectRemote, QStringLiteral("rejected")) : QString();
        later([done, error] { done(error); });
    }
    void setLocalDescription(const RtcSessionDescription &d, Done done) override
    {
        // Keeps only the latest description, unlike the list of remote ones.
        localDescription = d.sdp;
        later([done] { done(QString()); });
    }
    void createAnswer(const QVariantMap &c, std::function<void(const RtcSessionDescription &, const QString &)> done) override
    {
        constraints = c;
        // Copied now, so changing answerSdp before the callback runs affects only later answers.
        const QString sdp = answerSdp;
        later([done, sdp] { done({sdp, QStringLiteral("answer")}, QString()); });
    }
    void addIceCandidate(const RtcIceCandidate &c, Done done) override
    {
        // A candidate without a value is stored as an empty string, which keeps one entry per
        // call.
        addedCandidates.append(c.candidate.value_or(QString()));
        later([done] { done(QString()); });
    }
    std::shared_ptr<RtcDataChannel> createDataChannel(const QString &label, const RtcDataChannelInit &init, QString *) override
    {
        channelInit = init;
        // The caller and the created list share the channel, so the test can open it or send
        // messages through it.
        auto channel = std::make_shared<Channel>(label);
        created.append(channel);
        return channel;
    }
    QList<std::shared_ptr<RtcRtpReceiver>> receivers() const override { return receiverList; }
    void getStats(StatsDone done) override
    {
        // Both kinds of stats read answer from nextStats; the separate counters show which one was
        // used.
        ++connectionStatsReads;
        const auto reports = nextStats;
        later([done, reports] { done(reports, QString()); });
    }
    void getReceiverStats(const std::shared_ptr<RtcRtpReceiver> &, StatsDone done) override
    {
        ++receiverStatsReads;
        const auto reports = nextStats;
        later([done, reports] { done(reports, QString()); });
    }
    // Sets only the flag: the states stay as they were and no listener is called.
    void close() override { closed = true; }
    std::optional<RtcSignalingState> signalingState() const override { return signaling; }
    std::optional<RtcIceConnectionState> iceConnectionState() const override { return ice; }
    std::optional<RtcPeerConnectionState> connectionState() const override { return peer; }

    // Test side.
    void emitCandidate(const QString &line)
    {
        if (listener_.iceCandidate)
            listener_.iceCandidate({line, QStringLiteral("0"), 0});
    }
    // Both states are stored before the first callback, so a listener never sees one new and one
    // old value. Callbacks fire even when nothing changed, ICE first.
    void setStates(RtcPeerConnectionState p, RtcIceConnectionState i)
    {
        peer = p;
        ice = i;
        if (listener_.iceConnectionStateChanged)
            listener_.iceConnectionStateChanged(i);
        if (listener_.connectionStateChanged)
            listener_.connectionStateChanged(p);
    }
    // The channel comes from the test and is not added to created.
    void openRemoteChannel(const std::shared_ptr<Channel> &channel)
    {
        if (listener_.dataChannel)
            listener_.dataChannel(channel);
    }
    std::shared_ptr<Stream> lastStream;
    void addVideoTrack()
    {
        auto stream = std::make_shared<Stream>();
        // Set before the callback, so the stream can already be reached while the listener runs;
        // each call replaces the previous one.
        lastStream = stream;
        if (listener_.track)
            listener_.track(stream->m_track, {stream});
    }

    Listener listener_;
    QStringList remoteDescriptions;
    QString localDescription;
    // The default answer offers H264 video as payload type 96; a test can assign another before
    // the answer is requested.
    QString answerSdp = QStringLiteral("v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 H264/90000\r\n");
    QVariantMap constraints;
    QStringList addedCandidates;
    RtcDataChannelInit channelInit;
    QList<std::shared_ptr<Channel>> created;
    QList<std::shared_ptr<RtcRtpReceiver>> receiverList;
    QList<RtcStatsReport> nextStats;
    int rejectRemote = 0;
    int connectionStatsReads = 0;
    int receiverStatsReads = 0;
    bool closed = false;
    RtcSignalingState signaling = RtcSignalingState::Stable;
    RtcIceConnectionState ice = RtcIceConnectionState::New;
    RtcPeerConnectionState peer = RtcPeerConnectionState::New;
};

class Plugin final : public WebRtcPlugin {
public:
    bool isAvailable() const override { return true; }
    bool initializeRuntime(QString *) override
    {
        ++runtimeInits;
        return true;
    }
    std::shared_ptr<RtcPeerConnection> createPeerConnection(const QVariantMap &configuration, QString *error) override
    {
        // Recorded even when the connection is then refused.
        lastConfiguration = configuration;
        if (refusePeerConnection) {
            *error = QStringLiteral("no peer connection");
            return {};
        }
        auto c = std::make_shared<Connection>();
        // Shared ownership keeps a connection available for inspection after the code under test
        // has released it.
        connections.append(c);
        return c;
    }
    // On failure only the error is written and the caller's codec list stays as it was.
    bool receiverVideoCodecs(QStringList *mimeTypes, QString *error) override
    {
        if (probeFails) {
            *error = QStringLiteral("probe failed");
            return false;
        }
        *mimeTypes = codecs;
        return true;
    }

    QList<std::shared_ptr<Connection>> connections;
    QVariantMap lastConfiguration;
    QStringList codecs{QStringLiteral("video/H264"), QStringLiteral("video/H265")};
    bool probeFails = false;
    bool refusePeerConnection = false;
    int runtimeInits = 0;
};

} // namespace fakertc
