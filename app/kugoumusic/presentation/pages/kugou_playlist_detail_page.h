#pragma once

#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_music_home_models.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/widgets/common/service_failure_route.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class KugouAuthService;
class KugouCoverPalette;
class KugouCoverPaletteBackground;
class KugouDetailPinnedBar;
class KugouDetailStatusView;
class KugouHeaderIconButton;
class KugouMusicHomeService;
class KugouSongRowsView;
class MusicProvider;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class S;

enum class KugouPlaylistSongSource { selfBuilt, regular, favorite };
enum class KugouPlaylistMutationResult { renamed, deleted };

struct KugouPlaylistPageInputs {
    QString playlistId;
    QString playlistExtraId;
    QString title;
    QString coverUrl;
    QString intro;
    KugouPlaylistSongSource source = KugouPlaylistSongSource::regular;
    qint64 songCount = 0;
};

// The Kugou playlist page for catalogue, own and collected playlists: the cover-coloured header,
// the songs 40 at a time in the default or smart order, favourites, and for own playlists
// rename, delete and song removal. While a rename or delete runs a barrier covers the page and
// leaving is refused; on closing the page hands back renamed or deleted.
class KugouPlaylistDetailPage : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    enum class Sort { defaultOrder = 0, smartOrder = 1 };

    explicit KugouPlaylistDetailPage(const KugouPlaylistPageInputs &inputs, QWidget *parent = nullptr);
    ~KugouPlaylistDetailPage() override;

    const KugouPlaylistPageInputs &inputs() const { return m_inputs; }
    QString playlistTitle() const { return _playlistTitle; }
    const QList<KugouPlaylistSongDto> &songs() const { return m_songs; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int nextBeginIndex() const { return m_nextBeginIndex; }
    int nextPage() const { return m_nextPage; }
    int loadGeneration() const { return m_loadGeneration; }
    Sort sort() const { return m_sort; }
    std::optional<QString> errorMessage() const { return m_error; }
    bool isFavorite() const { return m_favorite; }
    QString favoriteExtraId() const { return m_favoriteExtraId; }
    bool mutationBusy() const { return m_mutationBusy; }
    bool wasRenamed() const { return m_wasRenamed; }
    QSet<QString> removingKeys() const { return m_removingKeys; }
    bool pinnedHeaderVisible() const { return m_pinned; }
    KugouCoverPalette *palette() const { return m_palette; }
    KugouSongRowsView *rows() const { return m_rows; }
    KugouDetailPinnedBar *pinnedBar() const { return m_bar; }
    KugouDetailStatusView *statusView() const { return m_status; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *barrier() const { return m_barrier; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool showsDefaultCover() const { return _shouldUseDefaultCover(); }

    bool _shouldShowFavoriteActions() const { return m_inputs.source != KugouPlaylistSongSource::selfBuilt; }
    bool _shouldUseDefaultCover() const { return m_inputs.source != KugouPlaylistSongSource::regular && m_inputs.songCount <= 0; }
    KugouBiPage _playlistBiPage() const;

    QCoro::Task<> _loadSongs(bool reset);
    QCoro::Task<> _refreshFavoriteState();
    QCoro::Task<ServiceResult<void>> _ensureRuntimeAuthReady();
    QCoro::Task<> _toggleFavorite();
    void _updatePinnedHeaderVisibility();
    KugouSongActionSheetArgs _songActionArgs(const KugouPlaylistSongDto &song);
    void _showSongActionSheet(const KugouPlaylistSongDto &song);
    QCoro::Task<> _openSingerDetail(KugouPlaylistSongDto song, std::optional<KugouSongSingerDto> selectedSinger = std::nullopt);
    QCoro::Task<> _openAlbumDetail(KugouPlaylistSongDto song);
    QCoro::Task<> _removeSongFromPlaylist(KugouPlaylistSongDto song);
    static QString _normalizeSongRemovalError(const QString &textForm, const S &messages);
    QCoro::Task<> _playSong(KugouPlaylistSongDto song);
    QCoro::Task<> _playPlaylist();
    QCoro::Task<> _addPlaylistToCurrentPlaylist();
    KugouDeviceCard _buildPlaylistCard(const QString &extSongId = QString()) const;
    KugouDeviceSource _playlistSource() const;
    void _showDeviceResponse(const std::optional<nlohmann::ordered_json> &reply);
    QCoro::Task<> _showSortSheet();
    QList<KugouSongActionSheetOption> _playlistMoreOptions();
    void _showPlaylistMoreSheet();
    QCoro::Task<> _showRenamePlaylistDialog();
    QCoro::Task<> _renamePlaylist(QString name);
    QCoro::Task<> _showDeletePlaylistConfirmation();
    QCoro::Task<> _deletePlaylist();
    static QString _normalizeMutationError(const ServiceFailure &failure, const QString &fallback, const S &messages);
    void _closePage();
    // The system back (Esc, the mouse's back button): refused during a mutation; after a rename
    // it hands back renamed as the back control does. True when the route may pop plainly.
    bool _handleSystemBack();

    // How the page leaves its navigator; tests watch it.
    using Closer = std::function<void(std::optional<KugouPlaylistMutationResult>)>;
    void setCloserForTesting(Closer closer) { m_closer = std::move(closer); }
    // How the name and delete dialogs answer; tests answer them themselves.
    using NameAsker = std::function<QCoro::Task<std::optional<QString>>(QWidget *, QString title, QString initial)>;
    using DeleteAsker = std::function<QCoro::Task<std::optional<bool>>(QWidget *, QString name)>;
    static void setDialogsForTesting(NameAsker name, DeleteAsker confirm);

    void _toast(const QString &text);
    void _showHint(const QString &text);

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void refreshHeader();
    void refreshBody();
    void refreshRows();
    void layoutColumns();
    void setMutationBusy(bool busy);
    MusicProvider *music() const;

    KugouPlaylistPageInputs m_inputs;
    QString _playlistTitle;
    QList<KugouPlaylistSongDto> m_songs;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    bool m_pinned = false;
    bool m_runtimeAuthReady = false;
    bool m_favorite = false;
    QString m_favoriteExtraId;
    bool m_favoriteBusy = false;
    bool m_mutationBusy = false;
    QSet<QString> m_removingKeys;
    bool m_wasRenamed = false;
    std::optional<QString> m_error;
    int m_nextBeginIndex = 0;
    int m_nextPage = 1;
    int m_loadGeneration = 0;
    Sort m_sort = Sort::defaultOrder;
    bool m_exposed = false;
    bool m_closed = false;

    std::shared_ptr<KugouMusicHomeService> m_homeService;
    std::unique_ptr<KugouAuthService> m_authService;
    KugouCoverPalette *m_palette;
    Closer m_closer;

    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    QWidget *m_content = nullptr;
    KugouCoverPaletteBackground *m_hero = nullptr;
    QWidget *m_headerColumn = nullptr;
    QWidget *m_bodyColumn = nullptr;
    QWidget *m_cover = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_introLabel = nullptr;
    KugouHeaderIconButton *m_favoriteButton = nullptr;
    QWidget *m_spinner = nullptr;
    KugouDetailStatusView *m_status = nullptr;
    KugouSongRowsView *m_rows = nullptr;
    QWidget *m_moreSpinner = nullptr;
    KugouDetailPinnedBar *m_bar = nullptr;
    QWidget *m_miniPlayer = nullptr;
    QWidget *m_barrier = nullptr;
};

// The page route: a user's pop (Esc, the mouse's back button) goes through the page.
class KugouPlaylistPageRoute : public AppPageRoute {
    Q_OBJECT
public:
    explicit KugouPlaylistPageRoute(KugouPlaylistPageInputs inputs);
    bool willPop() override;
};

// Opens the playlist page; the future completes with the mutation result (an int of
// KugouPlaylistMutationResult) or null.
RouteFuture openKugouPlaylistDetailPage(QWidget *context, const KugouPlaylistPageInputs &inputs);
using KugouPlaylistPageOpener = std::function<RouteFuture(QWidget *, const KugouPlaylistPageInputs &)>;
void setKugouPlaylistPageOpenerForTesting(KugouPlaylistPageOpener opener);
