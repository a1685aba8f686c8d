/*
 * Draws and assembles the widgets of a room measurement wizard: pictures, icons, a step bar,
 * buttons, selectable cards, input status, result rows and animated sound rings. The widgets paint
 * themselves through shared helpers for colour, fonts and right-to-left mirroring, and WizardArt
 * strokes its pictures in code. Animated widgets pair a frame timer with an elapsed clock: the
 * timer asks for repaints and paintEvent derives the picture from the elapsed time, so a late tick
 * skips ahead instead of slowing the motion. The large ring atlases are built on a worker, shared
 * through MagicRingsAtlasCache and counted by holder, so a resolve must be paired with an evict.
 * Reduced motion replaces moving parts with fixed poses.
 */
#include "screens/sound/room_measurement_wizard/room_measurement_wizard_views.h"
#include "screens/sound/enter_click_button.h"
#include "screens/sound/room_measurement_wizard/audio_detection_visual.h"
#include "screens/sound/room_measurement_wizard/calibration_step_progress.h"
#include "screens/sound/room_measurement_wizard/calibration_wizard_header.h"
#include "screens/sound/room_measurement_wizard/channel_choice_card.h"
#include "screens/sound/room_measurement_wizard/coverage_choice_card.h"
#include "screens/sound/room_measurement_wizard/magic_rings_visual.h"
#include "screens/sound/room_measurement_wizard/measurement_input_panel.h"
#include "screens/sound/room_measurement_wizard/microphone_choice_row.h"
#include "screens/sound/room_measurement_wizard/wizard_choice.h"
#include "screens/sound/room_measurement_wizard/wizard_illustration.h"
#include "screens/sound/room_measurement_wizard/wizard_primary_button.h"
#include "screens/sound/room_measurement_wizard/wizard_spinner.h"
#include "screens/sound/room_measurement_wizard/wizard_text_button.h"

#include "generated/l10n/app_localizations.h"
#include "screens/sound/sound_page_widgets.h"
#include "core/utils/worker_pool.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEasingCurve>
#include <QtCore/QHash>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

// Starts from the widget's own font so the family is inherited, and falls back to the application
// default when w is null, as happens for labels built before they have a parent.
QFont wizardFont(const QWidget *w, double points, int weight)
{
    QFont f = w ? w->font() : QFont();
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    return f;
}

namespace {

const QColor kLightBlue = QColor::fromRgb(0x7FB2FF);
const QColor kGrey = QColor::fromRgb(0x8A8F98);
const QColor kDimGrey = QColor::fromRgb(0x4A4E55);
const QColor kCard = QColor::fromRgb(0x15171B);
const QColor kOrange = QColor::fromRgb(0xFF9F43);
const QColor kGreen = QColor::fromRgb(0x3DDC84);
const QColor kSoftRed = QColor::fromRgb(0xFF6B6B);
const QColor kAmber = QColor::fromRgb(0xFFB547);

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 asked for
// 0.5 ends at 0.25, and a fully transparent one stays transparent.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(std::clamp(a, 0.0, 1.0) * c.alphaF());
    return c;
}

// Blends each channel linearly, alpha included, so a solid card colour can fade into a translucent
// accent. t is not clamped here and is expected to lie in 0 to 1, as the selection value of the
// cards does.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Plain text format makes Qt show markup characters in a message or device name literally.
// Wrapping is on by default; a caller that needs a single line turns it off afterwards. The font
// derives from parent, which may be null.
QLabel *textLabel(const QString &text, double points, const QColor &color, QWidget *parent, int weight = QFont::Normal)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(wizardFont(parent, points, weight));
    setTextColour(l, color);
    return l;
}

