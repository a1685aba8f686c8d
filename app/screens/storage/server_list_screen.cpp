#include "screens/storage/server_list_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/storage/server_file_browser_screen.h"
#include "screens/storage/storage_bar_action.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The answer of a sign-in or an add: green when the player took it, dark grey when it did not.
void showAnswer(QWidget *context, const QString &text, bool accepted)
{
    if (SnackBar *bar = SnackBar::show(context, text, QString(), {}, 2000))
        bar->setProperty("background", accepted ? ThemePalette::of(context).signalGood.darker(115) : QColor::fromRgb(0x42, 0x42, 0x42));
}

// The place icon of an empty list.
class PlaceIconView : public QWidget {
public:
    PlaceIconView(StoragePlaceIcon icon, int size, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        StorageFileRules::paintPlaceIcon(painter, m_icon, QRectF(rect()), ThemePalette::of(this).isWhite);
    }

private:
    StoragePlaceIcon m_icon;
};

} // namespace

ServerListScreen::ServerListScreen(QWidget *parent)
    : StoragePageFrame(S::of(parent).serverListTitle(), parent)
    , m_list(new StorageFileListView)
    , m_body(new StorageBodyStack(m_list, column()))
    , m_add(new StorageBarAction(StorageBarAction::Kind::add, QStringLiteral("serverListAdd"), column()))
{
    setObjectName(QStringLiteral("serverListScreen"));
    bodyLayout()->addWidget(m_body, 1);
    connect(static_cast<QAbstractButton *>(m_add), &QAbstractButton::clicked, this, [this] { _showPlaylistDialog(S::of(this).manualAdd()); });
    setInsetList(m_list->view());
    connect(m_list, &StorageFileListView::rowTapped, this, &ServerListScreen::_openServer);
    connect(m_list, &StorageFileListView::refreshRequested, this, [this] { QCoro::connect(_loadServerList(), this, [] {}); });
    // The very first frame shows the empty view; the first load starts right after it.
    showServers();
    QTimer::singleShot(0, this, [this] { QCoro::connect(_loadServerList(), this, [] {}); });
}

RouteFuture ServerListScreen::open(QWidget *context)
{
    return AppNavigator::push(context, [] { return new ServerListScreen; },
                              AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                                  .withSettings(RouteSettings{QStringLiteral("/server_list"), {}}));
}

void ServerListScreen::resizeEvent(QResizeEvent *event)
{
    StoragePageFrame::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_add->move(rtl ? 4 : column()->width() - 44, 4);
    m_add->raise();
}

QCoro::Task<> ServerListScreen::_loadServerList()
{
    // Loads are not serialised: each reply is applied as it arrives.
    QPointer<ServerListScreen> self(this);
    m_loading = true;
    m_error.reset();
    m_body->showLoading();
    std::optional<QString> error;
    try {
        const ServerListResponse reply = co_await DeviceScope::of(this).storage().getServerList();
        if (!self)
            co_return;
        if (reply.isSuccess)
            m_servers = reply.data;
        else
            error = reply.message.isEmpty() ? S::of(this).getServerListFailed() : reply.message;
    } catch (const std::exception &failure) {
        if (!self)
            co_return;
        error = QStringLiteral("Error: ") + errorText(failure);
    }
    m_error = error;
    m_loading = false;
    m_list->refresher()->setRefreshing(false);
    showServers();
}

void ServerListScreen::showServers()
{
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    if (m_error) {
        m_body->showError(m_error->isEmpty() ? S::of(this).unknownError() : *m_error,
                          [this] { QCoro::connect(_loadServerList(), this, [] {}); });
        return;
    }
    if (m_servers.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("serverListEmpty"));
        auto *column = new QVBoxLayout(empty);
        column->addStretch(1);
        column->setSpacing(8);
        column->addWidget(new PlaceIconView(StoragePlaceIcon::noServer, 96, empty), 0, Qt::AlignHCenter);
        auto *title = new ThemedLabel(S::of(this).noServersFound(), ThemedLabel::Role::title, empty);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *hint = new ThemedLabel(S::of(this).pullDownToRefresh(), ThemedLabel::Role::secondary, empty);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
        auto *refresh = new AppButton(S::of(this).refresh(), AppButton::Kind::primary, empty);
        refresh->setObjectName(QStringLiteral("serverListRefresh"));
        connect(refresh, &QAbstractButton::clicked, this, [this] { QCoro::connect(_loadServerList(), this, [] {}); });
        column->addWidget(refresh, 0, Qt::AlignHCenter);
        column->addStretch(2);
        m_body->showEmpty(empty);
        return;
    }
    QList<StorageFileRow> rows;
    for (const ServerModel &server : std::as_const(m_servers)) {
        StorageFileRow row;
        row.name = server.servername;
        row.path = server.serveradd;
        row.isFolder = true;
        row.subtitle = server.serveradd;
        row.tag = server.serverType;
        row.placeIcon = StoragePlaceIcon::server;
        rows.append(row);
    }
    m_list->setRows(rows, true);
    m_body->showContent();
}

