#include "kugoumusic/presentation/state/kugou_sign_in_readiness.h"

#include "core/utils/log_utils.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <optional>

namespace {

struct ReadinessMemo {
    std::optional<qint64> checkedAt;
    bool synced = false;
    QString userId;
    std::function<qint64()> clock;
    KugouSignInReadiness::Restorer restorer;
    qint64 now() const
    {
        if (clock)
            return clock();
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    }
};

ReadinessMemo &memo()
{
    static ReadinessMemo m;
    return m;
}

KugouAuthService &authService()
{
    static KugouAuthService *auth = new KugouAuthService;
    return *auth;
}

} // namespace

void KugouSignInReadiness::setRestorerForTesting(Restorer restorer) { memo().restorer = std::move(restorer); }
void KugouSignInReadiness::setClockForTesting(std::function<qint64()> monotonicMs) { memo().clock = std::move(monotonicMs); }

void KugouSignInReadiness::reset()
{
    memo().checkedAt.reset();
    memo().synced = false;
    memo().userId.clear();
}

QCoro::Task<> KugouSignInReadiness::ensure()
{
    ReadinessMemo &m = memo();
    const QString userId = KugouVipLocalConfig::userId().trimmed();
    if (m.checkedAt && KugouVipLocalConfig::hasUserAuth() && !userId.isEmpty() && userId == m.userId) {
        const qint64 limit = m.synced ? 300000 : 30000;
        if (m.now() - *m.checkedAt < limit)
            co_return;
    }
    auto restore = m.restorer ? m.restorer() : authService().restoreRuntimeAuthIfPossible(true);
    const ServiceResult<KugouRuntimeAuthRestoreResult> restored = co_await std::move(restore);
    if (!restored) {
        LogUtils::w(QStringLiteral("[KugouSongAction] sign-in restore failed: ") + restored.failure().message);
        co_return;
    }
    const KugouRuntimeAuthRestoreResult &result = restored.value();
    if (result.deviceSyncAttempted) {
        m.checkedAt = m.now();
        m.synced = result.deviceSyncSucceeded;
        m.userId = KugouVipLocalConfig::userId().trimmed();
    }
}
