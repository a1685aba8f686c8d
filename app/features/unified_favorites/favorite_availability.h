#pragma once

#include <QtCore/QString>

// Whether a favourites source can be shown.
enum class FavoriteAvailabilityStatus { checking, available, disconnected, uninstalled, unauthenticated, unsupported, error };

// The sources of the favourites hub.
enum class FavoriteSource { local, recent, netease, appleMusic, kugou };

struct FavoriteAvailability {
    FavoriteAvailabilityStatus status = FavoriteAvailabilityStatus::checking;
    QString message;

    static FavoriteAvailability checking() { return {}; }
    bool operator==(const FavoriteAvailability &other) const = default;
};
