#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "kit/widgets/common/content_column.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "data/models/music_model.h"
#include "kit/navigation/app_navigator.h"
#include "screens/search/search_result_rows.h"
#include "kit/widgets/music/song_list_actions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class KeyboardDismissFocusSynchronizer;
class MiniPlayer;
class MdnsDeviceProvider;
class MusicProvider;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class SearchProvider;
class SegmentedTabBar;
class SwipePageView;
enum class SearchScope;

// The search results: its own keyword field (searched 400 ms after typing stops), songs,
// albums and artists tabs grouped by source, and the pages and plays the rows lead to.
class SearchHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 400;
    static constexpr int kMaxColumn = ContentColumn::kMaxWidth;

    explicit SearchHistoryScreen(std::optional<QString> initialKeyword = std::nullopt, QWidget *parent = nullptr);
    ~SearchHistoryScreen() override;
    // Pushes the page; the returned route result completes when it is closed.
    static void open(QWidget *context, std::optional<QString> initialKeyword = std::nullopt, std::function<void()> onClosed = {});

    enum class TabBody { loading, error, empty, results };
    TabBody tabBody(int tab) const;
    SearchResultModel *tabModel(int tab) const { return m_models.value(tab); }
    QListView *tabList(int tab) const { return m_lists.value(tab); }
    QLineEdit *keywordField() const { return m_field; }
    MiniPlayer *miniPlayer() const { return m_mini; }
    SegmentedTabBar *tabBar() const { return m_tabBar; }
    int currentTab() const;
    void setCurrentTab(int tab);
    QString currentKeyword() const { return _currentKeyword; }

    // The row actions, by source (public for the tests that drive them with result records).
    void _playSong(const MusicModel &song);
    void _playKugouHifiSong(const MusicModel &song);
    void _playNeteaseSong(const MusicModel &song);
    void _playAppleMusicSong(const MusicModel &song);
    void _showSpotifyPlaybackUnsupported();
    bool isAppleMusicPlaybackInFlight() const { return _isAppleMusicPlaybackInFlight; }
    // The sign-in check of Apple Music taps; tests hand in their own.
    void setAppleMusicPlaybackLoginGuard(AppleMusicPlaybackLoginGuard guard) { _appleMusicPlaybackLoginGuard = std::move(guard); }
    void _onOptionSelected(const QString &key, const MusicModel &song);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SearchScope _currentSearchScope() const;
    void _onKeywordChanged(const QString &text);
    void _scheduleSearch(const QString &text);
    void _submit();
    void _onTabChanged(int tab);
    void _retry();
    void _onEngineChanged();
    void _rebuildSongs();
    void _rebuildAlbums();
    void _rebuildArtists();
    void _showBody(int tab, TabBody body);
    // The albums or artists tab when nothing but the searching flag changed, or only the library
    // list grew: true when the tab is up to date without a rebuild.
    bool _updateInPlace(int tab, const void *const from[5], const void *built[5], bool flag, bool &builtFlag, quint64 stamp,
                        quint64 builtStamp, qsizetype libraryCount, qsizetype &libraryRows,
                        const std::function<SearchResultRow(int)> &libraryRow);
    void _activate(int tab, int row);
    // The service's album or artist page for a streaming row.
    void _openStreamingAlbum(const SearchResultRow &row);
    void _openStreamingArtist(const SearchResultRow &row);
    void _pushStreamingPage(AppPageRoute::Builder page);
    void _dismissKeyboard();
    void _placeMiniPlayer();
    void _preloadArtistPhotos();
    QCoro::Task<> _initialize();
    QCoro::Task<> _playLibrary(MusicModel song);
    QCoro::Task<> _playKugou(MusicModel song);
    QCoro::Task<> _playNetease(MusicModel song);
    QCoro::Task<> _playAppleMusic(MusicModel song);
    QCoro::Task<> _sendAppleMusicPlayRequest();
    QCoro::Task<> _refreshAfterRemoval();
    SongListActions::Config _actionsConfig();
    bool _deviceUsable() const;
    void _toast(const QString &text);

    QPointer<SearchProvider> m_engine;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<MusicProvider> m_music;
    QWidget *m_column;
    QLineEdit *m_field;
    MiniPlayer *m_mini = nullptr;
    SegmentedTabBar *m_tabBar;
    SwipePageView *m_tabs;
    QList<QStackedWidget *> m_bodies;
    QList<QListView *> m_lists;
    QList<SearchResultModel *> m_models;
    QList<QWidget *> m_emptyViews;
    QList<QWidget *> m_errorViews;
    TrackRowPressFade *m_feedback;
    SongListActions *m_actions;
    QTimer *_debounceTimer;
    KeyboardDismissFocusSynchronizer *_keyboardFocusSynchronizer;
    QString _currentKeyword;
    std::optional<QString> _deviceSn;
    // From the sign-in check of one Apple Music tap until its check and play request have ended.
    bool _isAppleMusicPlaybackInFlight = false;
    // The tap the running Apple Music play sends: the song, its id, the queue and its index.
    struct ApplePlay {
        MusicModel song;
        QString songId;
        QList<AppleMusicTrack> queue;
        int index = 0;
    };
    std::optional<ApplePlay> _appleMusicPlay;
    AppleMusicPlaybackLoginGuard _appleMusicPlaybackLoginGuard = AppleMusicPlaybackLoginGuard::forDevice();
    QString _lastArtistResultsSignature;
    // The lists the albums and artists tabs were last built from, by identity.
    const void *m_albumsBuiltFrom[5] = {};
    const void *m_artistsBuiltFrom[5] = {};
    bool m_albumsFlag = false;
    bool m_artistsFlag = false;
    // The library list's stamp and how many of its records have rows, so that a list the
    // engine only lengthened gets the rows of its tail alone.
    quint64 m_albumsStamp = 0;
    quint64 m_artistsStamp = 0;
    qsizetype m_albumsLibraryRows = 0;
    qsizetype m_artistsLibraryRows = 0;
};
