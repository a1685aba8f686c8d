#pragma once

#include <QtCore/QString>

// A flag as log lines and queries write it.
inline QString flagText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
