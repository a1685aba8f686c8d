/*
 * Shows the Discover tab as one of three stacked modes: app lists fetched from the player, a black
 * page with two DAC entries, or the Spotify page. _rebuild() derives the mode from the providers
 * and refreshes texts, then _rebuildLists() recreates the tiles if what they show has changed. A
 * tile tap goes through _handleTileTap() into a service page or a detached coroutine, and launch
 * results come back through callbacks set on the connection provider. Providers are looked up
 * after the first show, so callbacks and loading wait for that. Coroutines hold the page in a
 * QPointer, because it can be destroyed while they wait.
 */
#include "screens/discover/discover_screen.h"
#include "data/models/kugou_entry_app_policy.h"
#include "data/models/streaming_app_availability.h"
#include "data/services/storage_client.h"
#include "data/services/streaming_apps_client.h"
#include "kit/navigation/device_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/content_column.h"

#include "applemusic/presentation/pages/apple_music_page.h"
#include "blesetup/services/dac_external_app_launcher.h"
#include "core/localization/active_locale.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/streaming_app_mapper.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_entry_content_service.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/spotify_authorization_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/storage/cloud_storage_browse_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"
#include "remotertc/remote_control_manager.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kMaxColumn = ContentColumn::kMaxWidth;
constexpr int kListBottomGap = 80;
// Counted in QChars, with the ellipsis included.
constexpr int kDeviceMessageLimit = 90;
const QString kKugouPackage = QStringLiteral("com.velmora.kugouhifi");

QString languageCode()
{
    return ActiveLocale::instance().languageCode();
}

// A device's own message as the tab shows it: in the active language, plain, on at most two lines.
QString deviceMessageText(const QString &message)
{
    // Line breaks count as blanks too, so a message of several lines becomes one run of words.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = localizeHardcodedUiText(message).trimmed();
    text.replace(blanks, QStringLiteral(" "));
    // A text of 120 characters keeps 89 and the ellipsis makes the 90th. The second trim drops a
    // blank left at the cut, so the result can be shorter than 90.
    if (text.size() > kDeviceMessageLimit)
        text = text.left(kDeviceMessageLimit - 1).trimmed() + QChar(0x2026);
    return text;
}

} // namespace

// The sub-tab labels: the selected one underlined at full strength, the others dimmed.
class DiscoverTabBar : public QWidget {
public:
    // A tap is only reported through onTap. The bar does not move its own selection; the owner
    // answers with setCurrent().
    explicit DiscoverTabBar(std::function<void(int)> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("discover-tab-bar"));
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
    }
    void setLabels(const QStringList &labels)
    {
        m_labels = labels;
        update();
    }
    // An index outside the labels is accepted and simply leaves no label selected.
    void setCurrent(int index)
    {
        m_current = index;
        update();
    }
    int current() const { return m_current; }
    // Slots start 16 px from the leading edge and stand 28 px apart. With bold widths of 60 and 40
    // they start at 16 and 108 (16 + 64 + 28). Painting and hit testing both use this method, so a
    // tap lands where the label is drawn. An index past the end gives a null rect.
    QRectF labelRect(int index) const
    {
        // Every slot is as wide as its label in bold, so the labels stay put when the
        // selection (drawn in bold) moves.
        const QFontMetrics m(labelFont(true));
        double x = 16;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < m_labels.size(); ++i) {
            const double w = m.horizontalAdvance(m_labels.at(i)) + 4;
            // Right to left mirrors the slot: in a bar 400 wide, the first slot of width 64 has
            // its left side at 320 and ends 16 px from the right edge.
            const QRectF r(rtl ? width() - x - w : x, 0, w, height());
            if (i == index)
                return r;
            x += w + 28;
        }
        return QRectF();
    }

protected:
    // Measuring and drawing must share this font; a different family or size in one of them would
    // clip or shift the labels.
    QFont labelFont(bool selected) const
    {
        QFont font = pixelFont(ThemePalette::of(this).titleFont(), 17, selected ? QFont::Bold : QFont::Normal);
        return font;
    }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < m_labels.size(); ++i) {
            const bool selected = i == m_current;
            const QRectF r = labelRect(i);
            QColor color = p.primaryText;
            if (!selected)
                color.setAlphaF(color.alphaF() * 0.5);
            painter.setFont(labelFont(selected));
            painter.setPen(color);
            painter.drawText(r, Qt::AlignCenter, m_labels.at(i));
            if (selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(p.accent);
                // In the 44 px bar the line covers y 38 to 41. It is 20 px wide whatever the
                // length of the label.
                painter.drawRoundedRect(QRectF(r.center().x() - 10, r.bottom() - 6, 20, 3), 1.5, 1.5);
            }
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        for (int i = 0; i < m_labels.size(); ++i) {
            // The touch area reaches 12 px beyond the slot on both sides. With 28 px between
            // slots, 4 px stay free, so two neighbours never claim the same tap.
            if (labelRect(i).adjusted(-12, 0, 12, 0).contains(event->position())) {
                if (m_onTap)
                    m_onTap(i);
                return;
            }
        }
    }

private:
    std::function<void(int)> m_onTap;
    QStringList m_labels;
    int m_current = 0;
};

// ---- Hooks.

namespace {

// The player's screen, opened after a launched app answered.
DiscoverScreenHooks::StartRemoteControl standInRemoteControl()
{
    // The manager is fetched when the hook is called, not when it is installed.
    return [](QWidget *context) -> QCoro::Task<> { return RemoteControlManager::instance().startRemoteControl(context); };
}

// The hook is a factory: a call to it builds a new service, which then belongs to the caller.
DiscoverScreenHooks::KugouEntryContent standInKugouEntryContent()
{
    return [] { return std::make_unique<KugouEntryContentService>(); };
}

} // namespace

// Hands out a reference to a function-local static, so assigning to the result replaces the hook
// for the whole process.
DiscoverScreenHooks::StartRemoteControl &DiscoverScreenHooks::startRemoteControl()
{
    static StartRemoteControl hook = standInRemoteControl();
    return hook;
}

DiscoverScreenHooks::KugouEntryContent &DiscoverScreenHooks::kugouEntryContent()
{
    static KugouEntryContent hook = standInKugouEntryContent();
    return hook;
}

