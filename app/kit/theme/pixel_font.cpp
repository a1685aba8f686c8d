/*
 * Changes size and weight on a copy of a font, then sets it on the widget; px must be above zero.
 */
#include "kit/theme/pixel_font.h"

#include <QtWidgets/QWidget>

QFont pixelFont(QFont base, int px, QFont::Weight weight)
{
    base.setPixelSize(px);
    base.setWeight(weight);
    return base;
}

void setPixelFont(QWidget *widget, int px)
{
    QFont f = widget->font();
    f.setPixelSize(px);
    widget->setFont(f);
}

void setPixelFont(QWidget *widget, int px, QFont::Weight weight)
{
    widget->setFont(pixelFont(widget->font(), px, weight));
}
