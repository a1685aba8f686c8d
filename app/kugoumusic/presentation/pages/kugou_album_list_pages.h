#pragma once

#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouAuthService;
class KugouListPageFrame;
class KugouMusicHomeService;
class KugouSongRowsView;

// Which albums a list page pages through.
enum class KugouAlbumListKind { category, singer };

// The orders of a singer's album list: the value sent as "sort".
enum class KugouSingerAlbumSort { publishTime = 1, quality = 2, hot = 3 };

// The full album list of a category or a singer, 20 a page as the user scrolls (the singer's
// in one of three orders). A tap opens the album; each row's sheet queues the whole album on the
// player or adds it to the favourite albums.
class KugouAlbumListPage : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    KugouAlbumListPage(KugouAlbumListKind kind, const QString &id, const QString &name, QWidget *parent = nullptr);
    ~KugouAlbumListPage() override;

    KugouAlbumListKind kind() const { return m_kind; }
    // "分类" or "歌手" for a blank name.
    QString displayName() const;
    QString title() const;
    const QList<KugouAlbum> &albums() const { return m_albums; }
    bool isLoading() const { return m_paging.loading(); }
    bool isLoadingMore() const { return m_paging.loadingMore(); }
    bool hasMore() const { return m_paging.hasMore(); }
    int nextPage() const { return m_paging.nextPage(); }
    std::optional<QString> failureText() const { return m_paging.failure(); }
    KugouSingerAlbumSort sort() const { return m_sort; }
    KugouListPageFrame *frame() const { return m_frame; }
    KugouSongRowsView *rows() const { return m_rows; }

    QCoro::Task<> _loadAlbums(bool reset);
    QString _sheetSubtitle(const KugouAlbum &album) const;
    QList<KugouSongActionSheetOption> _albumMoreOptions(const KugouAlbum &album);
    void _showAlbumMoreSheet(const KugouAlbum &album);
    KugouDeviceCard _buildAlbumCard(const KugouAlbum &album) const;
    KugouDeviceSource _albumSource() const;
    QCoro::Task<> _addAlbumToCurrentPlaylist(KugouAlbum album);
    QCoro::Task<> _favoriteAlbum(KugouAlbum album);
    QCoro::Task<ServiceResult<void>> _ensureRuntimeAuthReady();
    static QString _normalizeErrorMessage(const QString &textForm);
    QCoro::Task<> _showSortSheet();

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshView();
    void closePage();
    void showHint(const QString &text);

    KugouAlbumListKind m_kind;
    QString m_id;
    QString m_name;
    QList<KugouAlbum> m_albums;
    TrackListPaging m_paging;
    bool m_authReady = false;
    bool m_favoriting = false;
    KugouSingerAlbumSort m_sort = KugouSingerAlbumSort::publishTime;
    std::shared_ptr<KugouMusicHomeService> m_homeService;
    std::unique_ptr<KugouAuthService> m_authService;
    KugouListPageFrame *m_frame = nullptr;
    KugouSongRowsView *m_rows = nullptr;
};

// Pushes the list page (or the test's opener).
void openKugouAlbumListPage(QWidget *context, KugouAlbumListKind kind, const QString &id, const QString &name);
using KugouAlbumListOpener = std::function<void(QWidget *, KugouAlbumListKind, const QString &, const QString &)>;
void setKugouAlbumListOpenerForTesting(KugouAlbumListOpener opener);
