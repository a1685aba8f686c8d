// The media module: the camera, the QR reader and the audio recording channel on Qt Multimedia
// and the barcode library. The application loads it the first time one of them is needed.
#include "core/platform/media_module.h"
#include "media/room_measurement_qt_channel.h"

#include <QtCore/QObject>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

// ReadBarcode.h reads this macro, so it has to be defined ahead of the include. With it,
// Result::text() returns a UTF-8 std::string, which QString::fromStdString() in decodeQrCodes()
// relies on.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {

// Holds one camera behind one capture session. The sink exists from construction on, so
// videoSink() can be wired to a view before start(). The QCamera is made by the first start() that
// finds a device and is kept across stop().
class QtMediaCamera final : public MediaCamera {
public:
    explicit QtMediaCamera(Listener listener) : m_listener(std::move(listener)), m_sink(std::make_unique<QVideoSink>())
    {
        m_session.setVideoSink(m_sink.get());
        // The sink is both sender and context, so the connection ends with it; the lambda's raw
        // this stays valid because this object owns the sink.
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(), [this] {
            if (m_listener.frameChanged)
                m_listener.frameChanged();
        });
    }

    // Members are destroyed in reverse order of declaration, camera and sink before the session.
    // The session is therefore made to let go of both while they still exist.
    ~QtMediaCamera() override
    {
        if (m_camera)
            m_camera->stop();
        m_session.setCamera(nullptr);
        m_session.setVideoSink(nullptr);
    }

    bool start(QString *error) override
    {
        if (m_camera && m_camera->isActive())
            return true;
        if (!m_camera) {
            // The default input is looked up only while there is no QCamera. After a start that
            // found no device m_camera is still empty, so the next call looks again.
            const QCameraDevice device = QMediaDevices::defaultVideoInput();
            if (device.isNull()) {
                if (error)
                    *error = QStringLiteral("no camera available");
                return false;
            }
            m_camera = std::make_unique<QCamera>(device);
            QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_camera.get(),
                             [this](QCamera::Error, const QString &message) {
                                 if (m_listener.error)
                                     m_listener.error(message);
                             });
            QObject::connect(m_camera.get(), &QCamera::torchModeChanged, m_camera.get(), [this] {
                if (m_listener.torchChanged)
                    m_listener.torchChanged();
            });
            m_session.setCamera(m_camera.get());
        }
        m_camera->start();
        // start() returns nothing, so a failure is read from error() straight after it. One that
        // arises later arrives through m_listener.error. The QCamera is kept, and the next start()
        // tries the same device.
        if (m_camera->error() != QCamera::NoError) {
            if (error)
                *error = m_camera->errorString();
            return false;
        }
        return true;
    }

    bool stop(QString *error) override
    {
        if (!m_camera || !m_camera->isActive()) {
            if (error)
                *error = QStringLiteral("camera not running");
            return false;
        }
        m_camera->stop();
        return true;
    }

    bool isRunning() const override { return m_camera && m_camera->isActive(); }
    bool hasTorch() const override { return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn); }
    bool isTorchOn() const override { return m_camera && m_camera->torchMode() == QCamera::TorchOn; }

    // hasTorch() is also the null check: before the first successful device lookup the call does
    // nothing.
    void setTorchOn(bool on) override
    {
        if (hasTorch())
            m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    }

    QVideoSink *videoSink() const override { return m_sink.get(); }

    QImage currentFrame() const override
    {
        const QVideoFrame frame = m_sink->videoFrame();
        return frame.isValid() ? frame.toImage() : QImage();
    }

private:
    Listener m_listener;
    QMediaCaptureSession m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
};

class QtMediaModule final : public MediaModule {
public:
    QStringList decodeQrCodes(const QImage &image) override
    {
        if (image.isNull())
            return {};
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        // The view only points at the pixels of grey, which must outlive it. The row stride is
        // passed because QImage pads rows to four bytes: a grey image 641 pixels wide has 644
        // bytes per line.
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                    int(grey.bytesPerLine()));
        QStringList texts;
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
            if (result.isValid())
                texts.append(QString::fromStdString(result.text()));
        return texts;
    }

    // Writes the present state to available at once; changed runs only on later signals. The
    // returned object is sender and context of the connection, so deleting it, directly or through
    // parent, ends the watch.
    QObject *watchVideoInputs(QObject *parent, std::function<void(bool available)> changed, bool *available) override
    {
        auto *devices = new QMediaDevices(parent);
        if (available)
            *available = !QMediaDevices::videoInputs().isEmpty();
        QObject::connect(devices, &QMediaDevices::videoInputsChanged, devices, [changed = std::move(changed)] {
            if (changed)
                changed(!QMediaDevices::videoInputs().isEmpty());
        });
        return devices;
    }

    std::unique_ptr<MediaCamera> createCamera(MediaCamera::Listener listener) override
    {
        return std::make_unique<QtMediaCamera>(std::move(listener));
    }

    std::shared_ptr<RoomMeasurementChannel> createRoomMeasurementChannel() override
    {
        return std::make_shared<QtRoomMeasurementChannel>();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT MediaModule *velmora_media_module()
{
    // Built on the first call and shared by later ones. The caller gets a borrowed pointer and
    // must not delete it.
    static QtMediaModule module;
    return &module;
}
