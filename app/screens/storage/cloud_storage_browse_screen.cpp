/*
 * Walks the folders of a cloud or WebDAV store and asks the device to play the music files tapped.
 * Folder taps, crumbs, Back, refresh and retry all lead to _loadFolderList, which fetches one
 * folder and hands a good reply to _applyFolderListResponse. That method fills m_entries and the
 * visible rows in the same order, so a tapped row number indexes m_entries directly. The
 * breadcrumb changes only after its folder has loaded, so a failed load leaves the trail as it
 * was. Coroutines that touch the page after a wait check a QPointer first, since the page may be
 * closed by then.
 */
#include "screens/storage/cloud_storage_browse_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/log_utils.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "screens/storage/storage_file_rules.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/list_page_chrome.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>

namespace {

// The listing's records name a folder or file without a name so; the row shows its own text.
const QString kUnnamedFolder = QStringLiteral("未知文件夹");
const QString kUnnamedFile = QStringLiteral("未知文件");

} // namespace

// The trail begins with one root crumb, and _onCrumbTap always keeps at least the first, so
// m_breadcrumb.last() is valid throughout.
CloudStorageBrowseScreen::CloudStorageBrowseScreen(const QString &name, Source source,
                                                   const std::optional<FolderListResponse> &initialListing, QWidget *parent)
    : StoragePageFrame(name, parent)
    , m_source(source)
    , m_name(name)
    , m_breadcrumb{Crumb{name, QString()}}
    , m_crumbs(new StorageBreadcrumbBar(column()))
    , m_list(new StorageFileListView(column()))
{
    setObjectName(source == Source::baidu ? QStringLiteral("cloudStorageBrowseScreen-baidu")
                                          : QStringLiteral("cloudStorageBrowseScreen-webdav"));
    // Needed for keyPressEvent to receive Backspace.
    setFocusPolicy(Qt::StrongFocus);
    const S &s = S::of(this);
    bodyLayout()->addWidget(m_crumbs);
    auto *body = new ListStateStack(column());
    m_states = body;
    m_emptyView = CommonStateWidgets::buildEmptyState(body, s.noFiles(), QString());
    body->addView(m_emptyView);
    m_list->setParent(body);
    body->addView(m_list);
    setInsetList(m_list->view());
    body->setViews(m_list, m_emptyView);
    bodyLayout()->addWidget(body, 1);

    connect(m_crumbs, &StorageBreadcrumbBar::crumbTapped, this,
            [this](int index) { QCoro::connect(_onCrumbTap(index), this, [] {}); });
    connect(m_list, &StorageFileListView::rowTapped, this, &CloudStorageBrowseScreen::_runRowTap);
    // Reloads the folder at the end of the trail. The continuation ignores the result, so the
    // indicator ends after a failure as well.
    connect(m_list, &StorageFileListView::refreshRequested, this, [this] {
        QCoro::connect(_loadFolderList(m_breadcrumb.last().path), this, [this](bool) { m_list->refresher()->setRefreshing(false); });
    });

    // A good listing from the caller is shown without asking the device again; a failed or absent
    // one leads to a load of the root.
    if (initialListing && initialListing->isSuccess) {
        _applyFolderListResponse(*initialListing, QString());
    } else {
        m_crumbs->setCrumbs({name});
        _updateView();
        QCoro::connect(_loadFolderList(), this, [](bool) {});
        return;
    }
    m_crumbs->setCrumbs({name});
}

void CloudStorageBrowseScreen::open(QWidget *context, const QString &title, Source source,
                                    const std::optional<FolderListResponse> &firstListing)
{
    AppNavigator::push(context, [title, source, firstListing] { return new CloudStorageBrowseScreen(title, source, firstListing); },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll));
}

QString CloudStorageBrowseScreen::_serverType() const
{
    return m_source == Source::webdav ? QStringLiteral("webdav") : QStringLiteral("cloud");
}

CloudStorageBrowseScreen::View CloudStorageBrowseScreen::shownView() const
{
    // The order matters: entries of the previous folder are still held during a load, and a failed
    // load empties them, so testing the entries first would show an old list or call an error
    // empty.
    if (m_loading)
        return View::loading;
    if (m_error)
        return View::error;
    if (m_entries.isEmpty())
        return View::empty;
    return View::list;
}

void CloudStorageBrowseScreen::_updateView()
{
    m_states->showState(shownView(), [&] {
        // Reads *m_error, so it may run only while an error is set. The retry looks up the end of
        // the trail when it is pressed, not when the error appeared.
        return ListStateStack::Error{S::of(this).loadFailed(), *m_error, [this] {
                                         QCoro::connect(_loadFolderList(m_breadcrumb.last().path), this, [](bool) {});
                                     }};
    });
}

