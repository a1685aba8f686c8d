#pragma once
// The simulator's JSON document type, instantiated once in sim_json_instance.cpp rather than in every
// route file that builds a reply.
#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>

#include <string_view>

extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace devicesim {

// The deepest nesting of lists and objects the parser accepts; deeper text is refused as malformed.
inline constexpr int kJsonNestingLimit = 128;

// The parser, compiled once here: called directly, every route file that reads a request body
// would instantiate and optimise a copy of its template. parseJsonText throws parse_error on
// malformed text as ordered_json::parse does, and on text nested deeper than kJsonNestingLimit;
// parseJsonOrDiscarded gives a discarded value instead.
nlohmann::ordered_json parseJsonText(std::string_view text);
nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text);
nlohmann::ordered_json parseJsonOrDiscarded(const QByteArray &text);

} // namespace devicesim
