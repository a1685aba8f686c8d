/*
 * Carries decoded frames and data channel traffic from GStreamer's threads to Qt objects on their
 * own thread. FrameSlot holds the newest image under a mutex and queues notifyFrame() on its
 * VideoFrameSource; the view then fetches the image and reports the paint, which feeds the frame
 * rate and freeze counts. DataChannel's signal handlers copy what they get and post it through a
 * Marshal. Messages that arrive without a listener are held in order until one is set.
 */
#include "plugins/webrtc/gst_webrtc_internal.h"

#include <gst/webrtc/webrtc.h>

#include <algorithm>

namespace gstrtc {

// ---- frame slot (decoding thread side) ----

void FrameSlot::deliver(QImage image)
{
    VideoFrameSource *notifyTarget = nullptr;
    {
        QMutexLocker lock(&mutex);
        // A frame that no view painted before its successor arrived is a dropped frame.
        if (!framePainted)
            framesDropped.fetch_add(1, std::memory_order_relaxed);
        size = image.size();
        frame = std::move(image);
        framePainted = false;
        frameTaken = false;
        // At most one notification is queued. Three frames delivered before the GUI thread runs
        // give one call, which finds the third; the first two count as dropped.
        if (source && !notifyPending) {
            notifyPending = true;
            notifyTarget = source;
        }
        // Posted with the mutex held: the source's destructor takes the same mutex, so the target
        // cannot go away in between.
        if (notifyTarget)
            QMetaObject::invokeMethod(notifyTarget, &VideoFrameSource::notifyFrame, Qt::QueuedConnection);
    }
}

// Sends no notification itself; the listener learns the new value when notifyFrame() next runs.
void FrameSlot::setRotation(int degrees)
{
    QMutexLocker lock(&mutex);
    rotation = degrees;
}

// ---- frame source (GUI thread side) ----

VideoFrameSource::VideoFrameSource(std::shared_ptr<FrameSlot> slot)
    : m_slot(std::move(slot))
{
    m_clock.start();
    QMutexLocker lock(&m_slot->mutex);
    m_slot->source = this;
    // A frame decoded before the source existed is announced now.
    if (!m_slot->frameTaken && !m_slot->notifyPending) {
        m_slot->notifyPending = true;
        QMetaObject::invokeMethod(this, &VideoFrameSource::notifyFrame, Qt::QueuedConnection);
    }
}

VideoFrameSource::~VideoFrameSource()
{
    QMutexLocker lock(&m_slot->mutex);
    m_slot->source = nullptr;
}

void VideoFrameSource::notifyFrame()
{
    QSize size;
    int rotation;
    {
        QMutexLocker lock(&m_slot->mutex);
        // Cleared before the listeners run, so a frame arriving meanwhile queues a new call. The
        // listeners run without the lock and may call latestFrame(), which takes it.
        m_slot->notifyPending = false;
        size = m_slot->size;
        rotation = m_slot->rotation;
    }
    // The size listener may delete this source; the guard is checked before any member is used
    // again.
    QPointer<VideoFrameSource> self(this);
    if (size != m_lastSize || rotation != m_lastRotation) {
        m_lastSize = size;
        m_lastRotation = rotation;
        if (auto f = m_listener.frameSizeChanged)
            f(size, rotation);
    }
    if (!self)
        return;
    if (auto f = m_listener.frameAvailable)
        f();
}

QImage VideoFrameSource::latestFrame()
{
    QMutexLocker lock(&m_slot->mutex);
    // Taken is not painted: drops are decided by framePainted alone, and the image stays in the
    // slot for further repaints.
    m_slot->frameTaken = true;
    return m_slot->frame;
}

QSize VideoFrameSource::frameSize() const
{
    QMutexLocker lock(&m_slot->mutex);
    return m_slot->size;
}

int VideoFrameSource::rotation() const
{
    QMutexLocker lock(&m_slot->mutex);
    return m_slot->rotation;
}

void VideoFrameSource::reportFramePainted()
{
    {
        QMutexLocker lock(&m_slot->mutex);
        if (m_slot->framePainted)
            return; // a repaint of a frame already counted
        m_slot->framePainted = true;
    }
    // From here on the mutex is not held, so the paint statistics must stay on one thread.
    const qint64 now = m_clock.elapsed();
    ++m_rendered;
    m_paintTimes.push_back(now);
    if (m_lastPaintAt >= 0) {
        // Judged against the mean before this gap enters it, and only after three intervals. At a
        // mean of 40 ms the limit is max(120, 190) = 190 ms; at 100 ms it is max(300, 250) = 300
        // ms.
        const double interval = double(now - m_lastPaintAt);
        // A freeze: a gap well beyond the usual pace, as the statistics of a browser count it.
        if (m_intervals >= 3 && interval > std::max(3.0 * m_meanInterval, m_meanInterval + 150.0))
            ++m_freezes;
        ++m_intervals;
        // A plain average for the first 30 intervals, then each new one weighs 1/30: 40 then 60
        // gives 50, while a later 70 moves a mean of 40 to 41.
        m_meanInterval += (interval - m_meanInterval) / double(std::min<qint64>(m_intervals, 30));
    }
    m_lastPaintAt = now;
}

// Counts paints, not decoded frames. Paints at 0, 500 and 1000 ms, asked for at 1200 ms, give 2;
// when painting stops the answer falls to 0.
double VideoFrameSource::framesPerSecond()
{
    const qint64 now = m_clock.elapsed();
    while (!m_paintTimes.empty() && now - m_paintTimes.front() > 1000)
        m_paintTimes.pop_front();
    return double(m_paintTimes.size());
}

// ---- track ----

VideoTrack::VideoTrack(QString id, std::shared_ptr<FrameSlot> slot)
    : m_id(std::move(id)), m_source(std::make_unique<VideoFrameSource>(std::move(slot)))
{
}

RtcVideoTrackSettings VideoTrack::settings() const
{
    RtcVideoTrackSettings s;
    const QSize size = m_source->frameSize();
    s.width = size.width();
    s.height = size.height();
    s.frameRate = m_source->framesPerSecond();
    s.label = m_id;
    return s;
}

// ---- data channel ----

namespace {

// A value with no counterpart gives nullopt, which _emitState() passes over.
std::optional<RtcDataChannelState> mapChannelState(GstWebRTCDataChannelState state)
{
    switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING: return RtcDataChannelState::Connecting;
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return RtcDataChannelState::Open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return RtcDataChannelState::Closing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return RtcDataChannelState::Closed;
    default: return std::nullopt;
    }
}

// The shared Marshal stays alive for a handler still running while the channel is destroyed; owner
// is tested only inside the posted call.
struct ChannelHook {
    std::shared_ptr<Marshal> marshal;
    QPointer<DataChannel> owner;
};

} // namespace

