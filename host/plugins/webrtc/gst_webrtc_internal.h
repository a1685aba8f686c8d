#pragma once

#include "core/platform/rtc_data_channel.h"
#include "core/platform/rtc_media_stream.h"
#include "core/platform/rtc_media_stream_track.h"
#include "core/platform/rtc_states.h"
#include "core/platform/rtc_video_frame_source.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <gst/gst.h>

#include <atomic>
#include <deque>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace gstrtc {

// Runs `fn` on the thread of `target` while it lives. GStreamer's threads post through one of
// these; the owner clears it before it goes away, so no call reaches a destroyed object.
class Marshal {
public:
    explicit Marshal(QObject *target) : m_target(target) {}
    template <typename Fn>
    bool post(Fn &&fn)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_target)
            return false;
        QMetaObject::invokeMethod(m_target, std::forward<Fn>(fn), Qt::QueuedConnection);
        return true;
    }
    // A marshal to `target` that clears itself when `target` goes.
    static std::shared_ptr<Marshal> following(QObject *target)
    {
        auto marshal = std::make_shared<Marshal>(target);
        QObject::connect(target, &QObject::destroyed, [marshal] { marshal->clear(); });
        return marshal;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_target = nullptr;
    }

private:
    QMutex m_mutex;
    QObject *m_target;
};

class VideoFrameSource;

// The hand-over between the decoding thread and the GUI thread: one frame, the latest.
struct FrameSlot {
    QMutex mutex;
    QImage frame;
    bool framePainted = true;
    bool frameTaken = true;
    QSize size;
    int rotation = 0;
    VideoFrameSource *source = nullptr; // under mutex; cleared by the source's destructor
    bool notifyPending = false;         // under mutex

    std::atomic<qint64> framesReceived{0};
    std::atomic<qint64> framesDecoded{0};
    std::atomic<qint64> framesDropped{0};

    void deliver(QImage image);
    void setRotation(int degrees);
};

class VideoFrameSource final : public QObject, public RtcVideoFrameSource {
    Q_OBJECT
public:
    explicit VideoFrameSource(std::shared_ptr<FrameSlot> slot);
    ~VideoFrameSource() override;

    QImage latestFrame() override;
    QSize frameSize() const override;
    int rotation() const override;
    void reportFramePainted() override;
    void setListener(Listener listener) override { m_listener = std::move(listener); }

    // Rendered-frame figures from the paint reports.
    qint64 framesRendered() const { return m_rendered; }
    double framesPerSecond();
    qint64 freezeCount() const { return m_freezes; }
    const std::shared_ptr<FrameSlot> &slot() const { return m_slot; }

    void notifyFrame(); // GUI thread

private:
    std::shared_ptr<FrameSlot> m_slot;
    Listener m_listener;
    QSize m_lastSize;
    int m_lastRotation = 0;
    QElapsedTimer m_clock;
    std::deque<qint64> m_paintTimes; // the last second
    qint64 m_rendered = 0;
    qint64 m_freezes = 0;
    qint64 m_lastPaintAt = -1;
    double m_meanInterval = 0;
    qint64 m_intervals = 0;
};

class VideoTrack final : public RtcMediaStreamTrack {
public:
    VideoTrack(QString id, std::shared_ptr<FrameSlot> slot);
    QString id() const override { return m_id; }
    QString kind() const override { return QStringLiteral("video"); }
    RtcVideoTrackSettings settings() const override;
    RtcVideoFrameSource *frameSource() override { return m_source.get(); }
    VideoFrameSource *source() const { return m_source.get(); }

private:
    QString m_id;
    std::unique_ptr<VideoFrameSource> m_source;
};

class MediaStream final : public RtcMediaStream {
public:
    explicit MediaStream(QString id) : m_id(std::move(id)) {}
    QString id() const override { return m_id; }
    QList<std::shared_ptr<RtcMediaStreamTrack>> videoTracks() const override { return m_tracks; }
    void addTrack(std::shared_ptr<RtcMediaStreamTrack> track) { m_tracks.append(std::move(track)); }

private:
    QString m_id;
    QList<std::shared_ptr<RtcMediaStreamTrack>> m_tracks;
};

class DataChannel final : public QObject, public RtcDataChannel {
    Q_OBJECT
public:
    // Takes a reference. Made on one of GStreamer's threads, it moves to `home` before it listens,
    // so that what the channel delivers from its first message on reaches `home` in order.
    explicit DataChannel(GstWebRTCDataChannel *channel, QThread *home = nullptr);
    ~DataChannel() override;
    // A channel made on another thread goes away on its own: later there, at once here.
    static std::shared_ptr<DataChannel> make(GstWebRTCDataChannel *channel, QThread *home);
    QString label() const override;
    std::optional<RtcDataChannelState> state() const override;
    bool sendText(const QString &text, QString *error) override;
    void close() override;
    void setListener(Listener listener) override;

    void _emitState();
    void _emitMessage(const QByteArray &data, bool binary);

private:
    void _deliverHeld();

    Listener m_listener;
    // Messages that came while nobody listened, or before the ones held were handed over.
    QList<std::pair<QByteArray, bool>> m_held;
    bool m_deliveryQueued = false;

    GstWebRTCDataChannel *m_channel;
    std::shared_ptr<Marshal> m_marshal;
    std::optional<RtcDataChannelState> m_lastEmitted;
    QList<gulong> m_handlers;
};

} // namespace gstrtc
