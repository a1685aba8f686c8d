#include "screens/scan_folders/add_folder_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/storage_display_name_utils.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/scan_folders/network_folder_picker.h"
#include "screens/scan_folders/scan_folder_rules.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/mdns_device_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

namespace {

const QColor kAccent = QColor::fromRgba(0xFF52C8FF);

QLabel *accentHeader(const QString &text, QWidget *parent)
{
    auto *label = new ThemedLabel(text, ThemedLabel::Role::primary, parent);
    label->setContentsMargins(20, 8, 20, 8);
    setTextColour(label, kAccent);
    label->setStyleSheet(QStringLiteral("color:#52C8FF;"));
    return label;
}

RouteFuture pushPicker(QWidget *context, std::function<QWidget *()> page, const QString &name)
{
    return AppNavigator::push(context, std::move(page),
                              AppPushOptions().withBottomBarBehavior(BottomBarBehavior::miniPlayerOnly).withSettings(RouteSettings{name, {}}));
}

} // namespace

// ---- AddFolderScreen

AddFolderScreen::AddFolderScreen(QWidget *parent)
    : StoragePageFrame(S::of(parent).addFolderTitle(), parent)
    , m_list(new StorageFileListView)
{
    setObjectName(QStringLiteral("addFolderScreen"));
    const S &s = S::of(this);
    bodyLayout()->addWidget(accentHeader(s.rootDirectory(), column()));
    const auto entry = [](const QString &name, StoragePlaceIcon icon) {
        StorageFileRow row;
        row.name = name;
        row.path = name;
        row.isFolder = true;
        row.placeIcon = icon;
        return row;
    };
    m_list->setRows({entry(s.localStorage(), StoragePlaceIcon::internalStorage), entry(s.networkServerTitle(), StoragePlaceIcon::server)}, false);
    bodyLayout()->addWidget(m_list, 1);
    connect(m_list, &StorageFileListView::rowTapped, this, [this](int row) {
        if (row == 0)
            _handleLocalStorage();
        else
            _navigateToNetworkServerScreen();
    });
}

bool AddFolderScreen::isAddedFolderResult(const QVariant &result)
{
    if (result.typeId() == QMetaType::Bool)
        return result.toBool();
    if (result.typeId() == QMetaType::QVariantMap)
        return result.toMap().contains(QStringLiteral("folderPath"));
    return false;
}

void AddFolderScreen::passOn(QWidget *page, const QVariant &result)
{
    if (!page || !isAddedFolderResult(result))
        return;
    if (Navigator *navigator = Navigator::of(page))
        navigator->pop(result);
}

void AddFolderScreen::_handleLocalStorage()
{
    pushPicker(this, [] { return new LocalStorageScreen; }, QStringLiteral("/local_storage_picker"))
        .then(this, [this](const QVariant &result) { passOn(this, result); });
}

void AddFolderScreen::_navigateToNetworkServerScreen()
{
    pushPicker(this, [] { return new NetworkServerScreen; }, QStringLiteral("/network_server_picker"))
        .then(this, [this](const QVariant &result) { passOn(this, result); });
}

// ---- LocalStorageScreen

LocalStorageScreen::LocalStorageScreen(QWidget *parent)
    : FolderPickerPage(S::of(parent).addFolderTitle(), parent)
    , m_breadcrumbs({Crumb{S::of(parent).rootDirectory(), QString()}, Crumb{S::of(parent).localStorage(), QString()}})
{
    setObjectName(QStringLiteral("localStorageScreen"));
    updateBreadcrumbBar();
    QTimer::singleShot(0, this, [this] { QCoro::connect(_loadFolderList(std::nullopt), this, [](bool) {}); });
}

void LocalStorageScreen::rowTapped(int row)
{
    QCoro::connect(_onFolderTap(row), this, [] {});
}

void LocalStorageScreen::crumbTapped(int index)
{
    QCoro::connect(_handleBreadcrumbTap(index), this, [] {});
}

void LocalStorageScreen::addTapped()
{
    QCoro::connect(_onAddButtonPressed(), this, [] {});
}

void LocalStorageScreen::reloadTapped()
{
    if (m_loading)
        return;
    const std::optional<QString> path = m_breadcrumbs.size() > 2 ? std::optional<QString>(m_breadcrumbs.last().path) : std::nullopt;
    QCoro::connect(_loadFolderList(path), this, [](bool) {});
}

void LocalStorageScreen::updateBreadcrumbBar()
{
    QStringList labels;
    for (const Crumb &crumb : std::as_const(m_breadcrumbs))
        labels.append(crumb.name.contains(u'/') ? ScanFolderRules::shownPath(crumb.name) : crumb.name);
    breadcrumbBar()->setCrumbs(labels);
}