DataChannel::DataChannel(GstWebRTCDataChannel *channel, QThread *home)
    : m_channel(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel))),
      m_marshal(std::make_shared<Marshal>(this))
{
    // Comes before the handlers are connected and the first state is queued, so both find the
    // object on its final thread.
    if (home && home != thread())
        moveToThread(home);
    auto onState = +[](GObject *, GParamSpec *, gpointer data) {
        auto *h = static_cast<ChannelHook *>(data);
        QPointer<DataChannel> owner = h->owner;
        h->marshal->post([owner] {
            if (owner)
                owner->_emitState();
        });
    };
    auto onString = +[](GstWebRTCDataChannel *, const gchar *text, gpointer data) {
        auto *h = static_cast<ChannelHook *>(data);
        QPointer<DataChannel> owner = h->owner;
        // The text belongs to the caller of the handler, so it is copied before posting; null
        // becomes an empty message.
        QByteArray bytes(text ? text : "");
        h->marshal->post([owner, bytes] {
            if (owner)
                owner->_emitMessage(bytes, false);
        });
    };
    auto onData = +[](GstWebRTCDataChannel *, GBytes *bytes, gpointer data) {
        auto *h = static_cast<ChannelHook *>(data);
        QPointer<DataChannel> owner = h->owner;
        gsize size = 0;
        const auto *raw = bytes ? static_cast<const char *>(g_bytes_get_data(bytes, &size)) : nullptr;
        QByteArray copy(raw, qsizetype(size));
        h->marshal->post([owner, copy] {
            if (owner)
                owner->_emitMessage(copy, true);
        });
    };
    auto freeHook = +[](gpointer data, GClosure *) { delete static_cast<ChannelHook *>(data); };
    // Each handler owns a hook of its own, freed with its closure. GStreamer may be running a
    // handler on its own thread while this channel disconnects them, and it keeps that handler's
    // closure alive until the call returns; a hook shared with another closure could go first.
    const auto connect = [this, freeHook](const char *signal, GCallback handler) {
        m_handlers << g_signal_connect_data(m_channel, signal, handler, new ChannelHook{m_marshal, this}, freeHook,
                                            GConnectFlags(0));
    };
    connect("notify::ready-state", G_CALLBACK(onState));
    connect("on-message-string", G_CALLBACK(onString));
    connect("on-message-data", G_CALLBACK(onData));
    // The channel may have changed state before the handlers were connected, and no signal would
    // tell of that.
    QMetaObject::invokeMethod(this, &DataChannel::_emitState, Qt::QueuedConnection);
}