// Null means no replacement: _openTidal() then uses the shared instance, while the Spotify page is
// handed the pointer as it is. The pointer is not owned here.
const DacExternalAppLauncher *&DiscoverScreenHooks::launcher()
{
    static const DacExternalAppLauncher *launcher = nullptr;
    return launcher;
}

// Drops replacements made through the accessors. The launcher returns to null, so the choice of
// instance is again left to its users.
void DiscoverScreenHooks::resetToStandIns()
{
    startRemoteControl() = standInRemoteControl();
    kugouEntryContent() = standInKugouEntryContent();
    launcher() = nullptr;
}

// ---- The screen.

void DiscoverScreen::registerInShell()
{
    // The page is built without providers or a parent here, which is why _firstSetUp() searches
    // for them later.
    MainTabView::setRootPageBuilder(MainTabView::RootPage::discover, [] { return new DiscoverScreen; });
}

// Both providers may still be null. The widgets of all modes are built once here; later rebuilds
// switch between them and refill them, apart from the Spotify page, which comes and goes.
DiscoverScreen::DiscoverScreen(MdnsDeviceProvider *connection, DacDeviceProvider *dac, QWidget *parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_dac(dac)
{
    setObjectName(QStringLiteral("discoverScreen"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The column takes the width up to kMaxColumn. On a wider window the two stretches share the
    // rest, which keeps it centred.
    outer->addStretch(0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kMaxColumn);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    m_modes = new QStackedLayout(column);

    // Normal mode.
    m_normalPage = new QWidget(column);
    auto *page = new QVBoxLayout(m_normalPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 4);
    m_title = new ThemedLabel(QString(), ThemedLabel::Role::headline, m_normalPage);
    m_title->setObjectName(QStringLiteral("discover-title"));
    QFont titleFont = ThemePalette::of(parent).headlineFont();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    header->addWidget(m_title, 1);
    auto *cast = new QToolButton(m_normalPage);
    cast->setObjectName(QStringLiteral("discover-cast-button"));
    cast->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cast->setAutoRaise(true);
    cast->setCursor(Qt::PointingHandCursor);
    connect(cast, &QToolButton::clicked, this, &DiscoverScreen::_startScreenMirroring);
    m_castButton = cast;
    header->addWidget(cast);
    page->addLayout(header);
    m_tabBar = new DiscoverTabBar([this](int index) { _selectDiscoverTab(index); }, m_normalPage);
    page->addWidget(m_tabBar);

    auto *body = new QWidget(m_normalPage);
    m_bodyStack = new QStackedLayout(body);
    m_loadingFigure = new QWidget(body);
    auto *loadingColumn = new QVBoxLayout(m_loadingFigure);
    loadingColumn->addStretch(1);
    auto *figure = new GifLoadingWidget(45, ThemePalette::of(parent).loadingIndicator, 800, m_loadingFigure);
    figure->setObjectName(QStringLiteral("discover-loading"));
    loadingColumn->addWidget(figure, 0, Qt::AlignCenter);
    // Twice as much stretch below as above puts the figure a third of the way down the free
    // height.
    loadingColumn->addStretch(2);
    m_bodyStack->addWidget(m_loadingFigure);
    m_pages = new SwipePageView(body);
    m_pages->setObjectName(QStringLiteral("discover-pages"));
    // The loop index is the SubTab value. tiles(), _rebuildLists() and the order of the tab labels
    // rely on the same numbering.
    for (int i = 0; i < 3; ++i) {
        auto *scroll = new QScrollArea(m_pages);
        scroll->setObjectName(QStringLiteral("discover-list-%1").arg(i));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        m_listContents[i] = new QWidget;
        m_listContents[i]->setAutoFillBackground(false);
        m_lists[i] = new QVBoxLayout(m_listContents[i]);
        // A first value only; _rebuildLists() sets the bottom margin again with the height of the
        // bottom chrome added.
        m_lists[i]->setContentsMargins(0, 4, 0, kListBottomGap);
        m_lists[i]->setSpacing(0);
        scroll->setWidget(m_listContents[i]);
        // The scroll area fills its widget by default; the shell's picture shows through instead.
        m_listContents[i]->setAutoFillBackground(false);
        m_pages->addPage(scroll);
    }
    // A swipe changes the page without passing through the tab bar, so the bar is brought in line
    // here.
    connect(m_pages, &SwipePageView::currentChanged, this, [this](int index) {
        m_tabBar->setCurrent(index);
        BottomChromeScope::revealBottomChromeOf(this);
    });
    m_bodyStack->addWidget(m_pages);
    page->addWidget(body, 1);
    m_modes->addWidget(m_normalPage);

    // DAC mode.
    m_dacPage = new QWidget(column);
    m_dacPage->setObjectName(QStringLiteral("discover-dac-page"));
    auto *dacColumn = new QVBoxLayout(m_dacPage);
    dacColumn->setContentsMargins(0, 12, 0, 0);
    dacColumn->setSpacing(8);
    m_dacTitle = new QLabel(m_dacPage);
    m_dacTitle->setTextFormat(Qt::PlainText);
    m_dacTitle->setContentsMargins(16, 0, 16, 8);
    m_dacTitle->setFont(titleFont);
    // Fixed white, because paintEvent() paints black behind this mode in every theme.
    setTextColour(m_dacTitle, QColor(255, 255, 255));
    dacColumn->addWidget(m_dacTitle);
    // The DAC tiles are built once and sit outside m_lists. tiles() and tileFor() therefore never
    // find them, and they take no part in the launching state.
    auto *spotify = new DiscoverAppTile(QStringLiteral("Spotify"), QStringLiteral("Spotify"),
                                        QStringLiteral("assets/images/svg/dac_spotify.png"), m_dacPage);
    spotify->setObjectName(QStringLiteral("discover-dac-spotify"));
    spotify->setOnBlack(true);
    spotify->setIconSize(56);
    connect(spotify, &QAbstractButton::clicked, this, &DiscoverScreen::_openSpotifyAuthorization);
    dacColumn->addWidget(spotify);
    auto *tidal = new DiscoverAppTile(QStringLiteral("TIDAL"), QStringLiteral("TIDAL"), QStringLiteral("assets/images/svg/dac_tidal.png"),
                                      m_dacPage);
    tidal->setObjectName(QStringLiteral("discover-dac-tidal"));
    tidal->setOnBlack(true);
    tidal->setIconSize(56);
    connect(tidal, &QAbstractButton::clicked, this,
            [this] { runDetached(_openTidal(), QStringLiteral("DiscoverScreen open TIDAL")); });
    dacColumn->addWidget(tidal);
    dacColumn->addStretch(1);
    m_modes->addWidget(m_dacPage);

    // An empty slot in the mode stack. _rebuild() creates the Spotify page inside it and removes
    // it again when the mode ends.
    m_spotifyHolder = new QWidget(column);
    m_spotifyHolder->setObjectName(QStringLiteral("discover-spotify-holder"));
    auto *holderLayout = new QVBoxLayout(m_spotifyHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_modes->addWidget(m_spotifyHolder);

    // Fills in the texts and picks a mode. m_setUp is still false, so this call cannot queue a
    // library load.
    _rebuild();
}

DiscoverScreen::~DiscoverScreen()
{
    _releaseLaunchCallbacks();
}

void DiscoverScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_setUp)
        return;
    // Set before the timer runs, so hiding and showing the page in between does not queue a second
    // set-up.
    m_setUp = true;
    // The app-wide objects are found once the page sits in the shell.
    QTimer::singleShot(0, this, &DiscoverScreen::_firstSetUp);
}

// Runs once. The providers have to be found first: the signal connections, the DAC check and the
// launch callbacks below all depend on them.
void DiscoverScreen::_firstSetUp()
{
    AppScope::findIfUnset(this, m_connection);
    AppScope::findIfUnset(this, m_dac);
    if (m_connection)
        connect(m_connection, &MdnsDeviceProvider::changed, this, &DiscoverScreen::_onProvidersChanged);
    if (m_dac)
        connect(m_dac, &DacDeviceProvider::changed, this, &DiscoverScreen::_onProvidersChanged);
    if (auto *theme = ThemePalette::providerOf(this))
        connect(theme, &ThemeProvider::changed, this, &DiscoverScreen::_onProvidersChanged);
    if (auto *scope = BottomChromeScope::of(this))
        connect(scope, &BottomChromeScope::changed, this, &DiscoverScreen::_onProvidersChanged);
    for (int i = 0; i < 3; ++i)
        MainTabView::watchScrollArea(qobject_cast<QScrollArea *>(m_pages->page(i)));
    // A QCoro task starts running at once, so m_loading is already set while the request waits,
    // and the _rebuild() below does not queue a second load.
    if (!_shouldShowDacDiscover())
        runDetached(_loadStreamingAppsLibrary(), QStringLiteral("DiscoverScreen initial load"));
    _registerLaunchCallbacks();
    _rebuild();
}

// The provider has one slot for each callback, so registering replaces whatever receiver was set
// before.
void DiscoverScreen::_registerLaunchCallbacks()
{
    if (!m_connection)
        return;
    // The provider may outlive the page, so the callbacks hold a guarded pointer and do nothing
    // once the page is gone.
    QPointer<DiscoverScreen> self(this);
    m_connection->onStreamingAppLaunchResult = [self](const QString &app, bool success) {
        if (!self)
            return;
        if (success)
            self->_handleAppLaunchSuccess(app);
        else
            self->_handleAppLaunchFailure(app);
    };
    m_connection->onStartRemoteControl = [self] {
        if (self)
            runDetached(self->_startRemoteControl(), QStringLiteral("DiscoverScreen remote control"));
    };
    // Remembers that the slots were filled by this page; without it _releaseLaunchCallbacks()
    // leaves them alone.
    m_callbacksRegistered = true;
}

void DiscoverScreen::_releaseLaunchCallbacks()
{
    if (!m_callbacksRegistered || !m_connection)
        return;
    // Emptying the slots also destroys the closures stored in them.
    m_connection->onStreamingAppLaunchResult = nullptr;
    m_connection->onStartRemoteControl = nullptr;
    m_callbacksRegistered = false;
}

// False for a missing provider as well. The launch coroutines rely on that when they use the
// connection right after this check.
bool DiscoverScreen::_isConnectionUsable() const
{
    return m_connection && m_connection->isHttpMainPathUsable();
}

// A usable player wins over any DAC. Without one, a configured DAC is enough for the DAC page,
// even if it is not connected now.
bool DiscoverScreen::_shouldShowDacDiscover() const
{
    if (_isConnectionUsable() || !m_dac)
        return false;
    return m_dac->hasConfiguredDevices() || m_dac->isConnected() || m_dac->connectedDevice().has_value();
}

// Null except while the tab is in Spotify mode.
SpotifyAuthorizationScreen *DiscoverScreen::spotifyPage() const
{
    return m_spotifyPage;
}

int DiscoverScreen::currentSubTab() const
{
    return m_pages->currentIndex();
}

// Refreshes quietly: with a library present the old tiles stay up and errors are not shown.
// Without one the loading figure still appears, because there is nothing else to show.
void DiscoverScreen::handleTabBecameVisible()
{
    if (_shouldShowDacDiscover())
        return;
    runDetached(_loadStreamingAppsLibrary(true, QStringLiteral("bottom_tab_visible"), false, false),
                QStringLiteral("DiscoverScreen tab visible"));
}

// Joins bursts of change signals: ten of them before the event loop gets its turn lead to one
// _rebuild().
void DiscoverScreen::_onProvidersChanged()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so a change signalled during _rebuild() queues another pass
        // instead of being lost.
        m_rebuildQueued = false;
        _rebuild();
    });
}

