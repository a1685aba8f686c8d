/*
 * Shows a room correction report as two charts, a legend and a few figures, for the left channel,
 * the right one or their average. The segment bar and the arrow keys both lead to setChannel,
 * which stores the channel and asks the charts to repaint. On each paint a ChartView fetches its
 * curves through roomCurveData and calls renderRoomChart only if something differs from its kept
 * picture. renderRoomChart may run one chart painter on several threads at once, so the painters
 * and their helpers must change nothing but the QPainter they are given.
 */
#include "screens/sound/room_correction_report_panel.h"

#include "generated/l10n/app_localizations.h"
#include "screens/sound/sound_page_widgets.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/chart_raster.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/segmented_tab_bar.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Applies f point by point and stops at the shorter list, so lists of 3 and 5 values give 3 and an
// empty one gives an empty result.
QList<double> combine(const QList<double> &a, const QList<double> &b, const std::function<double(double, double)> &f)
{
    QList<double> out;
    const qsizetype n = std::min(a.size(), b.size());
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(f(a.at(i), b.at(i)));
    return out;
}

// Averages the dB figures themselves, not the power behind them: -6 and -2 give -4.
double mean(double a, double b) { return (a + b) / 2; }

const double kGridHz[] = {20, 40, 80, 160, 315, 600, 1000};

// Made for the values of kGridHz, where 1000 is the only one that reaches the first case.
QString hzLabel(double f) { return f >= 1000 ? QStringLiteral("1k") : QString::number(int(f)); }

