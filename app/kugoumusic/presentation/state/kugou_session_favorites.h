#pragma once

#include <QtCore/QString>

#include <optional>

// The favourite state the signed-in user gave songs in this session, through a song's sheet or a
// page of their favourites, kept by user and song id. Catalogue records carry no favourite flag,
// so this is how a sheet opened again offers to undo what was just done.
class KugouSessionFavorites {
public:
    // Kept for the signed-in user (nothing without one or without an id).
    static void remember(const QString &songId, bool isFavorite);
    // What the signed-in user last gave the song; none before that.
    static std::optional<bool> known(const QString &songId);
    static void forgetForTesting();
};
