#include "core/services/app_update_service.h"

AppUpdateService &AppUpdateService::instance()
{
    static AppUpdateService service;
    return service;
}
