#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_text_lines.h"
#include "kit/widgets/common/card_delegate.h"
#include "kit/widgets/common/card_painter.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <optional>
#include <utility>

// How a grid's cards look: the card side follows the grid's width, the cell adds the text block.
struct AppleMusicGridLook {
    enum class Fallback { darkNote, genrePalette };
    int textBlock = 48;           // the cell's height beyond the square artwork
    bool subtitleLine = true;     // a second line: the subtitle, else the type label
    bool localizeTitle = true;    // catalogue titles pass through the hard-coded translation
    Fallback fallback = Fallback::darkNote;
};

// The cells of a grid: the columns a width holds, the cards' side and each column's offset, the
// texts kept translated and shaped between frames, and the fallback cards; its delegate paints
// each card from them: the square artwork (or its fallback), the title and the second line.
class AppleMusicGridCells : public QObject {
    Q_OBJECT
public:
    explicit AppleMusicGridCells(AppleMusicGridLook look, QObject *parent = nullptr);

    CardDelegate *delegate() const { return m_delegate; }
    void setAvailableWidth(int width);
    int cardSide() const { return m_side; }
    int cellHeight() const { return m_side + m_look.textBlock; }
    // Two columns, or more where the width holds more capped cards (a wide window adds
    // columns rather than leaving half of each cell empty).
    int columns() const { return columnsFor(m_width); }
    // Each cell is the width over the columns; the gaps between the columns lie inside the
    // cells, whose cards start this far into them.
    int columnWidth() const;
    int columnOffset(int column) const;
    const AppleMusicGridLook &look() const { return m_look; }

    static constexpr int kColumnGap = 12;
    static constexpr int kRowGap = 16;
    static constexpr int kMaxSide = 140;
    // As many columns as cards of the capped side fit with their gaps, at least two.
    static int columnsFor(int availableWidth);
    // min((width − 12 × (columns − 1)) / columns, 140), never below 1.
    static int cardSideFor(int availableWidth);
    // The pair of a genre card without artwork, by its position modulo 6.
    static std::pair<QColor, QColor> genrePalette(int index);
    // The second line: the trimmed subtitle, else the type label.
    static QString secondLine(const AppleMusicItem &item);

private:
    std::optional<Card> cardAt(const QModelIndex &index, qreal dpr) const;
    QString shownText(const QString &text) const;
    void updateFonts() const;
    QImage fallbackCard(int row, qreal dpr) const;
    AppleMusicGridLook m_look;
    CardDelegate *m_delegate;
    mutable QHash<QString, QString> m_texts;
    mutable bool m_textsStale = true; // the language changed since the texts were kept
    mutable AppleMusicTextLines m_titleLines;
    mutable AppleMusicTextLines m_secondLines;
    mutable QFont m_baseFont;
    mutable QFont m_titleFont;
    mutable QFont m_secondFont;
    mutable QHash<int, QImage> m_fallbacks;
    mutable int m_fallbackSide = 0;
    mutable qreal m_fallbackDpr = 0;
    int m_width = 0;
    int m_side = 1;
};
