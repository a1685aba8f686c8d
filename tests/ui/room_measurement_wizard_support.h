#pragma once

#include "audio/room_correction_capture.h"
#include "core/platform/file_picker_plugin.h"
#include "core/platform/permissions_plugin.h"
#include "core/platform/room_measurement_channel.h"
#include "data/services/device_clients.h"
#include "screens/sound/room_measurement_clock.h"
#include "screens/sound/room_measurement_wizard_state.h"
#include "providers/sound_processing_provider.h"

#include "device_simulator.h"
#include "sim_sound_routes.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <QCoro/QCoroTimer>

#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace roommeasuretest {

// The wizard's time running `scale` times faster than the real clock: a 7.5 s sweep wait takes
// 75 ms at the default. Waits and timers keep their order, since all of them scale alike.
class ScaledClock : public RoomMeasurementClock {
public:
    explicit ScaledClock(double scale = 100.0) : m_scale(scale) { m_real.start(); }
    qint64 nowMs() const override { return qint64(double(m_real.nsecsElapsed()) * m_scale / 1e6); }
    // Never ends early on the scaled clock: a precise timer, re-armed until the time has passed.
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        // The wait may outlive the clock (a wizard closed mid-wait): it keeps its own copies.
        const QElapsedTimer real = m_real;
        const double scale = m_scale;
        const auto now = [&real, scale] { return qint64(double(real.nsecsElapsed()) * scale / 1e6); };
        const qint64 until = now() + duration.count();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        for (qint64 left = until - now(); left > 0; left = until - now()) {
            timer.start(std::max(1, int(std::ceil(double(left) / scale))));
            co_await timer;
        }
    }
    std::unique_ptr<RoomMeasurementTimer> createTimer() override { return std::make_unique<Timer>(m_scale); }

private:
    class Timer : public RoomMeasurementTimer {
    public:
        explicit Timer(double scale) : m_scale(scale) {}
        void start(std::chrono::milliseconds interval, bool periodic, std::function<void()> fire) override
        {
            m_timer.stop();
            QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
            m_timer.setSingleShot(!periodic);
            m_timer.setTimerType(Qt::PreciseTimer);
            m_timer.setInterval(std::max(1, int(std::lround(double(interval.count()) / m_scale))));
            QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
            m_timer.start();
        }
        void stop() override { m_timer.stop(); }

    private:
        double m_scale;
        QTimer m_timer;
    };

    double m_scale;
    QElapsedTimer m_real;
};

