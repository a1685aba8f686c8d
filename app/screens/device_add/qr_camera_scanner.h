#pragma once

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <memory>
#include <optional>

class MediaCamera;
class QVideoSink;

// Whether the computer has a camera, following cameras that come and go. Tests set the answer.
class CameraAvailability : public QObject {
    Q_OBJECT
public:
    static CameraAvailability &instance();
    bool isAvailable();
    // Replaces what the system says (tests; nullopt returns to the system's answer).
    void setOverride(std::optional<bool> available);

Q_SIGNALS:
    void changed();

private:
    CameraAvailability() = default;
    void ensureWatching();

    QObject *m_devices = nullptr;
    std::optional<bool> m_override;
    bool m_lastAnswer = false;
};

// Reads QR codes from pictures: the scan window of each picture is decoded off the UI thread,
// one picture at a time; pictures that arrive while one is being decoded are skipped, so the
// picture on screen keeps the camera's rate.
class QrFrameDecoder : public QObject {
    Q_OBJECT
public:
    explicit QrFrameDecoder(QObject *parent = nullptr);
    ~QrFrameDecoder() override;

    // Starts decoding window (in the picture's pixels; the whole picture when empty) of frame;
    // false when a decode is still running and the frame was skipped.
    bool submit(const QImage &frame, const QRectF &window = QRectF());
    bool isBusy() const { return m_busy; }
    // The texts of the QR codes in image (any thread).
    static QStringList decode(const QImage &image);

Q_SIGNALS:
    // Each finished decode, with the codes' texts (empty when none was read).
    void decoded(const QStringList &texts);

private:
    QObject *m_watcher = nullptr;
    bool m_busy = false;
};

// The camera behind the scanner screen: the system's default camera into a video sink. Every
// picture the sink receives (from the camera, or handed to it) is shown and decoded the same way.
class QrCameraScanner : public QObject {
    Q_OBJECT
public:
    explicit QrCameraScanner(QObject *parent = nullptr);
    ~QrCameraScanner() override;

    // Opens the default camera; false with the reason when there is none or it fails.
    bool start(QString *error);
    // Closes the camera; false with the reason when it was not running.
    bool stop(QString *error);
    bool isRunning() const;

    bool hasTorch() const;
    bool isTorchOn() const;
    // Turns the torch on or off; nothing without a camera that has one.
    void toggleTorch();

    // Where the pictures come in.
    QVideoSink *videoSink() const;
    // The part of each picture that is decoded, as a fraction of it (0..1, centred).
    void setScanWindow(const QRectF &fraction) { m_window = fraction; }
    QrFrameDecoder *decoder() const { return m_decoder; }

Q_SIGNALS:
    // A picture for the screen, as it arrived.
    void frameArrived(const QImage &frame);
    // The QR codes read in the scan window of a picture.
    void codesFound(const QStringList &texts);
    void torchChanged();
    void cameraError(const QString &message);

private:
    void handleFrame();

    std::unique_ptr<MediaCamera> m_camera; // from the media module; none when it cannot load
    QrFrameDecoder *m_decoder;
    QRectF m_window;
};
