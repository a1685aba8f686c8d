#pragma once

#include "core/enums/device_status_message.h"

#include <QtCore/QString>

class QObject;

// The text of a status message in the active language.
namespace DeviceStatusMessageExtension {
QString toLocalizedString(const DeviceStatusMessageData &value, const QObject *context = nullptr);
}
