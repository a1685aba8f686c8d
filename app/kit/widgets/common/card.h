#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

// How a card is marked: the one whose play request runs, or the one that plays.
enum class CardMark { none, busy, playing };

// What one card shows, taken from its list's model.
struct Card {
    QString title;
    // The second line; an empty one is not drawn.
    QString subtitle;
    QImage cover; // null: the look's fallback
    // What the fallback and the look's own drawings go by (a seed, the title, the badge text).
    QString key;
    QString badge;
    CardMark mark = CardMark::none;
    bool dimmed = false;   // a card that cannot be played: faded and not lit by the pointer
    bool outlined = false; // a thin border round the cover
    bool favorite = false;
    bool loading = false;  // still on its way: the places of the cover and the title
    // How much further from the cell's leading edge the card stands (a column's own offset).
    int shift = 0;
};
