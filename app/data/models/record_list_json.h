#pragma once

#include <nlohmann/json.hpp>

// A JSON list of the records in their own toJson() forms, in order.
template <typename List>
nlohmann::ordered_json recordListJson(const List &records)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &record : records)
        list.push_back(record.toJson());
    return list;
}
