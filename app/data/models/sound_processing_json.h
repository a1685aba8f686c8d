#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include "data/models/json_value_readers.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The reading rules the sound-processing records share. They never throw; a missing key and
// a JSON null read alike. They hang on how a number was written: 1 and 1.0 differ.
namespace soundjson {

using Json = nlohmann::ordered_json;

// The value under key when present and not null; nullptr otherwise.
const Json *find(const Json &map, const char *key);
// A number gives its integer part; any other value's text form is parsed; 0 when it does not parse.
qint64 readInt(const Json *value);
// A flag as is; any other value's trimmed lower-cased text form counts when "true" or "1".
bool readBool(const Json *value);
// A finite number as is; any other value's text form parsed; 0.0 when it does not parse.
double readDouble(const Json *value);
// An array read element by element as reals; anything else gives an empty list.
QList<double> readDoubles(const Json *value);
// Epoch milliseconds above 0 as local time; none otherwise.
std::optional<QDateTime> readEpochMs(const Json *value);

inline qint64 readInt(const Json &map, const char *key) { return readInt(find(map, key)); }
inline bool readBool(const Json &map, const char *key) { return readBool(find(map, key)); }
inline double readDouble(const Json &map, const char *key) { return readDouble(find(map, key)); }
// The value's text form (12 gives "12"); empty for none.
inline QString readText(const Json &map, const char *key) { return JsonValueReaders::_readString(find(map, key)); }

} // namespace soundjson
