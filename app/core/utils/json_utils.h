#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <nlohmann/json_fwd.hpp>

#include <string_view>

// Conversions between Qt values and JSON at the edges of records.
// Maps come out with their keys in QVariantMap's (sorted) order.
nlohmann::ordered_json variantToJson(const QVariant &value);
QVariant jsonToVariant(const nlohmann::ordered_json &value);

// Parses JSON text; nullopt-like null json and the error text on failure, never throws.
bool parseJson(const QString &text, nlohmann::ordered_json &out, QString *error = nullptr);

// The deepest nesting of lists and objects the parser accepts: deeper text is refused as malformed,
// and the walks over parsed documents stop at the same depth.
inline constexpr int kJsonNestingLimit = 128;

// The JSON parser every unit goes through. Its template is large: called directly, each unit that
// parses instantiates and optimises a copy of its own; these entries are compiled once.
// parseJsonText throws ordered_json::parse_error on malformed text, as ordered_json::parse does,
// and on text nested deeper than kJsonNestingLimit; parseJsonOrDiscarded never throws and gives a
// discarded value (is_discarded()) instead.
nlohmann::ordered_json parseJsonText(std::string_view text);
nlohmann::ordered_json parseJsonText(const QByteArray &text);
nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text);
nlohmann::ordered_json parseJsonOrDiscarded(const QByteArray &text);
