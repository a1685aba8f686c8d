#pragma once

#include "data/models/music_library_overview_response.h"
#include "data/models/music_model.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include "presentation/widgets/common/painted_list_delegate.h"

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;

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

// The pressed look of a song row: pressed for at least 120 ms after a press, released at once
// after a longer press, each change eased over 90 ms. One per list: it follows the row pressed.
class SearchResultTapFeedback : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumPressedMs = 120;
    static constexpr int kAnimationMs = 90;
    static constexpr double kPressedOpacity = 0.72;
    static constexpr double kPressedScale = 0.98;

    explicit SearchResultTapFeedback(QObject *parent = nullptr);
    ~SearchResultTapFeedback() override;

    void press(const QPersistentModelIndex &row);
    void release();
    void cancel();
    bool isPressed() const { return m_isPressed; }
    QPersistentModelIndex row() const { return m_row; }
    // 0 released, 1 pressed, eased in between.
    double amount(const QModelIndex &row) const;

Q_SIGNALS:
    void changed();

private:
    void _setPressed(bool pressed);

    bool m_isPressed = false;
    std::optional<QElapsedTimer> _pressedAt;
    QTimer *_releaseTimer;
    QVariantAnimation *m_animation;
    QPersistentModelIndex m_row;
};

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

private:
    QList<SearchResultRow> m_rows;
};

// Paints headers, song rows (cover, title in the accent colour while playing, favourite heart,
// format tag, subtitle, "more" for library songs) and album and artist rows with a chevron.
class SearchResultDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 44;
    static constexpr int kRowHeight = 64;
    static constexpr int kCover = 48;

    SearchResultDelegate(SearchResultModel *model, SearchResultTapFeedback *feedback, QObject *parent = nullptr);
    void setPlayingCheck(std::function<bool(const MusicModel &)> check) { m_isPlaying = std::move(check); }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect moreRect(const QRect &rect, Qt::LayoutDirection direction);

Q_SIGNALS:
    void activated(int row);
    void moreTapped(int row);

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    void paintHeader(QPainter &painter, const RowPaintContext &context, const SearchResultRow &row) const;
    void paintSong(QPainter &painter, const RowPaintContext &context, const SearchResultRow &row, const QRectF &cover) const;
    void paintEntity(QPainter &painter, const RowPaintContext &context, const SearchResultRow &row, const QRectF &cover) const;

    SearchResultModel *m_model;
    SearchResultTapFeedback *m_feedback;
    std::function<bool(const MusicModel &)> m_isPlaying;
    QPersistentModelIndex m_pressed;
    bool m_pressedMore = false;
};
