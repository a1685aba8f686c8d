#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"
#include "neteasemusic/data/models/netease_playlist_detail.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"

#include "data/services/api_errors.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "presentation/widgets/common/service_failure_route.h"
#include "presentation/widgets/music/streaming_detail_page.h"
#include "presentation/widgets/music/track_row_painter.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <stdexcept>
#include <functional>
#include <optional>

class MusicBlurGradientBackground;
class NetEaseMusicHomeService;
class MusicProvider;
class QAccessibleInterface;
class NetEaseCoverCache;
class NetEaseNativeImage;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class S;

// Tells a page that the system runs short of memory. This desktop has no such event, so the
// app's source stays idle; tests fire their own.
class MemoryPressureSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static MemoryPressureSource &instance();
    // Replaces the process-wide source (tests); nullptr restores the idle one.
    static void setInstanceForTesting(MemoryPressureSource *source);
    void fire() { Q_EMIT memoryPressure(); }

Q_SIGNALS:
    void memoryPressure();
};

// The pure rules the detail pages share.
namespace NetEaseDetailRules {

// The tag text of a quality level.
QString qualityLabel(NetEaseTrackQualityLevel level, const S &s);
// The tags of a row, in order: VIP, the quality (or "HQ" for a high-quality file when hqFallback),
// Dolby when spatial and the quality is not Dolby already.
QStringList rowTags(const NetEasePlaylistSong &song, const S &s, bool hqFallback);
// The card a row goes to the player as.
NetEaseOpenApiCard songCard(const NetEasePlaylistSong &song);
// The rows from index to the end, then those before it.
QList<NetEasePlaylistSong> rotatedFrom(const QList<NetEasePlaylistSong> &songs, int index);
// Rows with a service id only (the others are shown, never sent).
QList<NetEaseOpenApiCard> playableCards(const QList<NetEasePlaylistSong> &songs);
// The rows of next whose id is set and not among shown, in order.
QList<NetEasePlaylistSong> newRows(const QList<NetEasePlaylistSong> &shown, const QList<NetEasePlaylistSong> &next);

// Whether more pages follow a page of a playlist (100 a page unless the service says).
bool playlistHasMore(std::optional<bool> flag, int offset, int recordCount, std::optional<qint64> total, bool firstPage, int newRowCount);

// The failure's text without a leading "Exception: ".
QString stripException(const QString &text);
// Whether the failure is a cancelled request (never reported).
bool isCancelled(const ServiceFailure &failure);
QString failureText(const ServiceFailure &failure);

// Top bar colours.
QColor toplistPinnedColor(std::optional<QRgb> base);
QColor albumPinnedColor(std::optional<QRgb> firstColour);
bool sameGradient(const std::optional<QList<QRgb>> &a, const std::optional<QList<QRgb>> &b);

// The play check a device play runs when its first answer is a refusal: after 800 ms, whether
// the player plays that song anyway (false once the page has gone).
std::function<QCoro::Task<bool>(NetEaseOpenApiCard)> playCheck(QPointer<QWidget> page);

// Time limits of the loads (tests shorten them).
struct Limits {
    int songsMs = 20000;
    int metadataMs = 12000;
    int collectedMs = 12000;
};
Limits &limits();

} // namespace NetEaseDetailRules

// The songs of a detail page with what their rows show, by the track list's roles: the name, the
// artist line, the tags, the heart, the rank and the playback mark; the cover rounded to its
// row's corner radius, asked for when its row is first painted.
class NetEaseTrackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What a row shows besides its song.
    struct Options {
        // The rank (1-based) for a chart row; 0 for none.
        int rank = 0;
        bool showLiked = true;
        bool hqFallback = false;
        int height = 50;
        int coverRadius = 12;
    };
    struct Row {
        NetEasePlaylistSong song;
        Options options;
        QStringList tags;
        NetEasePlaybackRow mark;
        NetEasePlaybackVisualState state = NetEasePlaybackVisualState::idle;
    };
    static constexpr int kCover = 50;

    explicit NetEaseTrackListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const Row &row(int index) const { return m_rows.at(index); }
    void clear();
    // Appends the songs with their rows' options; the tags are made in the texts of s.
    void append(const QList<NetEasePlaylistSong> &songs, const std::function<Options(int)> &options, const S &s,
                const MusicProvider *music, QObject *context);
    // Decides every row's mark again: the rows whose mark changed.
    QList<int> refreshMarks(const MusicProvider *music, QObject *context);
    // The row's cover rounded at the pixel ratio, or a null image while it loads.
    QImage cover(int index, qreal dpr) const;
    // How many rows show their cover picture.
    int loadedCovers() const;
    // The one place a song row's mark is decided (the painted song lists read it too).
    static NetEasePlaybackVisualState markOf(const Row &row, const MusicProvider *music, QObject *context);
    // A mark as the track list's mark role gives it.
    static TrackMark trackMark(NetEasePlaybackVisualState state);

