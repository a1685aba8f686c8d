/*
 * Passes camera pictures to the screen and turns them into QR texts. The media module's camera
 * calls handleFrame, which emits the picture and, when the decoder is idle, submits its scan
 * window to a worker of the shared pool. The texts come back through a future watcher, and a
 * result that is not empty leaves as codesFound. Separately, one process-wide object remembers
 * whether a camera exists and tells listeners when that answer changes. Where the media module
 * does not load, the answers are "no camera" and "no codes".
 */
#include "screens/device_add/qr_camera_scanner.h"

#include "core/platform/media_module.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>

// The camera and the QR reader are the media module's; without it there is no camera.

// ---------------------------------------------------------------- camera presence

CameraAvailability &CameraAvailability::instance()
{
    // Created on first use and never deleted, so no destructor of it runs at exit.
    static CameraAvailability *availability = new CameraAvailability;
    return *availability;
}

void CameraAvailability::ensureWatching()
{
    // m_devices doubles as the mark that watching has begun, which is why the branch without a
    // module stores this in it.
    if (m_devices)
        return;
    MediaModule *media = MediaModule::instance();
    if (!media) {
        m_devices = this; // watched once: no module, no camera
        m_lastAnswer = false;
        return;
    }
    m_devices = media->watchVideoInputs(this, [this](bool now) {
        if (now == m_lastAnswer)
            return;
        // Kept current even under an override, so clearing the override gives the present state;
        // only the signal is held back.
        m_lastAnswer = now;
        if (!m_override)
            Q_EMIT changed();
    }, &m_lastAnswer);
}

bool CameraAvailability::isAvailable()
{
    if (m_override)
        return *m_override;
    ensureWatching();
    return m_lastAnswer;
}

void CameraAvailability::setOverride(std::optional<bool> available)
{
    // Effective answers are compared, not overrides: with a camera present, setting true emits
    // nothing, and setting false after that emits once.
    const bool before = isAvailable();
    m_override = available;
    if (isAvailable() != before)
        Q_EMIT changed();
}

// ---------------------------------------------------------------- decoding

QrFrameDecoder::QrFrameDecoder(QObject *parent)
    : QObject(parent)
{
}

// A decode still running finishes on its worker; its watcher goes with the decoder.
QrFrameDecoder::~QrFrameDecoder() = default;

QStringList QrFrameDecoder::decode(const QImage &image)
{
    if (image.isNull())
        return {};
    MediaModule *media = MediaModule::instance();
    return media ? media->decodeQrCodes(image) : QStringList();
}

bool QrFrameDecoder::submit(const QImage &frame, const QRectF &window)
{
    if (m_busy || frame.isNull())
        return false;
    // toAlignedRect rounds outwards, so partly covered pixels are kept: 10.4 to 20.6 becomes 10 to
    // 21. A window wholly outside the frame leaves nothing to decode and must not set m_busy.
    QRect crop = window.isEmpty() ? frame.rect() : window.toAlignedRect().intersected(frame.rect());
    if (crop.isEmpty())
        return false;
    m_busy = true;
    // The copy of the window is the worker's own; the frame may be reused by the camera.
    const QImage part = frame.copy(crop);
    auto *watcher = new QFutureWatcher<QStringList>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Only the watcher of the current decode may clear the busy state and deliver a result.
        if (m_watcher != watcher)
            return;
        m_watcher = nullptr;
        m_busy = false;
        Q_EMIT decoded(watcher->result());
    });
    // The job captures the cropped image by value and calls a static function, so the worker
    // touches no member of the decoder.
    watcher->setFuture(QtConcurrent::run(WorkerPool::instance(), [part] { return decode(part); }));
    return true;
}

// ---------------------------------------------------------------- camera

QrCameraScanner::QrCameraScanner(QObject *parent)
    : QObject(parent)
    , m_decoder(new QrFrameDecoder(this))
{
    if (MediaModule *media = MediaModule::instance()) {
        // The callbacks hold a guarded pointer, so one that arrives after the scanner is gone does
        // nothing.
        QPointer<QrCameraScanner> self(this);
        MediaCamera::Listener listener;
        listener.frameChanged = [self] {
            if (self)
                self->handleFrame();
        };
        listener.torchChanged = [self] {
            if (self)
                Q_EMIT self->torchChanged();
        };
        listener.error = [self](const QString &message) {
            if (self)
                Q_EMIT self->cameraError(message);
        };
        m_camera = media->createCamera(std::move(listener));
    }
    connect(m_decoder, &QrFrameDecoder::decoded, this, [this](const QStringList &texts) {
        if (!texts.isEmpty())
            Q_EMIT codesFound(texts);
    });
}

QrCameraScanner::~QrCameraScanner() = default;

bool QrCameraScanner::start(QString *error)
{
    if (!m_camera) {
        if (error)
            *error = QStringLiteral("no camera available");
        return false;
    }
    // A running camera counts as success and gets no second start.
    if (m_camera->isRunning())
        return true;
    if (!m_camera->start(error))
        return false;
    Q_EMIT torchChanged();
    return true;
}

bool QrCameraScanner::stop(QString *error)
{
    if (!m_camera || !m_camera->isRunning()) {
        if (error)
            *error = QStringLiteral("camera not running");
        return false;
    }
    return m_camera->stop(error);
}

bool QrCameraScanner::isRunning() const
{
    return m_camera && m_camera->isRunning();
}

bool QrCameraScanner::hasTorch() const
{
    return m_camera && m_camera->hasTorch();
}

bool QrCameraScanner::isTorchOn() const
{
    return m_camera && m_camera->isTorchOn();
}

void QrCameraScanner::toggleTorch()
{
    if (!hasTorch())
        return;
    m_camera->setTorchOn(!isTorchOn());
}

QVideoSink *QrCameraScanner::videoSink() const
{
    return m_camera ? m_camera->videoSink() : nullptr;
}

void QrCameraScanner::handleFrame()
{
    const QImage image = m_camera ? m_camera->currentFrame() : QImage();
    if (image.isNull())
        return;
    // Emitted before the busy check, so the screen also gets the pictures the decoder skips. A
    // directly connected slot can still set the scan window here, since m_window is read further
    // down.
    Q_EMIT frameArrived(image);
    if (m_decoder->isBusy())
        return;
    // Scales the fraction to pixels: (0.25, 0.25, 0.5, 0.5) of a 1280x720 picture is 640x360 at
    // (320, 180). With no fraction set the rectangle stays empty and the whole picture is decoded.
    QRectF window;
    if (!m_window.isEmpty())
        window = QRectF(m_window.x() * image.width(), m_window.y() * image.height(), m_window.width() * image.width(),
                        m_window.height() * image.height());
    m_decoder->submit(image, window);
}
