#pragma once

#include "data/repositories/paged_loader.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "presentation/navigation/route.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class KugouCoverLoader;
class KugouListPageFrame;
class KugouMusicHomeService;
class KugouSongRowsView;
class MusicProvider;
class QLabel;
class QPushButton;

// The shared rules of the account list pages.
namespace KugouMineLists {
// The error's own text without its first "HttpException: ", trimmed; the fallback when nothing is left.
QString normalizeError(const ServiceFailure &failure, const QString &fallback);
QString normalizeError(const QString &textForm, const QString &fallback);
// Each part trimmed, the empty ones left out, the rest joined by " · ".
QString joinNonEmpty(const QStringList &parts);
// The account lists' badge label: the four top qualities, anything else trimmed as it was.
QString qualityBadge(const QString &label);
// The round avatar's colour of a singer: a fixed hash of the seed (top bit cleared) mod 360 as
// the hue, saturation 0.52, value 0.64. One seed always gives one colour.
QColor fallbackColor(const QString &seed);
quint32 seedHash(const QString &seed);
// The last two user-perceived characters of the trimmed name; "歌手" for a blank name or "-".
QString avatarText(const QString &name);

// How the album and singer lists open a page they reload after; tests answer them.
using AlbumOpener = std::function<RouteFuture(QWidget *, const KugouAlbumPageInputs &)>;
using SingerOpener = std::function<RouteFuture(QWidget *, const KugouSingerPageInputs &)>;
void setOpenersForTesting(AlbumOpener album, SingerOpener singer);
RouteFuture openAlbum(QWidget *context, const KugouAlbumPageInputs &inputs);
RouteFuture openSinger(QWidget *context, const KugouSingerPageInputs &inputs);

// The album and singer lists, read a page at a time (the service counts from 1): the entries
// held, the total the title shows and the loads. A first page's entries replace the held ones, a
// next page's follow them; the total is the answered one, else the held count; more follow while
// the total is not reached, else after a full page; a page of none under the total is asked for
// again. A page is counted by what the source says it returned when it says so (entries it
// hides included), else by its entries. A refresh outdates a next page still running: its
// answer is dropped. A first page that failed leaves nothing more to read until one answers, so
// a scroll never appends page 1 again to the rows still shown.
template <class T>
struct PagedEntries {
    explicit PagedEntries(qint64 initialTotal)
        : total(initialTotal)
    {
    }
    int nextPage() const { return load.nextPage() + 1; }
    // The load to run, or none when none is due (one runs, or the list is complete).
    std::optional<PagedLoader::Request> begin(bool reset)
    {
        if (reset) {
            const PagedLoader::Request request = load.startFirst();
            load.showLoading();
            return request;
        }
        if (load.isLoading())
            return std::nullopt;
        std::optional<PagedLoader::Request> request = load.startMore();
        if (request)
            load.setError(std::nullopt);
        return request;
    }
    void land(const PagedLoader::Request &request, const QList<T> &entries, qint64 answeredTotal, int pageSize,
              std::optional<qsizetype> returned = std::nullopt)
    {
        if (request.more)
            items.append(entries);
        else
            items = entries;
        total = answeredTotal >= 1 ? answeredTotal : items.size();
        const qsizetype counted = returned.value_or(entries.size());
        load.arrivedAgainIfEmpty(request, counted, answeredTotal >= 1 ? items.size() < answeredTotal : counted >= pageSize);
        load.release(request);
        load.setError(std::nullopt);
    }
    void fail(const PagedLoader::Request &request, const QString &message)
    {
        load.release(request);
        load.stop(!items.isEmpty());
        if (!request.more)
            load.end();
        load.setError(message);
    }

    QList<T> items;
    qint64 total = 0;
    PagedLoader load;
};
} // namespace KugouMineLists

// What every account list page shares: the list frame in the content column, Esc and the mouse's
// back button to leave, F5 to refresh like a pull, and a next-page trigger at its own distance.
class KugouMineListPageBase : public QWidget {
    Q_OBJECT
public:
    KugouListPageFrame *frame() const { return m_frame; }
    std::optional<QString> lastToast() const { return m_lastToast; }

protected:
    KugouMineListPageBase(const QString &objectName, int nearEndDistance, QWidget *parent, bool nearEndStrict = false);
    virtual QCoro::Task<> refresh() = 0;
    virtual void loadMore() = 0;
    void closePage();
    void toast(const QString &text);
    bool alive() const { return isVisible(); }
    // Opens a singer's page; a singer known only by name is looked up first (a toast when none is
    // found).
    QCoro::Task<> openSinger(std::shared_ptr<KugouMusicHomeService> service, QString id, QString name, QString avatar);
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void runRefreshFromPull();

    KugouListPageFrame *m_frame = nullptr;
    std::optional<QString> m_lastToast;
    int m_nearEnd;
    bool m_nearEndStrict;
};

