#pragma once
// The ordered JSON document that the app reads and writes everywhere is instantiated once, in
// json_instance.cpp, instead of in every unit that uses it: each unit then only parses the
// template and calls the members compiled there.
#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<nlohmann::ordered_map>;
