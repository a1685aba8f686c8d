/*
 * Lets the user pick a folder on a network server and have the player scan it. One page lists the
 * servers and opens a second page that browses the chosen one level by level. The browser keeps
 * its position in m_currentFolder, m_pathStack and m_crumbs, and changes them only after the new
 * level has loaded, so a failed request leaves them on the last good level. The requests are
 * coroutines, and each checks a QPointer to its page after waiting, because the page can be closed
 * meanwhile. When a folder is added, the result is popped and handed on through
 * AddFolderScreen::passOn.
 */
#include "screens/scan_folders/network_folder_picker.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/network_scan_path_utils.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/scan_folders/add_folder_screen.h"
#include "screens/scan_folders/scan_folder_rules.h"
#include "screens/storage/server_list_screen.h"
#include "screens/storage/storage_bar_action.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/sheet_action_row.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/song_list_actions.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// Both pages opened from the server list go through here, so they share the same bottom bar
// behaviour, and the future carries what the page pops.
RouteFuture pushPage(QWidget *context, std::function<QWidget *()> page, const QString &name)
{
    return AppNavigator::push(context, std::move(page),
                              AppPushOptions().withBottomBarBehavior(BottomBarBehavior::miniPlayerOnly).withSettings(RouteSettings{name, {}}));
}

// The sheet performs nothing itself: it pops the key of the tapped entry, and _handleFileTap
// passes that key to _runFileOption.
class FileOptionsSheet : public QWidget {
public:
    FileOptionsSheet(const QString &name, QWidget *context)
    {
        setObjectName(QStringLiteral("musicFileOptionsSheet"));
        // The sheet is created without a parent, so its texts are looked up through the page that
        // opens it.
        const S &s = S::of(context);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 16);
        column->setSpacing(0);
        auto *title = new ThemedLabel(name, ThemedLabel::Role::title, this);
        title->setContentsMargins(20, 4, 20, 12);
        column->addWidget(title);
        auto play = [](QPainter &painter, const QRectF &rect, const QColor &ink) { MusicIcons::paint(painter, MusicIcons::Icon::play, rect, ink); };
        auto queue = [](QPainter &painter, const QRectF &rect, const QColor &ink) {
            MusicIcons::paint(painter, MusicIcons::Icon::queueAdd, rect, ink);
        };
        auto heart = [](QPainter &painter, const QRectF &rect, const QColor &ink) { FavoriteStateIcon::paint(painter, rect, false, ink); };
        // These keys are compared again in _runFileOption, where anything other than play or queue
        // is treated as the favourite entry. A new entry needs its own branch there.
        const QList<std::tuple<QString, QString, SheetActionRow::IconPainter>> entries{
            {QStringLiteral("play"), s.play(), play},
            {QStringLiteral("queue"), s.addToCurrentPlaylist(), queue},
            {QStringLiteral("favorite"), s.favoriteAction(), heart}};
        for (const auto &[key, label, icon] : entries) {
            auto *row = new SheetActionRow(label, icon, this);
            row->setObjectName(QStringLiteral("musicFileOption_") + key);
            // The key is copied into the handler, since the loop and its list are long gone when
            // the row is clicked.
            connect(row, &QAbstractButton::clicked, this, [this, key = key] {
                if (Navigator *owner = Navigator::of(this))
                    owner->pop(key);
            });
            column->addWidget(row);
        }
    }
};

} // namespace

// ---- NetworkServerScreen

NetworkServerScreen::NetworkServerScreen(QWidget *parent)
    : StoragePageFrame(S::of(parent).addFolderTitle(), parent)
    , m_list(new StorageFileListView)
    , m_body(new StorageBodyStack(m_list, column()))
{
    setObjectName(QStringLiteral("networkServerScreen"));
    const S &s = S::of(this);
    auto *crumbs = new StorageBreadcrumbBar(column());
    crumbs->setCrumbs({s.rootDirectory(), s.networkServerTitle()});
    // Only the first crumb does something, which is to leave the page; the second is the page
    // itself.
    connect(crumbs, &StorageBreadcrumbBar::crumbTapped, this, [this](int index) {
        if (index == 0)
            if (Navigator *navigator = Navigator::of(this))
                navigator->maybePop();
    });
    bodyLayout()->addWidget(crumbs);
    bodyLayout()->addWidget(m_body, 1);
    auto *jumpBar = new QWidget(column());
    auto *jumpLayout = new QHBoxLayout(jumpBar);
    jumpLayout->setContentsMargins(16, 8, 16, 8);
    auto *jump = new AppButton(s.jumpToServerList(), AppButton::Kind::primary, jumpBar);
    jump->setObjectName(QStringLiteral("jumpToServerList"));
    jumpLayout->addWidget(jump);
    // Kept so that insetsChanged can reach the bar through the button's parent.
    m_jump = jump;
    bodyLayout()->addWidget(jumpBar);
    connect(jump, &QAbstractButton::clicked, this, &NetworkServerScreen::_openServerList);
    connect(m_list, &StorageFileListView::rowTapped, this, &NetworkServerScreen::_openServer);
    m_body->showLoading();
    // Waits for the event loop, so the load starts after the constructor has returned, and not at
    // all if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { QCoro::connect(_loadServerList(), this, [] {}); });
}