void DiscoverScreen::paintEvent(QPaintEvent *)
{
    // The shell's picture shows through in normal mode; the DAC pages are black, full-bleed.
    if (m_mode == Mode::normal)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0));
}

// Language and layout direction are both part of the list signature, so the queued rebuild also
// recreates the tiles.
void DiscoverScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        _onProvidersChanged();
}

// ---- Loading the library.

QCoro::Task<> DiscoverScreen::_loadStreamingAppsLibrary(bool force, QString reason, bool showErrors, bool showLoading)
{
    // DAC mode fetches nothing. Clearing the flags here keeps the normal page from coming back
    // with the loading figure still up.
    if (_shouldShowDacDiscover()) {
        if (m_loading || m_refreshing) {
            m_loading = false;
            m_refreshing = false;
            _rebuild();
        }
        co_return;
    }
    // Admits one load at a time. A library that is already there is fetched again only with force,
    // so a plain call after a successful load ends here.
    if (m_loading || m_refreshing || (m_library && !force))
        co_return;
    // Without a library the loading figure shows even if showLoading is false. Otherwise only
    // m_refreshing is set, and the old tiles stay visible and usable.
    if (showLoading || !m_library) {
        m_loading = true;
        _rebuild();
    } else {
        m_refreshing = true;
    }
    // Runs beside the library request and does not delay it; its failure affects only the badge.
    _loadKugouEntryContent();
    LogUtils::d(QStringLiteral("[DiscoverScreen] 刷新流媒体库: ") + reason);
    QPointer<DiscoverScreen> self(this);
    // The error is carried out of the catch block so that the check for a destroyed page comes
    // before any use of this.
    std::optional<QString> failure;
    try {
        const std::optional<Json> reply = co_await DeviceScope::of(this).streamingApps().getStreamingApps();
        if (!self)
            co_return;
        // There are three outcomes: no reply, an error report, or a library. The first two leave
        // m_library as it was, so a failed refresh keeps the old tiles.
        if (!reply) {
            if (showErrors)
                _showErrorMessage(S::of(this).getStreamingLibraryFailed());
        } else if (reply->is_object() && reply->contains("code") && (*reply)["code"].is_number()
                   && (*reply)["code"].get<double>() == 0) {
            // Reached when the reply has a numeric code equal to 0, which is taken here as an
            // error report. A missing, empty or non-text message is replaced by the general one.
            const auto message = reply->find("message");
            const QString text = message != reply->end() && message->is_string() && !message->get<std::string>().empty()
                                     ? QString::fromStdString(message->get<std::string>())
                                     : S::of(this).getStreamingLibraryFailed();
            if (showErrors) {
                // Matched on the device's own wording, before deviceMessageText() translates or
                // shortens it.
                if (text.toLower().contains(QLatin1String("disconnect")))
                    _showErrorMessage(S::of(this).deviceNotConnectedPleaseTryAgain());
                else
                    _showErrorMessage(deviceMessageText(text));
            }
        } else {
            // If parsing throws, the assignment never happens and the previous library stays in
            // place.
            m_library = StreamingAppsResponse::fromJson(*reply);
            LogUtils::d(QStringLiteral("[DiscoverScreen] 流媒体库已加载: vlm_music_app=%1, stream_app=%2, netfile_app=%3")
                            .arg(m_library->vlmMusicApp.size())
                            .arg(m_library->streamApp.size())
                            .arg(m_library->netfileApp.size()));
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure && showErrors)
        _showErrorMessage(S::of(this).getStreamingLibraryError(deviceMessageText(*failure)));
    // Both flags must be down before _rebuild(), which chooses between the loading figure and the
    // lists by m_loading.
    m_loading = false;
    m_refreshing = false;
    _rebuild();
    // Also emitted after a failed load, but not for calls that returned early.
    Q_EMIT libraryLoadFinished();
}

// Fetches the badge text in the background. While one fetch is running, further calls are ignored.
void DiscoverScreen::_loadKugouEntryContent()
{
    if (m_kugouFetching)
        return;
    m_kugouFetching = true;
    QPointer<DiscoverScreen> self(this);
    // The lambda captures nothing and takes the page and service as parameters. Parameters are
    // kept in the coroutine frame, while captures would vanish with the temporary lambda at the
    // first wait.
    runDetached(
        [](QPointer<DiscoverScreen> page, std::shared_ptr<KugouEntryContentService> service) -> QCoro::Task<> {
            QString label;
            std::optional<QString> failure;
            try {
                label = co_await service->fetchEntryContent();
            } catch (const std::exception &error) {
                failure = errorText(error);
            }
            if (!page)
                co_return;
            // Lowered on success and failure alike, so the next library load can ask again.
            page->m_kugouFetching = false;
            if (failure) {
                LogUtils::w(QStringLiteral("获取酷狗入口文案失败，隐藏入口标签: ") + *failure);
                // A failed fetch hides a label shown earlier. If there was none, nothing on screen
                // changes and the rebuild is skipped.
                if (!page->m_kugouLabel.isEmpty()) {
                    page->m_kugouLabel.clear();
                    page->_rebuild();
                }
                co_return;
            }
            // The label is part of the list signature, so fetching the same text again leaves the
            // tiles untouched.
            page->m_kugouLabel = label;
            page->_rebuild();
        }(self, std::shared_ptr<KugouEntryContentService>(DiscoverScreenHooks::kugouEntryContent()())),
        QStringLiteral("DiscoverScreen Kugou entry label"));
}

// ---- The lists.

QList<StreamingApp> DiscoverScreen::_getVisibleVlmMusicApps() const
{
    // Without a library the list is empty, which _rebuildLists() turns into the empty state.
    return m_library ? KugouEntryAppPolicy::moveKugouHifiFirst(m_library->vlmMusicApp) : QList<StreamingApp>();
}

QList<StreamingApp> DiscoverScreen::_getVisibleStreamApps() const
{
    return m_library ? m_library->streamApp : QList<StreamingApp>();
}

// Entries are normalized on each call and m_library keeps them as received. The tiles and their
// tap handlers therefore work with the normalized copies.
QList<StreamingApp> DiscoverScreen::_getVisibleNetfileApps() const
{
    QList<StreamingApp> out;
    if (m_library)
        for (const StreamingApp &app : m_library->netfileApp)
            out.append(StreamingAppAvailability::normalizeNetfileApp(app));
    return out;
}

// Asked only for taps in the apps list. With nullopt the launch command goes out with the app name
// and no package.
std::optional<QString> DiscoverScreen::_getStreamAppLaunchPackageName(const QString &appName)
{
    if (appName.trimmed() == QStringLiteral("网易云音乐"))
        return QStringLiteral("com.netease.cloudmusic.iot");
    return std::nullopt;
}

QList<QWidget *> DiscoverScreen::tiles(SubTab tab) const
{
    QList<QWidget *> out;
    QVBoxLayout *list = m_lists[int(tab)];
    // The layout also holds a stretch, whose widget() is null, or the empty-state widget. The cast
    // leaves both out.
    for (int i = 0; i < list->count(); ++i)
        if (auto *tile = qobject_cast<DiscoverAppTile *>(list->itemAt(i)->widget()))
            out.append(tile);
    return out;
}

// Compares the raw app name, not the displayed one, and returns the first match. Callers search
// list by list, since one app can stand in several.
QWidget *DiscoverScreen::tileFor(SubTab tab, const QString &appName) const
{
    for (QWidget *tile : tiles(tab))
        if (static_cast<DiscoverAppTile *>(tile)->appName() == appName)
            return tile;
    return nullptr;
}

// Can be called at any time, with providers missing as well. It works everything out from current
// state, so repeated calls do no harm.
void DiscoverScreen::_rebuild()
{
    const S &s = S::of(this);
    const bool dac = _shouldShowDacDiscover();
    // The Spotify flag counts only in DAC mode. If a player becomes usable while that page is
    // open, the normal lists take over; when the player goes away again, the Spotify page returns.
    const Mode mode = !dac ? Mode::normal : (m_showSpotify ? Mode::spotify : Mode::dac);
    if (mode != Mode::spotify && m_spotifyPage) {
        // The page lives only while the tab shows it; the flag outlives it.
        m_spotifyPage->hide();
        m_spotifyPage->deleteLater();
        m_spotifyPage = nullptr;
    }
    // Created once per stay, so rebuilds caused by provider signals keep the page and whatever the
    // user has done in it.
    if (mode == Mode::spotify && !m_spotifyPage) {
        m_spotifyPage = new SpotifyAuthorizationScreen([this] { _closeSpotifyAuthorization(); }, DiscoverScreenHooks::launcher(), m_spotifyHolder);
        m_spotifyHolder->layout()->addWidget(m_spotifyPage);
    }
    m_mode = mode;
    m_modes->setCurrentWidget(mode == Mode::normal ? m_normalPage : mode == Mode::dac ? m_dacPage : m_spotifyHolder);

    m_title->setText(s.tabDiscover());
    m_dacTitle->setText(s.tabDiscover());
    auto *cast = static_cast<QToolButton *>(m_castButton);
    cast->setText(s.homeShortcutScreen());
    {
        const ThemePalette p = ThemePalette::of(this);
        // The pixmap is sized in device pixels but drawn in 20 by 20 units: at a ratio of 2 it
        // holds 40 by 40 pixels, and the lines stay sharp.
        QPixmap glyph(QSize(20, 20) * devicePixelRatioF());
        glyph.setDevicePixelRatio(devicePixelRatioF());
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(p.primaryText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawRoundedRect(QRectF(2, 3, 16, 11), 2, 2);
        painter.drawLine(QPointF(7, 17), QPointF(13, 17));
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        cast->setIcon(QIcon(glyph));
        QPalette pal = cast->palette();
        pal.setColor(QPalette::ButtonText, p.primaryText);
        cast->setPalette(pal);
    }
    m_tabBar->setLabels({s.streamingMedia(), s.apps(), s.cloudStorage()});
    // The page view holds the true index; the bar only mirrors it.
    m_tabBar->setCurrent(m_pages->currentIndex());
    // Only m_loading brings up the figure. A quiet refresh sets m_refreshing instead and leaves
    // the lists in view.
    m_bodyStack->setCurrentWidget(m_loading ? m_loadingFigure : static_cast<QWidget *>(m_pages));
    _rebuildLists();
    update();

    // A usable player without a library and no load running: load after this frame, if that still holds.
    if (mode == Mode::normal && m_setUp && _isConnectionUsable() && !m_library && !m_loading && !m_refreshing) {
        // Several rebuilds may queue this timer before the first one fires. The first sets
        // m_loading, and the others then stop at the repeated check.
        QTimer::singleShot(0, this, [this] {
            if (_isConnectionUsable() && !m_library && !m_loading && !m_refreshing && !_shouldShowDacDiscover())
                runDetached(_loadStreamingAppsLibrary(), QStringLiteral("DiscoverScreen load on build"));
        });
    }
}

void DiscoverScreen::_rebuildLists()
{
    const QString code = languageCode();
    const S &s = S::of(this);
    // Room for the bottom chrome plus the gap: an inset of 64 gives 144, so the last tile can be
    // scrolled clear of the chrome.
    const int bottom = BottomChromeScope::contentBottomInsetOf(this) + kListBottomGap;
    // The connection manager notifies often; the tiles are rebuilt only when what they show changed.
    QString signature = code + u'|' + QString::number(bottom) + u'|' + m_kugouLabel + u'|'
                        + QString::number(int(ThemePalette::of(this).theme)) + u'|' + QString::number(int(layoutDirection()));
    // The whole library goes in as JSON, so a change to any serialized field of an app counts. The
    // launching state is not included, which is why _launchStreamingApp() and _unmarkLaunching()
    // update the tiles directly.
    if (m_library)
        signature += QString::fromStdString(m_library->toJson().dump());
    if (signature == m_listSignature)
        return;
    m_listSignature = signature;
    for (int i = 0; i < 3; ++i) {
        QVBoxLayout *list = m_lists[i];
        list->setContentsMargins(0, 4, 0, bottom);
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately. Widgets are hidden and detached at once, then deleted from the event loop,
        // because a rebuild may run while one of them is still handling an event.
        while (QLayoutItem *item = list->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete item;
        }
        const SubTab tab = SubTab(i);
        const QList<StreamingApp> apps = tab == SubTab::streaming ? _getVisibleVlmMusicApps()
                                         : tab == SubTab::apps    ? _getVisibleStreamApps()
                                                                  : _getVisibleNetfileApps();
        // The empty state takes the full height by its own stretch factor, so this branch skips
        // the trailing stretch.
        if (apps.isEmpty()) {
            const QString empty = tab == SubTab::cloud ? s.noCloudApps() : s.noStreamingApps();
            QWidget *state = CommonStateWidgets::buildEmptyState(m_listContents[i], localizeHardcodedUiText(empty), QString());
            state->setObjectName(QStringLiteral("discover-empty-%1").arg(i));
            list->addWidget(state, 1);
            continue;
        }
        for (const StreamingApp &app : apps) {
            QString display;
            QString icon;
            QString badge;
            if (tab == SubTab::streaming) {
                // Special cases are recognised by the raw name. The display name is only shown;
                // taps and launch marks keep using app.appName.
                const bool kugou = KugouEntryAppPolicy::isKugouHifi(app.appName);
                display = kugou ? QStringLiteral("KUGOU HiFi") : StreamingAppMapper::getStreamAppDisplayName(app.appName, code);
                icon = app.appName == QLatin1String("Apple Music") ? QStringLiteral("assets/images/icon_apple_discover_logo.png")
                       : kugou ? QStringLiteral("assets/images/svg/app_icon_kugou_hifi.svg")
                               : StreamingAppMapper::getStreamAppIcon(app.appName);
                // In other cases the badge stays empty, which hides the label.
                if (kugou)
                    badge = localizeHardcodedUiText(m_kugouLabel);
            } else if (tab == SubTab::apps) {
                display = StreamingAppMapper::getStreamAppDisplayName(app.appName, code);
                icon = StreamingAppMapper::getStreamAppIcon(app.appName);
            } else {
                display = StreamingAppMapper::getNetfileAppDisplayName(app.appName, code);
                icon = StreamingAppMapper::getNetfileAppIcon(app.appName);
            }
            auto *tile = new DiscoverAppTile(app.appName, localizeHardcodedUiText(display), icon, m_listContents[i]);
            tile->setObjectName(QStringLiteral("discover-app-tile-") + app.appName);
            tile->setInstalled(app.isInstalled());
            // New tiles start without a launch mark, so a rebuild during a launch has to restore
            // the veil from the page's own record.
            tile->setLaunching(isLaunching(app.appName));
            tile->setBadgeText(badge);
            // The handler needs its own copy: apps is local to this pass, and m_library may be
            // replaced while the tile lives.
            const StreamingApp entry = app;
            connect(tile, &QAbstractButton::clicked, this, [this, tab, entry] { _handleTileTap(tab, entry); });
            list->addWidget(tile);
        }
        list->addStretch(1);
    }
}

// ---- Taps.

void DiscoverScreen::_handleTileTap(SubTab tab, const StreamingApp &app)
{
    // A second tap during a launch is dropped silently. The check for a missing app comes next,
    // before any service page can open.
    if (isLaunching(app.appName))
        return;
    if (!app.isInstalled()) {
        _showErrorMessage(S::of(this).appNotInstalled(app.appName));
        return;
    }
    // These shortcuts belong to the streaming list alone. 网易云音乐 opens its own page from there, but
    // in the apps list the same name goes on to a launch command with a package.
    if (tab == SubTab::streaming) {
        if (KugouEntryAppPolicy::isKugouHifi(app.appName)) {
            runDetached(_openKugouMusicFromEntry(app.appName), QStringLiteral("DiscoverScreen open Kugou"));
            return;
        }
        if (app.appName == QLatin1String("Apple Music")) {
            AppleMusicPage::open(this);
            return;
        }
        if (app.appName == QStringLiteral("网易云音乐")) {
            NetEaseMusicPage::open(this);
            return;
        }
    }
    _handleAppTap(app.appName, tab == SubTab::apps ? _getStreamAppLaunchPackageName(app.appName) : std::nullopt);
}

void DiscoverScreen::_handleAppTap(const QString &appName, const std::optional<QString> &launchPackage)
{
    LogUtils::d(QStringLiteral("Clicked app: ") + appName);
    // Spotify is matched without regard to case or outer blanks; the two names below must match
    // exactly.
    if (appName.trimmed().toLower() == QLatin1String("spotify")) {
        _showErrorMessage(S::of(this).spotifyScreenMirroringUnsupported(), 2000);
        return;
    }
    if (appName == QStringLiteral("百度网盘")) {
        runDetached(_checkCloudLoginAndNavigate(), QStringLiteral("DiscoverScreen Baidu"));
        return;
    }
    if (appName == QLatin1String("WebDAV")) {
        runDetached(_openWebDavWithFallback(), QStringLiteral("DiscoverScreen WebDAV"));
        return;
    }
    runDetached(_launchStreamingApp(appName, launchPackage), QStringLiteral("DiscoverScreen launch"));
}

// Sends the launch command to the player, then opens the matching page here, with a sign-in first
// if needed.
QCoro::Task<> DiscoverScreen::_openKugouMusicFromEntry(QString appName)
{
    if (!_isConnectionUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseTryAgain());
        co_return;
    }
    QPointer<DiscoverScreen> self(this);
    QPointer<MdnsDeviceProvider> connection(m_connection);
    const bool sent = co_await connection->remoteCommands().sendStreamingAppLaunchCommand(appName, kKugouPackage, std::nullopt, false);
    if (!self)
        co_return;
    // A command that was not sent is reported but does not end the flow; the page still opens if
    // the connection is usable.
    if (!sent)
        _showErrorMessage(S::of(this).sendLaunchCommandFailed());
    // Checked again because the connection can drop while the command is under way.
    if (!_isConnectionUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseTryAgain());
        co_return;
    }
    KugouAuthService auth;
    const bool signedIn = co_await auth.isLoggedIn();
    if (!self)
        co_return;
    if (signedIn) {
        KugouMusicPage::open(this);
        co_return;
    }
    // Leaving the sign-in page without signing in opens nothing.
    const bool loggedIn = co_await KugouLoginPage::open(this);
    if (loggedIn && self)
        KugouMusicPage::open(this);
}

