/*
 * Draws the lyrics view's icons from SVG fragments held in the code. For each call paint() wraps
 * the chosen fragment in a 24 by 24 drawing, puts in the tint and renders the result, with nothing
 * cached between calls.
 */
#include "presentation/screens/lyrics/lyrics_icons.h"

#include <QtCore/QByteArray>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace {

// Strokes 1.8 wide, round caps and joins, "currentColor" replaced by the tint.
const char *svgOf(LyricsIcons::Icon icon)
{
    switch (icon) {
    case LyricsIcons::Icon::ai:
        return R"(<rect x="3" y="5" width="18" height="14" rx="3"/><path d="M7.5 15.5l2.5-7 2.5 7M8.4 13h3.2M16 8.5v7"/>)";
    case LyricsIcons::Icon::search:
        return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5M8 10.5h5M10.5 8v5"/>)";
    case LyricsIcons::Icon::settings:
        return R"(<path d="M4 7h9M17 7h3M4 17h3M11 17h9"/><circle cx="15" cy="7" r="2"/><circle cx="9" cy="17" r="2"/>)";
    case LyricsIcons::Icon::karaoke:
        return R"(<circle cx="15" cy="8" r="4.5"/><path d="M12 11.5l-7.5 8 1 1 8-7.5M12.5 5.5l5 5"/>)";
    case LyricsIcons::Icon::more:
        return R"(<circle cx="5.5" cy="12" r="1.2" fill="currentColor"/><circle cx="12" cy="12" r="1.2" fill="currentColor"/><circle cx="18.5" cy="12" r="1.2" fill="currentColor"/>)";
    case LyricsIcons::Icon::seekArrow:
        return R"(<path d="M9 6.5v11a.8.8 0 0 0 1.2.7l8.4-5.5a.8.8 0 0 0 0-1.4l-8.4-5.5A.8.8 0 0 0 9 6.5z" fill="currentColor"/>)";
    }
    // Reached only by a value outside the enum; paint() then renders a drawing without shapes.
    return "";
}

} // namespace

void LyricsIcons::paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color)
{
    QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)");
    svg += svgOf(icon);
    svg += "</svg>";
    // Has to follow the joining, since the wrapper's stroke and some fragments' fills both use the
    // placeholder. HexRgb leaves out the alpha, which the painter's opacity supplies below.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    painter.save();
    // Multiplies instead of replacing, so a half-transparent colour on a painter at opacity 0.8
    // draws at about 0.4.
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, rect);
    painter.restore();
}
