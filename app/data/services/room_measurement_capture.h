#pragma once

#include "data/services/room_measurement_input.h"

#include <QtCore/QByteArray>

// One finished sweep recording: mono signed 16-bit little-endian samples.
class RoomMeasurementCapture {
public:
    RoomMeasurementCapture(QByteArray pcm16, int sampleRate, RoomMeasurementInput input, bool routeChanged,
                           int startDelayMs = 700, int tailSilenceMs = 500);

    // The same audio, rate, input and route flag with the player's timing of the sweep.
    RoomMeasurementCapture withSweepTiming(int startDelayMs, int tailSilenceMs) const;

    const QByteArray &pcm16() const { return m_pcm16; }
    int sampleRate() const { return m_sampleRate; }
    const RoomMeasurementInput &input() const { return m_input; }
    bool routeChanged() const { return m_routeChanged; }
    int startDelayMs() const { return m_startDelayMs; }
    int tailSilenceMs() const { return m_tailSilenceMs; }

private:
    QByteArray m_pcm16;
    int m_sampleRate;
    RoomMeasurementInput m_input;
    bool m_routeChanged;
    int m_startDelayMs;
    int m_tailSilenceMs;
};
