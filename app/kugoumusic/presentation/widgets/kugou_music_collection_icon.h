/*
 * Fixes the shared icon view to the collection icon, in a square box of the caller's size.
 */
#pragma once

#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

// The collect mark, size × size.
class KugouMusicCollectionIcon : public KugouMusicIconView {
    Q_OBJECT
public:
    explicit KugouMusicCollectionIcon(int size, QWidget *parent = nullptr) : KugouMusicIconView(KugouIcon::collection, QSize(size, size), parent) {}
};
