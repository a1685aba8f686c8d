#pragma once

#include "data/models/file_favorite_browse_response.h"
#include "data/models/file_favorites_response.h"
#include "data/repositories/paged_loader.h"
#include "screens/storage/storage_page_frame.h"
#include "kit/widgets/music/list_page_chrome.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppButton;
class StorageBreadcrumbBar;
class StorageFileListView;

// One breadcrumb step inside a favourite; no node reference is the favourite's top folder.
struct _BrowseLocation {
    QString label;
    std::optional<QString> nodeRef;
};

// Where a navigation goes and the breadcrumb it leaves when its first page succeeds.
struct _BrowseNavigation {
    std::optional<QString> nodeRef;
    QList<_BrowseLocation> locations;
};

// Inside one file favourite: the player names every folder and file by an opaque node reference
// and lists a folder in cursor pages; the app never builds paths. A file plays on the player in
// the context it chooses.
class FileFavoriteBrowseScreen : public StoragePageFrame {
    Q_OBJECT
public:
    static constexpr int kPageLimit = 100;
    static constexpr int kLoadMoreDistancePx = 200;
    using View = ListStateStack::View;

    FileFavoriteBrowseScreen(FileFavorite favorite, bool playSupported, QWidget *parent = nullptr);
    ~FileFavoriteBrowseScreen() override;
    static void open(QWidget *context, const FileFavorite &favorite, bool playSupported);

    View shownView() const;
    const QList<FileFavoriteNode> &folders() const { return m_folders; }
    const QList<FileFavoriteNode> &files() const { return m_files; }
    const QList<_BrowseLocation> &history() const { return _history; }
    bool hasMore() const { return m_load.hasMore(); }
    bool isLoadingMore() const { return m_load.isLoadingMore(); }
    std::optional<QString> errorText() const { return m_load.error(); }
    std::optional<QString> loadMoreError() const { return m_loadMoreError; }
    std::optional<QString> nextCursor() const { return m_nextCursor; }
    std::optional<QString> currentNodeRef() const { return m_currentNodeRef; }
    std::optional<QString> playingNodeRef() const { return m_playingNodeRef; }
    bool footerShown() const;
    bool showsEmptyMessage() const;
    StorageBreadcrumbBar *breadcrumbBar() const { return m_crumbs; }
    StorageFileListView *listView() const { return m_list; }
    QWidget *footer() const { return m_footer; }
    // Whether a user's back request (key, gesture) may close the page now.
    bool allowsDirectPop() const { return _history.size() < 2; }

    QCoro::Task<bool> _navigate(_BrowseNavigation navigation);
    QCoro::Task<FileFavoriteBrowseResponse> _loadPage(std::optional<QString> nodeRef, std::optional<QString> cursor);
    QCoro::Task<> _loadMore();
    static QList<FileFavoriteNode> _appendUnique(const QList<FileFavoriteNode> &existing, const QList<FileFavoriteNode> &incoming);
    static QString _nodeIdentity(const FileFavoriteNode &node);
    QCoro::Task<> _openFolder(FileFavoriteNode node);
    QCoro::Task<> _playFile(FileFavoriteNode node);
    QCoro::Task<bool> _goToBreadcrumb(int index);
    QCoro::Task<bool> _goBack();
    QCoro::Task<> _handleLeadingBack();
    // The back request the pop guard refused: go up one level.
    void backRefused();

protected:
    void backTapped() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _updateView();
    void _updateRows(bool keepScroll);
    void _updateFooter();
    void _maybeLoadMoreFromScroll();
    void _runRowTap(int row);
    void _close();

    FileFavorite m_favorite;
    bool m_playSupported;
    // The device's answers say whether more of a folder follow.
    PagedLoader m_load = PagedLoader::moreFromAnswers();
    std::optional<QString> m_loadMoreError;
    std::optional<QString> m_nextCursor;
    QList<FileFavoriteNode> m_folders;
    QList<FileFavoriteNode> m_files;
    std::optional<QString> m_currentNodeRef;
    std::optional<QString> m_playingNodeRef;
    std::optional<_BrowseNavigation> m_failedNavigation;
    QList<_BrowseLocation> _history;
    bool m_closing = false;
    bool m_loadMoreScheduled = false;

    StorageBreadcrumbBar *m_crumbs;
    ListStateStack *m_states;
    QWidget *m_listPage;
    StorageFileListView *m_list;
    QWidget *m_emptyMessage;
    QWidget *m_footer;
    QWidget *m_footerSpinner;
    AppButton *m_footerRetry;
};
