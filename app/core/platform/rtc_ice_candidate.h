/*
 * Carries an ICE candidate whose unset fields stay distinct from empty or zero.
 */
#pragma once

#include <QtCore/QString>

#include <optional>

struct RtcIceCandidate {
    std::optional<QString> candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};
