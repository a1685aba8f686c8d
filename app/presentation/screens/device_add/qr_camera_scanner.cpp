/*
 * Turns camera frames into QR texts and tracks whether a camera is present. The capture session
 * feeds a video sink, and each new frame goes to handleFrame, which passes it on for display and
 * offers it to the decoder. The decoder reads one frame at a time on a worker thread and drops
 * those that arrive meanwhile, so slow decoding never builds a queue. Texts come back by signal,
 * and only non-empty results are announced.
 */
#include "presentation/screens/device_add/qr_camera_scanner.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

// Must stand before the ZXing include: it makes text() return a UTF-8 std::string, which
// fromStdString in decode expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

// ---------------------------------------------------------------- camera presence

CameraAvailability &CameraAvailability::instance()
{
    static CameraAvailability *availability = new CameraAvailability;
    return *availability;
}

// Runs on the first question that no override answers; later calls return at once.
void CameraAvailability::ensureWatching()
{
    if (m_devices)
        return;
    auto *devices = new QMediaDevices(this);
    m_devices = devices;
    m_lastAnswer = !QMediaDevices::videoInputs().isEmpty();
    connect(devices, &QMediaDevices::videoInputsChanged, this, [this] {
        const bool now = !QMediaDevices::videoInputs().isEmpty();
        // Only a change between none and some counts: unplugging one of two cameras emits nothing.
        if (now == m_lastAnswer)
            return;
        // Recorded even under an override, so the answer is current once the override is lifted.
        m_lastAnswer = now;
        if (!m_override)
            Q_EMIT changed();
    });
}

bool CameraAvailability::isAvailable()
{
    if (m_override)
        return *m_override;
    ensureWatching();
    return m_lastAnswer;
}

// Passing nullopt returns to the real hardware answer. The signal follows the effective answer:
// forcing true while a camera is present emits nothing.
void CameraAvailability::setOverride(std::optional<bool> available)
{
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
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The view only points into grey's pixels, so grey must outlive it. The row stride is passed
    // because QImage pads rows to 4 bytes: a width of 101 takes 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    QStringList texts;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    return texts;
}

// Returns false when the frame is dropped: decoder busy, null image, or a window wholly outside
// the frame. An empty window means the whole frame.
bool QrFrameDecoder::submit(const QImage &frame, const QRectF &window)
{
    if (m_busy || frame.isNull())
        return false;
    // toAlignedRect rounds outwards, so x 10.4 with width 20.2 becomes pixels 10 to 30; the
    // intersection then keeps the crop inside the image.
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
        if (m_watcher != watcher)
            return;
        m_watcher = nullptr;
        // Cleared before the signal, so a receiver may submit the next frame from its slot.
        m_busy = false;
        Q_EMIT decoded(watcher->result());
    });
    // Set after connecting, so the finish cannot be missed. The worker holds its own image and no
    // pointer to the decoder.
    watcher->setFuture(QtConcurrent::run([part] { return decode(part); }));
    return true;
}

// ---------------------------------------------------------------- camera

struct QrCameraScanner::Camera {
    QMediaCaptureSession session;
    std::unique_ptr<QCamera> camera;
};

QrCameraScanner::QrCameraScanner(QObject *parent)
    : QObject(parent)
    , m_camera(std::make_unique<Camera>())
    , m_sink(new QVideoSink(this))
    , m_decoder(new QrFrameDecoder(this))
{
    m_camera->session.setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &QrCameraScanner::handleFrame);
    connect(m_decoder, &QrFrameDecoder::decoded, this, [this](const QStringList &texts) {
        if (!texts.isEmpty())
            Q_EMIT codesFound(texts);
    });
}

QrCameraScanner::~QrCameraScanner()
{
    if (m_camera->camera)
        m_camera->camera->stop();
    // The session lets go of camera and sink before either is destroyed.
    m_camera->session.setCamera(nullptr);
    m_camera->session.setVideoSink(nullptr);
}

bool QrCameraScanner::start(QString *error)
{
    if (m_camera->camera && m_camera->camera->isActive())
        return true;
    // The camera is created on the first start and kept across stop(), so its signals are
    // connected once.
    if (!m_camera->camera) {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            if (error)
                *error = QStringLiteral("no camera available");
            return false;
        }
        m_camera->camera = std::make_unique<QCamera>(device);
        connect(m_camera->camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &message) {
            Q_EMIT cameraError(message);
        });
        connect(m_camera->camera.get(), &QCamera::torchModeChanged, this, &QrCameraScanner::torchChanged);
        m_camera->session.setCamera(m_camera->camera.get());
    }
    m_camera->camera->start();
    // Catches a failure already known when start() returns; later ones arrive through cameraError.
    if (m_camera->camera->error() != QCamera::NoError) {
        if (error)
            *error = m_camera->camera->errorString();
        return false;
    }
    // hasTorch() can change once a camera exists, so listeners are told to ask again.
    Q_EMIT torchChanged();
    return true;
}

bool QrCameraScanner::stop(QString *error)
{
    if (!m_camera->camera || !m_camera->camera->isActive()) {
        if (error)
            *error = QStringLiteral("camera not running");
        return false;
    }
    m_camera->camera->stop();
    return true;
}

bool QrCameraScanner::isRunning() const
{
    return m_camera->camera && m_camera->camera->isActive();
}

bool QrCameraScanner::hasTorch() const
{
    return m_camera->camera && m_camera->camera->isTorchModeSupported(QCamera::TorchOn);
}

bool QrCameraScanner::isTorchOn() const
{
    return m_camera->camera && m_camera->camera->torchMode() == QCamera::TorchOn;
}

void QrCameraScanner::toggleTorch()
{
    // Also covers the case of no camera, which makes the dereference below valid.
    if (!hasTorch())
        return;
    m_camera->camera->setTorchMode(isTorchOn() ? QCamera::TorchOff : QCamera::TorchOn);
}

QVideoSink *QrCameraScanner::videoSink() const
{
    return m_sink;
}

void QrCameraScanner::handleFrame()
{
    const QVideoFrame frame = m_sink->videoFrame();
    if (!frame.isValid())
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    // Sent before the busy check, so the display gets frames the decoder skips.
    Q_EMIT frameArrived(image);
    if (m_decoder->isBusy())
        return;
    QRectF window;
    // m_window holds fractions of the frame: x 0.25 and width 0.5 of a 1280-pixel image give 320
    // and 640. An empty one leaves window empty, and submit reads the full frame.
    if (!m_window.isEmpty())
        window = QRectF(m_window.x() * image.width(), m_window.y() * image.height(), m_window.width() * image.width(),
                        m_window.height() * image.height());
    m_decoder->submit(image, window);
}