// Points beyond the shorter list are dropped and empty lists give an empty path. The mapping at
// turns a frequency and a level into chart coordinates.
QPainterPath curvePath(const QList<double> &f, const QList<double> &v, const std::function<QPointF(double, double)> &at)
{
    QPainterPath path;
    const qsizetype n = std::min(f.size(), v.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = at(f.at(i), v.at(i));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// A chart picture is drawn in strips of about this many device pixels, at most this many.
constexpr int kStripWidth = 320;
constexpr int kMaxStrips = 4;

// The part of the painter's device it can still paint on, in its own coordinates: a picture
// drawn in strips skips what lies wholly in another strip.
QRectF paintableArea(const QPainter &p)
{
    const QPaintDevice *device = p.device();
    bool invertible = false;
    // The device transform holds the pixel ratio and the strip's shift, so its inverse leads from
    // device pixels back to chart coordinates. For a strip 320 pixels wide that starts at pixel
    // 320, at ratio 2, the area runs from x = 160 to 320.
    const QTransform toLogical = p.deviceTransform().inverted(&invertible);
    // Without a device or an inverse the area is made huge, so callers skip nothing instead of
    // losing parts of the chart.
    if (!device || !invertible)
        return QRectF(-1e9, -1e9, 2e9, 2e9);
    QRectF area = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
    if (p.hasClipping())
        area &= p.clipBoundingRect();
    return area;
}

// The first and last of n points, at x(i), that a fill must take in to paint the area from left
// to right the same as taking in all of them: one point beyond each side, so that the edges
// that close a part of a band lie outside the area. All of them unless x grows with i.
std::pair<qsizetype, qsizetype> pointsReaching(qsizetype n, const std::function<double(qsizetype)> &x, double left, double right)
{
    // The search below needs strictly growing positions. The charts clamp frequencies to their
    // axis, so two points under 20 Hz share one x and all points are then used. Written as a
    // negation, the test also catches NaN. Callers pass at least two points.
    for (qsizetype i = 1; i < n; ++i)
        if (!(x(i) > x(i - 1)))
            return {0, n - 1};
    // With x = 0, 10, 20, 30, 40 and an area from 15 to 25, first stops at index 1 (x = 10) and
    // last at index 3 (x = 30): one point outside on each side.
    qsizetype first = 0;
    while (first + 1 < n && x(first + 1) < left)
        ++first;
    qsizetype last = n - 1;
    while (last > first && x(last - 1) > right)
        --last;
    return {first, last};
}

// Draws with the pen already set on the painter, so the caller must set it first.
void strokeLines(QPainter &p, const QPainterPath &path)
{
    for (const QPolygonF &contour : path.toSubpathPolygons())
        ChartRaster::drawPolyline(p, contour.constData(), int(contour.size()));
}

// Dashes of 7 every 11 along each contour, each its own round-capped line; a dash that turns a
// corner is a line on each side of it, which meet as a round join would.
void drawDashed(QPainter &p, const QPainterPath &path)
{
    QList<QLineF> dashes;
    for (const QPolygonF &contour : path.toSubpathPolygons()) {
        // The distance walked carries over from one segment to the next, so the dash pattern runs
        // on round corners; each new contour starts with a fresh dash.
        double walked = 0;
        for (int i = 1; i < contour.size(); ++i) {
            const QPointF a = contour.at(i - 1);
            const QPointF b = contour.at(i);
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            // Two equal points have no direction, and the division by len below would fail.
            if (len <= 0)
                continue;
            double t = 0;
            while (t < len) {
                // The phase is the place within the 11 long pattern, and a step ends at the next
                // change or the end of the segment. With 5 already walked and a segment of 10, it
                // draws 0 to 2, skips 2 to 6 and draws 6 to 10.
                const double phase = std::fmod(walked + t, 11.0);
                const double step = phase < 7 ? std::min(7 - phase, len - t) : std::min(11 - phase, len - t);
                if (phase < 7)
                    dashes.append(QLineF(a + (b - a) * (t / len), a + (b - a) * ((t + step) / len)));
                t += step;
            }
            walked += len;
        }
    }
    ChartRaster::drawLines(p, dashes.constData(), int(dashes.size()));
}

// For a centred label, topLeft.x() is the middle of the text. The painter's font and pen stay
// changed afterwards, so callers set their pen again before drawing lines.
void drawLabel(QPainter &p, const QPointF &topLeft, const QString &text, const QColor &color, bool centred)
{
    QFont f = p.font();
    // A size in points becomes pixels through the dpi of the device, which is why renderRoomChart
    // copies the widget's dpi to its images.
    f.setPointSizeF(9);
    p.setFont(f);
    p.setPen(color);
    const QFontMetricsF m(f);
    const QRectF area = paintableArea(p);
    // A strip that the widest text of this length can't reach skips measuring it.
    const double widest = m.maxWidth() * double(text.size());
    const QPointF farthest = centred ? QPointF(topLeft.x() - widest / 2, topLeft.y()) : topLeft;
    // The margin of 4 leaves room for glyph edges that reach past the measured box, so a label on
    // the border of two strips is drawn in both.
    if (!QRectF(farthest, QSizeF(widest, m.height())).adjusted(-4, -4, 4, 4).intersects(area))
        return;
    const double w = m.horizontalAdvance(text);
    const QPointF origin = centred ? QPointF(topLeft.x() - w / 2, topLeft.y()) : topLeft;
    if (!QRectF(origin, QSizeF(w, m.height())).adjusted(-4, -4, 4, 4).intersects(area))
        return;
    // drawText places the baseline, so the ascent is added to get there from the top of the text.
    p.drawText(QPointF(origin.x(), origin.y() + m.ascent()), text);
}

// A chart keeps its last picture and draws it again while its size, colours, font and curves
// stay the same.
class ChartView : public QWidget {
public:
    // The data function is called on every paint, so whatever it captures must live as long as the
    // chart. The charts below are children of the panel that their functions capture.
    ChartView(RoomChartPainter painter, int height, std::function<RoomCurveData()> data, QWidget *parent)
        : QWidget(parent)
        , m_painter(painter)
        , m_data(std::move(data))
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette palette = ThemePalette::of(this);
        const QColor grid = palette.isWhite ? QColor::fromRgba(0x19000000) : QColor::fromRgba(0x19FFFFFF);
        QColor label = palette.isWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
        label.setAlphaF(palette.isWhite ? 0.54 : 0.70);
        RoomCurveData data = m_data();
        const qreal ratio = devicePixelRatioF();
        // Pixel ratio and dpi count as well as size: the first sets the picture's resolution, the
        // second the size of its labels. The null picture at the start forces the first drawing.
        if (m_picture.isNull() || m_size != size() || m_ratio != ratio || m_grid != grid || m_label != label || m_font != font()
            || m_dpi != logicalDpiY() || !sameCurves(m_curves, data)) {
            m_picture = renderRoomChart(m_painter, size(), ratio, font(), logicalDpiY(), data, grid, label);
            m_size = size();
            m_ratio = ratio;
            m_grid = grid;
            m_label = label;
            m_font = font();
            m_dpi = logicalDpiY();
            // Moved only now because the rendering above still reads the data; the kept curves are
            // what the next paint compares with.
            m_curves = std::move(data);
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), m_picture);
    }

private:
    // Lists that still share their storage compare equal without a look at the values, as with an
    // unchanged left or right channel. The average is built anew for each paint and is compared
    // value by value.
    static bool sameCurves(const RoomCurveData &a, const RoomCurveData &b)
    {
        return a.frequencies == b.frequencies && a.before == b.before && a.minimum == b.minimum && a.maximum == b.maximum
            && a.predicted == b.predicted && a.correction == b.correction;
    }

    RoomChartPainter m_painter;
    std::function<RoomCurveData()> m_data;
    QImage m_picture;
    QSize m_size;
    qreal m_ratio = 0;
    QColor m_grid, m_label;
    QFont m_font;
    int m_dpi = 0;
    RoomCurveData m_curves;
};

