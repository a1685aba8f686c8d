#pragma once

#include "data/models/music_model.h"
#include "data/repositories/paged_loader.h"
#include "screens/storage/storage_page_frame.h"
#include "kit/widgets/music/song_list_actions.h"
#include "kit/widgets/music/track_list_model.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class MusicProvider;
class PullToRefresh;
class QLabel;
class SmoothListView;
class SongListModel;
class StorageBodyStack;

// The songs the player found in one scan folder, 200 a page: the first page at once, up to four
// more fetched behind it, later pages near the end of the list. Plays a song or the whole folder,
// and offers the song options (queue, playlist, favourite, details).
class FolderMusicListScreen : public StoragePageFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static constexpr int kPrefetchBefore = 5;

    FolderMusicListScreen(const QString &folderPath, const QString &folderName, QWidget *parent = nullptr);
    ~FolderMusicListScreen() override;
    static void open(QWidget *context, const QString &folderPath, const QString &folderName);

    SongListModel *songs() const { return m_songs; }
    SmoothListView *listView() const { return m_list; }
    bool isLoading() const { return m_load.isLoading(); }
    // A read near the list's end (the prefetch behind the first page is not one).
    bool isLoadingMore() const { return m_load.isLoadingMore() && !m_prefetching; }
    bool isPrefetching() const { return m_prefetching; }
    bool hasMore() const { return m_load.hasMore(); }
    int nextPage() const { return m_load.nextPage(); }
    std::optional<QString> errorMessage() const { return m_load.error(); }
    StorageBodyStack *body() const { return m_body; }
    QLabel *footer() const { return m_footer; }

    QCoro::Task<> _loadFolderMusic();
    QCoro::Task<> _loadMoreMusic();
    QCoro::Task<> _playMusic(MusicModel song);
    QCoro::Task<> _playAllMusic();
    void _showMusicOptionsBottomSheet(int row);
    void _handleWebSocketMessage(const QString &text);

protected:
    void insetsChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _prefetchInitialMusicPages(PagedLoader::Request first);
    // A page read behind the first: applied to the list, or false when it brought nothing new
    // and the list ends with what it shows.
    bool applyPrefetchedPage(const PagedLoader::Request &request, const QList<MusicModel> &songs);
    // Whether a page brings no song the list does not show already (the player ignored the page).
    bool bringsNothingNew(const QList<MusicModel> &page) const;
    SongListActions::Config _actionsConfig();
    void showError(const QString &text);
    void updateFooter();
    void placeFooter();
    void showContentOrEmpty();

    QString m_folderPath;
    QString m_folderName;
    TrackListModel *m_songs;
    SongListActions *m_actions;
    SmoothListView *m_list;
    QWidget *m_listPage;
    StorageBodyStack *m_body;
    QLabel *m_footer;
    PullToRefresh *m_pull;
    PagedLoader m_load;
    bool m_prefetching = false;
    int m_footerInset = -1;
    QPointer<MusicProvider> m_music;
};
