/*
 * Runs a WebRTC receiving end on GStreamer's webrtcbin and shows it to the app through the Rtc
 * interfaces. A connection is built with one receive-only video transceiver; an incoming H.264 or
 * H.265 pad gets a depayload, parse, decode and convert branch whose pictures land in a FrameSlot
 * shared with the track. GStreamer calls back on its own threads, so results and events are posted
 * through a Marshal to the thread the connection lives on, where the listener and receivers are
 * used. The plugin methods at the end initialise GStreamer once, then build connections directly
 * or on a pool thread.
 */
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "plugins/webrtc/gst_webrtc_internal.h"

#include <QtCore/QDebug>
#include <QtCore/QThreadPool>

#include <gst/app/gstappsink.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>
#include <gst/webrtc/nice/nice.h>
#include <nice/agent.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace gstrtc {
namespace {

// Looks the element up in GStreamer's registry without making one, so GStreamer has to be
// initialised first.
bool hasFactory(const char *name)
{
    GstElementFactory *factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    // The lookup returns a reference of its own, which has to be given back.
    gst_object_unref(factory);
    return true;
}

// The order of the names is the order of preference. The result is one of the pointers passed in,
// or null when none is installed, so callers also use it as a yes or no.
const char *firstFactory(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (hasFactory(name))
            return name;
    return nullptr;
}

// The session and synthesiseFrameStats compare these strings, "inbound-rtp" above all, so a
// changed spelling would make the frame counters miss their report.
QString statsTypeName(int type)
{
    switch (type) {
    case GST_WEBRTC_STATS_CODEC: return QStringLiteral("codec");
    case GST_WEBRTC_STATS_INBOUND_RTP: return QStringLiteral("inbound-rtp");
    case GST_WEBRTC_STATS_OUTBOUND_RTP: return QStringLiteral("outbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP: return QStringLiteral("remote-inbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP: return QStringLiteral("remote-outbound-rtp");
    case GST_WEBRTC_STATS_CSRC: return QStringLiteral("csrc");
    case GST_WEBRTC_STATS_PEER_CONNECTION: return QStringLiteral("peer-connection");
    case GST_WEBRTC_STATS_DATA_CHANNEL: return QStringLiteral("data-channel");
    case GST_WEBRTC_STATS_STREAM: return QStringLiteral("stream");
    case GST_WEBRTC_STATS_TRANSPORT: return QStringLiteral("transport");
    case GST_WEBRTC_STATS_CANDIDATE_PAIR: return QStringLiteral("candidate-pair");
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE: return QStringLiteral("local-candidate");
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE: return QStringLiteral("remote-candidate");
    case GST_WEBRTC_STATS_CERTIFICATE: return QStringLiteral("certificate");
    default: return QStringLiteral("unknown");
    }
}

// webrtcbin names its statistics with hyphens ("packets-received"); the reports use camel case.
QString camelCase(const char *name)
{
    QString out;
    bool upper = false;
    // A hyphen is dropped and raises the character after it: "round-trip-time" becomes
    // "roundTripTime", while "jitter" comes out unchanged. A hyphen at the end adds nothing.
    for (const char *p = name; *p; ++p) {
        if (*p == '-') {
            upper = true;
            continue;
        }
        out += upper ? QChar::fromLatin1(*p).toUpper() : QChar::fromLatin1(*p);
        upper = false;
    }
    return out;
}

// Unsigned and 64-bit integers are all widened to qint64 so that readers meet one integer type for
// counters. A type not listed, such as a nested structure, gives an invalid QVariant, which
// convertStats takes as a sign to leave the field out.
QVariant toVariant(const GValue *value)
{
    if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
    if (G_VALUE_HOLDS_UINT(value)) return qint64(g_value_get_uint(value));
    if (G_VALUE_HOLDS_INT64(value)) return qint64(g_value_get_int64(value));
    if (G_VALUE_HOLDS_UINT64(value)) return qint64(g_value_get_uint64(value));
    if (G_VALUE_HOLDS_DOUBLE(value)) return g_value_get_double(value);
    if (G_VALUE_HOLDS_FLOAT(value)) return double(g_value_get_float(value));
    if (G_VALUE_HOLDS_BOOLEAN(value)) return bool(g_value_get_boolean(value));
    if (G_VALUE_HOLDS_STRING(value)) return QString::fromUtf8(g_value_get_string(value));
    return {};
}

// The reply is a structure whose fields are themselves structures, one per statistic. Each becomes
// a report; a null reply gives an empty list.
QList<RtcStatsReport> convertStats(const GstStructure *reply)
{
    QList<RtcStatsReport> reports;
    if (!reply)
        return reports;
    const int n = gst_structure_n_fields(reply);
    for (int i = 0; i < n; ++i) {
        const GValue *v = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
        // Fields that are not structures carry no statistic and are passed over.
        if (!GST_VALUE_HOLDS_STRUCTURE(v))
            continue;
        const GstStructure *s = gst_value_get_structure(v);
        RtcStatsReport report;
        GstWebRTCStatsType type{};
        if (gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
            report.type = statsTypeName(int(type));
        if (const gchar *id = gst_structure_get_string(s, "id"))
            report.id = QString::fromUtf8(id);
        const int m = gst_structure_n_fields(s);
        for (int j = 0; j < m; ++j) {
            const char *name = gst_structure_nth_field_name(s, j);
            // These two were already lifted into the report's own members, so they are kept out of
            // its value map.
            if (qstrcmp(name, "type") == 0 || qstrcmp(name, "id") == 0)
                continue;
            const QVariant value = toVariant(gst_structure_get_value(s, name));
            if (value.isValid())
                report.values.insert(camelCase(name), value);
        }
        reports.append(report);
    }
    return reports;
}

// Turns the text of GStreamer's image-orientation tag into degrees. A null tag, or a value other
// than the three below, counts as no rotation.
int orientationDegrees(const gchar *tag)
{
    const QByteArray t(tag ? tag : "");
    if (t == "rotate-90") return 90;
    if (t == "rotate-180") return 180;
    if (t == "rotate-270") return 270;
    return 0;
}

// Carries a std::function through the single gpointer that a GStreamer callback receives.
struct ReplyHook {
    std::function<void(GstPromise *)> onReply;
};

// A promise whose reply is handed to `fn` on the thread that fulfils it.
GstPromise *promiseWith(std::function<void(GstPromise *)> fn)
{
    // The hook belongs to the promise: the destroy callback deletes it when the promise's last
    // reference goes, so callers release their own reference and nothing else.
    auto *hook = new ReplyHook{std::move(fn)};
    return gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) { static_cast<ReplyHook *>(data)->onReply(promise); }, hook,
        [](gpointer data) { delete static_cast<ReplyHook *>(data); });
}

// Returns an empty string for success, and callers test for that with isEmpty. It is called from
// the promise's change function, when the promise is already settled, so the wait returns at once.
QString promiseError(GstPromise *promise)
{
    // An interrupted or expired promise ends up here, for instance when the operation is abandoned
    // before it is answered.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return QStringLiteral("the WebRTC stack did not answer");
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (reply && gst_structure_has_field(reply, "error")) {
        GError *error = nullptr;
        // This hands over a copy of the error, which is why it is cleared after its text has been
        // taken.
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        const QString text = QString::fromUtf8(error ? error->message : "unknown error");
        g_clear_error(&error);
        return text;
    }
    return {};
}

// Ties a track to the webrtcbin pad it came from. The pad is the key: readStats passes it to
// webrtcbin, and synthesiseFrameStats compares it to find the track whose counters belong in the
// report. The receiver holds its own reference, so the pad stays valid for as long as the app
// keeps the receiver.
class RtpReceiver final : public RtcRtpReceiver {
public:
    RtpReceiver(std::shared_ptr<VideoTrack> track, GstPad *pad) : m_track(std::move(track)), m_pad(GST_PAD(gst_object_ref(pad))) {}
    ~RtpReceiver() override { gst_object_unref(m_pad); }
    QString trackKind() const override { return QStringLiteral("video"); }
    std::shared_ptr<RtcMediaStreamTrack> track() const override { return m_track; }
    GstPad *pad() const { return m_pad; }
    VideoTrack *videoTrack() const { return m_track.get(); }

private:
    std::shared_ptr<VideoTrack> m_track;
    GstPad *m_pad;
};

// Owns the pipeline and translates between webrtcbin's signals and promises and the app's
// callbacks. It is a QObject so that it has a thread: m_listener, m_receivers and m_trackCounter
// are used there, and GStreamer's threads reach them by posting. m_remoteMids is the exception and
// has a mutex.
class PeerConnection final : public QObject, public RtcPeerConnection {
    Q_OBJECT
public:
    void setListener(Listener listener) override { m_listener = std::move(listener); }
    PeerConnection() : m_marshal(std::make_shared<Marshal>(this)) {}
    ~PeerConnection() override
    {
        // The marshal is cleared first, so that callbacks still running while the pipeline stops
        // can no longer queue work for an object that is being destroyed.
        m_marshal->clear();
        teardown();
    }

