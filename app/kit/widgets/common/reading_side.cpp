/*
 * Sets a label's horizontal alignment from its layout direction, once at the call and again from
 * an event filter on each direction change or polish.
 */
#include "kit/widgets/common/reading_side.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace {

void placeOnReadingSide(QLabel *label)
{
    const Qt::Alignment side = label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout, so the side
    // chosen above is the side drawn.
    label->setAlignment((label->alignment() & Qt::AlignVertical_Mask) | Qt::AlignAbsolute | side);
}

class ReadingSide : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Polish)
            placeOnReadingSide(static_cast<QLabel *>(watched));
        return false;
    }
};

} // namespace

void keepOnReadingSide(QLabel *label)
{
    placeOnReadingSide(label);
    // The label owns its filter, so both go together.
    label->installEventFilter(new ReadingSide(label));
}
