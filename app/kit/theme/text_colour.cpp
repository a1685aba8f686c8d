/*
 * Edits a copy of the widget's palette; the colour applies to disabled text too.
 */
#include "kit/theme/text_colour.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
