#include "screens/storage/server_file_browser_screen.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/models/music_model.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/song_list_actions.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QShortcut>
#include <QtWidgets/QVBoxLayout>

namespace {

QString lastPart(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? value : parts.last();
}

// The route of the browser: a system back request inside the server climbs one level instead;
// the page closes itself when there is nothing left to climb or the climb fails.
class ServerBrowseRoute : public AppPageRoute {
public:
    using AppPageRoute::AppPageRoute;
    bool willPop() override
    {
        auto *screen = qobject_cast<ServerFileBrowserScreen *>(page());
        if (!screen || screen->locationStack().isEmpty())
            return true;
        screen->climbOrClose();
        return false;
    }
};

} // namespace

ServerFileBrowserScreen::ServerFileBrowserScreen(const QString &serverAddress, const QString &serverName, const QString &serverType,
                                                 QWidget *parent)
    : StoragePageFrame(serverName, parent)
    , m_address(serverAddress)
    , m_name(serverName)
    , m_type(serverType)
    , m_currentLabel(serverName)
    , m_bar(new StorageBreadcrumbBar(column()))
    , m_list(new StorageFileListView)
    , m_body(new StorageBodyStack(m_list, column()))
    , m_refresh(new StorageBarAction(StorageBarAction::Kind::refresh, QStringLiteral("serverBrowserRefresh"), column()))
    , m_pending(new PendingPlayHighlight(this))
{
    setObjectName(QStringLiteral("serverFileBrowserScreen"));
    bodyLayout()->addWidget(m_bar);
    bodyLayout()->addWidget(m_body, 1);
    setInsetList(m_list->view());
    m_list->model()->setHighlightCheck([this](const StorageFileRow &row) { return isRowPlaying(row); });
    connect(m_pending, &PendingPlayHighlight::changed, m_list->model(), &StorageFileListModel::refreshHighlights);
    connect(m_bar, &StorageBreadcrumbBar::crumbTapped, this, [this](int i) { QCoro::connect(_handleBreadcrumbTap(i), this, [] {}); });
    connect(m_list, &StorageFileListView::rowTapped, this, &ServerFileBrowserScreen::tapRow);
    connect(m_list, &StorageFileListView::refreshRequested, this, [this] { reloadCurrent(); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { reloadCurrent(); });
    auto *up = new QShortcut(QKeySequence(Qt::Key_Backspace), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(up, &QShortcut::activated, this, [this] {
        if (!m_stack.isEmpty())
            climbOrClose();
    });
    updateChrome();
    m_body->showLoading();
    QTimer::singleShot(0, this, [this] {
        m_music = AppScope::find<MusicProvider>(this);
        if (m_music)
            connect(m_music, &MusicProvider::changed, m_list->model(), &StorageFileListModel::refreshHighlights);
        QCoro::connect(_loadFolderContents(), this, [](bool) {});
    });
}

ServerFileBrowserScreen::~ServerFileBrowserScreen()
{
    m_pending->stop();
}

void ServerFileBrowserScreen::open(QWidget *context, const QString &serverAddress, const QString &serverName, const QString &serverType)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator || !AppNavigator::_tryLockTransition(navigator, AppRouteMotion::standard))
        return;
    navigator->push(new ServerBrowseRoute([=] { return new ServerFileBrowserScreen(serverAddress, serverName, serverType); },
                                          AppRouteChrome::standard, AppRouteMotion::standard, BottomBarBehavior::miniPlayerOnly,
                                          RouteSettings{QStringLiteral("/server_file_browser"), {}}));
}

void ServerFileBrowserScreen::resizeEvent(QResizeEvent *event)
{
    StoragePageFrame::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_refresh->move(rtl ? 4 : column()->width() - 44, 4);
    m_refresh->raise();
}

QString ServerFileBrowserScreen::_folderDisplayName(const QString &value) const
{
    if (value.isEmpty())
        return m_name;
    return lastPart(value);
}

QString ServerFileBrowserScreen::currentLabelOrName() const
{
    if (m_currentLabel && !m_currentLabel->isEmpty())
        return *m_currentLabel;
    return _folderDisplayName(m_currentFolder.value_or(QString()));
}

