#pragma once

#include <QtCore/QRect>

#include <algorithm>

// The one width rule of every page on the desktop: a page's content column is the window's width
// up to kMaxWidth, centred beyond that, with its background full-bleed. Grids and sideways
// shelves may widen with the window up to kWideMaxWidth and add columns or cards; lists,
// settings and sheets stay in the column.
namespace ContentColumn {

inline constexpr int kMaxWidth = 720;
inline constexpr int kWideMaxWidth = 1200;

// The column's width in an area this wide.
constexpr int width(int available) { return std::max(0, std::min(available, kMaxWidth)); }

// A column of this width centred in area, at its full height.
inline QRect centred(const QRect &area, int columnWidth)
{
    const int w = std::min(area.width(), columnWidth);
    return QRect(area.x() + (area.width() - w) / 2, area.y(), w, area.height());
}

} // namespace ContentColumn
