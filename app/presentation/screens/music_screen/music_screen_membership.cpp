// The player's way to the Kugou membership page from a preview clip: sign in first where needed,
// then the cashier page the VIP service names.
#include "presentation/screens/music_screen/music_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_vip_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/widgets/kugou_audition_vip.h"
#include "presentation/widgets/common/toast_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

// Supplies the real login and cashier pages. The flow reaches them only through these two
// callables, so setKugouServices() can put others in their place.
MusicScreen::KugouMembershipPages MusicScreen::KugouMembershipPages::standard()
{
    KugouMembershipPages pages;
    pages.openLogin = [](QWidget *context) { return KugouLoginPage::open(context); };
    pages.openCashier = [](QWidget *context, QString url) { return KugouVipCashierPage::open(context, std::move(url)); };
    return pages;
}

// Takes ownership of both services and destroys any held before. The cashier flow calls them
// without a null check, so neither may be null when it starts.
void MusicScreen::setKugouServices(std::unique_ptr<KugouAuthService> auth, std::unique_ptr<KugouVipService> vip,
                                   KugouMembershipPages pages)
{
    _kugouAuthService = std::move(auth);
    _kugouVipService = std::move(vip);
    m_kugouPages = std::move(pages);
}

// Keeps the flag and the button's busy look in step. Each ending of the flow that the screen
// survives must pass false here, or later clicks would be ignored.
void MusicScreen::_setOpeningKugouVipCashier(bool opening)
{
    _isOpeningKugouVipCashier = opening;
    m_vipButton->setBusy(opening);
}

void MusicScreen::_showKugouVipTip(const QString &text)
{
    ToastUtils::show(this, text);
}

// Checks the sign-in, opens the login page if needed, fetches the cashier address and opens it,
// all in one coroutine. The screen may be destroyed during any wait, so self is tested after each
// one before a member is used.
QCoro::Task<> MusicScreen::_openKugouVipCashierFromAudition()
{
    if (_isOpeningKugouVipCashier)
        co_return;
    QPointer<MusicScreen> self(this);
    _setOpeningKugouVipCashier(true);
    KugouAuthService *auth = _kugouAuthService.get();
    KugouVipService *vip = _kugouVipService.get();
    // A copy in the coroutine's own frame, so the callables outlast the screen if it goes during a
    // wait.
    const KugouMembershipPages pages = m_kugouPages;
    std::optional<QString> failure;
    try {
        const bool signedIn = co_await auth->isLoggedIn();
        if (!self)
            co_return;
        if (!signedIn) {
            const bool result = co_await pages.openLogin(this);
            if (!self)
                co_return;
            if (!result) {
                // A login without success ends the flow with no message, but still frees the
                // button and emits the signal.
                _setOpeningKugouVipCashier(false);
                Q_EMIT kugouMembershipFinished();
                co_return;
            }
            co_await auth->restoreRuntimeAuthIfPossible();
            if (!self)
                co_return;
        }
        const QString address = co_await vip->getCashierPage(QStringLiteral("3"));
        if (!self)
            co_return;
        const QUrl url(address.trimmed(), QUrl::StrictMode);
        if (address.trimmed().isEmpty() || !url.isValid()) {
            _showKugouVipTip(QStringLiteral("收银台地址无效"));
        } else {
            co_await pages.openCashier(this, url.toString());
        }
    } catch (const std::exception &error) {
        QString text = errorText(error);
        // The prefix is 15 characters long, so "HttpException: timeout" becomes "timeout". If
        // nothing remains, the general message below is shown instead.
        if (text.startsWith(QLatin1String("HttpException: ")))
            text = text.mid(15);
        failure = text.trimmed();
    }
    // Covers both the wait for the cashier page and the catch block, which stores the failure in a
    // local and touches no member.
    if (!self)
        co_return;
    if (failure) {
        LogUtils::w(QStringLiteral("打开酷狗会员收银台失败: ") + *failure);
        _showKugouVipTip(failure->isEmpty() ? QStringLiteral("打开收银台失败") : *failure);
    }
    _setOpeningKugouVipCashier(false);
    Q_EMIT kugouMembershipFinished();
}
