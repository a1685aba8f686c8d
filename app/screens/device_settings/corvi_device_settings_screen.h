#pragma once

#include "data/models/device_settings_groups.h"
#include "data/models/service_info.h"
#include "kit/navigation/route.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <optional>

class DeviceSettingsProvider;
class QScrollArea;
class _Header;
class _SettingsSwitchRow;
class _SettingsValueRow;

// The settings page of a connected network player: seven cards of value and switch rows that
// show the provider's cached settings and send every change through it. The rows are made once
// and updated in place on each notification.
class CorviDeviceSettingsScreen : public QWidget {
    Q_OBJECT
public:
    // The pages the rows push.
    enum class SubPage { screensaver, ambientLight, network, about };

    // Where the page reaches screens that others own, and its clock; tests replace them.
    struct Hooks {
        std::function<void(QWidget *context)> openAudioIoSettings;
        std::function<void(QWidget *context)> openSoundOptimization;
        std::function<QWidget *(SubPage page, const QString &title)> buildSubPage;
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
        std::function<QDate()> today;
        std::function<QTime()> now;
    };
    static Hooks &hooks();
    static void resetHooks();

    CorviDeviceSettingsScreen(ServiceInfo device, std::function<void()> onBack, QString pageKey, QWidget *parent = nullptr);

    static constexpr const char *kRouteName = "/corvi_device_settings";
    // Pushes the page for a player, keyed by address:port:SN; onClosed runs once it has closed.
    static RouteFuture open(QWidget *context, const ServiceInfo &device, std::function<void()> onClosed = {});
    // Makes the Device tab open this page for a player.
    static void registerInDeviceTab();
    static QString pageKeyFor(const ServiceInfo &device);

    const QString &pageKey() const { return m_pageKey; }
    QString title() const;
    _SettingsValueRow *valueRow(const QString &name) const;
    _SettingsSwitchRow *switchRow(const QString &name) const;
    // How many row widgets the page holds (they never change after construction).
    int rowWidgetCount() const;

    // Formatters of the rows.
    static QString _formatMaxVolume(const std::optional<QString> &text);
    static QString _formatMaxVolume(const std::optional<QString> &text, bool rawScale);
    static QString _formatSampleRate(const std::optional<QString> &text);
    static QString _displayOtgMode(const std::optional<QString> &text);
    static QStringList _digitalFilterModes(const QWidget *context);
    static QString _currentDigitalFilterText(const QWidget *context, const std::optional<QString> &numFilter);
    static QString _vuMeterAlgorithmLabel(const QWidget *context, const std::optional<QString> &text);
    static QString _standbyTimeText(const QWidget *context, std::optional<qint64> milliseconds);
    static QStringList _standbyLabels(const QWidget *context);
    static qint64 _standbyMilliseconds(const QWidget *context, const QString &label);
    static QString _screensaverStyleText(const QWidget *context, std::optional<qint64> style);
    static QString _ambientLightSummary(const QWidget *context, const DeviceDisplaySettings &display);
    static bool _showsAmbientRow(const std::optional<DeviceDisplaySettings> &display);
    static QStringList _availableSampleRates(const std::optional<QString> &maxFixSampling);
    static std::optional<QDate> _parseDeviceDate(const std::optional<QString> &text);
    static std::optional<QTime> _parseDeviceTime(const std::optional<QString> &text);
    QDate _currentDeviceDate() const;
    QTime _currentDeviceTime() const;

    // The choosers.
    using Labeler = std::function<std::optional<QString>(const QString &option)>;
    RouteFuture _showOptionSheet(std::function<void(int index, const QString &option)> onChoice, const QStringList &options,
                                 const std::optional<QString> &current, const QString &title, Labeler labelBuilder = {});
    void _showOtgModeSelector();
    void _showLanguageSelector();
    void _showHdmiResolutionSelector();
    void _showStandbyTimeSelector();
    void _showVuMeterAlgorithmSelector();
    void _showDigitalFilterSelector();
    QCoro::Task<> _showSampleRateSelector();
    void _showBrightnessSheet();
    void _showMaxVolumeSheet();
    void _showPlaylistCountSheet();
    QCoro::Task<> _showDatePicker();
    QCoro::Task<> _showTimePicker();
    void _showTimezoneSelector();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildCards();
    void refreshRows();
    void pushSubPage(SubPage page, const QString &title, bool refreshOnReturn);
    bool isShown() const;
    QCoro::Task<> sleep(std::chrono::milliseconds duration);

    DeviceSettingsProvider *m_provider = nullptr;
    ServiceInfo m_device;
    std::function<void()> m_onBack;
    QString m_pageKey;
    bool m_started = false;
    QWidget *m_column = nullptr;
    _Header *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QHash<QString, _SettingsValueRow *> m_values;
    QHash<QString, _SettingsSwitchRow *> m_switches;
};
