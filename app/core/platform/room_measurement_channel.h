#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <stdexcept>

// The recording side of a room measurement, as a channel of four calls whose replies are plain
// values (maps, lists, texts, numbers, booleans and byte arrays). A null reply is an invalid QVariant.
//
//   listRoomMeasurementInputs()             → a list of input maps, or null
//   startRoomMeasurementRecording(args)     → args {"sampleRate": 48000, "preferredRouteKey"?: text};
//                                             the input map of the route really recording, or null
//   markRoomMeasurementRecordingStart()     → bool: the valid audio starts here
//   stopRoomMeasurementRecording()          → {"pcm16": bytes, "sampleRate": number, "input": map,
//                                              "routeChanged": bool}, or null
//
// An input map holds "routeKey", "name", "type" and the booleans "builtIn", "external", "usb",
// "bluetooth" and "umik1". The audio is mono signed 16-bit little-endian and begins at the start
// call (or at the mark when one was set). One recording at a time. A call that cannot be served
// fails with RoomMeasurementChannelError.
class RoomMeasurementChannel {
public:
    virtual ~RoomMeasurementChannel() = default;

    virtual QCoro::Task<QVariant> listRoomMeasurementInputs() = 0;
    virtual QCoro::Task<QVariant> startRoomMeasurementRecording(QVariantMap arguments) = 0;
    virtual QCoro::Task<QVariant> markRoomMeasurementRecordingStart() = 0;
    virtual QCoro::Task<QVariant> stopRoomMeasurementRecording() = 0;
};

// A failed channel call; its text says why in English.
class RoomMeasurementChannelError : public std::runtime_error {
public:
    explicit RoomMeasurementChannelError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
