#pragma once

#include <QtGui/QFont>

class QWidget;

// The base font at a pixel size and weight; its family and everything else stay the base's.
QFont pixelFont(QFont base, int px, QFont::Weight weight = QFont::Normal);

// Sets the widget's own font to the pixel size, and to the weight where one is given; the family
// and everything else stay as the widget had them.
void setPixelFont(QWidget *widget, int px);
void setPixelFont(QWidget *widget, int px, QFont::Weight weight);
