#pragma once

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>

// The decoded pictures of one video track: the latest frame wins, older ones are dropped
// unread. The frame listener is coalesced: one call stands for every frame that arrived until
// the next `latestFrame`. A view calls `reportFramePainted` after each paint; those reports feed
// the track's rendered-frame statistics.
class RtcVideoFrameSource {
public:
    struct Listener {
        std::function<void()> frameAvailable;
        std::function<void(QSize size, int rotation)> frameSizeChanged;
    };
    virtual ~RtcVideoFrameSource() = default;
    virtual QImage latestFrame() = 0;
    virtual QSize frameSize() const = 0;
    virtual int rotation() const = 0; // degrees clockwise: 0, 90, 180 or 270
    virtual void reportFramePainted() = 0;
    // One listener at a time; an empty one detaches.
    virtual void setListener(Listener listener) = 0;
};
