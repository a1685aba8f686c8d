#pragma once

class QColor;
class QWidget;

// Sets the colour the widget's text is drawn in (its palette's window text); the rest of its
// palette stays as it was.
void setTextColour(QWidget *widget, const QColor &colour);
