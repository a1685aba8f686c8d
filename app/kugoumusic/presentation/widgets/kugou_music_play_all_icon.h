/*
 * Fixes the shared icon view to the play-all icon and derives the box height from its width.
 */
#pragma once

#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

// The play-all button: width = size, height = size × 66 / 76.
class KugouMusicPlayAllIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicPlayAllIcon(int size, QWidget *parent = nullptr)
        : KugouMusicIconView(KugouIcon::playAll, QSize(size, heightFor(size)), parent)
    {
    }
    // Size 38 gives a height of 33.
    static int heightFor(int size) { return qRound(size * 66.0 / 76.0); }
};