QCoro::Task<> DiscoverScreen::_checkCloudLoginAndNavigate()
{
    QPointer<DiscoverScreen> self(this);
    try {
        // The dialog stays up during the request, so both the normal path and the catch block have
        // to close it.
        _showLoadingDialog(S::of(this).checkingLoginStatus());
        const bool signedIn = co_await DeviceScope::of(this).storage().checkCloudLogin();
        if (self)
            _closeLoadingDialog();
        if (!self)
            co_return;
        if (signedIn)
            CloudStorageBrowseScreen::open(this, S::of(this).baiduCloudDrive(), CloudStorageBrowseScreen::Source::baidu);
        else
            _showErrorMessage(S::of(this).pleaseLoginBaiduOnDevice(), 2000);
    } catch (const std::exception &error) {
        if (self) {
            _closeLoadingDialog();
            LogUtils::e(QStringLiteral("Check Baidu Cloud login status error: ") + errorText(error));
            _showErrorMessage(S::of(this).checkLoginStatusFailed(), 2000);
        }
    }
}

// Asks for the root folder first. A clear success opens the browser, a missing configuration gives
// a message, and any other answer or an exception falls back to launching WebDAV on the player.
QCoro::Task<> DiscoverScreen::_openWebDavWithFallback()
{
    if (!_isConnectionUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseTryAgain());
        co_return;
    }
    QPointer<DiscoverScreen> self(this);
    QPointer<MdnsDeviceProvider> connection(m_connection);
    // C++ does not allow co_await inside a catch block, so the handler only sets this flag and the
    // launch follows after the try.
    bool fallBack = false;
    try {
        _showLoadingDialog(S::of(this).statusLoading());
        const FolderListResponse listing = co_await DeviceScope::of(this).storage().getFolderList(
            QStringLiteral("/"), std::nullopt, std::nullopt, QStringLiteral("webdav"));
        if (!self)
            co_return;
        _closeLoadingDialog();
        // Both flags are required: a success that was not stated explicitly goes to the fallback
        // instead.
        if (listing.isSuccess && listing.hasExplicitSuccess) {
            // The listing already fetched is passed on to the browse page.
            CloudStorageBrowseScreen::open(this, QStringLiteral("WebDAV"), CloudStorageBrowseScreen::Source::webdav, listing);
            co_return;
        }
        if (listing.isWebDavNotConfigured()) {
            // A blank device message is replaced by a fixed one. The function ends here, so
            // nothing is launched.
            SnackBar::show(this, deviceMessageText(listing.message.trimmed().isEmpty() ? QStringLiteral("请先在文件应用中配置 WebDAV")
                                                                                       : listing.message));
            co_return;
        }
        fallBack = true;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        _closeLoadingDialog();
        fallBack = true;
    }
    // The provider can disappear during the wait even if the page is still there, so it is checked
    // separately.
    if (!fallBack || !connection)
        co_return;
    // The player's own WebDAV app, then remote control.
    const bool sent = co_await connection->remoteCommands().sendStreamingAppLaunchCommand(QStringLiteral("WebDAV"), std::nullopt, QStringLiteral("WebDAV"));
    if (!sent && self)
        _showErrorMessage(S::of(this).sendLaunchCommandFailed());
}

