/*
 * Shows the player's scan folders as cards, keeps their progress current and runs the commands on
 * them: rescan, play all, delete and add. A load shows cached folders first when the tab is empty,
 * then asks the player, lays live scan state over the answer and hands the result to setFolders,
 * which updates cards in place or rebuilds the list. Scan news arrives by the provider's callback,
 * by a poll timer that runs while something scans, and by a slower silent reload. Much of this
 * runs in coroutines on the tab's own members, so they hold a QPointer to the tab and test it
 * after waiting, before touching a member.
 */
#include "screens/scan_folders/scan_library_tab.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/lifecycle_source.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/preferences_utils.h"
#include "data/services/scan_folder_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/library/list_position_strip.h"
#include "screens/library/songs_tab_screen.h"
#include "screens/scan_folders/add_folder_screen.h"
#include "screens/scan_folders/folder_picker_widgets.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "screens/storage/storage_file_rules.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/sheet_action_row.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "kit/widgets/music/storage_row_painter.h"
#include "providers/mdns_device_provider.h"
#include "providers/search_streaming_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The three actions of a scan folder: rescan, play all songs, delete.
class ScanFolderOptionsBottomSheet : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &key, const ScanFolderModel &folder)>;
    // Needs a parent while it is built: the divider colour is looked up through it. The sheet only
    // reports a key and carries out nothing itself.
    explicit ScanFolderOptionsBottomSheet(const ScanFolderModel &folder, QWidget *parent = nullptr);
    static void show(QWidget *context, const ScanFolderModel &folder, Handler handler);

Q_SIGNALS:
    // Carries the key of the tapped row; show closes the sheet with that key as its result.
    void chosen(const QString &key);
};

QString num(qint64 n) { return QString::number(n); }

// A folder card: icon, name with its state badge, the song count and path, the more button, and
// the progress bar along the bottom edge while it scans.
const StorageRowLook kScanFolderLook{.height = 68, .gap = 10, .radius = 12, .fill = StorageRowLook::Fill::path,
                                     .restLight = QColor(0, 0, 0, 14), .restDark = QColor(255, 255, 255, 22),
                                     .iconSize = 40, .iconInset = 2, .textLead = 64, .endPad = 0, .endRoom = 48,
                                     .chipSize = 10, .chipRadius = 4, .subtitleSize = 12, .subtitleGap = 4,
                                     .subtitleLine = StorageRowLook::Line::full, .subtitleElide = Qt::ElideRight};

// Translates one model row into what the shared storage delegate paints. A foreign model or a row
// out of range gives nothing to paint.
std::optional<StorageRow> scanFolderRow(const QModelIndex &index, const RowPaintContext &c)
{
    const auto *model = qobject_cast<const ScanFolderListModel *>(index.model());
    const ScanFolderDisplay *shown = model ? model->displayAt(index.row()) : nullptr;
    if (!shown)
        return std::nullopt;
    const ScanFolderRules::Badge badge = ScanFolderRules::badgeFor(c.view, shown->folder.folderScanStatus);
    QColor tint = badge.color;
    // The chip's fill is the badge colour at a fifth of its strength, so the text in the same
    // colour stays readable on it.
    tint.setAlphaF(0.2);
    return StorageRow{
        .title = shown->folder.folderName,
        .chip = badge.text,
        .chipFill = tint,
        // On the white theme's light cards the pale status colours need a deeper ink to be read.
        .chipInk = c.palette.isWhite ? badge.color.darker(150) : badge.color,
        // The count in figures of one width, so a growing count does not shift the path.
        .subtitle = S::of(c.view).songsCountWithPath(shown->folder.songCount, ScanFolderRules::shownPath(shown->folder.folderPath)),
        .paintIcon = [](QPainter &painter, const QRectF &box) { StorageFileRules::paintIcon(painter, StorageFileIcon::folder, box); },
        .end = StorageRow::End::more,
        .progress = shown->progress > 0 ? model->shownProgress(index.row()) : 0.0};
}

} // namespace

// ---- Controller

void ScanLibraryTabController::addFolder()
{
    // The tab may not exist yet or be gone already; the call then does nothing.
    if (m_tab)
        m_tab->addFolder();
}

// ---- Model

ScanFolderListModel::ScanFolderListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_animation(new QTimer(this))
{
    // One timer of about 60 frames a second serves all bars; it runs only while stepAnimation
    // finds one still moving.
    m_animation->setInterval(16);
    connect(m_animation, &QTimer::timeout, this, &ScanFolderListModel::stepAnimation);
}

int ScanFolderListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(m_folders.size());
}

QVariant ScanFolderListModel::data(const QModelIndex &index, int role) const
{
    const ScanFolderDisplay *shown = displayAt(index.row());
    if (!shown)
        return {};
    // The cards are painted by the delegate from displayAt; this role text serves plain readers of
    // the model such as accessibility tools.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return shown->folder.folderName;
    return {};
}

// Applies a list without resetting the model, which keeps scroll position and running bars. It
// works only for the same paths in the same order; on false nothing has been changed and the
// caller has to reset.
bool ScanFolderListModel::updateInPlace(const QList<ScanFolderModel> &folders, const MdnsDeviceProvider *provider)
{
    // An empty list is refused as well, so emptying the tab goes through the full reset.
    bool samePaths = !folders.isEmpty() && folders.size() == m_folders.size();
    for (qsizetype i = 0; samePaths && i < folders.size(); ++i)
        samePaths = folders.at(i).folderPath == m_folders.at(i).folderPath;
    if (!samePaths)
        return false;
    for (int i = 0; i < folders.size(); ++i) {
        const ScanFolderModel &folder = folders.at(i);
        ScanFolderLiveState live = ScanFolderLiveState::of(provider, folder.folderPath);
        // The source path is compared separately because sameFolderList leaves it out.
        const bool same = live == m_live.at(i) && folder.sourcePath == m_folders.at(i).sourcePath
                          && ScanFolderRules::sameFolderList({m_folders.at(i)}, {folder});
        m_folders[i] = folder;
        if (same)
            continue;
        // Folder and live state must both be stored before recompute, which reads them back from
        // the model.
        m_live[i] = std::move(live);
        recompute(i);
    }
    return true;
}

