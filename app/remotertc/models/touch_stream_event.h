#pragma once

#include <QtCore/QtGlobal>

#include <nlohmann/json_fwd.hpp>

enum class TouchStreamAction { down, move, up, cancel };

const char *touchStreamActionName(TouchStreamAction action);

// One numbered touch sample for the control data channel.
struct TouchStreamEvent {
    int seq = 0;
    TouchStreamAction action = TouchStreamAction::down;
    double x = 0;
    double y = 0;
    qint64 timestamp = 0; // milliseconds since the Unix epoch

    nlohmann::ordered_json toJson() const;
};
