#pragma once

#include "remotertc/models/remote_screen_quality.h"

#include <QtCore/QString>
#include <QtGui/QColor>

class QWidget;

namespace remotescreen {

// The remote screen's colours by theme: black page, white text (blue and dark) or the reverse.
struct RemotePalette {
    bool white = false;
    QColor background, text, secondary, panelSurface, panelBorder, buttonBackground, activeButton;
    static RemotePalette of(const QWidget *context);
};

QColor qualityColor(RemoteScreenQualityLevel level, const RemotePalette &palette);
// The waiting dots: dot i is lit while |3t - i| < 0.5 for t in 0..1 over 900 ms.
bool waitingDotLit(double t, int i);
// The snapshot's tooltip, each of its parts in the user's language.
QString localizedTooltip(const RemoteScreenQualitySnapshot &snapshot);

} // namespace remotescreen
