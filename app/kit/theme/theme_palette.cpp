/*
 * Builds the full set of colours and fonts for one theme. A widget's provider supplies the theme,
 * forTheme() derives the colours, and the result is a plain value that does not follow later theme
 * changes, so callers must fetch it again. Page background, card and accent come from
 * ThemeProvider; the rest are set here, mostly by whether the theme is white.
 */
#include "kit/theme/theme_palette.h"

#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

namespace {
QFont font(int pixelSize, QFont::Weight weight)
{
    // The application font is read on each call, so the family follows it and only size and weight
    // are fixed here.
    return pixelFont(QGuiApplication::font(), pixelSize, weight);
}
} // namespace

QFont ThemePalette::headlineFont() const { return font(20, QFont::Bold); }
QFont ThemePalette::titleFont() const { return font(16, QFont::DemiBold); }
QFont ThemePalette::bodyFont() const { return font(14, QFont::Normal); }
QFont ThemePalette::captionFont() const { return font(12, QFont::Normal); }
QFont ThemePalette::buttonFont() const { return font(15, QFont::DemiBold); }

ListRowStyle ThemePalette::listRowStyle() const
{
    ListRowStyle style;
    style.titleFont = font(15, QFont::Medium);
    style.subtitleFont = captionFont();
    style.title = primaryText;
    style.subtitle = secondaryText;
    style.hover = rowHover;
    style.pressed = rowPressed;
    // Selected and pressed rows share one tint, since rowPressed is also taken from surface.
    style.selected = surface;
    style.accent = accent;
    return style;
}

