/*
 * Paints the standard controls in the theme's colours on top of Fusion. install() makes this the
 * application style; polish() then prepares each widget and gives those with text a palette from
 * the theme, and an event filter renews that palette when the widget is shown, moved to another
 * parent or given other colours. The metrics and rectangles set here supply the geometry that the
 * draw functions use, and these ask ThemePalette::of() again on each call instead of keeping
 * colours. Whatever is not handled falls through to the base style.
 */
#include "kit/widgets/common/kit_style.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTextEdit>

namespace {

// A focus ring only for focus that came from the keyboard; text fields keep theirs.
bool keyboardFocus(const QStyleOption *option, const QWidget *widget)
{
    // Without a widget there is no property to ask, so the focus state alone decides.
    return (option->state & QStyle::State_HasFocus) && (!widget || widget->property(FocusFrame::kProperty).toBool());
}


// The widgets whose text colours come from the palette and so follow the theme through it.
bool takesThemePalette(const QWidget *w)
{
    // A widget with this property set to true keeps the palette it has: it gets neither the
    // colours nor the event filter.
    if (w->property(KitStyle::ownPaletteProperty).toBool())
        return false;
    // The last test finds the list inside a combo box's pop-up. Its container is a private Qt
    // class, so it can be recognised only by its class name; other item views keep their own
    // palettes.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QPushButton *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QMenu *>(w)
        || (qobject_cast<const QAbstractItemView *>(w) && w->window() != w && w->window()->inherits("QComboBoxPrivateContainer"));
}

// An opaque colour for the ground of a text box or a pop-up list: the card with the quiet fill on it.
QColor solid(const QColor &ground, const QColor &over)
{
    // Blends each channel by the alpha of the upper colour: a ground of 1.0 under 0.0 at alpha 0.1
    // gives 0.9. The ground's own alpha is ignored and the result is opaque.
    const double a = over.alphaF();
    return QColor::fromRgbF(ground.redF() * (1 - a) + over.redF() * a, ground.greenF() * (1 - a) + over.greenF() * a,
                            ground.blueF() * (1 - a) + over.blueF() * a);
}

QColor withAlpha(QColor c, double alpha)
{
    // Scales the alpha the colour already has: half-transparent at 0.5 becomes 0.25, not 0.5.
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// The rounded ground of a text field or a button.
void paintField(QPainter *painter, const QRect &rect, const QPen &pen, const QBrush &brush)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(brush);
    // The half-pixel inset puts a 1 px pen on the middle of the pixels, so the outline stays sharp
    // and inside the rectangle.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), KitStyle::fieldRadius, KitStyle::fieldRadius);
    painter->restore();
}

} // namespace

KitStyle::KitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("kit"));
}

void KitStyle::install()
{
    // A second call keeps the style in place; setting a new one would repolish every widget for
    // nothing.
    if (qobject_cast<KitStyle *>(QApplication::style()))
        return;
    // QApplication takes ownership of the style.
    QApplication::setStyle(new KitStyle);
}

bool KitStyle::drawsWidget(const QWidget *widget)
{
    // While another style is the application's, the answer is false for every widget, even one
    // with a style sheet.
    if (!qobject_cast<KitStyle *>(QApplication::style()))
        return false;
    const QStyle *style = widget->style();
    // A widget with a style sheet draws through the sheet's style, which falls back to the
    // application style for everything the sheet does not set.
    return style == QApplication::style() || style->inherits("QStyleSheetStyle");
}

void KitStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // WA_Hover makes Qt repaint these widgets when the pointer enters or leaves; the draw
    // functions choose colours by State_MouseOver and would otherwise show a stale one.
    if (qobject_cast<QScrollBar *>(widget) || qobject_cast<QSlider *>(widget) || qobject_cast<QComboBox *>(widget)
        || qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        // Room inside the rounded field, unless the field sits in a drop-down or a spin box.
        const QWidget *parent = field->parentWidget();
        // Only margins that are still zero are replaced, so a field that set its own keeps them
        // and polishing again changes nothing.
        if (field->hasFrame() && field->textMargins().isNull() && !qobject_cast<const QComboBox *>(parent)
            && !qobject_cast<const QAbstractSpinBox *>(parent))
            field->setTextMargins(8, 0, 8, 0);
    }
    if (takesThemePalette(widget)) {
        // Polishing can happen more than once; installing the same filter again does not make it
        // run twice.
        widget->installEventFilter(this);
        applyThemePalette(widget);
    }
}

