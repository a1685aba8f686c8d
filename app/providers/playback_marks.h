#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <optional>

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

// The one source of the playing and preparing marks of the streaming services' lists. Each
// service's device control says when a play starts, is superseded or fails; the player's reports
// say what it prepares, plays or cannot play; lists ask the mark of a song. Emits changed() with
// the ids whose mark may have changed (empty: any) after each change.
class PlaybackMarks : public QObject {
    Q_OBJECT
public:
    explicit PlaybackMarks(QObject *parent = nullptr);

    static const MarkRules &rulesOf(MarkSource source, MarkList list = MarkList::every);
    static MarkDecision decide(const MarkRules &rules, const MarkFacts &facts, const MarkSong &song);
    static MarkDecision decide(MarkSource source, const MarkFacts &facts, const MarkSong &song, MarkList list = MarkList::every)
    {
        return decide(rulesOf(source, list), facts, song);
    }

    // The mark of a song from what is held and what the player reports now.
    MarkDecision decide(MarkSource source, const MarkSong &song, const MarkPlayer &player = {},
                        MarkList list = MarkList::every) const;
    PlaybackMark markOf(MarkSource source, const MarkSong &song, const MarkPlayer &player = {},
                        MarkList list = MarkList::every) const
    {
        return decide(source, song, player, list).mark;
    }

    // The device control: a play starts (superseding the one before), goes back to an earlier
    // one (none), or ends: the one with the token, or whichever is pending.
    void playStarted(MarkSource source, const MarkPending &play) { setPending(source, play); }
    void setPending(MarkSource source, const std::optional<MarkPending> &play);
    void playEnded(MarkSource source, std::optional<int> token = std::nullopt);
    const std::optional<MarkPending> &pending(MarkSource source) const { return at(source).pending; }
    std::optional<QString> pendingSongId(MarkSource source) const;

    // The player's reports of a service's songs.
    void reportPreparing(MarkSource source, const QString &songId);
    void reportPlaying(MarkSource source, const QString &songId);
    void reportUnplayable(MarkSource source, const QString &songId, const QString &nextSongId);
    void reportFailed(MarkSource source, const QString &songId);
    void reportStopped(MarkSource source);
    const QString &reportedPlaying(MarkSource source) const { return at(source).reportedPlaying; }
    bool isReportedUnplayable(MarkSource source, const QString &songId) const;

    // Nothing is held of the service any more.
    void forget(MarkSource source);

Q_SIGNALS:
    void changed(MarkSource source, const QSet<QString> &songIds);

private:
    struct Held {
        std::optional<MarkPending> pending;
        QString reportedPlaying;
        QSet<QString> unplayable;
    };
    Held &at(MarkSource source) { return m_held[std::size_t(source)]; }
    const Held &at(MarkSource source) const { return m_held[std::size_t(source)]; }
    QSet<QString> touched(MarkSource source, std::initializer_list<QString> more) const;
    void notify(MarkSource source, QSet<QString> ids);

    std::array<Held, 3> m_held;
};
