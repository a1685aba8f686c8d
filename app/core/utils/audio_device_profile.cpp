/*
 * Normalises model text, sorts it into a series and builds a device key from the serial number or,
 * failing that, the address.
 */
#include "core/utils/audio_device_profile.h"

QString AudioDeviceProfile::normalizeModel(const std::optional<QString> &model)
{
    return model.value_or(QString()).trimmed().toUpper();
}

AudioDeviceSeries AudioDeviceProfile::resolveSeries(const std::optional<QString> &model)
{
    const QString normalized = normalizeModel(model);
    // ULVA must begin the model, whereas CORVI-40 may stand anywhere in it.
    if (normalized.startsWith(QLatin1String("ULVA")))
        return AudioDeviceSeries::ulva;
    if (normalized.contains(QLatin1String("CORVI-40")))
        return AudioDeviceSeries::corvi40;
    return AudioDeviceSeries::other;
}

QString AudioDeviceProfile::buildDeviceKey(const QString &ip, const std::optional<QString> &model,
                                           const std::optional<QString> &sn)
{
    const QString serial = sn.value_or(QString()).trimmed().toUpper();
    const QString m = normalizeModel(model);
    const QString modelPart = m.isEmpty() ? QString() : QStringLiteral("|model:") + m;
    // The serial wins over the address, so the key survives a change of IP: serial " ab1 " with
    // model "ulva120" gives "sn:AB1|model:ULVA120".
    if (!serial.isEmpty())
        return QStringLiteral("sn:") + serial + modelPart;
    return QStringLiteral("ip:") + ip.trimmed() + modelPart;
}