// The strings are taken by value, because the coroutine goes on after the caller's references have
// ended.
QCoro::Task<> DiscoverScreen::_launchStreamingApp(QString appName, std::optional<QString> launchPackage)
{
    if (!_isConnectionUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseTryAgain());
        co_return;
    }
    // Tells apart launches of the same app. If launch 1 is confirmed and the user starts launch 2
    // before timer 1 fires, that timer finds token 2 instead of 1 and does nothing.
    const quint64 token = ++m_nextLaunchToken;
    m_launching.insert(appName, true);
    m_launchTokens.insert(appName, token);
    // The signature ignores launch marks, so no rebuild would show them. All three lists are
    // searched because the app may be in more than one.
    for (int i = 0; i < 3; ++i)
        if (auto *tile = static_cast<DiscoverAppTile *>(tileFor(SubTab(i), appName)))
            tile->setLaunching(true);
    _showLoadingDialog(S::of(this).launchingApp(appName));
    QPointer<DiscoverScreen> self(this);
    QPointer<MdnsDeviceProvider> connection(m_connection);
    std::optional<QString> failure;
    bool sent = false;
    try {
        sent = co_await connection->remoteCommands().sendStreamingAppLaunchCommand(appName, launchPackage, std::nullopt, true);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // The mark is removed before the message is shown, so the app can be tapped again right away.
    if (failure) {
        _unmarkLaunching(appName);
        _closeLoadingDialog();
        LogUtils::e(QStringLiteral("❌ 启动 ") + appName + QStringLiteral(" 异常: ") + *failure);
        _showErrorMessage(S::of(this).launchAppFailed(appName, deviceMessageText(*failure)));
        co_return;
    }
    // True only means the command went out. The mark and dialog then stay until the provider
    // reports a result or the timer below fires.
    if (!sent) {
        _unmarkLaunching(appName);
        _closeLoadingDialog();
        _showErrorMessage(S::of(this).sendLaunchCommandFailed());
        co_return;
    }
    // A launch the player never confirms ends here; the timer acts only on the launch that started it.
    QTimer::singleShot(m_launchTimeoutMs, this, [self, appName, token] {
        // A result that came in first has already removed the mark, so this returns without a
        // message.
        if (!self || !self->isLaunching(appName) || self->m_launchTokens.value(appName) != token)
            return;
        self->_unmarkLaunching(appName);
        self->_closeLoadingDialog();
        self->_showErrorMessage(S::of(self).appLaunchTimeout(appName));
    });
}

