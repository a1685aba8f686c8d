/*
 * Fixes the shared icon view to the "more" icon in a 20-pixel square box.
 */
#pragma once

#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

// A row's "more", 20 × 20.
class KugouMusicMoreIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicMoreIcon(QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::more, QSize(20, 20), parent) {}
};