void CloudStorageBrowseScreen::_applyFolderListResponse(const FolderListResponse &listing, const QString &folder)
{
    QList<Entry> entries;
    QList<StorageFileRow> rows;
    for (const FolderItem &item : listing.folders) {
        Entry e;
        // The placeholder name is turned into an empty one, which the row and the breadcrumb each
        // replace with their own text.
        e.name = item.name == kUnnamedFolder ? QString() : item.name;
        e.path = item.path;
        e.isFolder = true;
        e.isScan = item.isScan.value_or(false);
        entries.append(e);
        StorageFileRow row;
        row.name = e.name;
        row.path = e.path;
        row.isFolder = true;
        row.isScan = e.isScan;
        row.icon = StorageFileIcon::folder;
        rows.append(row);
    }
    for (const FileItem &item : listing.files) {
        Entry e;
        e.name = item.name == kUnnamedFile ? QString() : item.name;
        // A file's location is kept in filesPath and a folder's in path; the play methods read the
        // former, navigation the latter.
        e.filesPath = item.filesPath;
        entries.append(e);
        StorageFileRow row;
        row.name = e.name;
        row.path = e.filesPath;
        row.icon = StorageFileRules::iconFor(e.name, QStringLiteral("file"));
        rows.append(row);
    }
    // A reload of the folder shown keeps the scroll position.
    const bool sameFolder = m_hasShown && folder == m_shownFolder;
    // Entries and rows are replaced together, with folders first in both; changing the order of
    // one alone would make taps open the wrong item.
    m_entries = entries;
    m_list->setRows(rows, sameFolder);
    m_shownFolder = folder;
    m_hasShown = true;
    m_loading = false;
    m_error.reset();
    _updateView();
}

// The folder is taken by value because the coroutine still needs it after its caller has returned.
// The result says whether the listing arrived, and callers move the breadcrumb on it.
QCoro::Task<bool> CloudStorageBrowseScreen::_loadFolderList(std::optional<QString> folder)
{
    QPointer<CloudStorageBrowseScreen> self(this);
    m_loading = true;
    m_error.reset();
    _updateView();
    // An empty path is sent as no folder at all, which is how the root is asked for.
    const std::optional<QString> asked = folder && !folder->isEmpty() ? folder : std::nullopt;
    const FolderListResponse reply = co_await DeviceScope::of(this).storage().getFolderList(asked, std::nullopt, std::nullopt, _serverType());
    // The page is gone, so the result comes from the local reply and no member is touched.
    if (!self)
        co_return reply.isSuccess;
    if (reply.isSuccess) {
        _applyFolderListResponse(reply, asked.value_or(QString()));
        co_return true;
    }
    m_entries.clear();
    m_list->setRows({}, false);
    // With nothing shown any more, the next listing starts at the top even if it is the same
    // folder.
    m_hasShown = false;
    m_error = reply.message;
    m_loading = false;
    _updateView();
    co_return false;
}

void CloudStorageBrowseScreen::_runRowTap(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // A copy, since a load may replace m_entries while the tap is still being handled.
    const Entry entry = m_entries.at(row);
    if (entry.isFolder)
        QCoro::connect(_onFolderTap(entry), this, [] {});
    else
        QCoro::connect(_handleFileTap(entry), this, [] {});
}

QCoro::Task<> CloudStorageBrowseScreen::_onFolderTap(Entry entry)
{
    QPointer<CloudStorageBrowseScreen> self(this);
    // Made before the wait, so an unnamed folder gets a readable crumb and the path stays that of
    // the tapped row.
    const Crumb crumb{entry.name.isEmpty() ? S::of(this).statusUnknown() : entry.name, entry.path};
    const bool ok = co_await _loadFolderList(crumb.path);
    // The trail grows only now. Until the listing is in, it still ends at the parent folder.
    if (ok && self) {
        m_breadcrumb.append(crumb);
        QStringList labels;
        for (const Crumb &c : std::as_const(m_breadcrumb))
            labels.append(c.name);
        m_crumbs->setCrumbs(labels);
    }
}

QCoro::Task<> CloudStorageBrowseScreen::_handleFileTap(Entry entry)
{
    const bool music = StorageFileRules::isMusicFile(entry.name);
    // The two sources differ in the player call and in the message for files that cannot be
    // played.
    if (m_source == Source::webdav) {
        if (music)
            co_await _playWebDavMusicFile(entry);
        else
            ToastUtils::show(this, localizeHardcodedUiText(QStringLiteral("暂不支持在电脑上直接播放，请在设备端操作")));
        co_return;
    }
    if (music)
        co_await _playMusicFile(entry);
    else
        ToastUtils::show(this, S::of(this).unsupportedFileType());
}