// The rectangle is inset by 1 because the pen is 2 wide and centred on the outline; without that
// the outer half would be cut off at the widget edge. The painter's pen and brush are left
// changed, so this is drawn last.
void paintFocusRing(QPainter &p, const QRectF &r, double radius)
{
    QPen pen(withAlpha(kLightBlue, 0.9), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
}

bool reducedMotion() { return soundReducedMotion(); }

// Painted rows and cards follow the reading direction: rectangles measured from the leading edge.
QRectF lead(const QWidget *w, const QRectF &r)
{
    // Mirrors the rectangle inside the widget for right-to-left layouts. In a widget 300 wide, a
    // box at x 18 with width 15 has its right edge at 33 and moves to x 267, keeping its 18 margin
    // on the other side.
    if (w->layoutDirection() != Qt::RightToLeft)
        return r;
    return QRectF(w->width() - r.right(), r.y(), r.width(), r.height());
}

QPointF lead(const QWidget *w, const QPointF &p)
{
    // The same mirroring for a single point, used for the centres of the selection marks.
    return w->layoutDirection() == Qt::RightToLeft ? QPointF(w->width() - p.x(), p.y()) : p;
}

// AlignAbsolute stops Qt from swapping left and right again for right-to-left text. The side has
// already been chosen here to match the mirrored rectangles from lead().
Qt::Alignment leading(const QWidget *w) { return Qt::AlignAbsolute | (w->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft); }

// The cubic curve (0.2, 0.75, 0.35, 1.0) of the fill.
double fillCurve(double t)
{
    // Progress is clamped, so any time past the end of the fill yields the final value and the
    // caller need not stop at an exact moment.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.75), QPointF(0.35, 1.0), QPointF(1.0, 1.0));
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

} // namespace

// ---- Art ------------------------------------------------------------------------------------

namespace WizardArt {

// The returned path is used as the illustration's accessible name; the picture itself comes from
// paint() below. A value outside the enumerators gives an empty string.
QString assetName(Picture picture)
{
    switch (picture) {
    case Picture::coverageThreePoint: return QStringLiteral("assets/images/calibration/coverage-three-point-line-v5.png");
    case Picture::microphonePhoneOnly: return QStringLiteral("assets/images/calibration/microphone-phone-only-v5.png");
    case Picture::microphoneTripod: return QStringLiteral("assets/images/calibration/external-measurement-microphone-tripod-v1.png");
    case Picture::preparation: return QStringLiteral("assets/images/calibration/preparation-line-v4.png");
    case Picture::positionLeft: return QStringLiteral("assets/images/calibration/position-left-line-v6.png");
    case Picture::positionRight: return QStringLiteral("assets/images/calibration/position-right-line-v6.png");
    case Picture::positionCenter: return QStringLiteral("assets/images/calibration/position-center-line-v6.png");
    case Picture::speakers: return QStringLiteral("assets/images/calibration/audio-detection-speakers-clean-v2.png");
    }
    return QString();
}

namespace {

// The drawings are made on a 300 × 200 canvas and scaled into the box.
void speaker(QPainter &p, QPointF at, double scale = 1)
{
    // The point is the centre of the cabinet, which is 36 by 60 units at scale 1, with a small
    // driver above a large one.
    const QRectF body(at.x() - 18 * scale, at.y() - 30 * scale, 36 * scale, 60 * scale);
    p.drawRoundedRect(body, 6 * scale, 6 * scale);
    p.drawEllipse(QPointF(at.x(), at.y() - 14 * scale), 6 * scale, 6 * scale);
    p.drawEllipse(QPointF(at.x(), at.y() + 10 * scale), 11 * scale, 11 * scale);
}

void person(QPainter &p, QPointF at, double scale = 1)
{
    p.drawEllipse(QPointF(at.x(), at.y() - 16 * scale), 8 * scale, 8 * scale);
    QPainterPath body;
    body.moveTo(at.x() - 16 * scale, at.y() + 16 * scale);
    body.cubicTo(at.x() - 14 * scale, at.y() - 4 * scale, at.x() + 14 * scale, at.y() - 4 * scale, at.x() + 16 * scale,
                 at.y() + 16 * scale);
    p.drawPath(body);
}

void sofa(QPainter &p, QRectF r)
{
    p.drawRoundedRect(r, 8, 8);
    p.drawLine(QPointF(r.left() + 10, r.center().y()), QPointF(r.right() - 10, r.center().y()));
}

// A hand-held microphone: the round head over its holder and stem.
void microphone(QPainter &p, QRectF r)
{
    // The capsule takes the upper 55 % of the box. Qt arc angles are sixteenths of a degree,
    // counted anticlockwise from three o'clock, so 200 to 340 degrees draws only the lower part of
    // the cup and leaves it open at the top.
    const double w = r.width();
    p.drawRoundedRect(QRectF(r.left(), r.top(), w, r.height() * 0.55), w / 2, w / 2);
    const QRectF cup(r.left() - w * 0.3, r.top() + r.height() * 0.2, w * 1.6, r.height() * 0.5);
    p.drawArc(cup, 200 * 16, 140 * 16);
    p.drawLine(QPointF(r.center().x(), cup.bottom()), QPointF(r.center().x(), r.bottom()));
}

// This computer: a screen over its base, the built-in microphone a dot in the top bezel.
void computer(QPainter &p, QRectF r)
{
    const QRectF screen(r.left() + r.width() * 0.1, r.top(), r.width() * 0.8, r.height() * 0.74);
    p.drawRoundedRect(screen, 3, 3);
    // The corner order runs round the trapezium, from the narrower screen edge to the full width
    // of the box. Swapping the last two points would make the sides cross.
    const QPointF base[4] = {screen.bottomLeft(), screen.bottomRight(), r.bottomRight(), r.bottomLeft()};
    p.drawPolygon(base, 4);
    p.drawEllipse(QPointF(screen.center().x(), screen.top() + r.height() * 0.07), 1.5, 1.5);
}

// A negative highlighted marks all three seats; 0, 1 and 2 mark one, in the order of the seats
// array below: centre, left, right. paint() passes these numbers, so the array order and its cases
// must change together.
void room(QPainter &p, int highlighted)
{
    QPen thin = p.pen();
    speaker(p, QPointF(80, 44), 0.8);
    speaker(p, QPointF(220, 44), 0.8);
    sofa(p, QRectF(70, 140, 160, 36));
    const QPointF seats[3] = {QPointF(150, 124), QPointF(100, 124), QPointF(200, 124)};
    for (int i = 0; i < 3; ++i) {
        if (highlighted < 0 || highlighted == i) {
            // The accent pen and brush are confined by save and restore, so a seat drawn after the
            // highlighted one gets the plain outline again.
            p.save();
            QPen pen = thin;
            pen.setColor(QColor(kWizardAccent));
            p.setPen(pen);
            p.setBrush(withAlpha(QColor(kWizardAccent), 0.25));
            p.drawEllipse(seats[i], 9, 9);
            p.restore();
        } else {
            p.drawEllipse(seats[i], 6, 6);
        }
    }
    // With one seat chosen, a dashed line runs to it from below each speaker. The picture of all
    // three seats leaves the lines out.
    if (highlighted >= 0) {
        p.save();
        QPen dash = thin;
        dash.setStyle(Qt::DashLine);
        dash.setColor(withAlpha(kLightBlue, 0.6));
        p.setPen(dash);
        p.drawLine(QPointF(80, 70), seats[highlighted]);
        p.drawLine(QPointF(220, 70), seats[highlighted]);
        p.restore();
    }
}

} // namespace

// Any picture can be drawn into any box: the painter is saved first and restored at the end, so
// the caller's transform, pen and hints survive.
void paint(QPainter &p, Picture picture, const QRectF &box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Taking the smaller ratio keeps the proportions, and the translation puts canvas point (150,
    // 100) on the centre of the box. A 284 × 184 box gives min(0.947, 0.92) = 0.92, leaving spare
    // room at the left and right.
    const double scale = std::min(box.width() / 300.0, box.height() / 200.0);
    p.translate(box.center().x() - 150 * scale, box.center().y() - 100 * scale);
    p.scale(scale, scale);
    // The width is in canvas units and is scaled along with the drawing. At scale 1 it is 2.6; at
    // scale 2 it is 2 / 2 + 0.6 = 1.6 units, or 3.2 pixels, so lines thicken more slowly than the
    // picture grows.
    QPen pen(kLightBlue, 2.0 / std::max(0.5, scale) * std::min(1.0, scale) + 0.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (picture) {
    case Picture::coverageThreePoint: room(p, -1); break;
    case Picture::positionCenter: room(p, 0); break;
    case Picture::positionLeft: room(p, 1); break;
    case Picture::positionRight: room(p, 2); break;
    case Picture::speakers:
        speaker(p, QPointF(87, 100), 1.2);
        speaker(p, QPointF(213, 100), 1.2);
        break;
    case Picture::microphonePhoneOnly:
        computer(p, QRectF(90, 70, 120, 100));
        // The sound reaching the microphone in the top bezel.
        for (int i = 1; i <= 3; ++i)
            p.drawArc(QRectF(150 - 14 * i, 62 - 10 * i, 28 * i, 20 * i), 20 * 16, 140 * 16);
        break;
    case Picture::microphoneTripod:
        p.drawRoundedRect(QRectF(144, 24, 12, 76), 6, 6);
        p.drawLine(QPointF(150, 100), QPointF(150, 140));
        p.drawLine(QPointF(150, 140), QPointF(115, 185));
        p.drawLine(QPointF(150, 140), QPointF(185, 185));
        p.drawLine(QPointF(150, 140), QPointF(150, 188));
        p.drawLine(QPointF(150, 100), QPointF(200, 130));
        computer(p, QRectF(196, 112, 48, 36));
        break;
    case Picture::preparation:
        person(p, QPointF(150, 120), 2.2);
        // Turns the microphone 8 degrees anticlockwise about its own centre, since its box is laid
        // out around the translated origin. The restore must come before the line and speakers,
        // which use canvas coordinates.
        p.save();
        p.translate(190, 100);
        p.rotate(-8);
        microphone(p, QRectF(-5, -22, 10, 44));
        p.restore();
        p.drawLine(QPointF(70, 48), QPointF(110, 62));
        speaker(p, QPointF(48, 44), 0.6);
        speaker(p, QPointF(252, 44), 0.6);
        break;
    }
    p.restore();
}

void paintIcon(QPainter &p, Icon icon, const QRectF &box, const QColor &color)
{
    // Icons that SoundIcons already has are handed over and return at once. The others fall
    // through to the strokes drawn here.
    switch (icon) {
    case Icon::check: SoundIcons::paint(p, SoundIcons::Icon::check, box, color); return;
    case Icon::infoCircled: SoundIcons::paint(p, SoundIcons::Icon::info, box, color); return;
    case Icon::checkCircled: SoundIcons::paint(p, SoundIcons::Icon::checkCircle, box, color); return;
    case Icon::computer: SoundIcons::paint(p, SoundIcons::Icon::computer, box, color); return;
    case Icon::usbC: SoundIcons::paint(p, SoundIcons::Icon::usbC, box, color); return;
    default: break;
    }
    // No save() appears in this function: the restore() at the end relies on begin() having pushed
    // the painter state. So the cases below must leave by break, not by return. Their coordinates
    // belong to the grid that begin() sets up, not to box.
    SoundIcons::begin(p, box, color, 1.7);
    switch (icon) {
    case Icon::sewingPin: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        pin.cubicTo(7, 15, 5, 12, 5, 9);
        // The arc starts at the left end of a circle around (12, 9), where the curve before it
        // stopped at (5, 9). The negative sweep runs clockwise over the top to (19, 9), where the
        // next curve takes over.
        pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
        pin.cubicTo(19, 12, 17, 15, 12, 21);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
        break;
    }
    case Icon::exclamationTriangle: {
        QPainterPath tri;
        tri.moveTo(12, 3);
        tri.lineTo(22, 20);
        tri.lineTo(2, 20);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
        break;
    }
    case Icon::reload:
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        p.drawLine(QPointF(16, 3.5), QPointF(17.5, 7.5));
        p.drawLine(QPointF(17.5, 7.5), QPointF(13.5, 8.5));
        break;
    case Icon::speakerLoud: {
        QPainterPath cone;
        cone.moveTo(3, 9);
        cone.lineTo(7, 9);
        cone.lineTo(12, 5);
        cone.lineTo(12, 19);
        cone.lineTo(7, 15);
        cone.lineTo(3, 15);
        cone.closeSubpath();
        p.drawPath(cone);
        // Both sound arcs begin 60 degrees below three o'clock and sweep 120 degrees, so they open
        // towards the cone and bulge to the right.
        p.drawArc(QRectF(10, 7, 7, 10), -60 * 16, 120 * 16);
        p.drawArc(QRectF(10, 3.5, 11, 17), -60 * 16, 120 * 16);
        break;
    }
    case Icon::chevronLeft:
        p.drawLine(QPointF(15, 5), QPointF(8, 12));
        p.drawLine(QPointF(8, 12), QPointF(15, 19));
        break;
    case Icon::play: {
        QPainterPath tri;
        tri.moveTo(8, 5);
        tri.lineTo(19, 12);
        tri.lineTo(8, 19);
        tri.closeSubpath();
        // This icon is filled as well as outlined.
        p.setBrush(color);
        p.drawPath(tri);
        break;
    }
    default: break;
    }
    p.restore();
}

} // namespace WizardArt

// ---- Rules ----------------------------------------------------------------------------------

int calibrationMagicRingsFrameIndex(double progress)
{
    // NaN is caught first because clamp would pass it through and converting it to int is
    // undefined. Progress 0.5 gives floor(34.5) = 34, and exactly 1.0 gives 69, which the
    // remainder wraps to frame 0 so the atlas is not read past its last frame.
    const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    return int(std::floor(clamped * 69)) % 69;
}

// Six steps, 0 to 5, span five equal intervals: step 3 gives 0.6. Steps outside the range are
// clamped, so the constructor of the progress bar may ask for step - 1 at step 0.
double calibrationCompletionForStep(int step) { return double(std::clamp(step, 0, 5)) / 5.0; }

double calibrationMagicRingsOpacity(double intensity, bool animating)
{
    // Moving rings reach full opacity at intensity 0.6 and still ones already at 0.36. Intensity
    // 0.3 therefore gives 0.5 while animating and about 0.83 at rest.
    return std::clamp(animating ? intensity / 0.6 : intensity / 0.36, 0.0, 1.0);
}

// ---- The ring atlases -----------------------------------------------------------------------

namespace MagicRingsAtlasCache {
namespace {

// State shared by the views that show rings. It has no lock: resolve() and evict() must be called
// on the application's thread, and the worker posts its result back there instead of touching
// these tables.
struct Cache {
    // Finished atlases by asset name. A failed, null image is not stored here.
    QHash<QString, QImage> images;
    // Receivers and callbacks for atlases still being drawn. The presence of a key means a job for
    // that asset has been started, so later requests join the list. The QPointer turns null when
    // its receiver is destroyed.
    QHash<QString, QList<std::pair<QPointer<QObject>, std::function<void(QImage)>>>> waiting;
    // Generations that were evicted before they finished are dropped when they arrive.
    QHash<QString, int> generation;
    // The views holding each atlas; the last one to let go evicts it.
    QHash<QString, int> holders;
};

// The static local is built on first use, which avoids any dependence on the order of static
// construction.
Cache &cache()
{
    static Cache c;
    return c;
}

// 69 frames of 480 × 300, six to a row: rings spreading from the emphasised side and fading.
QImage generateAtlas(SoundFieldChannel channel)
{
    // Six columns of 480 give 2880 and twelve rows of 300 give 3600. 69 frames need all twelve
    // rows and leave the last three cells empty. At four bytes a pixel this takes about 41 MB,
    // which is why unused atlases are evicted; if the allocation fails the image is null.
    QImage atlas(2880, 3600, QImage::Format_ARGB32_Premultiplied);
    if (atlas.isNull())
        return atlas;
    atlas.fill(Qt::transparent);
    QPainter p(&atlas);
    p.setRenderHint(QPainter::Antialiasing);
    QList<QPointF> sources;
    switch (channel) {
    case SoundFieldChannel::left: sources = {QPointF(150, 150)}; break;
    case SoundFieldChannel::right: sources = {QPointF(330, 150)}; break;
    case SoundFieldChannel::combined: sources = {QPointF(150, 150), QPointF(330, 150)}; break;
    }
    for (int n = 0; n < 69; ++n) {
        p.save();
        // Moves the origin to the cell of frame n. Frame 68, the last, lands in column 2 of row
        // 11, at (960, 3300). paintEvent of MagicRingsVisual uses the same arithmetic to read it
        // back.
        p.translate(480 * (n % 6), 300 * (n / 6));
        // Rings grow wider than their cell: from a source at x 150 the radius reaches 204, which
        // is 54 beyond the left edge. Without the clip they would show up in the neighbouring
        // frames.
        p.setClipRect(QRect(0, 0, 480, 300));
        // Dividing by 69 and not 68 makes the step from the last frame back to frame 0 as large as
        // the others, so the loop has no repeated frame.
        const double t = double(n) / 69.0;
        for (const QPointF &c : sources) {
            for (int i = 0; i < 4; ++i) {
                // Four rings run a quarter of a cycle apart. At frame 0 their phases are 0, 0.25,
                // 0.5 and 0.75, and fmod sends a ring that has finished back to the start.
                const double phase = std::fmod(t + i / 4.0, 1.0);
                // The radius grows quickly and then slows: 14 at phase 0, about 146 halfway and
                // 204 at the end.
                const double radius = 14 + 190 * (1 - std::pow(1 - phase, 1.7));
                // The sine is zero at both ends of the phase, so a ring is invisible at the moment
                // it jumps from the largest radius back to the smallest.
                const double strength = std::sin(M_PI * phase);
                QPen pen(withAlpha(QColor(kWizardAccent).lighter(130), 0.85 * strength), 3.0 - 1.8 * phase);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(c, radius, radius * 0.62);
            }
            QRadialGradient glow(c, 26);
            glow.setColorAt(0, withAlpha(kLightBlue, 0.9));
            glow.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 26, 26);
        }
        p.restore();
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return atlas;
}

// Reads the channel back out of a name made by assetFor(). The two must stay in step, because any
// name without a left or right marker is drawn as the combined picture.
SoundFieldChannel channelOf(const QString &asset)
{
    if (asset.contains(QLatin1String("-left-")))
        return SoundFieldChannel::left;
    if (asset.contains(QLatin1String("-right-")))
        return SoundFieldChannel::right;
    return SoundFieldChannel::combined;
}

} // namespace

// The name serves as the cache key and carries the channel to channelOf(). The pixels are
// generated, not loaded from this path.
QString assetFor(SoundFieldChannel channel)
{
    switch (channel) {
    case SoundFieldChannel::left: return QStringLiteral("assets/images/calibration/magic-rings-left-active-atlas-v2.png");
    case SoundFieldChannel::right: return QStringLiteral("assets/images/calibration/magic-rings-right-active-atlas-v2.png");
    case SoundFieldChannel::combined: break;
    }
    return QStringLiteral("assets/images/calibration/magic-rings-combined-active-atlas-v2.png");
}

// Returns the atlas at once when it is cached. Otherwise it returns nothing and calls ready later
// on the application's thread, provided receiver still exists. In both cases the caller now holds
// the asset and owes one evict(). The image handed to ready can be null if it could not be
// allocated.
std::optional<QImage> resolve(const QString &asset, QObject *receiver, std::function<void(QImage)> ready)
{
    Cache &c = cache();
    // Counted before the lookup, so a hold exists even while the atlas is pending and evict()
    // balances it in the same way.
    ++c.holders[asset];
    if (auto it = c.images.constFind(asset); it != c.images.cend())
        return *it;
    // Has to be read before the next line, where operator[] creates the key and would make every
    // request look as if a job were already running.
    const bool started = c.waiting.contains(asset);
    c.waiting[asset].append({QPointer<QObject>(receiver), std::move(ready)});
    if (started)
        return std::nullopt;
    // Numbers the job so its result can be recognised. If the first job is 1 and evict() comes
    // before it ends, the number becomes 2, a new request starts job 3, and the late result
    // carrying 1 is ignored.
    const int generation = ++c.generation[asset];
    const SoundFieldChannel channel = channelOf(asset);
    // The application object is the target for the result rather than the receiver, because other
    // views may be waiting on the same job after the first one is gone.
    QObject *context = QCoreApplication::instance();
    // The job captures its inputs by value and draws into its own image, so it needs nothing from
    // the cache or the views while it runs.
    WorkerPool::instance()->start([asset, channel, generation, context] {
        QImage atlas = generateAtlas(channel);
        QMetaObject::invokeMethod(context, [asset, generation, atlas = std::move(atlas)] {
            Cache &c = cache();
            // evict() has moved the number on, so this result belongs to nobody and is dropped
            // without calling anyone.
            if (c.generation.value(asset) != generation)
                return;
            // The list is taken out before any callback runs, so a callback that calls resolve()
            // or evict() finds the job finished and cannot alter the list being walked.
            const auto waiting = c.waiting.take(asset);
            bool wanted = false;
            // An atlas whose receivers have all been destroyed is not worth keeping in memory.
            for (const auto &[who, done] : waiting)
                wanted = wanted || who;
            // A null atlas is not cached, so a later resolve() that starts afresh tries again. The
            // callbacks below still receive the null image.
            if (!atlas.isNull() && wanted)
                c.images.insert(asset, atlas);
            for (const auto &[who, done] : waiting) {
                if (who)
                    done(atlas);
            }
        }, Qt::QueuedConnection);
    });
    return std::nullopt;
}

// Gives back one hold taken by resolve(). While others remain, nothing else changes, and a
// callback this view had queued may still fire, so the receiver has to check whether it still
// wants the asset.
void evict(const QString &asset)
{
    Cache &c = cache();
    if (--c.holders[asset] > 0)
        return;
    c.holders.remove(asset);
    c.images.remove(asset);
    // True when a job was still running. Raising the number makes its result stale, and removing
    // the list lets the next request start a job of its own.
    if (c.waiting.remove(asset))
        ++c.generation[asset];
}

int count() { return int(cache().images.size()); }

// Adds up the pixel data of cached atlases only. An atlas still being drawn is not counted.
qint64 bytes()
{
    qint64 total = 0;
    for (const QImage &image : std::as_const(cache().images))
        total += image.sizeInBytes();
    return total;
}

} // namespace MagicRingsAtlasCache

// ---- Illustration ---------------------------------------------------------------------------

WizardIllustration::WizardIllustration(WizardArt::Picture picture, QWidget *parent, int height)
    : QWidget(parent), m_picture(picture)
{
    // The height is fixed and the width follows the layout; WizardArt::paint then fits the picture
    // inside without distorting it.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(WizardArt::assetName(picture));
}

void WizardIllustration::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    WizardArt::paint(p, m_picture, QRectF(rect()).adjusted(8, 8, -8, -8));
}

// ---- Step progress --------------------------------------------------------------------------

namespace {
// Milliseconds. The fill and the settling pop play once after a step change, while breathing,
// rings and shimmer repeat for as long as motion runs.
constexpr int kFillMs = 280;
constexpr int kSettleMs = 320;
constexpr int kBreatheMs = 1450;
constexpr int kRingMs = 1450;
// Half of the ring period, so the second ring starts when the first is midway.
constexpr int kSecondRingDelayMs = 725;
constexpr int kShimmerMs = 2400;
} // namespace

// Prepares the fill to run from the previous step to this one: step 3 goes from 0.4 to 0.6.
// Nothing moves until the first show event starts the motion.
CalibrationStepProgress::CalibrationStepProgress(int step, double overallProgress, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_overall(overallProgress)
    , m_fillFrom(calibrationCompletionForStep(step - 1))
    , m_fillTo(calibrationCompletionForStep(step))
{
    setObjectName(QStringLiteral("calibration-progress-animated"));
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // It paints its own black ground, so its frames leave the header and the page beneath alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Runs for the life of the widget as the time base of now(); the start of each motion is
    // remembered as an offset into it.
    m_clock.start();
    // Only configured here. showEvent starts it, so a bar that has not been shown causes no
    // repaints.
    m_frame.setInterval(16);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAccessibleName(S::of(this).calibrationProgress());
    updateAccessibleValue();
}

// A function set in m_now replaces the clock, which lets the fill, pop and rings be evaluated at a
// chosen time. The shimmer has a clock of its own and does not follow it.
qint64 CalibrationStepProgress::now() const { return m_now ? m_now() : m_clock.elapsed(); }

void CalibrationStepProgress::updateAccessibleValue()
{
    // Rounded to a whole percentage after clamping: 0.456 is reported as 46%.
    setAccessibleDescription(QString::number(std::lround(std::clamp(m_overall, 0.0, 1.0) * 100)) + QLatin1Char('%'));
}

void CalibrationStepProgress::setOverallProgress(double progress)
{
    if (progress == m_overall)
        return;
    // No repaint is requested because the painted line follows the step. This value is used for
    // the accessible description.
    m_overall = progress;
    updateAccessibleValue();
}

void CalibrationStepProgress::setStep(int step)
{
    if (step == m_step)
        return;
    // Has to be read before m_step is overwritten. Going from step 2 to step 3 sets the fill to
    // run from 0.4 to 0.6, and going back makes it shrink in the same way.
    m_fillFrom = calibrationCompletionForStep(m_step);
    m_fillTo = calibrationCompletionForStep(step);
    m_step = step;
    if (m_reduced)
        stopMotion();
    else
        startMotion(false);
    update();
}

double CalibrationStepProgress::fillAt(qint64 ms) const
{
    // Elapsed time is turned into a share of the 280 ms fill; the curve clamps it, so from then on
    // the result stays at m_fillTo.
    return std::clamp(m_fillFrom + (m_fillTo - m_fillFrom) * fillCurve(double(ms) / kFillMs), 0.0, 1.0);
}

double CalibrationStepProgress::currentFill() const
{
    // Without motion the line is drawn at its end value straight away.
    if (m_reduced || !m_motionStarted)
        return m_fillTo;
    return fillAt(now() - m_motionStartMs);
}

// Restarts the fill and the pop. The shimmer clock restarts only on the initial call or after
// stopMotion() invalidated it, so a step change does not make the glint jump.
void CalibrationStepProgress::startMotion(bool initial)
{
    m_motionStarted = true;
    m_motionStartMs = now();
    if (initial || !m_shimmer.isValid())
        m_shimmer.start();
    m_frame.start();
}

// Invalidating the shimmer clock makes paintEvent leave the glint out and lets a later
// startMotion(false) start it again. The last update() draws the resting pose.
void CalibrationStepProgress::stopMotion()
{
    m_frame.stop();
    m_shimmer.invalidate();
    update();
}

void CalibrationStepProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool reduced = reducedMotion();
    // Enters on the first show and when the reduced motion setting has changed since the last one.
    // Showing the bar again otherwise just resumes the timer, so the fill is not replayed each
    // time the page returns.
    if (!m_motionStarted || reduced != m_reduced) {
        m_reduced = reduced;
        if (reduced) {
            // Marked as started although nothing moves, so that later shows with the same setting
            // do not come through here again.
            m_motionStarted = true;
            stopMotion();
        } else {
            startMotion(true);
        }
    } else if (!m_reduced) {
        m_frame.start();
    }
}

void CalibrationStepProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops the repaints while hidden. The clocks run on, so a bar shown again appears where the
    // animation would have been by then.
    m_frame.stop();
}

