#pragma once

#include "core/platform/rtc_media_stream.h"
#include "core/platform/rtc_media_stream_track.h"
#include "core/platform/rtc_video_frame_source.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

// The video renderer of the remote screen: the stream it shows and the value (frame size and
// rotation) of that stream's first video track. A source may be set only once it is initialised.
class RemoteVideoRenderer : public QObject {
    Q_OBJECT
public:
    struct Value {
        int width = 0;
        int height = 0;
        int rotation = 0;
        bool operator==(const Value &) const = default;
    };

    explicit RemoteVideoRenderer(QObject *parent = nullptr);
    ~RemoteVideoRenderer() override;

    void initialize();
    bool isInitialized() const { return m_initialized; }
    // Throws std::runtime_error("... initialize before setting ...") before initialize().
    void setSource(std::shared_ptr<RtcMediaStream> stream);
    void clearSource();
    std::shared_ptr<RtcMediaStream> source() const { return m_stream; }
    RtcVideoFrameSource *frameSource() const { return m_frames; }
    Value value() const { return m_value; }
    void dispose();

    // The view reports each picture it painted here.
    void _reportPainted();

    std::function<void()> onResize;
    // The first picture of the current source arrived (once per source).
    std::function<void()> onFirstFrameRendered;

Q_SIGNALS:
    void valueChanged();
    void frameAvailable();

private:
    void attachFrames();
    void detachFrames();
    void setValue(Value value);

    bool m_initialized = false;
    std::shared_ptr<RtcMediaStream> m_stream;
    std::shared_ptr<RtcMediaStreamTrack> m_track;
    RtcVideoFrameSource *m_frames = nullptr;
    Value m_value;
    bool m_firstPainted = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The player's picture, fitted whole and centred in the view, nearest-neighbour, never mirrored,
// turned by the source's rotation. Without a picture it paints the placeholder colour. It is its
// own paint surface, so the page's panel and badges never repaint it.
class AlignedRTCVideoView : public QWidget {
    Q_OBJECT
public:
    explicit AlignedRTCVideoView(RemoteVideoRenderer *renderer, QWidget *parent = nullptr);

    void setPlaceholderColor(const QColor &color);
    QColor placeholderColor() const { return m_placeholder; }
    // The picture's box inside the view (the whole view while there is none).
    QRectF pictureRect() const;
    // Picture width over height: swapped at 90/270 degrees, 1 while a side is 0.
    static double aspectFor(const RemoteVideoRenderer::Value &value);
    // Distinct pictures painted; repaints of the same one are not counted.
    int framesRendered() const { return m_framesRendered; }
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<RemoteVideoRenderer> m_renderer;
    QColor m_placeholder = Qt::black;
    int m_framesRendered = 0;
    qint64 m_lastPaintedKey = 0;
    int m_paints = 0;
};
