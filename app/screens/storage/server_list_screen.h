#pragma once

#include "data/models/server_list_response.h"
#include "kit/navigation/route.h"
#include "screens/storage/storage_page_frame.h"
#include "screens/storage/server_credentials_dialog.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class StorageBodyStack;
class StorageFileListView;

// The network servers (NFS and SMB shares) the player knows: sign in where a server asks for it,
// open a server's files, or add a server by hand. The route completes with true after a server
// was added, otherwise with no value.
class ServerListScreen : public StoragePageFrame {
    Q_OBJECT
public:
    explicit ServerListScreen(QWidget *parent = nullptr);
    static RouteFuture open(QWidget *context);

    const QList<ServerModel> &servers() const { return m_servers; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }
    StorageBodyStack *body() const { return m_body; }
    StorageFileListView *list() const { return m_list; }
    QWidget *addButton() const { return m_add; }
    QPointer<ServerCredentialsDialog> openDialog() const { return m_dialog; }

    QCoro::Task<> _loadServerList();
    void _openServer(int row);
    void _showLoginDialog(const QString &title, const ServerModel &server);
    void _showPlaylistDialog(const QString &title);
    QCoro::Task<> _signIn(QPointer<ServerCredentialsDialog> dialog, ServerModel server, ServerCredentialsDialog::Values values);
    QCoro::Task<> _addServer(QPointer<ServerCredentialsDialog> dialog, ServerCredentialsDialog::Values values);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showServers();
    void openBrowser(const ServerModel &server);

    QList<ServerModel> m_servers;
    bool m_loading = false;
    std::optional<QString> m_error;
    StorageFileListView *m_list;
    StorageBodyStack *m_body;
    QWidget *m_add;
    QPointer<ServerCredentialsDialog> m_dialog;
};
