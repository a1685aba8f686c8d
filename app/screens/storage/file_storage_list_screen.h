#pragma once

#include "data/models/folder_list_response.h"
#include "screens/storage/storage_page_frame.h"

#include <QtCore/QList>

#include <QCoro/QCoroTask>

class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class StorageBodyStack;

// The entry page of everything the player holds as files: the file favourites, one entry per
// storage volume (internal storage, USB drives, disks) with its free and total space, the
// network servers and the CD drive. Only the volumes come from the player.
class FileStorageListScreen : public StoragePageFrame {
    Q_OBJECT
public:
    explicit FileStorageListScreen(QWidget *parent = nullptr);
    static void open(QWidget *context);

    bool isLoading() const { return m_loading; }
    const QList<FolderItem> &storages() const { return m_storages; }
    // The entry buttons in list order (favourites, volumes, servers, CD).
    QList<QWidget *> entries() const;
    PullToRefresh *refresher() const { return m_refresh; }

    QCoro::Task<> _loadFolderList();
    QCoro::Task<> _openFavorites();
    void _openStorage(int index);
    void _openServers();
    void _openCd();
    // The title of a volume: "Internal Shared Storage" for the internal one, else its name.
    static QString _storageDisplayName(const QWidget *context, const FolderItem &item);
    // Free and total space joined, or empty unless both are known.
    static QString _storageSubtitle(const FolderItem &item);

protected:
    void insetsChanged() override;

private:
    bool deviceUsable() const;
    void rebuildEntries();

    bool m_loading = true;
    QList<FolderItem> m_storages;
    StorageBodyStack *m_body;
    QScrollArea *m_scroll;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    PullToRefresh *m_refresh;
};
