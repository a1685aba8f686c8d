#pragma once

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The small readers every parser of a Kugou open-API reply goes through. They differ from the
// player's reply readers where the open API's rules do: "12.5" is no integer (0), a text flag
// is only "1", "true" or "yes" (the sign-in copy also takes "ok"), and an empty text found
// under a key is a value that ends the search for the next key.
namespace KugouOpenApiValues {

using Json = nlohmann::ordered_json;

// QString::trimmed(), sharing the text when there is nothing to trim: the ends are looked at
// first, and only a character that may be a blank goes to Qt's rule.
inline bool _maybeBlank(QChar c)
{
    const char16_t u = c.unicode();
    // No blank is printable ASCII or in U+3001..U+D7FF (CJK and the like).
    return !((u > 0x20 && u < 0x7f) || (u > 0x3000 && u < 0xd800));
}
inline bool _needsTrim(QStringView text)
{
    return !text.isEmpty() && ((_maybeBlank(text.front()) && text.front().isSpace()) || (_maybeBlank(text.back()) && text.back().isSpace()));
}
inline QStringView _trimmedView(QStringView text) { return _needsTrim(text) ? text.trimmed() : text; }
inline QString _trimmed(const QString &text) { return _needsTrim(text) ? text.trimmed() : text; }
inline QString _trimmed(QString &&text) { return _needsTrim(text) ? std::move(text).trimmed() : std::move(text); }

// The text form, trimmed; "" for none and null.
QString _asString(const Json *value);
QString _asString(const Json &value);
// _asString(value) lent as a view, with no text made for a short one: it is decoded into buffer
// (or, when Qt has to decode it, made into storage); the view lives as long as both.
constexpr qsizetype kShortText = 64;
QStringView _textView(const Json *value, char16_t (&buffer)[kShortText], QString &storage);
// An integer unchanged, another number truncated toward zero, otherwise the text parsed as an
// integer literal; 0 when it does not parse.
qint64 _asInt(const Json *value);
qint64 _asInt(const Json &value);
// A flag unchanged, a number true unless zero, otherwise the lower-cased text is "1", "true"
// or "yes", or "ok" when acceptOk is set (the sign-in service's copy).
bool _asBool(const Json *value, bool acceptOk = false);
bool _asBool(const Json &value, bool acceptOk = false);
// An object unchanged; anything else an empty object.
Json _asMap(const Json *value);
Json _asMap(const Json &value);
// A list with each element through _asMap (non-objects become empty objects); else an empty list.
Json _asListOfMaps(const Json *value);
Json _asListOfMaps(const Json &value);
// The entries of a, then those of b (b wins on equal keys).
Json _mergeMaps(const Json &a, const Json &b);
// The value of the first key present with a non-null value (an empty text counts); nullptr when none.
const Json *_firstValue(const Json &map, std::initializer_list<const char *> keys);
// A reply key kept as data, with the bit a MapView tests for it (see MapView) worked out once.
struct ReplyKey {
    constexpr ReplyKey(const char *key) : name(key), size(std::char_traits<char>::length(key)), bit(bitOf(key)) {}
    // A hash of the first 8 bytes at most (a key's up to its end, so a key is hashed without
    // measuring it); equal names always share their bit, and nothing else counts.
    static constexpr unsigned bitOf(const char *key)
    {
        std::uint64_t bytes = 0;
        for (int i = 0; i < 8 && key[i] != '\0'; ++i)
            bytes |= std::uint64_t(std::uint8_t(key[i])) << (8 * i);
        return bitOfBytes(bytes);
    }
    static unsigned bitOf(const std::string &name)
    {
        std::uint64_t bytes = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (name.size() >= 8) {
                std::memcpy(&bytes, name.data(), 8);
                return bitOfBytes(bytes);
            }
        }
        for (std::size_t i = 0; i < name.size() && i < 8; ++i)
            bytes |= std::uint64_t(std::uint8_t(name[i])) << (8 * i);
        return bitOfBytes(bytes);
    }
    // One of 256 bits.
    static constexpr unsigned bitOfBytes(std::uint64_t bytes) { return unsigned((bytes * 0x9E3779B97F4A7C15ull) >> 56); }
    const char *name;
    std::size_t size;
    unsigned bit;
};
// The same over a key list kept as data (the alias tables of the catalogue records), with the
// bits of all its keys: a view that holds none of them has none of the keys.
class KeyList {
public:
    KeyList() = default;
    KeyList(std::initializer_list<ReplyKey> keys) : m_keys(keys) { addBits(); }
    template <class Iterator>
    KeyList(Iterator begin, Iterator end) : m_keys(begin, end)
    {
        addBits();
    }
    auto begin() const { return m_keys.begin(); }
    auto end() const { return m_keys.end(); }
    std::size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    const ReplyKey &operator[](std::size_t i) const { return m_keys[i]; }
    const quint64 *bits() const { return m_bits; }

private:
    void addBits()
    {
        for (const ReplyKey &key : m_keys)
            m_bits[key.bit >> 6] |= quint64(1) << (key.bit & 63);
    }
    std::vector<ReplyKey> m_keys;
    quint64 m_bits[4] = {};
};
const Json *_firstValue(const Json &map, const KeyList &keys);
QString _readString(const Json &map, std::initializer_list<const char *> keys);
qint64 _readInt(const Json &map, std::initializer_list<const char *> keys);
bool _readBool(const Json &map, std::initializer_list<const char *> keys, bool acceptOk = false);
// The text as an integer literal (Qt's rule), or none.
std::optional<qint64> _integerOf(const QString &text);
// The JSON on one line for the log, with invalid UTF-8 replaced.
QString _logDump(const Json &value);

