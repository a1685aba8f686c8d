#pragma once

#include <QtCore/QString>

#include <exception>

class QWidget;
class S;

// The user's text for an error of the DAC's Wi-Fi set-up: the message without a leading
// exception type ("…Exception:"), then the catalogue text of the first known fragment it holds,
// else the message itself.
QString localizeBleSetupError(const QWidget *context, const std::exception_ptr &error);
// The same for an error's text.
QString localizeBleSetupErrorMessage(const S &strings, const QString &message);
// The message of an error as the set-up shows it: an FsapiException's message, the app's
// TimeoutException in its own form, any other error's text.
QString bleSetupErrorText(const std::exception_ptr &error);
