#pragma once

#include "screens/scan_folders/folder_picker_widgets.h"
#include "screens/scan_folders/picker_add_button.h"
#include "screens/storage/storage_page_frame.h"

class MdnsDeviceProvider;
class StorageBodyStack;
class StorageBreadcrumbBar;

// The frame both folder pickers share: the breadcrumb strip, the rows with their marks, the
// loading, error and empty views, and the Add bar shown while a folder is marked. Backspace climbs,
// Space marks the current row, Enter (with Ctrl) adds the marked folder, F5 reloads.
class FolderPickerPage : public StoragePageFrame {
    Q_OBJECT
public:
    FolderPickerList *list() const { return m_list; }
    StorageBreadcrumbBar *breadcrumbBar() const { return m_bar; }
    PickerAddButton *addButton() const { return m_add; }
    bool isAdding() const { return m_adding; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }

protected:
    FolderPickerPage(const QString &title, QWidget *parent);

    virtual void rowTapped(int row) = 0;
    virtual void markTapped(int row) = 0;
    virtual void crumbTapped(int index) = 0;
    virtual void addTapped() = 0;
    virtual void reloadTapped() {}

    StorageBodyStack *body() const { return m_body; }
    // Shows the Add bar while a folder is marked.
    void updateAddBar();
    // Locks the Add button while an add runs.
    void setAdding(bool adding);
    // Starts adding the folder at devicePath, one add at a time. An empty path, or a player that is
    // not reachable, gets its snack and no add: then null, else the player.
    MdnsDeviceProvider *beginAdd(const QString &devicePath);
    // The player took the folder: say so and hand it back to the screen that opened the picker.
    void finishAdd(const QString &name, const QString &devicePath);
    // A level load begins: the mark and the last error go, the loading view shows.
    void beginLevelLoad();
    // The level did not load: the error view shows text, and its retry reloads.
    void showLevelError(const QString &text);
    // Shows the rows of a level, or the empty view with text when there are none.
    void showLevel(QList<FolderPickerRow> rows, const QString &emptyText);
    void insetsChanged() override;

    bool m_loading = false;
    std::optional<QString> m_error;

private:
    bool m_adding = false;
    StorageBreadcrumbBar *m_bar;
    FolderPickerList *m_list;
    StorageBodyStack *m_body;
    QWidget *m_addBar;
    PickerAddButton *m_add;
};
