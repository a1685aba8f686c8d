#pragma once

#include "remotertc/screens/remote_screen_logic.h"

#include <QtCore/QString>

#include <functional>

class QWidget;
class S;

namespace remotescreen {

// After a failed start: the error, the five checks, Close and Retry.
void showTroubleshootingDialog(QWidget *context, const QString &error, std::function<void()> retry);
// The three quality profiles as cards; a card applies at once and the dialog stays open.
// Arrow keys move between the cards, Enter picks, Esc closes.
void showScreenSettingsDialog(QWidget *context, std::function<QString()> selectedId, std::function<void(const AutoProfile &)> apply);
// The name a profile's card shows, in the user's language.
QString autoProfileDisplayName(const S &s, const AutoProfile &profile);

} // namespace remotescreen
