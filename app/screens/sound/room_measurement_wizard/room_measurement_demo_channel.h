#pragma once

#include "core/platform/room_measurement_channel.h"

#include <QtCore/QElapsedTimer>

// A recording channel for the demo without a microphone: one built-in input that "hears" the
// player's measurement sweep through a small room (two low-frequency modes) at the player's usual
// start delay, with a little noise. Chosen only when the demo asks for it.
class RoomMeasurementDemoChannel : public RoomMeasurementChannel {
public:
    // Whether the demo asked for the simulated microphone (VELMORA_DEMO_MICROPHONE=1).
    static bool requested();

    QCoro::Task<QVariant> listRoomMeasurementInputs() override;
    QCoro::Task<QVariant> startRoomMeasurementRecording(QVariantMap arguments) override;
    QCoro::Task<QVariant> markRoomMeasurementRecordingStart() override;
    QCoro::Task<QVariant> stopRoomMeasurementRecording() override;

private:
    QVariantMap input() const;
    QElapsedTimer m_started;
    bool m_recording = false;
    int m_takes = 0;
};
