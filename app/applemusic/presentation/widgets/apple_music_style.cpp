/*
 * Supplies the colours, font and widget settings that the Apple Music pages share. forTheme builds
 * the whole token set, and dark() keeps one copy of it for callers that read colours while
 * building or painting. The remaining functions are stateless helpers that configure a list or a
 * scroll bar, or answer which way a widget reads.
 */
#include "applemusic/presentation/widgets/apple_music_style.h"

#include "kit/theme/pixel_font.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

// The parameter is unnamed because the theme is not consulted: each value yields the same colours.
AppleMusicStyle AppleMusicStyle::forTheme(AppTheme)
{
    AppleMusicStyle s;
    s.background = QColor(0, 0, 0);
    s.accent = QColor(250, 45, 72);
    // The accent's own red, green and blue at alpha 46 of 255, about 18 %; change the two
    // together.
    s.accentPill = QColor(250, 45, 72, 46);
    s.primaryText = QColor(255, 255, 255);
    s.secondaryText = QColor(142, 142, 147);
    s.errorText = QColor(255, 255, 255, 194);
    s.stateText = QColor(255, 255, 255, 179);
    s.disabledText = QColor(255, 255, 255, 90);
    s.badgeBackground = QColor(0, 0, 0, 140);
    s.badgeText = QColor(255, 255, 255);
    s.veil = QColor(0, 0, 0, 102);
    s.veilMark = QColor(255, 255, 255);
    s.fallbackNote = QColor(255, 255, 255, 217);
    s.cardHover = QColor(255, 255, 255, 26);
    s.focusRing = QColor(250, 45, 72, 200);
    s.arrowButton = QColor(40, 40, 44, 230);
    s.arrowButtonText = QColor(255, 255, 255);
    s.fallbackGradients = {{{QColor(255, 106, 136), QColor(255, 153, 172)},
                            {QColor(255, 160, 0), QColor(255, 45, 85)},
                            {QColor(0, 89, 255), QColor(34, 211, 238)},
                            {QColor(35, 166, 213), QColor(35, 213, 171)}}};
    // From here on colours are written as 0xAARRGGBB. fromRgba keeps the alpha byte, which the
    // plain QColor(QRgb) constructor ignores; playingOverlay and rowBackground depend on it.
    s.detailAccent = QColor::fromRgba(0xFFFB213E);
    s.detailSecondaryText = QColor::fromRgba(0xFF8D8E91);
    s.detailAlbumBase = QColor::fromRgba(0xFF2F3135);
    s.detailAlbumBottom = QColor::fromRgba(0xFF050506);
    s.detailArtistBase = QColor::fromRgba(0xFF0A4752);
    s.detailArtistBottom = QColor::fromRgba(0xFF050506);
    s.detailAlbumSpinner = QColor::fromRgba(0xFFFF2D55);
    s.snackSuccess = QColor::fromRgba(0xFF1F7A45);
    s.snackFailure = QColor::fromRgba(0xFFB3261E);
    s.playingOverlay = QColor::fromRgba(0xB2000000);
    s.rowBackground = QColor::fromRgba(0x12FFFFFF);
    s.rowTile = QColor::fromRgba(0xFF2D3238);
    s.fallbackCoverTop = QColor::fromRgba(0xFF24262A);
    s.fallbackCoverBottom = QColor::fromRgba(0xFF0D0E10);
    return s;
}

const AppleMusicStyle &AppleMusicStyle::dark()
{
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const AppleMusicStyle s = forTheme(AppTheme::dark);
    return s;
}

QFont AppleMusicStyle::font(int pixels, QFont::Weight weight)
{
    return pixelFont(QFont(), pixels, weight);
}

void AppleMusicStyle::setUpInlaidList(QListView *list)
{
    // The view measures one item and applies its size to all, so a delegate must not return
    // differing sizes.
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Delivers mouse moves with no button pressed, which hover tracking needs.
    list->setMouseTracking(true);
    list->setAttribute(Qt::WA_Hover);
    list->viewport()->setAttribute(Qt::WA_Hover);
    // Lets the page behind show through between the items.
    list->viewport()->setAutoFillBackground(false);
}

QString AppleMusicStyle::scrollBarSheet()
{
    // The handle's colour is also alpha first: 0x40 is 64 of 255, a quarter opaque. A radius of 3
    // on a 6 px width rounds its ends fully, and the minimum height keeps it large enough to grab
    // in long pages.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: #40FFFFFF; border-radius: 3px; min-height: 32px; }"
                          "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page { background: none; height: 0; }");
}

void AppleMusicStyle::setUpScrollBar(QAbstractScrollArea *area)
{
    area->verticalScrollBar()->setStyleSheet(scrollBarSheet());
}

bool AppleMusicStyle::readsRightToLeft(const QWidget *widget)
{
    // Either one is enough: a widget set left to right still counts as right to left when the
    // application is.
    return widget->layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
}