void CalibrationStepProgress::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    // Must cover the whole rectangle and come before any early return: with WA_OpaquePaintEvent,
    // Qt does not clear the ground, and stale pixels would remain.
    p.fillRect(rect(), Qt::black);
    if (width() <= 6 || height() <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // The line fills from the leading edge.
    if (layoutDirection() == Qt::RightToLeft) {
        // Mirrors the painter itself, so everything below can be written left to right. This works
        // because the bar has no text.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    const QColor accent(kWizardAccent);
    const double y = height() / 2.0;
    // Both ends keep 36 pixels free for the halo and rings of the outer dots. A widget 72 wide or
    // narrower has no track left and stays black.
    const double left = 30 + 6, right = width() - 30 - 6;
    if (right <= left)
        return;
    const double track = right - left;
    const double f = currentFill();
    p.setPen(QPen(withAlpha(kGrey, 0.35), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, y), QPointF(right, y));
    p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, y), QPointF(left + track * f, y));
    const qint64 t = now() - m_motionStartMs;
    const bool motion = !m_reduced && m_motionStarted;
    // The glint along the filled part in the middle of each shimmer period.
    if (motion && m_shimmer.isValid()) {
        // The glint shows from 336 ms to 1728 ms of each 2400 ms period and rests for the
        // remainder.
        const double phase = double(m_shimmer.elapsed() % kShimmerMs) / kShimmerMs;
        if (phase >= 0.14 && phase <= 0.72 && f > 0) {
            const double u = (phase - 0.14) / 0.58;
            // u runs from 0 to 1 over the visible span, so the centre of the glint travels from 20
            // before the start of the track to exactly the end of the fill.
            const double x = left - 20 + (track * f + 20) * u;
            p.save();
            // The glint is 32 wide and would otherwise spill onto the unfilled track at the end of
            // its run.
            p.setClipRect(QRectF(left, 0, track * f, height()));
            QLinearGradient g(x - 16, 0, x + 16, 0);
            g.setColorAt(0, Qt::transparent);
            g.setColorAt(0.5, withAlpha(Qt::white, 0.75));
            g.setColorAt(1, Qt::transparent);
            p.setPen(QPen(QBrush(g), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x - 16, y), QPointF(x + 16, y));
            p.restore();
        }
    }
    // The six dots stand at fifths of the track, the same fractions calibrationCompletionForStep
    // returns, so a finished fill ends on the current dot.
    const int current = std::clamp(m_step, 0, 5);
    for (int i = 0; i < 6; ++i) {
        const QPointF c(left + track * i / 5.0, y);
        if (i < current) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(c, 3.5, 3.5);
        } else if (i > current) {
            p.setPen(QPen(kDimGrey, 1.2));
            p.setBrush(QColor::fromRgb(0x1C1E22));
            p.drawEllipse(c, 3.2, 3.2);
        } else {
            double scale = 1;
            double glow = 0.5;
            if (motion) {
                if (t < kSettleMs) {
                    const double u = double(t) / kSettleMs;
                    // OutBack overshoots its target, so the dot grows from 0.72 to slightly more
                    // than full size before it settles at 1.
                    scale = 0.72 + 0.28 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(u);
                } else {
                    // Breathing counts from the end of the settling time. The cosine starts with a
                    // swell of 0, so the size continues from 1 without a jump and peaks at 1.12.
                    const double b = double((t - kSettleMs) % kBreatheMs) / kBreatheMs;
                    const double swell = (1 - std::cos(2 * M_PI * b)) / 2;
                    scale = 1 + 0.12 * swell;
                    glow = 0.4 + 0.4 * swell;
                }
                for (int ring = 0; ring < 2; ++ring) {
                    const qint64 start = ring == 0 ? 0 : kSecondRingDelayMs;
                    if (t < start)
                        continue;
                    // Each ring restarts every 1450 ms, growing from radius 4 to 19 or 22 while
                    // its alpha falls to 0, which hides the restart.
                    const double u = double((t - start) % kRingMs) / kRingMs;
                    const double radius = 4 + ((ring == 0 ? 19 : 22) - 4) * u;
                    p.setPen(QPen(withAlpha(accent, 0.6 * (1 - u)), 1.2));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(c, std::min(radius, height() / 2.0 + 8), std::min(radius, height() / 2.0 + 8));
                }
            } else {
                // The resting pose: one faint ring of fixed size in place of the two that spread.
                p.setPen(QPen(withAlpha(accent, 0.3), 1.2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(c, 7, 7);
            }
            QRadialGradient g(c, 9 * scale);
            g.setColorAt(0, withAlpha(accent, glow));
            g.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(c, 9 * scale, 9 * scale);
            p.setBrush(accent);
            p.drawEllipse(c, 4.5 * scale, 4.5 * scale);
        }
    }
    // The fill and the pop-in end; only the repeating motions keep the frame timer when the
    // window shows the bar.
}

