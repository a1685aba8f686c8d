/*
 * Builds the Device tab: a header with an Add button above either an empty state or the list of
 * device cards. DeviceScreenState supplies the managed devices, DeviceCardHost works out which of
 * them are visible, and _rebuild() pushes the result into the model and picks the page to show.
 * Set-up has two stages: the constructor makes the widgets and their connections, while
 * _firstShown() looks up the app-wide objects and starts loading, once the page is in the shell.
 * Pull to refresh, a return to the tab and an app resume each ask the state for news and the card
 * host for multi-room data.
 */
#include "screens/device/device_screen.h"

#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/content_column.h"

#include "core/constants/preference_keys.h"
#include "core/platform/lifecycle_source.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_card_host.h"
#include "screens/device/device_list_model.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/device/device_screen_state.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/live_text.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/dac_device_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
constexpr int kHeaderHeight = 56;
// Free space under the last card, on top of what the bottom chrome covers.
constexpr int kListExtraBottom = 80;

// The header's compact Add button: a plus and the label on a quiet pill.
class AddButton : public QAbstractButton {
public:
    explicit AddButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("deviceAddButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(ThemePalette::of(this).bodyFont());
        // From the leading edge: 12 of padding, a 14 wide plus, a 6 gap, the label, and 14 of
        // padding. A label 30 wide gives 76. paintEvent() uses the same offsets, so change them
        // together.
        return QSize(12 + 14 + 6 + metrics.horizontalAdvance(text()) + 14, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? p.rowPressed : (underMouse() || FocusFrame::shows(this) ? p.surface : p.surfaceAlt));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The centre of the plus, 7 into its 14 wide box: x = 19 from the left, or 57 in a
        // right-to-left button 76 wide. Its arms reach 6 each way, which leaves room for the round
        // caps.
        const double plusX = rtl ? width() - 12 - 7 : 12 + 7;
        const double cy = height() / 2.0;
        painter.setPen(QPen(p.primaryText, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(plusX - 6, cy), QPointF(plusX + 6, cy));
        painter.drawLine(QPointF(plusX, cy - 6), QPointF(plusX, cy + 6));
        painter.setFont(p.bodyFont());
        const QRect textRect = rtl ? rect().adjusted(12, 0, -(12 + 14 + 6), 0) : rect().adjusted(12 + 14 + 6, 0, -12, 0);
        // The side is already chosen by hand above; AlignAbsolute keeps Qt from mirroring it a
        // second time in a right-to-left layout.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
};

// The empty tab's picture: two stacked devices in a round badge, in the theme's quiet colours.
class DevicesIcon : public QWidget {
public:
    explicit DevicesIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(96, 96);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.surface);
        painter.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
        painter.setPen(QPen(p.iconSecondary, 2.5));
        painter.setBrush(Qt::NoBrush);
        // Both boxes are 42 wide from x = 27, so they are centred in the 96 wide badge; they cover
        // y 33 to 46 and 52 to 65. The point is a small light near the right end of each.
        for (const double y : {33.0, 52.0}) {
            const QRectF box(27, y, 42, 13);
            painter.drawRoundedRect(box, 3, 3);
            painter.drawPoint(QPointF(box.right() - 6, box.center().y()));
        }
    }
};

QWidget *buildEmptyDevices(QWidget *parent)
{
    const S &s = S::of(parent);
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("deviceEmptyState"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new DevicesIcon(view), 0, Qt::AlignHCenter);
    auto *title = new ThemedLabel(s.emptyStateNoDevices(), ThemedLabel::Role::title, view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = new ThemedLabel(s.emptyStateHintAddDevice(), ThemedLabel::Role::secondary, view);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // Rewrites both labels when the language changes, as they hold plain strings taken at
    // construction.
    bindLiveText(view, [title, hint](const S &s) {
        title->setText(s.emptyStateNoDevices());
        hint->setText(s.emptyStateHintAddDevice());
    });
    column->addStretch(1);
    return view;
}

// The list with its margins settable from outside: the side padding and the bottom inset.
class DeviceListView : public QListView {
public:
    using QListView::QListView;
    // setViewportMargins() is protected in Qt, so the screen can reach it only through a subclass.
    void setMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }
};

} // namespace

