#include "data/models/karaoke_state.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {
constexpr auto field = &StrictJson::present;
const Json *either(const Json &map, const char *first, const char *second)
{
    const Json *v = field(map, first);
    return v ? v : field(map, second);
}
qint64 intOr(const Json *v, qint64 fallback)
{
    return R::_readWholeNumber(v).value_or(fallback);
}
// The remote input's multiline flag: as R::_readBool, its text read untrimmed.
bool untrimmedFlag(const Json *v)
{
    if (!v || v->is_boolean() || v->is_number())
        return R::_readBool(v);
    const QString t = R::textForm(*v).toLower();
    return t == QLatin1String("true") || t == QLatin1String("1");
}
QString text(const Json *v)
{
    return R::_readString(v);
}
} // namespace

std::optional<KaraokeMode> KaraokeModeWire::tryParse(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const QString t = R::textForm(*value).trimmed().toLower();
    if (t == QLatin1String("original"))
        return KaraokeMode::original;
    if (t == QLatin1String("guide_vocal"))
        return KaraokeMode::guideVocal;
    if (t == QLatin1String("instrumental"))
        return KaraokeMode::instrumental;
    return std::nullopt;
}

QString KaraokeModeWire::toWire(KaraokeMode mode)
{
    switch (mode) {
    case KaraokeMode::original:
        return QStringLiteral("original");
    case KaraokeMode::guideVocal:
        return QStringLiteral("guide_vocal");
    case KaraokeMode::instrumental:
        return QStringLiteral("instrumental");
    }
    return QStringLiteral("original");
}

KaraokeState KaraokeState::fromJson(const Json &map)
{
    KaraokeState s;
    if (!map.is_object())
        return s;
    const Json *availability = field(map, "availability");
    const QString a = availability ? R::textForm(*availability).toLower() : QString();
    if (a == QLatin1String("available"))
        s.availability = KaraokeAvailability::available;
    else if (a == QLatin1String("unsupported"))
        s.availability = KaraokeAvailability::unsupported;
    else
        s.availability = R::_readBool(field(map, "available")) ? KaraokeAvailability::available : KaraokeAvailability::unknown;

    if (const Json *modes = either(map, "supportedModes", "supported_modes"); modes && modes->is_array()) {
        s.supportedModes.clear();
        for (const Json &e : *modes)
            if (const auto m = KaraokeModeWire::tryParse(&e); m && !s.supportedModes.contains(*m))
                s.supportedModes.append(*m);
        if (!s.supportedModes.contains(KaraokeMode::original))
            s.supportedModes.append(KaraokeMode::original);
    }

    const Json *volume = either(map, "guideVocalVolume", "guide_vocal_volume");
    double v = 0.2;
    if (volume && volume->is_number()) {
        v = volume->get<double>();
    } else {
        bool ok = false;
        const double parsed = (volume ? R::textForm(*volume) : QString()).trimmed().toDouble(&ok);
        v = ok ? parsed : 0.2;
    }
    s.guideVocalVolume = qBound(0.1, v, 0.8);

    s.code = intOr(field(map, "code"), 500);
    s.message = text(either(map, "message", "msg"));
    s.sourcePackage = text(either(map, "sourcePackage", "source_package"));
    s.songId = text(either(map, "songId", "song_id"));
    s.requestedMode = KaraokeModeWire::tryParse(either(map, "requestedMode", "requested_mode")).value_or(KaraokeMode::original);
    s.effectiveMode = KaraokeModeWire::tryParse(either(map, "effectiveMode", "effective_mode")).value_or(KaraokeMode::original);
    s.switching = R::_readBool(field(map, "switching"));
    s.guideVocalVolumeAdjustable = R::_readBool(either(map, "guideVocalVolumeAdjustable", "guide_vocal_volume_adjustable"));
    s.localVolumeAdjusting = false;
    return s;
}

KaraokeState KaraokeState::copyWith(std::optional<double> volume, std::optional<bool> adjusting,
                                    std::optional<bool> switchingNow) const
{
    KaraokeState s = *this;
    if (volume)
        s.guideVocalVolume = *volume;
    if (adjusting)
        s.localVolumeAdjusting = *adjusting;
    if (switchingNow)
        s.switching = *switchingNow;
    return s;
}

RemoteInputEvent RemoteInputEvent::fromJson(const Json &map)
{
    RemoteInputEvent e;
    e.type = text(field(map, "type"));
    e.requestId = text(field(map, "requestId"));
    if (const Json *token = field(map, "fieldToken"))
        e.fieldToken = R::textForm(*token);
    e.fieldRevision = intOr(field(map, "fieldRevision"), 0);
    e.currentText = text(field(map, "currentText"));
    e.selectionStart = intOr(field(map, "selectionStart"), -1);
    e.selectionEnd = intOr(field(map, "selectionEnd"), -1);
    e.multiline = untrimmedFlag(field(map, "multiline"));
    return e;
}

RemoteInputPollResult RemoteInputPollResult::fromJson(const Json &map)
{
    RemoteInputPollResult r;
    if (!map.is_object())
        return r;
    r.code = intOr(field(map, "code"), -1);
    r.cursor = intOr(field(map, "cursor"), 0);
    r.message = text(field(map, "message"));
    if (const Json *e = field(map, "errorCode"))
        r.errorCode = R::textForm(*e);
    if (const Json *e = field(map, "event"); e && e->is_object())
        r.event = RemoteInputEvent::fromJson(*e);
    return r;
}

bool RemoteInputPollResult::needsConnectionRegistration() const
{
    return errorCode == QStringLiteral("phone_not_connected") || message == QStringLiteral("当前手机未连接设备");
}
