/*
 * Converts volume between the raw scale and the dB scale, which lie 64 apart, and formats it as
 * text. rawScale tells which scale the shown value is on. The conversions clamp to the ends of the
 * scale, while the formatters print the number they get.
 */
#include "core/utils/volume_display_utils.h"

#include <QtGlobal>

#include <cmath>

double VolumeDisplayUtils::displayValueFromRawVolume(bool rawScale, double raw)
{
    // A raw 40 shows as 40 on the raw scale and as -24 on the dB scale.
    const double v = qBound(0.0, raw, 64.0);
    return rawScale ? v : v - 64.0;
}

double VolumeDisplayUtils::displayValueFromDbValue(bool rawScale, double db)
{
    const double v = qBound(-64.0, db, 0.0);
    return rawScale ? v + 64.0 : v;
}

double VolumeDisplayUtils::rawVolumeFromDisplayValue(bool rawScale, double shown)
{
    return qBound(0.0, rawScale ? shown : shown + 64.0, 64.0);
}

QString VolumeDisplayUtils::formatDisplayValue(bool rawScale, double shown)
{
    // The fraction is cut towards zero, so -30.9 reads "-30 dB". NaN and infinity become 0 first,
    // because casting them to an integer is undefined.
    const qint64 n = std::isfinite(shown) ? qint64(std::trunc(shown)) : 0;
    return rawScale ? QString::number(n) : QString::number(n) + QLatin1String(" dB");
}

QString VolumeDisplayUtils::formatDisplayValue(bool rawScale, std::optional<double> shown)
{
    return shown ? formatDisplayValue(rawScale, *shown) : unknownVolumeLabel();
}

QString VolumeDisplayUtils::formatDbWithTenths(double db)
{
    // Rounding to whole tenths comes before the choice of form: -30.46 gives -305 and "-30.5 dB",
    // -29.97 gives -300 and "-30 dB".
    const qint64 tenths = std::isfinite(db) ? qint64(std::llround(db * 10.0)) : 0;
    if (tenths % 10 == 0)
        return QString::number(tenths / 10) + QLatin1String(" dB");
    return QString::number(double(tenths) / 10.0, 'f', 1) + QLatin1String(" dB");
}
