#include "kugoumusic/data/services/kugou_vip_service.h"

#include <stdexcept>

QCoro::Task<QString> KugouVipService::getCashierPage(QString source)
{
    Q_UNUSED(source);
    throw std::runtime_error("缺少 Kugou 登录信息，请先设置 userid/token");
    co_return QString();
}
