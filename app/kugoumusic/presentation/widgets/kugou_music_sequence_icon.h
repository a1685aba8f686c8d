/*
 * Fixes the shared icon view to the sequence icon in an 18-pixel square box.
 */
#pragma once

#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

// Play in order, 18 × 18.
class KugouMusicSequenceIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicSequenceIcon(QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::sequence, QSize(18, 18), parent) {}
};