// Replaces all rows. The four lists m_folders, m_live, m_display and m_shown run in parallel by
// row and have to be filled together.
void ScanFolderListModel::setFolders(const QList<ScanFolderModel> &folders, const MdnsDeviceProvider *provider)
{
    if (updateInPlace(folders, provider))
        return;
    beginResetModel();
    ++m_resets;
    // Remembers how far each bar was drawn, by normalised path, since rows may have moved.
    QHash<QString, double> previous;
    for (qsizetype i = 0; i < m_folders.size(); ++i)
        previous.insert(DeviceScanFolders::_normalizeScanPath(m_folders.at(i).folderPath), m_shown.value(i));
    m_folders = folders;
    m_live.clear();
    m_display.clear();
    m_shown.clear();
    for (const ScanFolderModel &folder : folders) {
        m_live.append(ScanFolderLiveState::of(provider, folder.folderPath));
        m_display.append(ScanFolderRules::display(m_context, folder, m_live.last()));
        const double target = m_display.last().progress;
        // A bar drawn at 40 with a new target of 60 goes on from 40. A folder not seen before
        // starts right at its target, and one without progress at 0.
        m_shown.append(target > 0 ? previous.value(DeviceScanFolders::_normalizeScanPath(folder.folderPath), target) : 0.0);
    }
    endResetModel();
    // Comes after the reset has ended, because it emits rowChanged and the view then looks up the
    // rectangle of that row.
    stepAnimation();
}

// The pointer leads into m_display: use it at once and don't keep it across a change of the model.
const ScanFolderDisplay *ScanFolderListModel::displayAt(int row) const
{
    return row >= 0 && row < m_display.size() ? &m_display.at(row) : nullptr;
}

double ScanFolderListModel::shownProgress(int row) const
{
    return row >= 0 && row < m_shown.size() ? m_shown.at(row) : 0.0;
}

// Lays new live state over the folders already held, without a new listing. Cards whose state is
// equal are skipped, so frequent provider signals cost no repaint.
void ScanFolderListModel::refreshLive(const MdnsDeviceProvider *provider)
{
    for (int i = 0; i < m_folders.size(); ++i) {
        const ScanFolderLiveState live = ScanFolderLiveState::of(provider, m_folders.at(i).folderPath);
        if (live == m_live.at(i))
            continue;
        m_live[i] = live;
        recompute(i);
    }
}

void ScanFolderListModel::recompute(int row)
{
    // Read before the display is replaced, to tell a bar that has just appeared from one that
    // moves on.
    const int before = m_display.at(row).progress;
    m_display[row] = ScanFolderRules::display(m_context, m_folders.at(row), m_live.at(row));
    ++m_rowUpdates;
    // A bar whose progress falls to 0 vanishes at once instead of shrinking; one that has just
    // appeared grows from 0.
    if (m_display.at(row).progress == 0)
        m_shown[row] = 0;
    else if (before == 0 && m_shown.at(row) <= 0)
        m_shown[row] = 0.0;
    Q_EMIT rowChanged(row);
    // A running timer picks the new target up on its next tick; an extra step here would make the
    // bar jump ahead.
    if (!m_animation->isActive())
        stepAnimation();
}

// Moves each drawn bar towards its real progress and decides whether the timer is still needed.
void ScanFolderListModel::stepAnimation()
{
    bool moving = false;
    for (int i = 0; i < m_shown.size(); ++i) {
        const double target = m_display.at(i).progress;
        double &shown = m_shown[i];
        if (std::abs(shown - target) < 0.01)
            continue;
        // Ease a quarter of the way each frame, at least a tenth of a percent.
        const double step = (target - shown) * 0.25;
        // From 0 towards 40 the bar goes to 10, then 17.5. At 39.7 the step would be 0.075, so it
        // snaps to 40; without the snap it would creep on and keep the timer alive.
        shown = std::abs(step) < 0.1 ? target : shown + step;
        moving = moving || std::abs(shown - target) >= 0.01;
        Q_EMIT rowChanged(i);
    }
    // The timer stops once every bar has arrived, so a quiet list causes no wakeups.
    if (moving && !m_animation->isActive())
        m_animation->start();
    else if (!moving)
        m_animation->stop();
}

// ---- Options sheet

namespace {

// The circular arrow of a rescan.
void paintRescan(QPainter &painter, const QRectF &rect, const QColor &ink)
{
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = rect.adjusted(4, 4, -4, -4);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: this
    // starts at 60 degrees and runs 300, leaving the gap between 0 and 60.
    painter.drawArc(ring, 60 * 16, 300 * 16);
    // The point on the ring at 60 degrees (M_PI / 3), where the arc starts. The sine is subtracted
    // because y grows downwards.
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(M_PI / 3), ring.center().y() - ring.height() / 2 * std::sin(M_PI / 3));
    painter.drawLine(tip, tip + QPointF(-5, -1));
    painter.drawLine(tip, tip + QPointF(1, -5));
}

} // namespace

ScanFolderOptionsBottomSheet::ScanFolderOptionsBottomSheet(const ScanFolderModel &folder, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanFolderOptionsSheet"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);
    auto *title = new ThemedLabel(folder.folderName, ThemedLabel::Role::title, this);
    title->setObjectName(QStringLiteral("scanFolderOptionsTitle"));
    title->setContentsMargins(20, 4, 20, 12);
    column->addWidget(title);
    column->addWidget(newSheetDivider(ThemePalette::of(parent).divider, this));
    auto play = [](QPainter &painter, const QRectF &rect, const QColor &ink) { MusicIcons::paint(painter, MusicIcons::Icon::play, rect, ink); };
    auto remove = [](QPainter &painter, const QRectF &rect, const QColor &ink) {
        MusicIcons::paint(painter, MusicIcons::Icon::remove, rect, ink);
    };
    // The keys are the contract with _handleFolderOption; the row's object name is built from them
    // too.
    const QList<std::tuple<QString, QString, SheetActionRow::IconPainter>> entries{
        {QStringLiteral("scan"), s.scanAction(), paintRescan},
        {QStringLiteral("play_all"), s.playAllSongsAction(), play},
        {QStringLiteral("delete"), s.deleteAction(), remove}};
    for (const auto &[key, label, icon] : entries) {
        auto *row = new SheetActionRow(label, icon, this);
        row->setObjectName(QStringLiteral("scanFolderOption_") + key);
        // The key is copied into the lambda, since the list it comes from ends with the
        // constructor.
        connect(row, &QAbstractButton::clicked, this, [this, key = key] { Q_EMIT chosen(key); });
        column->addWidget(row);
    }
}

// Opens the sheet and calls handler after it has closed with a choice. The handler gets the folder
// as it was when the sheet opened, not its state at the tap.
void ScanFolderOptionsBottomSheet::show(QWidget *context, const ScanFolderModel &folder, Handler handler)
{
    QPointer<QWidget> guard(context);
    RouteFuture future = showAppBottomSheet(context, [folder, context]() -> QWidget * {
        // Built under context so the constructor finds its theme and texts, then detached, as the
        // sheet goes to showAppBottomSheet without a parent.
        auto *sheet = new ScanFolderOptionsBottomSheet(folder, context);
        sheet->setParent(nullptr);
        QObject::connect(sheet, &ScanFolderOptionsBottomSheet::chosen, sheet, [sheet](const QString &key) {
            if (Navigator *owner = Navigator::of(sheet))
                owner->pop(key);
        });
        return sheet;
    }, true, RouteSettings{QStringLiteral("/scan_folder_options"), {}});
    future.then(context, [guard, folder, handler](const QVariant &result) {
        // A sheet dismissed without a choice gives an empty key, and then no handler runs. The
        // guard covers a context destroyed while the sheet was open.
        const QString key = result.toString();
        if (guard && !key.isEmpty() && handler)
            handler(key, folder);
    });
}

