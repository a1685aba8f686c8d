#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class MusicModel;

namespace MusicScreenRules {

// ---- Local-song lookup.
// What the device's own player reports of the song it plays as app-track info.
struct LocalLookupQuery {
    QString title;
    QString artist;
    QString albumArtist;
    QString album;
};
// A library song's score against the query: title 2 (equal) or 1 (either contains the other),
// artist +2 or +1 the same way, else +1 for an equal album artist; album +1 when it matches.
int localCandidateScore(const MusicModel &candidate, const LocalLookupQuery &query);
// The index of the highest-scoring candidate (the first of equals), or none for an empty list.
std::optional<qsizetype> bestLocalCandidate(const QList<MusicModel> &candidates, const LocalLookupQuery &query);
// Whether the candidate is the queried song beyond doubt: equal title and equal artist (the album
// artist when the query has no artist). Only such a song replaces the app track.
bool isExactLocalMatch(const MusicModel &candidate, const LocalLookupQuery &query);

} // namespace MusicScreenRules
