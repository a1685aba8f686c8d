#pragma once

#include "providers/theme_provider.h"

#include <QtGui/QColor>

// The fixed look of the cloud-music pages: black in every theme, so these tokens are the same
// for the three themes; the shell's chrome around them follows the theme.
struct NetEaseStyle {
    QColor background;     // the page, full-bleed
    QColor accent;         // the selected tab, the preparing ring, placeholder icons
    QColor playing;        // a playing song's title and its bars
    QColor gold;           // the HiFi and Dolby tabs
    QColor grey;           // unselected tabs, subtitles
    QColor sheet;          // the action sheet and the playlist picker
    QColor scrim;          // over a cover that shows a mark
    QColor primaryText;
    QColor card;           // a heart-song card, an official chart card
    QColor cardHover;
    QColor placeholder;    // a cover box while nothing shows
    QColor rankPlaceholder;
    QColor errorText;      // a tab's error line (a light red)
    QColor divider;        // sheet dividers (white at 8 %)
    QColor handle;         // the sheet's drag handle (white at 20 %)
    QColor tabPill;        // under the selected tab
    QColor border;         // the global charts' tile border (white at 10 %)
    QColor quickIcon;      // a quick card's stand-in icon
    QColor backIcon;

    static const NetEaseStyle &forTheme(AppTheme theme);
    // The tokens are the same in every theme.
    static const NetEaseStyle &current() { return forTheme(AppTheme::dark); }
};
