#pragma once

#include "data/services/device_answer.h"
#include "kit/widgets/music/sheet_messages.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// What the Kugou pages and their sheets tell the user, in the active language, while the page
// that asked is shown; nothing once it has gone or is hidden.
namespace KugouPageMessages {
// A 2-second toast.
void toast(QWidget *page, const QString &text);
// The page's 2-second hint bar at its bottom.
void hint(QWidget *page, const QString &text);
// Awaits a command sent to the player for page and, while page lives, tells a failure through
// tell: the player's own message, else fallback.
QCoro::Task<> tellDeviceFailure(QPointer<QObject> page, QCoro::Task<DeviceAnswer> command, QString fallback,
                                std::function<void(const QString &)> tell);
// A sheet's outcomes as toasts on the page that asked.
SheetMessages on(QPointer<QWidget> page);
// Every message shown, as it was; tests read them.
QStringList &shownForTesting();
} // namespace KugouPageMessages