void NetworkServerScreen::insetsChanged()
{
    // The bar is always under the list here, so it takes the inset, and the list keeps a fixed 16.
    if (QWidget *bar = m_jump ? m_jump->parentWidget() : nullptr)
        bar->layout()->setContentsMargins(16, 8, 16, listBottomInset() - 8);
    m_list->view()->setBottomInset(16);
}

QCoro::Task<> NetworkServerScreen::_loadServerList()
{
    // The page may be destroyed while the request is out. After the wait, self is tested before
    // any member is touched, in the normal path and in the catch.
    QPointer<NetworkServerScreen> self(this);
    m_loading = true;
    m_error.reset();
    m_body->showLoading();
    auto retry = [this] { QCoro::connect(_loadServerList(), this, [] {}); };
    try {
        const ServerListResponse reply = co_await DeviceScope::of(this).storage().getServerList();
        if (!self)
            co_return;
        m_loading = false;
        // m_servers and the list's rows are filled side by side, so a tapped row number is also
        // the index into m_servers. A change to the order or filtering of one must be made to the
        // other.
        m_servers.clear();
        if (!reply.isSuccess) {
            // Clearing the rows keeps them in step with the emptied m_servers.
            m_list->setRows({}, false);
            // A refusal shows the message of the reply as it came, while an exception below is
            // wrapped in a translated sentence.
            m_error = reply.message;
            m_body->showError(reply.message, retry);
            co_return;
        }
        QList<StorageFileRow> rows;
        for (const ServerModel &server : reply.data) {
            m_servers.append(ServerRow{server.servername, server.serveradd, server.serverType});
            StorageFileRow row;
            row.name = server.servername;
            row.path = server.serveradd;
            // Servers are shown with the file list's row type, as folders that carry a server icon
            // and the address as subtitle.
            row.isFolder = true;
            row.subtitle = server.serveradd;
            row.placeIcon = StoragePlaceIcon::server;
            row.tag = server.serverType;
            rows.append(row);
        }
        m_list->setRows(rows, false);
        if (rows.isEmpty()) {
            m_body->showEmpty(CommonStateWidgets::buildEmptyState(this, S::of(this).noServersAddManually(), QString()));
        } else {
            m_body->showContent();
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_loading = false;
        m_error = S::of(this).getServerListException(errorText(error));
        m_body->showError(*m_error, retry);
    }
}

void NetworkServerScreen::_openServer(int row)
{
    if (row < 0 || row >= m_servers.size())
        return;
    // A copy, as the page builder below must not depend on m_servers, which a reload clears.
    const ServerRow server = m_servers.at(row);
    pushPage(this, [server] { return new NetworkServerBrowserScreen(server.name, server.ip, server.serverType); },
             QStringLiteral("/network_server_browser"))
        .then(this, [this](const QVariant &result) { AddFolderScreen::passOn(this, result); });
}

void NetworkServerScreen::_openServerList()
{
    // The result of the full server list takes the same way back as that of a browsed server.
    pushPage(this, [] { return new ServerListScreen; }, QStringLiteral("/server_list"))
        .then(this, [this](const QVariant &result) { AddFolderScreen::passOn(this, result); });
}

// ---- NetworkServerBrowserScreen

NetworkServerBrowserScreen::NetworkServerBrowserScreen(const QString &serverName, const QString &serverAddress, const QString &serverType,
                                                       QWidget *parent)
    : FolderPickerPage(QString(), parent)
    , m_serverName(serverName)
    , m_serverAddress(serverAddress)
    , m_serverType(serverType)
    , m_rootLabel(serverName.isEmpty() ? serverAddress : serverName)
    , m_rootFolderParam(serverAddress.isEmpty() ? serverName : serverAddress)
    , m_crumbs({Crumb{kRootDirectory, kRoot}, Crumb{m_rootLabel.isEmpty() ? kNetworkServer : m_rootLabel, kRoot}})
{
    // The first two crumbs, root directory and server, are fixed and both carry kRoot; folders
    // start at index 2. The label prefers the server's name and falls back on its address, while
    // the root folder parameter prefers the address and falls back on the name.
    setObjectName(QStringLiteral("networkServerBrowserScreen"));
    // Also sets the page title, which the base class was given as an empty string.
    updateCrumbs();
    auto *refresh = new StorageBarAction(StorageBarAction::Kind::refresh, QStringLiteral("networkBrowserRefresh"), column());
    // Puts the refresh action in the same row as the back button, provided that row is a
    // horizontal layout.
    if (auto *bar = qobject_cast<QHBoxLayout *>(backButton()->parentWidget()->layout()))
        bar->addWidget(refresh);
    connect(refresh, &QAbstractButton::clicked, this, [this] { reloadTapped(); });
    // Deferred to the event loop, so the constructor has finished before the first request begins.
    QTimer::singleShot(0, this, [this] { QCoro::connect(_loadFolderContents(), this, [](bool) {}); });
}

void NetworkServerBrowserScreen::rowTapped(int row)
{
    const FolderPickerRow *entry = list()->model()->rowAt(row);
    if (!entry)
        return;
    // A folder is entered and a file opens its options sheet. Taps made during a load do not come
    // this far, as the base page drops them.
    if (entry->isFolder)
        QCoro::connect(_navigateToFolder(row), this, [] {});
    else
        _handleFileTap(row);
}

void NetworkServerBrowserScreen::crumbTapped(int index)
{
    QCoro::connect(_handleBreadcrumbTap(index), this, [] {});
}

void NetworkServerBrowserScreen::addTapped()
{
    QCoro::connect(_onAddButtonPressed(), this, [] {});
}

QString NetworkServerBrowserScreen::breadcrumbLabel(const QString &label) const
{
    // The two fixed labels are markers and not texts: they are compared here and translated each
    // time the crumbs are shown.
    if (label == kRootDirectory)
        return S::of(this).rootDirectory();
    if (label == kNetworkServer)
        return S::of(this).networkServerTitle();
    // A folder entered by its path reads left to right in every language.
    return label.contains(u'/') ? ScanFolderRules::shownPath(label) : label;
}

void NetworkServerBrowserScreen::updateCrumbs()
{
    QStringList labels;
    for (const Crumb &crumb : std::as_const(m_crumbs))
        labels.append(breadcrumbLabel(crumb.label));
    breadcrumbBar()->setCrumbs(labels);
    // The title is the deepest crumb. The list is never empty, because climbing stops at the two
    // fixed crumbs.
    titleLabel()->setText(labels.last());
}

void NetworkServerBrowserScreen::reloadTapped()
{
    // Shared by F5, the refresh action and the error view's retry, so a second request cannot
    // start while one is running.
    if (m_loading)
        return;
    // With no folder entered the server's root is asked for again by m_rootFolderParam; otherwise
    // the current folder is asked for by its stored value.
    if (!m_currentFolder)
        QCoro::connect(_loadFolderContents(std::nullopt, true), this, [](bool) {});
    else
        QCoro::connect(_loadFolderContents(m_currentFolder), this, [](bool) {});
}

// Loads one level and returns true when its rows, or the empty view, are shown. useGoBack wins
// over resetToRoot, which wins over folder, and without a folder the current one is used. The
// position is not changed here: callers move m_currentFolder, m_pathStack and m_crumbs after a
// true result.
QCoro::Task<bool> NetworkServerBrowserScreen::_loadFolderContents(std::optional<QString> folder, bool resetToRoot, bool useGoBack)
{
    QPointer<NetworkServerBrowserScreen> self(this);
    std::optional<QString> value;
    if (useGoBack)
        value.reset();
    else if (resetToRoot)
        value = m_rootFolderParam;
    else
        value = folder ? folder : m_currentFolder;
    // Comes before the first wait, so m_loading already blocks further taps when the call returns
    // to its caller.
    beginLevelLoad();
    std::optional<QString> queryFolder, serverIp, serverName;
    if (useGoBack) {
        // A step back names no folder and no address; this word goes in the server name's place,
        // and the reply decides which level is shown.
        serverName = QStringLiteral("go_back");
    } else if (value && !value->isEmpty()) {
        queryFolder = value;
    } else {
        // Without a folder value the server is asked for by address, and by name as well only when
        // the address is empty.
        serverIp = m_serverAddress;
        if (m_serverAddress.isEmpty())
            serverName = m_serverName;
    }
    try {
        const FolderListResponse reply = co_await DeviceScope::of(this).storage().getFolderList(queryFolder, serverIp, serverName, m_serverType);
        // The page is gone, so only the local reply may be used; callers test their own pointer
        // before acting on the result.
        if (!self)
            co_return reply.isSuccess;
        // Cleared before any view is shown, because the retry of the error view does nothing while
        // a load is marked as running.
        m_loading = false;
        if (!reply.isSuccess) {
            // The rows of the level before must not stay behind the error. The crumbs have not
            // moved, so the retry loads the level they name and not the folder that failed.
            list()->model()->setRows({});
            LogUtils::d(QStringLiteral("获取网络服务器文件夹内容失败: code=") + reply.errorCode + QStringLiteral(", message=") + reply.message);
            showLevelError(S::of(this).getFolderContentsFailed());
            co_return false;
        }
        QList<FolderPickerRow> rows;
        for (const FolderItem &item : reply.folders) {
            FolderPickerRow row;
            // The reply's stock text for a nameless folder is turned into an empty name, which the
            // row painter replaces with a translated one. Files below get the same treatment.
            row.name = item.name == QStringLiteral("未知文件夹") ? QString() : item.name;
            row.path = item.path;
            row.scanPath = item.scanPath;
            row.isFolder = true;
            row.icon = StorageFileIcon::folder;
            rows.append(row);
        }
        // Files follow the folders and keep isFolder false, so they can be tapped but have no
        // check.
        for (const FileItem &item : reply.files) {
            FolderPickerRow row;
            row.name = item.name == QStringLiteral("未知文件") ? QString() : item.name;
            row.path = item.filesPath;
            // The icon is chosen from the name as received, before the stock text is blanked.
            row.icon = StorageFileRules::serverIconFor(item.name);
            rows.append(row);
        }
        showLevel(rows, S::of(this).noFiles());
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        m_loading = false;
        // An exception ends in the same state as a refusal: no rows, no load running, and an error
        // view with a retry.
        list()->model()->setRows({});
        showLevelError(S::of(this).getFolderContentsException(errorText(error)));
        co_return false;
    }
}

QCoro::Task<> NetworkServerBrowserScreen::_navigateToFolder(int index)
{
    const FolderPickerRow *row = list()->model()->rowAt(index);
    if (!row || !row->isFolder)
        co_return;
    QPointer<NetworkServerBrowserScreen> self(this);
    // The folder is asked for by name, or by path when it has no name. It is copied now because
    // the load replaces the rows that row points into.
    const QString value = row->name.isEmpty() ? row->path : row->name;
    const bool shown = co_await _loadFolderContents(value);
    if (!self || !shown)
        co_return;
    // The level being left goes on the stack, with kRoot for the server's root. Entering Music and
    // then Jazz gives the stack kRoot, Music, the current folder Jazz and four crumbs.
    m_pathStack.append(m_currentFolder.value_or(kRoot));
    m_currentFolder = value;
    m_crumbs.append(Crumb{value, value});
    updateCrumbs();
}

QCoro::Task<bool> NetworkServerBrowserScreen::_performNavigateBack()
{
    // Two crumbs mean the server's root, from which there is no level to climb to. The false
    // result tells the caller so.
    if (m_crumbs.size() <= 2)
        co_return false;
    QPointer<NetworkServerBrowserScreen> self(this);
    // The target is only read here and removed after the load, so a failed climb leaves the stack
    // as it was.
    const QString target = m_pathStack.isEmpty() ? kRoot : m_pathStack.last();
    // The root is loaded afresh by its parameter; any other level is reached by a step back. From
    // Jazz in Music the first climb steps back to Music, the second resets to the root.
    const bool shown = target == kRoot ? co_await _loadFolderContents(std::nullopt, true) : co_await _loadFolderContents(std::nullopt, false, true);
    if (!self || !shown)
        co_return false;
    if (!m_pathStack.isEmpty())
        m_pathStack.removeLast();
    m_crumbs.removeLast();
    // An unset current folder is how the root is recorded, and reloadTapped relies on it.
    m_currentFolder = target == kRoot ? std::nullopt : std::optional<QString>(target);
    updateCrumbs();
    co_return true;
}

QCoro::Task<> NetworkServerBrowserScreen::_handleBreadcrumbTap(int index)
{
    // The last crumb is the level on screen, so tapping it does nothing.
    if (index < 0 || index >= m_crumbs.size() - 1 || m_loading)
        co_return;
    // The root directory lies above this server, so its crumb leaves the page.
    if (index == 0) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        co_return;
    }
    QPointer<NetworkServerBrowserScreen> self(this);
    // With five crumbs, a tap on index 2 climbs 5 - 2 - 1 = 2 levels, and a tap on index 1 climbs
    // 3, to the server's root.
    const int steps = int(m_crumbs.size()) - index - 1;
    for (int i = 0; i < steps; ++i) {
        // The levels are climbed one after another, each with its own request, since a step back
        // covers a single level. The first failure ends the walk with the crumbs on the level last
        // reached.
        const bool climbed = co_await _performNavigateBack();
        if (!self || !climbed)
            co_return;
    }
}

