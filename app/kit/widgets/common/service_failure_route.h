#pragma once

#include "data/services/service_result.h"

#include <QtCore/QString>

#include <functional>

class QWidget;

// The view a list or detail page shows its load state in. A failed load is the page's to show
// there, with its retry.
class FailureStateView {
public:
    virtual ~FailureStateView() = default;
    virtual void showLoadFailure(const ServiceFailure &failure) = 0;
};

// How a failed streaming call reaches the user, by one of two routes: a load that failed shows
// in the page's state view; an action that failed (a play, a favourite, a follow) shows as a
// toast with the text the page made of it. A cancelled call shows nothing: whoever asked has
// moved on. Each returns whether anything was shown.
namespace ServiceFailureRoute {
bool showLoadFailure(FailureStateView *view, const ServiceFailure &failure);
bool showActionFailure(QWidget *context, const ServiceFailure &failure, const QString &text);
// The same for a page whose hints have a look of their own: show puts the text up.
bool showActionFailure(const ServiceFailure &failure, const QString &text, const std::function<void(const QString &)> &show);
} // namespace ServiceFailureRoute
