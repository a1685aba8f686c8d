/*
 * Shows the device's streaming, installed and cloud apps as rows with a switch that selects each
 * as a quick app. The constructor builds four bodies (loading, error, empty, list) without texts,
 * and _rebuild fills them in and picks the one to show from the provider's state. Changes go one
 * way: a switch, a pull or the retry button calls the provider, whose changed signal leads back to
 * _rebuild. The signals are connected after the first show, once a missing provider has been
 * looked up.
 */
#include "screens/home/quick_apps_management_screen.h"

#include "core/localization/active_locale.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/library/music_library_recent_lists_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/app_icon_tile.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "providers/quick_apps_provider.h"
#include "providers/theme_provider.h"

#include <QtCore/QEvent>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>

namespace {

constexpr int kRowHeight = 65;
constexpr int kIconSize = 48;
constexpr int kSectionGap = 13;
constexpr int kBottomClearance = 132;

// Matches canonical names exactly, including case; any other app gets the normal tile.
bool onDarkTile(const QuickAppOption &option)
{
    // WebDAV's mark is a white cloud: on a light page it needs the dark tile too.
    return option.canonicalName() == QLatin1String("kugou_hifi") || option.canonicalName() == QLatin1String("tidal")
        || option.canonicalName() == QLatin1String("webdav");
}

// The callback outlives this call and the list the option came from, so it keeps its own copy of
// the option and a QPointer to the provider.
QWidget *switchRow(const QuickAppOption &option, bool selected, QPointer<QuickAppsProvider> provider, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("quick-app-row-") + option.id());
    row->setFixedHeight(kRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    const QString name = option.displayName(ActiveLocale::instance().languageCode());
    auto *icon = new AppIconTile(option.homeIconAsset(), name, kIconSize, row);
    icon->setDarkTile(onDarkTile(option));
    line->addWidget(icon);
    auto *label = new ThemedLabel(QString(), ThemedLabel::Role::primary, row);
    // With an ignored width hint a long name cannot widen the row; the label just takes the space
    // left between icon and switch.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The name is cut once, while the row is built, to at most 420 px; the tooltip keeps it in
    // full.
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 420));
    label->setToolTip(name);
    line->addWidget(label, 1);
    auto *toggle = new SettingsItemSwitch(
        selected,
        [provider, option](bool value) {
            // The call is started and not waited for. The switch gets its value from the provider
            // again when the next changed signal rebuilds the list.
            if (provider)
                runDetached(provider->setSelected(option, value), QStringLiteral("QuickAppsManagementScreen toggle"));
        },
        name, row);
    toggle->setObjectName(QStringLiteral("quick-app-toggle-") + option.id());
    line->addWidget(toggle);
    return row;
}

QWidget *section(const QString &title, const QList<QuickAppOption> &options, QPointer<QuickAppsProvider> provider, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new ThemedLabel(title, ThemedLabel::Role::secondary, block);
    heading->setContentsMargins(0, 0, 0, 6);
    column->addWidget(heading);
    // The divider colour is read here and fixed into the widget, which is one reason a theme
    // change rebuilds the list.
    column->addWidget(newSheetDivider(ThemePalette::of(parent).divider, block));
    for (const QuickAppOption &option : options)
        column->addWidget(switchRow(option, provider && provider->isSelected(option), provider, block));
    return block;
}

} // namespace

