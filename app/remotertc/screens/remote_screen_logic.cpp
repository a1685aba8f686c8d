#include "remotertc/screens/remote_screen_logic.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace remotescreen {

const std::vector<AutoProfile> &autoProfiles()
{
    static const std::vector<AutoProfile> profiles{
        {QStringLiteral("fast"), QStringLiteral("fast"), 864, 480, 20, 2.0, 32},
        {QStringLiteral("standard"), QStringLiteral("standard"), 1280, 720, 30, 4.5, 30},
        {QStringLiteral("high"), QStringLiteral("high"), 1792, 896, 30, 6.0, 28},
    };
    return profiles;
}

AutoProfile findAutoProfileById(const QString &id)
{
    const auto &all = autoProfiles();
    for (const auto &p : all)
        if (p.id == id)
            return p;
    for (const auto &p : all)
        if (p.id == QLatin1String("standard"))
            return p;
    return all.front();
}

qint64 roundHalfAwayFromZero(double value)
{
    return qint64(std::round(value)); // std::round rounds halves away from zero
}

std::pair<int, int> resolveAutoProfileResolution(const AutoProfile &profile, double captureWidth, double captureHeight)
{
    const double aspect = captureWidth > 0 && captureHeight > 0 ? captureWidth / captureHeight : 2.0;
    double w = profile.width;
    double h = profile.height;
    const double longSide = std::max(w, h);
    const double profileAspect = w / h;
    if (std::abs(aspect - profileAspect) > 0.05) {
        if (aspect > profileAspect)
            w = double(roundHalfAwayFromZero(h * aspect));
        else
            h = double(roundHalfAwayFromZero(w / aspect));
    }
    if (w < h && h > longSide) {
        w = double(roundHalfAwayFromZero(longSide * aspect));
        h = longSide;
    } else if (w >= h && w > longSide) {
        h = double(roundHalfAwayFromZero(longSide / aspect));
        w = longSide;
    }
    return {int(qint64(w) / 2 * 2), int(qint64(h) / 2 * 2)};
}

nlohmann::ordered_json buildInitialRemoteControlConfig(std::pair<int, int> size, int captureFps, double bitrateMbps, int qp)
{
    nlohmann::ordered_json config;
    config["width"] = size.first;
    config["height"] = size.second;
    config["capture_fps"] = captureFps;
    config["bitrate_bps"] = roundHalfAwayFromZero(bitrateMbps * 1'000'000.0);
    config["qp"] = std::clamp(qp, 0, 51);
    return config;
}

int mapResolutionValue(int width, int height, const QString &label, double touchWidth, double touchHeight)
{
    if (label == QStringLiteral("极速"))
        return 3;
    if (label == QStringLiteral("高"))
        return 1;
    if (label == QStringLiteral("中"))
        return 2;
    if (label == QStringLiteral("低"))
        return 3;
    if (touchWidth > 0) {
        const double d = std::max(touchWidth, touchHeight);
        if (d > 0) {
            const double r = double(std::max(width, height)) / d;
            return r >= 0.95 ? 1 : r >= 0.6 ? 2 : 3;
        }
    }
    if (width >= 1792 || height >= 896)
        return 1;
    if (width >= 1280 || height >= 720)
        return 2;
    return 3;
}

QString formatResolution(int width, int height)
{
    return QString::number(width) + u'x' + QString::number(height);
}

std::pair<int, int> parseResolutionString(const QString &text)
{
    const QStringList parts = text.split(u'x');
    if (parts.size() == 2) {
        bool okW = false;
        bool okH = false;
        const int w = parts[0].toInt(&okW);
        const int h = parts[1].toInt(&okH);
        if (okW && okH)
            return {w, h};
    }
    return {1792, 896};
}

std::optional<QPointF> convertToDeviceCoordinates(QPointF local, QSizeF box, QSizeF frame, QSizeF touch, const QString &resolution)
{
    if (!(box.width() > 0) || !(box.height() > 0))
        return std::nullopt;
    const double vw = std::trunc(frame.width());
    const double vh = std::trunc(frame.height());
    if (!(vw > 0) || !(vh > 0))
        return std::nullopt;
    const auto [rw, rh] = parseResolutionString(resolution);
    const double tw = touch.width() > 0 ? touch.width() : double(rw);
    const double th = touch.height() > 0 ? touch.height() : double(rh);
    const double r = vw / vh;
    double pictureW, pictureH, ox = 0, oy = 0;
    if (box.width() / box.height() > r) {
        pictureH = box.height();
        pictureW = box.height() * r;
        ox = (box.width() - pictureW) / 2;
    } else {
        pictureW = box.width();
        pictureH = box.width() / r;
        oy = (box.height() - pictureH) / 2;
    }
    const double x = local.x() - ox;
    const double y = local.y() - oy;
    if (x < 0 || x > pictureW || y < 0 || y > pictureH)
        return std::nullopt;
    return QPointF(x / pictureW * tw, y / pictureH * th);
}

double panelWidth(double availableWidth)
{
    return std::min(availableWidth >= 600 ? 60.0 : 40.0, availableWidth);
}

double panelButtonSize(double panelWidth)
{
    return std::clamp((panelWidth - 8) * 0.9, 30.0, 50.0);
}

double volumeFillHeight(double volume, double minVolume, double maxVolume)
{
    const double range = maxVolume - minVolume;
    if (std::abs(range) < 0.0001)
        return 0;
    const double v = std::clamp(volume, minVolume, std::max(minVolume, maxVolume));
    return std::clamp((v - minVolume) / range * kVolumeTrackHeight, 0.0, kVolumeTrackHeight);
}

double volumeAtTrackOffset(double dy, double minVolume, double maxVolume)
{
    const double range = maxVolume - minVolume;
    if (std::abs(range) < 0.0001)
        return maxVolume;
    const double clampedDy = std::clamp(dy, 0.0, kVolumeTrackHeight);
    return std::clamp((kVolumeTrackHeight - clampedDy) / kVolumeTrackHeight * range + minVolume, minVolume, std::max(minVolume, maxVolume));
}

} // namespace remotescreen
