#pragma once

#include "providers/playback_mark.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

// How a service's marks follow its plays and the player's reports.
struct MarkRules {
    // The pending play shows only while the player still awaits a confirmation.
    bool pendingNeedsAwaiting = false;
    // The player naming another of the service's songs takes the pending play's mark away.
    bool playerSupersedesPending = false;
    // A row without an id matches the pending play by title (and artist where both name one).
    bool matchesPendingByTitle = false;
    // The song shown is matched by the player's song id when it names one, else by isShown.
    bool shownById = false;
    // The song shown prepares, rather than plays, while the player awaits the confirmation.
    bool shownPreparesWhileAwaiting = false;
    // The playing mark needs the player playing rather than paused.
    bool playingNeedsPlayState = false;
    // While a play is pending only its song can show as playing.
    bool pendingHoldsPlaying = false;
    // The song the player plays is the one its reports last named playing (not the song shown).
    bool playingFromReports = false;
    // Songs are marked unplayable, as the list knows or the player reported.
    bool marksUnplayable = false;
    // The pending play counts for nothing: it neither prepares nor holds other songs back.
    bool ignoresPending = false;
    // The song shown plays even while the player awaits the confirmation.
    bool shownPlaysWhileAwaiting = false;
};

// What is held for one service.
struct MarkFacts {
    std::optional<MarkPending> pending;
    MarkPlayer player;
    QSet<QString> unplayable;
};

struct MarkDecision {
    PlaybackMark mark = PlaybackMark::idle;
    // The pending play whose song now shows as playing: its token, for the caller to end it.
    std::optional<int> settledToken;
};
