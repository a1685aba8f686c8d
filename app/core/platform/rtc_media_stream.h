/*
 * Exposes a stream's video tracks as shared pointers, so a track can outlive the returned list.
 */
#pragma once

#include "core/platform/rtc_media_stream_track.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class RtcMediaStream {
public:
    virtual ~RtcMediaStream() = default;
    virtual QString id() const = 0;
    virtual QList<std::shared_ptr<RtcMediaStreamTrack>> videoTracks() const = 0;
};
