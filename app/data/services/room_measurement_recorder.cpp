#include "data/services/room_measurement_recorder.h"

#include "data/services/room_measurement_capture.h"
#include "data/services/room_measurement_input.h"

#include "core/platform/room_measurement_channel.h"

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace {

bool flag(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString textOf(const QVariantMap &map, const char *key, const QString &fallback)
{
    const QVariant v = map.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return fallback;
    return v.toString();
}

bool isMap(const QVariant &v) { return v.typeId() == QMetaType::QVariantMap; }

} // namespace

RoomMeasurementInput RoomMeasurementInput::fromMap(const QVariantMap &map)
{
    RoomMeasurementInput in;
    in.routeKey = textOf(map, "routeKey", QString());
    in.name = textOf(map, "name", QString());
    in.type = textOf(map, "type", QStringLiteral("unknown"));
    in.builtIn = flag(map, "builtIn");
    in.external = flag(map, "external");
    in.usb = flag(map, "usb");
    in.bluetooth = flag(map, "bluetooth");
    in.umik1 = flag(map, "umik1");
    return in;
}

RoomMeasurementCapture::RoomMeasurementCapture(QByteArray pcm16, int sampleRate, RoomMeasurementInput input,
                                               bool routeChanged, int startDelayMs, int tailSilenceMs)
    : m_pcm16(std::move(pcm16)), m_sampleRate(sampleRate), m_input(std::move(input)), m_routeChanged(routeChanged),
      m_startDelayMs(startDelayMs), m_tailSilenceMs(tailSilenceMs)
{
}

RoomMeasurementCapture RoomMeasurementCapture::withSweepTiming(int startDelayMs, int tailSilenceMs) const
{
    return RoomMeasurementCapture(m_pcm16, m_sampleRate, m_input, m_routeChanged, startDelayMs, tailSilenceMs);
}

RoomMeasurementRecorder::RoomMeasurementRecorder(RoomMeasurementChannel &channel, Wait wait)
    : m_channel(channel), m_wait(std::move(wait))
{
}

QCoro::Task<QList<RoomMeasurementInput>> RoomMeasurementRecorder::listInputs()
{
    const QVariant reply = co_await m_channel.listRoomMeasurementInputs();
    QList<RoomMeasurementInput> inputs;
    if (reply.typeId() != QMetaType::QVariantList)
        co_return inputs;
    const QVariantList entries = reply.toList();
    for (const QVariant &entry : entries) {
        if (isMap(entry))
            inputs.append(RoomMeasurementInput::fromMap(entry.toMap()));
    }
    co_return inputs;
}

int RoomMeasurementRecorder::_builtInRouteRank(const RoomMeasurementInput &input)
{
    const qsizetype colon = input.routeKey.lastIndexOf(QLatin1Char(':'));
    const QString tail = (colon < 0 ? input.routeKey : input.routeKey.mid(colon + 1)).trimmed().toLower();
    if (tail == QLatin1String("bottom"))
        return 0;
    if (tail.isEmpty())
        return 1;
    if (tail == QLatin1String("both"))
        return 2;
    if (tail == QLatin1String("back"))
        return 3;
    return 2;
}

QList<RoomMeasurementInput> RoomMeasurementRecorder::selectSupportedInputs(const QList<RoomMeasurementInput> &inputs)
{
    QList<RoomMeasurementInput> result;
    std::optional<RoomMeasurementInput> builtIn;
    for (const RoomMeasurementInput &in : inputs) {
        if (!in.builtIn && !in.usb)
            continue;
        if (in.builtIn) {
            if (!builtIn || _builtInRouteRank(in) < _builtInRouteRank(*builtIn))
                builtIn = in;
            continue;
        }
        result.append(in);
    }
    if (builtIn)
        result.append(*builtIn);
    const auto key = [](const RoomMeasurementInput &in) { return in.usb ? 0 : in.builtIn ? 1 : 2; };
    std::stable_sort(result.begin(), result.end(), [&](const RoomMeasurementInput &a, const RoomMeasurementInput &b) {
        if (key(a) != key(b))
            return key(a) < key(b);
        return a.routeKey < b.routeKey;
    });
    return result;
}

QCoro::Task<std::optional<RoomMeasurementSession>> RoomMeasurementRecorder::start(std::optional<QString> preferredRouteKey)
{
    QVariantMap arguments{{QStringLiteral("sampleRate"), kSampleRate}};
    if (preferredRouteKey)
        arguments.insert(QStringLiteral("preferredRouteKey"), *preferredRouteKey);
    const QVariant reply = co_await m_channel.startRoomMeasurementRecording(arguments);
    if (!isMap(reply))
        co_return std::nullopt;
    co_return RoomMeasurementSession{RoomMeasurementInput::fromMap(reply.toMap())};
}

QCoro::Task<bool> RoomMeasurementRecorder::markValidStart()
{
    const QVariant reply = co_await m_channel.markRoomMeasurementRecordingStart();
    co_return reply.typeId() == QMetaType::Bool && reply.toBool();
}

std::optional<RoomMeasurementStopResult> RoomMeasurementRecorder::_decodeStopReply(const QVariant &reply)
{
    if (!isMap(reply))
        return std::nullopt;
    const QVariantMap map = reply.toMap();
    const QVariant input = map.value(QStringLiteral("input"));
    if (!isMap(input))
        return std::nullopt;
    RoomMeasurementStopResult result;
    // A byte array arrives as QByteArray; a byte-data view is a QByteArray over its whole buffer here.
    const QVariant pcm = map.value(QStringLiteral("pcm16"));
    if (pcm.typeId() == QMetaType::QByteArray)
        result.pcm16 = pcm.toByteArray();
    const QVariant rate = map.value(QStringLiteral("sampleRate"));
    bool numeric = false;
    const double rateValue = rate.toDouble(&numeric);
    const bool isNumber = rate.typeId() == QMetaType::Int || rate.typeId() == QMetaType::LongLong
        || rate.typeId() == QMetaType::Double || rate.typeId() == QMetaType::UInt || rate.typeId() == QMetaType::ULongLong;
    if (isNumber && numeric)
        result.sampleRate = int(rateValue);
    result.input = RoomMeasurementInput::fromMap(input.toMap());
    const QVariant changed = map.value(QStringLiteral("routeChanged"));
    result.routeChanged = changed.typeId() == QMetaType::Bool && changed.toBool();
    return result;
}

QCoro::Task<std::optional<RoomMeasurementStopResult>> RoomMeasurementRecorder::_stopRaw()
{
    const QVariant reply = co_await m_channel.stopRoomMeasurementRecording();
    co_return _decodeStopReply(reply);
}

QCoro::Task<std::optional<RoomMeasurementCapture>> RoomMeasurementRecorder::stop()
{
    const std::optional<RoomMeasurementStopResult> result = co_await _stopRaw();
    if (!result || !result->pcm16 || result->pcm16->isEmpty())
        co_return std::nullopt;
    co_return RoomMeasurementCapture(*result->pcm16, result->sampleRate, result->input, result->routeChanged);
}

QCoro::Task<std::optional<RoomMeasurementInput>> RoomMeasurementRecorder::probe(std::optional<QString> preferredRouteKey)
{
    const std::optional<RoomMeasurementSession> session = co_await start(preferredRouteKey);
    if (!session)
        co_return std::nullopt;
    if (m_wait) {
        co_await m_wait(kProbeDuration);
    } else {
        co_await QCoro::sleepFor(kProbeDuration);
    }
    const std::optional<RoomMeasurementStopResult> stopped = co_await _stopRaw();
    if (!stopped || stopped->routeChanged)
        co_return std::nullopt;
    if (preferredRouteKey && session->input.routeKey != *preferredRouteKey)
        co_return std::nullopt;
    if (stopped->input.routeKey != session->input.routeKey)
        co_return std::nullopt;
    co_return session->input;
}