    bool build(const QVariantMap &configuration, QString *error);

    void setRemoteDescription(const RtcSessionDescription &description, Done done) override
    {
        setDescription(description, true, std::move(done));
    }
    void setLocalDescription(const RtcSessionDescription &description, Done done) override
    {
        setDescription(description, false, std::move(done));
    }
    void createAnswer(const QVariantMap &constraints,
        std::function<void(const RtcSessionDescription &, const QString &)> done) override;
    void addIceCandidate(const RtcIceCandidate &candidate, Done done) override;
    std::shared_ptr<RtcDataChannel> createDataChannel(const QString &label, const RtcDataChannelInit &init,
        QString *error) override;
    QList<std::shared_ptr<RtcRtpReceiver>> receivers() const override;
    void getStats(StatsDone done) override { readStats(nullptr, std::move(done)); }
    void getReceiverStats(const std::shared_ptr<RtcRtpReceiver> &receiver, StatsDone done) override
    {
        // A receiver of another kind, or a null one, gives a null pad, and the request then covers
        // the whole connection.
        auto *r = dynamic_cast<RtpReceiver *>(receiver.get());
        readStats(r ? r->pad() : nullptr, std::move(done));
    }
    void close() override;

    std::optional<RtcSignalingState> signalingState() const override;
    std::optional<RtcIceConnectionState> iceConnectionState() const override;
    std::optional<RtcPeerConnectionState> connectionState() const override;

private:
    void setDescription(const RtcSessionDescription &description, bool remote, Done done);
    void readStats(GstPad *pad, StatsDone done);
    void synthesiseFrameStats(QList<RtcStatsReport> &reports, GstPad *pad) const;
    void onPadAdded(GstPad *pad);
    void teardown();
    // A handle that outlives the connection: posts only while it lives. Made on its thread.
    auto poster()
    {
        // The handle shares the marshal rather than the connection, so a promise answered late can
        // still call it. After the destructor has cleared the marshal the call is dropped, and
        // `fn` does not run. Otherwise `fn` gets the live connection as its argument.
        return [marshal = m_marshal, self = QPointer<PeerConnection>(this)](auto fn) {
            marshal->post([self, fn = std::move(fn)]() mutable {
                if (self)
                    fn(self.data());
            });
        };
    }
    template <typename Fn>
    void post(Fn &&fn)
    {
        poster()(std::forward<Fn>(fn));
    }

