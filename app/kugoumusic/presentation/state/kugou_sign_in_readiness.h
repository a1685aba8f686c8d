#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/services/kugou_auth_service.h"

#include <QtCore/QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>

// Makes the stored sign-in ready before a signed call: loaded, and synchronised with the player
// at most every 30 s (300 s after a successful sync); a different user syncs again. The memo of
// the last sync is process-wide, on the monotonic clock, so every page and sheet that acts for the
// user shares it.
class KugouSignInReadiness {
public:
    // Never fails: a restore that fails is logged and the call goes ahead as things stand.
    static QCoro::Task<> ensure();

    using Restorer = std::function<QCoro::Task<ServiceResult<KugouRuntimeAuthRestoreResult>>()>;
    static void setRestorerForTesting(Restorer restorer);
    static void setClockForTesting(std::function<qint64()> monotonicMs);
    // Forgets the last sync: the next call restores again.
    static void reset();
};
