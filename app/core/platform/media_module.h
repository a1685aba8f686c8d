#pragma once

#include "core/platform/room_measurement_channel.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class QObject;
class QVideoSink;

// The computer's camera, as the pairing scanner uses it. Calls come on the GUI thread; the
// listener's calls too.
class MediaCamera {
public:
    struct Listener {
        std::function<void()> frameChanged;       // the sink holds a new picture
        std::function<void()> torchChanged;
        std::function<void(const QString &message)> error;
    };
    virtual ~MediaCamera() = default;
    // Opens the default camera; false with the reason when there is none or it fails.
    virtual bool start(QString *error) = 0;
    // Closes the camera; false with the reason when it was not running.
    virtual bool stop(QString *error) = 0;
    virtual bool isRunning() const = 0;
    virtual bool hasTorch() const = 0;
    virtual bool isTorchOn() const = 0;
    virtual void setTorchOn(bool on) = 0;
    // Where the pictures come in; a picture handed to it counts as one from the camera.
    virtual QVideoSink *videoSink() const = 0;
    // The sink's current picture; null when it holds none.
    virtual QImage currentFrame() const = 0;
};

// The media features (camera, QR decoding, audio recording) live in a module of their own, in
// data/modules beside the application library, so that the media framework and the barcode
// reader are loaded when a feature first needs them rather than at every start.
class MediaModule {
public:
    virtual ~MediaModule() = default;

    // The texts of the QR codes in image (any thread).
    virtual QStringList decodeQrCodes(const QImage &image) = 0;
    // Follows the video inputs: *available is whether there is one now; changed is called with
    // each new answer. The returned watcher belongs to parent.
    virtual QObject *watchVideoInputs(QObject *parent, std::function<void(bool available)> changed,
        bool *available) = 0;
    virtual std::unique_ptr<MediaCamera> createCamera(MediaCamera::Listener listener) = 0;
    // The recording channel on the computer's own audio inputs.
    virtual std::shared_ptr<RoomMeasurementChannel> createRoomMeasurementChannel() = 0;

    // The module, loaded on the first call; nullptr when it cannot be loaded (the reason in
    // error; the load is tried once).
    static MediaModule *instance(QString *error = nullptr);
};

// The recording channel when the media module cannot be loaded: every call fails with the reason.
class UnavailableRoomMeasurementChannel final : public RoomMeasurementChannel {
public:
    explicit UnavailableRoomMeasurementChannel(QString reason) : m_reason(std::move(reason)) {}
    QCoro::Task<QVariant> listRoomMeasurementInputs() override { return fail(m_reason); }
    QCoro::Task<QVariant> startRoomMeasurementRecording(QVariantMap) override { return fail(m_reason); }
    QCoro::Task<QVariant> markRoomMeasurementRecordingStart() override { return fail(m_reason); }
    QCoro::Task<QVariant> stopRoomMeasurementRecording() override { return fail(m_reason); }

private:
    static QCoro::Task<QVariant> fail(QString reason)
    {
        throw RoomMeasurementChannelError(reason);
        co_return QVariant();
    }
    QString m_reason;
};

// The entry routine the media module exports.
using VhMediaModuleEntry = MediaModule *(*)();
inline constexpr const char *kVhMediaModuleSymbol = "velmora_media_module";