    // Shared, because the handles made by poster() can outlast the connection.
    std::shared_ptr<Marshal> m_marshal;
    Listener m_listener;
    // Owns webrtcbin and the decoding branches added to it; m_webrtc is a borrowed pointer into
    // this bin and becomes invalid when the pipeline is released.
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    GstWebRTCICE *m_ice = nullptr; // kept alive as long as the pipeline
    // Set by close(). From then on requests are refused and the state getters answer Closed
    // without asking webrtcbin, although the elements exist until teardown().
    bool m_closed = false;
    // Guards m_remoteMids, which setDescription writes on the connection's thread and the
    // candidate signal reads on one of GStreamer's.
    std::mutex m_midsMutex;
    // The mid of each media section of the last remote description, by section index; an empty
    // string stands for a section without one.
    QStringList m_remoteMids;
    QList<std::shared_ptr<RtpReceiver>> m_receivers;
    int m_trackCounter = 0;
};

// Makes the pipeline, configures the ICE agent, adds the transceiver, connects the signals and
// then starts. The order matters: addresses and policies have to be in place before gathering, and
// handlers before the pipeline can emit. On failure it returns false with the reason in `error`,
// which may be null.
bool PeerConnection::build(const QVariantMap &configuration, QString *error)
{
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_pipeline || !m_webrtc) {
        if (error)
            *error = QStringLiteral("webrtcbin is not installed");
        // Not yet in the bin, so nobody else would release it. The pipeline, if it was made, is
        // left to teardown().
        if (m_webrtc)
            gst_object_unref(m_webrtc);
        m_webrtc = nullptr;
        return false;
    }
    // The bin takes ownership of the element here; from now on releasing the pipeline releases
    // webrtcbin too.
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);

    // bundlePolicy: webrtcbin has the same policies under the same names.
    const QString bundle = configuration.value(QStringLiteral("bundlePolicy"), QStringLiteral("max-bundle")).toString();
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", bundle.toUtf8().constData());
    // iceServers: only an empty list is used (host candidates only); no STUN or TURN server is set.
    // rtcpMuxPolicy "require": webrtcbin always multiplexes RTCP with RTP on a bundled transport.
    // sdpSemantics "unified-plan": the only semantics webrtcbin speaks.
    // enableDscp: webrtcbin marks no DSCP on its sockets; the option is ignored.
    // continualGatheringPolicy "gather_once": libnice gathers once per stream; nothing to set.
    g_object_get(m_webrtc, "ice-agent", &m_ice, nullptr);
    // g_object_get returned a reference, which teardown() gives back.
    if (m_ice) {
        // tcpCandidatePolicy "disabled": the ICE agent's TCP candidates are switched off.
        const bool tcp = configuration.value(QStringLiteral("tcpCandidatePolicy")).toString() != QLatin1String("disabled");
        // Setting a property the agent class lacks would make GObject print a warning, so its
        // presence is checked first.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(m_ice), "ice-tcp"))
            g_object_set(m_ice, "ice-tcp", gboolean(tcp), nullptr);
        const QStringList addresses = configuration.value(QStringLiteral("localAddresses")).toStringList();
        // Giving libnice explicit addresses makes it derive host candidates from those instead of
        // from the interfaces it finds. An empty list therefore keeps the automatic choice.
        if (!addresses.isEmpty() && g_object_class_find_property(G_OBJECT_GET_CLASS(m_ice), "agent")) {
            NiceAgent *agent = nullptr;
            g_object_get(m_ice, "agent", &agent, nullptr);
            if (agent) {
                for (const QString &address : addresses) {
                    NiceAddress a;
                    nice_address_init(&a);
                    // Text that is not an IP address is skipped. The agent keeps a copy of the
                    // address, so the local variable can go out of scope.
                    if (nice_address_set_from_string(&a, address.toLatin1().constData()))
                        nice_agent_add_local_address(agent, &a);
                }
                g_object_unref(agent);
            }
        }
    }

    // The video the app receives: one receive-only transceiver with the decodable codecs.
    QString capsText = QStringLiteral("application/x-rtp,media=video,encoding-name=H264,clock-rate=90000");
    // H.264 is listed first and H.265 is added only where onPadAdded could decode it, so the
    // answer does not accept a stream that would end in a fakesink.
    if (GstWebRtcPlugin::canDecodeH265())
        capsText += QStringLiteral(";application/x-rtp,media=video,encoding-name=H265,clock-rate=90000");
    GstCaps *caps = gst_caps_from_string(capsText.toUtf8().constData());
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    // The transceiver exists before a remote offer arrives, so the offer's video section can be
    // matched to it. webrtcbin keeps its own reference; the one returned is released below.
    g_signal_emit_by_name(m_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps, &transceiver);
    gst_caps_unref(caps);
    if (transceiver)
        gst_object_unref(transceiver);

    auto *self = this;
    std::shared_ptr<Marshal> marshal = m_marshal;
    // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs. For
    // that it can capture nothing, so the connection arrives through `data`.
    auto onCandidate = +[](GstElement *, guint mline, gchar *candidate, gpointer data) {
        auto *pc = static_cast<PeerConnection *>(data);
        RtcIceCandidate c;
        // An empty candidate string leaves the field unset, so the listener can tell it from a
        // real candidate.
        if (candidate && *candidate)
            c.candidate = QString::fromUtf8(candidate);
        c.sdpMLineIndex = int(mline);
        {
            std::lock_guard lock(pc->m_midsMutex);
            // Sections of an answer keep the order of the offer, so the remote mids also name the
            // local sections. With mids "0" and "1", a candidate for section 1 gets sdpMid "1"; an
            // index beyond the list leaves sdpMid unset.
            if (int(mline) < pc->m_remoteMids.size())
                c.sdpMid = pc->m_remoteMids.at(int(mline));
        }
        pc->post([c](PeerConnection *p) {
            if (auto f = p->m_listener.iceCandidate)
                f(c);
        });
    };
    auto onState = +[](GObject *, GParamSpec *spec, gpointer data) {
        auto *pc = static_cast<PeerConnection *>(data);
        const QByteArray name(g_param_spec_get_name(spec));
        // Only the property's name is carried across; the value is read when the posted call runs.
        // If the state goes from checking to connected before that, the listener hears Connected
        // twice and not Checking. After close() it hears Closed.
        pc->post([name](PeerConnection *p) {
            if (name == "ice-connection-state") {
                // The listener's function is copied before it is called, so a listener replaced
                // from inside the call does not destroy the function being run.
                auto f = p->m_listener.iceConnectionStateChanged;
                if (auto s = p->iceConnectionState(); s && f)
                    f(*s);
            } else if (name == "connection-state") {
                auto f = p->m_listener.connectionStateChanged;
                if (auto s = p->connectionState(); s && f)
                    f(*s);
            } else if (name == "signaling-state") {
                auto f = p->m_listener.signalingStateChanged;
                if (auto s = p->signalingState(); s && f)
                    f(*s);
            }
        });
    };
    auto onDataChannel = +[](GstElement *, GstWebRTCDataChannel *channel, gpointer data) {
        auto *pc = static_cast<PeerConnection *>(data);
        // The player may write at once: the channel is listened to from here, on this thread,
        // and what arrives before the connection's thread takes the channel is kept for it.
        auto wrapped = DataChannel::make(channel, pc->thread());
        // The wrapped channel travels inside the posted call, which keeps it alive until the
        // listener has taken its own share. With no listener set, it is released when that call
        // ends.
        pc->m_marshal->post([wrapped, self = QPointer<PeerConnection>(pc)] {
            if (!self)
                return;
            if (auto f = self->m_listener.dataChannel)
                f(wrapped);
        });
    };
    auto onPad = +[](GstElement *, GstPad *pad, gpointer data) {
        // Sink pads belong to the sending direction and need no decoding branch.
        if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
            static_cast<PeerConnection *>(data)->onPadAdded(pad);
    };
    // The handlers carry `this` as their data, and teardown() disconnects them by that same
    // pointer, so the two have to stay in step.
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(onCandidate), self);
    g_signal_connect(m_webrtc, "notify::ice-connection-state", G_CALLBACK(onState), self);
    g_signal_connect(m_webrtc, "notify::connection-state", G_CALLBACK(onState), self);
    g_signal_connect(m_webrtc, "notify::signaling-state", G_CALLBACK(onState), self);
    g_signal_connect(m_webrtc, "on-data-channel", G_CALLBACK(onDataChannel), self);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(onPad), self);

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        if (error)
            *error = QStringLiteral("the WebRTC pipeline did not start");
        teardown();
        return false;
    }
    return true;
}

