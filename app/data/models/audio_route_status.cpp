/*
 * Turns the device's route replies into records and picks icons for output ports. A status is
 * built from the input and output selections, each with its ports, and from the gain section. The
 * reply to an input change is first tried as a full status, whose input fills in what the reply
 * itself leaves out. Reading is lenient: unusable ports are skipped and missing flags become
 * false, and only a reply without its essential parts gives none.
 */
#include "data/models/audio_route_status.h"

#include "data/models/audio_input_route_set_result.h"
#include "data/models/audio_route_icon_resolver.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;

namespace {
constexpr auto field = &StrictJson::present;
constexpr auto gainInt = &R::_readWholeNumber;
// Makes ids and types comparable: " HDMI " becomes "hdmi", and blank text becomes none so that it
// cannot match anything.
std::optional<QString> normalized(const QString &t)
{
    const QString n = t.trimmed().toLower();
    return n.isEmpty() ? std::nullopt : std::optional<QString>(n);
}
} // namespace

// Accepts a flag in several forms. Flags and numbers are tried first, then the texts "1" and
// "true" in any letter case; other text such as "yes", other types and an absent value are false.
bool AudioPortCapability::_boolFromDynamic(const Json *value)
{
    if (!value)
        return false;
    if (const std::optional<bool> flag = R::_flagOrNumber(value))
        return *flag;
    if (value->is_string()) {
        const QString t = R::textForm(*value);
        return t == QLatin1String("1") || t.toLower() == QLatin1String("true");
    }
    return false;
}

AudioPortCapability AudioPortCapability::fromJson(const Json &map)
{
    AudioPortCapability p;
    p.id = R::_readString(field(map, "id"));
    p.uiType = R::_readString(field(map, "uiType"));
    p.available = _boolFromDynamic(field(map, "available"));
    return p;
}

AudioRouteSelection AudioRouteSelection::fromJson(const Json &map)
{
    AudioRouteSelection s;
    s.current = R::_readNonNullText(field(map, "current"));
    s.confirmed = AudioPortCapability::_boolFromDynamic(field(map, "confirmed"));
    s.lastKnown = R::_readNonNullText(field(map, "lastKnown"));
    if (const Json *ports = field(map, "ports"); ports && ports->is_array()) {
        for (const Json &e : *ports) {
            if (!e.is_object())
                continue;
            const AudioPortCapability p = AudioPortCapability::fromJson(e);
            // A port needs both an id and a type to be listed. One marked unavailable is still
            // kept, so users of the list must look at available themselves.
            if (!p.id.isEmpty() && !p.uiType.isEmpty())
                s.ports.append(p);
        }
    }
    return s;
}

AudioOutputGainStatus AudioOutputGainStatus::fromJson(const Json &value)
{
    AudioOutputGainStatus g;
    // Anything but an object leaves the defaults: not visible, not supported, no current value and
    // a range of 0 to 13.
    if (!value.is_object())
        return g;
    g.visible = AudioPortCapability::_boolFromDynamic(field(value, "visible"));
    g.supported = AudioPortCapability::_boolFromDynamic(field(value, "supported"));
    // The current gain stays none when it cannot be read, while the limits below fall back to 0
    // and 13, so a range is always present.
    g.currentDb = gainInt(field(value, "currentDb"));
    g.minDb = gainInt(field(value, "minDb")).value_or(0);
    g.maxDb = gainInt(field(value, "maxDb")).value_or(13);
    g.confirmed = AudioPortCapability::_boolFromDynamic(field(value, "confirmed"));
    g.error = R::_readNonNullText(field(value, "error"));
    return g;
}

std::optional<AudioRouteStatus> AudioRouteStatus::tryParse(const Json &map)
{
    const Json *input = field(map, "input");
    const Json *output = field(map, "output");
    // Both selections are checked before any field is read, so a status never holds just one of
    // them.
    if (!input || !input->is_object() || !output || !output->is_object())
        return std::nullopt;
    AudioRouteStatus s;
    s.deviceModel = R::_readString(field(map, "deviceModel"));
    s.decoderConnected = AudioPortCapability::_boolFromDynamic(field(map, "decoderConnected"));
    s.input = AudioRouteSelection::fromJson(*input);
    s.output = AudioRouteSelection::fromJson(*output);
    const Json *gain = field(map, "outputGain");
    // A missing gain section is passed as null, which is no object and so yields the defaults; it
    // does not fail the whole status.
    s.outputGain = AudioOutputGainStatus::fromJson(gain ? *gain : Json());
    return s;
}

