#pragma once

#include "data/services/room_measurement_capture.h"
#include "data/services/room_measurement_input.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class RoomMeasurementChannel;

// The answer to a start: the route that really records.
struct RoomMeasurementSession {
    RoomMeasurementInput input;
};

// The decoded reply of a stop.
struct RoomMeasurementStopResult {
    std::optional<QByteArray> pcm16;
    int sampleRate = 48000;
    RoomMeasurementInput input;
    bool routeChanged = false;
};

// The client of the recording channel. Holds no state and buffers no audio; channel errors reach
// the caller unchanged, null replies are not errors.
class RoomMeasurementRecorder {
public:
    using Wait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr int kSampleRate = 48000;
    static constexpr std::chrono::milliseconds kProbeDuration{80};

    // The channel outlives the recorder. Without a wait, the probe sleeps on a Qt timer.
    explicit RoomMeasurementRecorder(RoomMeasurementChannel &channel, Wait wait = {});

    QCoro::Task<QList<RoomMeasurementInput>> listInputs();
    // The inputs that can measure: every USB input and the one preferred built-in input, USB first.
    static QList<RoomMeasurementInput> selectSupportedInputs(const QList<RoomMeasurementInput> &inputs);
    QCoro::Task<std::optional<RoomMeasurementSession>> start(std::optional<QString> preferredRouteKey = std::nullopt);
    QCoro::Task<bool> markValidStart();
    QCoro::Task<std::optional<RoomMeasurementCapture>> stop();
    // A short trial recording that proves the route can record; the trial audio is dropped.
    QCoro::Task<std::optional<RoomMeasurementInput>> probe(std::optional<QString> preferredRouteKey = std::nullopt);

    // Lower is preferred: bottom 0, nothing after the last colon 1, both 2, back 3, anything else 2.
    static int _builtInRouteRank(const RoomMeasurementInput &input);
    static std::optional<RoomMeasurementStopResult> _decodeStopReply(const QVariant &reply);
    QCoro::Task<std::optional<RoomMeasurementStopResult>> _stopRaw();

private:
    RoomMeasurementChannel &m_channel;
    Wait m_wait;
};
