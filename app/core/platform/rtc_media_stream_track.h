#pragma once

#include "core/platform/rtc_video_frame_source.h"

#include <QtCore/QString>

struct RtcVideoTrackSettings {
    int width = 0;
    int height = 0;
    double frameRate = 0;
    QString label;
};

class RtcMediaStreamTrack {
public:
    virtual ~RtcMediaStreamTrack() = default;
    virtual QString id() const = 0;
    virtual QString kind() const = 0; // "video" or "audio"
    virtual RtcVideoTrackSettings settings() const = 0;
    // The frames of a video track; nullptr for other kinds.
    virtual RtcVideoFrameSource *frameSource() = 0;
};