std::optional<Json> AudioInputRouteSetResult::statusJson() const
{
    // Hands out a copy, so changes by the caller do not reach the stored document.
    return m_statusJson ? std::optional<Json>(*m_statusJson) : std::nullopt;
}

std::optional<AudioInputRouteSetResult> AudioInputRouteSetResult::tryParse(const Json &map)
{
    // May be none: a short reply with only the flags is still a usable result.
    const auto status = AudioRouteStatus::tryParse(map);
    AudioInputRouteSetResult r;
    const bool acceptedFlag = AudioPortCapability::_boolFromDynamic(field(map, "accepted"));
    const bool confirmedFlag = AudioPortCapability::_boolFromDynamic(field(map, "confirmed"));
    r.target = R::_readNonNullText(field(map, "target"));
    // The reply's own target wins, then the current input, then the last known one. With no
    // target, no current and lastKnown "usb", the target is "usb".
    if (!r.target && status)
        r.target = status->input.current ? status->input.current : status->input.lastKnown;
    // Either the reply or the status can confirm the change, and confirmation implies acceptance.
    // So accepted false with confirmed true still ends as accepted.
    r.confirmed = confirmedFlag || (status && status->input.confirmed);
    r.accepted = acceptedFlag || r.confirmed;
    // None only when nothing was accepted and no status could be read. A refused change that comes
    // with a status is returned with accepted false.
    if (!r.accepted && !status)
        return std::nullopt;
    // The document is kept only if it parsed as a status, so statusJson() holds a value exactly
    // when the routes can be read from it.
    if (status)
        r.m_statusJson = std::make_shared<const Json>(map);
    return r;
}

// Looks up the icon by the port's type first and by its id second; none means that neither table
// knows the port.
std::optional<QString> AudioRouteIconResolver::outputAsset(const QString &portId, const QList<AudioPortCapability> &ports)
{
    const auto id = normalized(portId);
    if (!id)
        return std::nullopt;
    std::optional<QString> uiType;
    for (const AudioPortCapability &p : ports) {
        // The list keeps ids as they were read, so they are normalised here. The first match
        // decides, even if its type is blank.
        if (p.id.trimmed().toLower() == *id) {
            uiType = normalized(p.uiType);
            break;
        }
    }
    if (uiType) {
        // The two tables differ on purpose of lookup, so they cannot be merged: "usb_dac" as a
        // type gives icon_usb_general_yes.png, but as an id it gives icon_small_usb_dac.png.
        static const QList<std::pair<QString, QString>> byType{
            {QStringLiteral("speaker"), QStringLiteral("assets/images/svg/audio_io_output_speaker.svg")},
            {QStringLiteral("headphone_amp"), QStringLiteral("assets/images/svg/audio_io_output_headphone_amp.svg")},
            {QStringLiteral("usb_dac"), QStringLiteral("assets/images/icon_usb_general_yes.png")},
            {QStringLiteral("hdmi"), QStringLiteral("assets/images/icon_hdmi_yes.png")},
            {QStringLiteral("hdmi_audio"), QStringLiteral("assets/images/icon_hdmi_yes.png")},
            {QStringLiteral("optical"), QStringLiteral("assets/images/icon_optical_fiber_yes.png")},
            {QStringLiteral("xlr_rca"), QStringLiteral("assets/images/icon_small_xlr_rca.png")},
        };
        for (const auto &[type, asset] : byType)
            if (type == *uiType)
                return asset;
    }
    // Reached when the port is not in the list, or its type is blank or has no entry above. Port
    // "optical" with an unlisted type still gets its icon here.
    static const QList<std::pair<QString, QString>> byId{
        {QStringLiteral("speaker"), QStringLiteral("assets/images/svg/audio_io_output_speaker.svg")},
        {QStringLiteral("headphone_amp"), QStringLiteral("assets/images/svg/audio_io_output_headphone_amp.svg")},
        {QStringLiteral("xlr_rca"), QStringLiteral("assets/images/icon_small_xlr_rca.png")},
        {QStringLiteral("usb_dac"), QStringLiteral("assets/images/icon_small_usb_dac.png")},
        {QStringLiteral("coaxial_fiber"), QStringLiteral("assets/images/icon_small_guangxian.png")},
        {QStringLiteral("hdmi_audio"), QStringLiteral("assets/images/icon_small_hdmi.png")},
        {QStringLiteral("hdmi"), QStringLiteral("assets/images/icon_hdmi_yes.png")},
        {QStringLiteral("optical"), QStringLiteral("assets/images/icon_optical_fiber_yes.png")},
    };
    for (const auto &[key, asset] : byId)
        if (key == *id)
            return asset;
    return std::nullopt;
}
