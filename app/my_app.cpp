#include "my_app.h"

#include "core/navigation/app_scope.h"
#include "core/navigation/navigator.h"
#include "core/utils/task_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/common/common_app_bar.h"
#include "presentation/widgets/common/common_state_widgets.h"
#include "providers/dac_device_provider.h"
#include "providers/locale_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/root_popup_route_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
    , m_themeProvider(new ThemeProvider(this))
    , m_localeProvider(new LocaleProvider(this))
    , m_mdnsDeviceProvider(new MdnsDeviceProvider(this))
    , m_dacDeviceProvider(new DacDeviceProvider(this))
    , m_rootPopupRouteProvider(new RootPopupRouteProvider(this))
    , m_volumeSliderSettingsProvider(new VolumeSliderSettingsProvider(this))
    , m_rootNavigator(nullptr)
{
    setObjectName(QStringLiteral("MyApp"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    for (QObject *object : {static_cast<QObject *>(m_themeProvider), static_cast<QObject *>(m_localeProvider),
                            static_cast<QObject *>(m_mdnsDeviceProvider), static_cast<QObject *>(m_dacDeviceProvider),
                            static_cast<QObject *>(m_rootPopupRouteProvider),
                            static_cast<QObject *>(m_volumeSliderSettingsProvider)})
        AppScope::publish(this, object);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rootNavigator = new Navigator(this);
    m_rootNavigator->setObjectName(QStringLiteral("rootNavigator"));
    m_rootNavigator->addObserver(m_rootPopupRouteProvider->observer());
    layout->addWidget(m_rootNavigator);

    applyLocale();
    applyTheme();
    connect(m_themeProvider, &ThemeProvider::changed, this, &MyApp::applyTheme);
    connect(m_localeProvider, &LocaleProvider::changed, this, &MyApp::applyLocale);

    m_rootNavigator->push(new PageRoute([] {
        auto *home = new QWidget;
        auto *column = new QVBoxLayout(home);
        column->setContentsMargins(0, 8, 0, 0);
        column->addWidget(new CommonAppBar);
        column->addWidget(CommonStateWidgets::buildMusicEmptyState(home), 1);
        return home;
    }, {QStringLiteral("/"), {}}));

    m_themeProvider->loadTheme();
    // The stored language and the volume-slider switch load after the first frame.
    // The device WebSocket reconnects on its own only while a screen holds the realtime session.
    WebSocketService::instance().setAutoReconnectEnabled(false);
    QPointer<MdnsDeviceProvider> mdns(m_mdnsDeviceProvider);
    WebSocketService::instance().setReconnectGate([mdns] { return mdns && mdns->isRealtimeSessionRequested(); });
    QTimer::singleShot(0, this, [this] {
        m_localeProvider->_loadLocale();
        m_volumeSliderSettingsProvider->loadSettings();
        // Start-up auto-connect to the last player, after the first frame.
        runDetached(m_mdnsDeviceProvider->checkAndReconnectMainConnectionIfNeeded(HttpMainConnectionOrigin::startupAuto),
                    QStringLiteral("startup auto-connect"));
    });
}

void MyApp::applyTheme()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_themeProvider->pageBackgroundColor());
    pal.setColor(QPalette::WindowText, m_themeProvider->primaryTextColor());
    // A palette change reaches every widget below, which repaints from the theme.
    setPalette(pal);
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all)
        w->update();
}

void MyApp::applyLocale()
{
    const AppLocale locale = m_localeProvider->locale();
    // The catalogue also sets the layout direction (Arabic lays out right to left).
    S::activate(locale.languageCode, locale.countryCode);
    // Widgets that hold texts retranslate on LanguageChange.
    QEvent change(QEvent::LanguageChange);
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all)
        QCoreApplication::sendEvent(w, &change);
}