void PeerConnection::onPadAdded(GstPad *pad)
{
    // Streaming thread. Build the decoding branch for one incoming RTP stream.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    // The pad may not have negotiated yet when it appears; the query then gives what it could
    // carry.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    // Copied into byte arrays, because the strings belong to the caps that are released just
    // below. Missing fields become empty and fall through to the fakesink.
    const QByteArray media(s ? gst_structure_get_string(s, "media") : nullptr);
    const QByteArray encoding = QByteArray(s ? gst_structure_get_string(s, "encoding-name") : nullptr).toUpper();
    if (caps)
        gst_caps_unref(caps);

    GstBin *bin = GST_BIN(m_pipeline);
    const char *depayName = nullptr, *parseName = nullptr, *decoderName = nullptr;
    if (media == "video" && encoding == "H264") {
        depayName = "rtph264depay";
        parseName = "h264parse";
        // These names also appear in receiverVideoCodecs, and the H.265 pair in canDecodeH265. The
        // lists have to agree, or a codec would be announced that this branch cannot decode.
        decoderName = firstFactory({"avdec_h264", "openh264dec"});
    } else if (media == "video" && (encoding == "H265" || encoding == "HEVC")) {
        depayName = "rtph265depay";
        parseName = "h265parse";
        decoderName = firstFactory({"avdec_h265", "libde265dec"});
    }
    if (!depayName || !decoderName) {
        // Audio or an undecodable codec: consume it so the stream does not stall the bin.
        GstElement *sink = gst_element_factory_make("fakesink", nullptr);
        // Without async the sink does not hold up the pipeline's state change waiting for a first
        // buffer, and without sync it discards data as it comes.
        g_object_set(sink, "async", FALSE, "sync", FALSE, nullptr);
        gst_bin_add(bin, sink);
        gst_element_sync_state_with_parent(sink);
        GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
        return;
    }

    GstElement *depay = gst_element_factory_make(depayName, nullptr);
    GstElement *parse = gst_element_factory_make(parseName, nullptr);
    GstElement *decoder = gst_element_factory_make(decoderName, nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!depay || !parse || !decoder || !convert || !filter || !sink) {
        qWarning() << "WebRTC: a video element is missing";
        // None of these is in a bin yet, so those that were made have to be released by hand.
        for (GstElement *e : {depay, parse, decoder, convert, filter, sink})
            if (e)
                gst_object_unref(e);
        return;
    }
    // Frame threading holds frames back by the thread count; slices keep latency at one frame.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "thread-type"))
        gst_util_set_object_arg(G_OBJECT(decoder), "thread-type", "slice");
    // On a little-endian machine the bytes B, G, R, x are the memory layout of
    // QImage::Format_RGB32, so the callback can wrap the decoded buffer without converting or
    // copying it.
    GstCaps *bgrx = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(filter, "caps", bgrx, nullptr);
    gst_caps_unref(bgrx);
    // Favours low latency over completeness: pictures are handed on when decoded, not at their
    // timestamps, and the queue holds one, the older giving way to the newer. Signals stay off
    // because the callbacks below are used.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "emit-signals", FALSE, nullptr);

    // Shared by the streaming threads, which fill it, and the track, which reads it. It is made
    // here so that counting can begin before the connection's thread has made the track.
    auto slot = std::make_shared<FrameSlot>();
    // framesReceived: access units out of the parser (one buffer per frame); framesDecoded:
    // pictures out of the decoder.
    auto countInto = [](GstElement *element, std::atomic<qint64> *counter) {
        GstPad *src = gst_element_get_static_pad(element, "src");
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
                // Runs on a streaming thread. Relaxed order is enough, since each counter stands
                // alone and no other data is published through it.
                static_cast<std::atomic<qint64> *>(data)->fetch_add(1, std::memory_order_relaxed);
                return GST_PAD_PROBE_OK;
            },
            counter, nullptr);
        gst_object_unref(src);
    };
    auto *keep = new std::shared_ptr<FrameSlot>(slot); // owned by the appsink callbacks
    // The probes hold bare pointers to these counters, so the slot has to outlast the buffers
    // flowing through both elements. The copies of the shared pointer attached to the appsink see
    // to that.
    countInto(parse, &slot->framesReceived);
    countInto(decoder, &slot->framesDecoded);

    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    // Rotation comes as a tag event in the stream, apart from the pictures, and is watched for
    // where it reaches the appsink. Tags without an orientation leave the current rotation alone.
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
            GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
                GstTagList *tags = nullptr;
                gst_event_parse_tag(event, &tags);
                gchar *orientation = nullptr;
                if (tags && gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation)) {
                    (*static_cast<std::shared_ptr<FrameSlot> *>(data))->setRotation(orientationDegrees(orientation));
                    // The tag list hands out a copy of the string, whereas the list itself still
                    // belongs to the event.
                    g_free(orientation);
                }
            }
            return GST_PAD_PROBE_OK;
        },
        keep, nullptr);
    gst_object_unref(sinkPad);

    GstAppSinkCallbacks callbacks{};
    // Runs on the streaming thread for a new picture. Samples that cannot be used are dropped with
    // GST_FLOW_OK, because an error code would stop the stream for good.
    callbacks.new_sample = [](GstAppSink *appsink, gpointer data) -> GstFlowReturn {
        GstSample *sample = gst_app_sink_pull_sample(appsink);
        if (!sample)
            return GST_FLOW_OK;
        GstVideoInfo info;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        }
        // Sample and mapping have to live as long as the picture's pixels, so they sit together on
        // the heap and are released by the image's cleanup function.
        struct Held {
            GstSample *sample;
            GstVideoFrame frame;
        };
        auto *held = new Held{sample, {}};
        // A failed mapping must not be unmapped, so this path releases the sample and the holder
        // alone.
        if (!gst_video_frame_map(&held->frame, &info, buffer, GST_MAP_READ)) {
            gst_sample_unref(sample);
            delete held;
            return GST_FLOW_OK;
        }
        // The picture wraps the mapped buffer; the buffer goes back with the image's last copy.
        QImage image(static_cast<uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&held->frame, 0)), GST_VIDEO_FRAME_WIDTH(&held->frame),
            GST_VIDEO_FRAME_HEIGHT(&held->frame), GST_VIDEO_FRAME_PLANE_STRIDE(&held->frame, 0), QImage::Format_RGB32,
            [](void *p) {
                // May run on whichever thread drops the last copy of the image. Unmapping comes
                // before the sample is released, since the sample owns the mapped buffer.
                auto *h = static_cast<Held *>(p);
                gst_video_frame_unmap(&h->frame);
                gst_sample_unref(h->sample);
                delete h;
            },
            held);
        (*static_cast<std::shared_ptr<FrameSlot> *>(data))->deliver(std::move(image));
        return GST_FLOW_OK;
    };
    // The callbacks get a shared pointer of their own, deleted by the notify function when the
    // appsink lets go of them. The track can therefore disappear first without leaving new_sample
    // a dangling slot.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<FrameSlot>(slot),
        [](gpointer data) { delete static_cast<std::shared_ptr<FrameSlot> *>(data); });
    // The tag probe's copy lives as long as the pipeline.
    g_object_set_data_full(G_OBJECT(sink), "velmora-frame-slot", keep,
        [](gpointer data) { delete static_cast<std::shared_ptr<FrameSlot> *>(data); });

    gst_bin_add_many(bin, depay, parse, decoder, convert, filter, sink, nullptr);
    if (!gst_element_link_many(depay, parse, decoder, convert, filter, sink, nullptr))
        qWarning() << "WebRTC: the video branch did not link";
    // Started from the sink backwards, so that an element is ready to receive before the one in
    // front of it can push.
    for (GstElement *e : {sink, filter, convert, decoder, parse, depay})
        gst_element_sync_state_with_parent(e);
    GstPad *depaySink = gst_element_get_static_pad(depay, "sink");
    // The source is joined on last, when the branch is already running, so the first packets do
    // not meet a stopped element.
    if (gst_pad_link(pad, depaySink) != GST_PAD_LINK_OK)
        qWarning() << "WebRTC: the incoming video pad did not link";
    gst_object_unref(depaySink);

    // The posted call may run after this signal has returned, so it carries a reference to the
    // pad. The receiver takes its own before this one is dropped.
    gst_object_ref(pad);
    post([pad, slot](PeerConnection *p) {
        // Counted on the connection's thread, so the counter needs no lock. The first pad gives
        // "video1" in "stream1", the second "video2" in "stream2".
        const QString id = QStringLiteral("video%1").arg(++p->m_trackCounter);
        auto track = std::make_shared<VideoTrack>(id, slot);
        auto stream = std::make_shared<MediaStream>(QStringLiteral("stream%1").arg(p->m_trackCounter));
        stream->addTrack(track);
        // Added before the listener is told, so a call to receivers() from inside the listener
        // already finds it.
        p->m_receivers.append(std::make_shared<RtpReceiver>(track, pad));
        gst_object_unref(pad);
        if (auto f = p->m_listener.track)
            f(track, {stream});
    });
}