QString ServerFileBrowserScreen::title() const
{
    if (!m_currentFolder)
        return m_name;
    return currentLabelOrName();
}

std::optional<QString> ServerFileBrowserScreen::_directPathFor(const _FolderLocation &location)
{
    if (location.directPath && !location.directPath->trimmed().isEmpty())
        return location.directPath;
    if (location.folder && !location.folder->trimmed().isEmpty())
        return location.folder;
    return std::nullopt;
}

bool ServerFileBrowserScreen::_isMountedAbsolutePath(const QString &path)
{
    return path.startsWith(QLatin1String("/mnt/nfs/")) || path.startsWith(QLatin1String("/mnt/smb/"));
}

void ServerFileBrowserScreen::updateChrome()
{
    titleLabel()->setText(title());
    QStringList labels{S::of(this).rootDirectory()};
    for (const _FolderLocation &location : _buildBreadcrumbLocations())
        labels.append(location.label);
    m_bar->setCrumbs(labels);
}

QList<_FolderLocation> ServerFileBrowserScreen::_buildBreadcrumbLocations() const
{
    QList<_FolderLocation> out{_FolderLocation{m_name, std::nullopt, std::nullopt, true}};
    for (const _FolderLocation &location : m_stack)
        if (!location.isRoot)
            out.append(location);
    if (m_currentFolder)
        out.append(_FolderLocation{currentLabelOrName(), m_currentFolder, m_currentDirectPath, false});
    return out;
}

void ServerFileBrowserScreen::reloadCurrent()
{
    auto reload = [](QPointer<ServerFileBrowserScreen> self) -> QCoro::Task<> {
        co_await self->_loadFolderContents();
        if (self)
            self->m_list->refresher()->setRefreshing(false);
    };
    QCoro::connect(reload(this), this, [] {});
}

QCoro::Task<bool> ServerFileBrowserScreen::_loadFolderContents(std::optional<QString> folder, bool resetToRoot, bool treatEmptyAsFailure,
                                                               bool useGoBack)
{
    QPointer<ServerFileBrowserScreen> self(this);
    const std::optional<QString> toRequest = useGoBack || resetToRoot ? std::nullopt : (folder ? folder : m_currentFolder);
    m_loading = true;
    m_error.reset();
    m_body->showLoading();
    const std::optional<QString> type = m_type.isEmpty() ? std::nullopt : std::optional<QString>(m_type);
    try {
        FolderListResponse reply;
        if (useGoBack) {
            reply = co_await DeviceScope::of(this).storage().getFolderList(std::nullopt, std::nullopt, QStringLiteral("go_back"), type);
        } else if (!toRequest) {
            reply = co_await DeviceScope::of(this).storage().getFolderList(std::nullopt, m_address, m_name, type);
        } else {
            reply = co_await DeviceScope::of(this).storage().getFolderList(toRequest, std::nullopt, std::nullopt, type);
        }
        if (!self)
            co_return reply.isSuccess;
        m_loading = false;
        if (reply.isSuccess && treatEmptyAsFailure && reply.isEmpty()) {
            showListing(true);
            co_return false;
        }
        if (!reply.isSuccess) {
            LogUtils::d(QStringLiteral("获取服务器文件夹内容失败: code=") + reply.errorCode + QStringLiteral(", message=") + reply.message);
            m_error = S::of(this).getFolderContentsFailed();
            m_body->showError(*m_error, [this] { reloadCurrent(); });
            co_return false;
        }
        m_folders = reply.folders;
        m_files = reply.files;
        const std::optional<QString> shown = useGoBack ? std::optional<QString>(QStringLiteral("go_back")) : toRequest;
        const bool samePlace = shown == m_shownFolder && !useGoBack;
        m_shownFolder = shown;
        showListing(samePlace);
        co_return true;
    } catch (const std::exception &failure) {
        if (!self)
            co_return false;
        m_loading = false;
        m_error = S::of(this).getFolderContentsException(errorText(failure));
        m_body->showError(*m_error, [this] { reloadCurrent(); });
        co_return false;
    }
}

