/*
 * Shows the settings tab as three cards of rows in a centred, scrolling column, and opens the
 * sub-pages from it. The constructor builds the widgets with fallback values; the app-wide
 * providers are looked up after the first show, and from then on their change signals lead to
 * _refresh, which writes all rows again from current state. Provider pointers can be null, so
 * their uses test them and fall back to defaults. The update check runs after the first show, on
 * each return of the app to the foreground and after the version page closes, and only the newest
 * check may change the version row.
 */
#include "screens/settings/settings_screen.h"
#include "kit/widgets/common/content_column.h"

#include "core/constants/app_constants.h"
#include "core/localization/active_locale.h"
#include "core/platform/lifecycle_source.h"
#include "core/platform/platform_plugins.h"
#include "core/services/update_download_provider.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/version_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/popup_route_chrome.h"
#include "screens/privacy/privacy_policy_screen.h"
#include "screens/settings/app_version_screen.h"
#include "screens/settings/language_settings_screen.h"
#include "screens/settings/mobile_feedback_screen.h"
#include "screens/settings/settings_widgets.h"
#include "screens/settings/theme_settings_screen.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/device_settings_provider.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
// Added below the last card on top of the space that the shell's bottom chrome asks for.
constexpr int kExtraBottom = 32;

// The dark theme leaves the switch for the last return, so every path of the function gives a
// label.
QString themeLabel(const S &s, AppTheme theme)
{
    switch (theme) {
    case AppTheme::blue: return s.themeBlue();
    case AppTheme::white: return s.themeWhite();
    case AppTheme::dark: break;
    }
    return s.themeDark();
}

} // namespace

// Hands the shell a function, not a page: a new SettingsScreen is made each time the function is
// called.
void SettingsScreen::registerInShell()
{
    MainTabView::setRootPageBuilder(MainTabView::RootPage::settings, [] { return new SettingsScreen; });
}

// No layout manages m_column; resizeEvent places it by hand so that it can be limited in width and
// centred.
SettingsScreen::SettingsScreen(QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *outer = new QVBoxLayout(m_column);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_column);
    m_scroll->setObjectName(QStringLiteral("settingsList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the rows fill the column and only the height
    // scrolls; a horizontal bar is not needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area and its viewport both paint nothing of their own, so the background drawn by
    // paintEvent stays visible between the cards.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(16);
    m_title = new ThemedLabel(QString(), ThemedLabel::Role::headline, content);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    column->addWidget(m_title);

    auto *card1 = new SettingsCard(content);
    m_theme = new SettingsNavigationRow(QStringLiteral("assets/images/svg/icon_settings_theme.svg"), card1);
    card1->addRow(m_theme);
    column->addWidget(card1);

    auto *card2 = new SettingsCard(content);
    m_language = new SettingsNavigationRow(QStringLiteral("assets/images/svg/icon_settings_language.svg"), card2);
    card2->addRow(m_language);
    QPointer<SettingsScreen> self(this);
    // The switch starts on, as _refresh also shows it while no state is known. The provider is
    // looked up only in _firstShown; until then a change here sends nothing.
    m_splitScreen = new SettingsSwitchRow(QStringLiteral("assets/images/svg/icon_settings_keyboard.svg"), QString(), true,
                                          [self](bool value) {
                                              if (self && self->m_deviceSettings)
                                                  runDetached(self->m_deviceSettings->updateSplitScreenInputMethod(value),
                                                              QStringLiteral("SettingsScreen split screen"));
                                          },
                                          card2);
    card2->addRow(m_splitScreen);
    m_gradual = new SettingsSwitchRow(QStringLiteral("assets/images/svg/icon_volume_gradual_control.svg"), QString(), true,
                                      [self](bool value) {
                                          if (self)
                                              self->_handleVolumeSliderGradualControlChanged(value);
                                      },
                                      card2);
    card2->addRow(m_gradual);
    column->addWidget(card2);

    auto *card3 = new SettingsCard(content);
    m_version = new SettingsNavigationRow(QStringLiteral("assets/images/svg/icon_settings_app_version.svg"), card3);
    m_manual = new SettingsNavigationRow(QStringLiteral("assets/images/svg/icon_settings_manual.svg"), card3);
    m_feedback = new SettingsNavigationRow(QStringLiteral("assets/images/svg/icon_settings_feedback.svg"), card3);
    m_privacy = new SettingsNavigationRow(QStringLiteral("assets/images/svg/icon_settings_privacy.svg"), card3);
    for (SettingsNavigationRow *row : {m_version, m_manual, m_feedback, m_privacy})
        card3->addRow(row);
    column->addWidget(card3);
    // Room after the last card, so it scrolls clear of the shell's bottom chrome.
    m_bottomSpace = new QWidget(content);
    // A first height for the time before the chrome is known; _applyBottomInset replaces it after
    // the first show.
    m_bottomSpace->setFixedHeight(kExtraBottom);
    column->addWidget(m_bottomSpace);
    column->addStretch(1);
    // The scroll area takes ownership of the content here, which is why that widget was created
    // without a parent.
    m_scroll->setWidget(content);
    // The scroll area fills its widget by default; the page's picture shows through instead.
    content->setAutoFillBackground(false);

    m_theme->setObjectName(QStringLiteral("settingsThemeRow"));
    m_language->setObjectName(QStringLiteral("settingsLanguageRow"));
    m_version->setObjectName(QStringLiteral("settingsVersionRow"));
    m_manual->setObjectName(QStringLiteral("settingsManualRow"));
    m_feedback->setObjectName(QStringLiteral("settingsFeedbackRow"));
    m_privacy->setObjectName(QStringLiteral("settingsPrivacyRow"));
    connect(m_theme, &QAbstractButton::clicked, this, &SettingsScreen::_openThemePage);
    connect(m_language, &QAbstractButton::clicked, this, &SettingsScreen::_openLanguagePage);
    connect(m_version, &QAbstractButton::clicked, this, &SettingsScreen::_openVersionPage);
    // The address is worked out at the click, not here, so it follows the language in use at that
    // moment.
    connect(m_manual, &QAbstractButton::clicked, this, [this] { _launchURL(manualUrl()); });
    connect(m_feedback, &QAbstractButton::clicked, this, &SettingsScreen::_openFeedbackPage);
    connect(m_privacy, &QAbstractButton::clicked, this, &SettingsScreen::_openPrivacyPage);
    // No provider has been found yet, so this fills the rows with their fallbacks: switches on,
    // the palette's theme, and the loading text as the version.
    _refresh();
}

SettingsScreen::~SettingsScreen() = default;

// Shows come again when the tab is revisited; the flag keeps the lookups and connections below
// from being made twice.
void SettingsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The app-wide objects are found once the page sits in the shell.
    QTimer::singleShot(0, this, &SettingsScreen::_firstShown);
}

