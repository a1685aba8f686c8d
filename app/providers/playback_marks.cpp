/*
 * Decides which mark a song row carries and keeps, per service, the state this depends on: the
 * pending play, the song reported as playing and the songs known to be unplayable. The setter and
 * report methods change that state and emit changed with the song ids whose marks may differ. The
 * decide methods only read: one gathers the held state and the player's facts, the other applies
 * the service's rules to them.
 */
#include "providers/playback_marks.h"

#include "providers/mark_rules.h"
#include "providers/playback_mark.h"

namespace {

// An id on the song settles the match alone, even if the titles agree. Title and artist are
// compared only for a song without an id, under rules that allow it.
bool matchesPending(const MarkRules &rules, const MarkPending &pending, const MarkSong &song)
{
    const QString id = song.songId.trimmed();
    if (!id.isEmpty())
        return id == pending.songId;
    if (!rules.matchesPendingByTitle)
        return false;
    const QString title = song.title.trimmed();
    if (title.isEmpty() || title.compare(pending.title, Qt::CaseInsensitive) != 0)
        return false;
    const QString artist = song.artist.trimmed();
    // An artist missing on either side does not prevent a match; two that are present must agree,
    // ignoring case.
    return artist.isEmpty() || pending.artist.isEmpty() || artist.compare(pending.artist, Qt::CaseInsensitive) == 0;
}

} // namespace

QLatin1String markName(PlaybackMark mark)
{
    // Indexed by the enum's value, so the names must stay in the order of PlaybackMark.
    static const char *const kNames[] = {"idle", "preparing", "playing", "unplayable"};
    return QLatin1String(kNames[int(mark)]);
}

PlaybackMarks::PlaybackMarks(QObject *parent)
    : QObject(parent)
{
}

const MarkRules &PlaybackMarks::rulesOf(MarkSource source, MarkList list)
{
    if (list == MarkList::playingOnly) {
        // Built once, on first use, from the ordinary rules of each service with two flags
        // changed. The array is indexed by MarkSource, so a new service needs a larger array and a
        // place in the loop.
        static const std::array<MarkRules, 3> playingOnly = [] {
            std::array<MarkRules, 3> rules;
            for (MarkSource each : {MarkSource::kugou, MarkSource::netease, MarkSource::apple}) {
                MarkRules &r = rules[std::size_t(each)];
                r = rulesOf(each);
                r.ignoresPending = true;
                r.shownPlaysWhileAwaiting = true;
            }
            return rules;
        }();
        return playingOnly[std::size_t(source)];
    }
    // Kugou: the tapped song prepares while the player has not confirmed the play, unless the
    // player names another song; the song shown plays once confirmed, paused or not.
    static const MarkRules kugou{.pendingNeedsAwaiting = true,
                                 .playerSupersedesPending = true,
                                 .shownPreparesWhileAwaiting = true};
    // NetEase: the pending play prepares until its song plays; meanwhile no other song plays.
    static const MarkRules netease{.matchesPendingByTitle = true,
                                   .shownById = true,
                                   .playingNeedsPlayState = true,
                                   .pendingHoldsPlaying = true};
    // Apple Music: only the player's reports count, and they name the songs it cannot play.
    static const MarkRules apple{.shownById = true, .playingFromReports = true, .marksUnplayable = true};
    switch (source) {
    case MarkSource::kugou:
        return kugou;
    case MarkSource::netease:
        return netease;
    case MarkSource::apple:
        break;
    }
    return apple;
}

MarkDecision PlaybackMarks::decide(const MarkRules &rules, const MarkFacts &facts, const MarkSong &song)
{
    const QString id = song.songId.trimmed();
    const MarkPlayer &player = facts.player;
    MarkDecision decision;
    // Unplayable outranks the other marks, but needs an id: a song without one goes on to the
    // tests below.
    if (rules.marksUnplayable && !id.isEmpty() && (song.knownUnplayable || facts.unplayable.contains(id))) {
        decision.mark = PlaybackMark::unplayable;
        return decision;
    }
    const MarkPending *pending = rules.ignoresPending || !facts.pending ? nullptr : &*facts.pending;
    const bool pendingMatch = pending && matchesPending(rules, *pending, song);
    bool shown = false;
    // When the player names a song, ids alone decide under shownById. The isShown callback is the
    // fallback for a player without an id, and a missing callback means not shown.
    if (rules.shownById && !player.songId.isEmpty())
        shown = player.songId == id;
    else
        shown = player.isShown && player.isShown(song);
    // With pendingHoldsPlaying, a pending play keeps the mark off other songs: while A is pending
    // and the player still shows B, B is idle and A is preparing.
    const bool playing = shown && (!player.awaiting || rules.shownPlaysWhileAwaiting)
        && (!rules.playingNeedsPlayState || player.playing) && (!rules.pendingHoldsPlaying || !pending || pendingMatch);
    // Under playerSupersedesPending the pending song loses its mark as soon as the player names a
    // different id; an empty id from the player does not count as different.
    const bool pendingShows = pendingMatch && (!rules.pendingNeedsAwaiting || player.awaiting)
        && (!rules.playerSupersedesPending || player.songId.isEmpty() || player.songId == id);
    const bool preparing = pendingShows || (rules.shownPreparesWhileAwaiting && player.awaiting && shown && !id.isEmpty());
    if (playing) {
        decision.mark = PlaybackMark::playing;
        // The token tells the caller that this pending play has now started. Nothing is cleared
        // here, so the play stays pending until a setter or report changes it.
        if (pendingMatch)
            decision.settledToken = pending->token;
    } else if (preparing) {
        decision.mark = PlaybackMark::preparing;
    }
    return decision;
}

