#pragma once

#include <QtCore/QString>

// Where a DAC reading came from.
enum class DacValueSource { notifyConfirmed, getUnverified, legacyFallback, localPending, cache };
// "_DacValueSource.notifyConfirmed".
QString toString(DacValueSource source);