DataChannel::~DataChannel()
{
    m_marshal->clear();
    // Disconnecting needs a live channel, so the reference is given up last.
    for (const gulong handler : std::as_const(m_handlers))
        g_signal_handler_disconnect(m_channel, handler);
    gst_object_unref(m_channel);
}

QString DataChannel::label() const
{
    gchar *label = nullptr;
    g_object_get(m_channel, "label", &label, nullptr);
    const QString text = QString::fromUtf8(label ? label : "");
    g_free(label);
    return text;
}

std::optional<RtcDataChannelState> DataChannel::state() const
{
    GstWebRTCDataChannelState state{};
    g_object_get(m_channel, "ready-state", &state, nullptr);
    return mapChannelState(state);
}

bool DataChannel::sendText(const QString &text, QString *error)
{
    // The channel can still close after this check; the send then fails with GStreamer's own text.
    if (state() != RtcDataChannelState::Open) {
        if (error)
            *error = QStringLiteral("data channel is not open");
        return false;
    }
    GError *gerror = nullptr;
    const QByteArray utf8 = text.toUtf8();
    const gboolean ok = gst_webrtc_data_channel_send_string_full(m_channel, utf8.constData(), &gerror);
    if (!ok) {
        if (error)
            *error = QString::fromUtf8(gerror ? gerror->message : "send failed");
        g_clear_error(&gerror);
        return false;
    }
    return true;
}

void DataChannel::close()
{
    gst_webrtc_data_channel_close(m_channel);
}

void DataChannel::_emitState()
{
    // Reads the state as it is now, not as it was when posted. If Open and Closing follow each
    // other before this runs, the first call reports Closing and the second nothing.
    const auto current = state();
    if (!current || current == m_lastEmitted)
        return;
    m_lastEmitted = current;
    if (auto f = m_listener.stateChanged)
        f(*current);
}

std::shared_ptr<DataChannel> DataChannel::make(GstWebRTCDataChannel *channel, QThread *home)
{
    // The last reference may be dropped on any thread, but a QObject must be deleted on its own.
    return std::shared_ptr<DataChannel>(new DataChannel(channel, home), [](DataChannel *c) {
        if (QThread::currentThread() == c->thread())
            delete c;
        else
            c->deleteLater();
    });
}

void DataChannel::setListener(Listener listener)
{
    m_listener = std::move(listener);
    // What came before is handed over from the event loop, ahead of anything later.
    if (m_listener.messageReceived && !m_held.isEmpty() && !m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, &DataChannel::_deliverHeld, Qt::QueuedConnection);
    }
}

void DataChannel::_emitMessage(const QByteArray &data, bool binary)
{
    // A message also waits while older ones are held: with a and b held, c arriving before
    // _deliverHeld() runs is queued third.
    if (!m_listener.messageReceived || !m_held.isEmpty()) {
        m_held.append({data, binary});
        return;
    }
    m_listener.messageReceived(data, binary);
}

void DataChannel::_deliverHeld()
{
    // Cleared first, so that a listener set during delivery can queue another run.
    m_deliveryQueued = false;
    while (!m_held.isEmpty()) {
        // Read anew for each message, as the callback may replace or remove the listener.
        auto f = m_listener.messageReceived;
        if (!f)
            return; // kept for the next listener
        // Removed before the call, so a nested run cannot deliver it twice.
        const auto [data, binary] = m_held.takeFirst();
        f(data, binary);
    }
}

} // namespace gstrtc
