#pragma once

#include <QtGui/QFont>

#include "providers/theme_provider.h"

#include <QtGui/QColor>

#include <array>
#include <utility>

// The fixed look of the Apple Music pages: they are black in every theme, so these tokens are
// the same for the three themes; the shell's chrome around them follows the theme.
class QAbstractScrollArea;
class QListView;
class QWidget;

struct AppleMusicStyle {
    QColor background;      // the page, full-bleed
    QColor accent;          // the selected tab, the retry text
    QColor accentPill;      // the translucent pill under the selected tab
    QColor primaryText;     // titles
    QColor secondaryText;   // subtitles, unselected tabs, the chevron
    QColor errorText;       // a row's error (white at 76 %)
    QColor stateText;       // a row's empty note (white at 70 %)
    QColor disabledText;    // a retry button without an action
    QColor badgeBackground; // the type badge's label
    QColor badgeText;
    QColor veil;            // over the artwork while the player prepares or plays the song
    QColor veilMark;        // the spinner and equaliser on the veil
    QColor fallbackNote;    // the note over a fallback gradient (white at 85 %)
    QColor cardHover;       // behind a card under the pointer or with the focus
    QColor focusRing;
    QColor arrowButton;     // the row's scroll arrows
    QColor arrowButtonText;
    // The four colour pairs of a card without artwork, picked by a hash of its id.
    std::array<std::pair<QColor, QColor>, 4> fallbackGradients;

    // The detail pages (album, playlist, artist): their default tints, the accent of the playing
    // row and play-all button, the outcome snack bars and the veil over a playing row's cover.
    QColor detailAccent;
    QColor detailSecondaryText;
    QColor detailAlbumBase;
    QColor detailAlbumBottom;
    QColor detailArtistBase;
    QColor detailArtistBottom;
    QColor detailAlbumSpinner;
    QColor snackSuccess;
    QColor snackFailure;
    QColor playingOverlay;
    QColor rowBackground;   // the cover rows' card (white at 7 %)
    QColor rowTile;         // a cover row's tile without artwork
    QColor fallbackCoverTop; // the header cover without artwork, a diagonal gradient
    QColor fallbackCoverBottom;

    static AppleMusicStyle forTheme(AppTheme theme);
    // The dark page's colours, which every Apple Music page stands on.
    static const AppleMusicStyle &dark();
    // The application's font at a pixel size and weight.
    static QFont font(int pixels, QFont::Weight weight = QFont::Normal);
    // A list of cards or rows laid into the page that scrolls it: no frame and no scroll bar,
    // nothing selected or edited, items of one size, hover followed, the viewport unfilled.
    static void setUpInlaidList(QListView *list);
    // The pages' vertical scroll bar: a thin translucent handle on no groove, without arrows.
    static QString scrollBarSheet();
    // Gives the area's vertical bar that look (the bar alone: what the area holds keeps its paint).
    static void setUpScrollBar(QAbstractScrollArea *area);
    // A widget reads right to left when its own layout or the application's does.
    static bool readsRightToLeft(const QWidget *widget);
};
