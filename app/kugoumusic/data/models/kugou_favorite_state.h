#pragma once

#include <QtCore/QString>

// Whether one song, album, playlist or singer is in the user's library, with its extra id there.
struct KugouFavoriteState {
    bool isFavorite = false;
    QString extraId;
};
