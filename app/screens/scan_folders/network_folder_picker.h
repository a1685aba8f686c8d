#pragma once

#include "screens/scan_folders/folder_picker_page.h"
#include "screens/storage/storage_page_frame.h"

#include <QCoro/QCoroTask>

#include <optional>

class PickerAddButton;
class StorageBodyStack;
class StorageBreadcrumbBar;
class StorageFileListView;

// The network servers the player knows, to pick one to browse for a scan folder; the server
// list page (sign-in, adding a server) is one tap away. An added folder closes the page with it.
class NetworkServerScreen : public StoragePageFrame {
    Q_OBJECT
public:
    struct ServerRow {
        QString name;
        QString ip;
        QString serverType;
    };

    explicit NetworkServerScreen(QWidget *parent = nullptr);

    const QList<ServerRow> &servers() const { return m_servers; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }
    StorageFileListView *list() const { return m_list; }

    QCoro::Task<> _loadServerList();
    void _openServer(int row);
    void _openServerList();

protected:
    void insetsChanged() override;

private:
    QList<ServerRow> m_servers;
    bool m_loading = false;
    std::optional<QString> m_error;
    StorageFileListView *m_list;
    StorageBodyStack *m_body;
    QWidget *m_jump = nullptr;
};

// Browses one network server through the player, level by level ("go_back" climbs), marks a
// folder and adds it as a scan folder under the path the player mounts it at.
class NetworkServerBrowserScreen : public FolderPickerPage {
    Q_OBJECT
public:
    struct Crumb {
        QString label;
        QString path;
    };
    static inline const QString kRootDirectory = QStringLiteral("__ROOT_DIRECTORY__");
    static inline const QString kNetworkServer = QStringLiteral("__NETWORK_SERVER__");
    static inline const QString kRoot = QStringLiteral("__ROOT__");

    NetworkServerBrowserScreen(const QString &serverName, const QString &serverAddress, const QString &serverType, QWidget *parent = nullptr);

    const QList<Crumb> &crumbs() const { return m_crumbs; }
    const QStringList &pathStack() const { return m_pathStack; }
    std::optional<QString> currentFolder() const { return m_currentFolder; }
    QString rootFolderParam() const { return m_rootFolderParam; }
    QString breadcrumbLabel(const QString &label) const;

    QCoro::Task<bool> _loadFolderContents(std::optional<QString> folder = std::nullopt, bool resetToRoot = false, bool useGoBack = false);
    QCoro::Task<> _navigateToFolder(int row);
    QCoro::Task<bool> _performNavigateBack();
    QCoro::Task<> _handleBreadcrumbTap(int index);
    void _onSelectFolder(int row);
    QCoro::Task<> _onAddButtonPressed();
    void _handleFileTap(int row);
    // One entry of the music file sheet ("play", "queue" or "favorite") for the file at path.
    QCoro::Task<> _runFileOption(QString key, QString path, QString name);

protected:
    void backTapped() override;
    void rowTapped(int row) override;
    void markTapped(int row) override { _onSelectFolder(row); }
    void crumbTapped(int index) override;
    void addTapped() override;
    void reloadTapped() override;

private:
    void updateCrumbs();

    QString m_serverName;
    QString m_serverAddress;
    QString m_serverType;
    QString m_rootLabel;
    QString m_rootFolderParam;
    QList<Crumb> m_crumbs;
    QStringList m_pathStack;
    std::optional<QString> m_currentFolder;
};
