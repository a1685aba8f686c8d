#include "data/services/service_result.h"

#include "core/utils/error_text.h"
#include "core/utils/timeout_exception.h"
#include "data/services/api_errors.h"

ServiceFailure ServiceFailure::of(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ServiceError &e) {
        return e.failure();
    } catch (const ApiClientError &e) {
        if (e.kind() == ApiClientError::Kind::cancelled)
            return {ServiceFailureKind::cancelled, std::nullopt, errorText(e)};
        if (e.statusCode())
            return {ServiceFailureKind::http, e.statusCode(), errorText(e)};
        return {ServiceFailureKind::network, std::nullopt, errorText(e)};
    } catch (const HttpException &e) {
        return {ServiceFailureKind::api, std::nullopt, errorText(e)};
    } catch (const TimeoutException &e) {
        return {ServiceFailureKind::timeLimit, std::nullopt, errorText(e)};
    } catch (const std::exception &e) {
        return {ServiceFailureKind::unknown, std::nullopt, errorText(e)};
    } catch (...) {
        return {ServiceFailureKind::unknown, std::nullopt, errorText(std::current_exception())};
    }
}
