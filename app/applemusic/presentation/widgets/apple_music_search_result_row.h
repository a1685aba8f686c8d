#pragma once

#include "applemusic/data/models/apple_music_item.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>

// The 54 px result row of a search: cover (a circle for an artist, a hued tile without artwork),
// title, type label and subtitle, and the more button for a song or a chevron for anything else.
struct AppleMusicSearchResultRow {
    static constexpr int kRowHeight = 54;
    static constexpr int kRowGap = 10;
    static QRect moreRect(const QRect &row, bool rtl);

    static bool isArtist(const AppleMusicItem &item);
    static bool isSong(const AppleMusicItem &item);
    // By the lower-cased type; "内容" for any type not listed.
    static QString typeLabelFor(const QString &type);
    // The type label, then " · " and the trimmed subtitle unless an artist or a blank subtitle.
    static QString subtitleLine(const AppleMusicItem &item);
    // The trimmed title, "音" when empty, else at most its first two characters.
    static QString fallbackCoverText(const QString &title);
    // A stable hue (0..359) from the id.
    static int fallbackHue(const QString &id);
    static QColor fallbackColour(const QString &id);
};
