/*
 * Fixes the shared icon view to the playlist header's "more" icon in an 18-pixel square box.
 */
#pragma once

#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

// A playlist header's "more", 18 × 18.
class KugouMusicPlaylistMoreIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicPlaylistMoreIcon(QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::playlistMore, QSize(18, 18), parent) {}
};
