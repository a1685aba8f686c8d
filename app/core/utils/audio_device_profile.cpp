#include "core/utils/audio_device_profile.h"

QString AudioDeviceProfile::normalizeModel(const std::optional<QString> &model)
{
    return model.value_or(QString()).trimmed().toUpper();
}

bool AudioDeviceProfile::isUlvaSeries(const std::optional<QString> &model)
{
    return normalizeModel(model).startsWith(QLatin1String("ULVA"));
}

bool AudioDeviceProfile::isCorvi40Series(const std::optional<QString> &model)
{
    return normalizeModel(model).contains(QLatin1String("CORVI-40"));
}

AudioDeviceSeries AudioDeviceProfile::resolveSeries(const std::optional<QString> &model)
{
    if (isUlvaSeries(model))
        return AudioDeviceSeries::ulva;
    if (isCorvi40Series(model))
        return AudioDeviceSeries::corvi40;
    return AudioDeviceSeries::other;
}

QString AudioDeviceProfile::buildDeviceKey(const QString &ip, const std::optional<QString> &model,
                                           const std::optional<QString> &sn)
{
    const QString serial = sn.value_or(QString()).trimmed().toUpper();
    const QString m = normalizeModel(model);
    const QString modelPart = m.isEmpty() ? QString() : QStringLiteral("|model:") + m;
    if (!serial.isEmpty())
        return QStringLiteral("sn:") + serial + modelPart;
    return QStringLiteral("ip:") + ip.trimmed() + modelPart;
}
