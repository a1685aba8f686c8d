#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class DeviceSettingsProvider;
class LifecycleSource;
class LocaleProvider;
class QLabel;
class QScrollArea;
class SettingsNavigationRow;
class SettingsSwitchRow;
class ThemeProvider;
class VolumeSliderSettingsProvider;

// The Settings tab: the app's theme and language, the player's split-screen input method, the
// gradual volume slider, the app version with its update badge, the user manual, feedback and
// the privacy policy. It keeps no settings of its own: every row reads and changes the app-wide
// state objects, and the page redraws when they notify.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    static void registerInShell();

    explicit SettingsScreen(QWidget *parent = nullptr);
    ~SettingsScreen() override;

    bool isUpdateAvailable() const { return m_updateAvailable; }
    // The eight rows, in page order: theme, language, split screen, gradual volume, version, manual, feedback, privacy.
    SettingsNavigationRow *themeRow() const { return m_theme; }
    SettingsNavigationRow *languageRow() const { return m_language; }
    SettingsSwitchRow *splitScreenRow() const { return m_splitScreen; }
    SettingsSwitchRow *gradualVolumeRow() const { return m_gradual; }
    SettingsNavigationRow *versionRow() const { return m_version; }
    SettingsNavigationRow *manualRow() const { return m_manual; }
    SettingsNavigationRow *feedbackRow() const { return m_feedback; }
    SettingsNavigationRow *privacyRow() const { return m_privacy; }

    QCoro::Task<> _checkForUpdateSilently();
    QCoro::Task<> _loadVersionInfo();
    // Opens the address in the system browser; a failure is logged and shown as a toast.
    void _launchURL(const QString &url);
    void _handleVolumeSliderGradualControlChanged(bool value);
    void _showVolumeSliderGradualControlWarning();
    // The manual's address for the active language.
    QString manualUrl() const;

Q_SIGNALS:
    // After each silent update check applied its result (tests).
    void updateCheckFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _firstShown();
    void _refresh();
    void _applyBottomInset();
    void _loadCurrentVersion();
    void _openThemePage();
    void _openLanguagePage();
    void _openVersionPage();
    void _openFeedbackPage();
    void _openPrivacyPage();

    QString m_currentVersion;
    QString m_updateStatus;
    bool m_updateAvailable = false;
    quint64 m_checkGeneration = 0;
    bool m_shownOnce = false;

    QWidget *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_bottomSpace = nullptr;
    SettingsNavigationRow *m_theme = nullptr;
    SettingsNavigationRow *m_language = nullptr;
    SettingsSwitchRow *m_splitScreen = nullptr;
    SettingsSwitchRow *m_gradual = nullptr;
    SettingsNavigationRow *m_version = nullptr;
    SettingsNavigationRow *m_manual = nullptr;
    SettingsNavigationRow *m_feedback = nullptr;
    SettingsNavigationRow *m_privacy = nullptr;

    QPointer<ThemeProvider> m_themeProvider;
    QPointer<LocaleProvider> m_localeProvider;
    QPointer<VolumeSliderSettingsProvider> m_slider;
    QPointer<DeviceSettingsProvider> m_deviceSettings;
    QPointer<LifecycleSource> m_lifecycle;
};
