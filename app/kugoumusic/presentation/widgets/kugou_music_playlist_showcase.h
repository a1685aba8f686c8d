#pragma once

#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_card_base.h"
#include "kit/widgets/music/track_row_painter.h"

#include <functional>

class KugouPlayingCoverOverlay;

// A recommended playlist with up to five preview tracks; the first playing track carries the mark.
class KugouMusicPlaylistShowcase : public KugouCardBase {
    Q_OBJECT
public:
    // A preview track's mark, asked on every refresh.
    using Marker = std::function<TrackMark(const KugouTrackPreview &)>;
    KugouMusicPlaylistShowcase(const KugouPlaylistShowcase &showcase, Marker marker, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    // Re-reads which track plays.
    void refreshPlaying();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF coverRect(int row) const;
    KugouPlaylistShowcase m_showcase;
    Marker m_marker;
    int m_playingRow = -1;
    KugouPlayingCoverOverlay *m_mark = nullptr;
};