QCoro::Task<bool> LocalStorageScreen::_loadFolderList(std::optional<QString> folder)
{
    QPointer<LocalStorageScreen> self(this);
    beginLevelLoad();
    try {
        const QString serverType = folder ? QStringLiteral("local_twe") : QStringLiteral("local");
        const FolderListResponse reply = co_await DeviceScope::of(this).storage().getFolderList(folder, std::nullopt, std::nullopt, serverType);
        if (!self)
            co_return reply.isSuccess;
        m_loading = false;
        if (!reply.isSuccess) {
            list()->model()->setRows({});
            LogUtils::w(QStringLiteral("加载本地文件夹列表失败: ") + reply.message);
            showLevelError(reply.message);
            co_return false;
        }
        QList<FolderPickerRow> rows;
        for (const FolderItem &item : reply.folders) {
            FolderPickerRow row;
            row.name = item.name == QStringLiteral("未知文件夹") ? QString() : item.name;
            row.displayName = StorageDisplayNameUtils::isInternalSharedStorage(item.name, item.path) ? S::of(this).internalSharedStorage() : QString();
            row.path = item.path;
            row.isFolder = true;
            row.icon = StorageFileIcon::folder;
            rows.append(row);
        }
        for (const FileItem &item : reply.files) {
            FolderPickerRow row;
            row.name = item.name == QStringLiteral("未知文件") ? QString() : item.name;
            row.icon = StorageFileRules::iconFor(item.name, QStringLiteral("file"));
            rows.append(row);
        }
        LogUtils::i(QStringLiteral("加载列表成功，共 ") + QString::number(reply.folders.size()) + QStringLiteral(" 个文件夹, ")
                    + QString::number(reply.files.size()) + QStringLiteral(" 个文件"));
        showLevel(rows, S::of(this).noFolders());
        co_return true;
    } catch (const std::exception &failure) {
        if (!self)
            co_return false;
        m_loading = false;
        showLevelError(S::of(this).loadLocalFolderListFailed(errorText(failure)));
        co_return false;
    }
}

QCoro::Task<> LocalStorageScreen::_onFolderTap(int index)
{
    const FolderPickerRow *row = list()->model()->rowAt(index);
    if (!row || !row->isFolder || m_loading)
        co_return;
    QPointer<LocalStorageScreen> self(this);
    QString name = !row->displayName.isEmpty() ? row->displayName : row->name;
    if (name.isEmpty())
        name = localizeHardcodedUiText(QStringLiteral("未知"));
    const Crumb crumb{name, row->path};
    const bool shown = co_await _loadFolderList(crumb.path);
    if (!self || !shown)
        co_return;
    m_breadcrumbs.append(crumb);
    updateBreadcrumbBar();
}

void LocalStorageScreen::_onSelectTap(int index)
{
    const FolderPickerRow *row = list()->model()->rowAt(index);
    if (!row || !row->isFolder || isAdding())
        return;
    list()->model()->setSelected(list()->model()->selected() == index ? std::nullopt : std::optional<int>(index));
    updateAddBar();
}

QCoro::Task<> LocalStorageScreen::_handleBreadcrumbTap(int index)
{
    if (index < 0 || index >= m_breadcrumbs.size() - 1)
        co_return;
    if (index == 0) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        co_return;
    }
    QPointer<LocalStorageScreen> self(this);
    const std::optional<QString> path = index > 1 ? std::optional<QString>(m_breadcrumbs.at(index).path) : std::nullopt;
    const bool shown = co_await _loadFolderList(path);
    if (!self || !shown)
        co_return;
    while (m_breadcrumbs.size() > index + 1)
        m_breadcrumbs.removeLast();
    updateBreadcrumbBar();
}

QCoro::Task<> LocalStorageScreen::_goBack()
{
    // One level up is a tap on the crumb before the last (the Back key comes here below the
    // storage's root only).
    co_await _handleBreadcrumbTap(int(m_breadcrumbs.size()) - 2);
}

void LocalStorageScreen::backTapped()
{
    if (m_breadcrumbs.size() <= 2) {
        StoragePageFrame::backTapped();
        return;
    }
    if (!m_loading)
        QCoro::connect(_goBack(), this, [] {});
}

QCoro::Task<> LocalStorageScreen::_onAddButtonPressed()
{
    const std::optional<int> selected = list()->model()->selected();
    const FolderPickerRow *row = selected ? list()->model()->rowAt(*selected) : nullptr;
    if (!row || isAdding())
        co_return;
    const S &s = S::of(this);
    const QString path = row->path.trimmed();
    const QString name = row->name;
    QPointer<MdnsDeviceProvider> device(beginAdd(path));
    if (!device)
        co_return;
    QPointer<LocalStorageScreen> self(this);
    bool added = false;
    QString failure;
    try {
        added = co_await device->scanFolders().scanFolderViaWebSocket(path, true);
        if (added) {
            device->scanFolders().confirmScanProgressSession(path);
            PreferencesUtils &preferences = PreferencesUtils::instance();
            preferences.init();
            ScanFolderRules::addPickedFolderToCache(preferences, ScanFolderRules::cacheKey(preferences.getDeviceSn()), name, path,
                                                    S::of(this).scanStatusScanning());
        } else {
            device->scanFolders().cancelScanProgressSession(path);
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
        if (device)
            device->scanFolders().cancelScanProgressSession(path);
        LogUtils::w(QStringLiteral("添加文件夹异常: ") + failure);
    }
    if (!self)
        co_return;
    setAdding(false);
    if (!failure.isEmpty()) {
        showScanSnack(this, s.addFolderException(failure), ScanSnackTone::failure, SnackBar::kDefaultDurationMs);
        co_return;
    }
    if (!added) {
        showScanSnack(this, s.addFolderFailed(), ScanSnackTone::failure, SnackBar::kDefaultDurationMs);
        co_return;
    }
    finishAdd(name, path);
}
