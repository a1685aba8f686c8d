#pragma once

#include <QtGui/QColor>

// The colours of the player pages (now playing, lyrics), which sit on the artwork gradient in
// every theme: the accent of their controls, their text shades and the lyric highlight band.
struct PlayerPalette {
    QColor accent = QColor::fromRgba(0xFF52C8FF);              // karaoke mode, busy marks
    QColor highlightedText = QColor(Qt::white);                 // the current lyric line
    QColor emptyText = QColor::fromRgba(0x90A0AFBF);            // loading and empty-list texts
    QColor normalLineText = QColor(255, 255, 255, 133);         // lyric lines that are not current
    QColor metadataText = QColor::fromRgba(0xFF8B97A5);         // lyricist and composer lines
    QColor bandEdge = QColor::fromRgba(0x00EAF2FF);             // the highlight band, at its ends
    QColor bandCentre = QColor::fromRgba(0x26EAF2FF);           //   and in its middle
    QColor buttonHover = QColor(255, 255, 255, 26);             // an icon button under the pointer
    QColor buttonPressed = QColor(255, 255, 255, 51);           // an icon button being pressed
    QColor seekButton = QColor(Qt::white);                      // the round seek button of a preview
    QColor seekIcon = QColor::fromRgba(0xFF1B1F24);             //   and its arrow

    // The set for secondary texts outside the player palette (white70 shades).
    static PlayerPalette plain()
    {
        PlayerPalette p;
        p.emptyText = QColor(255, 255, 255, int(255 * 0.7 * 0.72));
        p.normalLineText = QColor(255, 255, 255, int(255 * 0.7 * 0.88));
        p.metadataText = QColor(255, 255, 255, int(255 * 0.7 * 0.8));
        return p;
    }
    static PlayerPalette forPlayer(bool usePlayerPalette) { return usePlayerPalette ? PlayerPalette() : plain(); }
};
