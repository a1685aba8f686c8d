#pragma once

#include <QtCore/QString>

class QWidget;

// A text that may be written in Chinese in the code, in the active language.
// The one place the shared views reach the hard-coded text translation.
QString localizedUiText(const QWidget *context, const QString &text);
