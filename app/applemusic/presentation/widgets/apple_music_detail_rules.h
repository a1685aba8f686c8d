#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class MusicProvider;

// The rules every Apple Music detail page applies the same way: which row is the one the player
// plays, whether a new cover tint differs from the current one, and the header cover's side.
namespace AppleMusicDetailRules {

// Trimmed and lower-cased; an absent text counts as empty.
QString _normalizeText(const std::optional<QString> &text);

// Either empty, equal, or one containing the other (after normalising).
bool _artistMatches(const QString &currentArtist, const QString &rowArtist);

// What the player reports as current, as the rule reads it.
struct CurrentTrack {
    bool isPlaying = false;
    // A track of the player's library: its display title and artist.
    std::optional<QString> libraryTitle;
    std::optional<QString> libraryArtist;
    bool hasLibraryTrack = false;
    // A streaming app's track: title, artist and album artist.
    std::optional<QString> streamTitle;
    std::optional<QString> streamArtist;
    std::optional<QString> streamAlbumArtist;
    bool hasStreamTrack = false;

    static CurrentTrack of(const MusicProvider &provider);
};

// Whether the row with this artist and title is the one the player plays.
bool _isTrackPlaying(const CurrentTrack &current, const QString &rowArtist, const QString &rowTitle);

// Same length and, position by position, the same 32-bit colour.
bool _isSameGradientColors(const QList<QColor> &a, const QList<QColor> &b);

// The square cover's side: the width minus 36, kept within 0..260.
int coverSide(int width);

} // namespace AppleMusicDetailRules
