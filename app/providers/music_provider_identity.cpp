/*
 * Answers whether two descriptions name the same track and at which index of a song list the
 * current track stands. Small static helpers bring sources, paths, titles and artists into
 * comparable form; the matching methods weigh song ids or paths with track numbers first and turn
 * to title, artist and duration where those are missing. What is compared is mostly the library
 * track in _currentMusic, the reported record in _thirdPartyMusicInfo, or a split-track record
 * captured from a message while the own player is the now-playing v2 package. That captured record
 * outranks the reported one in the list search while v2 is active. The list searches return -1 for
 * no match, and the texts of the last searched list stay cached between calls.
 */
#include "providers/music_provider.h"

#include "data/models/streaming_playback_rules.h"
#include "data/models/streaming_record_identity.h"
#include "core/utils/optional_text.h"
#include "data/models/third_party_music_info.h"
#include "core/utils/local_track_path_utils.h"
#include "core/utils/log_utils.h"
#include "providers/streaming_playback_registration.h"

#include <QtCore/QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

// Whether two descriptions of a track are the same playable item, and where the current track
// sits in a song list. The device describes one track as a library path (often inside a CUE
// sheet or ISO image), as its player's metadata, as an app's session metadata, or by name only.

namespace {

// Put in place of a missing artist before comparing, so a track without an artist equals one whose
// artist is literally this word. _isUnknownArtist lists the same word, and the two must stay in
// step.
const QString kUnknownArtist = QStringLiteral("未知艺术家");

// Absent and blank text both come out empty, so callers need a single isEmpty test.
QString trimmedText(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

// The artist with the library's unknown-artist word for an absent or empty one.
QString artistOrUnknown(const std::optional<QString> &artist)
{
    // Nothing is trimmed here: an artist made of blanks is not replaced, and callers trim the
    // result before comparing it.
    return !artist || artist->isEmpty() ? kUnknownArtist : *artist;
}

// The record's artist, else its album artist.
std::optional<QString> infoArtist(const ThirdPartyMusicInfo &info) { return info.artist ? info.artist : info.albumArtist; }

// Blanks at the ends count as differences here, so callers trim first where the text may carry
// them.
bool sameIgnoringCase(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

LocalTrackPlaybackPath splitPath(const MusicModel &model)
{
    // Path and track id are parsed together, so comparisons must use the track number of the
    // result and not model.trackId().
    return LocalTrackPathUtils::parseComparablePlaybackPath(model.path(), model.trackId());
}

// Many tracks share the one file of a split container, so the searches below never accept such an
// item on its path alone; it needs an equal track number as well.
bool isSplitContainer(const MusicModel &item)
{
    // Any one of the four signs is enough.
    return !item.isCue().value_or(QString()).trimmed().isEmpty() || item.isCueFile() || item.isIsoFile()
           || item.hasTrackSegment();
}

// The comparable path of an item is a lower-cased prefix of its trimmed path, so an ASCII path
// that does not start with the target cannot match; the regular expressions then never run.
bool cannotHaveComparablePath(QStringView trimmedPath, const QString &target)
{
    // "/Music/Disc.cue#track2" starts with the target "/music/disc.cue" when case is ignored, so
    // it goes on to the full parse.
    if (trimmedPath.startsWith(target, Qt::CaseInsensitive))
        return false;
    // Reached only when the prefix test failed; a single character above 0x7f withdraws that
    // verdict.
    for (const QChar ch : trimmedPath) {
        if (ch.unicode() > 0x7f)
            return false; // case mappings outside ASCII may change lengths: parse it fully
    }
    return true;
}

// An unknown duration agrees with any other. Known ones may lie up to 2000 ms apart: 201000 and
// 203000 agree, 201000 and 203001 do not.
bool durationsAgree(const MusicModel &a, const MusicModel &b)
{
    const qint64 da = a.duration().value_or(0);
    const qint64 db = b.duration().value_or(0);
    return da < 1 || db < 1 || std::abs(da - db) <= 2000;
}

} // namespace

// Absent and blank text give the same empty part, so an identifier does not depend on which of the
// two a frame sent.
QString MusicProvider::_normalizeIdentifierPart(const std::optional<QString> &text)
{
    return text ? text->trimmed().toLower() : QString();
}

// Builds the key by which frames are recognised as repeats or new tracks. For a record it is never
// empty, because the "third:" prefix is there even when every field is missing.
QString MusicProvider::_getMusicIdentifier(const ThirdPartyMusicInfo *info, const MusicModel *model)
{
    // Without a record the library track's own identity serves, and with neither the result is
    // empty.
    if (!info)
        return model ? model->playbackIdentity() : QString();
    // The choice tests for absence only, so a metadataKeySource that is present but blank still
    // wins over the other two.
    const std::optional<QString> &sourceField =
        info->metadataKeySource ? info->metadataKeySource : (info->actualSource() ? info->actualSource() : info->source);
    const QString source = _normalizeIdentifierPart(sourceField);
    // The source is part of the key, so the same title from two sources gives two different
    // identifiers.
    const QString prefix = QStringLiteral("third:") + source;
    // A service that names its songs by id names the track by the song's id alone.
    for (const StreamingRecordIdentity &identity : streamingRecordIdentities())
        if (identity.identifierKey)
            if (const std::optional<QString> key = identity.identifierKey(*info))
                return prefix + QLatin1Char('|') + *key;
    // An absent, zero or negative track number adds nothing; number 3 adds "_track3", which keeps
    // tracks of one container apart.
    const QString track = info->trackId.value_or(0) >= 1 ? QStringLiteral("_track") + QString::number(*info->trackId)
                                                          : QString();
    const QString title = _normalizeIdentifierPart(info->title);
    const QString artist = _normalizeIdentifierPart(infoArtist(*info));
    // One of the two is enough. Key source "dlna", title " Blue ", artist "Ann" and track 3 give
    // "third:dlna|blue|ann_track3".
    if (!title.isEmpty() || !artist.isEmpty())
        return prefix + QLatin1Char('|') + title + QLatin1Char('|') + artist + track;
    // The path counts only when both title and artist are empty, so a changing stream address does
    // not change the key of a titled song.
    const QString path = _normalizeIdentifierPart(info->songPath);
    if (!path.isEmpty())
        return prefix + QStringLiteral("|path:") + path + track;
    // The last resort; the album may be empty too, and the key then ends right after "album:" and
    // the track part.
    return prefix + QStringLiteral("|album:") + _normalizeIdentifierPart(info->album) + track;
}

bool MusicProvider::_isInternalPlaybackPackage(const std::optional<QString> &text)
{
    // The text is lower-cased but the two ids are compared as they stand, so they have to be
    // lower-case constants.
    const QString t = trimmedText(text).toLower();
    return t == QLatin1String(ThirdPartyMusicInfo::kDevicePlayerAppId) || t == QLatin1String(ThirdPartyMusicInfo::kCdAppId);
}

bool MusicProvider::_isThirdPartyAppMetadataSource(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return false;
    const QString lower = text->toLower();
    // The player's own ids are turned away before the pattern runs, so one that is shaped like a
    // package name is still not taken for an app.
    if (_isInternalPlaybackPackage(lower))
        return false;
    // Not trimmed: a blank makes the name fail, so callers trim first.
    static const QRegularExpression kPackage(QStringLiteral("^[a-z_][a-z0-9_]*(?:\\.[a-z_][a-z0-9_]*)+$"));
    // At least one dot is required and no part may begin with a digit: "com.example.player"
    // passes, "dlna" and "com.1abc" fail.
    return kPackage.match(lower).hasMatch();
}

bool MusicProvider::isThirdPartyPlaybackPackage(const std::optional<QString> &packageName)
{
    // This entry takes the name as callers have it and does the trimming that the check itself
    // leaves to them.
    return _isThirdPartyAppMetadataSource(trimmedNonBlank(packageName));
}

bool MusicProvider::_isVlmLocalSourceAlias(const std::optional<QString> &text)
{
    static const QStringList kAliases = {QStringLiteral("local"), QStringLiteral("this_device"),
                                         QStringLiteral("local_music"), QStringLiteral("dlna"),
                                         QStringLiteral("airplay"), QStringLiteral("cd"), QStringLiteral("bluetooth")};
    const QString t = trimmedText(text).toLower();
    // A missing source counts as an alias as well, so a frame that names no source is treated like
    // one from the device itself.
    return t.isEmpty() || kAliases.contains(t);
}

bool MusicProvider::_isUnknownArtist(const std::optional<QString> &text)
{
    // The entries are lower-case because the text is lowered before the lookup. Empty text is not
    // among them; callers that want it to count put in the unknown-artist word first.
    static const QStringList kUnknown = {QStringLiteral("unknown artist"), QStringLiteral("unknown"),
                                         QStringLiteral("<unknown>"), QStringLiteral("未知艺术家"),
                                         QStringLiteral("未知歌手")};
    return kUnknown.contains(trimmedText(text).toLower());
}

// Turns an artist credit into a sorted, lower-case list, so the order of names and the kind of
// separator stop mattering: "Bob & Ann" and "ann/bob" both become "ann|bob".
QString MusicProvider::_normalizeArtistList(const std::optional<QString> &text)
{
    QString t = trimmedText(text).toLower();
    if (t.isEmpty())
        return QString();
    static const QRegularExpression kSeparators(QStringLiteral("\\s*(?:/|、|,|，|;|；|&|\\+)\\s*"));
    t.replace(kSeparators, QStringLiteral("|"));
    QStringList names;
    // Doubled or trailing separators leave empty pieces, which are dropped: "a//b" gives "a|b",
    // and a text of separators alone gives an empty result.
    for (const QString &name : t.split(QLatin1Char('|'))) {
        const QString n = name.trimmed();
        if (!n.isEmpty())
            names.append(n);
    }
    // Both sides of a comparison go through this sort, so any fixed order would serve as long as
    // it is the same for both.
    std::sort(names.begin(), names.end()); // QString's operator< compares UTF-16 code units
    return names.join(QLatin1Char('|'));
}

QString MusicProvider::_stripTrackSuffix(const QString &path)
{
    // Matches a track mark at the end, plain or percent-encoded, with the word track optional:
    // "#track=2", "%23track%3D2", "#track2" and "#2". A number sign further inside the path is
    // left alone.
    static const QRegularExpression kSuffix(QStringLiteral("(?:#|%23)(?:track(?:=|%3D)?)?\\d+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kSuffix.match(path);
    // The end anchor also matches before a final newline, so whatever follows the match is kept
    // along with what precedes it.
    return match.hasMatch() ? path.left(match.capturedStart()) + path.mid(match.capturedEnd()) : path;
}

QString MusicProvider::_normalizeComparablePlaybackPath(const std::optional<QString> &path)
{
    const QString stripped = _stripTrackSuffix(trimmedText(path));
    if (stripped.isEmpty())
        return QString();
    // The services see the path in its own case and the first that recognises it supplies the
    // comparable form; a path that none of them claims is lower-cased below.
    for (const StreamingRecordIdentity &identity : streamingRecordIdentities())
        if (identity.comparablePath)
            if (std::optional<QString> path = identity.comparablePath(stripped))
                return *std::move(path);
    return stripped.toLower();
}

bool MusicProvider::_equalsIgnoreCase(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent texts are not equal here, while two blank ones are. Callers for whom a missing
    // value should match test _isBlank themselves.
    return a && b && a->trimmed().toLower() == b->trimmed().toLower();
}

bool MusicProvider::_isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

bool MusicProvider::_artistsMatchLoosely(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // A missing artist on either side is no contradiction and counts as a match.
    if (_isBlank(a) || _isBlank(b) || _equalsIgnoreCase(a, b))
        return true;
    const QString la = _normalizeArtistList(a);
    // The test for emptiness keeps two texts made only of separators from matching each other
    // through their empty lists.
    return !la.isEmpty() && la == _normalizeArtistList(b);
}

// The tolerant comparison for reports that may lack a real artist; _matchesTrackMetadata differs
// from it by not letting an unknown-artist word stand for anyone.
bool MusicProvider::_matchesWeakLocalMetadata(const MusicModel &known, const MusicModel &incoming)
{
    if (!sameIgnoringCase(known.displayTitle(), incoming.displayTitle()))
        return false;
    const QString a = artistOrUnknown(known.artist()).trimmed();
    const QString b = artistOrUnknown(incoming.artist()).trimmed();
    // Once a missing artist has become the unknown-artist word, an unknown artist on either side
    // fits any name; only two known, different artists are a mismatch.
    if (!sameIgnoringCase(a, b) && !_isUnknownArtist(a) && !_isUnknownArtist(b))
        return false;
    return durationsAgree(known, incoming);
}

bool MusicProvider::_matchesTrackMetadata(const MusicModel &known, const MusicModel &incoming)
{
    if (!sameIgnoringCase(known.displayTitle(), incoming.displayTitle()))
        return false;
    const QString a = trimmedText(known.artist());
    const QString b = trimmedText(incoming.artist());
    // Only a blank artist is passed over here, so "Unknown" against "Ann" fails.
    if (!a.isEmpty() && !b.isEmpty() && !sameIgnoringCase(a, b))
        return false;
    return durationsAgree(known, incoming);
}

bool MusicProvider::_hasSameComparableTrackIdentity(const MusicModel &known, const MusicModel &incoming)
{
    const LocalTrackPlaybackPath k = splitPath(known);
    const LocalTrackPlaybackPath i = splitPath(incoming);
    // A positive track number is required on both sides, so two plain files with the same path do
    // not pass: this test is for parts of a container.
    return !k.path.isEmpty() && k.path == i.path && k.trackId.value_or(0) > 0 && k.trackId == i.trackId;
}

// Without a track number the report cannot say which part of a container is playing, so it must
// not replace a description that can.
bool MusicProvider::_isWeakSplitMetadata(const MusicModel &incoming) { return splitPath(incoming).trackId.value_or(0) < 1; }

bool MusicProvider::_hasPreciseSplitIdentity(const MusicModel &known)
{
    // A track number alone is not enough; the item must also be known as a container or carry a
    // segment of its own.
    return splitPath(known).trackId.value_or(0) > 0 && (known.isCueOrIsoContainer() || known.hasTrackSegment());
}

bool MusicProvider::_hasConcreteLocalPath(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || LocalTrackPathUtils::isSyntheticPlaybackPath(p))
        return false;
    return p.startsWith(QLatin1Char('/')) || p.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)
           || p.startsWith(QLatin1String("content://"), Qt::CaseInsensitive);
}

// True for an own-player report that does not say which file plays, so that its path must not
// overwrite a known one.
bool MusicProvider::_isWeakInternalPlaybackMetadata(const MusicModel &incoming) const
{
    // Either sign will do: the platform named by the report itself or the package that v2 last
    // reported.
    if (!_isInternalPlaybackPackage(incoming.sourcePlatform().trimmed()) && !_isInternalPlaybackPackage(_v2PackageName))
        return false;
    const QString path = incoming.path().trimmed();
    if (path.isEmpty() || LocalTrackPathUtils::isSyntheticPlaybackPath(path))
        return true;
    return !_hasConcreteLocalPath(path);
}

// Decides whether the known track is kept when a v2 report describes it less exactly. The tests
// run from the strongest evidence to the weakest, and each alone suffices.
bool MusicProvider::_shouldPreserveLocalIdentity(const MusicModel &known, const MusicModel &incoming) const
{
    if (!_isHttpNowPlayingV2Active)
        return false;
    // The known track must be the one the user's pending selection named, and the report must fit
    // that selection by title, artist and duration.
    if (_pendingHttpV2LocalSelection && known.hasSamePlaybackIdentity(*_pendingHttpV2LocalSelection)
        && _matchesWeakLocalMetadata(*_pendingHttpV2LocalSelection, incoming))
        return true;
    if (_hasPreciseSplitIdentity(known) && _hasSameComparableTrackIdentity(known, incoming))
        return true;
    // Example: the known item is track 3 of a CUE sheet and the report has no track number, but
    // the same title and a duration within two seconds.
    if (_hasPreciseSplitIdentity(known) && _isWeakSplitMetadata(incoming) && _matchesTrackMetadata(known, incoming))
        return true;
    // For plain files: the known path is real, the report's is not, and the metadata agrees.
    return _hasConcreteLocalPath(known.path()) && _isWeakInternalPlaybackMetadata(incoming)
           && _matchesWeakLocalMetadata(known, incoming);
}

bool MusicProvider::_musicModelMatchesThirdPartyInfo(const MusicModel &model, const ThirdPartyMusicInfo &info)
{
    const QString a = model.displayTitle().trimmed();
    const QString b = trimmedText(info.title);
    // Two blank titles are no match, since nothing would then tie the record to the track.
    if (a.isEmpty() || b.isEmpty() || !sameIgnoringCase(a, b))
        return false;
    // A library track without an artist is compared under the unknown-artist word, so it fits a
    // record that names no artist but not one that names somebody.
    return _artistsMatchLoosely(artistOrUnknown(model.artist()).trimmed(), trimmedText(infoArtist(info)));
}

// Path and track number decide first; title and artist are asked only when the paths are missing
// or differ.
bool MusicProvider::_isSameAsCurrentLocalSong(const ThirdPartyMusicInfo &info) const
{
    if (!_currentMusic)
        return false;
    const qint64 a = info.trackId.value_or(0);
    const qint64 b = _currentMusic->trackId().value_or(0);
    const QString currentPath = _normalizeComparablePlaybackPath(_currentMusic->path());
    const QString infoPath = _normalizeComparablePlaybackPath(info.songPath);
    if (!currentPath.isEmpty() && currentPath == infoPath) {
        // Such a path already names one song, so track numbers are not consulted.
        if (_pathNamesStreamingSong(currentPath))
            return true;
        // With equal paths the answer is final: neither side has a track number, or both have the
        // same one. A number on one side only is a mismatch, and the title is not tried.
        return (a < 1 && b < 1) || (a > 0 && b > 0 && a == b);
    }
    // A track number on either side rules out the match by name, because here no common path backs
    // it.
    if (_isBlank(info.title) || !sameIgnoringCase(info.title->trimmed(), _currentMusic->displayTitle().trimmed())
        || a > 0 || b > 0)
        return false;
    const std::optional<QString> artist = infoArtist(info);
    if (_isBlank(artist))
        return true;
    return sameIgnoringCase(artist->trimmed(), artistOrUnknown(_currentMusic->artist()).trimmed());
}

// True when a progress report belongs to another song than the shown record and must not move its
// clock. Missing data on either side speaks for accepting the report.
bool MusicProvider::_shouldIgnoreProgressForDifferentSong(const std::optional<QString> &artist,
                                                          const std::optional<QString> &mediaId,
                                                          const std::optional<QString> &packageName,
                                                          const std::optional<QString> &title) const
{
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info)
        return false;
    const QString p = trimmedText(packageName).toLower();
    const std::optional<QString> actual = info->actualSource();
    // The actual source comes first here, unlike in _getMusicIdentifier, because it is compared
    // with the package that sent the progress.
    const QString s = trimmedText(actual ? actual : (info->metadataKeySource ? info->metadataKeySource : info->source))
                          .toLower();
    if (!p.isEmpty() && !s.isEmpty() && p != s)
        return true;
    const StreamingPlaybackRules *rules = nullptr;
    std::optional<QString> songId;
    for (const StreamingPlaybackRules *candidate : _streamingRules) {
        // The assignment inside the condition is intended: it keeps the id of the first service
        // that recognises the record. When none does, rules stays null and the report is accepted.
        if ((songId = candidate->progressSongId(*info))) {
            rules = candidate;
            break;
        }
    }
    if (!rules)
        return false;
    if (!p.isEmpty() && p != rules->appId())
        return false;
    const QString reportId = _normalizeIdentifierPart(mediaId);
    const QString recordId = _normalizeIdentifierPart(songId);
    // When both sides have an id it settles the matter, and differing titles or artists no longer
    // count.
    if (!reportId.isEmpty() && !recordId.isEmpty())
        return reportId != recordId;
    const QString reportTitle = _normalizeIdentifierPart(title);
    const QString recordTitle = _normalizeIdentifierPart(info->title);
    if (!reportTitle.isEmpty() && !recordTitle.isEmpty() && reportTitle != recordTitle)
        return true;
    const QString reportArtists = _normalizeArtistList(artist);
    const QString recordArtists = _normalizeArtistList(infoArtist(*info));
    if (reportArtists.isEmpty() || recordArtists.isEmpty())
        return false;
    // The lists are compared in sorted form, so "Ann/Bob" reported against "Bob & Ann" in the
    // record is still the same song.
    return reportArtists != recordArtists;
}

bool MusicProvider::_matchesCurrentThirdPartySong(const StreamingPlaybackRules *rules,
                                                  const std::optional<QString> &artist,
                                                  const std::optional<QString> &songId,
                                                  const QString &title) const
{
    const ThirdPartyMusicInfo *info = _thirdPartyMusicInfo.get();
    if (!info)
        return false;
    // A given song id has to be judged by the service that issued it, so missing rules or a record
    // of another service end the comparison.
    if (!_isBlank(songId)) {
        if (!rules || !rules->ownsRecord(*info))
            return false;
        const QString recordId = trimmedText(rules->songIdInPath(*info));
        // An id found in the record decides alone; only a record without one goes on to title and
        // artist.
        if (!recordId.isEmpty())
            return sameIgnoringCase(recordId, songId->trimmed());
    }
    const QString recordTitle = trimmedText(info->title);
    if (recordTitle.isEmpty() || !sameIgnoringCase(recordTitle, title.trimmed()))
        return false;
    const QString a = trimmedText(artist);
    const QString b = trimmedText(infoArtist(*info));
    // The credits are compared as written, not as lists: "Ann/Bob" does not match "Bob/Ann" here.
    return a.isEmpty() || b.isEmpty() || sameIgnoringCase(a, b);
}

bool MusicProvider::isCurrentSongMatch(const std::optional<QString> &artist, const QString &title) const
{
    // Without rules and song id the match rests on title and artist alone.
    return _isCurrentSongMatch(nullptr, artist, title, std::nullopt);
}

bool MusicProvider::isCurrentSong(const StreamingPlaybackRules &rules, const std::optional<QString> &artist,
                                  const QString &title, const std::optional<QString> &songId) const
{
    return _isCurrentSongMatch(&rules, artist, title, songId);
}

bool MusicProvider::_isCurrentSongMatch(const StreamingPlaybackRules *rules, const std::optional<QString> &artist,
                                        const QString &title, const std::optional<QString> &songId) const
{
    if (title.trimmed().isEmpty())
        return false;
    if (_matchesCurrentThirdPartySong(rules, artist, songId, title))
        return true;
    // A caller that named a song id gets no fallback to the library track, which could merely
    // share the title.
    if (!_isBlank(songId))
        return false;
    if (!_currentMusic || !sameIgnoringCase(_currentMusic->displayTitle().trimmed(), title.trimmed()))
        return false;
    if (_isBlank(artist))
        return true;
    // Here the caller did name an artist, so a library track without one matches only if that name
    // is the unknown-artist word.
    return sameIgnoringCase(artistOrUnknown(_currentMusic->artist()).trimmed(), artist->trimmed());
}

// Returns the first item whose comparable path and track number both fit, or -1; with duplicates
// in the list the lowest index wins.
int MusicProvider::_findPlaylistMusicIndexByPathAndTrack(const QList<MusicModel> &list, const QString &path,
                                                         std::optional<qint64> trackId)
{
    const LocalTrackPlaybackPath target = LocalTrackPathUtils::parseComparablePlaybackPath(path, trackId);
    if (target.path.isEmpty())
        return -1;
    const qint64 targetTrack = target.trackId.value_or(0);
    for (int i = 0; i < list.size(); ++i) {
        const MusicModel &item = list.at(i);
        // Spares the full parse for items that cannot match, which matters because this runs for
        // every item of the list.
        if (cannotHaveComparablePath(QStringView(item.path()).trimmed(), target.path))
            continue;
        const LocalTrackPlaybackPath own = splitPath(item);
        if (own.path != target.path)
            continue;
        const qint64 itemTrack = own.trackId.value_or(0);
        // A plain file matches on its path when neither side has a track number. A container item
        // does not, as it would stand for an arbitrary part of the file.
        if (!isSplitContainer(item) && targetTrack < 1 && itemTrack < 1)
            return i;
        // For "/m/disc.cue" with track 3, the items for tracks 1 and 2 share the path but fail
        // here, and the item for track 3 is returned.
        if (targetTrack > 0 && itemTrack > 0 && targetTrack == itemTrack)
            return i;
    }
    return -1;
}

int MusicProvider::_findPlaylistMusicIndexByLocalIdentity(const QList<MusicModel> &list) const
{
    if (!_currentMusic)
        return -1;
    const QString identity = _currentMusic->playbackIdentity();
    for (int i = 0; i < list.size(); ++i) {
        const MusicModel &item = list.at(i);
        // An identity begins with the music id, else the path, else the name: most items fail on that alone.
        QString base = item.musicId().value_or(QString());
        if (base.isEmpty())
            base = item.path();
        if (base.isEmpty())
            base = item.name();
        if (!identity.startsWith(base))
            continue;
        // The prefix test above only sorts out items cheaply; an item is accepted on its full
        // identity.
        if (item.playbackIdentity() == identity)
            return i;
    }
    return -1;
}

// The returned reference holds until a call with another list replaces the cache, so it must not
// be kept beyond that.
const MusicProvider::_PlaylistTexts &MusicProvider::_playlistTextsFor(const QList<MusicModel> &list) const
{
    // Holding the list keeps its data alive, so the same data pointer means the same items.
    if (_playlistTexts && _playlistTexts->list.constData() == list.constData()
        && _playlistTexts->list.size() == list.size())
        return *_playlistTexts;
    auto texts = std::make_shared<_PlaylistTexts>();
    // Copying a QList shares its data. A caller that later changes its own list detaches from this
    // copy and so arrives with another data pointer, which rebuilds the texts.
    texts->list = list;
    texts->paths.reserve(list.size());
    texts->titles.reserve(list.size());
    for (const MusicModel &item : list) {
        texts->paths.append(item.path());
        texts->titles.append(item.displayTitle());
    }
    _playlistTexts = std::move(texts);
    return *_playlistTexts;
}

// Admits records of the device's player that may stand for an item of a library list, and rejects
// app sources and outside inputs. A blank source or "local" passes.
bool MusicProvider::_canUseVlmInfoForPlaylistSelection(const ThirdPartyMusicInfo &record)
{
    if (trimmedText(record.metadataKeySource).toLower() != QLatin1String(ThirdPartyMusicInfo::kDevicePlayerAppId))
        return false;
    const QString source = trimmedText(record.source).toLower();
    static const QStringList kInputs = {QStringLiteral("dlna"), QStringLiteral("airplay"), QStringLiteral("cd"),
                                        QStringLiteral("bluetooth")};
    return !_isThirdPartyAppMetadataSource(source) && !kInputs.contains(source);
}

bool MusicProvider::_matchesWeakVlmInfo(const ThirdPartyMusicInfo &record, const MusicModel &current)
{
    const QString title = trimmedText(record.title);
    if (title.isEmpty() || !sameIgnoringCase(title, current.displayTitle().trimmed()))
        return false;
    const std::optional<QString> artist = infoArtist(record);
    if (_isBlank(artist))
        return true;
    // The record does name an artist at this point, so a library track without one has to match
    // under the unknown-artist word.
    return sameIgnoringCase(artist->trimmed(), artistOrUnknown(current.artist()).trimmed());
}

// Picks the description to trust, then the search that suits it. A captured split-track record
// goes before the reported one because it carries the track number.
int MusicProvider::findCurrentPlaylistMusicIndex(const QList<MusicModel> &list) const
{
    if (list.isEmpty())
        return -1;
    const bool ownPlayerOnV2 = _currentMusic && _isHttpNowPlayingV2Active && _isInternalPlaybackPackage(_v2PackageName);
    const ThirdPartyMusicInfo *record = _isHttpNowPlayingV2Active && _v2LocalPlaylistSelection
                                            ? _v2LocalPlaylistSelection.get()
                                            : _thirdPartyMusicInfo.get();
    // Without any record the library track itself is looked up, which needs the combined search.
    if (!record)
        return _currentMusic ? _findCurrentLocalTrackIndex(list, ownPlayerOnV2) : -1;
    if (ownPlayerOnV2) {
        // While the own player is on v2, the known path and track number are tried before the
        // record gets a say.
        const int index = _findPlaylistMusicIndexByPathAndTrack(list, _currentMusic->path(), _currentMusic->trackId());
        if (index >= 0)
            return index;
    }
    if (!_canUseVlmInfoForPlaylistSelection(*record))
        return -1;
    // A record with a path is judged by that path alone; if the list lacks it, the answer is -1
    // and not a guess by title.
    if (!_isBlank(record->songPath))
        return _findPlaylistMusicIndexByPathAndTrack(list, *record->songPath, record->trackId);
    // A record without a path may still confirm the current track by title and artist, and that
    // track's identity then finds the item.
    if (_currentMusic && _matchesWeakVlmInfo(*record, *_currentMusic))
        return _findPlaylistMusicIndexByLocalIdentity(list);
    return -1;
}

// The three searches for a library track without a reported record, in one walk over the list:
// by path and track number (own player on the snapshot road), by playback identity, and the
// unique metadata match. The earlier search wins, so only a path match ends the walk early.
int MusicProvider::_findCurrentLocalTrackIndex(const QList<MusicModel> &list, bool byPathFirst) const
{
    // The caller has checked that _currentMusic is set; this would otherwise dereference nothing.
    const MusicModel &current = *_currentMusic;
    const LocalTrackPlaybackPath target = byPathFirst ? splitPath(current) : LocalTrackPlaybackPath();
    const bool byPath = byPathFirst && !target.path.isEmpty();
    const qint64 targetTrack = target.trackId.value_or(0);
    const QString identity = current.playbackIdentity();
    // Metadata is consulted only when the own player reports over v2 and the current track has no
    // track number that could identify it better.
    const bool byMetadata = _isHttpNowPlayingV2Active && _isInternalPlaybackPackage(_v2PackageName)
                            && _isWeakSplitMetadata(current);
    const QString title = current.displayTitle();

    const _PlaylistTexts &texts = _playlistTextsFor(list);
    int identityIndex = -1;
    int metadataIndex = -1;
    int metadataMatches = 0;
    for (int i = 0; i < list.size(); ++i) {
        const MusicModel &item = list.at(i);
        const QString &path = texts.paths.at(i);
        if (byPath && !cannotHaveComparablePath(QStringView(path).trimmed(), target.path)) {
            const LocalTrackPlaybackPath own = LocalTrackPathUtils::parseComparablePlaybackPath(path, item.trackId());
            const qint64 itemTrack = own.trackId.value_or(0);
            // The same acceptance rule as in _findPlaylistMusicIndexByPathAndTrack; a change to
            // one has to be made in the other.
            if (own.path == target.path
                && ((!isSplitContainer(item) && targetTrack < 1 && itemTrack < 1)
                    || (targetTrack > 0 && itemTrack > 0 && targetTrack == itemTrack)))
                return i;
        }
        if (identityIndex < 0) {
            // An identity begins with the music id, else the path, else the name: most items fail on that alone.
            QString base = item.musicId().value_or(QString());
            if (base.isEmpty())
                base = path;
            if (base.isEmpty())
                base = item.name();
            if (identity.startsWith(base) && item.playbackIdentity() == identity) {
                identityIndex = i;
                // With a path search running, the hit is only remembered, since a later item may
                // still match by path. Without one, nothing outranks it and the walk ends.
                if (!byPath)
                    return i;
            }
        }
        // The title decides first, on the decoded copy.
        if (byMetadata && identityIndex < 0 && metadataMatches < 2
            && texts.titles.at(i).compare(title, Qt::CaseInsensitive) == 0 && _matchesTrackMetadata(item, current)) {
            // Counting stops at two, because a second match already makes the result ambiguous.
            ++metadataMatches;
            metadataIndex = i;
        }
    }
    if (identityIndex >= 0)
        return identityIndex;
    // If the same title and artist fit items 4 and 9, the answer is -1: marking either could mark
    // the wrong one.
    return metadataMatches == 1 ? metadataIndex : -1;
}

void MusicProvider::_captureV2LocalPlaylistSelection(const Json &message)
{
    // A selection captured from the own player loses its meaning once another package plays, so it
    // is dropped.
    if (!_isInternalPlaybackPackage(_v2PackageName)) {
        _v2LocalPlaylistSelection.reset();
        return;
    }
    const ThirdPartyMusicInfoPtr record =
        _normalizeVlmMetadataSource(std::make_shared<const ThirdPartyMusicInfo>(ThirdPartyMusicInfo::fromJson(message)));
    // An unsuitable message leaves an earlier selection in place.
    if (!record || !_canUseVlmInfoForPlaylistSelection(*record) || !_matchesNowPlayingV2Track(*record))
        return;
    const LocalTrackPlaybackPath split =
        LocalTrackPathUtils::parseComparablePlaybackPath(record->songPath.value_or(QString()), record->trackId);
    // Only a record that names a part of a container is worth keeping; this check also guarantees
    // the track number that the log below dereferences.
    if (split.path.isEmpty() || split.trackId.value_or(0) < 1)
        return;
    _v2LocalPlaylistSelection = record;
    LogUtils::d(QStringLiteral("[MusicProvider] HTTP now-playing v2补充分轨身份: path=") + record->songPath.value_or(QString())
                + QStringLiteral(", trackId=") + QString::number(*split.trackId));
    // The index in the song list can change with the new selection, so listeners have to ask
    // again.
    _notifyListeners();
}