// Peaking biquads at 60 and 120 Hz: the room modes of the fake room.
inline std::vector<double> throughRoom(const std::vector<double> &in)
{
    std::vector<double> out = in;
    for (const auto &[f0, gainDb, q] : {std::tuple{60.0, 8.0, 4.0}, std::tuple{120.0, 6.0, 5.0}}) {
        const double A = std::pow(10.0, gainDb / 40.0), w = 2 * M_PI * f0 / 48000.0, alpha = std::sin(w) / (2 * q);
        const double b0 = 1 + alpha * A, b1 = -2 * std::cos(w), b2 = 1 - alpha * A;
        const double a0 = 1 + alpha / A, a1 = -2 * std::cos(w), a2 = 1 - alpha / A;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double &v : out) {
            const double x = v;
            const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return out;
}

// A recording channel standing in for a microphone in a room: each recording holds what the
// microphone would have heard from the start (or the mark) to the stop on the wizard's clock, with
// the player's sweep at the start delay the player answered, through the fake room, plus noise.
class FakeCaptureChannel : public RoomMeasurementChannel {
public:
    explicit FakeCaptureChannel(std::shared_ptr<RoomMeasurementClock> clock) : m_clock(std::move(clock)) {}

    // Scenario.
    QVariantList inputs;
    std::optional<QString> startAnswersRoute; // a start records from this route instead
    bool routeChangedOnStop = false;
    bool emptyAudio = false;
    bool refuseMark = false;
    double amplitude = 0.4;
    double snrDb = 60;
    bool clip = false;
    // The length of the player's sweep, as the wizard's durationMs.
    int sweepMs = 6000;
    std::function<int()> startDelayMs = [] { return 700; };
    // Runs at every start, with the number of starts so far (1 for the first).
    std::function<void(int)> onStart;

    // Observed.
    int starts = 0;
    int stops = 0;
    int marks = 0;
    bool recording = false;
    QList<QVariantMap> startArguments;

    static QVariantMap input(const QString &key, const QString &type, bool builtIn, bool usb, bool bluetooth = false,
                             bool umik1 = false)
    {
        return {{QStringLiteral("routeKey"), key}, {QStringLiteral("name"), QString(key + QStringLiteral(" microphone"))},
                {QStringLiteral("type"), type},    {QStringLiteral("builtIn"), builtIn},
                {QStringLiteral("external"), !builtIn}, {QStringLiteral("usb"), usb},
                {QStringLiteral("bluetooth"), bluetooth}, {QStringLiteral("umik1"), umik1}};
    }

    QCoro::Task<QVariant> listRoomMeasurementInputs() override { co_return inputs; }

    QCoro::Task<QVariant> startRoomMeasurementRecording(QVariantMap arguments) override
    {
        if (recording)
            throw RoomMeasurementChannelError(QStringLiteral("A room measurement recording is already running"));
        ++starts;
        startArguments.append(arguments);
        if (onStart)
            onStart(starts);
        QString key = arguments.value(QStringLiteral("preferredRouteKey")).toString();
        if (startAnswersRoute)
            key = *startAnswersRoute;
        if (key.isEmpty() && !inputs.isEmpty())
            key = inputs.first().toMap().value(QStringLiteral("routeKey")).toString();
        m_route = QVariantMap();
        for (const QVariant &v : inputs) {
            if (v.toMap().value(QStringLiteral("routeKey")).toString() == key)
                m_route = v.toMap();
        }
        if (m_route.isEmpty())
            co_return QVariant();
        recording = true;
        m_startedAt = m_clock->nowMs();
        co_return m_route;
    }

    QCoro::Task<QVariant> markRoomMeasurementRecordingStart() override
    {
        ++marks;
        if (!recording || refuseMark)
            co_return false;
        m_startedAt = m_clock->nowMs();
        co_return true;
    }

    QCoro::Task<QVariant> stopRoomMeasurementRecording() override
    {
        ++stops;
        if (!recording)
            co_return QVariant();
        recording = false;
        const qint64 lengthMs = std::max<qint64>(0, m_clock->nowMs() - m_startedAt);
        QByteArray pcm;
        if (!emptyAudio)
            pcm = render(lengthMs);
        co_return QVariantMap{{QStringLiteral("pcm16"), pcm},
                              {QStringLiteral("sampleRate"), 48000},
                              {QStringLiteral("input"), m_route},
                              {QStringLiteral("routeChanged"), routeChangedOnStop}};
    }

private:
    QByteArray render(qint64 lengthMs) const
    {
        if (m_sweepMs != sweepMs) {
            m_sweep = throughRoom(room_correction_detail::generateSweep(sweepMs));
            m_sweepMs = sweepMs;
        }
        // Plain pointers in the per-sample loops: the sanitized build compiles without
        // optimisation, where each container call per sample costs more than its arithmetic.
        const double *sweep = m_sweep.data();
        const std::size_t sweepLength = m_sweep.size();
        const std::size_t length = std::size_t(lengthMs * 48) + 1;
        const std::size_t start = std::size_t(startDelayMs()) * 48;
        double power = 0;
        for (std::size_t i = 0; i < sweepLength; ++i)
            power += sweep[i] * sweep[i] * amplitude * amplitude;
        const double rms = std::sqrt(power / double(sweepLength));
        const double sigma = rms / std::pow(10.0, snrDb / 20.0);
        const double *noise = unitNoise(unsigned(starts) + 1u, length).data();
        QByteArray pcm(qsizetype(length) * 2, Qt::Uninitialized);
        char *out = pcm.data();
        constexpr double kHighest = 32767.0 / 32768.0;
        for (std::size_t i = 0; i < length; ++i) {
            // The sweep from its start delay on, plus what std::normal_distribution(0, sigma)
            // returns for the same draw.
            const double signal = i >= start && i - start < sweepLength ? amplitude * sweep[i - start] : 0.0;
            double v = signal + (noise[i] * sigma + 0.0);
            if (clip)
                v *= 4;
            v = v < -1.0 ? -1.0 : (kHighest < v ? kHighest : v);
            const auto sample = quint16(qint16(std::lround(v * 32768.0)));
            out[2 * i] = char(sample & 0xff);
            out[2 * i + 1] = char(sample >> 8);
        }
        return pcm;
    }

    // The room's noise, seeded by the number of the recording: the same unit normal draws for every
    // channel of the process, kept and lengthened as needed, since drawing them is most of the
    // time a sanitized build spends on a recording.
    static const std::vector<double> &unitNoise(unsigned seed, std::size_t count)
    {
        struct Draws {
            std::mt19937 rng;
            std::normal_distribution<double> gauss{0.0, 1.0};
            std::vector<double> values;
        };
        static std::map<unsigned, Draws> bySeed;
        auto it = bySeed.find(seed);
        if (it == bySeed.end())
            it = bySeed.emplace(seed, Draws{std::mt19937(seed), {}, {}}).first;
        Draws &d = it->second;
        d.values.reserve(count);
        while (d.values.size() < count)
            d.values.push_back(d.gauss(d.rng));
        return d.values;
    }

    std::shared_ptr<RoomMeasurementClock> m_clock;
    mutable std::vector<double> m_sweep;
    mutable int m_sweepMs = 0;
    QVariantMap m_route;
    qint64 m_startedAt = 0;
};

class GrantingPermissions : public PermissionsPlugin {
public:
    PermissionStatus answer = PermissionStatus::Granted;
    int requests = 0;
    bool isAvailable() const override { return true; }
    PermissionStatus status(Permission) const override { return answer; }
    PermissionStatus request(Permission) override
    {
        ++requests;
        return answer;
    }
};

class ScriptedPicker : public FilePickerPlugin {
public:
    QString path;
    int picks = 0;
    bool isAvailable() const override { return true; }
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)> done) override
    {
        ++picks;
        done(path);
    }
};

