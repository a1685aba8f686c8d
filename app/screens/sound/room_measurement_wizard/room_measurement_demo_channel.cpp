/*
 * Simulates a microphone by timing a take and then synthesising what it would have heard. Start
 * sets the recording flag and the clock, an optional mark restarts the clock, and stop turns the
 * elapsed time into 16-bit PCM. A second start during a take throws, while a mark or stop without
 * one returns false or a null value.
 */
#include "screens/sound/room_measurement_wizard/room_measurement_demo_channel.h"

#include "audio/room_correction_capture.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <random>

namespace {

constexpr int kRate = 48000;
constexpr int kSweepMs = 6000;
constexpr int kStartDelayMs = 700;

// Peaking filters at 60 and 120 Hz: the modes of the demo room.
std::vector<double> throughRoom(std::vector<double> samples)
{
    for (const auto &[f0, gainDb, q] : {std::tuple{60.0, 7.0, 4.0}, std::tuple{120.0, 5.0, 5.0}}) {
        // The amplitude is the square root of the linear gain, since a peaking filter reaches its
        // square at f0: 7 dB gives about 1.496 here and about 2.24 at 60 Hz.
        const double a = std::pow(10.0, gainDb / 40.0), w = 2 * M_PI * f0 / kRate, alpha = std::sin(w) / (2 * q);
        const double b0 = 1 + alpha * a, b1 = -2 * std::cos(w), b2 = 1 - alpha * a;
        const double a0 = 1 + alpha / a, a1 = -2 * std::cos(w), a2 = 1 - alpha / a;
        // Each filter starts from silence and overwrites the samples, so the second one works on
        // the output of the first.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double &v : samples) {
            const double x = v;
            const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return samples;
}

} // namespace

bool RoomMeasurementDemoChannel::requested() { return qEnvironmentVariableIntValue("VELMORA_DEMO_MICROPHONE") == 1; }

QVariantMap RoomMeasurementDemoChannel::input() const
{
    return {{QStringLiteral("routeKey"), QStringLiteral("demo:bottom")},
            {QStringLiteral("name"), QStringLiteral("Demo microphone")},
            {QStringLiteral("type"), QStringLiteral("builtInMic")},
            {QStringLiteral("builtIn"), true},
            {QStringLiteral("external"), false},
            {QStringLiteral("usb"), false},
            {QStringLiteral("bluetooth"), false},
            {QStringLiteral("umik1"), false}};
}

QCoro::Task<QVariant> RoomMeasurementDemoChannel::listRoomMeasurementInputs() { co_return QVariantList{input()}; }

QCoro::Task<QVariant> RoomMeasurementDemoChannel::startRoomMeasurementRecording(QVariantMap)
{
    if (m_recording)
        throw RoomMeasurementChannelError(QStringLiteral("A room measurement recording is already running"));
    m_recording = true;
    ++m_takes;
    m_started.start();
    co_return input();
}

QCoro::Task<QVariant> RoomMeasurementDemoChannel::markRoomMeasurementRecordingStart()
{
    if (!m_recording)
        co_return false;
    // Time before the mark is dropped, so the 700 ms delay counts from here.
    m_started.start();
    co_return true;
}

QCoro::Task<QVariant> RoomMeasurementDemoChannel::stopRoomMeasurementRecording()
{
    if (!m_recording)
        co_return QVariant();
    m_recording = false;
    const qint64 lengthMs = m_started.elapsed();
    static const std::vector<double> sweep = throughRoom(room_correction_detail::generateSweep(kSweepMs));
    // The extra sample keeps the buffer from being empty at 0 ms. A take of 7000 ms gives 336001
    // samples with the sweep starting at 33600; a shorter take cuts the sweep off.
    std::vector<double> out(std::size_t(lengthMs * kRate / 1000) + 1, 0.0);
    const std::size_t start = std::size_t(kStartDelayMs) * kRate / 1000;
    for (std::size_t i = 0; i < sweep.size() && start + i < out.size(); ++i)
        out[start + i] = 0.35 * sweep[i];
    // Seeding with the take number makes the noise repeatable per take yet different between
    // takes.
    std::mt19937 rng{unsigned(m_takes)};
    std::normal_distribution<double> noise(0.0, 0.0006);
    QByteArray pcm(qsizetype(out.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The upper limit maps to 32767; a plain 1.0 would round to 32768, which does not fit in a
        // qint16.
        const double v = std::clamp(out[i] + noise(rng), -1.0, 32767.0 / 32768.0);
        qToLittleEndian<qint16>(qint16(std::lround(v * 32768.0)), pcm.data() + i * 2);
    }
    co_return QVariantMap{{QStringLiteral("pcm16"), pcm},
                          {QStringLiteral("sampleRate"), kRate},
                          {QStringLiteral("input"), input()},
                          {QStringLiteral("routeChanged"), false}};
}
