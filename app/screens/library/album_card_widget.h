#pragma once

#include "kit/widgets/common/card_delegate.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtGui/QImage>

#include <optional>

// One entry of the albums or artists tab, as the tab keeps it.
struct LibraryEntry {
    QString name;      // album or artist name
    QString artist;    // albums: the album artist, "未知艺术家" when the device sent none
    qint64 songCount = 0;
    qint64 albumCount = 0;
    std::optional<QString> coverArt;    // albums: the cover path on the device
    std::optional<QString> singerPhoto; // artists: the photo path on the device
    int isFollowed = 0;                 // artists: 1 or 0, as the follow toggle writes it
    std::optional<QString> firstLetter; // as the device sent it; the index computes its own
};

// The entries of the albums or artists tab with the index letter of each, computed once per load.
class LibraryEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LibraryEntryModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setEntries(const QList<LibraryEntry> &entries);
    // The entries with their letters made beforehand (lettersOf), as a load off the UI thread does.
    void setEntries(const QList<LibraryEntry> &entries, const QStringList &letters);
    // The index letter of each entry; safe on any thread.
    static QStringList lettersOf(const QList<LibraryEntry> &entries);
    const QList<LibraryEntry> &entries() const { return m_entries; }
    const LibraryEntry *entryAt(int row) const;
    void setFollowed(int row, int followed);
    // The first row whose index letter is the letter, or -1.
    int firstRowWithLetter(const QString &letter) const;
    const QStringList &letters() const { return m_letters; }

    // Artist photos, decoded at display size; a new map entry repaints the rows.
    void setPhoto(const QString &name, const QImage &photo);
    QImage photo(const QString &name) const { return m_photos.value(name); }
    const QHash<QString, QImage> &photos() const { return m_photos; }

private:
    QList<LibraryEntry> m_entries;
    QStringList m_letters;
    QHash<QString, QImage> m_photos;
};

// The library's cards, painted by the kit's card painter: an album or an artist in list or grid
// form (album rows are 74 px high with a chevron, artist rows 72 px with the follow heart, which
// is the card's heart), or a genre's card filling its grid cell (its taps are the view's). Also
// the default covers of albums and artists.
namespace LibraryCards {
enum class Kind { album, artist };
constexpr int kAlbumRowHeight = 74;
constexpr int kArtistRowHeight = 72;
constexpr double kGridAspect = 0.68;

// A list's rows span the view; a grid's cell is the grid's (CardDelegate::setCellSize). Taps are
// the delegate's: tapped, and favoriteTapped for an artist row's follow heart.
CardDelegate *makeDelegate(Kind kind, LibraryEntryModel *model, bool grid, QObject *parent);
// The genre table's cards; the cell is the grid's.
CardDelegate *makeGenreDelegate(QObject *parent);

// The default album cover of a key: one of six pictures on a dark grey box.
void buildDefaultCover(QPainter &painter, const QString &key, const QRectF &rect);
// The default avatar of an artist name, in a circle.
void buildDefaultAvatar(QPainter &painter, const QString &key, const QRectF &rect);
} // namespace LibraryCards
