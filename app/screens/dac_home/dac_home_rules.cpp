/*
 * Turns what the DAC reports into what its home page shows. Free text is matched by keyword into
 * an input kind, and that kind supplies the label, the icon paths and the grouping of source
 * modes, so a keyword change affects the input card and the input sheet alike. Output kinds map
 * one to one onto ports instead. The model name is picked from several sources, the DAC's own
 * report first. Nothing is cached here: results are worked out again from the provider at each
 * call.
 */
#include "screens/dac_home/dac_home_rules.h"

#include "providers/dac_device_provider.h"

#include <QtCore/QRegularExpression>

namespace {

QString svg(const QString &name) { return QStringLiteral("assets/images/svg/") + name + QStringLiteral(".svg"); }

const char *inputStem(DacInputKind::Value v)
{
    switch (v) {
    case DacInputKind::usb: return "usb";
    case DacInputKind::bluetooth: return "bluetooth";
    case DacInputKind::coa: return "coa";
    case DacInputKind::wifi: return "wifi";
    case DacInputKind::opt: return "opt";
    case DacInputKind::iis: return "iis";
    }
    // Reached for a value outside the enum; the path then still names an icon. The label has no
    // such fallback and comes back empty.
    return "usb";
}

const char *outputStem(DacOutputKind::Value v)
{
    switch (v) {
    case DacOutputKind::rca: return "rca";
    case DacOutputKind::xlr: return "xlr";
    case DacOutputKind::xlrRca: return "xlr_rca";
    }
    return "rca";
}

// Text made up of spaces counts as empty, and the winner is returned trimmed: {none, "  ", " A "}
// gives "A".
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> values)
{
    for (const std::optional<QString> &v : values)
        if (v && !v->trimmed().isEmpty())
            return v->trimmed();
    return std::nullopt;
}

} // namespace

QString DacInputKind::label() const
{
    switch (value) {
    case usb: return QStringLiteral("USB-DAC");
    case bluetooth: return QStringLiteral("蓝牙");
    case coa: return QStringLiteral("COA");
    case wifi: return QStringLiteral("Wi-Fi");
    case opt: return QStringLiteral("OPT");
    case iis: return QStringLiteral("IIS");
    }
    return QString();
}

QString DacInputKind::icon() const { return svg(QStringLiteral("dac_input_") + QLatin1String(inputStem(value))); }
QString DacInputKind::selectedIcon() const { return svg(QStringLiteral("dac_input_") + QLatin1String(inputStem(value)) + QStringLiteral("_selected")); }
// The stem goes in the middle of the name, so wifi gives
// assets/images/svg/dac_input_wifi_home_selected_64.svg. A new kind needs asset files under all
// three name forms.
QString DacInputKind::homeIcon() const
{
    return svg(QStringLiteral("dac_input_") + QLatin1String(inputStem(value)) + QStringLiteral("_home_selected_64"));
}

// The order of the tests decides when a text holds several keywords: "USB Bluetooth" is bluetooth,
// because usb is tried last. Matching ignores case and, apart from "setup", finds keywords inside
// longer words, so "Coaxial" is coa and "Optical" is opt.
std::optional<DacInputKind> DacInputKind::fromText(const QString &text)
{
    const QString l = text.toLower();
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // Two further views of the text: c has everything but letters a to z and digits removed, so
    // "I-2-S" becomes "i2s", while t holds the separate words.
    QString c = l;
    c.remove(others);
    const QStringList t = l.split(others, Qt::SkipEmptyParts);
    auto any = [&](std::initializer_list<const char16_t *> words) {
        for (const char16_t *w : words)
            if (l.contains(QString::fromUtf16(w)))
                return true;
        return false;
    };
    if (any({u"bluetooth", u"blue tooth", u"蓝牙"}))
        return DacInputKind{bluetooth};
    if (l.contains(QLatin1String("coa")))
        return DacInputKind{coa};
    if (any({u"wi-fi", u"wifi", u"wireless", u"spotify", u"tidal", u"airplay"}))
        return DacInputKind{wifi};
    if (any({u"opt", u"spdif"}))
        return DacInputKind{opt};
    // "setup" has to be a whole word here, unlike the other keywords.
    if (c.contains(QLatin1String("iis")) || c.contains(QLatin1String("i2s")) || l.contains(QLatin1String("hdmi"))
        || t.contains(QLatin1String("setup")))
        return DacInputKind{iis};
    if (l.contains(QLatin1String("usb")))
        return DacInputKind{usb};
    return std::nullopt;
}

std::optional<DacInputKind> DacInputKind::fromMode(const DacSourceMode &mode)
{
    // The rule order outranks the position in the text: id "usb" with label "Bluetooth" reads as
    // bluetooth. The space keeps the two parts separate words for the "setup" test.
    return fromText(mode.id + u' ' + mode.displayLabel());
}

// The single place where kinds and ports are paired; fromPort() searches it backwards, so the
// pairs must stay unique.
DacOutputPort DacOutputKind::port() const
{
    switch (value) {
    case rca: return DacOutputPort::aux;
    case xlr: return DacOutputPort::xlr;
    case xlrRca: return DacOutputPort::xlrAux;
    }
    return DacOutputPort::aux;
}

QString DacOutputKind::label() const
{
    switch (value) {
    case rca: return QStringLiteral("RCA");
    case xlr: return QStringLiteral("XLR");
    case xlrRca: return QStringLiteral("XLR,RCA");
    }
    return QString();
}