class LegendSwatch : public QWidget {
public:
    LegendSwatch(QColor color, bool dashed, bool filled, QWidget *parent)
        : QWidget(parent), m_color(color), m_dashed(dashed), m_filled(filled)
    {
        setFixedSize(20, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double h = height();
        if (m_filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawRoundedRect(QRectF(0, 1, width(), h - 2), 2, 2);
            return;
        }
        p.setPen(QPen(m_color, 2));
        if (m_dashed) {
            // Dashes of 3 every 6: at a width of 20 they start at 0, 6, 12 and 18, and the last is
            // cut at 20.
            for (double x = 0; x < width(); x += 6)
                p.drawLine(QPointF(x, h / 2), QPointF(std::min<double>(x + 3, width()), h / 2));
        } else {
            p.drawLine(QPointF(0, h / 2), QPointF(width(), h / 2));
        }
    }

private:
    QColor m_color;
    bool m_dashed, m_filled;
};

QLabel *text(const QString &t, int px, QWidget *parent, bool secondary = false, bool bold = false)
{
    QLabel *l = soundTextLabel(t, px, bold ? QFont::DemiBold : QFont::Normal, parent);
    // A palette role instead of a fixed colour, so the label follows a change of the palette.
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

// The level lines with their dB labels and the frequency lines with their Hz labels.
template <typename X, typename Y>
void paintGrid(QPainter &p, std::initializer_list<int> levels, X x, Y y, double left, double top, double right, double bottom,
               const QColor &grid, const QColor &label)
{
    // x and y are the chart's own mappings, so the lines agree with its curves. The dB labels
    // start at 0, in the margin left of the plot, and the Hz labels lie 5 below it; both would be
    // lost if the plot's clip were still set.
    for (int db : levels) {
        // Set again on each turn because drawLabel leaves the painter with the label's colour.
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(left, y(db)), QPointF(right, y(db)));
        drawLabel(p, QPointF(0, y(db) - 6), QString::number(db), label, false);
    }
    for (double f : kGridHz) {
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(x(f), top), QPointF(x(f), bottom));
        drawLabel(p, QPointF(x(f), bottom + 5), hzLabel(f), label, true);
    }
}

} // namespace

