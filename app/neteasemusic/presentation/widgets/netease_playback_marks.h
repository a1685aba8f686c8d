#pragma once

#include "data/models/third_party_music_info.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "providers/playback_mark.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class MusicProvider;
class QPainter;
class PlayingBarsIndicator;
class PreparingRingIndicator;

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

// Over a cover: nothing while idle; the scrim with the turning ring while the player prepares
// the song; the scrim with the bars while it plays. Follows the playback state and the pending
// play by itself.
class NetEasePlaybackCoverOverlay : public QWidget {
    Q_OBJECT
public:
    explicit NetEasePlaybackCoverOverlay(QWidget *parent = nullptr, int indicatorSize = 20);
    // The playing bars, `side` across, painted centred in a frame whose veil the caller drew
    // (for painted rows); the frame of the bars follows the clock.
    static void paintPlaying(QPainter &painter, const QRectF &frame, double side, qint64 nowMs);
    void setRow(const NetEasePlaybackRow &row);
    const NetEasePlaybackRow &row() const { return m_row; }
    NetEasePlaybackVisualState state() const { return m_state; }
    void setRadius(double radius);
    // Decides again now (the playback state or the pending play changed).
    void refresh();

Q_SIGNALS:
    void stateChanged(NetEasePlaybackVisualState state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();
    NetEasePlaybackRow m_row;
    NetEasePlaybackVisualState m_state = NetEasePlaybackVisualState::idle;
    QPointer<MusicProvider> m_music;
    int m_indicatorSize;
    double m_radius = 0;
    PlayingBarsIndicator *m_bars = nullptr;
    PreparingRingIndicator *m_ring = nullptr;
};

// A bundled picture at a size, pixel ratio and tint, made once and then taken from the pixmap
// cache: painters of many rows ask for the same icon on every frame.
QPixmap neteaseCachedAsset(const QString &asset, const QSize &logicalSize, qreal dpr, const QColor &tint = QColor());

// The vinyl behind an album's cover: the asset, or a gradient disc when it cannot be loaded.
class NetEaseVinylDisc : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseVinylDisc(int size, QWidget *parent = nullptr, const QString &asset = QStringLiteral("assets/images/2.0x/bg__neatese_vinyl.png"));

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    bool m_fallback = false;
};