bool CloudStorageBrowseScreen::_deviceUsable() const
{
    MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(this);
    // Without a provider in scope the device counts as unusable.
    return mdns && mdns->isHttpMainPathUsable();
}

QStringList CloudStorageBrowseScreen::_musicFilePaths() const
{
    QStringList out;
    for (const Entry &e : m_entries) {
        // Gives the play queue in the order shown and from this folder alone. A folder, a song
        // with a path and a text file yield one path.
        if (!e.isFolder && StorageFileRules::isMusicFile(e.name) && !e.filesPath.isEmpty())
            out.append(e.filesPath);
    }
    return out;
}

QCoro::Task<> CloudStorageBrowseScreen::_playMusicFile(Entry entry)
{
    if (!_deviceUsable()) {
        ToastUtils::show(this, S::of(this).deviceNotConnectedPleaseConnect());
        co_return;
    }
    QPointer<CloudStorageBrowseScreen> self(this);
    const QString name = entry.name;
    // An empty cloud id is still sent: the player answers it.
    const QString cloudId = entry.filesPath;
    // Collected before the wait, so the queue is that of the folder in which the tap was made.
    const QStringList fileIds = _musicFilePaths();
    LogUtils::d(QStringLiteral("播放云存储音乐 - cloudId: ") + cloudId + QStringLiteral(", fileId数量: ") + QString::number(fileIds.size()));
    const bool ok = co_await DeviceScope::of(this).storage().playCloudMusic(cloudId, fileIds, name);
    if (!self)
        co_return;
    ToastUtils::show(this, ok ? S::of(this).nowPlaying(name) : S::of(this).playFailedRetry());
}

QCoro::Task<> CloudStorageBrowseScreen::_playWebDavMusicFile(Entry entry)
{
    if (!_deviceUsable()) {
        ToastUtils::show(this, S::of(this).deviceNotConnectedPleaseConnect());
        co_return;
    }
    // One text serves both a missing path and a refused request. Here an empty path is not sent at
    // all.
    const QString failed = localizeHardcodedUiText(QStringLiteral("播放失败，请在设备端同屏操作"));
    const QString name = entry.name;
    const QString filePath = entry.filesPath;
    if (filePath.isEmpty()) {
        ToastUtils::show(this, failed);
        co_return;
    }
    QPointer<CloudStorageBrowseScreen> self(this);
    const QStringList filePaths = _musicFilePaths();
    LogUtils::d(QStringLiteral("播放 WebDAV 音乐 - filePath: ") + filePath + QStringLiteral(", filePaths数量: ")
                + QString::number(filePaths.size()));
    const bool ok = co_await DeviceScope::of(this).storage().playWebDavMusic(filePath, filePaths, name);
    if (!self)
        co_return;
    ToastUtils::show(this, ok ? S::of(this).nowPlaying(name) : failed);
}

QCoro::Task<> CloudStorageBrowseScreen::_onCrumbTap(int index)
{
    // The last crumb is the folder already shown, so it does nothing. With three crumbs, 0 and 1
    // are accepted and 2 is not.
    if (index < 0 || index >= m_breadcrumb.size() - 1)
        co_return;
    QPointer<CloudStorageBrowseScreen> self(this);
    const QString path = m_breadcrumb.at(index).path;
    const bool ok = co_await _loadFolderList(path);
    if (ok && self) {
        // Cuts the trail after the tapped crumb: from Root, A, B, index 0 leaves Root.
        m_breadcrumb = m_breadcrumb.mid(0, index + 1);
        QStringList labels;
        for (const Crumb &c : std::as_const(m_breadcrumb))
            labels.append(c.name);
        m_crumbs->setCrumbs(labels);
    }
}

QCoro::Task<> CloudStorageBrowseScreen::_goBack()
{
    if (m_breadcrumb.size() <= 1)
        co_return;
    // The second last crumb is the parent: with three crumbs this is index 1.
    co_await _onCrumbTap(int(m_breadcrumb.size()) - 2);
}

void CloudStorageBrowseScreen::backTapped()
{
    // At the root, Back leaves the page through the base class; deeper down it goes up one folder.
    if (m_breadcrumb.size() <= 1) {
        StoragePageFrame::backTapped();
        return;
    }
    QCoro::connect(_goBack(), this, [] {});
}

void CloudStorageBrowseScreen::keyPressEvent(QKeyEvent *event)
{
    // At the root the key is left to the base class, so Backspace does not go up from there.
    if (event->key() == Qt::Key_Backspace && m_breadcrumb.size() > 1) {
        event->accept();
        QCoro::connect(_goBack(), this, [] {});
        return;
    }
    StoragePageFrame::keyPressEvent(event);
}