// Serves both directions. A closed connection or text that does not parse calls `done` before
// returning; otherwise `done` comes later through the event loop, with an empty string for
// success, and is dropped if the connection has gone by then.
void PeerConnection::setDescription(const RtcSessionDescription &description, bool remote, Done done)
{
    if (!m_webrtc || m_closed) {
        done(QStringLiteral("the peer connection is closed"));
        return;
    }
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = description.sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), message)
            != GST_SDP_OK
        || gst_sdp_message_medias_len(message) == 0) {
        // Until it is wrapped in a session description, the message has to be freed here.
        gst_sdp_message_free(message);
        done(QStringLiteral("the session description does not parse"));
        return;
    }
    if (remote) {
        QStringList mids;
        for (guint i = 0; i < gst_sdp_message_medias_len(message); ++i) {
            const char *mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(message, i), "mid");
            // A section without a mid still takes a place in the list, so that the position stays
            // equal to the section index.
            mids << QString::fromUtf8(mid ? mid : "");
        }
        // Stored before webrtcbin gets the description, so that the candidates which follow can be
        // given their mid.
        std::lock_guard lock(m_midsMutex);
        m_remoteMids = mids;
    }
    const auto type = description.type == QLatin1String("answer") ? GST_WEBRTC_SDP_TYPE_ANSWER : GST_WEBRTC_SDP_TYPE_OFFER;
    // Takes over `message`; freeing the description at the end frees both.
    GstWebRTCSessionDescription *desc = gst_webrtc_session_description_new(type, message);
    // `done` is moved out on the first reply, which is enough because a promise is settled once.
    // The error is read here, while the promise is valid, and only the text crosses to the other
    // thread.
    auto *promise = promiseWith([post = poster(), done = std::move(done)](GstPromise *p) mutable {
        const QString error = promiseError(p);
        post([done = std::move(done), error](PeerConnection *) { done(error); });
    });
    g_signal_emit_by_name(m_webrtc, remote ? "set-remote-description" : "set-local-description", desc, promise);
    // Gives up the reference made here; the pending operation keeps the promise alive until it is
    // answered.
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(desc);
}

