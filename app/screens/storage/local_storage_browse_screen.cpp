/*
 * Browses the folders of one storage volume and plays the music files in them. The breadcrumb
 * trail is the current position: opening a folder, tapping a crumb, Backspace and the back button
 * load the target through _loadFolderList() first and change the trail only if that succeeded.
 * File rows carry no path, so full paths are built from the last crumb, both for playing and for
 * finding the row to highlight. A highlight follows the pending play request while there is one,
 * and the music provider otherwise.
 */
#include "screens/storage/local_storage_browse_screen.h"

#include "core/utils/error_text.h"
#include "data/models/music_model.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/song_list_actions.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QShortcut>
#include <QtWidgets/QVBoxLayout>

// The trail starts with two crumbs, the root entry and the volume itself, and navigation never
// shortens it below that. A size of 2 therefore means the top of the volume.
LocalStorageBrowseScreen::LocalStorageBrowseScreen(const QString &name, const QString &path, QWidget *parent)
    : StoragePageFrame(S::of(parent).fileBrowse(), parent)
    , m_rootPath(path)
    , m_breadcrumb({Crumb{QStringLiteral("root"), QString()}, Crumb{name, path}})
    , m_bar(new StorageBreadcrumbBar(column()))
    , m_list(new StorageFileListView)
    , m_body(new StorageBodyStack(m_list, column()))
    , m_pending(new PendingPlayHighlight(this))
{
    setObjectName(QStringLiteral("localStorageBrowseScreen"));
    setFocusPolicy(Qt::StrongFocus);
    bodyLayout()->addWidget(m_bar);
    bodyLayout()->addWidget(m_body, 1);
    updateBreadcrumbBar();
    setInsetList(m_list->view());
    m_list->model()->setHighlightCheck([this](const StorageFileRow &row) { return isRowPlaying(row); });
    connect(m_pending, &PendingPlayHighlight::changed, m_list->model(), &StorageFileListModel::refreshHighlights);
    connect(m_bar, &StorageBreadcrumbBar::crumbTapped, this, [this](int i) { QCoro::connect(_handleBreadcrumbTap(i), this, [] {}); });
    connect(m_list, &StorageFileListView::rowTapped, this, &LocalStorageBrowseScreen::tapRow);
    connect(m_list, &StorageFileListView::refreshRequested, this, [this] {
        // Reloads the folder at the end of the trail. The indicator stops whatever the load
        // returns, which is why the result is ignored.
        QCoro::connect(_loadFolderList(m_breadcrumb.last().path), this, [this](bool) { m_list->refresher()->setRefreshing(false); });
    });
    // Backspace climbs one level, wherever the focus is on the page.
    auto *up = new QShortcut(QKeySequence(Qt::Key_Backspace), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(up, &QShortcut::activated, this, [this] { QCoro::connect(_goBack(), this, [] {}); });
    m_body->showLoading();
    // The provider is looked up from the event loop because open() creates the page without a
    // parent. Until then m_music isn't set by this code, and isRowPlaying() checks it for null.
    QTimer::singleShot(0, this, [this] {
        m_music = AppScope::find<MusicProvider>(this);
        if (m_music)
            connect(m_music, &MusicProvider::changed, m_list->model(), &StorageFileListModel::refreshHighlights);
        QCoro::connect(_loadFolderList(m_rootPath), this, [] {});
    });
}

LocalStorageBrowseScreen::~LocalStorageBrowseScreen()
{
    // Stopped in the destructor's body, while the trail and the other members read by the
    // highlight check still exist.
    m_pending->stop();
}

void LocalStorageBrowseScreen::open(QWidget *context, const QString &name, const QString &path)
{
    AppNavigator::push(context, [name, path] { return new LocalStorageBrowseScreen(name, path); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/local_storage_browse"), {}}));
}

MdnsDeviceProvider *LocalStorageBrowseScreen::provider() const
{
    return AppScope::find<MdnsDeviceProvider>(this);
}

void LocalStorageBrowseScreen::updateBreadcrumbBar()
{
    QStringList labels;
    // The first crumb stores the plain key "root"; it is translated here, when the labels are
    // made.
    for (const Crumb &crumb : std::as_const(m_breadcrumb))
        labels.append(crumb.name == QLatin1String("root") ? S::of(this).rootDirectory() : crumb.name);
    m_bar->setCrumbs(labels);
}

// Returns true only when the folder's content, even an empty one, has been put on show; callers
// change the trail on that result. The path is taken by value because the crumb it came from may
// be removed while the request is running.
QCoro::Task<bool> LocalStorageBrowseScreen::_loadFolderList(QString path)
{
    QPointer<LocalStorageBrowseScreen> self(this);
    m_loading = true;
    m_error.clear();
    m_body->showLoading();
    // An empty path is sent as no folder at all rather than as an empty string.
    std::optional<QString> folder;
    if (!path.isEmpty())
        folder = path;
    try {
        const FolderListResponse reply = co_await DeviceScope::of(this).storage().getFolderList(folder, std::nullopt, std::nullopt, QStringLiteral("local_twe"));
        // The page may be gone after the wait, so just the local reply is used here and no member.
        if (!self)
            co_return reply.isSuccess;
        m_loading = false;
        if (!reply.isSuccess) {
            m_list->setRows({}, false);
            m_error = reply.message;
            // A failed load hasn't changed the trail, so the callback loads the folder the trail
            // still ends in.
            m_body->showError(m_error, [this] { QCoro::connect(_loadFolderList(m_breadcrumb.last().path), this, [] {}); });
            co_return false;
        }
        QList<StorageFileRow> rows;
        rows.reserve(reply.folders.size() + reply.files.size());
        // Folders come before files, and within both the order of the reply is kept. A folder row
        // carries its path; a file row leaves it empty, because _buildFullPath() derives it from
        // the trail.
        for (const FolderItem &item : reply.folders)
            rows.append(StorageFileRow{item.name, item.path, true, item.isScan.value_or(false), StorageFileIcon::folder, QString()});
        for (const FileItem &item : reply.files)
            rows.append(StorageFileRow{item.name, QString(), false, false, StorageFileRules::iconFor(item.name, QStringLiteral("file")), QString()});
        // Must be compared before m_shownPath is overwritten. It is true when the folder on show
        // is loaded again, as on a refresh, and false after moving to another one.
        const bool samePlace = path == m_shownPath;
        m_shownPath = path;
        m_list->setRows(rows, samePlace);
        if (rows.isEmpty()) {
            QWidget *empty = CommonStateWidgets::buildEmptyState(this, S::of(this).noFiles(), QString());
            m_body->showEmpty(empty);
        } else {
            m_body->showContent();
        }
        co_return true;
    } catch (const std::exception &failure) {
        // An exception can also arrive after the page was closed, so the check is repeated before
        // m_loading and m_error are written.
        if (!self)
            co_return false;
        m_loading = false;
        m_error = S::of(this).loadLocalFolderListFailed(errorText(failure));
        m_body->showError(m_error, [this] { QCoro::connect(_loadFolderList(m_breadcrumb.last().path), this, [] {}); });
        co_return false;
    }
}

// With the trail ending in "usb/Music", "a.flac" becomes "usb/Music/a.flac". Without a folder the
// bare name is returned, with no slash in front.
QString LocalStorageBrowseScreen::_buildFullPath(const QString &name) const
{
    const QString folder = m_breadcrumb.isEmpty() ? QString() : m_breadcrumb.last().path;
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

bool LocalStorageBrowseScreen::isRowPlaying(const StorageFileRow &row) const
{
    if (row.isFolder || !StorageFileRules::isMusicFile(row.name))
        return false;
    const QString full = _buildFullPath(row.name);
    // While a play request is pending, its file alone decides. The provider may still report the
    // previous song, and asking it as well would light two rows.
    if (m_pending->isActive())
        return StorageFileRules::pathsMatch(m_pending->path(), full);
    return m_music && m_music->isMusicPlaying(MusicModel(row.name, full));
}

void LocalStorageBrowseScreen::tapRow(int row)
{
    if (const StorageFileRow *entry = m_list->model()->rowAt(row))
        QCoro::connect(_onFolderTap(*entry), this, [] {});
}

// The row is a copy because loading replaces the model's rows during the wait, and a reference
// into them would dangle.
QCoro::Task<> LocalStorageBrowseScreen::_onFolderTap(StorageFileRow row)
{
    QPointer<LocalStorageBrowseScreen> self(this);
    if (row.isFolder) {
        // A folder without a name is labelled "unknown" in the trail, but its path is used
        // unchanged.
        const Crumb crumb{row.name.isEmpty() ? QStringLiteral("unknown") : row.name, row.path};
        const bool shown = co_await _loadFolderList(crumb.path);
        if (!self || !shown)
            co_return;
        // Appended after the load, so a folder that couldn't be opened doesn't enter the trail.
        m_breadcrumb.append(crumb);
        updateBreadcrumbBar();
        // The new rows were set while the trail still ended in the parent folder, and the
        // highlight check builds paths from the trail. It has to run again now that the trail is
        // right.
        m_list->model()->refreshHighlights();
        co_return;
    }
    if (!StorageFileRules::isMusicFile(row.name)) {
        ToastUtils::show(this, S::of(this).unsupportedFileType());
        co_return;
    }
    co_await _playMusicFile(row);
}

QCoro::Task<> LocalStorageBrowseScreen::_playMusicFile(StorageFileRow row)
{
    MdnsDeviceProvider *device = provider();
    if (!device || !device->isHttpMainPathUsable()) {
        ToastUtils::show(this, S::of(this).deviceNotConnectedPleaseConnect());
        co_return;
    }
    const QString name = row.name;
    const QString folder = m_breadcrumb.isEmpty() ? QString() : m_breadcrumb.last().path;
    co_await m_pending->play(this, device, name, _buildFullPath(name), folder);
}

// The first crumb stands for the level above the volume, so tapping it asks the navigator to leave
// the page. The last crumb is the folder already on show and is ignored. With the crumbs root,
// volume, A and B, index 1 loads the volume and then drops A and B.
QCoro::Task<> LocalStorageBrowseScreen::_handleBreadcrumbTap(int index)
{
    QPointer<LocalStorageBrowseScreen> self(this);
    if (index == 0) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        co_return;
    }
    if (index < 1 || index >= m_breadcrumb.size() - 1)
        co_return;
    const QString path = m_breadcrumb.at(index).path;
    const bool shown = co_await _loadFolderList(path);
    if (!self || !shown)
        co_return;
    // Cut back only after the load succeeded; on failure the trail keeps its deeper crumbs.
    while (m_breadcrumb.size() > index + 1)
        m_breadcrumb.removeLast();
    updateBreadcrumbBar();
    m_list->model()->refreshHighlights();
}

// At the top of the volume this does nothing, so Backspace doesn't close the page. With four
// crumbs it taps index 2, the parent of the current folder.
QCoro::Task<> LocalStorageBrowseScreen::_goBack()
{
    // One level up is a tap on the crumb before the last.
    if (m_breadcrumb.size() <= 2)
        co_return;
    co_await _handleBreadcrumbTap(int(m_breadcrumb.size()) - 2);
}

void LocalStorageBrowseScreen::backTapped()
{
    // Unlike Backspace, the back button at the top of the volume is handed on to the base frame;
    // deeper down it climbs one level.
    if (m_breadcrumb.size() <= 2) {
        StoragePageFrame::backTapped();
        return;
    }
    QCoro::connect(_goBack(), this, [] {});
}