// The favourite songs, 30 a page: a tap plays the whole list on the player from that song; the
// sheet unfavourites, queues, adds to a playlist and opens the singer or the album. A song
// unfavourited here or on the now-playing page leaves the list.
class KugouMineFavoriteSongsPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    explicit KugouMineFavoriteSongsPage(std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMineFavoriteSongsPage() override;

    static constexpr int kPageSize = 30;
    const QList<KugouPlaylistSongDto> &songs() const { return m_songs; }
    bool isLoading() const { return m_load.isLoading(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    bool hasMore() const { return m_load.hasMore(); }
    // The service's pages count from 1.
    int nextPage() const { return m_load.nextPage() + 1; }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSongs(bool refresh);
    QCoro::Task<> _playSong(KugouPlaylistSongDto song, int index);
    static KugouDeviceTrack _favoriteTrackFromSong(const KugouPlaylistSongDto &song);
    static KugouDeviceSource source();
    KugouSongActionSheetArgs _sheetArgs(const KugouPlaylistSongDto &song);
    void _showSongActionSheet(const KugouPlaylistSongDto &song);
    QCoro::Task<> _setSongFavorite(KugouPlaylistSongDto song, bool favorite);
    void _removeSongLocally(const QString &songId);
    void _handleMusicProviderChanged();
    QCoro::Task<> _openAlbumDetail(KugouPlaylistSongDto song);
    QCoro::Task<> _openSingerDetail(KugouPlaylistSongDto song, std::optional<KugouSongSingerDto> selectedSinger = std::nullopt);
    static std::optional<KugouSearchAlbumDto> _pickSearchAlbum(const QList<KugouSearchAlbumDto> &results, const KugouPlaylistSongDto &song);
    static std::optional<KugouSearchSingerDto> _pickSearchSinger(const QList<KugouSearchSingerDto> &results, const QString &name);
    static bool _isSameText(const QString &a, const QString &b);

protected:
    QCoro::Task<> refresh() override { return _loadSongs(true); }
    void loadMore() override;

private:
    void refreshView();
    MusicProvider *music() const;

    std::shared_ptr<KugouMusicHomeService> m_service;
    QPointer<MusicProvider> m_musicProvider;
    QList<KugouPlaylistSongDto> m_songs;
    PagedLoader m_load;
    KugouSongRowsView *m_rows = nullptr;
};

// The recent plays: up to 500 songs in one list from the Mine tab's own service (and so its
// five-minute cache); only a pull reads afresh. A failed reload with songs shown stays silent.
class KugouRecentPlaybackPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    KugouRecentPlaybackPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> homeService, QWidget *parent = nullptr);
    ~KugouRecentPlaybackPage() override;

    const QList<KugouMineRecentSongDto> &songs() const { return m_songs; }
    bool isLoading() const { return m_load.isLoading(); }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    qint64 total() const { return m_total; }
    QString title() const;
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSongs(bool forceRefresh = false);
    QCoro::Task<> _playSong(KugouMineRecentSongDto song, int index);
    static KugouDeviceSource source();
    KugouSongActionSheetArgs _sheetArgs(const KugouMineRecentSongDto &song);
    void _showSongActionSheet(const KugouMineRecentSongDto &song);
    QCoro::Task<> _openSingerDetail(KugouMineRecentSongDto song, std::optional<KugouSongSingerDto> selectedSinger = std::nullopt);
    void _openAlbumDetail(const KugouMineRecentSongDto &song);
    // Marks the playing row; one pass over the list per playback change.
    void refreshPlaying();

protected:
    QCoro::Task<> refresh() override { return _loadSongs(true); }
    void loadMore() override {}
    void changeEvent(QEvent *event) override;

private:
    void refreshView();
    MusicProvider *music() const;

    std::shared_ptr<KugouMusicHomeService> m_service;
    QList<KugouMineRecentSongDto> m_songs;
    // One list in one read; whichever read answers last is shown.
    PagedLoader m_load;
    qint64 m_total = 0;
    QLabel *m_title = nullptr;
    KugouSongRowsView *m_rows = nullptr;
};

// The collected albums, 40 a page; a tap opens the album and the list reloads on return.
class KugouMineFavoriteAlbumsPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    KugouMineFavoriteAlbumsPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMineFavoriteAlbumsPage() override;

    static constexpr int kPageSize = 40;
    const QList<KugouMineFavoriteAlbumDto> &albums() const { return m_albums.items; }
    bool isLoading() const { return m_albums.load.isLoading(); }
    bool isLoadingMore() const { return m_albums.load.isLoadingMore(); }
    bool hasMore() const { return m_albums.load.hasMore(); }
    int nextPage() const { return m_albums.nextPage(); }
    qint64 total() const { return m_albums.total; }
    std::optional<QString> errorMessage() const { return m_albums.load.error(); }
    QString title() const;
    static QString subtitleFor(const KugouMineFavoriteAlbumDto &album);
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadAlbums(bool reset);
    QCoro::Task<> _openAlbumDetail(KugouMineFavoriteAlbumDto album);

protected:
    QCoro::Task<> refresh() override { return _loadAlbums(true); }
    void loadMore() override;