QuickAppsManagementScreen::QuickAppsManagementScreen(QuickAppsProvider *provider, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("quickAppsManagementScreen"));
    auto *page = new QVBoxLayout(this);
    m_pageLayout = page;
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(8, 0, 8, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("quick-apps-back-button"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setIconSize(QSize(24, 24));
    back->setFixedSize(40, 40);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    barLine->addWidget(back);
    m_title = new ThemedLabel(QString(), ThemedLabel::Role::title, bar);
    m_title->setAlignment(Qt::AlignCenter);
    barLine->addWidget(m_title, 1);
    // Balances the 40 px back button on the left so that the title is centred in the bar.
    barLine->addSpacing(40);
    page->addWidget(bar);

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    page->addWidget(body, 1);

    m_loading = new QWidget(body);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new GifLoadingWidget(45, ThemePalette::of(parent).loadingIndicator, 800, m_loading), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loading);

    m_error = new QWidget(body);
    auto *errorColumn = new QVBoxLayout(m_error);
    errorColumn->addStretch(1);
    m_errorText = new ThemedLabel(QString(), ThemedLabel::Role::primary, m_error);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    errorColumn->addSpacing(16);
    auto *retry = new AppButton(QString(), AppButton::Kind::text, m_error);
    retry->setObjectName(QStringLiteral("quick-apps-retry-button"));
    connect(retry, &QAbstractButton::clicked, this, &QuickAppsManagementScreen::_refresh);
    m_retry = retry;
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_error);

    m_empty = new ThemedLabel(QString(), ThemedLabel::Role::secondary, body);
    m_empty->setObjectName(QStringLiteral("quick-apps-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);

    m_scroll = new QScrollArea(body);
    m_scroll->setObjectName(QStringLiteral("quick-apps-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below hands ownership to the scroll area.
    m_listContent = new QWidget;
    m_listContent->setAutoFillBackground(false);
    m_listColumn = new QVBoxLayout(m_listContent);
    m_listColumn->setContentsMargins(16, 8, 16, kBottomClearance);
    m_listColumn->setSpacing(kSectionGap);
    m_scroll->setWidget(m_listContent);
    // The scroll area fills its widget by default; the page's picture shows through instead.
    m_listContent->setAutoFillBackground(false);
    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &QuickAppsManagementScreen::_refresh);
    m_stack->addWidget(m_scroll);

    // Runs while m_shownOnce is still false, so a page without a provider starts on the loading
    // body rather than the empty one.
    _rebuild();
}

QuickAppsManagementScreen::~QuickAppsManagementScreen() = default;

void QuickAppsManagementScreen::resizeEvent(QResizeEvent *event)
{
    // A list page keeps to the content column in a wide window.
    const QRect column = MainTabView::contentColumnFor(rect());
    // QRect::right() is left + width - 1, hence the extra 1. For a page 1000 px wide and a column
    // at 140 that is 720 px wide, right() is 859 and the right margin 1000 - 859 - 1 = 140, equal
    // to the left.
    m_pageLayout->setContentsMargins(column.left(), 0, width() - column.right() - 1, 0);
    QWidget::resizeEvent(event);
}

RouteFuture QuickAppsManagementScreen::open(QWidget *context, QuickAppsProvider *provider)
{
    // The builder lambda may run after this function returns. If the provider is destroyed before
    // that, the page is built with null instead of a dangling pointer.
    QPointer<QuickAppsProvider> guard(provider);
    return AppNavigator::push(context, [guard] { return new QuickAppsManagementScreen(guard.data()); },
                              AppPushOptions().withSettings(RouteSettings{QStringLiteral("quick_apps_management"), {}}));
}

// Returns null when the app has no row, for example when it was dropped as a duplicate. The
// pointer is good until the next list rebuild, which replaces every row.
SettingsItemSwitch *QuickAppsManagementScreen::toggleFor(const QString &optionId) const
{
    return m_listContent->findChild<SettingsItemSwitch *>(QStringLiteral("quick-app-toggle-") + optionId);
}

void QuickAppsManagementScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page is shown again each time it is uncovered; the flag keeps the signals from being
    // connected twice.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Put off until the show event is finished. With this as the context object, the call is
    // dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &QuickAppsManagementScreen::_firstShown);
}

void QuickAppsManagementScreen::_firstShown()
{
    // Has to come before the check and the connect below, which use m_provider.
    AppScope::findIfUnset(this, m_provider);
    if (auto *theme = ThemePalette::providerOf(this))
        connect(theme, &ThemeProvider::changed, this, &QuickAppsManagementScreen::_rebuild);
    if (m_provider) {
        // Queued: a switch that changes the selection is still inside its own click when the provider notifies.
        connect(m_provider, &QuickAppsProvider::changed, this, &QuickAppsManagementScreen::_rebuild, Qt::QueuedConnection);
        _refresh();
    }
    // Runs with m_shownOnce set, so a page that still has no provider now changes from loading to
    // empty.
    _rebuild();
}

// Shared by the first show, the pull and the retry button. Nothing is returned here: the outcome
// is read from the provider in _rebuild.
void QuickAppsManagementScreen::_refresh()
{
    if (m_provider)
        runDetached(m_provider->refreshInstalledApps(), QStringLiteral("QuickAppsManagementScreen refresh"));
}

void QuickAppsManagementScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
}

