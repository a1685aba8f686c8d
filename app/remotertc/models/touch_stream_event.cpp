#include "remotertc/models/touch_stream_event.h"

#include <nlohmann/json.hpp>

const char *touchStreamActionName(TouchStreamAction action)
{
    switch (action) {
    case TouchStreamAction::down: return "down";
    case TouchStreamAction::move: return "move";
    case TouchStreamAction::up: return "up";
    case TouchStreamAction::cancel: return "cancel";
    }
    return "down";
}

nlohmann::ordered_json TouchStreamEvent::toJson() const
{
    nlohmann::ordered_json j;
    j["type"] = "touch_stream";
    j["seq"] = seq;
    j["action"] = touchStreamActionName(action);
    j["x"] = x;
    j["y"] = y;
    j["timestamp"] = timestamp;
    return j;
}
