#include "providers/home_layout_storage.h"

#include <nlohmann/json.hpp>

namespace HomeLayoutStorage {

QString write(const QString &idName, bool visible)
{
    nlohmann::ordered_json entry;
    entry["id"] = idName.toStdString();
    entry["visible"] = visible;
    return QString::fromStdString(entry.dump());
}

std::optional<std::pair<QString, bool>> read(const QString &text)
{
    const nlohmann::ordered_json entry = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (entry.is_discarded() || !entry.is_object())
        return std::nullopt;
    const auto id = entry.find("id");
    if (id == entry.end())
        return std::nullopt;
    const auto visible = entry.find("visible");
    if (visible == entry.end() || !visible->is_boolean())
        return std::nullopt;
    const QString name = id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(id->dump());
    return std::make_pair(name, visible->get<bool>());
}

} // namespace HomeLayoutStorage