// Sets all texts, icons and the body from the current state, so it can be called at any time and
// in any number, also before the page is shown.
void QuickAppsManagementScreen::_rebuild()
{
    const S &s = S::of(this);
    const ThemePalette p = ThemePalette::of(this);
    m_title->setText(s.manageQuickApps());
    if (auto *back = findChild<QToolButton *>(QStringLiteral("quick-apps-back-button"))) {
        const QString arrow = layoutDirection() == Qt::RightToLeft ? QStringLiteral("assets/images/svg/radix_chevron_right.svg")
                                                                   : QStringLiteral("assets/images/svg/radix_chevron_left.svg");
        // If the right-pointing picture is missing, a right-to-left page falls back to the left
        // one instead of an empty button.
        const QString icon = AppAssets::exists(arrow) ? arrow : QStringLiteral("assets/images/svg/radix_chevron_left.svg");
        back->setIcon(QIcon(AppAssets::pixmap(icon, QSize(24, 24), devicePixelRatioF(), p.primaryText)));
    }
    m_errorText->setText(s.getStreamingLibraryFailed());
    // m_retry is assigned in the constructor from an AppButton, so the cast holds; keep the two in
    // step.
    static_cast<AppButton *>(m_retry)->setText(s.retry());
    m_empty->setText(s.noInstalledQuickApps());

    const bool loading = m_provider && m_provider->isLoading();
    // True when there is nothing to list: no provider, or all three categories empty.
    const bool none = !m_provider
                      || (m_provider->streamingApps().isEmpty() && m_provider->apps().isEmpty() && m_provider->cloudApps().isEmpty());
    // The pull indicator stays until loading has ended, since changed can also arrive in the
    // middle of a refresh.
    if (m_pull->isRefreshing() && !loading)
        m_pull->setRefreshing(false);
    // Every body but the list needs none to be true, so a refresh that is running or has failed
    // leaves known apps on screen. Loading is tested before the error: a retry with no apps shows
    // the spinner even if the last error is still set.
    if ((loading || (!m_provider && !m_shownOnce)) && none)
        m_body = Body::loading;
    else if (m_provider && m_provider->lastError() && none)
        m_body = Body::error;
    else if (none)
        m_body = Body::empty;
    else
        m_body = Body::list;
    switch (m_body) {
    case Body::loading: m_stack->setCurrentWidget(m_loading); break;
    case Body::error: m_stack->setCurrentWidget(m_error); break;
    case Body::empty: m_stack->setCurrentWidget(m_empty); break;
    case Body::list:
        _rebuildList();
        m_stack->setCurrentWidget(m_scroll);
        break;
    }
    update();
}

// Called for the list body alone, which implies a provider, so m_provider is used here without a
// check.
void QuickAppsManagementScreen::_rebuildList()
{
    // Read before the rows are removed, because an emptied list shrinks the scroll range and loses
    // the position.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Deleting a layout item does not delete its widget, so both are handled. The old block is
    // unparented at once so that toggleFor cannot find its switches, and deleted later because one
    // of them may still be handling an event. The closing stretch has no widget and goes with its
    // item.
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const S &s = S::of(this);
    const std::pair<QString, QList<QuickAppOption>> blocks[] = {
        {s.streamingApps(), m_provider->streamingApps()},
        {s.apps(), m_provider->apps()},
        {s.cloudStorage(), m_provider->cloudApps()},
    };
    // An app the device reports in two categories (a streaming service that is also an
    // installed app) is listed once, in the first.
    QSet<QString> listed;
    for (const auto &[title, options] : blocks) {
        QList<QuickAppOption> shown;
        for (const QuickAppOption &option : options) {
            // The key is the shown name without outer spaces or case: "Radio " and "radio" count
            // as one app. It depends on the language, and two apps with equal names in one
            // category are merged too.
            const QString name = option.displayName(ActiveLocale::instance().languageCode()).trimmed().toCaseFolded();
            if (!listed.contains(name)) {
                listed.insert(name);
                shown.append(option);
            }
        }
        // A category whose apps were all listed earlier gets no heading.
        if (!shown.isEmpty())
            m_listColumn->addWidget(section(title, shown, m_provider, m_listContent));
    }
    // Takes up the spare height so that a short list stays at the top.
    m_listColumn->addStretch(1);
    // The new scroll range is known only after the layout has run, so the position is set in a
    // later event loop pass. A value beyond a now shorter list is clamped to its end.
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrolled] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrolled);
    });
}

// Paints the background for the whole page; the list shows it because its viewport and content do
// not fill their own.
void QuickAppsManagementScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintHomeBackground(painter, this);
}