// An object read in place: one object, or an element's own keys laid over its nested object as
// the merged copy would hold them (a key at the element's top level wins), with no copy made.
// A view of anything but an object reads as an empty object. It refers to the JSON it was made
// from, which must outlive it.
class MapView {
public:
    MapView() = default;
    // Made where it is read (it lists its members, a few hundred bytes): not copied.
    MapView(const MapView &) = delete;
    MapView &operator=(const MapView &) = delete;
    explicit MapView(const Json &map);
    // element over nested (an object inside element; nullptr, a non-object or an empty object
    // reads as element alone). With hideNested, the element's key that holds nested is left
    // out unless nested has that key too.
    MapView(const Json &element, const Json *nested, bool hideNested);
    // The value under key when present and not null, as _firstValue reads one key.
    const Json *present(const ReplyKey &key) const
    {
        return m_keys[key.bit >> 6] & (quint64(1) << (key.bit & 63)) ? lookUp(key) : nullptr;
    }
    const Json *present(const char *key) const { return present(ReplyKey(key)); }
    // Whether the view may hold one of the keys (false: it holds none).
    bool mayHold(const KeyList &keys) const
    {
        const quint64 *bits = keys.bits();
        return ((m_keys[0] & bits[0]) | (m_keys[1] & bits[1]) | (m_keys[2] & bits[2]) | (m_keys[3] & bits[3])) != 0;
    }

private:
    using Member = Json::object_t::value_type;
    // The members of a view of up to this many are listed with their bits, the element's first.
    static constexpr int kListed = 32;

    const Json *lookUp(const ReplyKey &key) const;
    const Json *own(const Json *value, const char *key) const;
    // One bit for each key the view holds (ReplyKey::bitOf): most keys asked for are not there,
    // and the bit says so without a walk over the members; the listed bits find the member.
    void addKeys(const Json &object);

    const Json *m_top = nullptr;
    const Json *m_under = nullptr;
    quint64 m_keys[4] = {};
    bool m_hideNested = false;
    // More members than kListed: the members are walked instead (m_count stays 0). Only the
    // first m_count entries of the lists are set.
    bool m_listed = true;
    std::uint8_t m_count = 0;
    std::uint8_t m_topCount = 0;
    std::uint8_t m_bits[kListed];
    const Member *m_members[kListed];
};
const Json *_firstValue(const MapView &map, std::initializer_list<const char *> keys);
const Json *_firstValue(const MapView &map, const KeyList &keys);
QString _readString(const MapView &map, std::initializer_list<const char *> keys);
qint64 _readInt(const MapView &map, std::initializer_list<const char *> keys);
// For each key present in map, in order, the nested list search on its value; the first
// non-empty result wins.
Json _extractFirstNonEmptyListOfMaps(const Json &map, std::initializer_list<const char *> keys);
// The value as a list of objects when it is a non-empty list; else, for an object, the same
// search under each of the keys in order, to any depth.
Json _extractNestedListOfMaps(const Json &value, std::initializer_list<const char *> keys);

} // namespace KugouOpenApiValues
