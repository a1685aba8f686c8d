// The player's way to the Kugou membership page from a preview clip: sign in first where needed,
// then the cashier page the VIP service names.
#include "screens/music_screen/music_screen.h"

#include "core/utils/log_utils.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/common/toast_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

MusicScreen::KugouMembershipPages MusicScreen::KugouMembershipPages::standard()
{
    KugouMembershipPages pages;
    pages.openLogin = [](QWidget *context) { return KugouLoginPage::open(context); };
    pages.openCashier = [](QWidget *context, QString url) { return KugouVipCashierPage::open(context, std::move(url)); };
    return pages;
}

void MusicScreen::setKugouServices(std::unique_ptr<KugouAuthService> auth, std::unique_ptr<KugouVipService> vip,
                                   KugouMembershipPages pages)
{
    _kugouAuthService = std::move(auth);
    _kugouVipService = std::move(vip);
    m_kugouPages = std::move(pages);
}

void MusicScreen::_setOpeningKugouVipCashier(bool opening)
{
    _isOpeningKugouVipCashier = opening;
    m_vipButton->setBusy(opening);
}

QCoro::Task<> MusicScreen::_openKugouVipCashierFromAudition()
{
    if (_isOpeningKugouVipCashier)
        co_return;
    QPointer<MusicScreen> self(this);
    _setOpeningKugouVipCashier(true);
    KugouAuthService *auth = _kugouAuthService.get();
    KugouVipService *vip = _kugouVipService.get();
    const KugouMembershipPages pages = m_kugouPages;
    std::optional<ServiceFailure> failure;
    const bool signedIn = co_await auth->isLoggedIn();
    if (!self)
        co_return;
    if (!signedIn) {
        const bool result = co_await pages.openLogin(this);
        if (!self)
            co_return;
        if (!result) {
            _setOpeningKugouVipCashier(false);
            Q_EMIT kugouMembershipFinished();
            co_return;
        }
        const ServiceResult<void> restored = co_await serviceResultOf(auth->restoreRuntimeAuthIfPossible());
        if (!self)
            co_return;
        if (!restored)
            failure = restored.failure();
    }
    if (!failure) {
        const ServiceResult<QString> address = co_await vip->getCashierPage(QStringLiteral("3"));
        if (!self)
            co_return;
        if (!address) {
            failure = address.failure();
        } else {
            const QUrl url(address.value().trimmed(), QUrl::StrictMode);
            if (address.value().trimmed().isEmpty() || !url.isValid()) {
                ToastUtils::show(this, QStringLiteral("收银台地址无效"));
            } else {
                co_await pages.openCashier(this, url.toString());
                if (!self)
                    co_return;
            }
        }
    }
    if (failure) {
        QString text = kugouFailureText(*failure);
        if (text.startsWith(QLatin1String("HttpException: ")))
            text = text.mid(15);
        text = text.trimmed();
        LogUtils::w(QStringLiteral("打开酷狗会员收银台失败: ") + text);
        ServiceFailureRoute::showActionFailure(*failure, text.isEmpty() ? QStringLiteral("打开收银台失败") : text,
                                               [this](const QString &tip) { ToastUtils::show(this, tip); });
    }
    _setOpeningKugouVipCashier(false);
    Q_EMIT kugouMembershipFinished();
}