// Asks webrtcbin for an answer to the remote description and returns it as text. The answer is not
// applied: the caller passes it to setLocalDescription.
void PeerConnection::createAnswer(const QVariantMap &constraints,
    std::function<void(const RtcSessionDescription &, const QString &)> done)
{
    // The answer constraints (receive video, no audio) are what the receive-only video
    // transceiver already says; webrtcbin takes no constraints and they are not passed on.
    Q_UNUSED(constraints);
    if (!m_webrtc || m_closed) {
        done({}, QStringLiteral("the peer connection is closed"));
        return;
    }
    auto *promise = promiseWith([post = poster(), done = std::move(done)](GstPromise *p) mutable {
        QString error = promiseError(p);
        RtcSessionDescription answer;
        if (error.isEmpty()) {
            GstWebRTCSessionDescription *desc = nullptr;
            const GstStructure *reply = gst_promise_get_reply(p);
            // A reply without an error can still lack an answer, and that is turned into an error
            // so `done` does not receive an empty description as a success.
            if (reply && gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr) && desc) {
                // The text is a new string and the description a copy, so both are released after
                // being converted.
                gchar *text = gst_sdp_message_as_text(desc->sdp);
                answer.sdp = QString::fromUtf8(text);
                answer.type = QStringLiteral("answer");
                g_free(text);
                gst_webrtc_session_description_free(desc);
            } else {
                error = QStringLiteral("the WebRTC stack gave no answer");
            }
        }
        post([done = std::move(done), answer, error](PeerConnection *) { done(answer, error); });
    });
    g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, promise);
    gst_promise_unref(promise);
}

void PeerConnection::addIceCandidate(const RtcIceCandidate &candidate, Done done)
{
    if (!m_webrtc || m_closed) {
        done(QStringLiteral("the peer connection is closed"));
        return;
    }
    // The section index wins if it is given; otherwise the mid is looked up. With remote mids
    // "video" and "data", sdpMid "data" gives 1. An unknown mid, or neither value, falls back to
    // section 0.
    int mline = candidate.sdpMLineIndex.value_or(-1);
    if (mline < 0 && candidate.sdpMid) {
        std::lock_guard lock(m_midsMutex);
        mline = int(m_remoteMids.indexOf(*candidate.sdpMid));
    }
    if (mline < 0)
        mline = 0;
    // A missing candidate is passed on as an empty string.
    QByteArray line = candidate.candidate.value_or(QString()).toUtf8();
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mline), line.constData());
    QPointer<PeerConnection> self(this);
    // The signal gives no result here, so success means that the candidate was handed over, not
    // that it was usable. Queuing the call keeps `done` from running inside addIceCandidate.
    QMetaObject::invokeMethod(this, [self, done = std::move(done)] {
        if (self)
            done(QString());
    }, Qt::QueuedConnection);
}

// Opens a channel from this side. It returns null with a reason in `error`, if that is given, when
// the connection is closed or webrtcbin makes no channel.
std::shared_ptr<RtcDataChannel> PeerConnection::createDataChannel(const QString &label, const RtcDataChannelInit &init, QString *error)
{
    if (!m_webrtc || m_closed) {
        if (error)
            *error = QStringLiteral("the peer connection is closed");
        return nullptr;
    }
    GstStructure *options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(init.ordered),
        "negotiated", G_TYPE_BOOLEAN, gboolean(init.negotiated), nullptr);
    // A negative number means not set, and the option is then left out. Zero is a real value: with
    // maxRetransmits 0, a lost message is not sent again.
    if (init.maxRetransmits >= 0)
        gst_structure_set(options, "max-retransmits", G_TYPE_INT, init.maxRetransmits, nullptr);
    if (init.maxRetransmitTime >= 0)
        gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT, init.maxRetransmitTime, nullptr);
    if (!init.protocol.isEmpty())
        gst_structure_set(options, "protocol", G_TYPE_STRING, init.protocol.toUtf8().constData(), nullptr);
    // An id only means something for a negotiated channel; otherwise the stack picks one.
    if (init.negotiated && init.id >= 0)
        gst_structure_set(options, "id", G_TYPE_INT, init.id, nullptr);
    GstWebRTCDataChannel *channel = nullptr;
    g_signal_emit_by_name(m_webrtc, "create-data-channel", label.toUtf8().constData(), options, &channel);
    gst_structure_free(options);
    if (!channel) {
        if (error)
            *error = QStringLiteral("webrtcbin refused the data channel");
        return nullptr;
    }
    // No home thread is passed, because this already runs on the connection's own. The wrapper
    // takes its own reference, so the one returned by the signal is released next.
    auto wrapped = DataChannel::make(channel, nullptr);
    gst_object_unref(channel);
    return wrapped;
}

