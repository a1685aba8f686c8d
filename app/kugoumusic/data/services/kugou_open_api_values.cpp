#include "kugoumusic/data/services/kugou_open_api_values.h"

#include "data/models/json_value_readers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace KugouOpenApiValues {

namespace {

// name == key, read without measuring the key first: most members differ at the first byte.
inline bool sameKey(const std::string &name, const char *key)
{
    const char *bytes = name.data();
    const std::size_t size = name.size();
    for (std::size_t i = 0; i < size; ++i)
        if (key[i] != bytes[i] || key[i] == '\0')
            return false;
    return key[size] == '\0';
}

// The member under key: nullptr when absent, else its value (null included).
inline const Json *memberOf(const Json &object, const char *key)
{
    for (const auto &member : object.get_ref<const Json::object_t &>())
        if (sameKey(member.first, key))
            return &member.second;
    return nullptr;
}

// QString::fromUtf8(text). A short text of one- to three-byte characters (the names and codes
// of a reply) is decoded here, on the stack; anything else, and any byte sequence Qt might read
// otherwise (malformed, a byte order mark, a noncharacter), is left to Qt.
// The units of a short text decoded into units (kShortText of them at most); -1 when Qt decodes it.
qsizetype decodeShort(const std::string &text, char16_t *units)
{
    const qsizetype size = qsizetype(text.size());
    if (size == 0 || size > kShortText)
        return -1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    qsizetype count = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            units[count++] = char16_t(lead);
            ++i;
            continue;
        }
        auto follows = [&](qsizetype at) { return at < size && (bytes[at] & 0xC0) == 0x80; };
        if (lead >= 0xC2 && lead < 0xE0 && follows(i + 1)) {
            units[count++] = char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (lead >= 0xE0 && lead < 0xF0 && follows(i + 1) && follows(i + 2)) {
            const char16_t unit = char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            const bool plain = unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF) && unit != 0xFEFF && (unit < 0xFDD0 || unit > 0xFDEF) && unit < 0xFFFE;
            if (plain) {
                units[count++] = unit;
                i += 3;
                continue;
            }
        }
        return -1;
    }
    return count;
}

QString textOf(const std::string &text)
{
    char16_t units[kShortText];
    const qsizetype count = decodeShort(text, units);
    if (count < 0)
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    return QString(reinterpret_cast<const QChar *>(units), count);
}

// The value under key when present and not null, as JsonValueReaders::_readPresent reads it.
inline const Json *presentIn(const Json &object, const char *key)
{
    const Json *value = memberOf(object, key);
    return value && !value->is_null() ? value : nullptr;
}

} // namespace

QString _asString(const Json *value)
{
    if (!value || value->is_null())
        return QString();
    if (value->is_string()) {
        // JsonValueReaders::textForm's text, trimmed only when an end may be a blank.
        const std::string &text = value->get_ref<const std::string &>();
        return _trimmed(textOf(text));
    }
    return JsonValueReaders::textForm(*value).trimmed();
}

QString _asString(const Json &value) { return _asString(&value); }

QStringView _textView(const Json *value, char16_t (&buffer)[kShortText], QString &storage)
{
    if (value && value->is_string()) {
        const qsizetype count = decodeShort(value->get_ref<const std::string &>(), buffer);
        if (count >= 0)
            return _trimmedView(QStringView(buffer, count));
    }
    storage = _asString(value);
    return storage;
}

qint64 _asInt(const Json *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return JsonValueReaders::_asInt(value);
    // Only a whole integer literal: a real written as text ("12.5") reads as 0.
    return JsonValueReaders::parseInteger(_asString(value)).value_or(0);
}

qint64 _asInt(const Json &value) { return _asInt(&value); }

bool _asBool(const Json *value, bool acceptOk)
{
    if (!value || value->is_null())
        return false;
    if (const std::optional<bool> flag = JsonValueReaders::_flagOrNumber(value))
        return *flag;
    const QString text = _asString(value).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes")
        || (acceptOk && text == QLatin1String("ok"));
}

bool _asBool(const Json &value, bool acceptOk) { return _asBool(&value, acceptOk); }

Json _asMap(const Json *value)
{
    if (value && value->is_object())
        return *value;
    return Json::object();
}

Json _asMap(const Json &value) { return _asMap(&value); }

Json _asListOfMaps(const Json *value)
{
    if (!value || !value->is_array())
        return Json::array();
    const Json::array_t &elements = value->get_ref<const Json::array_t &>();
    // The usual list holds objects only: copied whole, at its size.
    if (std::all_of(elements.begin(), elements.end(), [](const Json &element) { return element.is_object(); }))
        return *value;
    Json out = Json::array();
    Json::array_t &copies = out.get_ref<Json::array_t &>();
    copies.reserve(elements.size());
    for (const Json &element : elements)
        copies.push_back(element.is_object() ? element : Json::object());
    return out;
}

