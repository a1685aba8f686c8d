#pragma once

#include <QtCore/QString>

// Who started a connect; the automatic origins give way to the user.
enum class HttpMainConnectionOrigin {
    startupAuto,
    resumeAuto,
    restartAuto,
    recoveryAuto,
    manualReconnect,
    manualDeviceList,
    manualIp,
    qrScanner,
};
QString httpMainConnectionOriginName(HttpMainConnectionOrigin origin); // "startupAuto"
QString toString(HttpMainConnectionOrigin origin);                     // "HttpMainConnectionOrigin.startupAuto"
bool isAutomaticOrigin(HttpMainConnectionOrigin origin);
