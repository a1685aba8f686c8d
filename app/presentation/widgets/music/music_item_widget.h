#pragma once

#include "data/models/music_model.h"
#include "presentation/theme/theme_palette.h"

#include <QtCore/QPersistentModelIndex>
#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <optional>

class SongListModel;

// The accent of the song lists: the song that plays and the one being started.
inline QColor musicAccentColor() { return QColor::fromRgba(0xFF52C8FF); }

// The shared song row, painted: cover (spinner while busy), title in the accent colour while the
// song plays or is being started, a line of the source chip, the format chip and the album, an
// optional heart and the "more" button. Hit-tested here; no widget per row.
class MusicItemWidget {
public:
    static constexpr int kHeight = 64;
    static constexpr int kCover = 48;
    static constexpr int kFavoriteWidth = 36;
    static constexpr int kMoreWidth = 20;

    struct Row {
        MusicModel music;
        bool showFavorite = false;
        std::optional<QString> sourceTag;
        bool isLoading = false;
        bool isPlaying = false;
        QImage cover; // null: the default picture
    };
    struct Paint {
        QRect rect;
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        ThemePalette palette;
        qreal devicePixelRatio = 1.0;
        qint64 nowMs = 0;
    };
    enum class Part { none, row, favorite, more };

    static void paint(QPainter &painter, const Paint &context, const Row &row);
    // A row whose song is still on its way: the cover's place and the title and subtitle lines,
    // in a faint tint of the text colour.
    static void paintPlaceholder(QPainter &painter, const Paint &context);
    static QRect coverRect(const QRect &rect, Qt::LayoutDirection direction);
    static QRect favoriteRect(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite);
    static QRect moreRect(const QRect &rect, Qt::LayoutDirection direction);
    static Part partAt(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite, const QPoint &pos);
    // The default picture of a title, by asset name ("assets/images/icon_single_<suffix>.png").
    static QString defaultPictureFor(const QString &displayTitle);
    static void paintDefaultCover(QPainter &painter, const QRectF &rect, const QString &displayTitle);
    static void paintSpinner(QPainter &painter, const QRectF &rect, qint64 nowMs, const QColor &color);
};

// The delegate of song lists over a SongListModel; it asks the artwork resolver for covers.
class MusicItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MusicItemDelegate(SongListModel *model, QObject *parent = nullptr);

    void setShowFavorite(bool show) { m_showFavorite = show; }
    void setPlayingCheck(std::function<bool(const MusicModel &)> check) { m_isPlaying = std::move(check); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(int row);
    void favoriteTapped(int row);
    void moreTapped(int row);

private:
    SongListModel *m_model;
    bool m_showFavorite = true;
    std::function<bool(const MusicModel &)> m_isPlaying;
    QPersistentModelIndex m_pressed;
    MusicItemWidget::Part m_pressedPart = MusicItemWidget::Part::none;
};

// The grid cell of the songs tab: a square cover (a dark veil and a spinner while busy), the title
// (accent while playing or busy), then the artist and a heart.
class MusicGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kAspect = 0.55;
    explicit MusicGridDelegate(SongListModel *model, QObject *parent = nullptr);

    void setCellSize(const QSize &size) { m_cell = size; }
    void setPlayingCheck(std::function<bool(const MusicModel &)> check) { m_isPlaying = std::move(check); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect heartRect(const QRect &cell);

Q_SIGNALS:
    void tapped(int row);
    void favoriteTapped(int row);
    void moreTapped(int row);

private:
    SongListModel *m_model;
    QSize m_cell{120, 218};
    std::function<bool(const MusicModel &)> m_isPlaying;
};

// The heart: filled red for a favourite, outlined in the given colour otherwise.
class FavoriteStateIcon {
public:
    static void paint(QPainter &painter, const QRectF &rect, bool isFavorite, const QColor &color);
};

// The play-next icon, tinted.
class LocalLibraryPlayNextIcon {
public:
    static void paint(QPainter &painter, const QRectF &rect, const QColor &color);
};
