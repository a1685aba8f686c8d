/*
 * Tells keyboard focus from pointer focus across the application and records the answer on the
 * widget itself. A filter on the application object sees key presses, pointer presses and focus
 * changes before their receivers do; it remembers the last kind of input and, at a focus change,
 * writes a dynamic property. Both shows() overloads and style sheets only read that property, so
 * no ring shows before install() has run, which the startup hook takes care of.
 */
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

namespace {

// A modifier alone is not typing: Ctrl held down for a click must not bring up the ring.
bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr
        || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_unknown;
}

// Follows where each focus change came from and marks the focused widget.
class FocusFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A key pressed on a widget that a click focused: the user went on with the keyboard.
            if (!isModifier(static_cast<QKeyEvent *>(event)->key())) {
                // The application filter also sees the press on its way through the window object,
                // so the flag is set for whatever receives it, but the mark waits for the focus
                // widget itself.
                m_keyboardLast = true;
                if (QWidget *focus = QApplication::focusWidget(); focus && focus == watched)
                    mark(focus, true);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            // Only the flag is cleared here. A widget that already shows keyboard focus keeps its
            // mark when it is clicked, because no focus change follows.
            m_keyboardLast = false;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                follow(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event));
            break;
        default:
            break;
        }
        // The filter only observes; returning true would swallow the event for its receiver.
        return false;
    }

private:
    void follow(QWidget *widget, const QFocusEvent *focus)
    {
        const Qt::FocusReason reason = focus->reason();
        // Focus that leaves with the window or for a popup and comes back is what it was.
        const bool passing = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (focus->lostFocus()) {
            if (passing) {
                // Saved before mark() below clears the property, or the returning focus would find
                // nothing to restore.
                m_away = widget;
                m_awayKeyboard = widget->property(FocusFrame::kProperty).toBool();
            }
            mark(widget, false);
            return;
        }
        if (passing) {
            // A widget other than the one that lost the focus, or one whose predecessor has been
            // destroyed (the QPointer is null), comes back unmarked.
            mark(widget, m_away == widget && m_awayKeyboard);
            return;
        }
        // OtherFocusReason is what a plain setFocus() gives, so the last input decides: a dialog
        // opened by a key marks its first field, one opened by a click does not.
        mark(widget, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
                         || (reason == Qt::OtherFocusReason && m_keyboardLast));
    }

    static void mark(QWidget *widget, bool keyboard)
    {
        if (widget->property(FocusFrame::kProperty).toBool() == keyboard)
            return;
        widget->setProperty(FocusFrame::kProperty, keyboard);
        // A style sheet reads dynamic properties only when the widget is polished again.
        for (const QWidget *up = widget; up; up = up->parentWidget()) {
            // The sheet may sit on an ancestor, so the walk goes up to the window; widgets whose
            // sheets never name the property are spared the costly repolish.
            if (up->styleSheet().contains(QLatin1String(FocusFrame::kProperty))) {
                widget->style()->unpolish(widget);
                widget->style()->polish(widget);
                break;
            }
            if (up->isWindow())
                break;
        }
        widget->update();
    }

    bool m_keyboardLast = false;
    QPointer<QWidget> m_away;
    bool m_awayKeyboard = false;
};

void installFollower()
{
    FocusFrame::install();
}

} // namespace

// Every program that paints a focus frame follows focus from its start.
Q_COREAPP_STARTUP_FUNCTION(installFollower)

bool FocusFrame::shows(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->property(kProperty).toBool();
}

bool FocusFrame::shows(const QStyleOption &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return false;
    const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(&option);
    // An option that is no view item, or that carries no widget, has no property to ask, so its
    // focus state alone decides.
    return !item || !item->widget || item->widget->property(kProperty).toBool();
}

void FocusFrame::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    // The named direct child makes a second call harmless: two filters would do the work twice.
    if (!app || app->findChild<QObject *>(QStringLiteral("focusFollower"), Qt::FindDirectChildrenOnly))
        return;
    auto *follower = new FocusFollower(app);
    follower->setObjectName(QStringLiteral("focusFollower"));
    app->installEventFilter(follower);
}

void FocusFrame::paintDisc(QPainter &painter, const QWidget *widget, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(widget->rect()).adjusted(2, 2, -2, -2));
}

bool FocusFrame::clickOnEnter(QAbstractButton *button, QKeyEvent *event)
{
    // A disabled button leaves the event untouched too, so the caller can still pass it on.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || !button->isEnabled())
        return false;
    event->accept();
    button->click();
    return true;
}