// Builds a new list because a QList of the concrete receiver type does not convert to one of the
// interface type.
QList<std::shared_ptr<RtcRtpReceiver>> PeerConnection::receivers() const
{
    QList<std::shared_ptr<RtcRtpReceiver>> out;
    for (const auto &r : m_receivers)
        out.append(r);
    return out;
}

// Collects statistics in two steps: the reply is converted on the thread that settles the promise,
// then the frame figures are added on the connection's thread, where m_receivers may be read. A
// null pad asks for the whole connection.
void PeerConnection::readStats(GstPad *pad, StatsDone done)
{
    if (!m_webrtc || m_closed) {
        done({}, QStringLiteral("the peer connection is closed"));
        return;
    }
    // Keeps the pad valid until the posted step has compared it with the receivers, even if the
    // app drops the receiver meanwhile.
    GstPad *held = pad ? GST_PAD(gst_object_ref(pad)) : nullptr;
    auto *promise = promiseWith([post = poster(), held, done = std::move(done)](GstPromise *p) mutable {
        const QString error = promiseError(p);
        QList<RtcStatsReport> reports = error.isEmpty() ? convertStats(gst_promise_get_reply(p)) : QList<RtcStatsReport>();
        post([held, done = std::move(done), reports, error](PeerConnection *self) mutable {
            if (error.isEmpty())
                self->synthesiseFrameStats(reports, held);
            if (held)
                gst_object_unref(held);
            done(reports, error);
        });
    });
    g_signal_emit_by_name(m_webrtc, "get-stats", held, promise);
    gst_promise_unref(promise);
}

// webrtcbin's inbound report has packets and jitter but no frame counters. They are measured on
// the video branch and added to the same report, so the session reads them where a browser's
// stack puts them. What is not measured is left out.
void PeerConnection::synthesiseFrameStats(QList<RtcStatsReport> &reports, GstPad *pad) const
{
    std::shared_ptr<RtpReceiver> receiver;
    for (const auto &r : m_receivers)
        if (!pad || r->pad() == pad) {
            receiver = r;
            break;
        }
    VideoTrack *track = receiver ? receiver->videoTrack() : nullptr;
    if (!track)
        return;
    // webrtcbin may have no inbound report for the stream yet (or no longer) while the branch
    // has frames: the branch's own figures then make the report, so that what the app has
    // received and decoded is never left unjudged.
    const bool haveInbound = std::any_of(reports.cbegin(), reports.cend(),
        [](const RtcStatsReport &r) { return r.type == QLatin1String("inbound-rtp"); });
    // If 12 frames have left the parser on track "video1" and webrtcbin lists no inbound stream, a
    // report with the id "inbound-rtp-video1" is added and filled by the loop below.
    if (!haveInbound && track->source()->slot()->framesReceived.load() > 0)
        reports.append({QStringLiteral("inbound-rtp-") + track->id(), QStringLiteral("inbound-rtp"), {}});
    for (RtcStatsReport &report : reports) {
        if (report.type != QLatin1String("inbound-rtp"))
            continue;
        VideoFrameSource *source = track->source();
        const auto &slot = source->slot();
        report.values.insert(QStringLiteral("mediaType"), QStringLiteral("video"));
        report.values.insert(QStringLiteral("kind"), QStringLiteral("video"));
        report.values.insert(QStringLiteral("trackIdentifier"), track->id());
        report.values.insert(QStringLiteral("framesReceived"), slot->framesReceived.load());
        report.values.insert(QStringLiteral("framesDecoded"), slot->framesDecoded.load());
        report.values.insert(QStringLiteral("framesDropped"), slot->framesDropped.load());
        // Nothing painted yet means that rate and freezes are unknown rather than zero, so the
        // three figures are left out together.
        if (source->framesRendered() > 0) {
            report.values.insert(QStringLiteral("framesRendered"), source->framesRendered());
            report.values.insert(QStringLiteral("framesPerSecond"), source->framesPerSecond());
            report.values.insert(QStringLiteral("freezeCount"), source->freezeCount());
        }
        const QSize size = source->frameSize();
        if (!size.isEmpty()) {
            report.values.insert(QStringLiteral("frameWidth"), size.width());
            report.values.insert(QStringLiteral("frameHeight"), size.height());
        }
        // One track's figures belong in one report, so the loop stops at the first inbound one.
        break;
    }
}

// Stops the media but keeps the elements and receivers, so that objects the app still holds remain
// usable until teardown(). A second call does nothing.
void PeerConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
}

// Used by the destructor and by a failed build(), and harmless when repeated because the pointers
// are nulled.
void PeerConnection::teardown()
{
    if (m_pipeline) {
        // Stopping comes first: it waits for the streaming threads to finish, and only then are
        // handlers and receivers taken away.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        if (m_webrtc)
            g_signal_handlers_disconnect_by_data(m_webrtc, this);
        m_receivers.clear();
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_webrtc = nullptr;
    }
    if (m_ice) {
        gst_object_unref(m_ice);
        m_ice = nullptr;
    }
}

// The three state getters work alike. Closed is the answer once close() has been called or if
// there is no webrtcbin; a value the switch does not know gives nullopt, and the listener is then
// not called.
std::optional<RtcSignalingState> PeerConnection::signalingState() const
{
    if (!m_webrtc || m_closed)
        return RtcSignalingState::Closed;
    GstWebRTCSignalingState s{};
    g_object_get(m_webrtc, "signaling-state", &s, nullptr);
    switch (s) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE: return RtcSignalingState::Stable;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED: return RtcSignalingState::Closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return RtcSignalingState::HaveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return RtcSignalingState::HaveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: return RtcSignalingState::HaveLocalPrAnswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: return RtcSignalingState::HaveRemotePrAnswer;
    }
    return std::nullopt;
}