void KitStyle::unpolish(QWidget *widget)
{
    // Without this the filter would keep putting theme colours on a widget that has moved to
    // another style.
    widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool KitStyle::eventFilter(QObject *watched, QEvent *event)
{
    // A palette set from elsewhere is overruled here: PaletteChange brings the theme's colours
    // back. To keep its own, a widget needs the own-palette property.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
        if (auto *w = qobject_cast<QWidget *>(watched))
            applyThemePalette(w);
        break;
    default:
        break;
    }
    // The base filter lets the event pass, so the widget still handles it itself.
    return QProxyStyle::eventFilter(watched, event);
}

void KitStyle::applyThemePalette(QWidget *widget)
{
    const ThemePalette p = ThemePalette::of(widget);
    // The ground is made opaque because it also fills the Base role of text boxes and lists, which
    // would let what lies behind show through a translucent colour.
    const QColor ground = solid(p.card, p.surfaceAlt);
    QPalette pal = widget->palette();
    // Compared at the end, which stops the round trip through eventFilter(): the second pass works
    // out the same palette and sets nothing.
    const QPalette before = pal;
    // Both groups get the same colours, so nothing changes its look when the window loses
    // activation.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Text, p.primaryText);
        pal.setColor(group, QPalette::WindowText, p.primaryText);
        pal.setColor(group, QPalette::ButtonText, p.primaryText);
        pal.setColor(group, QPalette::PlaceholderText, p.secondaryText);
        pal.setColor(group, QPalette::Highlight, p.accent);
        pal.setColor(group, QPalette::HighlightedText, p.onAccent);
        pal.setColor(group, QPalette::Base, ground);
        pal.setColor(group, QPalette::AlternateBase, ground);
        pal.setColor(group, QPalette::Button, ground);
        pal.setColor(group, QPalette::Link, p.accent);
    }
    // Roles not named for the disabled group, such as the highlight, keep what the widget's
    // palette had.
    pal.setColor(QPalette::Disabled, QPalette::Text, p.iconDisabled);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, p.iconDisabled);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, p.iconDisabled);
    pal.setColor(QPalette::Disabled, QPalette::Base, ground);
    pal.setColor(QPalette::Disabled, QPalette::Button, ground);
    // Menus and pop-up lists are windows of their own: their ground is the card.
    if (widget->isWindow() || qobject_cast<QAbstractItemView *>(widget)) {
        // Must follow the loop, since it replaces the Base set there. Without a group, setColor()
        // writes all three, so the disabled state gets the card as well.
        pal.setColor(QPalette::Window, p.card);
        pal.setColor(QPalette::Base, p.card);
    }
    // Only a real change is applied: setting the palette sends another palette change.
    if (pal != before)
        widget->setPalette(pal);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        // The shortest thumb, so that very long content still leaves something to grab;
        // subControlRect() reads it from here.
        return 32;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap:
        // Scroll bars stand right beside the content, with no gap and without covering it.
        return 0;
    case PM_SliderThickness:
    case PM_SliderControlThickness:
        return sliderThickness;
    case PM_SliderLength:
        return sliderHandle;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return indicatorSize;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 10;
    case PM_DefaultFrameWidth:
        // Other framed widgets keep the base style's frame width.
        if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget))
            return 2;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ComboBox_Popup:
        // A plain list under the field, painted from the themed palette.
        return 0;
    case SH_ScrollBar_ContextMenu:
        return 0;
    case SH_ScrollBar_LeftClickAbsolutePosition:
        // A left click in the groove takes the thumb to the pointer instead of moving by a page.
        return 1;
    case SH_Slider_AbsoluteSetButtons:
        // The same for sliders: a left press on the track sets the value at that point.
        return Qt::LeftButton;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        // Everything is laid out from (0, 0) and left to right first; the last step moves it to
        // the bar's place and mirrors it.
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            // No arrow buttons: the groove is the whole bar.
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const QRect r = bar->rect;
            const int length = horizontal ? r.width() : r.height();
            const int range = bar->maximum - bar->minimum;
            // The thumb's share of the bar is the page's share of the content: length 200, range
            // 300 and page 100 give 200 * 100 / 400 = 50. The product is taken in 64 bits because
            // long documents could overflow an int. With nothing to scroll the thumb fills the
            // bar.
            int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
            // On a bar shorter than the minimum the lower bound shrinks to the bar's length;
            // qBound() needs its lower bound not to exceed the upper.
            handle = qBound(qMin(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), handle, length);
            // The thumb travels over what it does not cover: with length 200 and a thumb of 50,
            // position 150 of 0 to 300 starts at 75. The page areas then take the 75 px before it
            // and the 75 px after it.
            const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
            QRect result;
            switch (sub) {
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                // Empty rectangles for the arrows mean that no click can hit them.
                return {};
            case SC_ScrollBarGroove:
                result = QRect(QPoint(0, 0), r.size());
                break;
            case SC_ScrollBarSlider:
                result = horizontal ? QRect(start, 0, handle, r.height()) : QRect(0, start, r.width(), handle);
                break;
            case SC_ScrollBarSubPage:
                result = horizontal ? QRect(0, 0, start, r.height()) : QRect(0, 0, r.width(), start);
                break;
            case SC_ScrollBarAddPage:
                result = horizontal ? QRect(start + handle, 0, length - start - handle, r.height())
                                    : QRect(0, start + handle, r.width(), length - start - handle);
                break;
            default:
                return QProxyStyle::subControlRect(control, option, sub, widget);
            }
            // For a right-to-left layout a horizontal bar is flipped within its own rectangle;
            // vertical parts span the full width and stay where they are.
            return visualRect(bar->direction, r, result.translated(r.topLeft()));
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const ThemePalette p = ThemePalette::of(widget);
    switch (control) {
    case CC_ScrollBar: {
        // A thin rounded thumb with no groove or arrows; stronger under the pointer.
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
        // No room for a thumb means nothing to draw; the inset below would turn an empty rectangle
        // inside out.
        if (handle.isEmpty())
            return;
        const bool active = option->state & (State_MouseOver | State_Sunken);
        const QRectF thumb = QRectF(handle).adjusted(2, 2, -2, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(p.secondaryText, active ? 0.8 : 0.45));
        // Half the shorter side gives fully round ends in both orientations.
        const double radius = qMin(thumb.width(), thumb.height()) / 2;
        painter->drawRoundedRect(thumb, radius, radius);
        painter->restore();
        return;
    }
    case CC_Slider: {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        // An option of another type goes to the base style after the switch.
        if (!slider)
            break;
        // subControlRect() passes slider parts on to the base style, which sizes them by the
        // slider metrics given in pixelMetric().
        const QRect groove = subControlRect(control, option, SC_SliderGroove, widget);
        const QRect handle = subControlRect(control, option, SC_SliderHandle, widget);
        const bool horizontal = slider->orientation == Qt::Horizontal;
        const bool enabled = option->state & State_Enabled;
        const QColor fill = enabled ? p.accent : p.iconDisabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const double track = 4;
        // QRect::center() names a pixel, and the added 0.5 moves to its middle: in a groove 21 px
        // high starting at 0 the centre is row 10, so the track runs from 8.5 to 12.5.
        QRectF line = horizontal ? QRectF(groove.left() + 2, groove.center().y() - track / 2 + 0.5, groove.width() - 4, track)
                                 : QRectF(groove.center().x() - track / 2 + 0.5, groove.top() + 2, track, groove.height() - 4);
        painter->setBrush(p.surface);
        painter->drawRoundedRect(line, track / 2, track / 2);
        // The part between the minimum and the handle is filled; on a scale around zero (a
        // band of an equaliser) the part between zero and the handle.
        const QPointF c = QRectF(handle).center();
        QRectF filled = line;
        // Both comparisons are strict: a scale that merely begins or ends at zero is filled from
        // its end like an ordinary one.
        if (slider->minimum < 0 && slider->maximum > 0) {
            // The handle's centre cannot reach the ends of the groove, so zero is placed on the
            // shorter path it can travel. On a horizontal scale from -10 to 10, a groove of 200
            // with a handle of 20 leaves a span of 180; zero lies at 90, plus half a handle, which
            // is 100, the middle.
            const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
            const int zero = sliderPositionFromValue(slider->minimum, slider->maximum, 0, span, horizontal ? slider->upsideDown : !slider->upsideDown);
            double z = (horizontal ? groove.left() + handle.width() / 2.0 : groove.top() + handle.height() / 2.0) + zero;
            if (horizontal && slider->direction == Qt::RightToLeft)
                z = groove.left() + groove.right() - z;
            if (horizontal) {
                // The handle may stand on either side of zero. Ordering the two ends keeps the
                // width from going negative for values below it.
                filled.setLeft(qMin(z, c.x()));
                filled.setRight(qMax(z, c.x()));
            } else {
                filled.setTop(qMin(z, c.y()));
                filled.setBottom(qMax(z, c.y()));
            }
        } else if (horizontal) {
            // Right-to-left layout and upsideDown each turn the filling round, so together they
            // cancel out.
            const bool fromLeft = (slider->direction == Qt::LeftToRight) != slider->upsideDown;
            if (fromLeft)
                filled.setRight(c.x());
            else
                filled.setLeft(c.x());
        } else {
            // A vertical slider's minimum is at the bottom unless it is upside down.
            if (slider->upsideDown)
                filled.setBottom(c.y());
            else
                filled.setTop(c.y());
        }
        painter->setBrush(fill);
        painter->drawRoundedRect(filled, track / 2, track / 2);
        // 2 px smaller than the handle, which leaves 1 px on each side for the outer half of the
        // 1.5 px outline.
        const double d = qMin(handle.width(), handle.height()) - 2;
        const QRectF knob(c.x() - d / 2, c.y() - d / 2, d, d);
        painter->setBrush(enabled ? QColor(Qt::white) : p.iconDisabled);
        painter->setPen(QPen(p.isWhite ? QColor::fromRgba(0x33000000) : withAlpha(p.accent, 0.9), 1.5));
        painter->drawEllipse(knob);
        // A handle that was clicked or dragged gets no ring, though the slider has the focus.
        if (keyboardFocus(option, widget)) {
            painter->setPen(QPen(withAlpha(p.accent, 0.5), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(knob.adjusted(-2, -2, 2, 2));
        }
        painter->restore();
        return;
    }
    case CC_ComboBox: {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (!combo)
            break;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // State_On is set while the list is open, so the field keeps its accent outline although
        // the focus has gone to the pop-up.
        const bool focused = keyboardFocus(option, widget) || (option->state & State_On);
        painter->setPen(focused ? QPen(p.accent, 1) : Qt::NoPen);
        // Only the ground and the chevron are painted in this case; the current text is a control
        // element of its own and comes through drawControl().
        painter->setBrush(option->state & State_MouseOver ? p.surface : p.surfaceAlt);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), fieldRadius, fieldRadius);
        // A chevron at the trailing end.
        const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
        const QPointF m = QRectF(arrow).center();
        painter->setPen(QPen(option->state & State_Enabled ? p.secondaryText : p.iconDisabled, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        QPainterPath chevron;
        // The chevron has a fixed size, 8 px wide and 4 px high, around the middle of the arrow
        // area, whatever the height of the field.
        chevron.moveTo(m.x() - 4, m.y() - 2);
        chevron.lineTo(m.x(), m.y() + 2);
        chevron.lineTo(m.x() + 4, m.y() - 2);
        painter->drawPath(chevron);
        painter->restore();
        return;
    }
    case CC_SpinBox: {
        // Unlike buttons and drop-downs, this outline shows for focus from a click too, since the
        // user types here. The line edit inside leaves out its own panel, so this is the only
        // ground.
        paintField(painter, option->rect, option->state & State_HasFocus ? QPen(p.accent, 1) : Qt::NoPen, p.surfaceAlt);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const ThemePalette p = ThemePalette::of(widget);
    switch (element) {
    case PE_PanelScrollAreaCorner:
        return;
    // A line edit inside a combo box or a spin box paints nothing here, because the outer control
    // has drawn the ground already and a second rounded box would show within the first.
    case PE_PanelLineEdit: {
        // A rounded quiet fill; an accent hairline while it has the focus.
        if (qobject_cast<const QComboBox *>(widget ? widget->parentWidget() : nullptr)
            || qobject_cast<const QAbstractSpinBox *>(widget ? widget->parentWidget() : nullptr))
            return;
        paintField(painter, option->rect, option->state & State_HasFocus ? QPen(p.accent, 1) : Qt::NoPen, p.surfaceAlt);
        return;
    }
    case PE_FrameLineEdit:
        // The outline is already part of the panel above; a frame from the base style would double
        // it.
        return;
    case PE_IndicatorCheckBox: {
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        const bool enabled = option->state & State_Enabled;
        // Checked and partly checked share the filled box; only the mark inside tells them apart,
        // a dash for partly checked and a tick for checked.
        const bool on = option->state & (State_On | State_NoChange);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(enabled ? p.accent : p.iconDisabled);
            painter->drawRoundedRect(box, 4, 4);
            painter->setPen(QPen(p.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
            } else {
                QPainterPath mark;
                // The tick's corners are fractions of the box, so it scales: in a 16 px box it
                // runs from (3.84, 8.32) by (6.88, 11.2) to (12.32, 5.12).
                mark.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
                mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
                mark.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
                painter->drawPath(mark);
            }
        } else {
            painter->setPen(QPen(enabled ? (option->state & State_MouseOver ? p.accent : p.secondaryText) : p.iconDisabled, 1.5));
            painter->setBrush(Qt::NoBrush);
            // Inset by half the 1.5 px pen, so the outer edge matches the filled box and the size
            // does not jump when the state changes.
            painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        // 1 px of margin plus half the 1.5 px pen: the ring's outer edge lies as far in as that of
        // the check box.
        const QRectF ring = QRectF(option->rect).adjusted(1.75, 1.75, -1.75, -1.75);
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(enabled ? (on ? p.accent : p.secondaryText) : p.iconDisabled, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ring);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(enabled ? p.accent : p.iconDisabled);
            // The dot is inset from the ring by 4 px, leaving a clear gap at the usual indicator
            // size.
            painter->drawEllipse(ring.adjusted(4, 4, -4, -4));
        }
        painter->restore();
        return;
    }
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
    case PE_PanelButtonTool: {
        // A tool button at rest is flat: it gets a ground only under the pointer, pressed or
        // checked.
        if (element == PE_PanelButtonTool && !(option->state & (State_MouseOver | State_Sunken | State_On)))
            return;
        const bool on = option->state & (State_On | State_Sunken);
        // Pressed or checked wins over hover. On this accent the push button label switches to
        // onAccent in drawControl(), so the two conditions must stay alike.
        paintField(painter, option->rect, Qt::NoPen, on ? p.accent : option->state & State_MouseOver ? p.surface : p.surfaceAlt);
        return;
    }
    case PE_FrameDefaultButton:
    case PE_FrameButtonBevel:
    case PE_FrameFocusRect:
        // Returning without painting keeps the base style from adding its own bevels and focus
        // rectangle to controls that show focus in their own way.
        return;
    case PE_FrameMenu:
    case PE_PanelMenu:
    case PE_FrameWindow:
        if (qobject_cast<const QMenu *>(widget) || (widget && widget->inherits("QComboBoxPrivateContainer"))) {
            painter->save();
            // The panel is a fill without a line and the frame a line without a fill, so a frame
            // drawn last does not cover the entries.
            painter->setPen(element == PE_PanelMenu ? Qt::NoPen : QPen(p.divider, 1));
            painter->setBrush(element == PE_PanelMenu ? QBrush(p.card) : QBrush(Qt::NoBrush));
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        // Frames of other windows are left to the base style.
        break;
    case PE_PanelItemViewItem:
        // Tested before hover, so a selected row keeps its accent tint under the pointer.
        if (option->state & State_Selected) {
            painter->fillRect(option->rect, withAlpha(p.accent, 0.28));
            return;
        }
        if (option->state & State_MouseOver) {
            painter->fillRect(option->rect, p.rowHover);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case CE_PushButtonLabel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // Text on a pressed or checked button sits on the accent.
            if (button->state & (State_On | State_Sunken)) {
                // The option is const and belongs to the caller, so the colour is changed in a
                // copy.
                QStyleOptionButton copy(*button);
                copy.palette.setColor(QPalette::ButtonText, ThemePalette::of(widget).onAccent);
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
        break;
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
        // The scroll bar has neither arrows nor a groove, so these parts stay blank if they are
        // asked for one at a time.
        return;
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            const ThemePalette p = ThemePalette::of(widget);
            // The base style lays out and paints the entry; only the colours are replaced, in a
            // copy, whatever palette the menu brought along.
            QStyleOptionMenuItem copy(*item);
            copy.palette.setColor(QPalette::Window, p.card);
            copy.palette.setColor(QPalette::Button, p.card);
            copy.palette.setColor(QPalette::Text, p.primaryText);
            copy.palette.setColor(QPalette::WindowText, p.primaryText);
            copy.palette.setColor(QPalette::ButtonText, p.primaryText);
            // The highlight is a light tint over the card, so highlighted text keeps the primary
            // colour; onAccent is meant for the full accent.
            copy.palette.setColor(QPalette::Highlight, withAlpha(p.accent, 0.28));
            copy.palette.setColor(QPalette::HighlightedText, p.primaryText);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
