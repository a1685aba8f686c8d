/*
 * Reads, removes and writes the track number that a library path can carry, either as a "#track3"
 * style suffix or as a "||3" play-all part. The two build methods produce command paths, while
 * parseComparablePlaybackPath() reduces the different spellings to one lower-case path and number.
 * Most methods first pass external paths through untouched, since a stream address may end in
 * something that only looks like a suffix. Apart from the regular expressions, compiled once, no
 * state is kept.
 */
#include "core/utils/local_track_path_utils.h"

#include <QRegularExpression>

const char *const LocalTrackPathUtils::_trackSuffixPattern = "(?:#|%23)(?:track=?)?(\\d+)$";
// Wider than the command pattern by the encoded equals sign: "%23track%3D3" matches here but not
// there. Both are anchored at the end, so "Hit #1.flac" carries no track number.
const char *const LocalTrackPathUtils::_comparableTrackSuffixPattern = "(?:#|%23)(?:track(?:=|%3D)?)?(\\d+)$";

namespace {

const QRegularExpression &commandSuffix()
{
    static const QRegularExpression re(QString::fromLatin1(LocalTrackPathUtils::_trackSuffixPattern),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &comparableSuffix()
{
    static const QRegularExpression re(QString::fromLatin1(LocalTrackPathUtils::_comparableTrackSuffixPattern),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

std::optional<qint64> parsePositive(const QString &digits)
{
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

// Treats an id below 1 as not given, so a caller's 0 falls back to the number in the path.
std::optional<qint64> given(std::optional<qint64> trackId)
{
    return trackId && *trackId >= 1 ? trackId : std::nullopt;
}

// The "||<n>" play-all part, when it stands after the first character and names a track of at least 1.
bool splitPlayAll(const QString &trimmed, QString *base, qint64 *number)
{
    const qsizetype at = trimmed.lastIndexOf(QLatin1String("||"));
    // Position 0 is refused as well as "not found", because nothing would be left as the path.
    if (at <= 0)
        return false;
    bool ok = false;
    const qint64 n = trimmed.mid(at + 2).trimmed().toLongLong(&ok);
    if (!ok || n < 1)
        return false;
    *base = trimmed.left(at).trimmed();
    *number = n;
    return true;
}

} // namespace

bool LocalTrackPathUtils::isSyntheticPlaybackPath(const QString &path)
{
    const QString p = path.trimmed().toLower();
    return !p.isEmpty()
           && (p.startsWith(QLatin1String("external_")) || p.startsWith(QLatin1String("com.velmora.vlmplayer|"))
               || p.startsWith(QLatin1String("com.velmora.vlmcd|")));
}

bool LocalTrackPathUtils::_isExternalPath(const QString &trimmedPath)
{
    const QString p = trimmedPath.toLower();
    if (isSyntheticPlaybackPath(p))
        return true;
    for (const char *prefix : {"http://", "https://", "content://", "airplay_", "airplay://"})
        if (p.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

std::optional<qint64> LocalTrackPathUtils::extractTrackId(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || _isExternalPath(p))
        return std::nullopt;
    const auto m = commandSuffix().match(p);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    // Zero passes here, unlike in parsePositive(): "a.cue#track0" gives 0. A number too large for
    // qint64 gives nothing.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> LocalTrackPathUtils::resolveTrackId(const QString &path, std::optional<qint64> trackId)
{
    if (given(trackId))
        return trackId;
    return extractTrackId(path);
}

QString LocalTrackPathUtils::stripTrackSuffix(const QString &path)
{
    QString p = path.trimmed();
    if (p.isEmpty() || _isExternalPath(p))
        return p;
    const auto m = commandSuffix().match(p);
    if (m.hasMatch())
        p.truncate(m.capturedStart(0));
    return p;
}

// Only CUE and ISO paths keep a number: "/m/Disc.CUE#3" becomes "/m/Disc.CUE#track3", while
// "/m/a.flac#3" becomes "/m/a.flac". A valid trackId replaces the number in the path, but a path
// already ending in "||3" is returned as it is, whatever the id.
QString LocalTrackPathUtils::buildLegacyCompatiblePlaybackPath(const QString &path, std::optional<qint64> trackId)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return QString();
    if (_isExternalPath(p))
        return p;
    const auto n = parseComparablePlaybackPath(p, trackId).trackId;
    static const QRegularExpression playAll(QStringLiteral("\\|\\|\\d+$"));
    if (playAll.match(p).hasMatch())
        return p;
    const QString base = stripTrackSuffix(p);
    const QString lower = base.toLower();
    if ((lower.endsWith(QLatin1String(".cue")) || lower.endsWith(QLatin1String(".iso"))) && n)
        return base + QLatin1String("#track") + QString::number(*n);
    return base;
}

QString LocalTrackPathUtils::buildPlayMusicAllPath(const QString &path, std::optional<qint64> trackId)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        return QString();
    std::optional<qint64> kept;
    QString base;
    qint64 number = 0;
    if (splitPlayAll(p, &base, &number)) {
        kept = number;
        p = base;
    }
    // Precedence is the caller's id, then the old "||" number, then the suffix.
    // "/m/a.cue#track2||7" gives "/m/a.cue||7", or "/m/a.cue||4" when trackId is 4.
    std::optional<qint64> n = given(trackId);
    if (!n)
        n = kept;
    if (!n)
        n = extractTrackId(p);
    const QString stripped = stripTrackSuffix(p);
    // The range is tested again because extractTrackId() can give 0, which must not be written as
    // a start position.
    if (!stripped.isEmpty() && n && *n >= 1)
        return stripped + QLatin1String("||") + QString::number(*n);
    return stripped;
}

// Both "/M/Disc.cue%23Track%3D3" and "/m/disc.cue||3" give "/m/disc.cue" with track 3. External
// paths are only trimmed and lower-cased, and take their number from trackId alone.
LocalTrackPlaybackPath LocalTrackPathUtils::parseComparablePlaybackPath(const QString &path, std::optional<qint64> trackId)
{
    QString p = path.trimmed();
    if (p.isEmpty() || _isExternalPath(p))
        return {p.toLower(), given(trackId)};
    std::optional<qint64> n;
    QString base;
    qint64 number = 0;
    if (splitPlayAll(p, &base, &number)) {
        n = number;
        p = base;
    }
    if (!n) {
        const auto m = comparableSuffix().match(p);
        if (m.hasMatch()) {
            // The suffix is cut only when its number is usable; "#track0" stays part of the path.
            if (const auto found = parsePositive(m.captured(1))) {
                n = found;
                p = p.left(m.capturedStart(0)).trimmed();
            }
        }
    }
    if (given(trackId))
        n = trackId;
    return {p.toLower(), n};
}
