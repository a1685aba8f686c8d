/*
 * Builds the common page of the folder pickers and moves it between its loading, error, empty and
 * content views. A subclass supplies the loading: it calls beginLevelLoad, clears m_loading when
 * the answer is in, then calls showLevel or showLevelError. Taps and shortcuts end in the virtual
 * handlers, so the subclass decides what a row, mark or crumb does. An add runs from beginAdd to
 * finishAdd, with m_adding as the lock between them. The mark lives in the list's model, and
 * updateAddBar must follow each change to it.
 */
#include "screens/scan_folders/folder_picker_page.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/mdns_device_provider.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/music/smooth_list_view.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>

FolderPickerPage::FolderPickerPage(const QString &title, QWidget *parent)
    : StoragePageFrame(title, parent)
    , m_bar(new StorageBreadcrumbBar(column()))
    , m_list(new FolderPickerList)
    , m_body(new StorageBodyStack(m_list, column()))
    , m_addBar(new QWidget(column()))
    , m_add(new PickerAddButton(m_addBar))
{
    setFocusPolicy(Qt::StrongFocus);
    bodyLayout()->addWidget(m_bar);
    bodyLayout()->addWidget(m_body, 1);
    auto *barLayout = new QHBoxLayout(m_addBar);
    barLayout->setContentsMargins(16, 8, 16, 8);
    barLayout->addWidget(m_add);
    bodyLayout()->addWidget(m_addBar);
    m_addBar->hide();
    connect(m_bar, &StorageBreadcrumbBar::crumbTapped, this, [this](int i) { crumbTapped(i); });
    // Until a new level arrives the list still holds the old rows, so a row tap during a load is
    // dropped here.
    connect(m_list, &FolderPickerList::rowTapped, this, [this](int row) {
        if (!m_loading)
            rowTapped(row);
    });
    connect(m_list, &FolderPickerList::markTapped, this, [this](int row) { markTapped(row); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addTapped(); });
    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> run) {
        // The shortcut fires only while the focus is on this page or one of its children.
        auto *key = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, std::move(run));
    };
    shortcut(QKeySequence(Qt::Key_Backspace), [this] { backTapped(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { addTapped(); });
    // With no current row this passes -1, so markTapped must accept a row that does not exist.
    shortcut(QKeySequence(Qt::Key_Space), [this] { markTapped(m_list->view()->currentIndex().row()); });
    shortcut(QKeySequence::Refresh, [this] { reloadTapped(); });
    m_body->showLoading();
}

void FolderPickerPage::updateAddBar()
{
    // The visibility has to be set first, because insetsChanged reads it to share out the bottom
    // space.
    m_addBar->setVisible(m_list->model()->selected().has_value());
    insetsChanged();
}

void FolderPickerPage::setAdding(bool adding)
{
    m_adding = adding;
    m_add->setBusy(adding);
}

// This does not test m_adding itself. Callers check isAdding() first, since Ctrl+Return reaches
// addTapped without going through the disabled button.
MdnsDeviceProvider *FolderPickerPage::beginAdd(const QString &devicePath)
{
    const S &s = S::of(this);
    if (devicePath.isEmpty()) {
        showScanSnack(this, s.folderPathInvalid(), ScanSnackTone::failure, SnackBar::kDefaultDurationMs);
        return nullptr;
    }
    MdnsDeviceProvider *device = AppScope::find<MdnsDeviceProvider>(this);
    if (!device || !device->isHttpMainPathUsable()) {
        showScanSnack(this, s.deviceNotConnectedPleaseConnect(), ScanSnackTone::failure, SnackBar::kDefaultDurationMs);
        return nullptr;
    }
    // One add at a time: a second tap while the player answers sends nothing.
    setAdding(true);
    // The caller has to end this session with the same path, by confirming or cancelling it, and
    // call setAdding(false).
    device->scanFolders().beginScanProgressSession(devicePath);
    ToastUtils::show(this, QStringLiteral("正在添加文件夹"), 1000);
    return device;
}

void FolderPickerPage::finishAdd(const QString &name, const QString &devicePath)
{
    LogUtils::i(QStringLiteral("添加文件夹成功: ") + name + QStringLiteral(" - ") + devicePath);
    ToastUtils::show(this, QStringLiteral("已添加文件夹"));
    QVariantMap result{{QStringLiteral("folderPath"), devicePath}, {QStringLiteral("folderName"), name}};
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(result);
}

void FolderPickerPage::beginLevelLoad()
{
    // Neither showLevel nor showLevelError resets this flag; the subclass does so once its request
    // has ended.
    m_loading = true;
    m_error.reset();
    // The mark is a row number, which would point at a different folder in the next level.
    m_list->model()->setSelected(std::nullopt);
    updateAddBar();
    m_body->showLoading();
}

void FolderPickerPage::showLevelError(const QString &text)
{
    m_error = text;
    // The retry goes through the virtual reloadTapped, which may refuse while m_loading is set, so
    // the flag must be cleared by then.
    m_body->showError(text, [this] { reloadTapped(); });
}

void FolderPickerPage::showLevel(QList<FolderPickerRow> rows, const QString &emptyText)
{
    // Read before the move below, which leaves rows without a dependable content.
    const bool empty = rows.isEmpty();
    m_list->model()->setRows(std::move(rows));
    if (empty) {
        m_body->showEmpty(CommonStateWidgets::buildEmptyState(this, emptyText, QString()));
    } else {
        m_body->showContent();
        m_list->view()->setFocus();
    }
}

void FolderPickerPage::insetsChanged()
{
    const int inset = listBottomInset();
    // Whichever widget is lowest takes the inset. With an inset of 80, a visible bar gets 72 below
    // its button and the list 16; with the bar hidden the list gets the full 80.
    m_addBar->layout()->setContentsMargins(16, 8, 16, m_addBar->isVisible() ? inset - 8 : 8);
    m_list->setBottomInset(m_addBar->isVisible() ? 16 : inset);
}
