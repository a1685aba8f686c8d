#pragma once

#include "screens/scan_folders/folder_picker_page.h"
#include "screens/storage/storage_page_frame.h"

#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

class PickerAddButton;
class StorageBodyStack;
class StorageBreadcrumbBar;
class StorageFileListView;

// The first page of adding a scan folder: the player's own storage or a network server. The
// picker's result (the added folder, or true) closes this page with the same value.
class AddFolderScreen : public StoragePageFrame {
    Q_OBJECT
public:
    explicit AddFolderScreen(QWidget *parent = nullptr);
    // A route result that says a folder was added: true, or a map with "folderPath".
    static bool isAddedFolderResult(const QVariant &result);
    // Closes the page with result when it says a folder was added.
    static void passOn(QWidget *page, const QVariant &result);

    StorageFileListView *list() const { return m_list; }
    void _handleLocalStorage();
    void _navigateToNetworkServerScreen();

private:
    StorageFileListView *m_list;
};

// Walks the player's storage folder by folder, marks one folder and asks the player to scan it.
// Closes with {"folderPath", "folderName"} once the player took it.
class LocalStorageScreen : public FolderPickerPage {
    Q_OBJECT
public:
    struct Crumb {
        QString name;
        QString path;
    };

    explicit LocalStorageScreen(QWidget *parent = nullptr);

    const QList<Crumb> &breadcrumbs() const { return m_breadcrumbs; }

    QCoro::Task<bool> _loadFolderList(std::optional<QString> folder);
    QCoro::Task<> _onFolderTap(int row);
    void _onSelectTap(int row);
    QCoro::Task<> _handleBreadcrumbTap(int index);
    QCoro::Task<> _goBack();
    QCoro::Task<> _onAddButtonPressed();

protected:
    void backTapped() override;
    void rowTapped(int row) override;
    void markTapped(int row) override { _onSelectTap(row); }
    void crumbTapped(int index) override;
    void addTapped() override;
    void reloadTapped() override;

private:
    void updateBreadcrumbBar();

    QList<Crumb> m_breadcrumbs;
};