// Looks up the providers, connects their signals and then refreshes once, because changes made
// before the connection sent this page nothing. A provider that is not found leaves its row at the
// fallback value.
void SettingsScreen::_firstShown()
{
    m_themeProvider = AppScope::find<ThemeProvider>(this);
    m_localeProvider = AppScope::find<LocaleProvider>(this);
    m_slider = AppScope::find<VolumeSliderSettingsProvider>(this);
    m_deviceSettings = AppScope::find<DeviceSettingsProvider>(this);
    m_lifecycle = AppScope::find<LifecycleSource>(this);
    if (m_themeProvider)
        connect(m_themeProvider, &ThemeProvider::changed, this, &SettingsScreen::_refresh);
    if (m_localeProvider)
        connect(m_localeProvider, &LocaleProvider::changed, this, &SettingsScreen::_refresh);
    if (m_slider)
        connect(m_slider, &VolumeSliderSettingsProvider::changed, this, &SettingsScreen::_refresh);
    if (m_deviceSettings)
        connect(m_deviceSettings, &DeviceSettingsProvider::changed, this, &SettingsScreen::_refresh);
    if (auto *scope = BottomChromeScope::of(this))
        connect(scope, &BottomChromeScope::changed, this, &SettingsScreen::_applyBottomInset);
    if (m_lifecycle)
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, [this](AppLifecycleState state) {
            // Only the return to the foreground starts a check; other lifecycle states are
            // ignored.
            if (state == AppLifecycleState::resumed)
                runDetached(_checkForUpdateSilently(), QStringLiteral("SettingsScreen resume check"));
        });
    MainTabView::watchScrollArea(m_scroll);
    // The changed signal reports later changes only, so the current inset is read once here.
    _applyBottomInset();
    _refresh();
    // Not waited for, so the page can be used while the check runs.
    runDetached(_loadVersionInfo(), QStringLiteral("SettingsScreen version info"));
    // After the first frame: the player's split-screen state when the provider does not hold it yet.
    QTimer::singleShot(0, this, [this] {
        if (m_deviceSettings)
            runDetached(m_deviceSettings->getSplitScreenInputMethodStatus(), QStringLiteral("SettingsScreen split screen status"));
    });
}

// The inset is read anew on each call: with 80 for the chrome the space becomes 80 + 32 = 112, and
// without chrome it is 32.
void SettingsScreen::_applyBottomInset()
{
    m_bottomSpace->setFixedHeight(BottomChromeScope::contentBottomInsetOf(this) + kExtraBottom);
}

