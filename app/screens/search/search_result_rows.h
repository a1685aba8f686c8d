#pragma once

#include "data/models/artist_list_response.h"
#include "data/models/album_item.h"
#include "data/models/music_model.h"
#include "kit/widgets/music/track_row_delegate.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QImage>

#include <functional>

// Where a result came from; the order is the order of the groups.
enum class SearchResultSource { library, apple, spotify, netease, kugou };

// One row of a results tab: a group header or one result.
struct SearchResultRow {
    enum class Kind { header, song, album, artist };
    Kind kind = Kind::song;
    SearchResultSource source = SearchResultSource::library;
    QString key;      // albums and artists: the row key
    QString title;
    QString subtitle;
    QString icon;     // headers: the source icon asset
    QString artworkUrl;  // streaming albums and artists
    int index = -1;   // the result's place in its source list
    MusicModel song;
    AlbumItem album;
    ArtistItem artist;
    QImage artwork;   // library artists: the cached photo, decoded
};

// The subtitle of a song row: the artist for Apple Music and KUGOU HiFi rows, else the album.
QString resolveSearchSongSubtitle(const MusicModel &song, bool isAppleMusic, bool isKugouHifi);

// The rows of one tab, groups in order; rebuilt from the engine's lists, or grown where a list only grew.
class SearchResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SearchResultModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRows(QList<SearchResultRow> rows);
    // Inserts rows before row `at` (a group grown at its end).
    void insertRowsAt(int at, QList<SearchResultRow> rows);
    const QList<SearchResultRow> &rows() const { return m_rows; }
    const SearchResultRow *rowAt(int row) const;
    // The titles of the group headers, in order.
    QStringList groupTitles() const;
    void setPlayingCheck(std::function<bool(const MusicModel &)> check) { m_isPlaying = std::move(check); }

private:
    QList<SearchResultRow> m_rows;
    std::function<bool(const MusicModel &)> m_isPlaying;
};

// The rows' sizes: a group header, a result and its cover.
namespace search_result_rows {
inline constexpr int kHeaderHeight = 44;
inline constexpr int kRowHeight = 64;
inline constexpr int kCover = 48;
} // namespace search_result_rows

// The delegate of a results tab: headers, song rows (cover, title in the accent colour while
// playing, favourite heart, format tag, subtitle, "more" for library songs) and album and artist
// rows with a chevron, each source's cover its own; songs fade while pressed (fade may be null).
TrackRowDelegate *searchResultDelegate(SearchResultModel *model, TrackRowPressFade *fade, QObject *parent = nullptr);
