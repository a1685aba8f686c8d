/*
 * Fixes the shared icon view to the white logo, in a square box of the caller's size.
 */
#pragma once

#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

// The white service logo, size × size.
class KugouMusicLogoWhiteIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicLogoWhiteIcon(int size, QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::logoWhite, QSize(size, size), parent) {}
};
