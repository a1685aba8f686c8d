#pragma once

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <vector>

// The small readers every parser of a Kugou open-API reply goes through. They differ from the
// player's reply readers where the open API's rules do: "12.5" is no integer (0), a text flag
// is only "1", "true" or "yes" (the sign-in copy also takes "ok"), and an empty text found
// under a key is a value that ends the search for the next key.
namespace KugouOpenApiValues {

using Json = nlohmann::ordered_json;

// The text form, trimmed; "" for none and null.
QString _asString(const Json *value);
QString _asString(const Json &value);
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
// The same over a key list kept as data (the alias tables of the catalogue records).
using KeyList = std::vector<const char *>;
const Json *_firstValue(const Json &map, const KeyList &keys);
QString _readString(const Json &map, std::initializer_list<const char *> keys);
qint64 _readInt(const Json &map, std::initializer_list<const char *> keys);
bool _readBool(const Json &map, std::initializer_list<const char *> keys, bool acceptOk = false);
// For each key present in map, in order, the nested list search on its value; the first
// non-empty result wins.
Json _extractFirstNonEmptyListOfMaps(const Json &map, std::initializer_list<const char *> keys);
// The value as a list of objects when it is a non-empty list; else, for an object, the same
// search under each of the keys in order, to any depth.
Json _extractNestedListOfMaps(const Json &value, std::initializer_list<const char *> keys);

} // namespace KugouOpenApiValues