void NetworkServerBrowserScreen::backTapped()
{
    if (m_loading)
        return;
    // At the server's root the frame's own back handling takes over.
    if (m_crumbs.size() <= 2) {
        StoragePageFrame::backTapped();
        return;
    }
    // The pointer is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, whereas captures would vanish with the lambda object when this method returns.
    auto up = [](QPointer<NetworkServerBrowserScreen> self) -> QCoro::Task<> {
        const bool climbed = co_await self->_performNavigateBack();
        // A climb that failed to load also counts as not climbed, so the frame's back handling
        // runs then too.
        if (self && !climbed)
            self->StoragePageFrame::backTapped();
    };
    QCoro::connect(up(this), this, [] {});
}

void NetworkServerBrowserScreen::_onSelectFolder(int index)
{
    const FolderPickerRow *row = list()->model()->rowAt(index);
    // Files cannot be marked, and the mark is frozen while an add is running.
    if (!row || !row->isFolder || isAdding())
        return;
    const std::optional<int> selected = list()->model()->selected();
    const FolderPickerRow *current = selected ? list()->model()->rowAt(*selected) : nullptr;
    // Tapping the marked folder clears the mark, and tapping another moves it. The comparison is
    // by path, not by row number.
    list()->model()->setSelected(current && current->path == row->path ? std::nullopt : std::optional<int>(index));
    // Has to follow setSelected, because the bar's visibility is taken from the model's mark.
    updateAddBar();
}

