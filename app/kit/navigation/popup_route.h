#pragma once

#include "kit/navigation/route.h"

// A route drawn over the page below it: dialogs, bottom sheets, menus.
class PopupRoute : public Route {
    Q_OBJECT
public:
    explicit PopupRoute(RouteSettings settings = {})
        : Route(Kind::popup, std::move(settings))
    {
    }
    bool opaque() const override { return false; }
};
