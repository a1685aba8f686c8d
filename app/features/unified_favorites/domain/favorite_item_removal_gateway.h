#pragma once

#include "features/unified_favorites/domain/favorite_item.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

struct FavoriteItemRemovalResult {
    bool success = false;
    QString message;
};

// A source whose entries the user may remove (the recently played list).
class FavoriteItemRemovalGateway {
public:
    virtual ~FavoriteItemRemovalGateway() = default;
    virtual QCoro::Task<bool> checkItemRemovalAvailability() = 0;
    virtual QCoro::Task<FavoriteItemRemovalResult> removeItem(FavoriteItem item) = 0;
};
