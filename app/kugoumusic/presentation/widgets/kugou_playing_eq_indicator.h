#pragma once

#include "kit/widgets/common/playing_marks.h"

// The Kugou bars in the gold colour, `size` across.
class KugouPlayingEqIndicator : public PlayingBarsIndicator {
    Q_OBJECT
public:
    explicit KugouPlayingEqIndicator(int size, QWidget *parent = nullptr);
};
