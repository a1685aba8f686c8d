/*
 * Turns what is known about a song into the records that open its artist and its album.
 * artistItemFor rests on the name alone and makes an id from it, while albumItemFor reads both id
 * and title out of the web address. Both address readers go through encodedSegments and look for
 * the first "album" segment, so they agree on which part of the path counts. The functions keep no
 * state, and a record that cannot be identified comes back as nullopt.
 */
#include "applemusic/presentation/widgets/apple_music_song_links.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace {

// The path segments of an address, still percent-encoded; none when it does not parse.
std::optional<QStringList> encodedSegments(const QString &address)
{
    // Strict parsing refuses a malformed address instead of repairing it; a blank one is invalid
    // too, so both give nullopt.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Splitting before decoding keeps an escaped slash inside its segment: "a%2Fb" stays one
    // piece. The query is not part of the path, so "?i=5" cannot be taken for a segment.
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    // The leading "/" of an absolute path gives one empty segment first.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    return segments;
}

} // namespace

namespace AppleMusicSongLinks {

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Compared by range because QChar::isDigit would also accept the digits of other scripts.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString syntheticArtistId(const QString &artistName, const QString &songId)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    // For example "  Blue   Train " with song id "42" gives "artist_blue_train_42".
    QString name = artistName.trimmed().toLower();
    name.replace(kBlanks, QStringLiteral("_"));
    return QStringLiteral("artist_") + name + u'_' + songId;
}

std::optional<AppleMusicItem> artistItemFor(const QString &artistName, const QString &songId, const QString &artworkUrl, const QString &url)
{
    const QString name = artistName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    AppleMusicItem item;
    item.id = syntheticArtistId(name, songId);
    item.type = QStringLiteral("artists");
    item.title = name;
    item.subtitle = QStringLiteral("艺人");
    item.artworkUrl = artworkUrl;
    item.url = url;
    item.typeLabel = QStringLiteral("艺人");
    return item;
}

QString _extractAlbumIdFromDeeplink(const QString &address)
{
    const std::optional<QStringList> segments = encodedSegments(address);
    if (!segments)
        return QString();
    const qsizetype album = segments->indexOf(QStringLiteral("album"));
    if (album < 0)
        return QString();
    // Walks back from the end, so in "/us/album/1989/123" the number 123 wins over the all-digit
    // title 1989.
    for (qsizetype i = segments->size() - 1; i > album; --i) {
        const QString candidate = segments->at(i).trimmed();
        if (allDigits(candidate))
            return candidate;
    }
    return QString();
}

QString _extractAlbumTitleFromDeeplink(const QString &address, const QString &fallback)
{
    const std::optional<QStringList> segments = encodedSegments(address);
    if (segments) {
        const qsizetype album = segments->indexOf(QStringLiteral("album"));
        if (album >= 0 && album + 1 < segments->size()) {
            QString title = QUrl::fromPercentEncoding(segments->at(album + 1).toUtf8());
            // Replaced after decoding, so an escaped "%2D" becomes a blank as well. A segment of
            // hyphens only trims to nothing and falls through to the fallback.
            title.replace(u'-', u' ');
            title = title.trimmed();
            if (!title.isEmpty())
                return title;
        }
    }
    const QString kept = fallback.trimmed();
    return kept.isEmpty() ? QStringLiteral("专辑") : kept;
}

std::optional<AppleMusicItem> albumItemFor(const QString &address, const QString &titleFallback, const QString &subtitle, const QString &artworkUrl)
{
    // The id alone decides whether there is a record; a missing title only leads to the fallback.
    const QString id = _extractAlbumIdFromDeeplink(address);
    if (id.isEmpty())
        return std::nullopt;
    AppleMusicItem item;
    item.id = id;
    item.type = QStringLiteral("albums");
    item.title = _extractAlbumTitleFromDeeplink(address, titleFallback);
    item.subtitle = subtitle.trimmed();
    item.artworkUrl = artworkUrl;
    item.url = address;
    item.typeLabel = QStringLiteral("专辑");
    return item;
}

} // namespace AppleMusicSongLinks
