#pragma once

#include "core/platform/room_measurement_channel.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>

#include <memory>

class QAudioSource;
class QIODevice;
class QMediaDevices;

// The recording channel on the computer's own audio inputs through Qt Multimedia. Records one
// input at a time at 48 kHz mono 16-bit (or the device's preferred rate when it refuses that),
// keeps the audio in memory only, and drops it at the stop. Lives on the UI thread.
class QtRoomMeasurementChannel : public QObject, public RoomMeasurementChannel {
    Q_OBJECT
public:
    explicit QtRoomMeasurementChannel(QObject *parent = nullptr);
    ~QtRoomMeasurementChannel() override;

    QCoro::Task<QVariant> listRoomMeasurementInputs() override;
    QCoro::Task<QVariant> startRoomMeasurementRecording(QVariantMap arguments) override;
    QCoro::Task<QVariant> markRoomMeasurementRecordingStart() override;
    QCoro::Task<QVariant> stopRoomMeasurementRecording() override;

    bool isRecording() const { return bool(m_source); }

    // The input map of a device by its id and description; isDefault marks the system's default input.
    static QVariantMap inputMap(const QByteArray &id, const QString &description, bool isDefault);
    // Interleaved samples of format → mono signed 16-bit little-endian.
    static QByteArray toMonoPcm16(const QByteArray &data, const QAudioFormat &format);

private:
    void _readAvailable();
    void _stopSource();
    QVariantMap _currentInputMap() const;
    QList<QAudioDevice> _inputsOrFail() const;

    QMediaDevices *m_devices;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io;
    QAudioDevice m_device;
    QAudioFormat m_format;
    QElapsedTimer m_clock;           // runs from the start call
    QByteArray m_pcm16;              // mono 16-bit, sample 0 at the start call
    bool m_firstBuffer = true;
    bool m_routeChanged = false;
    qint64 m_markSample = -1;
};