private:
    void watchCovers();

    QList<Row> m_rows;
    NetEaseCoverCache *m_covers = nullptr;
    mutable QHash<QString, QImage> m_rounded;
};

// The song rows of a detail page, painted in one widget from the rows' model with the track
// row painter in the service's look: per row the cover with its playback mark (or the rank column
// with the mark in it), the name, the heart, the tags and the artist line, and the more button.
// A click activates a row, the more button, a right-click or the Menu key asks for its sheet;
// hover and the keyboard's row are lit. A playback change repaints only the rows whose mark
// changed.
class NetEaseDetailSongList : public NetEasePaintedRows {
    Q_OBJECT
public:
    using Options = NetEaseTrackListModel::Options;
    explicit NetEaseDetailSongList(QWidget *parent = nullptr);
    ~NetEaseDetailSongList() override;

    NetEaseTrackListModel *model() const { return m_model; }
    void setSpacing(int spacing);
    void clear();
    void append(const QList<NetEasePlaylistSong> &songs, const std::function<Options(int)> &options);
    int count() const { return int(m_tops.size()); }
    const NetEasePlaylistSong &song(int row) const { return m_model->row(row).song; }
    QStringList tags(int row) const { return m_model->row(row).tags; }
    NetEasePlaybackVisualState state(int row) const { return m_model->row(row).state; }
    QRect rowRect(int row) const override;
    QRect moreRect(int row) const override;
    int rowAt(const QPoint &pos) const override;
    void setFocusedRow(int row);
    // The lit row follows the rows scrolled under a still mouse.
    void syncHover();
    // How many rows show their cover picture.
    int loadedCovers() const { return m_model->loadedCovers(); }
    // The rank's colour (the playing red for 1 to 3, else the grey).
    static QColor rankColor(int rank);
    // The service's look of the rows, in the current style, with the row's cover radius.
    static TrackRowLook rowLook(int coverRadius);
    void refreshMarks() override;
    QSize sizeHint() const override;
    // The row as assistive tools see it: a list item named by the song.
    QAccessibleInterface *accessibleRow(int row) const;

protected:
    bool hasMovingMarks() const override { return !m_active.isEmpty(); }
    void repaintMarks(bool barsMoved) override;
    void paintEvent(QPaintEvent *event) override;
    QString cutTitle(int row) const override;

private:
    int rowHeight(int row) const { return m_model->row(row).options.height; }
    QRect markRect(int row) const;
    QRect textRect(int row) const;
    void updateHeight();
    NetEaseTrackListModel *m_model;
    // The top of each row.
    QList<int> m_tops;
    QSet<int> m_active;
    int m_spacing = 20;
    mutable QHash<int, unsigned> m_accessibleRows;
};

// Play all on the left; the collect group at the far end when the page can collect.
class NetEaseDetailActionsRow : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseDetailActionsRow(QWidget *parent = nullptr);
    void setCollectShown(bool shown);
    void setCollected(bool collected, const QString &label, const QString &collectedIcon, const QString &plainIcon);
    void setPlayAllText(const QString &text);
    QString collectText() const;
    bool collectShown() const;

Q_SIGNALS:
    void playAllTapped();
    void collectTapped();

private:
    QWidget *m_playAll;
    QLabel *m_playAllText;
    QWidget *m_collect;
    QLabel *m_collectText;
    NetEaseMoreIcon *m_collectIcon = nullptr;
    QString m_icon;
};

// The 52 high bar over the top: the back button and the more button always, the title and the
// coloured box behind it fading in over 160 ms once shown. The box takes no touches.
class NetEaseDetailTopBar : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseDetailTopBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setBackgroundColor(const QColor &color);
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    double opacity() const { return m_opacity; }
    QColor backgroundColor() const { return m_color; }
    void setMoreShown(bool shown);
    QString title() const { return m_title; }
    static constexpr int kHeight = 52;
    static constexpr int kFadeMs = 160;

