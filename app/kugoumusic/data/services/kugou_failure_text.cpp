#include "kugoumusic/data/services/kugou_failure_text.h"

#include "core/utils/timeout_exception.h"
#include "data/services/api_errors.h"

namespace {

QString signedOutPrefix() { return QStringLiteral("KugouAuthExpiredException: "); }
QString mutationPrefix() { return QStringLiteral("KugouPlaylistMutationException: "); }

constexpr KugouPlaylistMutationErrorCode kMutationCodes[] = {
    KugouPlaylistMutationErrorCode::invalidPlaylistId,      KugouPlaylistMutationErrorCode::emptyPlaylistName,
    KugouPlaylistMutationErrorCode::loginRequired,          KugouPlaylistMutationErrorCode::invalidPlaylistExtraId,
    KugouPlaylistMutationErrorCode::renameFailed,           KugouPlaylistMutationErrorCode::deleteFailed,
};

} // namespace

ServiceFailure kugouSignedOutFailure(const QString &message)
{
    return {ServiceFailureKind::signedOut, std::nullopt, signedOutPrefix() + message};
}

ServiceFailure kugouPlaylistMutationFailure(KugouPlaylistMutationErrorCode code)
{
    using Code = KugouPlaylistMutationErrorCode;
    ServiceFailureKind kind = ServiceFailureKind::config;
    if (code == Code::loginRequired)
        kind = ServiceFailureKind::signedOut;
    else if (code == Code::renameFailed || code == Code::deleteFailed)
        kind = ServiceFailureKind::api;
    return {kind, std::nullopt, mutationPrefix() + kugouPlaylistMutationErrorCodeName(code)};
}

std::optional<KugouPlaylistMutationErrorCode> kugouPlaylistMutationCode(const ServiceFailure &failure)
{
    if (!failure.message.startsWith(mutationPrefix()))
        return std::nullopt;
    const QString name = failure.message.mid(mutationPrefix().size());
    for (KugouPlaylistMutationErrorCode code : kMutationCodes)
        if (kugouPlaylistMutationErrorCodeName(code) == name)
            return code;
    return std::nullopt;
}

QString kugouFailureText(const ServiceFailure &failure)
{
    if (failure.kind == ServiceFailureKind::signedOut && failure.message.startsWith(signedOutPrefix()))
        return failure.message.mid(signedOutPrefix().size());
    return failure.message;
}

QString kugouFailureText(std::exception_ptr error)
{
    return kugouFailureText(ServiceFailure::of(error));
}

void kugouRethrowOr(const std::exception_ptr &failure, const QString &fallbackMessage)
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ServiceError &) {
            throw;
        } catch (const HttpException &) {
            throw;
        } catch (const TimeoutException &) {
            throw;
        } catch (...) {
        }
    }
    throw HttpException(fallbackMessage);
}