// ---- Header ---------------------------------------------------------------------------------

namespace {

// The square back button of the header. It draws its own chevron, hover disc and focus ring, and
// uses the EnterClickButton base for activation.
class ChevronBackButton : public EnterClickButton {
public:
    explicit ChevronBackButton(QWidget *parent) : EnterClickButton(parent)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && isEnabled()) {
            FocusFrame::paintDisc(p, this, withAlpha(Qt::white, 0.08));
        }
        WizardArt::paintIcon(p, WizardArt::Icon::chevronLeft, QRectF(12, 12, 20, 20), isEnabled() ? Qt::white : kDimGrey);
        if (FocusFrame::shows(this))
            paintFocusRing(p, rect(), 22);
    }
};

} // namespace

CalibrationWizardHeader::CalibrationWizardHeader(const QString &title, int step, double progress, std::function<void()> onBack,
                                                 bool showBack, const QString &backKey, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    auto *titleLabel = textLabel(title, 15, Qt::white, bar, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("measurement-header-title"));
    titleLabel->setWordWrap(false);
    titleLabel->setAlignment(Qt::AlignCenter);
    // Equal slots on both sides keep the title centred in the bar. The right one stays empty, and
    // the left one is there even when no back button is shown.
    auto *leftSlot = new QWidget(bar);
    leftSlot->setFixedSize(44, 44);
    auto *rightSlot = new QWidget(bar);
    rightSlot->setFixedSize(44, 44);
    if (showBack) {
        m_back = new ChevronBackButton(leftSlot);
        if (!backKey.isEmpty())
            m_back->setObjectName(backKey);
        m_back->setToolTip(S::of(this).remoteControlBack());
        m_back->setAccessibleName(S::of(this).remoteControlBack());
        // An empty callback leaves the button visible but disabled and dimmed, so the header keeps
        // its look on a page that cannot go back.
        m_back->setEnabled(bool(onBack));
        if (onBack)
            connect(m_back, &QAbstractButton::clicked, this, [onBack] { onBack(); });
    }
    row->addWidget(leftSlot);
    row->addWidget(titleLabel, 1);
    row->addWidget(rightSlot);
    column->addWidget(bar);
    m_progress = new CalibrationStepProgress(step, progress, this);
    column->addWidget(m_progress);
}

