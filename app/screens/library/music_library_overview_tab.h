/*
 * Declares the widget that fetches one overview of the library and shows it as a loading, empty or
 * content view. MusicManagementPage builds it and talks to it through Params: the tab asks for
 * another tab with onSwitchTab and hands its loaded data back with onDataLoaded. In the other
 * direction the page passes a refresh generation, first in Params and later through
 * setRefreshGeneration. The methods that return QCoro::Task are coroutines, so other UI events can
 * run, and the state below can change, while one of them waits.
 */
#pragma once

#include "data/models/music_library_overview_model.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class AsyncOnce;
class SongListActions;
class HorizontalSnapRow;
class MdnsDeviceProvider;
class MusicProvider;
class PullToRefresh;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedLayout;

// The library's first tab: Play All and Shuffle, the four counts, and rows of the recently added
// songs and albums and the new artists, all from one overview request.
class MusicLibraryOverviewTab : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::function<void(int)> onSwitchTab;
        // The page passes its counter again on each of its rebuilds, whatever caused them, so the
        // same number arrives many times. A number that differs from the last one is what tells a
        // new refresh apart.
        int refreshGeneration = 0;
        // The page copies the four counts from here into its tab titles. It drops counts equal to
        // the ones it holds, so reporting the same data twice causes no second rebuild.
        std::function<void(const MusicLibraryOverviewData &)> onDataLoaded;
    };
    enum class View { loading, empty, content };
    static constexpr int kRecentSongsShown = 9;
    static constexpr int kRowItems = 10;
    static constexpr int kPhotoArtists = 10;

    explicit MusicLibraryOverviewTab(const Params &params, QWidget *parent = nullptr);
    ~MusicLibraryOverviewTab() override;
    void setRefreshGeneration(int generation);

    const MusicLibraryOverviewData &overview() const { return _overview; }
    const QHash<QString, QImage> &artistPhotos() const { return _artistPhotos; }
    bool isLoading() const { return _isLoading; }
    bool hasLoadedOnce() const { return _hasLoadedOnce; }
    bool isStartingPlayback() const { return _isStartingPlayback; }
    View shownView() const { return m_view; }
    QAbstractButton *playAllButton() const { return m_playAll; }
    QAbstractButton *rowTitle(int row) const; // 0 songs, 1 albums, 2 artists
    HorizontalSnapRow *shelf(int row) const;
    QString statValue(int index) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    PullToRefresh *pull() const { return m_pull; }
    // How long a play waits for the device's player; ten seconds unless a test sets less.
    void setPlaybackReadyTimeout(std::chrono::milliseconds timeout) { m_readyTimeout = timeout; }

    QCoro::Task<> _loadOverview();
    QCoro::Task<> _playLibrary(bool shuffle);
    // The song is taken by value because a coroutine copies its parameters into its own frame. A
    // reference could dangle once the list it came from is replaced during a wait.
    QCoro::Task<> _playRecentSong(MusicModel song);
    void _openRecentSongsList();
    void _openRecentAlbumsList();
    void _openNewArtistsList();
    int photoLoads() const { return m_photoLoads; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> _performLoadOverview();
    void _openSeeAll(std::function<QWidget *()> build, const QString &route);
    QCoro::Task<> _loadArtistPhotos(QList<ArtistItem> artists);
    void _rebuild();
    void _applySideMargins();
    void _replaceRecentSongFavorite(const MusicModel &song, bool favorite);
    MdnsDeviceProvider *mdns() const;
    MusicProvider *music() const;
    void _bindActions();
    QWidget *buildContent();

    Params m_params;
    SongListActions *m_actions;
    MusicLibraryOverviewData _overview;
    QHash<QString, QImage> _artistPhotos;
    // Starts true to match the loading view that m_view starts with, before any request has been
    // answered.
    bool _isLoading = true;
    bool _hasLoadedOnce = false;
    bool _isStartingPlayback = false;
    std::shared_ptr<AsyncOnce> _loadingFuture;
    bool m_started = false;
    bool m_watchesPlaying = false;
    int m_photoLoads = 0;
    std::chrono::milliseconds m_readyTimeout{10000};

    View m_view = View::loading;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    PullToRefresh *m_pull = nullptr;
    QAbstractButton *m_playAll = nullptr;
    QAbstractButton *m_shuffle = nullptr;
    QList<QWidget *> m_stats;
    QList<QAbstractButton *> m_rowTitles;
    QList<HorizontalSnapRow *> m_shelves;
    QList<QWidget *> m_emptyRows;
    QList<QLayout *> m_insetLayouts; // kept clear of the trailing edge
};