QString DacOutputKind::unselectedIcon() const
{
    return svg(QStringLiteral("dac_output_") + QLatin1String(outputStem(value)) + QStringLiteral("_unselected"));
}
QString DacOutputKind::selectedIcon() const { return svg(QStringLiteral("dac_output_") + QLatin1String(outputStem(value)) + QStringLiteral("_selected")); }
QString DacOutputKind::homeIcon() const
{
    return svg(QStringLiteral("dac_output_") + QLatin1String(outputStem(value)) + QStringLiteral("_home_selected_64"));
}

std::optional<DacOutputKind> DacOutputKind::fromPort(const std::optional<DacOutputPort> &port)
{
    if (!port)
        return std::nullopt;
    // Goes through all(), so a kind missing from that list could not be found from its port.
    for (const DacOutputKind &kind : all())
        if (kind.port() == *port)
            return kind;
    return std::nullopt;
}

namespace DacHomeRules {

QList<DacInputSourceOption> _inputSourceOptions(const QList<DacSourceMode> &modes)
{
    // Found in a pass of its own, because the wanted Wi-Fi mode may come later in the list than
    // another mode that also reads as Wi-Fi.
    std::optional<DacSourceMode> preferredWifi;
    for (const DacSourceMode &mode : modes) {
        if (mode.key == 11 && DacInputKind::fromMode(mode) == DacInputKind{DacInputKind::wifi}) {
            preferredWifi = mode;
            break;
        }
    }
    QList<DacInputSourceOption> out;
    QList<DacInputKind::Value> seen;
    for (const DacSourceMode &mode : modes) {
        const std::optional<DacInputKind> kind = DacInputKind::fromMode(mode);
        if (!kind || seen.contains(kind->value))
            continue;
        // Marked as seen before the Wi-Fi test, so the first Wi-Fi mode settles the place of the
        // entry. With modes of keys 3 (Spotify), 5 (USB) and 11 (Wi-Fi), the result is key 11 and
        // then key 5. Without a key-11 Wi-Fi mode, no Wi-Fi entry is listed.
        seen.append(kind->value);
        if (kind->value == DacInputKind::wifi) {
            if (preferredWifi)
                out.append({*preferredWifi, *kind});
            continue;
        }
        out.append({mode, *kind});
    }
    return out;
}

DacCurrentInputSource _currentInputSource(const DacDeviceProvider &provider)
{
    const DacPlaybackState &playback = provider.playback();
    // A reported source id that matches a mode wins over the reported label. An id found in no
    // mode, for instance while the list is still empty, falls through to the label.
    if (playback.sourceId) {
        for (const DacSourceMode &mode : provider.sourceModes()) {
            if (mode.key != *playback.sourceId)
                continue;
            const std::optional<DacInputKind> kind = DacInputKind::fromMode(mode);
            return {kind ? kind->label() : mode.displayLabel(), kind};
        }
    }
    const QString label = playback.sourceLabel.value_or(QString()).trimmed();
    // The default result carries the "--" label and no kind.
    if (label.isEmpty())
        return {};
    const std::optional<DacInputKind> kind = DacInputKind::fromText(label);
    // An unrecognised label is shown as the DAC wrote it, without an icon kind.
    return {kind ? kind->label() : label, kind};
}

std::optional<QString> _modelFamily(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    for (const char *family : {"DAC-R4PLUS", "DAC-R4PRO", "DAC-R6PRO", "DAC-R2", "DAC-R4", "DAC-R6"}) {
        const QString f = QString::fromLatin1(family);
        // The dash keeps the families apart: "dac-r4-x" gives DAC-R4, while "DAC-R4PRO-X" does not
        // match DAC-R4, as "P" follows it, and gives DAC-R4PRO.
        if (t == f || t.startsWith(f + u'-'))
            return f;
    }
    return std::nullopt;
}

std::optional<QString> _trustedCachedModelName(const std::optional<ServiceInfo> &device)
{
    if (!device)
        return std::nullopt;
    const QString cached = device->attributes.value(QStringLiteral("dacModelName")).trimmed();
    if (cached.isEmpty())
        return std::nullopt;
    const QString own = device->model.value_or(QString()).trimmed();
    if (own.isEmpty())
        return cached;
    const std::optional<QString> a = _modelFamily(cached);
    const std::optional<QString> b = _modelFamily(own);
    // The cached name is dropped when both families are known and differ, such as cached DAC-R6PRO
    // against own DAC-R6. A family that cannot be told is no ground for rejection.
    if (!a || !b || *a == *b)
        return cached;
    return std::nullopt;
}

QString _displayDeviceModel(const DacDeviceProvider &provider)
{
    const std::optional<ServiceInfo> &device = provider.connectedDevice();
    const DacPlaybackState &playback = provider.playback();
    // The cached name is reached when the device's own model is blank, in which case it is
    // accepted without a family comparison. The device's name comes next, and "DAC" stands in when
    // everything is blank.
    return firstNonEmpty({playback.identity ? std::optional<QString>(playback.identity->modelName) : std::nullopt,
                          device ? device->model : std::nullopt, _trustedCachedModelName(device),
                          device ? std::optional<QString>(device->name) : std::nullopt})
        .value_or(QStringLiteral("DAC"));
}

} // namespace DacHomeRules
