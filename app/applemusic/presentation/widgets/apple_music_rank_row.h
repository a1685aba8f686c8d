#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>

// The chart's 70 px row: rank, cover, title over artist, more.
struct AppleMusicRankRow {
    static constexpr int kRowHeight = 70;
    static QRect moreRect(const QRect &row, bool rtl);
    // Ranks 1 to 3 in red, later ones in grey.
    static QColor rankColor(int rank);
    // The cover's stand-in: the first character of the trimmed title, or "♪".
    static QString coverLetter(const QString &title);
};