std::optional<RtcIceConnectionState> PeerConnection::iceConnectionState() const
{
    if (!m_webrtc || m_closed)
        return RtcIceConnectionState::Closed;
    GstWebRTCICEConnectionState s{};
    g_object_get(m_webrtc, "ice-connection-state", &s, nullptr);
    switch (s) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return RtcIceConnectionState::New;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return RtcIceConnectionState::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return RtcIceConnectionState::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return RtcIceConnectionState::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return RtcIceConnectionState::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return RtcIceConnectionState::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return RtcIceConnectionState::Closed;
    }
    return std::nullopt;
}

std::optional<RtcPeerConnectionState> PeerConnection::connectionState() const
{
    if (!m_webrtc || m_closed)
        return RtcPeerConnectionState::Closed;
    GstWebRTCPeerConnectionState s{};
    g_object_get(m_webrtc, "connection-state", &s, nullptr);
    switch (s) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return RtcPeerConnectionState::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return RtcPeerConnectionState::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return RtcPeerConnectionState::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return RtcPeerConnectionState::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return RtcPeerConnectionState::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return RtcPeerConnectionState::Closed;
    }
    return std::nullopt;
}

} // namespace
} // namespace gstrtc

bool GstWebRtcPlugin::isAvailable() const
{
    QString error;
    // The cast is needed because initializeRuntime is not const. Initialising comes first, as the
    // registry cannot be searched before it; the error text is not passed on.
    return const_cast<GstWebRtcPlugin *>(this)->initializeRuntime(&error) && gstrtc::hasFactory("webrtcbin");
}

namespace {

// Can be called from several threads at once: the first does the work and the others wait for it.
// The outcome is remembered, so a failure is not tried again and later callers get the same text.
bool ensureGstInitialised(QString *error)
{
    static std::once_flag once;
    static bool ok = false;
    static QString failure;
    std::call_once(once, [] {
        GError *gerror = nullptr;
        ok = gst_init_check(nullptr, nullptr, &gerror);
        if (!ok)
            failure = QString::fromUtf8(gerror ? gerror->message : "GStreamer did not initialise");
        g_clear_error(&gerror);
    });
    if (!ok && error)
        *error = failure;
    return ok;
}

} // namespace

bool GstWebRtcPlugin::initializeRuntime(QString *error)
{
    return ensureGstInitialised(error);
}

// Builds on the calling thread, which becomes the connection's home and needs a Qt event loop for
// the callbacks to arrive. Returns null on failure; the half-built connection is cleaned up by its
// destructor.
std::shared_ptr<RtcPeerConnection> GstWebRtcPlugin::createPeerConnection(const QVariantMap &configuration, QString *error)
{
    if (!initializeRuntime(error))
        return {};
    auto connection = std::make_shared<gstrtc::PeerConnection>();
    if (!connection->build(configuration, error))
        return {};
    return connection;
}

// Initialising can take long, for instance while GStreamer scans its plugins, so it runs on a pool
// thread. `done` runs on the thread of `context`, or not at all if `context` is destroyed first.
void GstWebRtcPlugin::initializeRuntimeAsync(QObject *context, std::function<void(bool, const QString &)> done)
{
    auto marshal = gstrtc::Marshal::following(context);
    QThreadPool::globalInstance()->start([marshal, done = std::move(done)]() mutable {
        QString error;
        const bool ok = ensureGstInitialised(&error);
        marshal->post([done = std::move(done), ok, error] { done(ok, error); });
    });
}

void GstWebRtcPlugin::createPeerConnectionAsync(const QVariantMap &configuration, QObject *context,
    std::function<void(std::shared_ptr<RtcPeerConnection>, const QString &)> done)
{
    auto marshal = gstrtc::Marshal::following(context);
    // Read now, since `context` may be gone by the time the pool gets to the task.
    QThread *home = context->thread();
    QThreadPool::globalInstance()->start([marshal, home, configuration, done = std::move(done)]() mutable {
        QString error;
        std::shared_ptr<gstrtc::PeerConnection> connection;
        if (ensureGstInitialised(&error)) {
            connection = std::make_shared<gstrtc::PeerConnection>();
            // A QObject can be pushed to another thread only from the one it lives on, so the move
            // has to happen here, before the result is posted. A failed connection is released on
            // this same thread.
            if (connection->build(configuration, &error))
                connection->moveToThread(home); // what GStreamer posted meanwhile moves with it
            else
                connection.reset();
        }
        // On failure `done` gets a null connection together with the reason.
        marshal->post([done = std::move(done), connection, error]() mutable { done(std::move(connection), error); });
    });
}

// H.264 is the minimum: without it the call fails and leaves the list as it was. H.265 is added
// after it when its elements are present. `mimeTypes` must not be null, while `error` may be.
bool GstWebRtcPlugin::receiverVideoCodecs(QStringList *mimeTypes, QString *error)
{
    if (!initializeRuntime(error))
        return false;
    if (!gstrtc::hasFactory("rtph264depay") || !gstrtc::hasFactory("h264parse")
        || !gstrtc::firstFactory({"avdec_h264", "openh264dec"})) {
        if (error)
            *error = QStringLiteral("no H.264 decoder is installed");
        return false;
    }
    mimeTypes->clear();
    mimeTypes->append(QStringLiteral("video/H264"));
    if (canDecodeH265())
        mimeTypes->append(QStringLiteral("video/H265"));
    return true;
}

// Consulted both for the transceiver's caps and for the codec list, so that what is negotiated and
// what is announced agree. Depayloader, parser and at least one decoder are needed.
bool GstWebRtcPlugin::canDecodeH265()
{
    return ensureGstInitialised(nullptr) && gstrtc::hasFactory("rtph265depay") && gstrtc::hasFactory("h265parse")
        && gstrtc::firstFactory({"avdec_h265", "libde265dec"});
}

#include "gst_webrtc_plugin.moc"
