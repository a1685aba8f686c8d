/*
 * Ties a receiver to its track, with the track's kind readable directly.
 */
#pragma once

#include "core/platform/rtc_media_stream_track.h"

#include <QtCore/QString>

#include <memory>

class RtcRtpReceiver {
public:
    virtual ~RtcRtpReceiver() = default;
    virtual QString trackKind() const = 0;
    virtual std::shared_ptr<RtcMediaStreamTrack> track() const = 0;
};
