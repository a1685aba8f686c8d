/*
 * Decides by text comparison whether a row is the track being played, and holds two small rules
 * for tints and cover size. The player's state is first copied into a CurrentTrack, so the
 * matching itself needs no provider.
 */
#include "applemusic/presentation/widgets/apple_music_detail_rules.h"

#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "providers/music_provider.h"

namespace AppleMusicDetailRules {

QString _normalizeText(const std::optional<QString> &text) { return text ? text->trimmed().toLower() : QString(); }

bool _artistMatches(const QString &currentArtist, const QString &rowArtist)
{
    const QString current = _normalizeText(currentArtist);
    const QString row = _normalizeText(rowArtist);
    // An unknown artist does not rule a row out; the title then decides alone.
    if (current.isEmpty() || row.isEmpty())
        return true;
    // Containment lets "A" match "A feat. B", whichever side is longer.
    return current == row || current.contains(row) || row.contains(current);
}

CurrentTrack CurrentTrack::of(const MusicProvider &provider)
{
    CurrentTrack current;
    current.isPlaying = provider.isPlaying();
    if (const std::optional<MusicModel> &music = provider.currentMusic()) {
        current.hasLibraryTrack = true;
        current.libraryTitle = music->displayTitle();
        current.libraryArtist = music->artist();
    }
    if (const ThirdPartyMusicInfoPtr &info = provider.thirdPartyMusicInfo()) {
        current.hasStreamTrack = true;
        current.streamTitle = info->title;
        current.streamArtist = info->artist;
        current.streamAlbumArtist = info->albumArtist;
    }
    return current;
}

bool _isTrackPlaying(const CurrentTrack &current, const QString &rowArtist, const QString &rowTitle)
{
    if (!current.isPlaying)
        return false;
    const QString title = _normalizeText(rowTitle);
    if (title.isEmpty())
        return false;
    // A library track takes precedence: its result is final, and stream data is not consulted even
    // on a mismatch.
    if (current.hasLibraryTrack) {
        QString artist = current.libraryArtist.value_or(QString());
        if (artist.isEmpty())
            artist = QStringLiteral("未知艺术家");
        return _normalizeText(current.libraryTitle) == title && _artistMatches(artist, rowArtist);
    }
    if (current.hasStreamTrack) {
        QString artist = current.streamArtist.value_or(QString());
        // If the album artist is missing too, any row artist matches.
        if (artist.isEmpty())
            artist = current.streamAlbumArtist.value_or(QString());
        return _normalizeText(current.streamTitle) == title && _artistMatches(artist, rowArtist);
    }
    return false;
}

bool _isSameGradientColors(const QList<QColor> &a, const QList<QColor> &b)
{
    if (&a == &b)
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compares the colours as 8-bit channels, so an HSV and an RGB colour with equal values
        // count as the same.
        if (a[i].rgba() != b[i].rgba())
            return false;
    }
    return true;
}

// 200 gives 164, 400 is capped at 260, and 20 gives 0.
int coverSide(int width) { return qBound(0, width - 36, 260); }

} // namespace AppleMusicDetailRules
