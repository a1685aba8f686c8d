#include "kugoumusic/data/services/kugou_auth_service.h"

QCoro::Task<bool> KugouAuthService::isLoggedIn()
{
    co_return false;
}

QCoro::Task<> KugouAuthService::restoreRuntimeAuthIfPossible()
{
    co_return;
}