// The values fill RoomCurveData by position and are all lists of numbers, so a swapped pair would
// compile and draw the wrong curve.
RoomCurveData roomCurveData(const RoomCorrectionCurves &c, RoomReportChannel channel)
{
    switch (channel) {
    case RoomReportChannel::left:
        return {c.frequencyHz, c.leftBeforeDb, c.leftMinimumDb, c.leftMaximumDb, c.leftPredictedDb, c.leftCorrectionDb};
    case RoomReportChannel::right:
        return {c.frequencyHz, c.rightBeforeDb, c.rightMinimumDb, c.rightMaximumDb, c.rightPredictedDb, c.rightCorrectionDb};
    case RoomReportChannel::average:
        break;
    }
    // For the average, the band must enclose both channels, so it takes the lower minimum and the
    // higher maximum: -5 to 3 and -7 to 2 give -7 to 3. The other curves are means.
    const auto lower = [](double a, double b) { return std::min(a, b); };
    const auto higher = [](double a, double b) { return std::max(a, b); };
    return {c.frequencyHz,
            combine(c.leftBeforeDb, c.rightBeforeDb, mean),
            combine(c.leftMinimumDb, c.rightMinimumDb, lower),
            combine(c.leftMaximumDb, c.rightMaximumDb, higher),
            combine(c.leftPredictedDb, c.rightPredictedDb, mean),
            combine(c.leftCorrectionDb, c.rightCorrectionDb, mean)};
}

void paintAcousticResponse(QPainter &p, const QSizeF &size, const RoomCurveData &d, const QColor &grid, const QColor &label)
{
    // A curve needs two points; with fewer, not even the grid is drawn.
    if (d.frequencies.size() < 2)
        return;
    const double left = 31, top = 8, right = size.width() - 8, bottom = size.height() - 25;
    // A logarithmic axis from 20 to 1000 Hz, a ratio of 50: 20 Hz maps to 0, 1000 Hz to 1 and
    // about 141 Hz to the middle. Frequencies outside are held at the ends.
    const auto x = [&](double f) { return left + (right - left) * std::clamp(std::log(f / 20.0) / std::log(50.0), 0.0, 1.0); };
    // 12 dB lies at the top and -12 at the bottom; levels beyond are drawn along the edge. In a
    // chart 218 high the plot runs from 8 to 193, with 0 dB at 100.5.
    const auto y = [&](double db) { return top + (12 - std::clamp(db, -12.0, 12.0)) / 24.0 * (bottom - top); };
    const QRectF plot(QPointF(left, top), QPointF(right, bottom));
    p.save();
    p.setClipRect(plot);
    QColor band = QColor::fromRgba(kSoundAccent);
    band.setAlphaF(0.075);
    p.fillRect(QRectF(QPointF(x(40), top), QPointF(x(300), bottom)), band);
    // The shading is even from 40 to 300 Hz, then fades to nothing at 600. The fade starts at
    // alpha 0x14, about 0.078, close to the band's 0.075, so hardly a step shows at 300 Hz.
    QLinearGradient fade(x(300), 0, x(600), 0);
    fade.setColorAt(0, QColor::fromRgba(0x142A73FF));
    fade.setColorAt(1, QColor::fromRgba(0x002A73FF));
    p.fillRect(QRectF(QPointF(x(300), top), QPointF(x(600), bottom)), fade);
    // Ends the clip to the plot before paintGrid, whose labels lie outside it, and before
    // paintableArea, which would count the clip.
    p.restore();
    p.setPen(QPen(grid, 1));
    paintGrid(p, {-12, -6, 0, 6, 12}, x, y, left, top, right, bottom, grid, label);
    // Of the band, the part that reaches what this painter can paint on.
    QPainterPath bandPath;
    const qsizetype n = d.frequencies.size();
    // The band is left out when either limit has fewer values than there are frequencies; the grid
    // and the curves are still drawn.
    if (d.maximum.size() >= n && d.minimum.size() >= n) {
        const QRectF area = paintableArea(p);
        const auto [first, last] = pointsReaching(n, [&](qsizetype i) { return x(d.frequencies.at(i)); }, area.left() - 4, area.right() + 4);
        for (qsizetype i = first; i <= last; ++i) {
            const QPointF pt(x(d.frequencies.at(i)), y(d.maximum.at(i)));
            i == first ? bandPath.moveTo(pt) : bandPath.lineTo(pt);
        }
        // Goes back along the minimum, so that the maximum from left to right and the minimum from
        // right to left form one closed outline.
        for (qsizetype i = last; i >= first; --i)
            bandPath.lineTo(x(d.frequencies.at(i)), y(d.minimum.at(i)));
        bandPath.closeSubpath();
    }
    const auto at = [&](double f, double v) { return QPointF(x(f), y(v)); };
    p.save();
    // Clipped again, so that thick lines and round caps at the edges do not run into the labels.
    p.setClipRect(plot);
    QColor spread = QColor::fromRgba(0xFF9AA3B2);
    spread.setAlphaF(0.13);
    p.fillPath(bandPath, spread);
    QPen measured(QColor::fromRgba(0xFF9AA3B2), 1.8);
    measured.setCapStyle(Qt::RoundCap);
    measured.setJoinStyle(Qt::RoundJoin);
    p.setPen(measured);
    p.setBrush(Qt::NoBrush);
    strokeLines(p, curvePath(d.frequencies, d.before, at));
    QPen predicted(QColor::fromRgba(0xFF4D98FF), 2.4);
    predicted.setCapStyle(Qt::RoundCap);
    p.setPen(predicted);
    // Drawn after the measured curve, so the prediction lies on top where they cross.
    drawDashed(p, curvePath(d.frequencies, d.predicted, at));
    p.restore();
}

