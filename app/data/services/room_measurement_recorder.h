#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class RoomMeasurementChannel;

// One recording input (route) as the recording channel describes it.
class RoomMeasurementInput {
public:
    // Never fails: missing keys give their defaults; a flag is set only by the boolean true.
    static RoomMeasurementInput fromMap(const QVariantMap &map);

    QString routeKey;
    QString name;
    QString type = QStringLiteral("unknown");
    bool builtIn = false;
    bool external = false;
    bool usb = false;
    bool bluetooth = false;
    bool umik1 = false;

    bool operator==(const RoomMeasurementInput &) const = default;
};

// The answer to a start: the route that really records.
struct RoomMeasurementSession {
    RoomMeasurementInput input;
};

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