// ---- The tab

ScanLibraryTab::ScanLibraryTab(const Params &params, ScanLibraryTabController *controller, std::function<void(int)> onSourceCountChanged,
                               QWidget *parent)
    : QWidget(parent)
    , m_params(params)
    , m_controller(controller)
    , m_onSourceCountChanged(std::move(onSourceCountChanged))
    , m_clock([] { return MonotonicClock::elapsedMilliseconds(); })
    , m_pollTimer(new QTimer(this))
    , m_reconcileTimer(new QTimer(this))
    , m_list(new SmoothListView)
    , m_model(new ScanFolderListModel(this))
{
    setObjectName(QStringLiteral("scanLibraryTab"));
    // The model works out status texts in display, and needs a widget to find the catalogue for
    // them.
    m_model->setContext(this);
    m_pollTimer->setInterval(kPollMs);
    m_reconcileTimer->setInterval(kReconcileMs);
    // Each tick starts a coroutine of its own; the flag in _pollScanProgressOnce keeps a slow
    // round from overlapping with the next.
    connect(m_pollTimer, &QTimer::timeout, this, [this] { QCoro::connect(_pollScanProgressOnce(), this, [] {}); });
    connect(m_reconcileTimer, &QTimer::timeout, this, [this] { QCoro::connect(_reconcileScanFolders(), this, [] {}); });

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loadingView = CommonStateWidgets::buildLoadingState(this, S::of(this).loadingScanFolders());
    // The retry of the error view is a full refresh, so it also informs the owner through
    // onRefresh.
    m_errorView = CommonStateWidgets::buildErrorState(this, S::of(this).loadFailed(), QString(), [this] {
        QCoro::connect(_refreshScanFolders(), this, [] {});
    });
    m_emptyView = CommonStateWidgets::buildScanLibraryEmptyState(this);
    m_emptyView->setObjectName(QStringLiteral("scanLibraryEmptyView"));
    m_listPage = new QWidget(this);
    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(16, 8, 16, 0);
    m_list->setParent(m_listPage);
    m_list->setObjectName(QStringLiteral("scanFolderList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new StorageRowDelegate(kScanFolderLook, scanFolderRow, m_list));
    // A changed card repaints its own rectangle only: the list view answers a data change by
    // laying out and repainting every card.
    connect(m_model, &ScanFolderListModel::rowChanged, m_list, [this](int row) {
        m_list->viewport()->update(m_list->visualRect(m_model->index(row, 0)));
    });
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setBottomInset(56 + 56 + 16);
    listLayout->addWidget(m_list);
    auto *strip = new ListPositionStrip(m_list, m_listPage);
    strip->setObjectName(QStringLiteral("scanFolderPositionStrip"));
    m_pull = new PullToRefresh(m_list);
    // The spinner is cleared when the refresh ends, whether or not it brought a list: a failed
    // request is handled inside the load and does not escape from it.
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        QCoro::connect(_refreshScanFolders(), this, [this] { m_pull->setRefreshing(false); });
    });
    // Lets eventFilter tell a tap on the more button from one on the rest of the card; both are
    // painted, not widgets.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &SmoothListView::activatedRow, this, &ScanLibraryTab::tapCard);
    m_stack->addWidget(m_emptyView);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_listPage);
    // The strip lies over the list's trailing edge.
    m_listPage->installEventFilter(this);

    auto *refresh = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { QCoro::connect(_refreshScanFolders(), this, [] {}); });

    if (m_controller)
        m_controller->bind(this);
    // Chooses a view right away, so the tab shows something sensible before the first load starts.
    rebuild();
    // Put off to the next turn of the event loop: by then the constructor is done and its caller
    // can have placed the tab in the widget tree, where provider and lifecycle source are looked
    // up. With this as context it does not fire for a destroyed tab.
    QTimer::singleShot(0, this, [this] {
        installListener();
        // The tab is passed as a parameter, not captured: a coroutine keeps its parameters in its
        // frame, while the captures would die with the lambda object at the end of this block.
        auto start = [](QPointer<ScanLibraryTab> tab) -> QCoro::Task<> {
            try {
                PreferencesUtils::instance().init();
                co_await tab->_loadScanFolders(false);
            } catch (const std::exception &error) {
                // The load may have ended after the tab did, so the error is shown only if the tab
                // still exists.
                if (tab) {
                    tab->m_errorMessage = S::of(tab).initializationFailed(errorText(error));
                    tab->m_isLoading = false;
                    tab->rebuild();
                }
            }
        };
        QCoro::connect(start(this), this, [] {});
        observeLifecycle();
        // Without a lifecycle source the app is taken to be in front, and reconciliation runs.
        if (!m_lifecycle || m_lifecycle->state() == AppLifecycleState::resumed)
            m_reconcileTimer->start();
    });
}

ScanLibraryTab::~ScanLibraryTab()
{
    // The controller lets go of the tab by itself (it watches it); it may be gone already, since
    // the page that owns it destroys its members before its child widgets.
    m_load.cancel(QStringLiteral("tab closed"));
    m_reconcileTimer->stop();
    m_pollTimer->stop();
    // The callback is a single slot on the provider, so it is cleared only by a tab that has
    // installed its own.
    if (m_provider && m_listenerInstalled)
        m_provider->onScanProgress = nullptr;
}

// Looked up on demand and kept in m_provider. It can be null, so callers have to test the result.
MdnsDeviceProvider *ScanLibraryTab::provider()
{
    AppScope::findIfUnset(this, m_provider);
    return m_provider;
}

// The gate in front of the commands: it returns a device that can take requests, or tells the user
// and returns null, so the caller needs no message of its own.
MdnsDeviceProvider *ScanLibraryTab::usableDevice()
{
    MdnsDeviceProvider *device = provider();
    if (device && device->isHttpMainPathUsable())
        return device;
    showError(S::of(this).deviceNotConnectedPleaseConnect());
    return nullptr;
}

