/*
 * Each function first refuses a missing target, a cancelled call or, for actions, an empty text,
 * and only then calls the view, the toast or the callback and returns true.
 */
#include "kit/widgets/common/service_failure_route.h"

#include "kit/widgets/common/toast_utils.h"

namespace ServiceFailureRoute {

bool showLoadFailure(FailureStateView *view, const ServiceFailure &failure)
{
    if (!view || failure.kind == ServiceFailureKind::cancelled)
        return false;
    view->showLoadFailure(failure);
    return true;
}

bool showActionFailure(QWidget *context, const ServiceFailure &failure, const QString &text)
{
    if (!context || failure.kind == ServiceFailureKind::cancelled || text.isEmpty())
        return false;
    ToastUtils::show(context, text);
    return true;
}

bool showActionFailure(const ServiceFailure &failure, const QString &text, const std::function<void(const QString &)> &show)
{
    // An empty std::function throws when called, so it is refused here.
    if (!show || failure.kind == ServiceFailureKind::cancelled || text.isEmpty())
        return false;
    show(text);
    return true;
}

} // namespace ServiceFailureRoute
