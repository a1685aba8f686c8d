#pragma once

#include "screens/storage/storage_page_frame.h"
#include "screens/storage/pending_play_highlight.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

class MdnsDeviceProvider;
class MusicProvider;

// Browses one storage volume of the player folder by folder and plays a music file there with
// the rest of its folder queued behind it. The breadcrumb starts at "Root Directory" (which
// closes the browser) and the volume; a crumb is added or removed only after its listing came.
class LocalStorageBrowseScreen : public StoragePageFrame {
    Q_OBJECT
public:
    struct Crumb {
        QString name;
        QString path;
    };

    LocalStorageBrowseScreen(const QString &name, const QString &path, QWidget *parent = nullptr);
    ~LocalStorageBrowseScreen() override;
    static void open(QWidget *context, const QString &name, const QString &path);

    const QList<Crumb> &breadcrumb() const { return m_breadcrumb; }
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    StorageFileListView *list() const { return m_list; }
    StorageBreadcrumbBar *breadcrumbBar() const { return m_bar; }
    StorageBodyStack *body() const { return m_body; }
    PendingPlayHighlight *pending() const { return m_pending; }

    QCoro::Task<bool> _loadFolderList(QString path);
    QCoro::Task<> _onFolderTap(StorageFileRow row);
    QCoro::Task<> _playMusicFile(StorageFileRow row);
    QCoro::Task<> _handleBreadcrumbTap(int index);
    QCoro::Task<> _goBack();
    QString _buildFullPath(const QString &name) const;
    // A tap on row i of the list.
    void tapRow(int row);

protected:
    void backTapped() override;

private:
    void updateBreadcrumbBar();
    bool isRowPlaying(const StorageFileRow &row) const;
    MdnsDeviceProvider *provider() const;

    QString m_rootPath;
    QList<Crumb> m_breadcrumb;
    bool m_loading = true;
    QString m_error;
    QString m_shownPath;
    StorageBreadcrumbBar *m_bar;
    StorageFileListView *m_list;
    StorageBodyStack *m_body;
    PendingPlayHighlight *m_pending;
    QPointer<MusicProvider> m_music;
};
