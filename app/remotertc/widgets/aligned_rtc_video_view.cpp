#include "remotertc/widgets/aligned_rtc_video_view.h"

#include <QtGui/QPainter>

#include <stdexcept>

RemoteVideoRenderer::RemoteVideoRenderer(QObject *parent) : QObject(parent) {}

RemoteVideoRenderer::~RemoteVideoRenderer()
{
    *m_alive = false;
    detachFrames();
}

void RemoteVideoRenderer::initialize()
{
    m_initialized = true;
}

void RemoteVideoRenderer::setSource(std::shared_ptr<RtcMediaStream> stream)
{
    if (!m_initialized)
        throw std::runtime_error("Renderer not ready: call initialize before setting a source");
    if (stream == m_stream)
        return;
    detachFrames();
    m_stream = std::move(stream);
    m_firstPainted = false;
    attachFrames();
    Q_EMIT frameAvailable();
}

void RemoteVideoRenderer::clearSource()
{
    detachFrames();
    m_stream.reset();
    m_firstPainted = false;
    setValue({});
    Q_EMIT frameAvailable();
}

void RemoteVideoRenderer::dispose()
{
    clearSource();
    m_initialized = false;
}

void RemoteVideoRenderer::attachFrames()
{
    if (!m_stream)
        return;
    const auto tracks = m_stream->videoTracks();
    if (tracks.isEmpty())
        return;
    m_track = tracks.constFirst();
    m_frames = m_track ? m_track->frameSource() : nullptr;
    if (!m_frames)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // The source calls from the decoder's side; the view follows on the event loop.
    RtcVideoFrameSource::Listener listener;
    listener.frameAvailable = [this, alive] {
        QMetaObject::invokeMethod(
            this,
            [this, alive] {
                if (!alive.lock())
                    return;
                bool first = false;
                if (m_frames) {
                    const QSize size = m_frames->frameSize();
                    if (size.width() > 0 && size.height() > 0) {
                        setValue({size.width(), size.height(), m_frames->rotation()});
                        first = !m_firstPainted;
                        m_firstPainted = true;
                    }
                }
                Q_EMIT frameAvailable();
                // The first picture of this source is in: the page may show it now.
                if (first && onFirstFrameRendered)
                    onFirstFrameRendered();
            },
            Qt::QueuedConnection);
    };
    listener.frameSizeChanged = [this, alive](QSize size, int rotation) {
        QMetaObject::invokeMethod(
            this,
            [this, alive, size, rotation] {
                if (alive.lock())
                    setValue({size.width(), size.height(), rotation});
            },
            Qt::QueuedConnection);
    };
    const auto frameAvailableNow = listener.frameAvailable;
    m_frames->setListener(std::move(listener));
    // A source that already holds a picture counts as one arriving now.
    const QSize size = m_frames->frameSize();
    if (size.width() > 0 && size.height() > 0)
        frameAvailableNow();
}

void RemoteVideoRenderer::detachFrames()
{
    if (m_frames)
        m_frames->setListener({});
    m_frames = nullptr;
    m_track.reset();
}

void RemoteVideoRenderer::setValue(Value value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
    if (onResize)
        onResize();
}

void RemoteVideoRenderer::_reportPainted()
{
    if (m_frames)
        m_frames->reportFramePainted();
}

AlignedRTCVideoView::AlignedRTCVideoView(RemoteVideoRenderer *renderer, QWidget *parent) : QWidget(parent), m_renderer(renderer)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (renderer) {
        connect(renderer, &RemoteVideoRenderer::frameAvailable, this, qOverload<>(&QWidget::update));
        connect(renderer, &RemoteVideoRenderer::valueChanged, this, qOverload<>(&QWidget::update));
    }
}

void AlignedRTCVideoView::setPlaceholderColor(const QColor &color)
{
    if (color == m_placeholder)
        return;
    m_placeholder = color;
    update();
}

double AlignedRTCVideoView::aspectFor(const RemoteVideoRenderer::Value &value)
{
    if (value.width <= 0 || value.height <= 0)
        return 1.0;
    const bool turned = value.rotation == 90 || value.rotation == 270;
    return turned ? double(value.height) / value.width : double(value.width) / value.height;
}

QRectF AlignedRTCVideoView::pictureRect() const
{
    const QRectF box(rect());
    if (!m_renderer || box.isEmpty())
        return box;
    const double a = aspectFor(m_renderer->value());
    double w = box.width();
    double h = w / a;
    if (h > box.height()) {
        h = box.height();
        w = h * a;
    }
    return QRectF(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

void AlignedRTCVideoView::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter painter(this);
    painter.fillRect(rect(), m_placeholder);
    if (!m_renderer || !m_renderer->source() || !m_renderer->frameSource())
        return;
    const QImage frame = m_renderer->frameSource()->latestFrame();
    if (frame.isNull())
        return;
    const QRectF target = pictureRect();
    const int rotation = m_renderer->value().rotation;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (rotation == 90 || rotation == 180 || rotation == 270) {
        painter.translate(target.center());
        painter.rotate(rotation);
        const bool turned = rotation != 180;
        const QSizeF drawn = turned ? QSizeF(target.height(), target.width()) : target.size();
        painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), frame);
    } else {
        painter.drawImage(target, frame);
    }
    // A repaint of the same picture (under the panel or a badge) is not a rendered frame.
    if (frame.cacheKey() == m_lastPaintedKey)
        return;
    m_lastPaintedKey = frame.cacheKey();
    ++m_framesRendered;
    m_renderer->_reportPainted();
}