// Sets every text and value again from the providers and the members, whatever has changed. It can
// be called at any time after the constructor has built the rows.
void SettingsScreen::_refresh()
{
    const S &s = S::of(this);
    m_title->setText(s.settings());
    // The size is computed from the theme's font, not from the label's present one, so repeated
    // calls do not make the title grow. 24 px gives 30, and 22 px gives 27.5, rounded to 28. The
    // lower bound of 1 keeps the value valid for setPixelSize, which needs one above zero.
    QFont titleFont = ThemePalette::of(this).headlineFont();
    // The theme's fonts are sized in pixels (their point size reads -1).
    titleFont.setPixelSize(std::max(1, int(std::lround(titleFont.pixelSize() * 1.25))));
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_theme->setTitle(s.settingsAppTheme());
    // Without a provider the row names the theme of the palette the page is drawn with, so text
    // and look still agree.
    m_theme->setValue(themeLabel(s, m_themeProvider ? m_themeProvider->theme() : ThemePalette::of(this).theme));
    m_language->setTitle(s.language());
    m_language->setValue(m_localeProvider ? m_localeProvider->getLanguageDisplayName() : QString());
    m_splitScreen->setTitle(s.splitScreenInputMethod());
    // On while the player has not said.
    m_splitScreen->setValue(m_deviceSettings ? m_deviceSettings->splitScreenInputMethodEnabled().value_or(true) : true);
    m_gradual->setTitle(s.volumeSliderGradualControl());
    m_gradual->setValue(m_slider ? m_slider->enableGradualVolumeSliding() : true);
    m_version->setTitle(s.settingsAppVersion());
    // The first text that is there wins: the notice of a new version, then the current version,
    // then the loading text for the time before _loadCurrentVersion has run.
    m_version->setValue(!m_updateStatus.isEmpty() ? m_updateStatus : (!m_currentVersion.isEmpty() ? m_currentVersion : s.statusLoading()));
    m_version->setBadge(m_updateAvailable);
    m_manual->setTitle(s.linkUserManual());
    m_feedback->setTitle(s.feedbackEntry());
    m_privacy->setTitle(s.privacyPolicy());
    update();
}

// The installed version is read first and without waiting, so the row shows it while the check is
// still on its way.
QCoro::Task<> SettingsScreen::_loadVersionInfo()
{
    _loadCurrentVersion();
    co_await _checkForUpdateSilently();
}

// A version of 1.2.0 is shown as v1.2.0; an empty one becomes the text for unknown, so the row
// does not stay on loading.
void SettingsScreen::_loadCurrentVersion()
{
    const QString version = VersionService::instance().currentVersionNow().value(QStringLiteral("version"));
    m_currentVersion = version.isEmpty() ? S::of(this).statusUnknown() : QStringLiteral("v") + version;
    _refresh();
}

// Several checks can be under way at once. Each takes the next number before its first wait, and
// only the holder of the latest number may write: if a resume starts check 4 and closing the
// version page starts check 5, a late answer to 4 is dropped.
QCoro::Task<> SettingsScreen::_checkForUpdateSilently()
{
    QPointer<SettingsScreen> self(this);
    const quint64 generation = ++m_checkGeneration;
    bool available = false;
    try {
        VersionService &service = VersionService::instance();
        const AppVersionResponse response = co_await service.checkForUpdate();
        // The response's data is read only after isUsable has accepted it; an answer that is not
        // usable counts as no update.
        if (VersionService::isUsable(response))
            available = co_await service.needsUpdate(*response.data);
    } catch (const std::exception &error) {
        // Failures go to the log only, since the user did not ask for this check. available is
        // still false then, so a failed latest check also clears an earlier notice and its badge.
        LogUtils::d(QStringLiteral("[VersionCheck] Settings check failed: ") + QString::fromUtf8(error.what()));
    }
    // Tested after the waits and before any member is used, as the page may have been closed
    // meanwhile. The pointer comes first because the second test reads a member.
    if (!self || generation != m_checkGeneration)
        co_return;
    m_updateAvailable = available;
    // An empty status lets _refresh fall back to the installed version.
    m_updateStatus = available ? S::of(this).versionStatusNewAvailable() : QString();
    _refresh();
    Q_EMIT updateCheckFinished();
}

// Uses the app's chosen locale when its provider has been found and the active locale otherwise.
// Both codes go through the same canonical form, so the manual's address is picked by one set of
// codes.
QString SettingsScreen::manualUrl() const
{
    const QString code = m_localeProvider ? LocaleProvider::canonicalLanguageCode(m_localeProvider->locale().languageCode)
                                          : LocaleProvider::canonicalLanguageCode(ActiveLocale::instance().languageCode());
    return AppConstants::manualUrlForLanguageCode(code);
}

// The user sees only a short toast; the address that could not be opened goes to the log.
void SettingsScreen::_launchURL(const QString &url)
{
    if (PlatformPlugins::urlLauncher().launch(QUrl(url)))
        return;
    LogUtils::e(QStringLiteral("[Settings] ") + S::of(this).errorCannotOpenUrl(url));
    ToastUtils::show(this, S::of(this).errorCannotOpenBrowser());
}

