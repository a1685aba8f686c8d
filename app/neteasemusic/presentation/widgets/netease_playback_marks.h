#pragma once

#include "data/models/third_party_music_info.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "providers/playback_mark.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <functional>
#include <memory>
#include <optional>

class MusicProvider;
class QObject;

// NetEase's rows and covers show idle, preparing or playing of the one mark.
using NetEasePlaybackVisualState = PlaybackMark;
// "NetEasePlaybackVisualState." and the mark's name.
QString toString(NetEasePlaybackVisualState state);

// Which cloud-music song a row or card shows, for its playback mark.
struct NetEasePlaybackRow {
    QString songId;
    QString title;
    QString artist;
};

// Reads a row's mark from the app's marks, with what the player reports.
class NetEasePlaybackVisualStateBuilder {
public:
    // What the player reports, read from the playback state (tests fill it in).
    struct Device {
        bool isPlaying = false;
        std::shared_ptr<const ThirdPartyMusicInfo> appTrack;
        std::optional<QString> packageName;
        std::function<bool(const std::optional<QString> &artist, const QString &title)> currentSongMatch;
    };
    static Device deviceOf(const MusicProvider *music);
    // Tests report the device's playback themselves; none reads the playback state again.
    static void setDeviceForTesting(std::function<Device()> device);

    struct Decision {
        NetEasePlaybackVisualState state = NetEasePlaybackVisualState::idle;
        // The pending play to clear once the frame is drawn: the row reached playing.
        std::optional<int> clearToken;
    };
    static Decision decide(const NetEasePlaybackRow &row, const Device &device, const NetEasePlaybackFeedbackController &feedback);
    // The player's report as the marks read it.
    static MarkPlayer playerOf(const Device &device);
    // Decides, and clears the pending play by its token after the current frame.
    static NetEasePlaybackVisualState resolve(const NetEasePlaybackRow &row, const MusicProvider *music, QObject *context);
};

// A bundled picture at a size, pixel ratio and tint, made once and then taken from the pixmap
// cache: painters of many rows ask for the same icon on every frame.
QPixmap neteaseCachedAsset(const QString &asset, const QSize &logicalSize, qreal dpr, const QColor &tint = QColor());
