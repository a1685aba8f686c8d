#pragma once

#include "data/models/folder_list_response.h"
#include "screens/storage/storage_page_frame.h"
#include "kit/widgets/music/list_page_chrome.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class StorageBreadcrumbBar;
class StorageFileListView;

// The browser of a cloud drive or WebDAV share the player's file manager is signed in to:
// folder by folder, with a breadcrumb; a music file plays on the player with the other music
// files of its folder. WebDAV opens with the first listing the opener fetched.
class CloudStorageBrowseScreen : public StoragePageFrame {
    Q_OBJECT
public:
    enum class Source { baidu, webdav };

    // One row: a folder keeps its path, a file its path or id in the cloud.
    struct Entry {
        QString name;
        QString path;
        QString filesPath;
        bool isFolder = false;
        bool isScan = false;
    };
    struct Crumb {
        QString name;
        QString path;
    };
    using View = ListStateStack::View;

    CloudStorageBrowseScreen(const QString &name, Source source, const std::optional<FolderListResponse> &initialListing,
                             QWidget *parent = nullptr);
    static void open(QWidget *context, const QString &title, Source source,
                     const std::optional<FolderListResponse> &firstListing = std::nullopt);

    Source source() const { return m_source; }
    View shownView() const;
    const QList<Entry> &entries() const { return m_entries; }
    const QList<Crumb> &breadcrumb() const { return m_breadcrumb; }
    std::optional<QString> errorText() const { return m_error; }
    StorageBreadcrumbBar *breadcrumbBar() const { return m_crumbs; }
    StorageFileListView *listView() const { return m_list; }

    QString _serverType() const;
    QCoro::Task<bool> _loadFolderList(std::optional<QString> folder = std::nullopt);
    void _applyFolderListResponse(const FolderListResponse &listing, const QString &folder);
    QCoro::Task<> _onFolderTap(Entry entry);
    QCoro::Task<> _handleFileTap(Entry entry);
    QCoro::Task<> _playMusicFile(Entry entry);
    QCoro::Task<> _playWebDavMusicFile(Entry entry);
    QCoro::Task<> _goBack();
    QCoro::Task<> _onCrumbTap(int index);

protected:
    void backTapped() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool _deviceUsable() const;
    QStringList _musicFilePaths() const;
    void _updateView();
    void _runRowTap(int row);

    Source m_source;
    QString m_name;
    bool m_loading = true;
    QList<Entry> m_entries;
    std::optional<QString> m_error;
    QList<Crumb> m_breadcrumb;
    QString m_shownFolder;
    bool m_hasShown = false;

    StorageBreadcrumbBar *m_crumbs;
    ListStateStack *m_states;
    QWidget *m_emptyView;
    StorageFileListView *m_list;
};

using CloudStorageSource = CloudStorageBrowseScreen::Source;