Json _asListOfMaps(const Json &value) { return _asListOfMaps(&value); }

Json _mergeMaps(const Json &a, const Json &b)
{
    Json out = _asMap(a);
    if (b.is_object()) {
        for (auto it = b.begin(); it != b.end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

const Json *_firstValue(const Json &map, std::initializer_list<const char *> keys)
{
    if (!map.is_object())
        return nullptr;
    for (const char *key : keys)
        if (const Json *value = presentIn(map, key))
            return value;
    return nullptr;
}

const Json *_firstValue(const Json &map, const KeyList &keys)
{
    if (!map.is_object())
        return nullptr;
    for (const ReplyKey &key : keys)
        if (const Json *value = presentIn(map, key.name))
            return value;
    return nullptr;
}

void MapView::addKeys(const Json &object)
{
    const Json::object_t &members = object.get_ref<const Json::object_t &>();
    if (m_listed && m_count + members.size() > std::size_t(kListed)) {
        m_listed = false;
        m_count = 0;
    }
    for (const Member &member : members) {
        const unsigned bit = ReplyKey::bitOf(member.first);
        m_keys[bit >> 6] |= quint64(1) << (bit & 63);
        if (m_listed) {
            m_bits[m_count] = std::uint8_t(bit);
            m_members[m_count++] = &member;
        }
    }
}

MapView::MapView(const Json &map)
    : m_top(map.is_object() ? &map : nullptr)
{
    if (m_top)
        addKeys(*m_top);
    m_topCount = m_count;
}

MapView::MapView(const Json &element, const Json *nested, bool hideNested)
    : m_top(element.is_object() ? &element : nullptr)
    , m_under(m_top && nested && nested->is_object() && !nested->empty() ? nested : nullptr)
    , m_hideNested(hideNested)
{
    if (m_top)
        addKeys(*m_top);
    m_topCount = m_count;
    if (m_under)
        addKeys(*m_under);
}

// The element's own member under key: it wins over the nested object's; the one that holds the
// nested object is there only when the nested object has that key too.
const Json *MapView::own(const Json *value, const char *key) const
{
    if (m_hideNested && value == m_under)
        return memberOf(*m_under, key) ? value : nullptr;
    return value->is_null() ? nullptr : value;
}

// A view of a non-object holds no key bit, so m_top is set here.
const Json *MapView::lookUp(const ReplyKey &key) const
{
    if (m_listed) {
        for (int i = 0; i < m_count; ++i) {
            if (m_bits[i] != key.bit)
                continue;
            const std::string &name = m_members[i]->first;
            if (name.size() != key.size || std::memcmp(name.data(), key.name, key.size) != 0)
                continue;
            const Json *value = &m_members[i]->second;
            if (i < m_topCount)
                return m_under ? own(value, key.name) : (value->is_null() ? nullptr : value);
            return value->is_null() ? nullptr : value;
        }
        return nullptr;
    }
    if (!m_under)
        return presentIn(*m_top, key.name);
    if (const Json *value = memberOf(*m_top, key.name))
        return own(value, key.name);
    return presentIn(*m_under, key.name);
}

const Json *_firstValue(const MapView &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (const Json *value = map.present(key))
            return value;
    return nullptr;
}

const Json *_firstValue(const MapView &map, const KeyList &keys)
{
    if (!map.mayHold(keys))
        return nullptr;
    for (const ReplyKey &key : keys)
        if (const Json *value = map.present(key))
            return value;
    return nullptr;
}

QString _readString(const MapView &map, std::initializer_list<const char *> keys) { return _asString(_firstValue(map, keys)); }

qint64 _readInt(const MapView &map, std::initializer_list<const char *> keys) { return _asInt(_firstValue(map, keys)); }

QString _readString(const Json &map, std::initializer_list<const char *> keys) { return _asString(_firstValue(map, keys)); }

qint64 _readInt(const Json &map, std::initializer_list<const char *> keys) { return _asInt(_firstValue(map, keys)); }

bool _readBool(const Json &map, std::initializer_list<const char *> keys, bool acceptOk)
{
    return _asBool(_firstValue(map, keys), acceptOk);
}

std::optional<qint64> _integerOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString _logDump(const Json &value) { return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

Json _extractFirstNonEmptyListOfMaps(const Json &map, std::initializer_list<const char *> keys)
{
    if (map.is_object()) {
        for (const char *key : keys) {
            const Json *value = memberOf(map, key);
            if (!value)
                continue;
            Json found = _extractNestedListOfMaps(*value, keys);
            if (!found.empty())
                return found;
        }
    }
    return Json::array();
}

Json _extractNestedListOfMaps(const Json &value, std::initializer_list<const char *> keys)
{
    Json list = _asListOfMaps(value);
    if (!list.empty())
        return list;
    if (value.is_object() && !value.empty())
        return _extractFirstNonEmptyListOfMaps(value, keys);
    return Json::array();
}

} // namespace KugouOpenApiValues