QCoro::Task<> NetworkServerBrowserScreen::_onAddButtonPressed()
{
    const std::optional<int> selected = list()->model()->selected();
    const FolderPickerRow *row = selected ? list()->model()->rowAt(*selected) : nullptr;
    // Ctrl+Return can arrive with no folder marked or during an add, so both are checked here and
    // not left to the button.
    if (!row || isAdding())
        co_return;
    const S &s = S::of(this);
    // Copied before the wait, as a reload can replace the rows and leave row dangling.
    const QString name = row->name;
    // Index 2 is the first folder entered below the server. With the crumbs root, server, Music,
    // Jazz the browse root is Music; at the server's root it is the marked folder's own path.
    const QString browseRoot = m_crumbs.size() > 2 ? m_crumbs.at(2).path : row->path;
    const QString devicePath = resolveNetworkScanPath(row->path, browseRoot, row->scanPath, m_serverAddress, m_serverType);
    QPointer<MdnsDeviceProvider> device(beginAdd(devicePath));
    // beginAdd has already shown the reason, and neither the lock nor a session was started.
    if (!device)
        co_return;
    QPointer<NetworkServerBrowserScreen> self(this);
    std::optional<ScanCommandResult> result;
    QString failure;
    try {
        result = co_await device->scanFolders().scanFolderWithResult(true, devicePath);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The scan session belongs to the player's provider, so it is closed before the page is
    // tested. Were the order reversed, closing the page during an add would leave the session
    // open.
    if (device) {
        if (result && result->success)
            device->scanFolders().confirmScanProgressSession(devicePath);
        else
            device->scanFolders().cancelScanProgressSession(devicePath);
    }
    if (!self)
        co_return;
    // From here on the page is alive, and the button is released whether the add succeeded or not.
    setAdding(false);
    if (!failure.isEmpty()) {
        LogUtils::w(QStringLiteral("添加文件夹异常: ") + failure);
        showScanSnack(this, s.addFolderException(failure), ScanSnackTone::failure, SnackBar::kDefaultDurationMs);
        co_return;
    }
    if (!result->success) {
        // A message that is blank after trimming is replaced by the general failure text; any
        // other is translated where a translation is known.
        const QString message = result->message.trimmed();
        showScanSnack(this, message.isEmpty() ? s.addFolderFailed() : localizeHardcodedUiText(message), ScanSnackTone::failure,
                      SnackBar::kDefaultDurationMs);
        co_return;
    }
    // The last step, since it pops this page with the folder as the result.
    finishAdd(name, devicePath);
}

void NetworkServerBrowserScreen::_handleFileTap(int index)
{
    const FolderPickerRow *row = list()->model()->rowAt(index);
    if (!row || row->isFolder)
        return;
    // The check uses the name, so a file whose stock name was blanked is judged on an empty
    // string.
    if (!StorageFileRules::isMusicFile(row->name)) {
        SnackBar::show(this, S::of(this).unsupportedFileType(), QString(), {}, 2000);
        return;
    }
    // Name and path are copied, because the rows may change while the sheet is open.
    const QString name = row->name;
    const QString path = row->path;
    QPointer<NetworkServerBrowserScreen> self(this);
    RouteFuture future = showAppBottomSheet(this, [name, self]() -> QWidget * { return new FileOptionsSheet(name, self.data()); }, true,
                                            RouteSettings{QStringLiteral("/music_file_options"), {}});
    future.then(this, [self, name, path](const QVariant &result) {
        const QString key = result.toString();
        // Closing the sheet without a choice gives no key, and nothing is run.
        if (!self || key.isEmpty())
            return;
        QCoro::connect(self->_runFileOption(key, path, name), self.data(), [] {});
    });
}

// The sheet's entries act on the player: play the file with its folder queued, add it to the
// play queue, or favourite it; each says how the player answered.
QCoro::Task<> NetworkServerBrowserScreen::_runFileOption(QString key, QString path, QString name)
{
    // The strings come in by value, so they live in the coroutine's frame across the waits below.
    const S &s = S::of(this);
    // A file's path is taken from the reply and may be empty; each of the three commands needs it.
    if (path.isEmpty()) {
        ToastUtils::show(this, s.fullPathEmptyCannotPlay());
        co_return;
    }
    QPointer<MdnsDeviceProvider> device(AppScope::find<MdnsDeviceProvider>(this));
    if (!device || !device->isHttpMainPathUsable()) {
        ToastUtils::show(this, s.deviceNotConnectedPleaseConnect());
        co_return;
    }
    QPointer<NetworkServerBrowserScreen> self(this);
    bool ok = false;
    QString failure;
    try {
        if (key == QLatin1String("play")) {
            // Everything before the last slash is the folder to queue: Music/Jazz/a.flac gives
            // Music/Jazz. A path with no slash has no folder, and none is passed.
            const qsizetype slash = path.lastIndexOf(u'/');
            const std::optional<QString> folder = slash >= 0 ? std::optional<QString>(path.left(slash)) : std::nullopt;
            ok = co_await SongListActions::playStoredFile(device, name, path, folder, QStringLiteral("default"));
        } else if (key == QLatin1String("queue")) {
            ok = co_await device->libraryCommands().addMusicToPlaylistViaWebSocket(name, path);
        } else {
            // The favourite entry, reached by any key that is neither play nor queue.
            ok = co_await device->favorites().collectSongViaWebSocket(1, name, path);
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The command has been sent by now; a closed page only means that its outcome is not shown.
    if (!self)
        co_return;
    // An exception is reported with its text, separately from a plain false answer, which gets the
    // failure message of its own entry below.
    if (!failure.isEmpty()) {
        ToastUtils::show(this, s.operationFailedWithError(failure));
        co_return;
    }
    if (key == QLatin1String("play")) {
        if (ok)
            showScanSnack(this, s.nowPlaying(name), ScanSnackTone::success, 2000);
        else
            ToastUtils::show(this, s.playFailedRetry());
    } else if (key == QLatin1String("queue")) {
        if (ok)
            showScanSnack(this, s.addedToPlaylistSuccess(name), ScanSnackTone::success, 2000);
        else
            ToastUtils::show(this, QStringLiteral("添加失败，请检查设备连接"));
    } else {
        ToastUtils::show(this, ok ? QStringLiteral("已收藏") : QStringLiteral("操作失败，请检查设备连接"));
    }
}
