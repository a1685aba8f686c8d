#pragma once
// Part of every precompiled header, never included by a source. The function below is never called:
// it only uses the JSON document the way most units do (building objects and arrays, converting
// common values in and out, reading with defaults, dumping), so that those templates and the type
// checks behind them are instantiated once, in the precompiled header, instead of again in every
// unit that includes it.
#include "core/utils/json_instance.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora_pch_detail {

inline void jsonCommonUses(nlohmann::ordered_json &j, const std::string &text, const char *p, std::string_view view)
{
    using Json = nlohmann::ordered_json;
    Json object = Json::object();
    Json array = Json::array();
    Json filled = Json::object({{"key", text}, {"number", 1}, {"flag", true}, {"nothing", nullptr}});
    Json values[] = {Json(text), Json(p), Json(std::string(view)), Json(1), Json(std::int64_t(1)),
                     Json(std::uint64_t(1)), Json(1u), Json(1.0), Json(true), Json(nullptr), Json(Json::value_t::object)};
    array.push_back(object);
    array.push_back(std::move(filled));
    array.emplace_back(text);
    j["key"] = text;
    j["key"] = p;
    j["key"] = 1;
    j["key"] = std::int64_t(1);
    j["key"] = 1.0;
    j["key"] = true;
    j["key"] = nullptr;
    j["key"] = std::move(array);
    j[text] = values[0];
    j.emplace("key", text);
    const Json &c = j;
    (void)c["key"];
    (void)c.at("key");
    (void)j.at("key");
    (void)c.contains("key");
    (void)c.contains(text);
    (void)c.find("key");
    (void)c.find(text);
    (void)c.count("key");
    (void)j.erase("key");
    (void)c.get<std::string>();
    (void)c.get<double>();
    (void)c.get<bool>();
    (void)c.get<int>();
    (void)c.get<std::int64_t>();
    (void)c.get<std::uint64_t>();
    (void)c.get<long long>();
    (void)c.get<unsigned long long>();
    (void)c.get_ref<const std::string &>();
    (void)c.get_ref<const Json::object_t &>();
    (void)c.get_ref<const Json::array_t &>();
    (void)c.value("key", std::string());
    (void)c.value("key", text);
    (void)c.value("key", "");
    (void)c.value("key", 0);
    (void)c.value("key", std::int64_t(0));
    (void)c.value("key", 0.0);
    (void)c.value("key", false);
    (void)c.value("key", Json());
    (void)c.value("key", Json::object());
    (void)c.value("key", Json::array());
    (void)(c == values[0]);
    (void)(c != values[0]);
    for (const auto &item : c.items()) {
        (void)item.key();
        (void)item.value();
    }
    for (auto it = c.begin(); it != c.end(); ++it) {
        (void)it.key();
        (void)it.value();
    }
    std::optional<Json> maybe = c;
    maybe.reset();
    QList<Json> list;
    list.append(c);
    list.push_back(Json());
    (void)c.dump();
    (void)c.dump(2);
    Json copy = c;
    copy = std::move(j);
    j = copy;
}

} // namespace velmora_pch_detail