Q_SIGNALS:
    void backTapped();
    void moreTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    QColor m_color = QColor::fromRgba(0xFF050505);
    bool m_pinned = false;
    double m_opacity = 0;
    QVariantAnimation *m_fade;
    NetEaseBackButton *m_back;
    NetEaseMoreIcon *m_more;
};

// What every NetEase detail page puts in the kit's detail frame: the full-bleed background, the
// list in the content column (header, state block, rows, load-more spinner), the top bar as the
// frame's pinned bar, the keys and the cover colours. A failed load shows as the state block's
// error, in the text the page makes of the failure.
class NetEaseDetailPageBase : public StreamingDetailPage, public FailureStateView {
    Q_OBJECT
public:
    explicit NetEaseDetailPageBase(const QString &objectName, const NetEaseOpenApiCard &card, QWidget *parent = nullptr);
    ~NetEaseDetailPageBase() override;

    const NetEaseOpenApiCard &card() const { return m_card; }
    QList<NetEasePlaylistSong> songs() const { return m_songs; }
    bool isLoading() const { return m_load.isLoading(); }
    virtual bool isLoadingMore() const { return m_load.isLoadingMore(); }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    bool isCollected() const { return m_isCollected; }
    bool showPinnedHeader() const { return pinnedHeaderVisible(); }
    // What the state block shows: "loading", "error", "empty" or "rows".
    QString shownState() const;
    NetEaseDetailSongList *rowList() const { return m_rowsBox; }
    NetEaseDetailTopBar *topBar() const { return m_topBar; }
    NetEaseDetailActionsRow *actionsRow() const { return m_actions; }
    QLabel *titleLabel() const { return m_titleLabel; }
    std::optional<QRgb> coverBaseColor() const { return m_coverBaseColor; }
    int redraws() const { return m_redraws; }

    // Reloads (pull to refresh, F5, retry).
    virtual void reload() = 0;
    // The failure becomes the error the state block shows at the redraw that ends the load.
    void showLoadFailure(const ServiceFailure &failure) override { m_load.setError(loadFailureText(failure)); }

protected:
    // Page hooks.
    virtual void nearEnd() {}
    virtual void playRow(int index) = 0;
    // The album a row's sheet links to, as its title and artist line: by default the song's own.
    virtual std::pair<QString, QString> rowSheetAlbum(const NetEasePlaylistSong &song) const;
    virtual void moreTapped() {}
    virtual void playAllTapped() {}
    virtual void collectTapped() {}
    virtual NetEaseDetailSongList::Options tileOptions(int index) const;
    virtual QColor pinnedColor() const;
    virtual void coloursChanged();
    // The error text of a failed load; by default the playlist's.
    virtual QString loadFailureText(const ServiceFailure &failure) const;

    // The id the page's source goes by: the loaded one, else the card's, else fallback.
    QString sourceIdFrom(const QString &loadedId, const QString &fallback) const;
    // The title and cover the page shows: the loaded ones, else the card's.
    QString shownTitle() const;
    virtual QString shownCover() const;
    // Redraws from the state (texts, state block, rows when changed).
    void redraw();
    // The page's own texts, then redraw.
    virtual void redrawAll() = 0;

