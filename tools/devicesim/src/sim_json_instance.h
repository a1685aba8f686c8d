#pragma once
// The simulator's JSON document type, instantiated once in sim_json_instance.cpp rather than in every
// route file that builds a reply.
#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<nlohmann::ordered_map>;
