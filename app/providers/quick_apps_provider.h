#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

class StreamingAppsClient;

// The group of the device's app list a quick app comes from; the name is its stored wire name.
enum class QuickAppCategory { streaming, apps, cloud };

QString quickAppCategoryWireName(QuickAppCategory category);
std::optional<QuickAppCategory> quickAppCategoryFromWireName(const QString &name);

// One app the home row can show. Two options are the same quick app when their ids are equal.
class QuickAppOption {
public:
    QuickAppOption(QuickAppCategory category, const QString &appName);

    QuickAppCategory category() const { return m_category; }
    const QString &appName() const { return m_appName; }
    // "<category wire name>:<canonical name>", for example "streaming:kugou_hifi".
    const QString &id() const { return m_id; }
    const QString &canonicalName() const { return m_canonicalName; }

    // {"category":"apps","appName":"Tidal"}: compact, members in this order, non-ASCII unescaped.
    QString toStorageValue() const;
    static std::optional<QuickAppOption> fromStorageValue(const QString &text);

    QString displayName(const QString &languageCode) const;
    QString homeIconAsset() const;
    // The key under which the streaming-app tables know this app.
    QString mapperAppName() const;

    bool operator==(const QuickAppOption &other) const
    {
        return m_category == other.m_category && m_appName == other.m_appName;
    }

    static QString _canonicalAppName(const QString &name);

private:
    QuickAppCategory m_category;
    QString m_appName;
    QString m_canonicalName;
    QString m_id;
};

// The apps the current device has installed, in three categories, and the user's selection for
// the home row. The selection is one list for the whole app, stored under
// "home_quick_apps_selected_v1"; apps the current device lacks stay selected but are not shown.
class QuickAppsProvider : public QObject {
    Q_OBJECT
public:
    // The device's list as a JSON object, or none on any failure.
    using AppListSource = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>()>;
    using SelectionReader = std::function<QStringList()>;
    using SelectionWriter = std::function<bool(const QStringList &)>;

    // Bound to the process-wide API client and preferences.
    explicit QuickAppsProvider(StreamingAppsClient &apps, QObject *parent = nullptr);
    QuickAppsProvider(AppListSource source, SelectionReader reader, SelectionWriter writer, QObject *parent = nullptr);

    // Loads the stored selection on the first call; later calls find it loaded.
    QCoro::Task<> initialize();
    // "sn:…", "address:…" or none. Acts only on a changed key: clears the lists and refreshes them
    // for the new device. Runs on its own; isSwitchingDevice() tells when it has finished.
    void setActiveDevice(const std::optional<QString> &key);
    QCoro::Task<> switchActiveDevice(std::optional<QString> key);
    // Reloads the device's app list; a call while one runs returns at once.
    QCoro::Task<> refreshInstalledApps();
    // Switching an app on puts it last in the row; off removes it.
    QCoro::Task<> setSelected(QuickAppOption option, bool selected);
    bool isSelected(const QuickAppOption &option) const;

    QList<QuickAppOption> streamingApps() const { return m_streaming; }
    QList<QuickAppOption> apps() const { return m_apps; }
    QList<QuickAppOption> cloudApps() const { return m_cloud; }
    QList<QuickAppOption> selectedApps() const { return m_selected; }
    // The selected apps the device has installed now, in row order.
    QList<QuickAppOption> visibleSelectedApps() const;

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool isInitialized() const { return m_initialized; }
    const std::optional<QString> &activeDeviceKey() const { return m_activeDeviceKey; }
    // True while a device switch started by setActiveDevice still runs.
    bool isSwitchingDevice() const { return m_pendingSwitches > 0; }

    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    void _loadSelectedApps();
    void _persistSelectedApps();
    void _reconcileSelection();

    AppListSource m_source;
    SelectionReader m_reader;
    SelectionWriter m_writer;
    bool m_initialized = false;
    bool m_disposed = false;
    QList<QuickAppOption> m_streaming;
    QList<QuickAppOption> m_apps;
    QList<QuickAppOption> m_cloud;
    QList<QuickAppOption> m_selected;
    std::optional<QString> m_activeDeviceKey;
    int m_generation = 0;
    int m_pendingSwitches = 0;
    bool m_isLoading = false;
    std::optional<QString> m_lastError;
};
