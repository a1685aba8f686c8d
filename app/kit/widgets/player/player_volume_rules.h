#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class DeviceSettingsProvider;
class QWidget;
struct VolumeAdjustCheck;

// The player's volume as the volume rows show it: the scale, the range up to the device's limit
// and the current value, all in display units.
struct PlayerVolumeFigures {
    bool rawScale = false;
    double lowest = -64;
    double highest = 0;
    double scaleMax = 0;
    double value = -64;
    // Whether the device has reported its volume; until it has, the row reads "-" and is disabled.
    bool known = false;

    std::optional<double> knownValue() const { return known ? std::optional<double>(value) : std::nullopt; }

    static PlayerVolumeFigures from(const DeviceSettingsProvider *settings);
};

// What a refused volume check tells the user: the device's reason, else notAllowedText. Nothing when the
// change may go ahead, also while the device's audio state is unread ("Unable to get …"): the device decides.
std::optional<QString> volumeRefusalText(const VolumeAdjustCheck &check, const QString &dataNotReadyText, const QString &notAllowedText);

// A message bar at the bottom of a player page's column: the text (translated when written in
// Chinese) on the given colour, for 2 s unless told otherwise. A raised bar casts a soft shadow,
// so it stands apart from a sheet of its own colour.
void showPlayerMessageBar(QWidget *host, const QRect &column, const QString &text, const QColor &background,
                          const QString &objectName, int durationMs = 2000, bool raised = false);