void paintCorrectionGain(QPainter &p, const QSizeF &size, const RoomCurveData &d, const QColor &grid, const QColor &label)
{
    const qsizetype n = std::min(d.frequencies.size(), d.correction.size());
    if (n < 2)
        return;
    const double left = 31, top = 7, right = size.width() - 8, bottom = size.height() - 24;
    const auto x = [&](double f) { return left + (right - left) * std::log(std::clamp(f, 20.0, 1000.0) / 20.0) / std::log(50.0); };
    // 0 dB lies at the top edge and -6 at the bottom. A positive gain is drawn as 0 and anything
    // under -6 as -6. In a chart 132 high, -3 lands at 57.5, halfway between 7 and 108.
    const auto y = [&](double g) { return top + (bottom - top) * (-std::clamp(g, -6.0, 0.0)) / 6.0; };
    paintGrid(p, {0, -3, -6}, x, y, left, top, right, bottom, grid, label);
    // The whole curve (stroked only where it can be painted); of the area, the part that
    // reaches what this painter can paint on.
    QPainterPath area, curve;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF pt(x(d.frequencies.at(i)), y(d.correction.at(i)));
        i == 0 ? curve.moveTo(pt) : curve.lineTo(pt);
    }
    const QRectF paintable = paintableArea(p);
    const auto [first, last] = pointsReaching(n, [&](qsizetype i) { return x(d.frequencies.at(i)); }, paintable.left() - 4, paintable.right() + 4);
    // Starts and ends on the 0 dB line, so the fill hangs from the top of the plot down to the
    // curve.
    area.moveTo(x(d.frequencies.at(first)), y(0));
    for (qsizetype i = first; i <= last; ++i)
        area.lineTo(x(d.frequencies.at(i)), y(d.correction.at(i)));
    area.lineTo(x(d.frequencies.at(last)), y(0));
    area.closeSubpath();
    p.save();
    p.setClipRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    QLinearGradient fill(0, top, 0, bottom);
    fill.setColorAt(0, QColor::fromRgba(0x526FACFF));
    fill.setColorAt(1, QColor::fromRgba(0x0A6FACFF));
    p.fillPath(area, fill);
    QPen pen(QColor::fromRgba(0xFF6FACFF), 2.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    strokeLines(p, curve);
    p.restore();
}

