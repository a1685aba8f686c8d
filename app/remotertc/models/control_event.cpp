#include "remotertc/models/control_event.h"

#include <QtCore/QDateTime>

#include <nlohmann/json.hpp>

namespace {

RemoteControlEvent make(const char *type, double x, double y)
{
    RemoteControlEvent e;
    e.type = QString::fromLatin1(type);
    e.x = x;
    e.y = y;
    e.timestamp = QDateTime::currentMSecsSinceEpoch();
    return e;
}

} // namespace

RemoteControlEvent RemoteControlEvent::click(double x, double y)
{
    return make("click", x, y);
}

RemoteControlEvent RemoteControlEvent::longPress(qint64 duration, double x, double y)
{
    RemoteControlEvent e = make("long_press", x, y);
    e.duration = duration;
    return e;
}

RemoteControlEvent RemoteControlEvent::swipe(qint64 duration, double x, double y, double endX, double endY)
{
    RemoteControlEvent e = make("swipe", x, y);
    e.endX = endX;
    e.endY = endY;
    e.duration = duration;
    return e;
}

RemoteControlEvent RemoteControlEvent::keyPress()
{
    return make("back_key", 0.0, 0.0);
}

nlohmann::ordered_json RemoteControlEvent::toJson() const
{
    nlohmann::ordered_json j;
    j["type"] = type.toStdString();
    j["x"] = x;
    j["y"] = y;
    j["endX"] = endX ? nlohmann::ordered_json(*endX) : nlohmann::ordered_json();
    j["endY"] = endY ? nlohmann::ordered_json(*endY) : nlohmann::ordered_json();
    j["duration"] = duration ? nlohmann::ordered_json(*duration) : nlohmann::ordered_json();
    j["timestamp"] = timestamp;
    return j;
}
