#pragma once

#include <QtCore/QString>

class QWidget;

// A snack bar with the set-up's colour: red for failures, orange for a missing entry, green for
// success.
enum class BleSetupSnackTone { error, warning, success };
void showBleSetupSnackBar(QWidget *context, const QString &message, BleSetupSnackTone tone);