void ServerFileBrowserScreen::showListing(bool samePlace)
{
    QList<StorageFileRow> rows;
    rows.reserve(m_folders.size() + m_files.size());
    for (const FolderItem &item : std::as_const(m_folders))
        rows.append(StorageFileRow{item.name, item.path, true, item.isScan.value_or(false), StorageFileIcon::folder, QString()});
    for (const FileItem &item : std::as_const(m_files))
        rows.append(StorageFileRow{item.name, item.filesPath, false, false, StorageFileRules::serverIconFor(item.name), QString()});
    m_list->setRows(rows, samePlace);
    if (!rows.isEmpty()) {
        m_body->showContent();
        return;
    }
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("serverBrowserEmpty"));
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->setSpacing(10);
    auto *title = new ThemedLabel(S::of(this).folderEmpty(), ThemedLabel::Role::title, empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *refresh = new AppButton(S::of(this).refresh(), AppButton::Kind::primary, empty);
    refresh->setObjectName(QStringLiteral("serverBrowserEmptyRefresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { reloadCurrent(); });
    column->addWidget(refresh, 0, Qt::AlignHCenter);
    column->addStretch(2);
    m_body->showEmpty(empty);
}

void ServerFileBrowserScreen::tapRow(int row)
{
    const int folders = int(m_folders.size());
    if (row >= 0 && row < folders)
        QCoro::connect(_navigateToFolder(m_folders.at(row)), this, [](bool) {});
    else if (row >= folders && row < folders + m_files.size())
        QCoro::connect(_handleFileClick(m_files.at(row - folders)), this, [] {});
}

QCoro::Task<bool> ServerFileBrowserScreen::_navigateToFolder(FolderItem folder)
{
    QPointer<ServerFileBrowserScreen> self(this);
    const QString nameValue = folder.name.isEmpty() ? folder.path : folder.name;
    const QString pathValue = folder.path.isEmpty() ? nameValue : folder.path;
    const QString request = m_absoluteMode && !pathValue.isEmpty() ? pathValue : nameValue;
    const _FolderLocation saved = !m_currentFolder ? _FolderLocation{m_name, std::nullopt, std::nullopt, true}
                                                   : _FolderLocation{currentLabelOrName(), m_currentFolder, m_currentDirectPath, false};
    const bool shown = co_await _loadFolderContents(request);
    if (!self || !shown)
        co_return false;
    m_stack.append(saved);
    m_currentFolder = request;
    m_currentDirectPath = pathValue;
    m_currentLabel = folder.name;
    updateChrome();
    co_return true;
}

QCoro::Task<bool> ServerFileBrowserScreen::_navigateBack()
{
    QPointer<ServerFileBrowserScreen> self(this);
    if (m_stack.isEmpty())
        co_return false;
    const _FolderLocation last = m_stack.last();
    QList<_FolderLocation> rest = m_stack;
    rest.removeLast();
    const bool direct = co_await _navigateToLocationDirect(last, rest, true);
    if (!self)
        co_return false;
    if (direct)
        co_return true;
    const bool stepped = co_await _navigateBackLegacy();
    co_return stepped;
}

QCoro::Task<bool> ServerFileBrowserScreen::_navigateToLocationDirect(_FolderLocation location, QList<_FolderLocation> stack,
                                                                     bool treatEmptyAsFailure)
{
    QPointer<ServerFileBrowserScreen> self(this);
    const std::optional<QString> direct = location.isRoot ? std::nullopt : _directPathFor(location);
    if (!location.isRoot && !direct)
        co_return false;
    const bool shown = co_await _loadFolderContents(direct, location.isRoot, treatEmptyAsFailure);
    if (!self || !shown)
        co_return false;
    m_stack = stack;
    if (location.isRoot) {
        m_currentFolder.reset();
        m_currentDirectPath.reset();
        m_currentLabel.reset();
    } else {
        m_currentFolder = direct;
        m_currentDirectPath = direct;
        m_currentLabel = location.label;
        if (_isMountedAbsolutePath(*direct))
            m_absoluteMode = true;
    }
    updateChrome();
    co_return true;
}

QCoro::Task<bool> ServerFileBrowserScreen::_navigateBackLegacy()
{
    QPointer<ServerFileBrowserScreen> self(this);
    if (m_stack.isEmpty())
        co_return false;
    const _FolderLocation last = m_stack.last();
    // Below the root the device itself steps back one level.
    const bool shown = co_await _loadFolderContents(std::nullopt, last.isRoot, false, !last.isRoot);
    if (!self || !shown)
        co_return false;
    m_stack.removeLast();
    if (last.isRoot) {
        m_currentFolder.reset();
        m_currentDirectPath.reset();
        m_currentLabel.reset();
    } else {
        m_currentFolder = last.folder;
        m_currentDirectPath = last.directPath;
        m_currentLabel = last.label;
    }
    updateChrome();
    co_return true;
}

QCoro::Task<> ServerFileBrowserScreen::_handleBreadcrumbTap(int index)
{
    QPointer<ServerFileBrowserScreen> self(this);
    const QList<_FolderLocation> locations = _buildBreadcrumbLocations();
    const int n = int(locations.size());
    if (index == 0) {
        _close();
        co_return;
    }
    if (index < 1 || index >= n)
        co_return;
    const _FolderLocation target = locations.at(index - 1);
    const QList<_FolderLocation> before = locations.mid(0, index - 1);
    const bool direct = co_await _navigateToLocationDirect(target, before, true);
    if (!self || direct)
        co_return;
    for (int step = 0; step < n - index; ++step) {
        const bool stepped = co_await _navigateBackLegacy();
        if (!self || !stepped)
            co_return;
    }
}

QCoro::Task<> ServerFileBrowserScreen::_handleFileClick(FileItem file)
{
    if (!StorageFileRules::isMusicFile(file.name)) {
        SnackBar::show(this, S::of(this).unsupportedFileType(), QString(), {}, 2000);
        co_return;
    }
    co_await _playMusicFile(file);
}

QCoro::Task<> ServerFileBrowserScreen::_playMusicFile(FileItem file)
{
    if (file.filesPath.isEmpty()) {
        ToastUtils::show(this, S::of(this).fullPathEmptyCannotPlay());
        co_return;
    }
    MdnsDeviceProvider *device = AppScope::find<MdnsDeviceProvider>(this);
    if (!device || !device->isHttpMainPathUsable()) {
        ToastUtils::show(this, S::of(this).deviceNotConnectedPleaseConnect());
        co_return;
    }
    const qsizetype slash = file.filesPath.lastIndexOf(QLatin1Char('/'));
    // A path without a folder part plays the file alone: there is no folder to queue.
    const std::optional<QString> folder = slash >= 0 ? std::optional<QString>(file.filesPath.left(slash)) : std::nullopt;
    co_await m_pending->play(this, device, file.name, file.filesPath, folder, QStringLiteral("default"));
}

bool ServerFileBrowserScreen::isRowPlaying(const StorageFileRow &row) const
{
    if (row.isFolder || row.path.isEmpty() || !StorageFileRules::isMusicFile(row.name))
        return false;
    if (m_pending->isActive())
        return StorageFileRules::pathsMatch(m_pending->path(), row.path);
    return m_music && m_music->isMusicPlaying(MusicModel(row.name, row.path));
}

void ServerFileBrowserScreen::backTapped()
{
    climbOrClose();
}

void ServerFileBrowserScreen::climbOrClose()
{
    // One climb at a time: repeated back requests while one is under way are dropped.
    if (m_climbing)
        return;
    m_climbing = true;
    auto up = [](QPointer<ServerFileBrowserScreen> self) -> QCoro::Task<> {
        const bool climbed = co_await self->_navigateBack();
        if (!self)
            co_return;
        self->m_climbing = false;
        if (!climbed)
            self->_close();
    };
    QCoro::connect(up(this), this, [] {});
}

void ServerFileBrowserScreen::_close()
{
    // Straight off the navigator: the route's back guard only stands for the user's requests.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->canPop())
        navigator->pop();
}
