/*
 * Draws an icon by joining an SVG fragment to a shared frame, writing the tint into the text and
 * rendering the result into the given rectangle. The document is built and parsed again at each
 * call, so nothing is kept between calls or colours.
 */
#include "screens/lyrics/lyrics_icons.h"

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
        // The inherited outline adds 0.9 to the radius of 1.2, so each dot is drawn 2.1 units in
        // radius.
        return R"(<circle cx="5.5" cy="12" r="1.2" fill="currentColor"/><circle cx="12" cy="12" r="1.2" fill="currentColor"/><circle cx="18.5" cy="12" r="1.2" fill="currentColor"/>)";
    case LyricsIcons::Icon::seekArrow:
        return R"(<path d="M9 6.5v11a.8.8 0 0 0 1.2.7l8.4-5.5a.8.8 0 0 0 0-1.4l-8.4-5.5A.8.8 0 0 0 9 6.5z" fill="currentColor"/>)";
    case LyricsIcons::Icon::explanation:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5"/><circle cx="12" cy="7.8" r="1" fill="currentColor" stroke="none"/>)";
    case LyricsIcons::Icon::encyclopedia:
        return R"(<path d="M5 5.5A1.5 1.5 0 0 1 6.5 4H18v14H6.5A1.5 1.5 0 0 0 5 19.5zM5 19.5A1.5 1.5 0 0 0 6.5 21H18v-3"/><path d="M11.5 7.5l.9 2.1 2.1.9-2.1.9-.9 2.1-.9-2.1-2.1-.9 2.1-.9z" fill="currentColor"/>)";
    case LyricsIcons::Icon::globe:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M3.5 12h17M12 3.5c2.4 2.3 3.6 5.1 3.6 8.5s-1.2 6.2-3.6 8.5c-2.4-2.3-3.6-5.1-3.6-8.5s1.2-6.2 3.6-8.5z"/>)";
    case LyricsIcons::Icon::close:
        return R"(<path d="M6.5 6.5l11 11M17.5 6.5l-11 11"/>)";
    case LyricsIcons::Icon::back:
        return R"(<path d="M14.5 5.5L8 12l6.5 6.5"/>)";
    }
    // An unknown value gives an empty fragment, and paint then draws nothing.
    return "";
}

} // namespace

void LyricsIcons::paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color)
{
    QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)");
    svg += svgOf(icon);
    svg += "</svg>";
    // Done after joining, so that the filled parts inside the fragments get the tint as well as
    // the strokes in the frame.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    painter.save();
    // HexRgb drops the colour's alpha, so it is applied here instead. It multiplies the opacity
    // already set: 0.5 on the painter and 0.5 in the colour give 0.25. The save and restore around
    // it keep this from the caller's later drawing.
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, rect);
    painter.restore();
}
