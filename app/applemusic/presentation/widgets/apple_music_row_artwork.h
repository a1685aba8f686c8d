#pragma once

#include <QtCore/QSize>
#include <QtGui/QImage>

// A list model whose rows show covers loaded at the size they are painted at; a cover that
// arrives repaints the rows that show it.
class AppleMusicRowArtwork {
public:
    virtual ~AppleMusicRowArtwork() = default;
    virtual QImage artwork(int row, const QSize &devicePixels) const = 0;
};