// ---- Buttons --------------------------------------------------------------------------------

WizardPrimaryButton::WizardPrimaryButton(const QString &text, QWidget *parent) : EnterClickButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(54);
    m_spin.setInterval(40);
    // 24 degrees every 40 ms makes a full turn in 15 ticks, or 600 ms.
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 24) % 360;
        update();
    });
}

// Swaps the label for a spinning arc. The enabled state is not touched here, so a caller that
// wants to block clicks while busy has to disable the button as well.
void WizardPrimaryButton::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void WizardPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isEnabled();
    QColor fill = on ? QColor(kWizardAccent) : QColor::fromRgb(0x2A2D33);
    // A factor below 100 makes lighter() darken, so the button dims while pressed and brightens on
    // hover. A disabled button shows neither.
    if (on && (isDown() || underMouse()))
        fill = fill.lighter(isDown() ? 90 : 110);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, 16, 16);
    if (m_busy) {
        const QRectF arc(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt measures angles anticlockwise, so the negated start angle makes the gap travel
        // clockwise as m_angle grows.
        p.drawArc(arc, -m_angle * 16, 270 * 16);
    } else {
        p.setPen(on ? QColor(Qt::white) : QColor::fromRgb(0x7A7F88));
        p.setFont(wizardFont(this, 15, QFont::Bold));
        p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 32));
    }
    if (FocusFrame::shows(this))
        paintFocusRing(p, rect(), 16);
}

WizardTextButton::WizardTextButton(const QString &text, std::optional<WizardArt::Icon> icon, QColor color, bool outlined,
                                   QWidget *parent)
    : EnterClickHoverButton(parent), m_icon(icon), m_color(color), m_outlined(outlined)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize WizardTextButton::sizeHint() const
{
    // Measured with the font paintEvent uses. The padding here is larger than what painting sets
    // aside (32 against 16, or 62 against 46 with an icon), so at the hinted width the label fits
    // without being elided.
    const QFontMetrics fm(wizardFont(this, 12.5, QFont::DemiBold));
    return QSize(fm.horizontalAdvance(text()) + (m_icon ? 30 : 0) + 32, m_outlined ? 50 : 40);
}

void WizardTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? m_color : kDimGrey;
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_outlined) {
        p.setPen(QPen(withAlpha(color, 0.55), 1.2));
        p.setBrush(m_hover && isEnabled() ? withAlpha(color, 0.08) : Qt::transparent);
        p.drawRoundedRect(r, 16, 16);
    } else if (m_hover && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, 0.08));
        p.drawRoundedRect(r, 12, 12);
    }
    const QFont f = wizardFont(this, 12.5, QFont::DemiBold);
    const QFontMetrics fm(f);
    // Limits the label to the room left beside the icon and margins; a longer one is elided below.
    const int textWidth = std::min(fm.horizontalAdvance(text()), width() - (m_icon ? 46 : 16));
    // 18 for the icon and 8 for the gap. With a width of 200 and a label of 80 the total is 106
    // and starts at 47: left to right the icon is at 47 and the text at 73, right to left the text
    // is at 47 and the icon at 135.
    const double total = textWidth + (m_icon ? 26 : 0);
    // The icon leads the label: at its left, or at its right in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = (width() - total) / 2;
    double textX = start;
    if (m_icon) {
        const double iconX = rtl ? start + total - 18 : start;
        WizardArt::paintIcon(p, *m_icon, QRectF(iconX, height() / 2.0 - 9, 18, 18), color);
        if (!rtl)
            textX += 26;
    }
    p.setFont(f);
    p.setPen(color);
    // One extra pixel keeps a label that just fits from being cut short by the elision.
    p.drawText(QRectF(textX, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fm.elidedText(text(), Qt::ElideRight, textWidth + 1));
    if (FocusFrame::shows(this))
        paintFocusRing(p, rect(), 14);
}

// ---- Choices --------------------------------------------------------------------------------

WizardChoice::WizardChoice(QWidget *parent) : EnterClickHoverButton(parent), m_animation(new QVariantAnimation(this))
{
    // Told to assistive technology as a button that is checked while selected.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(kSelectionMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // m_selection is the painted state, any value from 0 to 1, while m_selected is the logical
    // one. Frames, gradients and marks are drawn from the former, so each tick needs a repaint.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_selection = v.toDouble();
        update();
    });
}

// Updates the logical and accessible state at once; only the painted value may lag behind while it
// animates.
void WizardChoice::setSelected(bool selected, bool animate)
{
    m_selected = selected;
    setChecked(selected);
    const double target = selected ? 1.0 : 0.0;
    // An animation still running would go on writing m_selection and overwrite the value set
    // below.
    m_animation->stop();
    // Jumps straight to the end when motion is reduced or the widget is not on screen, where a
    // transition would not be seen.
    if (!animate || reducedMotion() || !isVisible()) {
        m_selection = target;
        update();
        return;
    }
    // Starts from the value now shown, so reversing the choice halfway, at 0.4 for example, fades
    // back from 0.4 and does not flash to a full state first.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(target);
    m_animation->start();
}

// Frame shared by the choice cards. Colours are blended by the selection value, so the card
// background and border follow the animation; borderAlpha is the strength of the accent border
// when fully selected.
void WizardChoice::paintCardFrame(QPainter &p, const QRectF &r, double radius, double borderAlpha) const
{
    const QColor accent(kWizardAccent);
    const double s = m_selection;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, mix(kCard, withAlpha(accent, 0.28), s));
    g.setColorAt(1, mix(kCard, withAlpha(accent, 0.08), s));
    QColor border = mix(withAlpha(Qt::white, 0.08), withAlpha(accent, borderAlpha), s);
    if (m_hover && isEnabled())
        border = border.lighter(140);
    p.setPen(QPen(border, 1.2));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    if (m_hover && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.03));
        p.drawRoundedRect(r, radius, radius);
    }
    if (hasFocus())
        paintFocusRing(p, r, radius);
}

