#pragma once

#include "providers/theme_provider.h"

#include <QtGui/QColor>

#include <array>
#include <span>

// The fixed colours of the Kugou pages as ARGB values: the same dark palette in every app theme.
// Records carry cover colours as ARGB integers, so the values are kept in that form too.
namespace KugouColors {
inline constexpr quint32 background = 0xFF0B0B0D;
inline constexpr quint32 gold = 0xFFFFD2A6;
inline constexpr quint32 goldLight = 0xFFFFE3C2;  // the light end of the gold fills
inline constexpr quint32 goldDeep = 0xFFD9A877;   // the deep end of the word mark's tile
inline constexpr quint32 onGold = 0xFF1A120C;     // marks drawn on gold
inline constexpr quint32 grey = 0xFF8C8D92;
inline constexpr quint32 placeholder = 0xFF1C1C1F;
inline constexpr quint32 labelColor = 0xFFF7F2EB;
inline constexpr quint32 scrim = 0xB2000000;
inline constexpr quint32 notice = 0x33FF6B5A;
inline constexpr quint32 noticeText = 0xFFFFB4A8;
inline constexpr quint32 hotCard = 0xFF241A15;
inline constexpr quint32 hotSubtitle = 0xFF8D8178;
inline constexpr quint32 hotDate = 0xFFA9784F;
inline constexpr quint32 selectedCard = 0xFF161616;
inline constexpr quint32 selectedFallback = 0xFF242528;
inline constexpr quint32 selectedTitle = 0xFFF2F2F2;
inline constexpr quint32 badgeText = 0xFF2C211B;
inline constexpr quint32 paletteDark = 0xFF050505;
// The backdrop without a palette, and the generated cover's default gradient.
inline constexpr quint32 fallbackTop = 0xFF4B3A42;
inline constexpr quint32 fallbackMiddle = 0xFF21191C;
inline constexpr quint32 fallbackLow = 0xFF0A0909;
// The playlist showcase's card gradient.
inline constexpr quint32 showcaseStart = 0xFF231B19;
inline constexpr quint32 showcaseMiddle = 0xFF000101;
inline constexpr quint32 showcaseEnd = 0xFF21213E;
// The Mine tab's warm wash.
inline constexpr quint32 mineWashTop = 0xFF3A2A20;
inline constexpr quint32 mineWashMiddle = 0xFF16110E;
// The warm tint over the top of the common backdrop (35 %).
inline constexpr quint32 topTint = 0x595A3A26;
// The singer's default avatar: the disc and the mark on it.
inline constexpr quint32 avatarDisc = 0xFF4A4F57;
inline constexpr quint32 avatarMark = 0xFF222222;
// The sign-in page's boxes.
inline constexpr quint32 signInAccent = 0xFFFF8A1F;
inline constexpr quint32 signInDisabled = 0xFFB8B8B8;
inline constexpr quint32 signInFieldText = 0xFF1F1F1F;
inline constexpr quint32 signInFieldHint = 0xFF9A9A9A;
} // namespace KugouColors

// One of those values as a colour.
inline QColor argb(quint32 v) { return QColor::fromRgba(v); }

// A card's colour triple and a track's or category's gradient.
struct KugouCardPalette {
    quint32 start;
    quint32 end;
    quint32 text;
};
struct KugouGradientPair {
    quint32 start;
    quint32 end;
};

// The Kugou section of the app's theme: the tokens above as colours and the palette tables the
// home state hands out to its items (each section starts at its own offset in the card table).
struct KugouStyle {
    QColor background;
    QColor gold;
    QColor goldLight;
    QColor grey;
    QColor placeholder;
    QColor label;
    QColor scrim;
    QColor notice;
    QColor noticeText;
    std::span<const KugouCardPalette> collectionPalettes;
    std::span<const KugouGradientPair> trackPalettes;
    std::span<const KugouGradientPair> categoryGradients;

    static const KugouStyle &forTheme(AppTheme theme);
    // The tokens are the same in every theme.
    static const KugouStyle &current() { return forTheme(AppTheme::dark); }
    static QColor color(quint32 argb) { return QColor::fromRgba(argb); }
};