// Ends a launch, whatever its outcome. Unknown names are harmless, so a result for an app this
// page did not launch can pass through too.
void DiscoverScreen::_unmarkLaunching(const QString &appName)
{
    m_launching.remove(appName);
    m_launchTokens.remove(appName);
    for (int i = 0; i < 3; ++i)
        if (auto *tile = static_cast<DiscoverAppTile *>(tileFor(SubTab(i), appName)))
            tile->setLaunching(false);
}

void DiscoverScreen::_handleAppLaunchSuccess(const QString &appName)
{
    _unmarkLaunching(appName);
    _closeLoadingDialog();
    if (StreamingAppMapper::isKnownVideoApp(appName)) {
        // The page is the timer's context object, so the player does not open if the page is
        // destroyed during the delay.
        QTimer::singleShot(kVideoRemoteDelayMs, this, [this] { PlayerNavigator::openFullscreenPlayer(this); });
    }
}

void DiscoverScreen::_handleAppLaunchFailure(const QString &appName)
{
    _unmarkLaunching(appName);
    _closeLoadingDialog();
    _showErrorMessage(S::of(this).appLaunchFailedRetry(appName));
}

QCoro::Task<> DiscoverScreen::_startRemoteControl()
{
    LogUtils::d(QStringLiteral("流媒体应用启动成功，正在启动远程控制功能..."));
    // The dialog can still be open if this callback comes before the launch result; left there, it
    // would cover the remote control.
    _closeLoadingDialog();
    QPointer<DiscoverScreen> self(this);
    std::optional<QString> failure;
    try {
        // The hook is copied, so replacing it during the wait does not destroy the callable that
        // is running.
        const DiscoverScreenHooks::StartRemoteControl start = DiscoverScreenHooks::startRemoteControl();
        co_await start(this);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!failure)
        co_return;
    // Logged even if the page is gone; only the message needs the page.
    LogUtils::e(QStringLiteral("启动远程控制功能失败: ") + *failure);
    if (self)
        _showErrorMessage(S::of(this).startRemoteControlFailed(deviceMessageText(*failure)));
}

