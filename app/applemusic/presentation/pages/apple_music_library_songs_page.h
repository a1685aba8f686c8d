#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/presentation/pages/apple_music_collection_frame.h"
#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "applemusic/presentation/pages/apple_music_library_paging.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppleMusicService;
class AppleMusicTrackListModel;
class QListView;

// The songs of the user's library, 25 at a time; a row plays its song alone, its more button
// opens the five standard actions.
class AppleMusicLibrarySongsPage : public AppleMusicCollectionFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    static constexpr int kLoadMoreExtent = 220;

    explicit AppleMusicLibrarySongsPage(QWidget *parent = nullptr);
    ~AppleMusicLibrarySongsPage() override;

    // In order, the first of each trimmed id; blank ids dropped.
    static QList<AppleMusicTrack> _distinctTracksById(const QList<AppleMusicTrack> &tracks);

    const QList<AppleMusicTrack> &tracks() const { return m_paging.rows; }
    bool isLoading() const { return m_paging.load.isLoading(); }
    bool isLoadingMore() const { return m_paging.load.isLoadingMore(); }
    bool hasMore() const { return m_paging.load.hasMore(); }
    int pageIndex() const { return m_paging.pageIndex(); }
    // The failed load as the page shows it.
    std::optional<QString> errorMessage() const;
    StateView *states() const { return m_states; }
    QListView *list() const { return m_list; }
    QWidget *loadMoreSpinner() const { return m_moreSpinner; }

    QCoro::Task<> _loadSongs();
    QCoro::Task<> _loadMoreSongs();
    void _playTrack(int row);
    QCoro::Task<> _showTrackActionSheet(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void showTracks();
    std::shared_ptr<AppleMusicService> m_service;
    AppleMusicLibraryPaging<AppleMusicTrack> m_paging;
    AppleMusicTrackListModel *m_model;
    QListView *m_list;
    StateView *m_states;
    QWidget *m_moreSpinner;
};
