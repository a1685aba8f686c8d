#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_rows.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QStaticText>
#include <QtWidgets/QListView>
#include "presentation/widgets/common/card.h"
#include "presentation/widgets/common/card_delegate.h"

#include <optional>
#include <utility>

class QPainter;

// Single lines of text cut to a width with an ellipsis once, not on every frame; a line is cut
// again when its font or width changes.
class AppleMusicTextLines {
public:
    // The text in the font, cut to the box's width, centred in the box's height, against its left
    // edge, or its right one when rtl.
    void draw(QPainter *painter, const QRectF &box, const QString &text, const QFont &font, bool rtl);
    void clear() { m_lines.clear(); }

private:
    struct Line {
        QStaticText shaped;
        QFont font;
        qreal limit = -1;
        qreal advance = 0;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    };
    QHash<QString, Line> m_lines;
};

// The items of a row or grid of cards. A cover is asked for only when a card is painted, and
// one that arrives repaints the cards that show it.
class AppleMusicItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    // trimmed: artwork addresses and subtitles are read without the blanks around them.
    explicit AppleMusicItemModel(bool trimmed, QObject *parent = nullptr);

    const QList<AppleMusicItem> &items() const { return m_items; }
    const AppleMusicItem &itemAt(int row) const { return m_items.at(row); }
    // The cover decoded at the size; a null image while it loads or when it cannot be had.
    QImage artwork(int row, const QSize &devicePixels) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    QString artworkUrlOf(const AppleMusicItem &item) const { return m_trimmed ? item.artworkUrl.trimmed() : item.artworkUrl; }
    QList<AppleMusicItem> m_items;

private:
    bool m_trimmed;
    AppleMusicRowCovers m_covers;
};

// The items of a two-column grid.
class AppleMusicGridModel : public AppleMusicItemModel {
    Q_OBJECT
public:
    explicit AppleMusicGridModel(QObject *parent = nullptr);

    void setItems(const QList<AppleMusicItem> &items);
    // Adds rows at the end without resetting the view (a further page).
    void appendItems(const QList<AppleMusicItem> &items);
    // The cover with its corners rounded, made once per picture and size.
    QImage roundedArtwork(int row, const QSize &devicePixels, qreal radius) const;

private:
    mutable QHash<QString, QImage> m_rounded;
};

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

// The two-column grid laid out inside a page's scrolling list: it is as high as its rows and
// leaves the wheel to the list. Enter or a click opens the current card.
class AppleMusicGridView : public QListView {
    Q_OBJECT
public:
    AppleMusicGridView(AppleMusicGridLook look, QWidget *parent = nullptr);

    AppleMusicGridModel *gridModel() const { return m_model; }
    AppleMusicGridCells *gridCells() const { return m_cells; }
    void setItems(const QList<AppleMusicItem> &items);
    void appendItems(const QList<AppleMusicItem> &items);
    int rowsShown() const;
    // Where a card's square lies, in the view's coordinates.
    QRect cardRect(int row) const;
    QSize sizeHint() const override;
    QModelIndex indexAt(const QPoint &point) const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    void doItemsLayout() override;

Q_SIGNALS:
    void itemActivated(const AppleMusicItem &item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fitHeight();
    AppleMusicGridModel *m_model;
    AppleMusicGridCells *m_cells;
    // The first row of the pages added since the last layout, or -1 when the layout must paint
    // everything (a reset, a new width).
    int m_appendedFrom = -1;
};