    // The commands to the device. logTag names the page in the log line of a failed send
    // ("[NetEaseAlbumDetailPage]"); a failed play shows as a refusal.
    QCoro::Task<> sendSinglePlay(NetEaseOpenApiCard card, NetEaseMusicDeviceControlService::SingleOptions options, QString logTag);
    // The cards as the page's source (category, cover, id, title, subtitle); a song the device
    // refuses is still queued when the player plays it anyway. what names the command in the
    // log line ("play", "play all").
    QCoro::Task<> sendCollectionPlay(QList<NetEaseOpenApiCard> cards, QString category, QString cover, QString id, QString title,
                                     std::optional<QString> subtitle, QString logTag, QString what);
    // Adds the page's songs after the player's current list: the whole source by its id where the
    // player plays sources, else the cards. The toast tells how it went.
    QCoro::Task<> addAllToCurrentList(QList<NetEaseOpenApiCard> cards, QString title, QString cover, QString id, QString category,
                                      QString logTag);
    // Marks a collect of the source with this id as running, unless one runs already; a source
    // without an id shows that the operation failed. Whether the collect may go ahead.
    bool beginCollectToggle(const QString &id);
    // Collects or uncollects the page's album or playlist (type); the toast of a collect says
    // "added" or, with successText, the operation's success.
    QCoro::Task<> toggleCollected(std::shared_ptr<NetEaseMusicHomeService> service, QString id, QString type, QString title,
                                  bool successText);
    void setRows(const QList<NetEasePlaylistSong> &rows);
    void appendRows(const QList<NetEasePlaylistSong> &rows);
    void setHeader(const QString &title, const QString &subtitle, const QString &coverUrl);
    void setExtraLine(const QString &text);
    void updateCoverColours(const QString &coverUrl);
    void finishRefreshSpinner();
    // The sheet of a row: its song, its artist's page and its album.
    void openRowSheet(int index);
    bool isClosed() const { return m_closed; }
    // Marks the page closed (the destructor of a page calls it first).
    void markClosed();
    // Pushes the artist or album page a row sheet or a header line names.
    void openArtist(const QString &artist, const QString &coverUrl);
    void openAlbum(const QString &title, const QString &artist, const QString &coverUrl);

    void pinnedChanged(bool pinned) override;
    void scrolledNearEnd() override;
    // A pull reloads; the indicator stops at the redraw that ends the load.
    void pulled() override { reload(); }
    void layoutOverlays() override;

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    NetEaseOpenApiCard m_card;
    // The loaded title and cover; empty until a load names them.
    QString m_title;
    QString m_coverUrl;
    QList<NetEasePlaylistSong> m_songs;
    // The song list's loads: the first page (and what the page reads beside it), then further
    // pages by offset; its error is what the state block shows.
    PagedLoader m_load;
    // Where a list's paging stood when a reload started: a reload that fails leaves the rows
    // shown with it.
    struct KeptPaging {
        int offset = 0;
        bool more = false;
        static KeptPaging of(const PagedLoader &load) { return {load.nextOffset(), load.hasMore()}; }
        void restore(PagedLoader &load, const PagedLoader::Request &request) const { load.arrivedAt(request, 0, offset, more); }
    };
    bool m_isTogglingCollect = false;
    bool m_isCollected = false;
    QString m_emptyText;
    std::optional<QRgb> m_coverBaseColor;
    std::optional<QList<QRgb>> m_coverGradientColors;
    int m_paletteGeneration = 0;
    std::optional<QString> m_paletteCacheKey;
    QString m_paletteSource;

    QWidget *m_background = nullptr;
    MusicBlurGradientBackground *m_gradient = nullptr;
    // The kit's content column.
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    NetEaseNativeImage *m_cover;
    QLabel *m_titleLabel;
    QLabel *m_subtitleLabel;
    QLabel *m_extraLabel;
    NetEaseDetailActionsRow *m_actions;
    QWidget *m_headerExtra = nullptr;
    QWidget *m_stateBlock;
    QLabel *m_stateText;
    QWidget *m_spinner;
    QWidget *m_retry;
    NetEaseDetailSongList *m_rowsBox;
    QWidget *m_moreSpinner;
    NetEaseDetailTopBar *m_topBar;
    int m_coverMin = 180;
    int m_coverMax = 260;
    int m_rowSpacing = 20;

private:
    void layoutCover();
    void focusRow(int row);
    void _loadPalette(QString coverUrl, std::optional<QString> key, int generation);
    QCoro::Task<> _refreshColours(NetEaseDisplayImage found, std::optional<QString> key, int generation);
    bool m_closed = false;
    int m_redraws = 0;
};

// Runs the request; when the limit passes first, cancels its handle with the reason and fails
// with a time-limit failure of that text.
template<typename T>
QCoro::Task<ServiceResult<T>> netEaseWithTimeLimit(QCoro::Task<ServiceResult<T>> task, CancelToken token, int ms, QString reason)
{
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [token, timedOut, reason]() mutable {
        *timedOut = true;
        token.cancel(reason);
    });
    timer.start(ms);
    ServiceResult<T> result = co_await std::move(task);
    if (!result && *timedOut)
        co_return ServiceFailure{ServiceFailureKind::timeLimit, std::nullopt, reason};
    co_return result;
}
