#pragma once

#include "screens/scan_folders/scan_library_tab.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>

class AlbumsTab;
class GenreListScreen;
class MusicLibraryOverviewTab;
class ArtistsTab;
class LibraryTabBar;
class QAbstractButton;
class QLabel;
class QStackedWidget;
class SongsTab;

// The player's music library: six tabs (overview, songs, albums, artists, genres, sources), a
// title naming the tab with its count, the tab's actions, and what the tabs share: the device,
// the songs' sort, each list tab's list or grid choice, the counts and the refresh counters.
class MusicManagementPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 6;
    enum Tab { overview = 0, songs = 1, albums = 2, artists = 3, genres = 4, sources = 5 };

    explicit MusicManagementPage(int initialTabIndex = 0, QWidget *parent = nullptr);
    ~MusicManagementPage() override;
    // Pushes the page on the navigator of context (the bottom bar hides while scrolling).
    static void open(QWidget *context, int initialTabIndex = 0);

    QString _buildPageTitle() const;
    bool _isCurrentTabGridView() const { return _tabGridViewModes.value(_currentTabIndex, false); }
    // The current tab is a grid or the overview's shelves, which use a wide window.
    bool showsWideTab() const;
    std::optional<QString> deviceSn() const { return _deviceSn; }
    // Whether a back request may leave the page now; otherwise it returns to the overview.
    bool _handleSystemBack();

    void selectTab(int index);
    void _toggleCurrentTabView();
    void _showSortOptionsPopup();
    void _refreshAllData();
    void _handleSongsSortTypeResolved(const QString &sortType);
    void _handleSourceCountChanged(int count);
    void setCounts(std::optional<int> songs, std::optional<int> albums, std::optional<int> artists, std::optional<int> sources);

    SongsTab *songsTab() const { return m_songsTab; }
    AlbumsTab *albumsTab() const { return m_albumsTab; }
    ArtistsTab *artistsTab() const { return m_artistsTab; }
    GenreListScreen *genresTab() const { return m_genresTab; }
    MusicLibraryOverviewTab *overviewTab() const { return m_overviewTab; }
    LibraryTabBar *tabBar() const { return m_tabBar; }
    QAbstractButton *actionButton(const QString &key) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _layoutColumn();
    void _ensureTab(int index);

    int _currentTabIndex;
    std::optional<QString> _deviceSn;
    int _libraryRefreshCounter = 0;
    int _overviewRefreshCounter = 0;
    std::optional<QString> _songsSortType;
    QHash<int, bool> _tabGridViewModes{{1, false}, {2, false}, {3, false}};
    std::optional<int> _songCount, _albumCount, _artistCount, _sourceCount;
    ScanLibraryTabController _scanLibraryTabController;

    QWidget *m_column;
    QLabel *m_title = nullptr;
    QWidget *m_actions = nullptr;
    QHash<QString, QAbstractButton *> m_actionButtons;
    LibraryTabBar *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    std::array<QWidget *, kTabCount> m_tabs{};
    SongsTab *m_songsTab = nullptr;
    AlbumsTab *m_albumsTab = nullptr;
    ArtistsTab *m_artistsTab = nullptr;
    GenreListScreen *m_genresTab = nullptr;
    MusicLibraryOverviewTab *m_overviewTab = nullptr;
    ScanLibraryTab *m_sourcesTab = nullptr;
};

// The library's tab bar: labels on a rounded pill for the selected one, scrollable sideways, and
// faded at its right edge while more tabs lie beyond.
class LibraryTabBar : public QWidget {
    Q_OBJECT
public:
    explicit LibraryTabBar(const QStringList &labels, QWidget *parent = nullptr);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    // Distance still to scroll to the right, in px.
    int remainingScroll() const;
    bool showsFade() const { return remainingScroll() > 1; }
    void scrollBy(int dx);
    QRect tabRect(int index) const;
    // The mask's stops over a width: fully visible to (w - 40) / w, gone at (w - 4) / w.
    static std::pair<double, double> fadeStops(double width);
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(int index);
    void fadeChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int contentWidth() const;
    QStringList m_labels;
    int m_current = 0;
    int m_offset = 0;
    bool m_fade = true;
};