void ServerListScreen::_openServer(int row)
{
    if (row < 0 || row >= m_servers.size())
        return;
    const ServerModel server = m_servers.at(row);
    if (server.isLogin == 1)
        _showLoginDialog(S::of(this).serverType(server.serverType), server);
    else
        openBrowser(server);
}

void ServerListScreen::openBrowser(const ServerModel &server)
{
    ServerFileBrowserScreen::open(this, server.serveradd, server.servername, server.serverType);
}

void ServerListScreen::_showLoginDialog(const QString &title, const ServerModel &server)
{
    QPointer<ServerListScreen> self(this);
    m_dialog = ServerCredentialsDialog::open(this, ServerCredentialsDialog::Mode::signIn, title, server.serveradd, server.serverType,
                                             [self, server](ServerCredentialsDialog *dialog, const ServerCredentialsDialog::Values &values) {
                                                 if (self)
                                                     QCoro::connect(self->_signIn(dialog, server, values), self.data(), [] {});
                                             });
}

void ServerListScreen::_showPlaylistDialog(const QString &title)
{
    QPointer<ServerListScreen> self(this);
    m_dialog = ServerCredentialsDialog::open(this, ServerCredentialsDialog::Mode::add, title, QString(), QString(),
                                             [self](ServerCredentialsDialog *dialog, const ServerCredentialsDialog::Values &values) {
                                                 if (self)
                                                     QCoro::connect(self->_addServer(dialog, values), self.data(), [] {});
                                             });
}

QCoro::Task<> ServerListScreen::_signIn(QPointer<ServerCredentialsDialog> dialog, ServerModel server, ServerCredentialsDialog::Values values)
{
    QPointer<ServerListScreen> self(this);
    const QString address = values.address.trimmed();
    if (address.isEmpty()) {
        SnackBar::show(this, S::of(this).enterServerIpAddress(), QString(), {}, 2000);
        co_return;
    }
    if (dialog)
        dialog->setBusy(true);
    // A guest sign-in carries no password; the account is sent as typed.
    const QString password = values.guest ? QString() : values.password.trimmed();
    values.password.clear();
    QString failure;
    ServerOperationResponse reply;
    try {
        reply = co_await DeviceScope::of(this).storage().loginServerFolder(address, values.guest, password, values.account.trimmed());
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        SnackBar::show(this, S::of(this).loginServerFailed(failure), QString(), {}, 2000);
    } else if (dialog) {
        dialog->close();
        if (reply.isSuccess) {
            ToastUtils::show(this, S::of(this).connectSuccess());
            openBrowser(server);
        } else {
            showAnswer(this, localizeHardcodedUiText(reply.message), false);
        }
    }
    if (dialog)
        dialog->setBusy(false);
}

QCoro::Task<> ServerListScreen::_addServer(QPointer<ServerCredentialsDialog> dialog, ServerCredentialsDialog::Values values)
{
    QPointer<ServerListScreen> self(this);
    const QString name = values.account.trimmed();
    if (name.isEmpty()) {
        SnackBar::show(this, S::of(this).serverNameCannotBeEmpty(), QString(), {}, 2000);
        co_return;
    }
    if (dialog)
        dialog->setBusy(true);
    const QString password = values.guest ? QString() : values.password.trimmed();
    values.password.clear();
    QString failure;
    ServerOperationResponse reply;
    try {
        reply = co_await DeviceScope::of(this).storage().addServerFolder(values.address.trimmed(), values.guest, password, name);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        SnackBar::show(this, S::of(this).addServerFolderFailed(failure), QString(), {}, 2000);
    } else if (dialog) {
        dialog->close();
        showAnswer(this, localizeHardcodedUiText(reply.message), reply.isSuccess);
        if (reply.isSuccess) {
            if (Navigator *navigator = Navigator::of(this))
                navigator->maybePop(true);
            co_return;
        }
    }
    if (dialog)
        dialog->setBusy(false);
}
