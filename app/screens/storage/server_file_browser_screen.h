#pragma once

#include "data/models/folder_list_response.h"
#include "screens/storage/storage_page_frame.h"
#include "screens/storage/pending_play_highlight.h"
#include "screens/storage/storage_bar_action.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class MdnsDeviceProvider;
class MusicProvider;

// One place the user has been in a server: the label of its crumb, the folder value that
// opened it and its absolute path on the player. The root has only its label.
struct _FolderLocation {
    QString label;
    std::optional<QString> folder;
    std::optional<QString> directPath;
    bool isRoot = false;
};

// Browses the folders and files of one network server through the player and plays a music
// file there. The player is walked step-wise (a sub-folder by its name, "go_back" for one level
// up) or by absolute path under "/mnt/nfs/" and "/mnt/smb/"; the position changes only after a
// listing was shown.
class ServerFileBrowserScreen : public StoragePageFrame {
    Q_OBJECT
public:
    ServerFileBrowserScreen(const QString &serverAddress, const QString &serverName, const QString &serverType, QWidget *parent = nullptr);
    ~ServerFileBrowserScreen() override;
    static void open(QWidget *context, const QString &serverAddress, const QString &serverName, const QString &serverType);

    const QList<FolderItem> &folders() const { return m_folders; }
    const QList<FileItem> &files() const { return m_files; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }
    std::optional<QString> currentFolder() const { return m_currentFolder; }
    const QList<_FolderLocation> &locationStack() const { return m_stack; }
    bool absolutePathMode() const { return m_absoluteMode; }
    QString title() const;
    StorageFileListView *list() const { return m_list; }
    StorageBreadcrumbBar *breadcrumbBar() const { return m_bar; }
    StorageBodyStack *body() const { return m_body; }
    PendingPlayHighlight *pending() const { return m_pending; }

    QCoro::Task<bool> _loadFolderContents(std::optional<QString> folder = std::nullopt, bool resetToRoot = false,
                                          bool treatEmptyAsFailure = false, bool useGoBack = false);
    QCoro::Task<bool> _navigateToFolder(FolderItem folder);
    QCoro::Task<bool> _navigateBack();
    QCoro::Task<bool> _navigateToLocationDirect(_FolderLocation location, QList<_FolderLocation> stack, bool treatEmptyAsFailure);
    QCoro::Task<bool> _navigateBackLegacy();
    QCoro::Task<> _handleBreadcrumbTap(int index);
    QCoro::Task<> _handleFileClick(FileItem file);
    QCoro::Task<> _playMusicFile(FileItem file);
    QList<_FolderLocation> _buildBreadcrumbLocations() const;
    QString _folderDisplayName(const QString &value) const;
    static std::optional<QString> _directPathFor(const _FolderLocation &location);
    static bool _isMountedAbsolutePath(const QString &path);
    void tapRow(int row);
    // Back: one level up, or the page closes when it is at the server's top or the climb fails.
    void climbOrClose();
    void _close();

protected:
    void backTapped() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showListing(bool samePlace);
    void updateChrome();
    bool isRowPlaying(const StorageFileRow &row) const;
    QString currentLabelOrName() const;
    void reloadCurrent();

    QString m_address;
    QString m_name;
    QString m_type;
    QList<FolderItem> m_folders;
    QList<FileItem> m_files;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_currentFolder;
    std::optional<QString> m_currentDirectPath;
    std::optional<QString> m_currentLabel;
    QList<_FolderLocation> m_stack;
    bool m_absoluteMode = false;
    bool m_climbing = false;
    std::optional<QString> m_shownFolder;
    StorageBreadcrumbBar *m_bar;
    StorageFileListView *m_list;
    StorageBodyStack *m_body;
    StorageBarAction *m_refresh;
    PendingPlayHighlight *m_pending;
    QPointer<MusicProvider> m_music;
};