void DeviceScreen::registerInShell()
{
    // Stores only a builder; no screen exists until the shell calls it.
    MainTabView::setRootPageBuilder(MainTabView::RootPage::device, [] { return new DeviceScreen; });
}

DeviceScreen::DeviceScreen(QWidget *parent)
    : QWidget(parent)
    , m_state(new DeviceScreenState(this))
    , m_model(new DeviceListModel(this))
    , m_delegate(new DeviceCardDelegate(this))
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("deviceScreen"));
    const S &s = S::of(this);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(m_column);
    m_header->setFixedHeight(kHeaderHeight);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(16, 8, 16, 8);
    auto *title = new ThemedLabel(s.tabDevice(), ThemedLabel::Role::headline, m_header);
    title->setObjectName(QStringLiteral("deviceTitle"));
    header->addWidget(title);
    header->addStretch(1);
    auto *add = new AddButton(m_header);
    m_add = add;
    // The title and the Add button follow a change of language at once.
    bindLiveText(m_header, [title, add](const S &s) {
        title->setText(s.tabDevice());
        add->setText(s.add());
        add->setAccessibleName(s.add());
        // The size hint depends on the label's width, so the layout has to ask again after the
        // text changes.
        add->updateGeometry();
    });
    connect(m_add, &QAbstractButton::clicked, this, &DeviceScreen::openAddDevice);
    header->addWidget(m_add);
    column->addWidget(m_header);

    auto *bodyHost = new QWidget(m_column);
    m_body = new QStackedLayout(bodyHost);
    m_empty = buildEmptyDevices(bodyHost);
    m_body->addWidget(m_empty);

    m_list = new DeviceListView(bodyHost);
    m_list->setObjectName(QStringLiteral("deviceList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // The list serves only as a scroller: it selects nothing and takes no focus itself.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // Sends mouse moves without a pressed button, which hover effects inside the painted cards
    // depend on.
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    static_cast<DeviceListView *>(m_list)->setMargins(16, 0, 16, 0);
    m_pull = new PullToRefresh(m_list);
    m_body->addWidget(m_list);
    column->addWidget(bodyHost, 1);

    // Made after the list, the model, the delegate and the state, since it is handed all four.
    m_cards = new DeviceCardHost(this, m_list, m_model, m_delegate, m_state);
    connect(m_cards, &DeviceCardHost::rowsChanged, this, &DeviceScreen::_rebuild);
    connect(m_cards, &DeviceCardHost::moreRequested, this, [this](const ServiceInfo &device) { m_state->_showDeviceOptions(device); });
    connect(m_delegate, &DeviceCardDelegate::moreClicked, this, [this](const QModelIndex &index) {
        // The row is looked up again at the click, and an index that no longer matches a device is
        // ignored.
        if (const ServiceInfo *device = m_model->deviceAt(index.row()))
            m_state->_showDeviceOptions(*device);
    });
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] {
        // The spinner stops only when the refresh task has finished. With this as context, the
        // callback does not run on a destroyed screen.
        QCoro::connect(m_state->_handleRefresh(), this, [this] {
            m_pull->setRefreshing(false);
            // Checked after the refresh, so it goes by the new list; with no devices there is
            // nothing to ask multi-room data for.
            if (!m_state->managedDevices().isEmpty())
                m_cards->refreshMultiRoomIfUsable();
        });
    });
    connect(m_state, &DeviceScreenState::managedDevicesChanged, this, &DeviceScreen::_rebuild);
    // Chooses the first page. It uses m_cards, m_model and m_body, so it must stay after their
    // creation.
    _rebuild();
}

DeviceScreen::~DeviceScreen()
{
    // The state is a child object and is deleted only later, by the QObject base. Disposing of it
    // here stops it while the screen's own members still exist.
    m_state->dispose();
}

bool DeviceScreen::isShowingEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

void DeviceScreen::_rebuild()
{
    // The order matters: the model takes the new rows first, then the card host syncs against
    // them, and the page is chosen last. The choice goes by the model's rows, not by
    // managedDevices(), so the empty state also shows when visibleDevices() yields nothing.
    m_model->setDevices(m_cards->visibleDevices(m_state->managedDevices()));
    m_cards->sync();
    m_body->setCurrentWidget(m_model->rowCount() == 0 ? m_empty : static_cast<QWidget *>(m_list));
}

