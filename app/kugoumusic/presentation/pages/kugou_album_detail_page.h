#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_album_detail.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/presentation/pages/kugou_detail_frame.h"
#include "kugoumusic/presentation/pages/kugou_header_icon_button.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouCoverPalette;
class KugouCoverPaletteBackground;
class KugouMusicHomeService;
class KugouSongRowsView;
class QLabel;
class QVBoxLayout;

// The Kugou album page: the cover-coloured header (cover with its CD, title, singer row,
// quality badge and publish time, intro, favourite, more and play-all), then the album's songs
// in pages of 20 as the user scrolls; the pinned bar and the mini player lie over it.
class KugouAlbumDetailPage : public KugouDetailFrame, public FailureStateView {
    Q_OBJECT
public:
    explicit KugouAlbumDetailPage(const KugouAlbumPageInputs &inputs, QWidget *parent = nullptr);
    ~KugouAlbumDetailPage() override;

    // Texts of the header as shown.
    QString _displayTitle() const;
    QString _displayArtistName() const;
    QString qualityLabel() const { return _qualityLabel; }
    QString publishTime() const { return _publishTime; }
    QString intro() const { return _intro; }
    QString coverUrl() const { return _albumImagePath; }
    QString singerId() const { return m_singerId; }
    QString albumExtraId() const { return m_albumExtraId; }
    bool isFavorite() const { return m_favorite; }
    bool isFavoriteBusy() const { return m_favoriteBusy; }
    bool isLoading() const { return m_paging.loading(); }
    bool isLoadingMore() const { return m_paging.loadingMore(); }
    bool hasMore() const { return m_paging.hasMore(); }
    int nextPage() const { return m_paging.nextPage(); }
    std::optional<QString> failureText() const { return m_paging.failure(); }
    const QList<KugouAlbumSong> &songs() const { return m_songs; }
    KugouCoverPalette *palette() const { return m_palette; }
    KugouSongRowsView *rows() const { return m_list.rows; }
    StateView *statusView() const { return m_list.status; }
    QLabel *titleLabel() const { return m_titleLabel; }

    QCoro::Task<> _loadDetail(bool refresh);
    QCoro::Task<> _refreshFavoriteState();
    QCoro::Task<> _toggleFavorite();
    QCoro::Task<> _playSong(KugouAlbumSong song);
    QCoro::Task<> _playAlbum();
    QCoro::Task<> _addAlbumToCurrentPlaylist();
    KugouDeviceCard _buildAlbumCard(const QString &extSongId = QString()) const;
    KugouDeviceSource _albumSource() const;
    QList<KugouSongActionSheetOption> _albumMoreOptions();
    void _showAlbumMoreSheet();
    KugouSongActionSheetArgs _songActionArgs(const KugouAlbumSong &song);
    void _showSongActionSheet(const KugouAlbumSong &song);
    void _openSingerDetail();
    QCoro::Task<> _openSelectedSingerDetail(KugouSongSinger singer);
    static QString _normalizeQualityLabel(const QString &label);
    static QString _pickPreferredText(const QString &current, const QString &candidate);

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrolledNearEnd() override;
    QCoro::Task<> refreshContent() override;

private:
    void buildHeader(QVBoxLayout *column);
    void refreshHeader();
    void refreshBody();

    KugouAlbumPageInputs m_inputs;
    QString _albumTitle;
    QString _albumImagePath;
    QString _artistName;
    QString _intro;
    QString _qualityLabel;
    QString _publishTime;
    QString m_singerId;
    QString m_singerAvatar;
    QString m_albumExtraId;
    bool m_favorite = false;
    bool m_favoriteBusy = false;
    QList<KugouAlbumSong> m_songs;
    TrackListPaging m_paging;

    std::shared_ptr<KugouMusicHomeService> m_homeService;
    KugouCoverPalette *m_palette;

    KugouCoverPaletteBackground *m_hero = nullptr;
    QWidget *m_headerColumn = nullptr;
    QWidget *m_coverStack = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_singerName = nullptr;
    QWidget *m_singerAvatarView = nullptr;
    QWidget *m_qualityRow = nullptr;
    QWidget *m_qualityBadge = nullptr;
    QLabel *m_publishLabel = nullptr;
    QLabel *m_introLabel = nullptr;
    KugouHeaderIconButton *m_favoriteButton = nullptr;
    TrackList m_list{};
};

struct KugouCollectionItem;
// The album page's inputs for a recommend card: the card's title, cover, artist (its singer
// name, else with the fallback its subtitle), publish time, quality label (else the badge's)
// and introduction (the album's, else the card's).
KugouAlbumPageInputs kugouAlbumInputsForCard(const KugouCollectionItem &item, bool artistFallsBackToSubtitle);

// Opens the album page (or the test's opener).
void openKugouAlbumDetailPage(QWidget *context, const KugouAlbumPageInputs &inputs);
