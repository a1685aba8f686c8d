#pragma once

#include <QtCore/QString>

struct RtcSessionDescription {
    QString sdp;
    QString type; // "offer" or "answer"
};