private:
    void refreshView();

    std::shared_ptr<KugouMusicHomeService> m_service;
    KugouMineLists::PagedEntries<KugouMineFavoriteAlbumDto> m_albums;
    KugouSongRowsView *m_rows = nullptr;
};

// The painted rows of the followed singers: a round avatar (the picture, else the singer's
// colour with up to two characters of the name) and the name. A click or Enter opens the row.
class KugouSingerRowsView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString avatarUrl;
        QString seed;
    };
    static constexpr int kRowHeight = 64;
    explicit KugouSingerRowsView(QWidget *parent = nullptr);
    ~KugouSingerRowsView() override;
    void setRows(const QList<Row> &rows);
    int rowCount() const { return int(m_rows.size()); }
    QSize sizeHint() const override;
    int focusedRow() const { return m_focus; }

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    QList<Row> m_rows;
    int m_hover = -1;
    int m_focus = -1;
    std::unique_ptr<KugouCoverLoader> m_loader;
};

// The followed singers, 50 a page; a tap opens the singer and the list reloads on return.
class KugouMineFavoriteSingersPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    KugouMineFavoriteSingersPage(qint64 initialTotal, std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMineFavoriteSingersPage() override;

    static constexpr int kPageSize = 50;
    const QList<KugouMineFavoriteSingerDto> &singers() const { return m_singers.items; }
    bool isLoading() const { return m_singers.load.isLoading(); }
    bool isLoadingMore() const { return m_singers.load.isLoadingMore(); }
    bool hasMore() const { return m_singers.load.hasMore(); }
    int nextPage() const { return m_singers.nextPage(); }
    qint64 total() const { return m_singers.total; }
    std::optional<QString> errorMessage() const { return m_singers.load.error(); }
    QString title() const;
    KugouSingerRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadSingers(bool reset);
    QCoro::Task<> _openSingerDetail(KugouMineFavoriteSingerDto singer);

protected:
    QCoro::Task<> refresh() override { return _loadSingers(true); }
    void loadMore() override;

private:
    void refreshView();

    std::shared_ptr<KugouMusicHomeService> m_service;
    KugouMineLists::PagedEntries<KugouMineFavoriteSingerDto> m_singers;
    KugouSingerRowsView *m_rows = nullptr;
};

// The user's own or collected playlists (see the Mine tab's mode).
enum class KugouMinePlaylistMode { self, favorite };
QString kugouMinePlaylistModeName(KugouMinePlaylistMode mode);

// The user's playlists in two tabs, 40 at a time, with + to create one on the created tab. An
// own playlist that changed on its page reloads the list and tells the opener.
class KugouMinePlaylistsPage : public KugouMineListPageBase {
    Q_OBJECT
public:
    // A tab's list; it reads as loaded once a first page came, and a tab loads on its first visit.
    using Bucket = KugouMineLists::PagedEntries<KugouMinePlaylistDto>;
    using Changed = std::function<QCoro::Task<>()>;
    static constexpr int kPageSize = 40;

    KugouMinePlaylistsPage(KugouMinePlaylistMode initialMode, qint64 selfCount, qint64 favoriteCount, Changed onPlaylistsChanged,
                           std::shared_ptr<KugouMusicHomeService> service = {}, QWidget *parent = nullptr);
    ~KugouMinePlaylistsPage() override;

    KugouMinePlaylistMode currentMode() const { return m_mode; }
    const Bucket &bucket(KugouMinePlaylistMode mode) const { return mode == KugouMinePlaylistMode::favorite ? m_favorite : m_self; }
    bool isCreating() const { return m_creating; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *tabButton(KugouMinePlaylistMode mode) const { return mode == KugouMinePlaylistMode::favorite ? m_favoriteTab : m_selfTab; }
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadMode(KugouMinePlaylistMode mode, bool refresh);
    void _selectMode(KugouMinePlaylistMode mode);
    QCoro::Task<> _openPlaylistDetail(KugouMinePlaylistDto playlist);
    QCoro::Task<> _showCreatePlaylistDialog();

    using NameDialog = std::function<QCoro::Task<std::optional<QString>>(QWidget *)>;
    static void setNameDialogForTesting(NameDialog dialog);

protected:
    QCoro::Task<> refresh() override { return _loadMode(m_mode, true); }
    void loadMore() override;

private:
    Bucket &stateFor(KugouMinePlaylistMode mode) { return mode == KugouMinePlaylistMode::favorite ? m_favorite : m_self; }
    void refreshView();

    std::shared_ptr<KugouMusicHomeService> m_service;
    Changed m_changed;
    KugouMinePlaylistMode m_mode;
    Bucket m_self;
    Bucket m_favorite;
    bool m_creating = false;
    QPushButton *m_add = nullptr;
    QPushButton *m_selfTab = nullptr;
    QPushButton *m_favoriteTab = nullptr;
    QWidget *m_addSpinner = nullptr;
    KugouSongRowsView *m_rows = nullptr;
};
