#pragma once

#include "features/unified_favorites/application/favorite_playback_coordinator.h"
#include "features/unified_favorites/domain/favorite_item.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;
class QWidget;
struct ThemePalette;

// A favourite's artwork: the picture (or the placeholder of its type) on a dark ground, clipped
// to the corner radius (a circle for artists), the preparing or playing veil, and a recently
// played entry's origin badge. Pictures load when painted; `target` repaints when one is ready.
namespace FavoriteArtwork {
void paint(QPainter &painter, const QRectF &rect, const FavoriteItem &item, FavoritePlaybackState state, double radius,
           const ThemePalette &palette, qreal devicePixelRatio, QWidget *target, qint64 nowMs);
}

// The song rows of the hub, each in its design.
enum class FavoriteSongRowStyle {
    // A tile of a section preview's page: 54 px on a card, artwork 44.
    previewTile,
    // A recently played row: 54 px without background, artwork 54 with the origin badge.
    recent,
    // A full list row: 62 px on a card, artwork 48.
    listCard,
    // The dark song-list design: 54 px on black, white titles.
    songList,
};

namespace FavoriteRowPainter {
int songRowHeight(FavoriteSongRowStyle style);
// Where the three-dot button of a song row sits.
QRect songMenuRect(const QRect &row, FavoriteSongRowStyle style, Qt::LayoutDirection direction);
void paintSongRow(QPainter &painter, const QRect &row, const FavoriteItem &item, FavoritePlaybackState state,
                  FavoriteSongRowStyle style, const ThemePalette &palette, bool hovered, qreal dpr, QWidget *target);
// A collection card: the artwork of the cell's width, its title, and (but for artists) the second line.
void paintCollectionCell(QPainter &painter, const QRect &cell, const FavoriteItem &item, int titlePx, int subtitlePx,
                         const ThemePalette &palette, bool hovered, qreal dpr, QWidget *target);
// The library playlists' "new playlist" card.
void paintCreateCard(QPainter &painter, const QRect &cell, const QString &label, const ThemePalette &palette, bool hovered);
void paintSpinner(QPainter &painter, const QPointF &centre, double side, const QColor &color, qint64 nowMs);
} // namespace FavoriteRowPainter

// The entries of a list, `perRow` to a row (one for a song list, two for the grid, three for a
// preview page), and an optional last row (a spinner, Retry, or the create card). The rows
// whose playback state changes are the only ones told to repaint.
class FavoriteItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Footer { none, spinner, retry, create };
    using StateOf = std::function<FavoritePlaybackState(const FavoriteItem &)>;

    explicit FavoriteItemsModel(int perRow, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<FavoriteItem> &items() const { return m_items; }
    void setItems(const QList<FavoriteItem> &items);
    Footer footer() const { return m_footer; }
    void setFooter(Footer footer);
    int perRow() const { return m_perRow; }
    int itemRows() const;
    // The entries of a row (empty for the footer row).
    QList<FavoriteItem> itemsOfRow(int row) const;
    bool isFooterRow(int row) const { return m_footer != Footer::none && row == itemRows(); }

    void setStateOf(StateOf stateOf);
    FavoritePlaybackState stateOf(const FavoriteItem &item) const;
    // Asks every entry's state again; only rows with a changed state are repainted.
    void refreshStates();
    int repaintRequestsForTesting() const { return m_repaintRequests; }

private:
    int m_perRow;
    QList<FavoriteItem> m_items;
    Footer m_footer = Footer::none;
    StateOf m_stateOf;
    QHash<QString, FavoritePlaybackState> m_states;
    int m_repaintRequests = 0;
};

// Paints a FavoriteItemsModel as song rows, collection cells or preview pages, and tells what was
// clicked: an entry, its menu (also a right-click), or the footer.
class FavoriteItemsDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    enum class Kind { songs, collections, songPages };
    FavoriteItemsDelegate(FavoriteItemsModel *model, Kind kind, QObject *parent = nullptr);

    void setSongStyle(FavoriteSongRowStyle style) { m_style = style; }
    void setRowSpacing(int px) { m_spacing = px; }
    // Collections: the cell width, row extent and the gap between cells.
    void setCellGeometry(int cellWidth, int rowExtent, int gap, int titlePx, int subtitlePx);
    void setPageWidth(int px) { m_pageWidth = px; }
    void setFooterLabel(const QString &label) { m_footerLabel = label; }
    // The entry and whether the menu was hit at a point of a row; none for the gaps.
    std::optional<std::pair<FavoriteItem, bool>> hitTest(const QRect &rowRect, int row, const QPoint &pos,
                                                         Qt::LayoutDirection direction) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override;

Q_SIGNALS:
    void itemClicked(const FavoriteItem &item);
    void menuClicked(const FavoriteItem &item);
    void footerClicked();

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    QRect _cellRect(const QRect &rowRect, int index, Qt::LayoutDirection direction) const;

    FavoriteItemsModel *m_model;
    Kind m_kind;
    FavoriteSongRowStyle m_style = FavoriteSongRowStyle::listCard;
    int m_spacing = 8;
    int m_cellWidth = 116;
    int m_rowExtent = 165;
    int m_gap = 8;
    int m_titlePx = 13;
    int m_subtitlePx = 11;
    int m_pageWidth = 264;
    QString m_footerLabel;
    mutable int m_paints = 0;
};

// A centred spinner (stroke 2) that turns while shown.
class FavoriteSpinner : public QWidget {
    Q_OBJECT
public:
    explicit FavoriteSpinner(QWidget *parent = nullptr, int side = 28);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class QTimer *m_timer;
    int m_side;
};
