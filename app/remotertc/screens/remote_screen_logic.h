#pragma once

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

// The arithmetic of the remote screen: quality profiles and their fitting, the start
// configuration, the resolution texts and levels, the touch mapping, the panel and slider sizes.
namespace remotescreen {

struct AutoProfile {
    QString id;
    QString label;
    int width = 0;
    int height = 0;
    int captureFps = 0;
    double bitrateMbps = 0;
    int qp = 0;
};

const std::vector<AutoProfile> &autoProfiles();
// The profile with that id; otherwise "standard".
AutoProfile findAutoProfileById(const QString &id);
// Fits a profile's size to the player's capture shape (aspect 2.0 when it is not known).
std::pair<int, int> resolveAutoProfileResolution(const AutoProfile &profile, double captureWidth, double captureHeight);
// width, height, capture_fps, bitrate_bps, qp (clamped to 0..51), in this order.
nlohmann::ordered_json buildInitialRemoteControlConfig(std::pair<int, int> size, int captureFps, double bitrateMbps, int qp);
// 1 high, 2 medium, 3 low.
int mapResolutionValue(int width, int height, const QString &label, double touchWidth, double touchHeight);
QString formatResolution(int width, int height);
// Two whole numbers joined by "x"; anything else is 1792 x 896.
std::pair<int, int> parseResolutionString(const QString &text);
qint64 roundHalfAwayFromZero(double value);

// A point of the video view in the player's touch space; none on the bars or without a picture.
std::optional<QPointF> convertToDeviceCoordinates(QPointF local, QSizeF box, QSizeF frame, QSizeF touch, const QString &resolution);

// The panel: 60 wide from a 600 px window, else 40; buttons 0.9 of the inner width in 30..50.
double panelWidth(double availableWidth);
double panelButtonSize(double panelWidth);

// The volume track is 173 px high.
inline constexpr double kVolumeTrackHeight = 173;
double volumeFillHeight(double volume, double minVolume, double maxVolume);
double volumeAtTrackOffset(double dy, double minVolume, double maxVolume);

} // namespace remotescreen
