#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/data/models/netease_playlist_detail.h"
#include "neteasemusic/presentation/pages/netease_detail_actions_row.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"
#include "neteasemusic/presentation/pages/netease_detail_top_bar.h"
#include "neteasemusic/presentation/widgets/netease_back_button.h"
#include "neteasemusic/presentation/widgets/netease_more_icon.h"
#include "neteasemusic/presentation/widgets/netease_song_actions.h"

#include "data/services/api_errors.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <stdexcept>
#include <functional>
#include <optional>

class MusicBlurGradientBackground;
class NetEaseMusicHomeService;
class NetEaseNativeImage;
class QLabel;
class QVBoxLayout;

// What every NetEase detail page puts in the kit's detail frame: the full-bleed background, the
// list in the content column (header, state block, rows, load-more spinner), the top bar as the
// frame's pinned bar, the keys and the cover colours. A failed load shows as the state block's
// error, in the text the page makes of the failure.
class NetEaseDetailPageBase : public StreamingDetailPage, public FailureStateView {
    Q_OBJECT
public:
    explicit NetEaseDetailPageBase(const QString &objectName, const NetEaseCard &card, QWidget *parent = nullptr);
    ~NetEaseDetailPageBase() override;

    const NetEaseCard &card() const { return m_card; }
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
    QCoro::Task<> sendSinglePlay(NetEaseCard card, NetEaseMusicDeviceControlService::SingleOptions options, QString logTag);
    // The cards as the page's source (category, cover, id, title, subtitle); a song the device
    // refuses is still queued when the player plays it anyway. what names the command in the
    // log line ("play", "play all").
    QCoro::Task<> sendCollectionPlay(QList<NetEaseCard> cards, QString category, QString cover, QString id, QString title,
                                     std::optional<QString> subtitle, QString logTag, QString what);
    // Adds the songs after the player's current list: the whole source by its id where the player
    // plays sources, else the playable cards. The toast tells how it went, or that there are none.
    void addAllToCurrentList(const QList<NetEasePlaylistSong> &songs, const QString &title, const QString &id, const QString &category,
                             const QString &logTag);
    // The sheet of the page's own actions, under the title and line with the page's cover.
    void showTopSheet(const QList<NetEaseSongActionSheetOption> &options, const QString &title, const QString &subtitle);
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

    void pinnedChanged(bool pinned) override;
    void scrolledNearEnd() override;
    // A pull reloads; the indicator stops at the redraw that ends the load.
    void pulled() override { reload(); }
    void layoutOverlays() override;

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    NetEaseCard m_card;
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
    QCoro::Task<> _addAll(QList<NetEaseCard> cards, QString title, QString cover, QString id, QString category, QString logTag);
    bool m_closed = false;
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
