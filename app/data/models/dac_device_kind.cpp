/*
 * A missing model counts as empty text, so the name alone can still decide.
 */
#include "data/models/dac_device_kind.h"

bool isDacDevice(const ServiceInfo &device)
{
    return device.model.value_or(QString()).trimmed().toUpper().startsWith(QLatin1String("DAC-"))
        || device.name.trimmed().toUpper().contains(QLatin1String("DAC-"));
}