// Connects the tab to scan news once; the flag makes later calls harmless, and with no provider
// found it stays unset so that another call can try again.
void ScanLibraryTab::installListener()
{
    MdnsDeviceProvider *device = provider();
    if (!device || m_listenerInstalled)
        return;
    m_listenerInstalled = true;
    // The callback lives in the provider and not in the tab, so it holds a guarded pointer instead
    // of this.
    QPointer<ScanLibraryTab> self(this);
    device->onScanProgress = [self](const QString &path, int percent, const QString &scanFile, std::optional<int> count) {
        if (self)
            QCoro::connect(self->_handleScanProgressUpdate(path, percent, scanFile, count), self.data(), [] {});
    };
    // Covers changes that arrive without a progress callback; refreshLive repaints only the cards
    // that differ.
    connect(device, &MdnsDeviceProvider::changed, this, [this] { m_model->refreshLive(m_provider); });
}

// Called at the start and again on each show, because the source may not be found the first time.
// Once found, the early return prevents a second connection.
void ScanLibraryTab::observeLifecycle()
{
    if (m_lifecycle)
        return;
    m_lifecycle = AppScope::find<LifecycleSource>(this);
    if (!m_lifecycle)
        return;
    connect(m_lifecycle, &LifecycleSource::stateChanged, this, &ScanLibraryTab::didChangeAppLifecycleState);
    // Found late, while the app is away: the reconciliation waits for its return.
    if (m_lifecycle->state() != AppLifecycleState::resumed)
        m_reconcileTimer->stop();
}

// Reconciliation pauses while the app is away. On return it runs at once rather than a whole
// interval later, since scans may have ended meanwhile.
void ScanLibraryTab::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state != AppLifecycleState::resumed) {
        m_reconcileTimer->stop();
        return;
    }
    m_reconcileTimer->start();
    QCoro::connect(_reconcileScanFolders(), this, [] {});
}

void ScanLibraryTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    observeLifecycle();
    placeStrip();
}

void ScanLibraryTab::placeStrip()
{
    if (QWidget *strip = m_listPage->findChild<QWidget *>(QStringLiteral("scanFolderPositionStrip"))) {
        const QRect area = m_list->geometry();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The strip is 16 wide at the trailing edge, or at the left in a right-to-left layout.
        // QRect::right() is the last pixel inside: for a list from 0 with width 300 it is 299, so
        // the strip starts at 284 and ends at 299.
        strip->setGeometry(rtl ? area.left() : area.right() - 16 + 1, area.top(), 16, area.height());
        // The strip overlaps the list, so it has to be on top to be seen.
        strip->raise();
    }
}

bool ScanLibraryTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listPage && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // A filter sees the event before the page does, so the list still has its old geometry
        // here. One turn later the layout has placed it.
        QTimer::singleShot(0, this, [this] { placeStrip(); });
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex at = m_list->indexAt(mouse->position().toPoint());
            if (at.isValid()) {
                const QRect row = m_list->visualRect(at);
                // A row's rectangle can reach below its card: the card is 68 high, so a release 72
                // below the top lies in the gap and does nothing.
                if (mouse->position().y() - row.top() <= kScanFolderLook.height) {
                    // The button's place is computed from the same look the delegate paints with,
                    // and follows the layout direction.
                    if (kScanFolderLook.buttonRect(row, layoutDirection()).contains(mouse->position().toPoint()))
                        openCardOptions(at.row());
                    else
                        tapCard(at.row());
                }
            }
        }
    }
    // The event is passed on, so the list goes on with its own handling of the release.
    return QWidget::eventFilter(watched, event);
}

bool ScanLibraryTab::isPollingTimerActive() const
{
    return m_pollTimer->isActive();
}

bool ScanLibraryTab::isReconcileTimerActive() const
{
    return m_reconcileTimer->isActive();
}

// The one way folders get into the tab: it keeps m_folders and the model in step. Callers pass a
// full list, usually a changed copy of m_folders.
void ScanLibraryTab::setFolders(const QList<ScanFolderModel> &folders)
{
    m_folders = folders;
    // The same folders in the same order (a reload while a folder scans, a song count that
    // moved, a rescan's own entry): only the cards that changed are updated, and the view is
    // chosen again only when it would change. An added, removed or moved folder rebuilds the list.
    if (m_model->updateInPlace(m_folders, provider())) {
        if (chosenView() != m_view)
            rebuild();
        return;
    }
    // Counts full rebuilds only; updates in place returned above.
    ++m_listRebuilds;
    m_model->setFolders(m_folders, provider());
    rebuild();
}

// Order decides. No folders and a known count of 0, or none known, gives the empty view, even
// during a load or after an error. Loading comes next. An error hides existing folders too, which
// is why a load that keeps its old folders clears the message.
ScanLibraryTab::View ScanLibraryTab::chosenView() const
{
    const int known = m_params.sourceCount.value_or(0);
    if (m_folders.isEmpty() && known == 0)
        return View::empty;
    if (m_isLoading)
        return View::loading;
    if (!m_errorMessage)
        return m_folders.isEmpty() ? View::empty : View::list;
    return View::error;
}

void ScanLibraryTab::rebuild()
{
    const View view = chosenView();
    // Remembered so that setFolders can see whether an update in place calls for another view.
    m_view = view;
    switch (view) {
    case View::empty: m_stack->setCurrentWidget(m_emptyView); break;
    case View::loading: m_stack->setCurrentWidget(m_loadingView); break;
    case View::error: m_stack->setCurrentWidget(m_errorView); break;
    case View::list: m_stack->setCurrentWidget(m_listPage); break;
    }
    placeStrip();
}

void ScanLibraryTab::notifySourceCountChanged()
{
    if (m_onSourceCountChanged)
        m_onSourceCountChanged(int(m_folders.size()));
}

// A failed write is only logged: the list on screen stays valid, and the cache just keeps its
// older content.
void ScanLibraryTab::saveCache(const QList<ScanFolderModel> &folders)
{
    ++m_cacheWrites;
    if (!ScanFolderRules::writeCache(PreferencesUtils::instance(), _getCacheKey(), folders))
        LogUtils::w(QStringLiteral("ScanLibraryTab: 保存缓存失败: write refused"));
}

void ScanLibraryTab::showSuccess(const QString &text)
{
    showScanSnack(this, localizeHardcodedUiText(text), ScanSnackTone::success, 2000);
}

void ScanLibraryTab::showError(const QString &text)
{
    showScanSnack(this, localizeHardcodedUiText(text), ScanSnackTone::failure, 2000);
}

// Path and start time belong together; _isCurrentScanPending accepts the pair only when both are
// set.
void ScanLibraryTab::clearPending()
{
    m_pendingScanPath.reset();
    m_pendingScanStartedAt.reset();
}

void ScanLibraryTab::replaceByPath(const QString &path, const ScanFolderModel &folder)
{
    // Works on a copy, because setFolders has to compare the new list with the old one. If no
    // entry matches, the list goes back unchanged.
    QList<ScanFolderModel> next = m_folders;
    for (ScanFolderModel &entry : next) {
        if (ScanFolderRules::samePath(entry.folderPath, path))
            entry = folder;
    }
    setFolders(next);
}

