#include "kugoumusic/data/services/kugou_failure_text.h"

#include "core/utils/error_text.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/services/kugou_auth_expired_exception.h"

QString kugouFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KugouAuthExpiredException &e) {
        return e.message();
    } catch (const HttpException &e) {
        return e.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}
