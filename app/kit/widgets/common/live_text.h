#pragma once

#include <functional>

class QWidget;
class S;

// Keeps a widget's texts in the active language: the setter runs now and again on every
// language change the widget receives, so a page built before the change follows it at once.
// The binding lives as long as the widget.
void bindLiveText(QWidget *widget, std::function<void(const S &)> apply);
