#pragma once

#include "kit/widgets/music/sheet_messages.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

// What the Kugou pages and their sheets tell the user, in the active language, while the page
// that asked is shown; nothing once it has gone or is hidden.
namespace KugouPageMessages {
// A 2-second toast.
void toast(QWidget *page, const QString &text);
// The page's 2-second hint bar at its bottom.
void hint(QWidget *page, const QString &text);
// A sheet's outcomes as toasts on the page that asked.
SheetMessages on(QPointer<QWidget> page);
// Every message shown, as it was; tests read them.
QStringList &shownForTesting();
} // namespace KugouPageMessages