QImage renderRoomChart(RoomChartPainter painter, const QSize &size, qreal pixelRatio, const QFont &font, int dpi, const RoomCurveData &data,
                       const QColor &grid, const QColor &label)
{
    QImage picture((QSizeF(size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A size of zero gives a null image, which goes back to the caller before any strip is set up.
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(pixelRatio);
    // An inch is 0.0254 m, so 96 dpi gives 3780 dots per metre. With it, text has the same size in
    // the picture as on the widget.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    // The raster engine hands each fill of more than a few rows to the global thread pool and
    // waits for it, a few hundred hand-offs for one chart and most of its time on a busy
    // machine; on a thread of that pool it fills in place. The picture is cleared and drawn there
    // in strips side by side, one a thread, each skipping the pieces that lie wholly in another
    // strip; a strip no thread is free for is drawn here.
    const int strips = std::clamp(picture.width() / kStripWidth, 1, kMaxStrips);
    // Strips start at multiples of this step: 1 at ratio 1, 2 at ratio 2. With 1300 pixels at
    // ratio 2 there are four strips, 325 is rounded up to 326, and the starts 0, 326, 652 and 978
    // are whole logical pixels.
    const int step = int(std::ceil(pixelRatio));
    const int stripWidth = (picture.width() / strips + step - 1) / step * step;
    // Taken once before any job starts, because bits() may detach the image and must not be called
    // from several threads.
    uchar *bits = picture.bits();
    const auto drawStrip = [&picture, bits, stripWidth, painter, size, pixelRatio, dotsPerMeter, &font, &data, &grid, &label](int strip) {
        const int x0 = strip * stripWidth;
        const int w = std::min(stripWidth, picture.width() - x0);
        if (w <= 0)
            return;
        // A view into the picture's own memory, with no copy: x0 pixels of 4 bytes into each row,
        // and the full picture's row length to reach the next one. The strips share no columns, so
        // the threads never write the same pixel.
        QImage view(bits + qsizetype(x0) * 4, w, picture.height(), picture.bytesPerLine(), picture.format());
        view.fill(Qt::transparent);
        // The view takes no ratio or dpi from the picture; without these lines its text and lines
        // would come out in another size.
        view.setDevicePixelRatio(pixelRatio);
        view.setDotsPerMeterX(dotsPerMeter);
        view.setDotsPerMeterY(dotsPerMeter);
        QPainter p(&view);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font);
        // Shifts the strip to its place, so the painter works in coordinates of the whole chart
        // and is given the whole size.
        p.translate(-x0 / pixelRatio, 0);
        painter(p, QSizeF(size), data, grid, label);
    };
    QSemaphore done;
    int started = 0;
    QList<int> here;
    for (int strip = 0; strip < strips; ++strip) {
        // The job refers to local variables of this function. That holds only because done.acquire
        // below waits for each started job, so nothing may return in between.
        if (QThreadPool::globalInstance()->tryStart([&drawStrip, &done, strip] {
                drawStrip(strip);
                done.release();
            }))
            ++started;
        else
            here.append(strip);
    }
    // The calling thread draws its own strips before it waits, while the pool works on the others.
    // With no job started, the wait ends at once.
    for (int strip : here)
        drawStrip(strip);
    done.acquire(started);
    return picture;
}

QString RoomCorrectionReportPanel::qualityText(const RoomCorrectionReport &r)
{
    return QStringLiteral("L ") + QString::number(r.leftSnrDb, 'f', 1) + QStringLiteral(" · R ") + QString::number(r.rightSnrDb, 'f', 1)
        + QStringLiteral(" dB");
}

QString RoomCorrectionReportPanel::peaksText(const RoomCorrectionReport &r)
{
    return QStringLiteral("L ") + QString::number(r.leftStablePeakCount) + QStringLiteral(" · R ") + QString::number(r.rightStablePeakCount);
}

// The preamp is stored in hundredths of a dB: -650 is shown as -6.5 dB.
QString RoomCorrectionReportPanel::safetyText(const RoomCorrectionReport &r)
{
    return QString::number(r.tapCount) + QStringLiteral(" taps · ") + QString::number(r.preampMillibels / 100.0, 'f', 1) + QStringLiteral(" dB");
}

QString RoomCorrectionReportPanel::inputText(const S &s, const RoomCorrectionReport &r)
{
    // From least to most detail: an uncalibrated input is named as the system's, a calibrated one
    // without a serial gets a general text, and one with a serial also shows name and orientation.
    // An empty name is replaced by a fixed one.
    if (!r.inputCalibrated)
        return s.roomReportSystemInput() + QStringLiteral(" · ") + s.roomReportUncalibrated();
    if (r.calibrationSerial.isEmpty())
        return s.roomReportCalibratedInput();
    const QString name = r.inputName.isEmpty() ? QStringLiteral("UMIK-1") : r.inputName;
    // Only this exact value gives 90°; anything else, an empty text included, is shown as 0°.
    const QString orientation = r.calibrationOrientation == QLatin1String("90_degree") ? QStringLiteral("90°") : QStringLiteral("0°");
    return s.roomReportCalibratedInputDetail(name, r.calibrationSerial, orientation);
}

RoomCorrectionReportPanel::RoomCorrectionReportPanel(const RoomCorrectionReport &report, QWidget *parent)
    : QWidget(parent)
    , m_report(report)
    , m_segments(nullptr)
{
    setObjectName(QStringLiteral("room-report-panel"));
    setFocusPolicy(Qt::StrongFocus);
    const S &s = S::of(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(s.roomAcousticReport(), 16, this, false, true));
    titles->addWidget(text(s.roomAcousticReportSubtitle(report.measurementPointCount), 12, this, true));
    // Keeps the place of the 38 wide tile that paintEvent draws, plus a gap of 10; the 28 at the
    // other end do the same for the check icon.
    header->addSpacing(38 + 10);
    header->addLayout(titles, 1);
    header->addSpacing(28);
    column->addLayout(header);
    column->addSpacing(16);

    m_segments = new SegmentedTabBar({s.roomCurveAverage(), s.roomCurveLeft(), s.roomCurveRight()}, this);
    m_segments->setObjectName(QStringLiteral("room-report-channel"));
    m_segments->setCursor(Qt::PointingHandCursor);
    // The segment's index is cast straight to the channel, so the order of the labels above must
    // follow the enum. setChannel also uses both charts, so the segment must not change before
    // they are created below.
    connect(m_segments, &SegmentedTabBar::currentChanged, this, [this](int index) { setChannel(RoomReportChannel(index)); });
    column->addWidget(m_segments);
    column->addSpacing(14);
    column->addWidget(text(s.roomCurveAxisLabel(), 11, this, true));
    column->addSpacing(4);
    // Reads the channel at each paint, not now, so a repaint is enough to show another one.
    m_response = new ChartView(&paintAcousticResponse, 218, [this] { return roomCurveData(m_report.curves, m_channel); }, this);
    m_response->setObjectName(QStringLiteral("room-report-response-chart"));
    column->addWidget(m_response);
    column->addSpacing(8);
    auto *legend = new QHBoxLayout;
    legend->setSpacing(14);
    // The first two colours are the pens of the measured and predicted curves in
    // paintAcousticResponse, so a change there belongs here too.
    const std::tuple<QRgb, QString, bool, bool> entries[] = {{0xFF9AA3B2, s.roomCurveBefore(), false, false},
                                                             {0xFF4D98FF, s.roomCurvePredicted(), true, false},
                                                             {0x339AA3B2, s.roomCurveVariation(), false, true}};
    for (const auto &[color, label, dashed, filled] : entries) {
        auto *entry = new QHBoxLayout;
        entry->setSpacing(5);
        entry->addWidget(new LegendSwatch(QColor::fromRgba(color), dashed, filled, this));
        entry->addWidget(text(label, 13, this, true));
        legend->addLayout(entry);
    }
    legend->addStretch(1);
    column->addLayout(legend);
    column->addSpacing(18);
    column->addWidget(text(s.roomFirGainTitle(), 14, this, false, true));
    column->addSpacing(4);
    column->addWidget(text(s.roomFirGainAxisLabel(), 11, this, true));
    column->addSpacing(4);
    m_gain = new ChartView(&paintCorrectionGain, 132, [this] { return roomCurveData(m_report.curves, m_channel); }, this);
    m_gain->setObjectName(QStringLiteral("room-report-gain-chart"));
    column->addWidget(m_gain);
    column->addSpacing(5);
    column->addWidget(text(s.roomFirGainHint(), 12, this, true));
    column->addSpacing(30);
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(10);
    const std::pair<QString, QString> figures[] = {{s.roomReportQuality(), qualityText(report)},
                                                   {s.roomReportCorrection(), peaksText(report)},
                                                   {s.roomReportSafety(), safetyText(report)}};
    for (const auto &[name, value] : figures) {
        auto *metric = new QVBoxLayout;
        metric->setSpacing(4);
        metric->addWidget(text(name, 12, this, true));
        metric->addWidget(text(value, 14, this, false, true));
        metrics->addLayout(metric, 1);
    }
    column->addLayout(metrics);
    column->addSpacing(14);
    auto *input = text(inputText(s, report), 13, this, true);
    // paintEvent finds the label by this name to place the input icon; the indent of 26 leaves
    // room for that 20 wide icon and a gap of 6.
    input->setObjectName(QStringLiteral("room-report-input"));
    input->setIndent(26);
    column->addWidget(input);
    column->addSpacing(10);
    column->addWidget(text(s.roomReportPredictedDisclaimer(), 12, this, true));
}

void RoomCorrectionReportPanel::setChannel(RoomReportChannel channel)
{
    m_channel = channel;
    // Moving the segment bar may signal back into this method. The second call finds the index
    // already equal and goes no further round.
    if (m_segments->currentIndex() != int(channel))
        m_segments->setCurrentIndex(int(channel));
    m_response->update();
    m_gain->update();
}

void RoomCorrectionReportPanel::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = rtl ? -1 : 1;
    else if (event->key() == Qt::Key_Left)
        step = rtl ? 1 : -1;
    if (step) {
        // Stops at both ends without wrapping, and the key counts as used even when the channel
        // stays the same. In a right-to-left layout the arrows swap their directions, matching the
        // mirrored order.
        setChannel(RoomReportChannel(std::clamp(int(m_channel) + step, 0, 2)));
        return;
    }
    QWidget::keyPressEvent(event);
}

void RoomCorrectionReportPanel::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor base = palette.isWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
    QColor fill = base, line = base;
    fill.setAlphaF(0.04);
    line.setAlphaF(0.10);
    // The outline doubles as the focus mark: it takes the accent colour while focus is shown.
    p.setPen(QPen(FocusFrame::shows(this) ? palette.accent : line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // Header tile with the activity icon, and the stored-on-device check.
    const QRectF tile(16, 16, 38, 38);
    QColor tileFill = QColor::fromRgba(kSoundAccent);
    tileFill.setAlphaF(0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill);
    p.drawRoundedRect(tile, 10, 10);
    SoundIcons::paint(p, SoundIcons::Icon::activity, tile.adjusted(9, 9, -9, -9), QColor::fromRgb(0x6FACFF));
    SoundIcons::paint(p, SoundIcons::Icon::checkCircle, QRectF(width() - 16 - 22, 22, 22, 22), QColor::fromRgb(0x3CCB7F));
    // Divider above the figures and the input icon.
    const QWidget *input = findChild<QWidget *>(QStringLiteral("room-report-input"));
    // The icon is placed by the label's current position, so it follows the layout. It is painted
    // on the panel, beneath the label, in the space the label's indent leaves free.
    if (input) {
        p.setPen(QPen(line, 1));
        const int y = input->y() - 14 - 60;
        Q_UNUSED(y);
        const bool calibrated = m_report.inputCalibrated;
        SoundIcons::paint(p, calibrated ? SoundIcons::Icon::usbC : SoundIcons::Icon::computer,
                          QRectF(input->x(), input->y(), 20, 20), palette.secondaryText);
    }
}