namespace {

// The ring, the filled disc and the tick fade in together. Below 0.01 the tick is not drawn at
// all.
void paintSelectionMark(QPainter &p, const QPointF &centre, double diameter, double selection)
{
    const QColor accent(kWizardAccent);
    const QRectF r(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    p.setPen(QPen(mix(kGrey, accent, selection), 1.4));
    p.setBrush(withAlpha(accent, selection));
    // The inset is half the pen width, so the stroke stays inside the stated diameter.
    p.drawEllipse(r.adjusted(0.7, 0.7, -0.7, -0.7));
    if (selection > 0.01)
        WizardArt::paintIcon(p, WizardArt::Icon::check, r.adjusted(4, 4, -4, -4), withAlpha(Qt::white, selection));
}

} // namespace

CoverageChoiceCard::CoverageChoiceCard(bool selected, const QString &title, const QString &description, QWidget *parent)
    : WizardChoice(parent), m_title(title), m_description(description)
{
    // The card paints its own text, so the title has to be given to assistive technology
    // separately.
    setAccessibleName(title);
    setSelected(selected, false);
    setMinimumHeight(104);
}

void CoverageChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardFrame(p, rect(), 18, 0.55);
    // Pins 15 wide at steps of 13 overlap slightly, at x 18, 31 and 44 from the leading edge.
    for (int i = 0; i < 3; ++i)
        WizardArt::paintIcon(p, WizardArt::Icon::sewingPin, lead(this, QRectF(18 + 13 * i, 16, 15, 15)), kLightBlue);
    paintSelectionMark(p, lead(this, QPointF(width() - 28, 24)), 21, selection());
    p.setPen(Qt::white);
    p.setFont(wizardFont(this, 15, QFont::Bold));
    p.drawText(lead(this, QRectF(18, 42, width() - 36, 24)), leading(this) | Qt::AlignVCenter, m_title);
    p.setPen(kGrey);
    p.setFont(wizardFont(this, 12));
    p.drawText(lead(this, QRectF(18, 66, width() - 36, 24)), leading(this) | Qt::AlignVCenter,
               QFontMetrics(wizardFont(this, 12)).elidedText(m_description, Qt::ElideRight, width() - 36));
}

ChannelChoiceCard::ChannelChoiceCard(bool selected, const QString &label, const QString &title, QWidget *parent)
    : WizardChoice(parent), m_label(label), m_title(title)
{
    setAccessibleName(label + QLatin1Char(' ') + title);
    setSelected(selected, false);
    setMinimumHeight(96);
}

void ChannelChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardFrame(p, rect(), 18, 0.55);
    // Extra letter spacing sets the channel label apart from the title. It is an absolute amount
    // in pixels, not a percentage.
    QFont lf = wizardFont(this, 12, QFont::Bold);
    lf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(lf);
    p.setPen(kLightBlue);
    // The label box ends 44 from the trailing edge, while the mark, centred at 27 with radius 11,
    // begins at 38, so the two do not touch.
    p.drawText(lead(this, QRectF(16, 12, width() - 60, 24)), leading(this) | Qt::AlignVCenter, m_label);
    paintSelectionMark(p, lead(this, QPointF(width() - 27, 24)), 22, selection());
    p.setPen(Qt::white);
    p.setFont(wizardFont(this, 13, QFont::DemiBold));
    p.drawText(lead(this, QRectF(16, 44, width() - 32, height() - 52)), leading(this) | Qt::AlignTop | Qt::TextWordWrap, m_title);
}

MicrophoneChoiceRow::MicrophoneChoiceRow(bool selected, bool enabled, bool usbGlyph, const QString &title,
                                         const QString &subtitle, QWidget *parent)
    : WizardChoice(parent), m_usb(usbGlyph), m_title(title), m_subtitle(subtitle)
{
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setEnabled(enabled);
    setSelected(selected, false);
    setMinimumHeight(72);
    // The WizardChoice constructor has already set a pointing hand, which would suggest that a
    // disabled row can be clicked.
    if (!enabled)
        setCursor(Qt::ArrowCursor);
}

void MicrophoneChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardFrame(p, rect(), 16, 0.48);
    const bool on = isEnabled();
    const QRectF tile = lead(this, QRectF(14, (height() - 42) / 2.0, 42, 42));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0x22252B));
    p.drawRoundedRect(tile, 12, 12);
    WizardArt::paintIcon(p, m_usb ? WizardArt::Icon::usbC : WizardArt::Icon::computer, tile.adjusted(9.5, 9.5, -9.5, -9.5),
                         on ? QColor::fromRgb(0xD8DCE3) : kDimGrey);
    // Text starts at 70, past the tile and its two margins, and stops 56 before the trailing edge.
    // The selection mark reaches to 41 from that edge, which leaves a gap of 15.
    const double textLeft = 14 + 42 + 14, textWidth = width() - textLeft - 56;
    p.setFont(wizardFont(this, 13, QFont::DemiBold));
    p.setPen(on ? QColor(Qt::white) : kGrey);
    p.drawText(lead(this, QRectF(textLeft, height() / 2.0 - 21, textWidth, 22)), leading(this) | Qt::AlignVCenter,
               QFontMetrics(wizardFont(this, 13, QFont::DemiBold)).elidedText(m_title, Qt::ElideRight, int(textWidth)));
    p.setFont(wizardFont(this, 10));
    p.setPen(on ? kGrey : kDimGrey);
    p.drawText(lead(this, QRectF(textLeft, height() / 2.0 + 1, textWidth, 20)), leading(this) | Qt::AlignVCenter, m_subtitle);
    paintSelectionMark(p, lead(this, QPointF(width() - 30, height() / 2.0)), 22, selection());
}

// ---- Input panel ----------------------------------------------------------------------------

MeasurementInputMarking measurementInputMarking(const RoomMeasurementInput &input,
                                                const std::optional<MicrophoneCalibration> &calibration)
{
    const S &s = S::of();
    MeasurementInputMarking m;
    // The glyph and its colour come from separate tests: either flag gives the USB glyph, while an
    // input that is neither built-in nor flagged usb is drawn in orange.
    m.usbGlyph = input.usb || input.umik1;
    m.glyphColor = input.builtIn || input.usb ? kLightBlue : kOrange;
    m.name = input.name.isEmpty() ? s.measurementUnknownInput() : input.name;
    // A calibration takes precedence over the kind of input and is the one case that turns the
    // status green. The remaining branches are tried in order, and the first match decides the
    // text.
    if (calibration) {
        m.status = s.measurementCalibrationSummary(
            calibration->calibrationSerial(),
            calibration->orientation() == MicrophoneCalibrationOrientation::degrees90 ? QStringLiteral("90°") : QStringLiteral("0°"));
        m.statusGreen = true;
    } else if (input.builtIn) {
        m.status = s.measurementPhoneMicrophone();
    } else if (input.umik1) {
        // Tested before the plain usb flag, because an input can carry both and would otherwise be
        // reported merely as connected.
        m.status = s.measurementCalibrationNotImported();
    } else if (input.usb) {
        m.status = s.measurementUsbConnected();
    } else {
        m.status = s.measurementUnsupportedInput();
    }
    return m;
}

// The marking is worked out once at construction. The painted text and the accessible name both
// come from it, so they agree.
MeasurementInputPanel::MeasurementInputPanel(const RoomMeasurementInput &input,
                                             const std::optional<MicrophoneCalibration> &calibration, QWidget *parent)
    : QWidget(parent), m_marking(measurementInputMarking(input, calibration))
{
    setObjectName(QStringLiteral("measurement-input-panel"));
    setMinimumHeight(68);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_marking.name + QStringLiteral(", ") + m_marking.status);
}

void MeasurementInputPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(Qt::white, 0.08), 1));
    p.setBrush(kCard);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    WizardArt::paintIcon(p, m_marking.usbGlyph ? WizardArt::Icon::usbC : WizardArt::Icon::computer,
                         lead(this, QRectF(18, (height() - 23) / 2.0, 23, 23)), m_marking.glyphColor);
    // Text begins 56 from the leading edge, clear of the icon that ends at 41, and keeps 16 free
    // on the other side. Both lines are elided to this width.
    const double left = 56, w = width() - left - 16;
    p.setPen(Qt::white);
    p.setFont(wizardFont(this, 13, QFont::DemiBold));
    p.drawText(lead(this, QRectF(left, height() / 2.0 - 21, w, 22)), leading(this) | Qt::AlignVCenter,
               QFontMetrics(wizardFont(this, 13, QFont::DemiBold)).elidedText(m_marking.name, Qt::ElideRight, int(w)));
    p.setPen(m_marking.statusGreen ? kGreen : kGrey);
    p.setFont(wizardFont(this, 11));
    p.drawText(lead(this, QRectF(left, height() / 2.0 + 1, w, 20)), leading(this) | Qt::AlignVCenter,
               QFontMetrics(wizardFont(this, 11)).elidedText(m_marking.status, Qt::ElideRight, int(w)));
}

// ---- Small pieces ---------------------------------------------------------------------------

WizardSpinner::WizardSpinner(int size, QColor color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(size, size);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 24) % 360;
        update();
    });
    // The setting is read at construction. With reduced motion the arc is still drawn but stays at
    // one angle.
    if (!reducedMotion())
        m_timer.start();
}

void WizardSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the size but at least 2: a spinner of 16 gets 2 and one of 30 gets
    // 3. Insetting by the full width keeps the stroke inside the widget.
    const double w = std::max(2.0, width() / 10.0);
    p.setPen(QPen(withAlpha(m_color, 0.2), w));
    p.drawEllipse(QRectF(rect()).adjusted(w, w, -w, -w));
    p.setPen(QPen(m_color, w, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(rect()).adjusted(w, w, -w, -w), -m_angle * 16, 100 * 16);
}

namespace {

// A plain painted container for cards, banners and rows. It holds no content of its own; callers
// put a layout on it.
class RoundedBox : public QWidget {
public:
    RoundedBox(QColor fill, QColor border, double radius, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A border with zero alpha means no outline.
        p.setPen(m_border.alpha() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill, m_border;
    double m_radius;
};

// A fixed square that paints one icon, so the icon can take part in a layout without being
// stretched.
class IconView : public QWidget {
public:
    IconView(WizardArt::Icon icon, int size, QColor color, QWidget *parent) : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        WizardArt::paintIcon(p, m_icon, rect(), m_color);
    }

private:
    WizardArt::Icon m_icon;
    QColor m_color;
};

// Puts an icon at the top of a row next to any widget, so the icon stays level with the first line
// when the text wraps.
QWidget *iconBeside(WizardArt::Icon icon, QColor iconColor, int iconSize, QWidget *text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *iv = new IconView(icon, iconSize, iconColor, box);
    row->addWidget(iv, 0, Qt::AlignTop);
    // The box takes ownership of text, whatever parent it had. Callers may therefore pass a widget
    // built without a parent.
    text->setParent(box);
    row->addWidget(text, 1);
    return box;
}

} // namespace

QWidget *measurementCheckingCard(QWidget *parent)
{
    auto *card = new RoundedBox(kCard, withAlpha(Qt::white, 0.06), 14, parent);
    card->setObjectName(QStringLiteral("measurement-checking-card"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    row->addWidget(new WizardSpinner(16, QColor(kWizardAccent), card));
    row->addWidget(textLabel(S::of(parent).measurementDetectingInput(), 12, QColor::fromRgb(0xD8DCE3), card), 1);
    return card;
}

QWidget *measurementErrorBanner(const QString &message, QWidget *parent)
{
    auto *banner = new RoundedBox(withAlpha(kAmber, 0.12), withAlpha(kAmber, 0.35), 14, parent);
    banner->setObjectName(QStringLiteral("measurement-error-banner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    auto *text = textLabel(message, 12, kAmber.lighter(120), banner);
    text->setObjectName(QStringLiteral("measurement-error-text"));
    // The label was created as a child of the banner and moves into the inner box here. It remains
    // a descendant, so a recursive lookup by object name still finds it.
    row->addWidget(iconBeside(WizardArt::Icon::exclamationTriangle, kAmber, 19, text, banner));
    return banner;
}

QWidget *preparationInstruction(const QString &title, const QString &detail, QWidget *parent)
{
    // Created without a parent and owned by nobody until iconBeside() adopts it in the last line.
    auto *text = new QWidget;
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(textLabel(title, 13, Qt::white, text, QFont::DemiBold));
    column->addWidget(textLabel(detail, 11, kGrey, text));
    return iconBeside(WizardArt::Icon::checkCircled, QColor(kWizardAccent), 20, text, parent);
}

QWidget *toneTestNote(const QString &text, QWidget *parent)
{
    // The null parent means the label starts from the application default font; iconBeside() then
    // takes ownership of it.
    return iconBeside(WizardArt::Icon::infoCircled, kGrey, 16, textLabel(text, 11, kGrey, nullptr), parent);
}

QWidget *positionVisualCaption(const QString &title, const QString &detail, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("measurement-position-caption"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *t = textLabel(title, 14, Qt::white, box, QFont::DemiBold);
    t->setAlignment(Qt::AlignCenter);
    auto *d = textLabel(detail, 11, kGrey, box);
    d->setAlignment(Qt::AlignCenter);
    column->addWidget(t);
    column->addWidget(d);
    return box;
}

QWidget *resultRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new RoundedBox(kCard, withAlpha(Qt::white, 0.06), 12, parent);
    row->setObjectName(QStringLiteral("measurement-result-row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *l = textLabel(label, 11, kGrey, row);
    auto *v = textLabel(value, 13, Qt::white, row, QFont::DemiBold);
    v->setObjectName(QStringLiteral("measurement-result-value"));
    // The value keeps to one line while the label takes the remaining width and wraps, so a long
    // translation cannot squeeze the figures.
    v->setWordWrap(false);
    layout->addWidget(l, 1);
    layout->addWidget(v);
    return row;
}

QWidget *measurementResultSummary(const MeasurementResultFigures &figures, QWidget *parent)
{
    const S &s = S::of(parent);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("measurement-result-summary"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A start of 20 and an end of 500 would read "20–500 Hz", joined with an en dash.
    column->addWidget(resultRow(s.processedFrequencyRange(),
                                QString::number(figures.correctionStartHz) + QStringLiteral("\u2013")
                                    + QString::number(figures.correctionEndHz) + QStringLiteral(" Hz"),
                                box));
    column->addWidget(resultRow(s.stableRoomPeaks(),
                                QStringLiteral("L ") + QString::number(figures.leftStablePeakCount) + QStringLiteral(" \u00b7 R ")
                                    + QString::number(figures.rightStablePeakCount),
                                box));
    // One decimal place for each side: 41.27 is shown as 41.3 dB.
    column->addWidget(resultRow(s.roomMeasurementQualitySnr(),
                                QStringLiteral("L ") + QString::number(figures.leftSnrDb, 'f', 1) + QStringLiteral(" dB \u00b7 R ")
                                    + QString::number(figures.rightSnrDb, 'f', 1) + QStringLiteral(" dB"),
                                box));
    // The note is added only for a result without calibration; otherwise the box ends after the
    // three rows.
    if (!figures.calibrated) {
        auto *note = textLabel(s.originalSoundPreservedAbove(), 11, kGrey, box);
        note->setObjectName(QStringLiteral("measurement-preserved-note"));
        column->addWidget(note);
    }
    return box;
}

QWidget *measurementStageVisual(QWidget *parent)
{
    // The class is local because only this function creates it. It derives its centre from the
    // current size at each paint, so it follows a resize.
    class Visual : public QWidget {
    public:
        explicit Visual(QWidget *parent) : QWidget(parent) { setFixedHeight(136); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QPointF c(width() / 2.0, height() / 2.0);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kSoftRed, 0.16));
            p.drawEllipse(c, 36, 36);
            WizardArt::paintIcon(p, WizardArt::Icon::exclamationTriangle, QRectF(c.x() - 18, c.y() - 18, 36, 36), kSoftRed);
        }
    };
    auto *v = new Visual(parent);
    v->setObjectName(QStringLiteral("measurement-stage-visual"));
    return v;
}

// ---- Audio detection ------------------------------------------------------------------------

AudioDetectionVisual::AudioDetectionVisual(bool combined, QWidget *parent) : QWidget(parent), m_combined(combined)
{
    setFixedHeight(226);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_frame.setInterval(33);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void AudioDetectionVisual::setCombined(bool combined)
{
    if (combined == m_combined)
        return;
    // The two patterns have different numbers of waves and different periods, so the clock
    // restarts to begin the new one at time 0. Before the first show there is no running clock to
    // restart.
    m_combined = combined;
    if (!m_reduced && m_clock.isValid())
        m_clock.restart();
    update();
}

double AudioDetectionVisual::timeSeconds() const
{
    // A fixed time set in m_seek wins over the clock and over reduced motion.
    if (m_seek)
        return *m_seek;
    // The still time is 1.6 seconds. With reduced motion the waves and pulses use fixed values of
    // their own instead.
    if (m_reduced || !m_clock.isValid())
        return 3600.0 / 2250.0;
    // Wraps after an hour, which keeps the number small in a view left open for long.
    return std::fmod(double(m_clock.elapsed()) / 1000.0, 3600.0);
}

void AudioDetectionVisual::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_reduced = soundReducedMotion();
    if (m_reduced) {
        m_frame.stop();
    } else {
        // The clock starts at the first animated show only, so hiding and showing again continues
        // the pattern and does not restart it.
        if (!m_clock.isValid())
            m_clock.start();
        m_frame.start();
    }
}

void AudioDetectionVisual::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frame.stop();
}

void AudioDetectionVisual::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    WizardArt::paint(p, WizardArt::Picture::speakers, QRectF(rect()).adjusted(8, 8, -8, -8));
    const double t = timeSeconds();
    const QColor accent(kWizardAccent);
    // Draws one wave at a phase from 0 to 1. It grows fast and then slows, to a radius of 80 for a
    // single speaker or 120 for the combined source, and fades at both ends so the wrap is not
    // visible.
    const auto wave = [&](QPointF c, double phase, bool combined) {
        const double strength = std::sin(M_PI * phase);
        if (strength < 0.02)
            return;
        const double radius = 10 + (combined ? 110 : 70) * (1 - std::pow(1 - phase, 1.7));
        if (combined) {
            QRadialGradient g(c, radius);
            // Transparent up to 70 % of the radius and brightest at 92 %, so the filled circle
            // reads as a soft ring rather than a disc.
            g.setColorAt(0.7, Qt::transparent);
            g.setColorAt(0.92, withAlpha(accent.lighter(130), 0.35 * strength));
            g.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
        } else {
            p.setPen(QPen(withAlpha(kLightBlue, 0.8 * strength), 1.6));
            p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(c, radius, radius);
    };
    const auto source = [&](QPointF c, double delay) {
        // Maps the sine to 0 to 1, which moves the centre alpha between 0.45 and 0.85 about every
        // 1.7 seconds. The delay shifts one source slightly against the other.
        const double pulse = m_reduced ? 0.5 : (std::sin((t + delay) * 3.7) + 1) / 2;
        QRadialGradient g(c, 16);
        g.setColorAt(0, withAlpha(accent, 0.45 + 0.4 * pulse));
        g.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, 16, 16);
        p.setBrush(accent);
        p.drawEllipse(c, 4.5, 4.5);
    };
    if (!m_combined) {
        const QPointF a(0.29 * width(), 0.37 * height()), b(0.71 * width(), 0.37 * height());
        for (int i = 0; i < 3; ++i) {
            // Three waves a third of a cycle apart, each lasting 4.2 seconds. With reduced motion
            // they stand at 0.25, 0.5 and 0.75, avoiding the ends, where a wave would be
            // invisible.
            const double phase = m_reduced ? (i + 1) / 4.0 : std::fmod(i / 3.0 + t / 4.2, 1.0);
            wave(a, phase, false);
            wave(b, phase, false);
        }
        source(a, 0);
        source(b, 0.16);
    } else {
        const QPointF c(width() / 2.0, 0.37 * height());
        // Four waves on a 3.8 second cycle from one centre. The still phases are 0.2, 0.4, 0.6 and
        // 0.8.
        for (int i = 0; i < 4; ++i)
            wave(c, m_reduced ? (i + 1) / 5.0 : std::fmod(i / 4.0 + t / 3.8, 1.0), true);
        source(c, 0);
    }
}

// ---- Magic rings ----------------------------------------------------------------------------

namespace {
// 2300 ms over 69 frames is about 33.3 ms a frame, close to the 33 ms repaint timer, so each atlas
// frame is shown about once.
constexpr int kRingsPeriodMs = 2300;

// The backdrop that needs no atlas: four ellipses from radius 24 to 108, fading from 0.55 to 0.22,
// around a glow. It is visible at rest, while an atlas is being prepared, and beneath the moving
// frames.
void paintStillRings(QPainter &p, const QRectF &r)
{
    const QColor accent(kWizardAccent);
    const QPointF c = r.center();
    for (int i = 0; i < 4; ++i) {
        const double radius = 24 + i * 28;
        p.setPen(QPen(withAlpha(accent.lighter(130), 0.55 - i * 0.11), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, radius * 1.5, radius * 0.9);
    }
    QRadialGradient g(c, 30);
    g.setColorAt(0, withAlpha(kLightBlue, 0.85));
    g.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 30, 30);
}
} // namespace

MagicRingsVisual::MagicRingsVisual(bool active, SoundFieldChannel channel, double intensity, const QString &caption,
                                   QWidget *parent)
    : QWidget(parent), m_active(active), m_channel(channel), m_intensity(intensity), m_caption(caption)
{
    setFixedHeight(226);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.setInterval(33);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Gives back the cache hold if there still is one. Without this the holder count would not return
// to zero and the atlas would stay in memory.
MagicRingsVisual::~MagicRingsVisual() { releaseAtlas(); }

bool MagicRingsVisual::shouldAnimate() const { return m_active && !reducedMotion() && isVisible(); }

// Uses the timer's state, not shouldAnimate(), so the opacity matches what is being painted at
// that moment.
double MagicRingsVisual::opacity() const { return calibrationMagicRingsOpacity(m_intensity, m_frame.isActive()); }

int MagicRingsVisual::frameIndex() const
{
    // No clock means no playback, so the first frame stands in.
    if (!m_clock.isValid())
        return 0;
    return calibrationMagicRingsFrameIndex(double(m_clock.elapsed() % kRingsPeriodMs) / kRingsPeriodMs);
}

void MagicRingsVisual::setInputs(bool active, SoundFieldChannel channel, double intensity)
{
    if (active == m_active && channel == m_channel && intensity == m_intensity)
        return;
    m_active = active;
    m_channel = channel;
    m_intensity = intensity;
    syncPlayback();
    update();
}

// The one place that starts and stops playback. Afterwards either the timer runs, the clock is
// valid and an atlas is held or requested, or none of these is true. Changes of input, show and
// hide all come through here.
void MagicRingsVisual::syncPlayback()
{
    if (shouldAnimate()) {
        resolveAtlas();
        // When already playing, as after a change of channel, the clock is left alone and the new
        // rings continue at the same phase.
        if (!m_frame.isActive()) {
            m_clock.start();
            m_frame.start();
        }
    } else {
        m_frame.stop();
        m_clock.invalidate();
        releaseAtlas();
    }
}

void MagicRingsVisual::resolveAtlas()
{
    const QString asset = MagicRingsAtlasCache::assetFor(m_channel);
    // Already held or on its way. Asking again would add a second hold that releaseAtlas() gives
    // back only once.
    if (asset == m_asset)
        return;
    // Must come before m_asset is replaced, because the release uses the old name to return the
    // old hold.
    releaseAtlas();
    m_asset = asset;
    std::optional<QImage> now = MagicRingsAtlasCache::resolve(asset, this, [this, asset](QImage image) {
        // A result can arrive after the view has moved to another channel or let go while other
        // views still hold the asset. The name check keeps it from replacing the wrong atlas or
        // surviving a release.
        if (m_asset != asset)
            return;
        m_atlas = std::move(image);
        update();
    });
    if (now)
        m_atlas = *now;
}

void MagicRingsVisual::releaseAtlas()
{
    if (m_asset.isEmpty())
        return;
    // QImage shares its pixels, so the memory is freed only once this copy and the one in the
    // cache are both gone.
    m_atlas = QImage();
    MagicRingsAtlasCache::evict(m_asset);
    // The empty name marks that nothing is held, which makes a second release, from the destructor
    // after a hide for example, do nothing.
    m_asset.clear();
}

// shouldAnimate() depends on visibility, so both show and hide have to run the check again. A
// hidden view also gives up its atlas.
void MagicRingsVisual::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncPlayback();
}

void MagicRingsVisual::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncPlayback();
}

void MagicRingsVisual::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool animating = m_frame.isActive();
    // The still picture is drawn once for the view's size and opacity: its strokes cost more
    // than the frame above it.
    const double stillOpacity = animating ? 1.0 : opacity();
    const qreal dpr = devicePixelRatioF();
    // Redrawn when the size, the pixel ratio or the opacity changes. A view of 300 × 226 at ratio
    // 1.5 keeps a pixmap of 450 × 339, so strokes stay sharp on dense screens.
    if (m_still.isNull() || m_still.size() != size() * dpr || m_stillOpacity != stillOpacity) {
        m_still = QPixmap(size() * dpr);
        // Set before painting starts, so the drawing below can use the widget's logical
        // coordinates.
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::black);
        QPainter still(&m_still);
        still.setRenderHint(QPainter::Antialiasing);
        still.setOpacity(stillOpacity);
        paintStillRings(still, QRectF(QPointF(0, 0), QSizeF(size())));
        m_stillOpacity = stillOpacity;
    }
    // The pixmap has a black ground and covers the whole widget, which satisfies the opaque paint
    // attribute set in the constructor.
    p.drawPixmap(0, 0, m_still);
    if (animating && !m_atlas.isNull()) {
        const int n = frameIndex();
        p.setOpacity(opacity());
        // Picks the cell of frame n, six to a row: frame 10 is column 4 of row 1, at (1920, 300).
        // The cell is stretched to the widget without keeping its proportions.
        p.drawImage(QRectF(rect()), m_atlas, QRectF(480 * (n % 6), 300 * (n / 6), 480, 300));
        // Back to full opacity, so the caption stays readable when the rings are faint.
        p.setOpacity(1);
    }
    if (!m_caption.isEmpty()) {
        const QFont f = wizardFont(this, 11, QFont::DemiBold);
        const QFontMetrics fm(f);
        // The pill is as wide as the text plus 28, but leaves at least 12 free on each side of the
        // view; a longer caption is elided inside it.
        const int w = std::min(width() - 24, fm.horizontalAdvance(m_caption) + 28);
        const QRectF pill((width() - w) / 2.0, height() - 40, w, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 22, 26, 220));
        p.drawRoundedRect(pill, 14, 14);
        p.setFont(f);
        p.setPen(QColor::fromRgb(0xD8DCE3));
        p.drawText(pill, Qt::AlignCenter, fm.elidedText(m_caption, Qt::ElideRight, w - 20));
    }
}
