#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One control event for the player: a tap, a long press, a swipe or the back key.
struct RemoteControlEvent {
    QString type;
    double x = 0;
    double y = 0;
    std::optional<double> endX;
    std::optional<double> endY;
    std::optional<qint64> duration; // milliseconds
    qint64 timestamp = 0;           // milliseconds since the Unix epoch, taken at construction

    static RemoteControlEvent click(double x, double y);
    static RemoteControlEvent longPress(qint64 duration, double x, double y);
    static RemoteControlEvent swipe(qint64 duration, double x, double y, double endX, double endY);
    static RemoteControlEvent keyPress();

    // Always the seven keys, in order; an absent value is written as null.
    nlohmann::ordered_json toJson() const;
};
