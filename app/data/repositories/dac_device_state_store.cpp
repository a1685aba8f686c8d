/*
 * Keeps the records of configured DACs as JSON text in the preferences and matches devices against
 * them. A device is turned into a candidate record, the stored list is read, and _recordsMatch
 * decides which records belong to that device. Changes go out through _writeList, which stores the
 * whole list under one key and its first record under another, so list order matters. A change is
 * a read, an edit and a write of the whole list, so two changes must not overlap. Between calls
 * the object keeps just its preferences pointer and the last error text.
 */
#include "data/repositories/dac_device_state_store.h"

#include "core/constants/preference_keys.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/dac_device_kind.h"

#include <QtCore/QDateTime>

#include <chrono>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

const QString kConfiguredKey = QString::fromLatin1(PreferenceKeys::dacConfiguredDevices);
const QString kLastKey = QString::fromLatin1(PreferenceKeys::dacLastConfiguredDevice);
const QString kUnreadableKey = QString::fromLatin1(PreferenceKeys::dacConfiguredDevicesUnreadable);
// Stands in when a device or saved record gives no usable port.
constexpr qint64 kDefaultNetRemotePort = 443;

// A member that is a string, not blank: trimmed. Anything else counts as absent.
std::optional<QString> textValue(const ordered_json &record, const char *member)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(member);
    // The type test must come before get<std::string>, which throws on any other JSON type. It
    // also makes a stored null, as candidateRecord writes for an unknown "sn", read as absent.
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> attributeText(const ServiceInfo &device, const char *name)
{
    // QMap::value gives an empty string for a missing key, so a missing attribute and a blank one
    // both end as none.
    const QString text = device.attributes.value(QString::fromLatin1(name)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A JSON integer, or a string of a decimal integer.
std::optional<qint64> wholeNumber(const ordered_json &record, const char *member)
{
    const auto it = record.find(member);
    if (it == record.end())
        return std::nullopt;
    // Floating-point numbers fail this test, so 443.0 gives none, while 443 and the text " 443 "
    // both give 443. A text such as "443x" leaves ok false and gives none.
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string()) {
        bool ok = false;
        const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// Tries the form with milliseconds first, then the one without. Text that neither reads gives
// none, which callers treat as a record without a time.
std::optional<QDateTime> timeValue(const ordered_json &record, const char *member)
{
    const std::optional<QString> text = textValue(record, member);
    if (!text)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QString> normalizedName(const ordered_json &record, const char *member)
{
    const std::optional<QString> text = textValue(record, member);
    if (!text)
        return std::nullopt;
    return DacDeviceStateStore::normalizeDacIdentityName(*text);
}

std::string utf8(const QString &text) { return text.toStdString(); }

// Local time with milliseconds, and three more digits of microseconds when these are not zero.
QString configuredAtNow()
{
    // One clock reading supplies both parts, so the milliseconds and the extra digits belong to
    // the same instant.
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The rest is padded to three digits to keep its place value: 45 microseconds after .123 gives
    // .123045, where an unpadded 45 would read as .12345.
    if (const qint64 rest = micros % 1000; rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

// The record a save would write for the device, in the documented member order.
ordered_json candidateRecord(const ServiceInfo &device, const DacDeviceStateStore::SaveOptions &options)
{
    // Trims an option and turns a blank one into none, so each fallback below treats blank and
    // missing alike.
    auto given = [](const QString &text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    };
    ordered_json r = ordered_json::object();
    r["name"] = utf8(device.name);
    r["address"] = utf8(device.address);
    r["port"] = device.port;
    r["netRemotePort"] = device.port >= 1 ? device.port : kDefaultNetRemotePort;
    // Optional texts are left out when not given, not set to null. When overwritten lays this
    // record over a saved one, an absent member leaves the saved value alone, while a null would
    // replace it.
    if (options.netRemoteScheme) {
        if (const auto scheme = given(*options.netRemoteScheme))
            r["netRemoteScheme"] = utf8(*scheme);
    }
    // Present in every candidate, so a save replaces the stored path, with "/fsapi" if the option
    // is empty.
    r["fsapiPath"] = utf8(options.fsapiPath.isEmpty() ? QStringLiteral("/fsapi") : options.fsapiPath);
    // The option goes first, then the device's attribute. A family found here also fills "model"
    // ahead of device.model; device.model alone fills "model" but leaves "modelFamily" out. With
    // family "DAC-A" and device.model "DAC-A2", both members become "DAC-A".
    const std::optional<QString> family = given(options.modelFamily) ? given(options.modelFamily)
                                                                     : attributeText(device, "dacModelFamily");
    if (family)
        r["model"] = utf8(*family);
    else if (device.model)
        r["model"] = utf8(*device.model);
    else
        r["model"] = nullptr;
    const std::optional<QString> alias = given(options.displayAlias) ? given(options.displayAlias)
                                                                    : attributeText(device, "dacDisplayAlias");
    const std::optional<QString> modelName = given(options.modelName) ? given(options.modelName)
                                                                      : attributeText(device, "dacModelName");
    const std::optional<QString> firmware = given(options.firmwareVersion) ? given(options.firmwareVersion)
                                                                           : attributeText(device, "dacFirmwareVersion");
    if (alias)
        r["displayAlias"] = utf8(*alias);
    if (modelName)
        r["modelName"] = utf8(*modelName);
    if (family)
        r["modelFamily"] = utf8(*family);
    if (firmware)
        r["firmwareVersion"] = utf8(*firmware);
    // An unknown serial number is an explicit null. Matching reads it as absent, but overwritten
    // would copy it over a saved number, which is why saveConfiguredDevice puts the saved one
    // back.
    if (device.sn)
        r["sn"] = utf8(*device.sn);
    else
        r["sn"] = nullptr;
    if (const auto id = given(options.bleRemoteId))
        r["bleRemoteId"] = utf8(*id);
    if (const auto bt = given(options.bluetoothName))
        r["bluetoothName"] = utf8(*bt);
    if (const auto ssid = given(options.ssid))
        r["ssid"] = utf8(*ssid);
    // Stamped on candidates built just for a lookup too; that is harmless because _recordsMatch
    // does not read it.
    r["configuredAt"] = utf8(configuredAtNow());
    return r;
}

// base's members overwritten by every member of top (null values included).
ordered_json overwritten(ordered_json base, const ordered_json &top)
{
    // base is a copy, so the caller's record stays as it was. Members found in base alone survive:
    // {a:1, b:2} under {b:null, c:3} gives {a:1, b:null, c:3}.
    for (const auto &[key, value] : top.items())
        base[key] = value;
    return base;
}

QVariantMap toMap(const ordered_json &record) { return jsonToVariant(record).toMap(); }

QString describeError(const QString &key, const QString &error) { return key + QStringLiteral(": ") + error; }

} // namespace

// The pointer is kept but not owned, so a given object must outlive the store. With null, prefs()
// picks the shared instance at each use, not here.
DacDeviceStateStore::DacDeviceStateStore(PreferencesUtils *preferences)
    : m_preferences(preferences)
{
}

PreferencesUtils &DacDeviceStateStore::prefs() const
{
    PreferencesUtils &p = m_preferences ? *m_preferences : PreferencesUtils::instance();
    // Runs before each access, so the methods that read or write need no set-up call of their own.
    p.init();
    return p;
}

bool DacDeviceStateStore::isDacDevice(const ServiceInfo &device)
{
    // The leading :: selects the free function; without it this member would call itself without
    // end.
    return ::isDacDevice(device);
}

std::optional<QString> DacDeviceStateStore::normalizeDacIdentityName(const QString &name)
{
    QString text = name.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The test is case-sensitive and the text is already trimmed, so what follows the prefix
    // cannot be blank. "Control Studio" becomes "studio", "Control" alone has just 7 characters
    // and becomes "control", and "control studio" keeps its first word.
    if (text.startsWith(QLatin1String("Control")) && text.size() > 7)
        text = text.mid(7).trimmed();
    return text.toLower();
}

// Tries the identities from strongest to weakest. The relation is symmetric but not transitive: A
// may match B by name and B match C by address while A and C do not match, so the result of a
// merge can depend on list order.
bool DacDeviceStateStore::_recordsMatch(const ordered_json &a, const ordered_json &b)
{
    const auto bleA = textValue(a, "bleRemoteId");
    // When both records have this id it decides alone: differing ids mean no match even if the
    // serial numbers agree. Candidates built with default options carry no such id, so their
    // matching starts at the serial number.
    const auto bleB = textValue(b, "bleRemoteId");
    if (bleA && bleB)
        return *bleA == *bleB;
    const auto snA = textValue(a, "sn");
    const auto snB = textValue(b, "sn");
    // Decides alone as well, so two devices with different serial numbers stay apart even when
    // they share a name or an address.
    if (snA && snB)
        return *snA == *snB;
    const auto btA = normalizedName(a, "bluetoothName");
    const auto btB = normalizedName(b, "bluetoothName");
    // From here on equality proves a match but a difference proves nothing, and the next rule is
    // tried. A device that changed its address can therefore still be found by its name.
    if (btA && btB && *btA == *btB)
        return true;
    const auto addressA = textValue(a, "address");
    const auto addressB = textValue(b, "address");
    if (addressA && addressB && *addressA == *addressB)
        return true;
    const auto nameA = normalizedName(a, "name");
    const auto nameB = normalizedName(b, "name");
    return nameA && nameB && *nameA == *nameB;
}

// out is an array on every path, so callers that ignore the result simply work on an empty list.
// The error of the previous read is cleared first.
bool DacDeviceStateStore::_readStoredList(ordered_json &out) const
{
    m_lastError.reset();
    out = ordered_json::array();
    PreferencesUtils &p = prefs();
    const QString listText = p.getString(kConfiguredKey).value_or(QString());
    if (!listText.isEmpty()) {
        ordered_json parsed;
        QString error;
        if (!parseJson(listText, parsed, &error)) {
            m_lastError = describeError(kConfiguredKey, error);
            LogUtils::w(QStringLiteral("[DacDeviceStateStore] 已保存DAC列表无法解析, 按空列表读取: ") + *m_lastError);
            return false;
        }
        // Valid JSON that is not an array counts as an empty list, not as a failure. Elements that
        // are not objects are skipped, so later code can rely on every entry being an object.
        if (parsed.is_array()) {
            for (const ordered_json &element : parsed)
                if (element.is_object())
                    out.push_back(element);
        }
        return true;
    }
    // Reached just when the list key is missing or empty. The last configured record then serves
    // as a list of one.
    const QString lastText = p.getString(kLastKey).value_or(QString());
    if (!lastText.isEmpty()) {
        ordered_json parsed;
        QString error;
        if (!parseJson(lastText, parsed, &error)) {
            m_lastError = describeError(kLastKey, error);
            LogUtils::w(QStringLiteral("[DacDeviceStateStore] 最后配置的DAC无法解析, 按空列表读取: ") + *m_lastError);
            return false;
        }
        if (parsed.is_object())
            out.push_back(parsed);
    }
    return true;
}

// Looks at the keys in the same order as _readStoredList and stops at the first text that is not
// empty, so it judges the text which that read used. False means the text could not be set aside,
// and _writeList then leaves both keys untouched.
bool DacDeviceStateStore::_keepUnreadableText() const
{
    PreferencesUtils &p = prefs();
    for (const QString &key : {kConfiguredKey, kLastKey}) {
        const QString text = p.getString(key).value_or(QString());
        if (text.isEmpty())
            continue;
        ordered_json parsed;
        if (parseJson(text, parsed, nullptr))
            return true;
        // The list a write would replace cannot be read: it moves aside first, so nothing is lost.
        if (!p.setString(kUnreadableKey, text))
            return false;
        LogUtils::w(QStringLiteral("[DacDeviceStateStore] 无法解析的DAC列表已保留在 ") + kUnreadableKey);
        return true;
    }
    return true;
}

bool DacDeviceStateStore::_writeList(const ordered_json &list) const
{
    PreferencesUtils &p = prefs();
    // Must come before the first set or remove, since those replace the text it may have to keep.
    bool ok = _keepUnreadableText();
    // An empty list removes both keys. Were the last record left behind, the next read would fall
    // back on it and bring a removed DAC back. The branch also keeps front() away from an empty
    // array, where it is undefined.
    if (ok && list.empty()) {
        ok = p.remove(kConfiguredKey) && ok;
        // The call stands left of && so that it runs even when the one before it failed.
        ok = p.remove(kLastKey) && ok;
    } else if (ok) {
        ok = p.setString(kConfiguredKey, QString::fromStdString(list.dump())) && ok;
        ok = p.setString(kLastKey, QString::fromStdString(list.front().dump())) && ok;
    }
    // Success does not clear m_lastError: after a save over an unreadable list it still tells why
    // that read came back empty.
    if (!ok) {
        m_lastError = QStringLiteral("preferences write failed");
        LogUtils::w(QStringLiteral("[DacDeviceStateStore] 保存DAC列表失败"));
    }
    return ok;
}

std::optional<QVariantMap> DacDeviceStateStore::findConfiguredDeviceInfo(const ServiceInfo &device) const
{
    if (!isDacDevice(device))
        return std::nullopt;
    ordered_json list;
    // The result can be ignored: an unreadable text gives an empty list and so no match.
    // Duplicates are not merged here; the first match in stored order wins.
    _readStoredList(list);
    const ordered_json candidate = candidateRecord(device, SaveOptions());
    for (const ordered_json &record : list)
        if (_recordsMatch(candidate, record))
            return toMap(record);
    return std::nullopt;
}

bool DacDeviceStateStore::isConfiguredDevice(const ServiceInfo &device) const
{
    return findConfiguredDeviceInfo(device).has_value();
}

// Folds each record into the first kept one it matches, so a group stays at the place of its first
// member. Unreadable text gives false and an empty array, and returns before the write, so listing
// devices does not move that text.
bool DacDeviceStateStore::_mergedList(ordered_json &merged) const
{
    merged = ordered_json::array();
    ordered_json list;
    if (!_readStoredList(list))
        return false;
    for (const ordered_json &record : list) {
        bool placed = false;
        for (ordered_json &kept : merged) {
            if (!_recordsMatch(record, kept))
                continue;
            const auto recordTime = timeValue(record, "configuredAt");
            const auto keptTime = timeValue(kept, "configuredAt");
            // A record wins just when it is strictly later or the kept one has no time. With equal
            // times, or none on either side, the kept one wins, being earlier in the list.
            const bool newer = recordTime && (!keptTime || *recordTime > *keptTime);
            // The winner is laid on top, so members that only the loser has are still carried
            // over.
            kept = newer ? overwritten(kept, record) : overwritten(record, kept);
            placed = true;
            break;
        }
        if (!placed)
            merged.push_back(record);
    }
    // Listing can therefore write to the preferences, but just when duplicates collapsed. A failed
    // write does not change the result: the caller gets the merged list, and the next call merges
    // again.
    if (merged.size() < list.size())
        _writeList(merged);
    return true;
}

QList<QVariantMap> DacDeviceStateStore::getConfiguredDeviceInfos() const
{
    ordered_json merged;
    _mergedList(merged);
    QList<QVariantMap> out;
    for (const ordered_json &record : merged)
        out.append(toMap(record));
    return out;
}

QList<ServiceInfo> DacDeviceStateStore::getConfiguredDevices() const
{
    ordered_json merged;
    _mergedList(merged);
    QList<ServiceInfo> out;
    for (const ordered_json &record : merged) {
        const std::optional<QString> address = textValue(record, "address");
        // A record without an address gives no entry here, though getConfiguredDeviceInfos still
        // returns it.
        if (!address)
            continue;
        QMap<QString, QString> attributes;
        attributes.insert(QStringLiteral("dacConfigured"), QStringLiteral("true"));
        const auto alias = textValue(record, "displayAlias");
        const auto modelName = textValue(record, "modelName");
        const auto family = textValue(record, "modelFamily");
        const auto model = textValue(record, "model");
        const auto firmware = textValue(record, "firmwareVersion");
        if (alias)
            attributes.insert(QStringLiteral("dacDisplayAlias"), *alias);
        if (modelName)
            attributes.insert(QStringLiteral("dacModelName"), *modelName);
        if (family || model)
            attributes.insert(QStringLiteral("dacModelFamily"), family ? *family : *model);
        if (firmware)
            attributes.insert(QStringLiteral("dacFirmwareVersion"), *firmware);
        const std::optional<qint64> netRemotePort = wholeNumber(record, "netRemotePort");
        // The name falls from alias to saved name, then model, then address, which is known to
        // exist here. A port that is missing or below 1 becomes the default, and a record without
        // a readable time counts as seen now.
        ServiceInfo entry{
            .attributes = attributes,
            .name = alias ? *alias : textValue(record, "name").value_or(model.value_or(*address)),
            .type = ServiceInfo::kServiceType,
            .hostName = *address,
            .address = *address,
            .port = netRemotePort && *netRemotePort >= 1 ? *netRemotePort : kDefaultNetRemotePort,
            .model = family ? family : model,
            .sn = textValue(record, "sn"),
            .lastSeen = timeValue(record, "configuredAt").value_or(QDateTime::currentDateTime()),
            .isOnline = false,
        };
        out.append(entry);
    }
    return out;
}

// Returns as many entries as it was given, in the same order; those that are not DACs pass through
// unchanged. The list is read once for all devices.
QList<ServiceInfo> DacDeviceStateStore::applyConfiguredStates(const QList<ServiceInfo> &devices) const
{
    ordered_json list;
    _readStoredList(list);
    QList<ServiceInfo> out;
    out.reserve(devices.size());
    for (const ServiceInfo &device : devices) {
        if (!isDacDevice(device)) {
            out.append(device);
            continue;
        }
        const ordered_json candidate = candidateRecord(device, SaveOptions());
        const ordered_json *saved = nullptr;
        for (const ordered_json &record : list) {
            if (_recordsMatch(candidate, record)) {
                // Points into list, which must not be changed while the pointer is in use.
                saved = &record;
                break;
            }
        }
        // With no saved record, an empty object makes each lookup below give none, so one path
        // serves both cases. Such a DAC is still marked configured and gets the default port.
        const ordered_json none = ordered_json::object();
        const ordered_json &r = saved ? *saved : none;
        ServiceInfo entry = device;
        entry.attributes.insert(QStringLiteral("dacConfigured"), QStringLiteral("true"));
        const std::pair<const char *, const char *> copied[] = {{"displayAlias", "dacDisplayAlias"},
                                                                {"modelName", "dacModelName"},
                                                                {"modelFamily", "dacModelFamily"},
                                                                {"firmwareVersion", "dacFirmwareVersion"}};
        // A saved text replaces the scanned attribute; a missing one leaves it as it is.
        for (const auto &[member, attribute] : copied) {
            if (const auto text = textValue(r, member))
                entry.attributes.insert(QString::fromLatin1(attribute), *text);
        }
        if (const auto alias = textValue(r, "displayAlias"))
            entry.name = *alias;
        else if (const auto name = textValue(r, "name"))
            entry.name = *name;
        entry.port = wholeNumber(r, "netRemotePort").value_or(kDefaultNetRemotePort);
        // Model and serial number go the other way from name and port: the device's own value
        // stays, and the record just fills a gap.
        if (!entry.model || entry.model->isEmpty()) {
            if (const auto family = textValue(r, "modelFamily"))
                entry.model = family;
            else if (const auto model = textValue(r, "model"))
                entry.model = model;
        }
        if (!entry.sn || entry.sn->isEmpty()) {
            if (const auto sn = textValue(r, "sn"))
                entry.sn = sn;
        }
        if (const auto time = timeValue(r, "configuredAt"))
            entry.lastSeen = *time;
        out.append(entry);
    }
    return out;
}

bool DacDeviceStateStore::saveConfiguredDevice(const ServiceInfo &device, const SaveOptions &options) const
{
    if (!isDacDevice(device))
        return false;
    ordered_json list;
    // An unreadable list counts as empty, so the save goes on with this device alone; _writeList
    // first sets the old text aside.
    _readStoredList(list);
    const ordered_json candidate = candidateRecord(device, options);
    ordered_json stored = candidate;
    for (const ordered_json &record : list) {
        if (_recordsMatch(candidate, record)) {
            // Members that a candidate never carries, such as "netRemoteCertSha256", survive from
            // the saved record, while name, address and time are renewed.
            stored = overwritten(record, candidate);
            // A save from an entry without a serial number keeps the one stored: it is the
            // DAC's identity and the second matching rule.
            if (!textValue(candidate, "sn") && textValue(record, "sn"))
                stored["sn"] = record["sn"];
            break;
        }
    }
    ordered_json next = ordered_json::array();
    next.push_back(stored);
    // Leaves out each match, not just the one merged above. If the candidate matches B1 and B2 in
    // [A, B1, C, B2], the result is [stored, A, C], with stored built from B1.
    for (const ordered_json &record : list)
        if (!_recordsMatch(candidate, record))
            next.push_back(record);
    return _writeList(next);
}

bool DacDeviceStateStore::saveCertificateFingerprint(const ServiceInfo &device, const QString &sha256) const
{
    if (!isDacDevice(device) || sha256.trimmed().isEmpty())
        return false;
    ordered_json list;
    _readStoredList(list);
    const ordered_json candidate = candidateRecord(device, SaveOptions());
    bool found = false;
    // Edits the record in place, so neither the order nor "configuredAt" changes, and the last
    // configured DAC stays the same.
    for (ordered_json &record : list) {
        if (_recordsMatch(candidate, record)) {
            record["netRemoteCertSha256"] = utf8(sha256.trimmed());
            found = true;
            break;
        }
    }
    return found && _writeList(list);
}

bool DacDeviceStateStore::saveNetRemoteEndpoint(const ServiceInfo &device, const QString &scheme, int port, const QString &sha256) const
{
    // Lower-cased here so that the plain comparison with "https" below is enough; the stored
    // scheme is compared without regard to case because it may hold other spellings.
    const QString trimmedScheme = scheme.trimmed().toLower();
    if (!isDacDevice(device) || trimmedScheme.isEmpty())
        return false;
    ordered_json list;
    _readStoredList(list);
    const ordered_json candidate = candidateRecord(device, SaveOptions());
    for (ordered_json &record : list) {
        if (!_recordsMatch(candidate, record))
            continue;
        const bool spokeHttps = textValue(record, "netRemoteCertSha256")
            || textValue(record, "netRemoteScheme").value_or(QString()).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        // Leaves before any member is touched, so a refusal changes nothing. "http" is turned down
        // for a record with scheme "HTTPS", while "https" passes for any record.
        if (trimmedScheme != QLatin1String("https") && spokeHttps)
            return false;
        record["netRemoteScheme"] = utf8(trimmedScheme);
        // Both port members move together. A port of 0 leaves both as they were, just as a blank
        // fingerprint leaves the stored one.
        if (port >= 1) {
            record["port"] = port;
            record["netRemotePort"] = port;
        }
        if (!sha256.trimmed().isEmpty())
            record["netRemoteCertSha256"] = utf8(sha256.trimmed());
        return _writeList(list);
    }
    return false;
}

bool DacDeviceStateStore::removeConfiguredDevice(const ServiceInfo &device) const
{
    if (!isDacDevice(device))
        return false;
    ordered_json list;
    _readStoredList(list);
    const ordered_json candidate = candidateRecord(device, SaveOptions());
    ordered_json next = ordered_json::array();
    for (const ordered_json &record : list)
        if (!_recordsMatch(candidate, record))
            next.push_back(record);
    // Writes even when nothing matched, and then returns true if the write succeeds. Removing the
    // last record passes an empty list, which clears both keys.
    return _writeList(next);
}
