#include "kugoumusic/presentation/pages/kugou_account_pages.h"

#include "core/utils/log_utils.h"

QCoro::Task<bool> KugouLoginPage::open(QWidget *context)
{
    Q_UNUSED(context);
    LogUtils::d(QStringLiteral("酷狗登录页暂未提供，按未登录处理"));
    co_return false;
}

QCoro::Task<> KugouVipCashierPage::open(QWidget *context, QString url)
{
    Q_UNUSED(context);
    Q_UNUSED(url);
    LogUtils::d(QStringLiteral("酷狗会员收银台暂未提供"));
    co_return;
}
