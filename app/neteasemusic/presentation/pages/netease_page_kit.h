#pragma once

#include "data/services/device_answer.h"
#include "data/services/service_result.h"
#include "kit/widgets/common/state_view.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

class QWidget;

// What the cloud-music tabs and pages beyond the home tabs share besides their views: the kit's
// colours, the titles with a count, the user's error texts, the spinner and the list states' look.
namespace NetEasePageKit {

// The chips' bar, the HOT badge, the guess tabs' gold and the light red of error lines.
inline QColor chipBar() { return QColor::fromRgba(0xFFFF3A3A); }
inline QColor chipSelected() { return QColor::fromRgba(0xFFDFEAF0); }
inline QColor chipIdle() { return QColor::fromRgba(0xFF848B91); }
inline QColor errorRed() { return QColor::fromRgba(0xFFFF7A7A); }
inline QColor accent() { return QColor::fromRgba(0xFFE5484D); }

// The name, then "(n)" with no blank: the caller's count when it is 1 or more, else the
// number of items when there are any (or always, with alwaysCount), else the name alone.
QString titleWithCount(const QString &name, int callerCount, int items, bool alwaysCount = false);
// An error's text as the user sees it: without a leading "Exception: ".
QString userErrorText(const std::exception &error);
QString userErrorText(const ServiceFailure &failure);
// Awaits a play command and tells its answer over the page while that stands: the device's
// message, else that the command went out or that the play (a single one, with `single`) failed.
// The answer is logged after `responseLog` unless that is empty; a command that throws is told as
// failed once `logFailure` has logged its error's text.
QCoro::Task<> tellPlayAnswer(QPointer<QWidget> page, QCoro::Task<DeviceAnswer> play, bool single, std::function<void(const QString &)> logFailure,
                             QString responseLog = {});
// The spinner of a page or tab in the accent red.
QWidget *spinner(int size, QWidget *parent);

// The look of a list page's states below the given top gap: a spinner, an error in light red
// with its retry, an empty text in grey. Their parts are named "<prefix>-error", "-retry", "-empty".
StateViewLook stateLook(int topGap, const QString &objectPrefix);

} // namespace NetEasePageKit
