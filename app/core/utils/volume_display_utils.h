#pragma once

#include <QString>

#include <optional>

// The device's raw volume runs 0..64; the dB scale -64..0.
class VolumeDisplayUtils
{
public:
    static double displayValueFromRawVolume(bool rawScale, double raw);
    static double displayValueFromDbValue(bool rawScale, double db);
    static double rawVolumeFromDisplayValue(bool rawScale, double shown);
    // Every volume label of the app: "<n> dB" on the dB scale, the number alone on the raw scale.
    static QString formatDisplayValue(bool rawScale, double shown);
    // The same, with a volume not read yet as "-".
    static QString formatDisplayValue(bool rawScale, std::optional<double> shown);
    static QString unknownVolumeLabel() { return QStringLiteral("-"); }
    // A dB value that may carry a tenth: "-30 dB", "-30.5 dB" (one decimal where it has one).
    static QString formatDbWithTenths(double db);
};