ThemePalette ThemePalette::forTheme(AppTheme theme)
{
    ThemePalette p;
    p.theme = theme;
    p.isWhite = theme == AppTheme::white;
    // Splits white from all the other themes, so dark and blue share each colour chosen by w
    // alone.
    const bool w = p.isWhite;
    p.pageBackground = ThemeProvider::pageBackgroundColorFor(theme);
    p.card = ThemeProvider::cardColorFor(theme);
    p.accent = ThemeProvider::accentColorFor(theme);
    // The values are 0xAARRGGBB. fromRgba() keeps the alpha byte, which the plain QColor(QRgb)
    // constructor would drop, turning the translucent tints below opaque.
    p.primaryText = QColor::fromRgba(w ? 0xFF000000 : 0xFFFFFFFF);
    // On white and the pale greys of the white theme, at least 4.5:1.
    p.secondaryText = QColor::fromRgba(w ? 0x9E000000 : 0xB3FFFFFF);
    p.iconSecondary = QColor::fromRgba(w ? 0x8A000000 : 0x8AFFFFFF);
    p.iconDisabled = QColor::fromRgba(w ? 0x61000000 : 0x62FFFFFF);
    p.divider = QColor::fromRgba(w ? 0x19000000 : 0x19FFFFFF);
    // Translucent tints that darken a white theme and lighten the others: 0x14 is 20/255, about 8%
    // black, and 0x26 is 38/255, about 15% white.
    p.surface = QColor::fromRgba(w ? 0x14000000 : 0x26FFFFFF);
    p.surfaceAlt = QColor::fromRgba(w ? 0x12000000 : 0x19FFFFFF);

    // Copies, so surface and surfaceAlt must be set before this point. Pressed is the stronger
    // tint: about 15% against 10% for hover on dark themes.
    p.rowHover = p.surfaceAlt;
    p.rowPressed = p.surface;
    p.destructive = QColor::fromRgba(0xFFFF5A5F);
    p.scrim = QColor::fromRgba(0x8A000000);
    // Opaque, so the text beneath never shows through a toast.
    p.toastBackground = QColor::fromRgba(0xFF1E1E1E);
    p.toastText = QColor(Qt::white);
    // Drawn on top of the accent: white in the white theme, a near-black blue in the others.
    p.onAccent = QColor::fromRgba(w ? 0xFFFFFFFF : 0xFF001B29);
    p.coverPlaceholder = QColor::fromRgba(0xFF424242);
    p.loadingIndicator = QColor::fromRgba(0xFF00BCD4);
    p.corviSwitchOn = QColor::fromRgba(0xFF2A73FF);
    p.handle = p.isWhite ? QColor::fromRgba(0x33000000) : QColor::fromRgba(0x4DFFFFFF);
    p.signalGood = QColor::fromRgba(w ? 0xFF2E9D4F : 0xFF4CD964);
    p.signalFair = QColor::fromRgba(w ? 0xFFC99700 : 0xFFFFCC00);
    p.signalPoor = QColor::fromRgba(w ? 0xFFE07000 : 0xFFFF9500);
    p.signalBad = QColor::fromRgba(w ? 0xFFE0352B : 0xFFFF453A);
    p.noteBullet = QColor::fromRgba(w ? 0xFF1C6E94 : 0xFF2E9DD1);
    p.badge = QColor::fromRgba(0xFFFF3B30);
    // The one choice made here that tells blue from the other non-white themes.
    p.outputAccent = QColor::fromRgba(w ? 0xFFF08A24 : theme == AppTheme::blue ? 0xFFFFA64D : 0xFFFF9F43);
    p.originLibrary = QColor::fromRgba(0xFF52C8FF);
    p.originAppleMusic = QColor::fromRgba(0xFFE04B6A);
    p.originNetease = QColor::fromRgba(0xFFC83A32);
    p.originKugou = QColor::fromRgba(0xFF2F7CE0);
    // A faint dark ring, 20% black, in the white theme; a strong light one, about 86% white,
    // elsewhere.
    p.originBadgeRing = QColor::fromRgba(w ? 0x33000000 : 0xDCFFFFFF);
    p.originBadgeMark = QColor(Qt::white);
    p.favoriteAccentNetease = QColor::fromRgba(0xFFE5484D);
    p.favoriteAccentAppleMusic = QColor::fromRgba(0xFFFB213E);
    p.favoriteAccentKugou = QColor::fromRgba(0xFFFFD2A6);
    p.favoriteAccentLibrary = QColor::fromRgba(0xFF4CB1FF);
    p.favoriteArtworkGround = QColor::fromRgba(0xFF2A2A2E);
    p.favoritePlaceholderIcon = QColor::fromRgba(0xFF8A8A90);
    // Black at 60%, and at 70% for the stronger veil, whatever the theme.
    p.favoriteVeil = QColor::fromRgba(0x99000000);
    p.favoriteVeilStrong = QColor::fromRgba(0xB3000000);
    p.favoriteSkeleton = QColor::fromRgba(w ? 0x14000000 : 0x1FFFFFFF);
    p.favoriteTabPill = QColor::fromRgba(w ? 0xFFE3F1FF : 0x33A8D8FF);
    p.favoriteTabText = QColor::fromRgba(w ? 0xFF1677FF : 0xFF7CC4FF);
    p.favoriteHeart = QColor::fromRgba(0xFFFF4D6A);
    p.favoriteKugouCoverTop = QColor::fromRgba(0xFF3669E8);
    p.favoriteKugouCoverBottom = QColor::fromRgba(0xFF172C5D);
    p.favoriteKugouCoverText = QColor::fromRgba(0xFFF7F2EB);
    p.favoriteSongListBackground = QColor(Qt::black);
    p.favoriteSongListText = QColor(Qt::white);
    p.favoriteSongListSubtext = QColor::fromRgba(0x99FFFFFF);
    p.candidateTag = QColor::fromRgba(0xFFDB9F6E);
    return p;
}

ThemeProvider *ThemePalette::providerOf(const QWidget *context)
{
    return AppScope::find<ThemeProvider>(context);
}

ThemePalette ThemePalette::of(const QWidget *context)
{
    const ThemeProvider *provider = providerOf(context);
    // Without a provider the dark theme is used, so a widget outside any scope still gets a
    // complete palette.
    return forTheme(provider ? provider->theme() : AppTheme::dark);
}
