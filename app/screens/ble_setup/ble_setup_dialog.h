#pragma once

#include "screens/ble_setup/ble_setup_icon.h"
#include "kit/navigation/route.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

// A dialog of the set-up: an optional icon beside the title, the text (plain) and full-width
// buttons, each completing the dialog with its value.
struct BleSetupDialogButton {
    QString label;
    QVariant value;
    AppButton::Kind kind = AppButton::Kind::primary;
    QString objectName;
};

struct BleSetupDialogSpec {
    std::optional<BleSetupIcon::Kind> icon;
    QString title;
    QString message;
    QList<BleSetupDialogButton> buttons;
    bool dismissible = true;
    // Buttons side by side (two choices) or stacked full width.
    bool sideBySide = false;
    QString objectName;
    // Extra content below the text (a spinner).
    std::function<QWidget *(QWidget *card)> extra;
};

struct BleSetupDialog {
    RouteFuture future;
    QPointer<DialogRoute> route;
};

BleSetupDialog showBleSetupDialog(QWidget *context, const BleSetupDialogSpec &spec);