QCoro::Task<> DiscoverScreen::_openTidal()
{
    const DacExternalAppLauncher *launcher = DiscoverScreenHooks::launcher();
    // A replacement set through the hook comes first, the shared instance otherwise.
    if (!launcher)
        launcher = &DacExternalAppLauncher::instance();
    QPointer<DiscoverScreen> self(this);
    const bool opened = co_await launcher->openTidal();
    // A false result is reported to the user as the app not being installed.
    if (!opened && self)
        _showErrorMessage(S::of(this).appNotInstalled(QStringLiteral("TIDAL")), 2000);
}

// Only the flag changes here; _rebuild() creates the page, and only while DAC mode applies.
void DiscoverScreen::_openSpotifyAuthorization()
{
    m_showSpotify = true;
    _rebuild();
}

// Called back from the Spotify page itself. The rebuild that hides and deletes that page is
// therefore queued and not run inside its own call.
void DiscoverScreen::_closeSpotifyAuthorization()
{
    m_showSpotify = false;
    _onProvidersChanged();
}

void DiscoverScreen::_startScreenMirroring()
{
    const auto &start = DeviceScreenHooks::startScreenMirroring();
    // Without an installed hook the button does nothing.
    if (!start)
        return;
    // The hook returns a text only when something went wrong; no value means there is nothing to
    // report.
    if (const std::optional<QString> error = start(this))
        _showErrorMessage(deviceMessageText(*error), 2000);
}