// ---- Loading

QCoro::Task<> ScanLibraryTab::_loadScanFolders(bool silent)
{
    // Loads the list: cache first if nothing is shown, then the player's answer, merged with live
    // scans. A silent load leaves the view alone unless something changed and shows no message on
    // failure.
    QPointer<ScanLibraryTab> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Marks this load as the current one. After the wait, finish tells whether a later call has
    // taken its place.
    const PagedLoader::Request request = m_load.startFirst();
    if (m_folders.isEmpty()) {
        // The loading view is used only if the owner expects folders; with a count of 0 or none
        // known the empty view stays until the answer comes.
        m_isLoading = m_params.sourceCount.value_or(0) != 0;
        m_errorMessage.reset();
        rebuild();
        const QList<ScanFolderModel> cached = ScanFolderRules::readCache(PreferencesUtils::instance(), _getCacheKey());
        if (cached.isEmpty()) {
            LogUtils::i(QStringLiteral("ScanLibraryTab: 缓存为空 (key: ") + _getCacheKey() + QLatin1Char(')'));
        } else {
            // Cleared before setFolders, which would otherwise choose the loading view over the
            // cached folders.
            m_isLoading = false;
            setFolders(cached);
            notifySourceCountChanged();
            startPollingIfNeeded();
        }
    }
    // Holds back _reconcileScanFolders while this load runs, as it would start a newer load and
    // make this answer stale.
    m_isRefreshing = true;
    m_errorMessage.reset();
    if (!silent)
        rebuild();
    MdnsDeviceProvider *device = provider();
    const bool v2 = device && device->scanFolders().supportsScanSyncV2();
    LogUtils::i(QStringLiteral("ScanLibraryTab: 开始加载扫描文件夹 (silent=") + (silent ? u"true" : u"false") + QStringLiteral(", protocol=")
                + (v2 ? u"v2" : u"legacy") + QStringLiteral(", knownSourceCount=") + num(m_params.sourceCount.value_or(0)) + u')');

    // A failure keeps what is shown; with nothing shown the error view takes over.
    auto keepShown = [this, silent](const QString &snack) {
        m_isLoading = false;
        m_isRefreshing = false;
        m_errorMessage.reset();
        if (!silent)
            rebuild();
        startPollingIfNeeded();
        if (!silent)
            showError(snack);
    };

    std::optional<ScanFolderListResponse> reply;
    QString failure;
    try {
        // The second protocol is used only if the provider supports it; otherwise the request goes
        // through the device scope. This inner request is the running call, not the load token of
        // the same name above.
        QCoro::Task<ScanFolderListResponse> request = v2 ? device->scanFolders().getScanFolderListV2() : DeviceScope::of(this).scanFolders().getScanFolderList();
        // An empty reply means the limit passed. Timeout and exception both end up in failure and
        // are handled alike below.
        reply = co_await searchStepWithin(std::move(request), std::chrono::milliseconds(kLoadLimitMs));
        if (!reply)
            failure = QStringLiteral("TimeoutException: 加载扫描文件夹超时 (timeout: 12s)");
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Has to come first after the wait: from here on members are used.
    if (!self)
        co_return;
    // A newer load started meanwhile: its answer is the one to show.
    if (!m_load.finish(request)) {
        // A stale load touches neither the flags nor the list, as both now belong to the newer
        // one.
        ++m_staleDropped;
        LogUtils::i(QStringLiteral("ScanLibraryTab: 忽略过期的扫描文件夹响应 (generation=") + num(request.generation) + u')');
        co_return;
    }
    if (!reply) {
        LogUtils::w(QStringLiteral("ScanLibraryTab: 加载扫描文件夹异常 (elapsed=") + num(stopwatch.elapsed()) + QStringLiteral("ms): ") + failure);
        // Old folders are worth more than an error page, so the error view appears only when there
        // is nothing else to show.
        if (!m_folders.isEmpty()) {
            keepShown(S::of(this).networkErrorShowCache());
        } else {
            m_errorMessage = S::of(this).loadScanFoldersFailed(failure);
            m_isLoading = false;
            m_isRefreshing = false;
            rebuild();
        }
        co_return;
    }
    LogUtils::i(QStringLiteral("ScanLibraryTab: 扫描文件夹响应 (success=") + (reply->isSuccess ? u"true" : u"false") + QStringLiteral(", complete=")
                + (reply->complete ? u"true" : u"false") + QStringLiteral(", count=") + num(reply->data.size()) + QStringLiteral(", elapsed=")
                + num(stopwatch.elapsed()) + QStringLiteral("ms)"));
    // An incomplete second-protocol list counts as a failure: taken as the truth, it would drop
    // the folders it lacks from tab and cache.
    if (!reply->isSuccess || (v2 && !reply->complete)) {
        if (!m_folders.isEmpty()) {
            keepShown(S::of(this).refreshFailedShowCache());
        } else {
            m_errorMessage = reply->message;
            m_isLoading = false;
            m_isRefreshing = false;
            rebuild();
        }
        co_return;
    }
    const QList<ScanFolderModel> &listed = reply->data;
    // Tells the connection manager what the player now reports, so its pending and live states can
    // settle. This precedes the merge below, which reads those states again.
    if (device) {
        QStringList paths;
        for (const ScanFolderModel &folder : listed) {
            const ScanProgressSnapshot snapshot = folder.progressSnapshot();
            // An ordered snapshot says by itself whether the folder scans; without one the status
            // text has to decide.
            if (snapshot.hasReliableOrdering())
                device->scanFolders().reconcilePendingScanState(folder.folderPath, snapshot.isInProgress());
            else
                device->scanFolders().reconcilePendingScanState(folder.folderPath, ScanFolderRules::isScanningStatus(this, folder.folderScanStatus));
            paths.append(folder.folderPath);
        }
        device->scanFolders().reconcileScanFolderPaths(paths);
    }
    // Decides whether the rescan started here is still waited for. A folder not listed yet stays
    // pending until its time runs out; a listed one is released when its text, the pending check
    // and the device all say it is not scanning.
    if (m_pendingScanPath) {
        const QString pending = *m_pendingScanPath;
        const ScanFolderModel *found = nullptr;
        for (const ScanFolderModel &folder : listed) {
            if (ScanFolderRules::samePath(folder.folderPath, pending)) {
                found = &folder;
                break;
            }
        }
        if (!found) {
            if (!_isCurrentScanPending(pending))
                clearPending();
        } else if (found->folderScanStatus != S::of(this).scanStatusScanning() && !_isCurrentScanPending(found->folderPath)
                   && !(device && device->scanFolders().isScanInProgress(found->folderPath))) {
            clearPending();
        }
    }
    // Merged before the comparison, so a listing that lags behind a running scan neither resets
    // the card nor counts as a change.
    const QList<ScanFolderModel> merged = _mergeScanningFolders(listed);
    const bool changed = !ScanFolderRules::sameFolderList(m_folders, merged);
    m_isLoading = false;
    m_isRefreshing = false;
    m_errorMessage.reset();
    // A loud load applies the list even if unchanged, because the loading or error view may have
    // to give way. A silent one without changes spares both repaint and cache write.
    if (changed || !silent)
        setFolders(merged);
    notifySourceCountChanged();
    startPollingIfNeeded();
    if (changed || !silent)
        saveCache(merged);
}

// Lays live scan state over a listing, folder by folder, and the first match wins: a pending
// command, then a live snapshot ahead of the listing, then a scan known to run or started here.
// Otherwise the listed folder is taken as it is.
QList<ScanFolderModel> ScanLibraryTab::_mergeScanningFolders(const QList<ScanFolderModel> &list) const
{
    // Looking up the provider stores it, and the pending check may drop an expired entry, so both
    // need a non-const tab although the folders are not changed.
    auto *self = const_cast<ScanLibraryTab *>(this);
    MdnsDeviceProvider *device = self->provider();
    QList<ScanFolderModel> out;
    out.reserve(list.size());
    for (const ScanFolderModel &folder : list) {
        auto scanningCopy = [&] {
            ScanFolderModel::Overrides o;
            const std::optional<qint64> live = device ? device->scanFolders().getScanNumberOrNull(folder.folderPath) : std::nullopt;
            // The live count wins when there is one, so the number on a scanning card does not
            // fall back to the listed one.
            o.songCount = live.value_or(folder.songCount);
            return folder.copyWith(S::of(this).scanStatusScanning(), o);
        };
        if (device && device->scanFolders().isScanCommandPending(folder.folderPath)) {
            out.append(scanningCopy());
            continue;
        }
        const std::optional<ScanProgressSnapshot> live = device ? device->scanFolders().getScanSnapshot(folder.folderPath) : std::nullopt;
        if (live && live->hasReliableOrdering()) {
            // Listing first, live second: a result means the live snapshot moves the listing
            // forward. Otherwise the code falls through to the plain scan checks.
            if (ScanProgressSnapshot::reduce(folder.progressSnapshot(), *live)) {
                ScanFolderModel copy = folder;
                // The listed text is passed along because statusForPhase keeps an invalid folder
                // invalid and leaves idle phases as they are.
                copy.folderScanStatus = ScanFolderRules::statusForPhase(this, live->phase(), folder.folderScanStatus);
                copy.songCount = live->scanNumber;
                copy.scanRevision = live->revision;
                copy.scanProgress = live->progress;
                copy.scanTerminal = live->terminal;
                // Absent optional values leave the listed ones in place.
                if (live->folderId)
                    copy.folderId = live->folderId;
                if (live->sessionId)
                    copy.scanSessionId = live->sessionId;
                if (live->state)
                    copy.scanState = live->state;
                if (live->message)
                    copy.scanTerminalReason = live->message;
                out.append(copy);
                continue;
            }
        }
        if ((device && device->scanFolders().isScanInProgress(folder.folderPath)) || self->_isCurrentScanPending(folder.folderPath)) {
            out.append(scanningCopy());
            continue;
        }
        out.append(folder);
    }
    return out;
}

// A silent reload, used by the timer, on return to the app and after scan news. It is skipped
// while another load runs, so a caller can't count on a fresh list afterwards.
QCoro::Task<> ScanLibraryTab::_reconcileScanFolders()
{
    if (m_isReconciling || m_isRefreshing)
        co_return;
    QPointer<ScanLibraryTab> self(this);
    m_isReconciling = true;
    // Errors are swallowed here so that the flag below is reset; left set, it would block later
    // reconciliations.
    try {
        co_await _loadScanFolders(true);
    } catch (...) {
    }
    if (self)
        m_isReconciling = false;
}

QCoro::Task<> ScanLibraryTab::_refreshScanFolders()
{
    QPointer<ScanLibraryTab> self(this);
    co_await _loadScanFolders(false);
    if (!self)
        co_return;
    // The owner is expected to answer onRefresh by raising its counter. At counter 4 the tab notes
    // 5, and update then ignores a 5 instead of loading again. It is set before the callback,
    // which may call update directly.
    m_selfRefreshCounter = m_params.refreshCounter + 1;
    if (onRefresh)
        onRefresh();
}

// Takes new parameters from the owner and reloads only for another device or a counter raised by
// someone else.
void ScanLibraryTab::update(const Params &params)
{
    const Params old = m_params;
    m_params = params;
    if (old.deviceSn == params.deviceSn) {
        if (old.refreshCounter == params.refreshCounter) {
            // The count alone affects only which view is chosen, so no request is needed.
            if (old.sourceCount != params.sourceCount)
                rebuild();
            return;
        }
        // The echo of the tab's own refresh is used up once; the next change of the counter loads
        // normally.
        if (m_selfRefreshCounter && *m_selfRefreshCounter == params.refreshCounter) {
            m_selfRefreshCounter.reset();
            return;
        }
        m_selfRefreshCounter.reset();
        LogUtils::i(QStringLiteral("ScanLibraryTab: 检测到 refreshCounter 变化，触发刷新"));
        QCoro::connect(_loadScanFolders(false), this, [] {});
        return;
    }
    LogUtils::i(QStringLiteral("ScanLibraryTab: 检测到设备SN变化，重新加载扫描库"));
    m_selfRefreshCounter.reset();
    // A scan pending on the former device means nothing on the new one.
    clearPending();
    m_errorMessage.reset();
    // Emptied first, so folders of the former device disappear at once and the load, finding none,
    // reads the cache again.
    setFolders({});
    QCoro::connect(_loadScanFolders(false), this, [] {});
}

// ---- Progress

bool ScanLibraryTab::_isCurrentScanPending(const QString &path)
{
    // Not a pure question: an own pending scan older than kOwnPendingMs is dropped here. A command
    // that the device still reports as pending has no such limit.
    MdnsDeviceProvider *device = provider();
    if (device && device->scanFolders().isScanCommandPending(path))
        return true;
    if (!m_pendingScanPath || !ScanFolderRules::samePath(*m_pendingScanPath, path) || !m_pendingScanStartedAt)
        return false;
    if (m_clock() - *m_pendingScanStartedAt <= kOwnPendingMs)
        return true;
    clearPending();
    return false;
}

bool ScanLibraryTab::_shouldPollScanProgress(const ScanFolderModel &folder)
{
    MdnsDeviceProvider *device = provider();
    const std::optional<ScanProgressSnapshot> snapshot = device ? device->scanFolders().getScanSnapshot(folder.folderPath) : std::nullopt;
    // An ordered snapshot outranks the texts: once it has ended, a card still reading "scanning"
    // does not keep the polling alive, though a new pending scan does.
    if (snapshot && snapshot->hasReliableOrdering())
        return snapshot->isInProgress() || _isCurrentScanPending(folder.folderPath);
    return ScanFolderRules::isScanningStatus(this, folder.folderScanStatus) || (device && device->scanFolders().isScanInProgress(folder.folderPath))
           || _isCurrentScanPending(folder.folderPath);
}

QStringList ScanLibraryTab::_scanProgressPollingPaths()
{
    QStringList paths;
    const QList<ScanFolderModel> folders = m_folders;
    for (const ScanFolderModel &folder : folders) {
        if (_shouldPollScanProgress(folder) && !paths.contains(folder.folderPath))
            paths.append(folder.folderPath);
    }
    // A rescan's folder may not be listed yet; it is polled all the same. The test comes after the
    // loop, whose checks may have dropped an expired pending path.
    if (m_pendingScanPath && !m_pendingScanPath->isEmpty() && !paths.contains(*m_pendingScanPath))
        paths.append(*m_pendingScanPath);
    return paths;
}

// Called after each change that can start or end a scan; it sets the timer according to the paths
// that need polling now.
void ScanLibraryTab::startPollingIfNeeded()
{
    if (!_scanProgressPollingPaths().isEmpty())
        startPolling();
    else
        m_pollTimer->stop();
}

void ScanLibraryTab::startPolling()
{
    // Already polling: no extra round, or frequent progress news would each send a request.
    if (m_pollTimer->isActive())
        return;
    m_pollTimer->start();
    // The first round goes out at once instead of after a full interval.
    QCoro::connect(_pollScanProgressOnce(), this, [] {});
}

void ScanLibraryTab::stopPollingIfIdle()
{
    if (_scanProgressPollingPaths().isEmpty())
        m_pollTimer->stop();
}

QCoro::Task<> ScanLibraryTab::_pollScanProgressOnce()
{
    MdnsDeviceProvider *device = provider();
    // A round waits for one answer per path and may outlast the interval; ticks in between are
    // dropped.
    if (m_isPollingProgress || !device)
        co_return;
    const QStringList paths = _scanProgressPollingPaths();
    if (paths.isEmpty()) {
        m_pollTimer->stop();
        co_return;
    }
    QPointer<ScanLibraryTab> self(this);
    // Tab and provider can each disappear while an answer is awaited, so both are tested before
    // every path.
    QPointer<MdnsDeviceProvider> guard(device);
    m_isPollingProgress = true;
    bool anyFailed = false;
    try {
        for (const QString &path : paths) {
            if (!self || !guard)
                break;
            const bool usable = co_await guard->scanFolders().requestScanProgressViaHttp(path);
            anyFailed = anyFailed || !usable;
        }
    } catch (...) {
        // Without this reset a single exception would end polling for good, since later ticks
        // would return at the flag.
        if (self)
            m_isPollingProgress = false;
        co_return;
    }
    if (!self)
        co_return;
    m_isPollingProgress = false;
    // A path without a usable answer can't be judged from progress alone, so the folder list is
    // fetched once for the whole round.
    if (anyFailed)
        co_await _reconcileScanFolders();
    if (self)
        stopPollingIfIdle();
}

QCoro::Task<> ScanLibraryTab::_handleScanProgressUpdate(QString path, int progress, QString name, std::optional<int> count)
{
    // Reacts to one progress message. Its parameters are taken by value, because the coroutine
    // goes on after the provider's callback has returned.
    QPointer<ScanLibraryTab> self(this);
    MdnsDeviceProvider *device = provider();
    m_model->refreshLive(device);
    const std::optional<ScanProgressSnapshot> snapshot = device ? device->scanFolders().getScanSnapshot(path) : std::nullopt;
    // Without an ordered snapshot the percentage alone decides: 0 to 99 is scanning, below 0
    // failed, 100 and above finished.
    if (!snapshot || !snapshot->hasReliableOrdering()) {
        if (progress >= 0 && progress < 100) {
            LogUtils::i(QStringLiteral("扫描进度更新: ") + path + QStringLiteral(" - ") + num(progress) + u'%');
            _upsertFolderStatus(path, S::of(this).scanStatusScanning(), name, count);
            if (self)
                startPollingIfNeeded();
        } else if (progress < 0) {
            LogUtils::w(QStringLiteral("扫描失败: ") + path + QStringLiteral(" - ") + num(progress));
            // Cleared before the upsert, which looks for paths to poll and would still count this
            // one.
            clearPending();
            _upsertFolderStatus(path, S::of(this).scanFailed(), name, count);
            if (self)
                co_await _refreshScanFolders();
            if (self)
                stopPollingIfIdle();
        } else {
            clearPending();
            _upsertFolderStatus(path, S::of(this).scanned(), name, count);
            // The message may lack the final song count, so the end of a scan fetches the list.
            if (self)
                co_await _refreshScanFolders();
            if (self)
                stopPollingIfIdle();
        }
        co_return;
    }
    // For a running scan with a snapshot refreshLive has already updated the card. The list is
    // fetched only if the folder isn't in it, for example when its scan was started elsewhere.
    if (!snapshot->isTerminal()) {
        bool listed = false;
        for (const ScanFolderModel &folder : std::as_const(m_folders))
            listed = listed || ScanFolderRules::samePath(folder.folderPath, path);
        if (!listed)
            co_await _reconcileScanFolders();
        if (self)
            startPollingIfNeeded();
        co_return;
    }
    // The snapshot says the scan has ended, so the pending mark goes before the reload, which
    // would otherwise merge the folder back as scanning.
    clearPending();
    co_await _reconcileScanFolders();
    if (self)
        stopPollingIfIdle();
}

void ScanLibraryTab::_upsertFolderStatus(QString path, QString status, QString name, std::optional<int> count)
{
    // Sets the status of a folder, or adds the folder when a message names one that isn't listed,
    // then saves the list and adjusts the polling.
    QList<ScanFolderModel> next = m_folders;
    qsizetype at = -1;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (ScanFolderRules::samePath(next.at(i).folderPath, path)) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        std::optional<ScanFolderModel> cached;
        // A folder missing from the tab may still be cached, with the name it was added under and
        // its last count.
        for (const ScanFolderModel &entry : ScanFolderRules::readCache(PreferencesUtils::instance(), _getCacheKey())) {
            if (ScanFolderRules::samePath(entry.folderPath, path)) {
                cached = entry;
                break;
            }
        }
        ScanFolderModel added;
        added.folderName = cached ? cached->folderName : ScanFolderRules::resolveFolderName(name, path);
        added.folderPath = path;
        added.folderScanStatus = status;
        // The reported count comes first, then the cached one, then 0.
        added.songCount = count ? *count : (cached ? cached->songCount : 0);
        next.append(added);
    } else {
        ScanFolderModel::Overrides o;
        // Without a reported count the override stays unset and the card keeps its number.
        if (count)
            o.songCount = *count;
        next[at] = next.at(at).copyWith(status, o);
    }
    setFolders(next);
    notifySourceCountChanged();
    saveCache(next);
    startPollingIfNeeded();
}

