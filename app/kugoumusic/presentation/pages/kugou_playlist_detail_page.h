#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"
#include "kugoumusic/presentation/pages/kugou_header_icon_button.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/route.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class KugouCoverPalette;
class KugouCoverPaletteBackground;
class StateView;
class KugouHeaderIconButton;
class KugouMusicHomeService;
class KugouSongRowsView;
class QLabel;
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
class KugouPlaylistDetailPage : public KugouDetailFrame, public FailureStateView {
    Q_OBJECT
public:
    enum class Sort { defaultOrder = 0, smartOrder = 1 };

    explicit KugouPlaylistDetailPage(const KugouPlaylistPageInputs &inputs, QWidget *parent = nullptr);
    ~KugouPlaylistDetailPage() override;

    const KugouPlaylistPageInputs &inputs() const { return m_inputs; }
    const QList<KugouPlaylistSong> &songs() const { return m_songs; }
    bool isLoading() const { return m_paging.loading(); }
    bool isLoadingMore() const { return m_paging.loadingMore(); }
    bool hasMore() const { return m_paging.hasMore(); }
    int nextPage() const { return m_paging.nextPage(); }
    Sort sort() const { return m_sort; }
    std::optional<QString> errorMessage() const { return m_paging.failure(); }
    bool isFavorite() const { return m_favorite; }
    QString favoriteExtraId() const { return m_favoriteExtraId; }
    bool mutationBusy() const { return m_mutationBusy; }
    QSet<QString> removingKeys() const { return m_removingKeys; }
    KugouCoverPalette *palette() const { return m_palette; }
    KugouSongRowsView *rows() const { return m_list.rows; }
    StateView *statusView() const { return m_list.status; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *barrier() const { return m_barrier; }
    bool showsDefaultCover() const { return _shouldUseDefaultCover(); }

    bool _shouldShowFavoriteActions() const { return m_inputs.source != KugouPlaylistSongSource::selfBuilt; }
    bool _shouldUseDefaultCover() const { return m_inputs.source != KugouPlaylistSongSource::regular && m_inputs.songCount <= 0; }
    KugouBiPage _playlistBiPage() const;

    QCoro::Task<> _loadSongs(bool reset);
    QCoro::Task<> _refreshFavoriteState();
    QCoro::Task<> _toggleFavorite();
    KugouSongActionSheetArgs _songActionArgs(const KugouPlaylistSong &song);
    void _showSongActionSheet(const KugouPlaylistSong &song);
    QCoro::Task<> _openSingerDetail(KugouPlaylistSong song, std::optional<KugouSongSinger> selectedSinger = std::nullopt);
    QCoro::Task<> _openAlbumDetail(KugouPlaylistSong song);
    QCoro::Task<> _removeSongFromPlaylist(KugouPlaylistSong song);
    static QString _normalizeSongRemovalError(const QString &textForm, const S &messages);
    QCoro::Task<> _playSong(KugouPlaylistSong song);
    QCoro::Task<> _playPlaylist();
    QCoro::Task<> _addPlaylistToCurrentPlaylist();
    KugouDeviceCard _buildPlaylistCard(const QString &extSongId = QString()) const;
    KugouDeviceSource _playlistSource() const;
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

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void scrolledNearEnd() override;
    QCoro::Task<> refreshContent() override;
    void layoutOverlays() override;
    void closePage() override { _closePage(); }

private:
    void buildHeader(QVBoxLayout *column);
    void refreshHeader();
    void refreshBody();
    void refreshRows();
    void setMutationBusy(bool busy);

    KugouPlaylistPageInputs m_inputs;
    QString _playlistTitle;
    QList<KugouPlaylistSong> m_songs;
    TrackListPaging m_paging;
    bool m_favorite = false;
    QString m_favoriteExtraId;
    bool m_favoriteBusy = false;
    bool m_mutationBusy = false;
    QSet<QString> m_removingKeys;
    bool m_wasRenamed = false;
    Sort m_sort = Sort::defaultOrder;
    bool m_closed = false;

    std::shared_ptr<KugouMusicHomeService> m_homeService;
    KugouCoverPalette *m_palette;
    Closer m_closer;

    KugouCoverPaletteBackground *m_hero = nullptr;
    QWidget *m_headerColumn = nullptr;
    QWidget *m_cover = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_introLabel = nullptr;
    KugouHeaderIconButton *m_favoriteButton = nullptr;
    TrackList m_list{};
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