// The row is set directly as well, so it shows the choice even when there is no provider to store
// it and send a change back. The warning comes only on switching off, after the value has been
// stored.
void SettingsScreen::_handleVolumeSliderGradualControlChanged(bool value)
{
    if (m_slider)
        m_slider->setEnableGradualVolumeSliding(value);
    m_gradual->setValue(value);
    if (!value)
        _showVolumeSliderGradualControlWarning();
}

// Builds a dialog with one button. Its texts are copied first, since the builder may run after
// this method has returned.
void SettingsScreen::_showVolumeSliderGradualControlWarning()
{
    // On the tab's own navigator, so the shell keeps its bottom chrome; only the button closes it.
    const S &s = S::of(this);
    const QString text = s.volumeSliderGradualControlWarning();
    const QString gotIt = s.volumeSliderGradualControlWarningGotIt();
    // Without a navigator the warning is left out; the setting itself has already been changed by
    // the caller.
    QPointer<Navigator> navigator = Navigator::of(this);
    if (!navigator)
        return;
    RouteSettings settings{QStringLiteral("volume_gradual_warning"), QVariant::fromValue(PopupRouteChromeSettings{})};
    // The route is created without a builder because the builder needs a pointer to it; setBuilder
    // fills it in before the push.
    auto *route = new DialogRoute(nullptr, false, settings);
    QPointer<DialogRoute> guard(route);
    route->setBuilder([text, gotIt, navigator, guard]() -> QWidget * {
        auto *card = new AppDialogCard;
        card->setObjectName(QStringLiteral("volumeGradualWarning"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(16);
        auto *message = new ThemedLabel(text, ThemedLabel::Role::primary, card);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(message);
        auto *button = new AppButton(gotIt, AppButton::Kind::primary, card);
        button->setObjectName(QStringLiteral("volumeGradualWarningGotIt"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // pop closes whatever is on top, so the button first makes sure that its own route is the
        // current one. A second click after the dialog has closed would otherwise take the
        // settings page off the stack.
        QObject::connect(button, &QAbstractButton::clicked, card, [navigator, guard] {
            if (navigator && guard && guard->isCurrent())
                navigator->pop();
        });
        column->addWidget(button);
        // Focus is asked for once the event loop runs again, because the card is not yet part of a
        // window while it is being built. The timer is bound to the button, so it does not fire
        // after the button is gone.
        QTimer::singleShot(0, button, [button] { button->setFocus(); });
        return card;
    });
    navigator->push(route);
}

// The page is passed as a function that creates it, and the route gets a name; the other open
// methods follow the same pattern.
void SettingsScreen::_openThemePage()
{
    AppNavigator::push(this, [] { return new ThemeSettingsScreen; },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("theme_settings"), {}}));
}

void SettingsScreen::_openLanguagePage()
{
    AppNavigator::push(this, [] { return new LanguageSettingsScreen; },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("language_settings"), {}}));
}

// A new check follows when the version page closes, so that the row and its badge are up to date
// on return. Passing this page as the context ties the continuation to its lifetime.
void SettingsScreen::_openVersionPage()
{
    AppNavigator::push(this, [] { return new AppVersionScreen; },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("app_version"), {}}))
        .then(this, [this](const QVariant &) {
            runDetached(_checkForUpdateSilently(), QStringLiteral("SettingsScreen check after version page"));
        });
}

// The only one of these pages to ask for a hidden bottom bar, which leaves the form the full
// height.
void SettingsScreen::_openFeedbackPage()
{
    AppNavigator::push(this, [] { return new MobileFeedbackScreen; },
                       AppPushOptions()
                           .withBottomBarBehavior(BottomBarBehavior::hidden)
                           .withSettings(RouteSettings{QStringLiteral("mobile_feedback"), {}}));
}

void SettingsScreen::_openPrivacyPage()
{
    AppNavigator::push(this, [] { return new PrivacyPolicyScreen(true); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("privacy_policy"), {}}));
}

// Paints the background under the whole page, including the strips beside the column when the
// window is wider than it.
void SettingsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    settings_ui::paintSettingsBackground(painter, this);
}

// Below the limit the column takes the full width and starts at x = 0. Above it the rest is split
// evenly: with a limit of 600, a page 1000 wide puts the column at (1000 - 600) / 2 = 200.
void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = std::min(kMaxColumnWidth, this->width());
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
}

// The update notice is stored as finished text, unlike the row titles that _refresh looks up each
// time, so it is made again before _refresh copies it to the version row.
void SettingsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The texts that came from a check are kept in the language they are shown in.
        if (m_updateAvailable)
            m_updateStatus = S::of(this).versionStatusNewAvailable();
        _refresh();
    }
}
