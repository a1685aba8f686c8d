#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_style.h"
#include "kit/widgets/common/card_delegate.h"
#include "kit/widgets/common/card_painter.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <utility>

class QObject;

// The cards of the module rows: artwork (or the seed gradient), badge, veil, title and subtitle.
struct AppleMusicCards {
    // "单曲", "专辑", "歌单", "艺人" by type when the item has no label of its own.
    static QString resolveBadgeText(const AppleMusicItem &item);
    // The fallback gradient of a card without artwork: the same seed always gives the same pair.
    static std::pair<QColor, QColor> gradientColorsBySeed(const QString &seed, const AppleMusicStyle &style);
    static QString seedOf(const AppleMusicItem &item);
    // The delegate of a row of cards of this size, painting an AppleMusicCardModel's rows.
    static CardDelegate *makeDelegate(int cardWidth, int cardHeight, bool circular, QObject *parent = nullptr);

    static constexpr int kGap = 12;
    static constexpr int kTextBlock = 64;
};
