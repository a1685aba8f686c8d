#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

class SecretStore;

// Whether a text is a usable device serial number, in one form: trimmed, placeholders
// ("unknown", "n/a", "未知", …) refused, MAC-like values as upper-case colon pairs.
std::optional<QString> normalizeDeviceIdentifier(const QString &text);

// The facade over the app's preferences: one INI file in the application-support folder.
// Device history and the shell's lists have their own operations; every other key of the key
// table (core/constants/preference_keys.h) is read and written by its owner through the typed
// accessors. Secret keys of the table go to SecretStore and never reach the file.
// Unreadable stored values read as the key's default and are logged; nothing here throws.
// The values are read once into memory; the app's store (instance()) writes its file behind the
// UI thread, on a thread of its own, since a write ends with a flush to disk that a busy disk can
// hold for seconds. A change is refused at once (false) when the file cannot be written.
class PreferencesUtils : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnectionHistory = 20;
    static constexpr int kMaxNetEaseKeywords = 12;

    enum class FileWrites {
        immediate, // every change is on disk when its call returns
        behind,    // changes go to disk on the writer thread, in order
    };

    static PreferencesUtils &instance();
    // A store backed by the given INI file, for tests; secrets go to the given store. A store
    // opened on a file first waits for the changes other stores have still to write to it.
    explicit PreferencesUtils(QString iniPath, SecretStore *secrets = nullptr, QObject *parent = nullptr,
                              FileWrites writes = FileWrites::immediate);
    ~PreferencesUtils() override;

    // Blocks until every change handed to the writer thread for this store's file is on disk.
    void waitForWrites();

    // Opens the store once; every operation calls it first.
    void init();
    QString filePath() const { return m_path; }

    // Device records: {name, address, port, lastConnectedTime, model?, sn?}.
    bool saveLastConnectedDevice(const QString &name, const QString &address, int port,
        const QString &model = QString(), const QString &sn = QString());
    std::optional<QVariantMap> getLastConnectedDevice();
    bool clearLastConnectedDevice();
    QList<QVariantMap> getRecentDevices();
    bool saveRecentDevices(const QList<QVariantMap> &devices);
    bool updateDeviceName(const QString &address, const QString &newName, const QString &sn = QString());

    bool saveDeviceSn(const QString &sn);
    std::optional<QString> getDeviceSn();
    bool addDeviceConnectionHistory(const QString &entry);

    bool savePlayType(const QString &type);
    QString getPlayType();

    bool saveHomeQuickAppsSelection(const QStringList &items);
    QStringList getHomeQuickAppsSelection();
    bool saveHomeShortcutsConfig(const QStringList &items);
    QStringList getHomeShortcutsConfig();
    bool saveHomeSectionsConfig(const QStringList &items);
    QStringList getHomeSectionsConfig();

    bool saveNetEaseSearchHistory(const QStringList &keywords);
    QStringList getNetEaseSearchHistory();
    bool clearNetEaseSearchHistory();

    // Typed access for the other owners' keys. A missing or unreadable value gives the default.
    std::optional<QString> getString(const QString &key);
    QString getString(const QString &key, const QString &fallback);
    bool setString(const QString &key, const QString &value);
    QStringList getStringList(const QString &key);
    bool setStringList(const QString &key, const QStringList &value);
    std::optional<bool> getBool(const QString &key);
    bool getBool(const QString &key, bool fallback);
    bool setBool(const QString &key, bool value);
    std::optional<qint64> getInt(const QString &key);
    qint64 getInt(const QString &key, qint64 fallback);
    bool setInt(const QString &key, qint64 value);
    bool contains(const QString &key);
    bool remove(const QString &key);

Q_SIGNALS:
    // After a key was written or removed.
    void changed(const QString &key);

private:
    static bool _isSameDeviceInfo(const QVariantMap &record, const QString &address, const QString &sn);
    static QString _readSn(const QVariantMap &record);
    void _updateRecentDevices(const QVariantMap &record);
    void _ensureInitialized() { init(); }
    bool _isSecret(const QString &key) const;
    // Changes the value in memory and writes it to the file; the result is whether the file takes
    // the change (at once, or for a store that writes behind, whether the file can be written).
    bool _store(const QString &key, const QVariant &value);
    bool _removeKey(const QString &key);
    bool _write(const QString &key, const std::optional<QVariant> &value);
    QStringList _readList(const QString &key);
    void _logInvalid(const QString &key);

    QString m_path;
    SecretStore *m_secrets = nullptr;
    FileWrites m_writes = FileWrites::immediate;
    QVariantMap m_values;
    bool m_initialized = false;
};