void DeviceScreen::handleTabBecameVisible()
{
    m_state->handleTabBecameVisible();
    m_cards->refreshMultiRoomIfUsable();
}

void DeviceScreen::openAddDevice()
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    prefs.init();
    // A missing preference reads as false, so a first use leads to the introduction and later ones
    // to the model selection. The flag is only read here, not set. If the hook needed is not
    // installed, the click does nothing.
    const bool seen = prefs.getBool(QString::fromLatin1(PreferenceKeys::hasSeenDeviceAddInitial), false);
    if (seen) {
        if (const auto &open = DeviceScreenHooks::openModelSelection())
            open(this);
    } else if (const auto &open = DeviceScreenHooks::openAddIntroduction()) {
        open(this);
    }
}

void DeviceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page appears again; the flag keeps _firstShown() to one
    // run, so its connections are not made twice.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The app-wide objects are found once the page sits in the shell; the list loads after the first frame.
    QTimer::singleShot(0, this, &DeviceScreen::_firstShown);
}

void DeviceScreen::_firstShown()
{
    // Each lookup may find nothing, in which case the screen goes without that source's updates.
    if (auto *theme = AppScope::find<ThemeProvider>(this))
        connect(theme, &ThemeProvider::changed, this, [this] {
            update();
            // The page and the list's viewport are separate widgets, so both are asked to repaint
            // in the new theme.
            m_list->viewport()->update();
        });
    // The viewport is the receiver because the cards are painted there; qOverload picks the
    // update() without arguments.
    if (auto *dac = AppScope::find<DacDeviceProvider>(this))
        connect(dac, &DacDeviceProvider::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    if (auto *scope = BottomChromeScope::of(this))
        connect(scope, &BottomChromeScope::changed, this, &DeviceScreen::_applyBottomInset);
    m_lifecycle = AppScope::find<LifecycleSource>(this);
    if (m_lifecycle)
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, [this](AppLifecycleState state) {
            // Other lifecycle changes are ignored; only a return to the foreground makes the shown
            // data worth fetching again.
            if (state == AppLifecycleState::resumed) {
                m_state->handleAppResumed();
                m_cards->refreshMultiRoomIfUsable();
            }
        });
    MainTabView::watchScrollArea(m_list);
    // Called once by hand, since the changed signal connected above reports only later changes.
    _applyBottomInset();
    m_state->_initializeMdnsProvider();
    m_cards->attach();
    // Runs without being awaited, so the first show is not held up; _rebuild() follows whenever
    // managedDevicesChanged arrives.
    runDetached(m_state->_loadManagedDevices(), QStringLiteral("DeviceScreen first load"));
}

void DeviceScreen::_applyBottomInset()
{
    // The last card can scroll clear of the bottom chrome.
    const int inset = BottomChromeScope::contentBottomInsetOf(this) + kListExtraBottom;
    // Skips a full relayout when nothing moved. With 64 covered by the chrome the inset is 64 + 80
    // = 144, and a second signal with the same 64 ends here.
    if (inset == m_delegate->bottomInset())
        return;
    m_delegate->setBottomInset(inset);
    // The delegate's new inset changes no model data, so the view has to be told to lay out its
    // items again.
    m_list->doItemsLayout();
}

void DeviceScreen::_layoutColumn()
{
    const int width = std::min(kMaxColumnWidth, this->width());
    // The column is centred by hand, as no layout manages it: a window 200 wider than the limit
    // leaves 100 on each side, and a narrower one gives the column its full width. It must
    // therefore run on every resize.
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
}

void DeviceScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _layoutColumn();
}

void DeviceScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        m_list->viewport()->update();
}

void DeviceScreen::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    // The plain colour goes down first and stays visible when the theme's picture is missing or
    // fails to load.
    painter.fillRect(rect(), p.pageBackground);
    const QString picture = ThemeProvider::pageBackgroundPictureFor(p.theme);
    if (AppAssets::exists(picture)) {
        // Asked for at the widget's size and the screen's pixel ratio, so it can be drawn at the
        // origin without scaling here.
        const QPixmap background = AppAssets::pixmap(picture, size(), devicePixelRatioF());
        if (!background.isNull())
            painter.drawPixmap(0, 0, background);
    }
}