// ---- Commands

void ScanLibraryTab::_handleFolderOption(const QString &key, const ScanFolderModel &folder)
{
    // Runs the action chosen in the sheet; an unknown key does nothing.
    if (key == QLatin1String("scan"))
        QCoro::connect(_scanFolder(folder), this, [] {});
    else if (key == QLatin1String("play_all"))
        QCoro::connect(_playAllSongs(folder), this, [] {});
    else if (key == QLatin1String("delete"))
        QCoro::connect(_deleteFolder(folder), this, [] {});
}

QCoro::Task<> ScanLibraryTab::_scanFolder(ScanFolderModel folder)
{
    // The card shows "scanning" before the command is sent, and the steps below either confirm
    // that or take it back.
    QPointer<MdnsDeviceProvider> device(usableDevice());
    if (!device)
        co_return;
    QPointer<ScanLibraryTab> self(this);
    const QString path = folder.folderPath;
    // Set before the first wait, so a listing that arrives meanwhile keeps the card scanning
    // instead of restoring its old status.
    m_pendingScanPath = path;
    m_pendingScanStartedAt = m_clock();
    // Opens a progress session for the path; confirm or cancel below closes this step, depending
    // on whether the command went out.
    device->scanFolders().beginScanProgressSession(path);
    replaceByPath(path, folder.copyWith(S::of(this).scanStatusScanning()));
    QString failure;
    bool sent = false;
    try {
        sent = co_await device->scanFolders().scanFolderViaWebSocket(path, false);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // A refused command and an exception both count as not sent.
    if (sent && failure.isEmpty()) {
        if (device)
            device->scanFolders().confirmScanProgressSession(path);
        LogUtils::i(QStringLiteral("扫描文件夹指令发送成功: ") + path);
        startPollingIfNeeded();
        co_await _reconcileScanFolders();
        if (self)
            showSuccess(S::of(this).startScanning(folder.folderName));
        co_return;
    }
    // Undoes the early steps: the session, the pending mark, and the card, which gets back the
    // folder as it was before the tap.
    if (device)
        device->scanFolders().cancelScanProgressSession(path);
    clearPending();
    stopPollingIfIdle();
    replaceByPath(path, folder);
    // An exception has a text to show; a plain refusal gets the general message.
    showError(failure.isEmpty() ? S::of(this).scanCommandFailed() : S::of(this).scanOperationFailed(failure));
}

QCoro::Task<> ScanLibraryTab::_deleteFolder(ScanFolderModel folder)
{
    // Nothing is taken off the screen before the player has accepted the command, so a failure
    // needs no undoing.
    QPointer<MdnsDeviceProvider> device(usableDevice());
    if (!device)
        co_return;
    QPointer<ScanLibraryTab> self(this);
    const QString path = folder.folderPath;
    QString failure;
    bool done = false;
    try {
        done = co_await device->scanFolders().scanDelFolderViaWebSocket(path);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showError(S::of(this).deleteOperationFailed(failure));
        co_return;
    }
    if (!done) {
        showError(S::of(this).deleteCommandFailed());
        co_return;
    }
    LogUtils::i(QStringLiteral("删除文件夹指令发送成功: ") + path);
    QList<ScanFolderModel> next = m_folders;
    // Works on the current list, not on one from before the wait, so changes made meanwhile
    // survive.
    next.removeIf([&](const ScanFolderModel &entry) { return ScanFolderRules::samePath(entry.folderPath, path); });
    setFolders(next);
    notifySourceCountChanged();
    // Drops the live state too; otherwise the same path added again would start with the progress
    // of the deleted folder.
    if (device)
        device->scanFolders().clearScanProgress(path);
    saveCache(next);
    showSuccess(S::of(this).deletedFolder(folder.folderName));
}

QCoro::Task<> ScanLibraryTab::_playAllSongs(ScanFolderModel folder)
{
    QPointer<MdnsDeviceProvider> device(usableDevice());
    if (!device)
        co_return;
    QPointer<ScanLibraryTab> self(this);
    QString failure;
    bool played = false;
    try {
        MdnsDeviceProvider::PlayAllOptions options;
        // The path limits playback to this folder; the name passed below is its title.
        options.musicPath = folder.folderPath;
        played = co_await device->playbackCommands().sendPlayMusicAllViaWebSocket(folder.folderName, QStringLiteral("scanLibrary"), options);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showError(S::of(this).operationFailedWithError(failure));
    else if (played)
        showSuccess(S::of(this).startPlayingAllSongs());
    else
        showError(S::of(this).playFailed());
}

void ScanLibraryTab::addFolder()
{
    AppNavigator::push(this, [] { return new AddFolderScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::miniPlayerOnly)
                           .withSettings(RouteSettings{QStringLiteral("/add_folder"), {}}))
        .then(this, [this](const QVariant &result) {
            // Closing the page without adding anything gives another result and causes no reload.
            if (AddFolderScreen::isAddedFolderResult(result))
                QCoro::connect(_refreshScanFolders(), this, [] {});
        });
}

void ScanLibraryTab::tapCard(int row)
{
    // Judges by the displayed folder, with live state laid over it, so a tap agrees with what the
    // card shows.
    const ScanFolderDisplay *shown = m_model->displayAt(row);
    if (!shown)
        return;
    const S &s = S::of(this);
    // The player's own wording of an invalid folder counts too ("已失效").
    if (ScanFolderRules::isInvalidStatus(this, shown->folder.folderScanStatus)) {
        ToastUtils::show(this, s.musicFileInvalid());
        return;
    }
    if (shown->scanning) {
        ToastUtils::show(this, s.folderScanning());
        return;
    }
    FolderMusicListScreen::open(this, shown->folder.folderPath, shown->folder.folderName);
}

void ScanLibraryTab::openCardOptions(int row)
{
    const ScanFolderDisplay *shown = m_model->displayAt(row);
    if (!shown)
        return;
    // The sheet can stay open longer than the tab lives, so its handler reaches the tab through a
    // guarded pointer.
    QPointer<ScanLibraryTab> self(this);
    ScanFolderOptionsBottomSheet::show(this, shown->folder, [self](const QString &key, const ScanFolderModel &folder) {
        if (self)
            self->_handleFolderOption(key, folder);
    });
}

#include "scan_library_tab.moc"
