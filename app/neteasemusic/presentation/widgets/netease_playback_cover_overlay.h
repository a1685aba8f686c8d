#pragma once

#include "neteasemusic/presentation/widgets/netease_playback_marks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class MusicProvider;
class QPainter;
class PlayingBarsIndicator;
class PreparingRingIndicator;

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
