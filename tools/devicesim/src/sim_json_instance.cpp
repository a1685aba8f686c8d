#include "sim_json_instance.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace devicesim {

nlohmann::ordered_json parseJsonText(std::string_view text)
{
    return nlohmann::ordered_json::parse(text);
}

nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text)
{
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

nlohmann::ordered_json parseJsonOrDiscarded(const QByteArray &text)
{
    return parseJsonOrDiscarded(std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace devicesim
