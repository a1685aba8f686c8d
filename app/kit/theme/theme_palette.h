#pragma once

#include "providers/theme_provider.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

class QWidget;

// Paddings, fonts and colours of a painted list row.
struct ListRowStyle {
    int height = 64;
    int horizontalPadding = 16;
    int coverSize = 48;
    int coverRadius = 6;
    int spacing = 12;
    QFont titleFont;
    QFont subtitleFont;
    QColor title;
    QColor subtitle;
    QColor hover;
    QColor pressed;
    QColor selected;
    QColor accent;
};

// Every colour, font and measure the widgets paint with, for one theme.
// Base colours come from the theme; the tokens below them are derived.
struct ThemePalette {
    AppTheme theme = AppTheme::dark;
    bool isWhite = false;

    QColor pageBackground;   // full-bleed page colour
    QColor card;             // cards, sheets and dialogs
    QColor accent;           // confirmation buttons, switches that are on
    QColor primaryText;      // titles and body text
    QColor secondaryText;    // subtitles, notes
    QColor iconSecondary;    // icons beside text
    QColor iconDisabled;     // disabled icons and controls
    QColor divider;          // hairlines between rows
    QColor surface;          // raised fills on the page (switch track off, chips)
    QColor surfaceAlt;       // quieter fills (hover, inputs)

    QColor rowHover;         // a list row under the pointer
    QColor rowPressed;       // a list row being pressed
    QColor destructive;      // delete and sign-out actions
    QColor scrim;            // over the page while a dialog or sheet is open
    QColor toastBackground;  // the dark box of a toast
    QColor toastText;        // toast text, always white
    QColor onAccent;         // text on an accent button
    QColor coverPlaceholder; // the grey under cover pictures
    QColor loadingIndicator; // the audio-wave loading bars
    QColor corviSwitchOn;    // the network-player settings switch when on
    QColor handle;           // the drag handle of a bottom sheet
    QColor signalGood;       // traffic-light colours of a measured connection: good,
    QColor signalFair;       //   fair,
    QColor signalPoor;       //   poor,
    QColor signalBad;        //   bad (and failed checks)
    QColor noteBullet;       // the bullets of release notes
    QColor badge;            // the small red dot of a row with news
    QColor outputAccent;     // everything about a DAC's output port (the input side uses accent)
    QColor candidateTag;     // the amber chip and format tags beside a title
    QColor originLibrary;    // the origin badges on recently played covers: the player's library,
    QColor originAppleMusic; //   Apple Music,
    QColor originNetease;    //   NetEase,
    QColor originKugou;      //   Kugou,
    QColor originBadgeRing;  //   the hairline around a badge,
    QColor originBadgeMark;  //   and the mark inside it
    QColor favoriteAccentNetease;    // the favourites' marks and playing titles: NetEase,
    QColor favoriteAccentAppleMusic; //   Apple Music,
    QColor favoriteAccentKugou;      //   Kugou,
    QColor favoriteAccentLibrary;    //   the player's library and its history
    QColor favoriteArtworkGround;    // the dark square under a favourite's artwork
    QColor favoritePlaceholderIcon;  // the mid grey of an artwork placeholder
    QColor favoriteVeil;             // over the artwork of an entry being prepared or playing
    QColor favoriteVeilStrong;       //   and under the streaming services' own playing marks
    QColor favoriteSkeleton;         // the faint fill of placeholder shapes and failure boxes
    QColor favoriteTabPill;          // the light blue pill of the selected source tab
    QColor favoriteTabText;          //   and its blue text
    QColor favoriteHeart;            // the header's pink-red heart
    QColor favoriteKugouCoverTop;    // the cover drawn for a Kugou playlist: gradient start,
    QColor favoriteKugouCoverBottom; //   gradient end,
    QColor favoriteKugouCoverText;   //   and its title
    QColor favoriteSongListBackground; // the dark song-list design: the page,
    QColor favoriteSongListText;       //   its titles
    QColor favoriteSongListSubtext;    //   and its subtitles

    int pagePadding = 16;
    int cardRadius = 16;
    int sheetRadius = 20;
    int dialogRadius = 20;
    int buttonHeight = 44;
    int maxSheetWidth = 560;

    QFont titleFont() const;
    QFont headlineFont() const;
    QFont bodyFont() const;
    QFont captionFont() const;
    QFont buttonFont() const;
    ListRowStyle listRowStyle() const;

    static ThemePalette forTheme(AppTheme theme);
    // The palette of the theme published above the widget; dark when none is.
    static ThemePalette of(const QWidget *context);
    // The theme provider published above the widget, or null.
    static ThemeProvider *providerOf(const QWidget *context);
};
