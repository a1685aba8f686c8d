#pragma once

#include <QtWidgets/QWidget>

class DacDeviceProvider;
class LocaleProvider;
class MdnsDeviceProvider;
class Navigator;
class RootPopupRouteProvider;
class ThemeProvider;
class VolumeSliderSettingsProvider;

// The root element of the application: it owns the app-wide state objects, publishes them to
// every screen, and holds the root navigator.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);

    Navigator *rootNavigator() const { return m_rootNavigator; }

private:
    void applyTheme();
    void applyLocale();

    ThemeProvider *m_themeProvider;
    LocaleProvider *m_localeProvider;
    MdnsDeviceProvider *m_mdnsDeviceProvider;
    DacDeviceProvider *m_dacDeviceProvider;
    RootPopupRouteProvider *m_rootPopupRouteProvider;
    VolumeSliderSettingsProvider *m_volumeSliderSettingsProvider;
    Navigator *m_rootNavigator;
};
