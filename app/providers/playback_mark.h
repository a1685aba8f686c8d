#pragma once

#include <QtCore/QLatin1String>
#include <QtCore/QString>

#include <functional>

// The mark a list row or card of a streaming service carries for its song.
enum class PlaybackMark { idle, preparing, playing, unplayable };

// The mark's name: "idle", "preparing", "playing" or "unplayable".
QLatin1String markName(PlaybackMark mark);

// The streaming services whose lists carry the marks.
enum class MarkSource { kugou, netease, apple };

// Which marks a list shows: every one its service's rules give, or only the playing one, on the
// song the player shows whether or not it has confirmed the play yet (lists the user browses and
// plays from without following the play as it prepares).
enum class MarkList { every, playingOnly };

// The song a row or card shows. knownUnplayable: the list already knows it cannot be played.
struct MarkSong {
    QString songId;
    QString title;
    QString artist;
    bool knownUnplayable = false;
};

// A play the app asked the service's app on the device for, until the player takes it up.
struct MarkPending {
    QString songId;
    QString title;
    QString artist;
    int token = 0;
};

// What the player reports of the service's song at the moment a mark is asked.
struct MarkPlayer {
    // The player plays (not paused).
    bool playing = false;
    // The service's id of the song the player shows, trimmed; empty when it names none.
    QString songId;
    // A play of the service still waits for the player's confirmation.
    bool awaiting = false;
    // Whether a song is the one the player shows, where the rules do not go by songId; none: never.
    std::function<bool(const MarkSong &)> isShown;
};