// The simulated player as the current device, with fresh fakes of the microphone, the permission
// and the file picker for each test.
struct WizardRig {
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::shared_ptr<ScaledClock> clock;
    std::unique_ptr<FakeCaptureChannel> channel;
    GrantingPermissions permissions;
    ScriptedPicker picker;
    std::unique_ptr<SoundProcessingProvider> provider;

    bool start(const QString &host, QString *error)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(host);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        if (!sim->start(error))
            return false;
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(host, QStringLiteral("Lounge")));
        return true;
    }

    void stop()
    {
        provider.reset();
        DeviceClients::instance().http().clearMdnsDevice();
        sim.reset();
    }

    void reset()
    {
        sim->http().clearFaults();
        sim->http().clearRequests();
        sim->sound() = devicesim::SimSound();
        clock = std::make_shared<ScaledClock>(100.0);
        channel = std::make_unique<FakeCaptureChannel>(clock);
        channel->inputs = {FakeCaptureChannel::input(QStringLiteral("mic:bottom"), QStringLiteral("builtIn"), true, false)};
        devicesim::DeviceSimulator *player = sim.get();
        channel->startDelayMs = [player] { return player->sound().startDelayMs.value_or(700); };
        permissions.answer = PermissionStatus::Granted;
        picker.path.clear();
        picker.picks = 0;
        provider = std::make_unique<SoundProcessingProvider>(DeviceClients::instance().soundProcessing());
        RoomMeasurementWizardState::clearPendingDraft();
    }

    RoomMeasurementWizardState::Options options(const QString &serial)
    {
        RoomMeasurementWizardState::Options o;
        o.deviceSerial = serial;
        o.channel = channel.get();
        o.permissions = &permissions;
        o.filePicker = &picker;
        o.clock = clock;
        return o;
    }
};

inline QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    co_return true;
}

// From the first stage to the first listening position with the level approved.
inline QCoro::Task<bool> walkToPositionReady(RoomMeasurementWizardState &w, ChannelMeasurementMode mode)
{
    w._continueAfterCoverage();
    w._selectChannelMode(mode);
    w._continueAfterChannelSelection();
    if (!co_await waitUntil([&] { return !w.detectingInput(); }))
        co_return false;
    co_await w._continueWithSelectedInput();
    if (w.stage() != MeasurementStage::preparation)
        co_return false;
    w._continueAfterPreparation();
    co_await w._playToneTest();
    if (!co_await waitUntil([&] { return w.levelApproved(); }))
        co_return false;
    w._continueAfterToneTest();
    co_return w.stage() == MeasurementStage::positionReady;
}

// Through all three positions.
inline QCoro::Task<bool> measureAllPositions(RoomMeasurementWizardState &w, ChannelMeasurementMode mode)
{
    if (!co_await walkToPositionReady(w, mode))
        co_return false;
    for (int p = 0; p < 3; ++p)
        co_await w._measureCurrentPosition();
    co_return w.stage() == MeasurementStage::measurementComplete;
}

} // namespace roommeasuretest