MarkDecision PlaybackMarks::decide(MarkSource source, const MarkSong &song, const MarkPlayer &player, MarkList list) const
{
    const MarkRules &rules = rulesOf(source, list);
    const Held &held = at(source);
    MarkFacts facts{held.pending, player, held.unplayable};
    if (rules.playingFromReports) {
        // The last reported song replaces whatever the player shows. Dropping isShown matters when
        // nothing is reported: the id is then empty and the callback would otherwise be asked.
        facts.player.songId = held.reportedPlaying;
        facts.player.isShown = nullptr;
    }
    return decide(rules, facts, song);
}

std::optional<QString> PlaybackMarks::pendingSongId(MarkSource source) const
{
    const std::optional<MarkPending> &play = at(source).pending;
    return play ? std::optional<QString>(play->songId) : std::nullopt;
}

// Collects the songs that hold a mark now plus those about to get one. Call it before changing the
// state, or the song that loses its mark is missing from the signal.
QSet<QString> PlaybackMarks::touched(MarkSource source, std::initializer_list<QString> more) const
{
    const Held &held = at(source);
    QSet<QString> ids{held.reportedPlaying};
    if (held.pending)
        ids.insert(held.pending->songId);
    for (const QString &id : more)
        ids.insert(id);
    return ids;
}

void PlaybackMarks::notify(MarkSource source, QSet<QString> ids)
{
    // touched may include empty ids, for instance when nothing is reported as playing; they name
    // no row.
    ids.remove(QString());
    Q_EMIT changed(source, ids);
}

void PlaybackMarks::setPending(MarkSource source, const std::optional<MarkPending> &play)
{
    QSet<QString> ids = touched(source, {});
    std::optional<MarkPending> next = play;
    // A play without a song id is not held, so passing one clears the pending play just as nullopt
    // does.
    if (next && next->songId.isEmpty())
        next.reset();
    if (next)
        ids.insert(next->songId);
    at(source).pending = next;
    notify(source, ids);
}

void PlaybackMarks::reportPreparing(MarkSource source, const QString &songId)
{
    const QSet<QString> ids = touched(source, {songId});
    Held &held = at(source);
    held.pending = songId.isEmpty() ? std::nullopt : std::optional<MarkPending>(MarkPending{songId, {}, {}, 0});
    // One song must not be held as both preparing and playing, so an earlier playing report for it
    // is withdrawn.
    if (held.reportedPlaying == songId)
        held.reportedPlaying.clear();
    notify(source, ids);
}

void PlaybackMarks::reportPlaying(MarkSource source, const QString &songId)
{
    const QSet<QString> ids = touched(source, {songId});
    Held &held = at(source);
    held.pending.reset();
    held.reportedPlaying = songId;
    // A song that plays is evidently playable, so an earlier unplayable report is dropped.
    if (!songId.isEmpty())
        held.unplayable.remove(songId);
    notify(source, ids);
}

void PlaybackMarks::reportUnplayable(MarkSource source, const QString &songId, const QString &nextSongId)
{
    const QSet<QString> ids = touched(source, {songId, nextSongId});
    Held &held = at(source);
    if (!songId.isEmpty())
        held.unplayable.insert(songId);
    // The failed song is cleared before the next one is set. If A fails and B follows, A joins the
    // unplayable songs and B becomes pending; without a next song, a pending play of some other
    // song stays.
    if (held.pending && held.pending->songId == songId)
        held.pending.reset();
    if (held.reportedPlaying == songId)
        held.reportedPlaying.clear();
    if (!nextSongId.isEmpty())
        held.pending = MarkPending{nextSongId, {}, {}, 0};
    notify(source, ids);
}

void PlaybackMarks::reportFailed(MarkSource source, const QString &songId)
{
    const QSet<QString> ids = touched(source, {songId});
    Held &held = at(source);
    // An empty id drops whichever play is pending; a named song drops it only if it is the pending
    // one.
    if (songId.isEmpty() || (held.pending && held.pending->songId == songId))
        held.pending.reset();
    if (held.reportedPlaying == songId)
        held.reportedPlaying.clear();
    notify(source, ids);
}

void PlaybackMarks::reportStopped(MarkSource source)
{
    const QSet<QString> ids = touched(source, {});
    Held &held = at(source);
    // The unplayable songs are kept, since stopping says nothing about them.
    held.pending.reset();
    held.reportedPlaying.clear();
    notify(source, ids);
}

void PlaybackMarks::forget(MarkSource source)
{
    const QSet<QString> ids = touched(source, {});
    // Unlike reportStopped, this also discards the songs known to be unplayable.
    at(source) = Held();
    notify(source, ids);
}