// Tapping another label changes the page. Tapping the current one, such as index 1 while page 1 is
// showing, refreshes the library quietly.
void DiscoverScreen::_selectDiscoverTab(int index)
{
    BottomChromeScope::revealBottomChromeOf(this);
    if (index != m_pages->currentIndex()) {
        m_pages->setCurrentIndex(index, true);
        // Set at once, so the underline does not depend on when the page view reports the change.
        m_tabBar->setCurrent(index);
        return;
    }
    if (!_shouldShowDacDiscover())
        runDetached(_loadStreamingAppsLibrary(true, QStringLiteral("discover_tab_reselect"), false, false),
                    QStringLiteral("DiscoverScreen reselect"));
}

// ---- Messages and the loading dialog.

void DiscoverScreen::_showErrorMessage(const QString &message, int durationMs)
{
    ToastUtils::show(this, message, durationMs);
}

void DiscoverScreen::_showLoadingDialog(const QString &text)
{
    // Only one loading dialog is tracked, so an earlier one has to go first or nothing could close
    // it later.
    _closeLoadingDialog();
    Navigator *navigator = Navigator::rootOf(this);
    // Without a navigator no dialog is shown. m_loadingDialogOpen stays false, so the matching
    // close call does nothing.
    if (!navigator)
        return;
    const QString shown = localizeHardcodedUiText(text);
    // The builder captures only the finished text and not the page, so it does not depend on the
    // page still existing.
    auto *route = new DialogRoute(
        [shown]() -> QWidget * {
            auto *card = new AppDialogCard;
            card->setObjectName(QStringLiteral("discover-loading-dialog"));
            auto *column = new QVBoxLayout(card);
            column->setContentsMargins(32, 28, 32, 24);
            column->setSpacing(20);
            column->addWidget(new GifLoadingWidget(45, ThemePalette::forTheme(AppTheme::dark).loadingIndicator, 800, card), 0,
                              Qt::AlignCenter);
            auto *label = new ThemedLabel(shown, ThemedLabel::Role::primary, card);
            label->setObjectName(QStringLiteral("discover-loading-dialog-text"));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            column->addWidget(label);
            return card;
        },
        false, RouteSettings{QStringLiteral("discover_loading_dialog"), {}});
    // The fields are set before push(), so a close request that arrives during the push already
    // finds the route.
    m_loadingRoute = route;
    m_loadingNavigator = navigator;
    m_loadingDialogOpen = true;
    QPointer<DialogRoute> guard(route);
    navigator->push(route).then(this, [this, guard](const QVariant &) {
        // The dialog ended: forget it unless a newer one took its place.
        if (m_loadingRoute == guard) {
            m_loadingDialogOpen = false;
            m_loadingRoute = nullptr;
            m_loadingNavigator = nullptr;
        }
    });
}

// Callers need not know whether a dialog is open: with none open this returns at once, and a
// second call is harmless.
void DiscoverScreen::_closeLoadingDialog()
{
    if (!m_loadingDialogOpen)
        return;
    // The state is cleared before the route is removed, so anything that runs during the removal
    // sees no open dialog and cannot close it twice.
    m_loadingDialogOpen = false;
    QPointer<DialogRoute> route = m_loadingRoute;
    QPointer<Navigator> navigator = m_loadingNavigator;
    m_loadingRoute = nullptr;
    m_loadingNavigator = nullptr;
    // The route may already be gone, either destroyed or taken off the navigator by other means;
    // then there is nothing to remove.
    if (!route || !navigator || !navigator->contains(route)) {
        LogUtils::d(QStringLiteral("关闭加载弹窗失败或弹窗已关闭: dialog already gone"));
        return;
    }
    // Only the loading dialog itself is closed, never a page the user opened above it.
    if (route->isCurrent())
        navigator->pop();
    else
        navigator->removeRoute(route);
}
