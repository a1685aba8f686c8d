#pragma once

#include "data/models/music_model.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/painted_list_delegate.h"

#include <QtGui/QImage>

#include <functional>
#include <optional>

class SongListModel;

// The accent of the song lists: the song that plays and the one being started.
inline QColor musicAccentColor() { return QColor::fromRgba(0xFF52C8FF); }

// The pieces the song rows and cells share: the default cover of a title, the busy spinner and
// the cover picture; the rows themselves are painted by TrackRowPainter.
class MusicItemWidget {
public:
    // The default picture of a title, by asset name ("assets/images/icon_single_<suffix>.png").
    static QString defaultPictureFor(const QString &displayTitle);
    static void paintDefaultCover(QPainter &painter, const QRectF &rect, const QString &displayTitle);
    static void paintSpinner(QPainter &painter, const QRectF &rect, qint64 nowMs, const QColor &color);
    // A cover picture filling the rectangle, centred and cut to it.
    static void paintCoverImage(QPainter &painter, const QRectF &rect, const QImage &image);
};

// The grid cell of the songs tab: a square cover (a dark veil and a spinner while busy), the title
// (accent while playing or busy), then the artist and a heart.
class MusicGridDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    static constexpr double kAspect = 0.55;
    explicit MusicGridDelegate(SongListModel *model, QObject *parent = nullptr);

    void setCellSize(const QSize &size) { m_cell = size; }
    void setPlayingCheck(std::function<bool(const MusicModel &)> check) { m_isPlaying = std::move(check); }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect heartRect(const QRect &cell);

Q_SIGNALS:
    void tapped(int row);
    void favoriteTapped(int row);
    void moreTapped(int row);

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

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
