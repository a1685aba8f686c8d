#pragma once

#include <QtCore/QString>

class QFontMetrics;
class QWidget;

// A text that may be written in Chinese in the code, in the active language.
// The one place the shared views reach the hard-coded text translation.
QString localizedUiText(const QWidget *context, const QString &text);

// A label and its value: "Format: PCM" in English, "格式：PCM" in Chinese and Japanese, whose
// colon is full width.
QString labelledText(const QString &label, const QString &value = QString());
// A text that reads left to right whatever the layout's direction ("-24 dB" stays "-24 dB" in a
// right-to-left page): the text inside a left-to-right embedding.
QString leftToRightRun(const QString &text);
// A name from outside (a device's, a service's, a song's) in its own direction, that of its first
// strong letter (left to right when it has none): inside an embedding of that direction, so a
// Latin name cut with an ellipsis ends at its right even in a right-to-left page, and an Arabic
// one at its left in a left-to-right page.
QString ownDirectionRun(const QString &text);
// The text cut to width at its logical end, in its own direction.
QString elidedInOwnDirection(const QFontMetrics &metrics, const QString &text, int width);
