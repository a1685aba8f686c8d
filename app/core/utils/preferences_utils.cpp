#include "core/utils/preferences_utils.h"

#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/json_utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>
#include <QtCore/QWaitCondition>

#include <nlohmann/json.hpp>

#include <utility>

using nlohmann::ordered_json;
namespace K = PreferenceKeys;

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

QString outcome(bool ok) { return ok ? QStringLiteral("成功") : QStringLiteral("失败"); }

void debugLine(const QString &text) { qDebug().noquote() << text; }

QString localIsoNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// Device records are written with their documented members first, in the documented order.
ordered_json recordToJson(const QVariantMap &record)
{
    static const char *const order[] = {"name", "address", "port", "lastConnectedTime", "model", "sn"};
    ordered_json out = ordered_json::object();
    for (const char *member : order) {
        const auto it = record.constFind(QString::fromLatin1(member));
        if (it != record.cend())
            out[member] = variantToJson(*it);
    }
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const std::string name = it.key().toStdString();
        if (!out.contains(name))
            out[name] = variantToJson(it.value());
    }
    return out;
}

QString listToJsonText(const QList<QVariantMap> &records)
{
    ordered_json array = ordered_json::array();
    for (const QVariantMap &record : records)
        array.push_back(recordToJson(record));
    return QString::fromStdString(array.dump());
}

QString textOf(const QVariantMap &record, const char *member)
{
    return record.value(QString::fromLatin1(member)).toString();
}

// One change of a key: its new value, or none when it is removed.
struct KeyChange {
    QString key;
    std::optional<QVariant> value;
};

// Applies changes to an INI file and syncs it (written through a temporary file, flushed to
// disk, renamed into place); false when the file did not take them.
bool applyToFile(const QString &path, const QList<KeyChange> &changes)
{
    QSettings file(path, QSettings::IniFormat);
    for (const KeyChange &change : changes) {
        if (change.value)
            file.setValue(change.key, *change.value);
        else
            file.remove(change.key);
    }
    file.sync();
    return file.status() == QSettings::NoError;
}

// The thread that writes preference files. Each file's changes are applied in the order they
// were made; changes made while a write runs go into the next one. Changes a file did not take
// stay, and go with the next write of that file.
class PreferenceFileWriter {
public:
    static PreferenceFileWriter &instance()
    {
        static PreferenceFileWriter *writer = [] {
            auto *created = new PreferenceFileWriter;
            // What is still to be written reaches the disk before the app ends.
            if (QCoreApplication::instance())
                qAddPostRoutine([] { PreferenceFileWriter::instance().waitForAll(); });
            return created;
        }();
        return *writer;
    }

    void add(const QString &path, KeyChange change)
    {
        QMutexLocker lock(&m_mutex);
        m_pending[path].append(std::move(change));
        if (m_busy.contains(path))
            return;
        m_busy.insert(path);
        m_pool.start([this, path] { drain(path); });
    }

    // Waits until the file's changes were written; false when its last write failed.
    bool waitFor(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        while (m_busy.contains(path))
            m_idle.wait(&m_mutex);
        return !m_failed.contains(path);
    }

    void waitForAll()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_busy.isEmpty())
            m_idle.wait(&m_mutex);
    }

private:
    PreferenceFileWriter()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setObjectName(QStringLiteral("PreferenceFileWriter"));
    }

    void drain(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        for (;;) {
            QList<KeyChange> changes = m_pending.take(path);
            if (changes.isEmpty())
                break;
            lock.unlock();
            const bool written = applyToFile(path, changes);
            lock.relock();
            if (written) {
                m_failed.remove(path);
                continue;
            }
            m_failed.insert(path);
            changes.append(m_pending.take(path));
            m_pending.insert(path, changes);
            qWarning().noquote() << QStringLiteral("PreferencesUtils: the preferences file could not be written");
            break;
        }
        m_busy.remove(path);
        m_idle.wakeAll();
    }

    QMutex m_mutex;
    QWaitCondition m_idle;
    QHash<QString, QList<KeyChange>> m_pending;
    QSet<QString> m_busy;
    QSet<QString> m_failed;
    QThreadPool m_pool;
};

// Whether the file can take a write: an existing file that is writable, or a folder in which it
// can be made.
bool canWriteFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists())
        return file.isFile() && file.isWritable();
    const QFileInfo folder(file.absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace

std::optional<QString> normalizeDeviceIdentifier(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QStringList placeholders = {QStringLiteral("sn"), QStringLiteral("null"), QStringLiteral("none"),
        QStringLiteral("unknown"), QStringLiteral("undefined"), QStringLiteral("n/a"), QStringLiteral("na"),
        QStringLiteral("-"), QStringLiteral("未知")};
    if (placeholders.contains(trimmed.toLower()))
        return std::nullopt;
    QString compact = trimmed;
    compact.remove(u':');
    compact.remove(u'-');
    if (compact.size() == 12) {
        bool allHex = true;
        for (QChar c : compact) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) {
                allHex = false;
                break;
            }
        }
        if (allHex) {
            const QString upper = compact.toUpper();
            QStringList pairs;
            for (int n = 0; n < 12; n += 2)
                pairs << upper.mid(n, 2);
            return pairs.join(u':');
        }
    }
    return trimmed;
}

PreferencesUtils &PreferencesUtils::instance()
{
    static PreferencesUtils *prefs = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return new PreferencesUtils(QDir(base).filePath(QStringLiteral("preferences.ini")), &SecretStore::instance(), nullptr,
                                    FileWrites::behind);
    }();
    return *prefs;
}

PreferencesUtils::PreferencesUtils(QString iniPath, SecretStore *secrets, QObject *parent, FileWrites writes)
    : QObject(parent)
    , m_path(std::move(iniPath))
    , m_secrets(secrets ? secrets : &SecretStore::instance())
    , m_writes(writes)
{
}

PreferencesUtils::~PreferencesUtils() { waitForWrites(); }

void PreferencesUtils::waitForWrites() { PreferenceFileWriter::instance().waitFor(m_path); }

void PreferencesUtils::init()
{
    if (m_initialized)
        return;
    m_initialized = true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The file as the last change of any store left it.
    waitForWrites();
    QSettings file(m_path, QSettings::IniFormat);
    // A secret found in the file (written by hand or by an older build) moves to the secret store.
    bool moved = false;
    for (const QString &stored : file.allKeys()) {
        const QVariant value = file.value(stored);
        if (!_isSecret(stored)) {
            m_values.insert(stored, value);
            continue;
        }
        if (value.canConvert<QString>() && !m_secrets->value(stored))
            m_secrets->setValue(stored, value.toString());
        file.remove(stored);
        moved = true;
    }
    if (moved)
        file.sync();
    debugLine(QStringLiteral("PreferencesUtils: 初始化完成"));
}

bool PreferencesUtils::_isSecret(const QString &name) const
{
    const PreferenceKeySpec *spec = findPreferenceKey(name);
    return spec && spec->secret;
}

bool PreferencesUtils::_store(const QString &name, const QVariant &value)
{
    _ensureInitialized();
    if (_isSecret(name)) {
        m_secrets->setValue(name, value.toString());
        Q_EMIT changed(name);
        return true;
    }
    // An unchanged value costs no file write and no change signal.
    const auto kept = m_values.constFind(name);
    if (kept != m_values.cend() && *kept == value)
        return true;
    m_values.insert(name, value);
    const bool ok = _write(name, value);
    Q_EMIT changed(name);
    return ok;
}

bool PreferencesUtils::_write(const QString &name, const std::optional<QVariant> &value)
{
    PreferenceFileWriter &writer = PreferenceFileWriter::instance();
    if (m_writes == FileWrites::immediate) {
        writer.add(m_path, KeyChange{name, value});
        return writer.waitFor(m_path);
    }
    // Refused at once when the file cannot take it; the change stays in memory, as it would
    // after a failed write, and goes to the file with the next write that succeeds.
    const bool writable = canWriteFile(m_path);
    writer.add(m_path, KeyChange{name, value});
    return writable;
}

bool PreferencesUtils::_removeKey(const QString &name)
{
    _ensureInitialized();
    if (_isSecret(name)) {
        m_secrets->remove(name);
        Q_EMIT changed(name);
        return true;
    }
    m_values.remove(name);
    const bool ok = _write(name, std::nullopt);
    Q_EMIT changed(name);
    return ok;
}

void PreferencesUtils::_logInvalid(const QString &name)
{
    debugLine(QStringLiteral("PreferencesUtils: 偏好值无效，使用默认值 ") + name);
}

QStringList PreferencesUtils::_readList(const QString &name)
{
    _ensureInitialized();
    const QVariant value = m_values.value(name);
    if (!value.isValid())
        return {};
    // The INI format reads a one-element list back as a plain text.
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant &element : value.toList()) {
            if (element.typeId() != QMetaType::QString) {
                _logInvalid(name);
                return {};
            }
            out << element.toString();
        }
        return out;
    }
    _logInvalid(name);
    return {};
}

// ---- typed access

std::optional<QString> PreferencesUtils::getString(const QString &name)
{
    _ensureInitialized();
    if (_isSecret(name))
        return m_secrets->value(name);
    const QVariant value = m_values.value(name);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString) {
        // A list or a serialised object where a text belongs.
        _logInvalid(name);
        return std::nullopt;
    }
    return value.toString();
}

QString PreferencesUtils::getString(const QString &name, const QString &fallback)
{
    return getString(name).value_or(fallback);
}

bool PreferencesUtils::setString(const QString &name, const QString &value) { return _store(name, value); }

QStringList PreferencesUtils::getStringList(const QString &name) { return _readList(name); }

bool PreferencesUtils::setStringList(const QString &name, const QStringList &value) { return _store(name, value); }

std::optional<bool> PreferencesUtils::getBool(const QString &name)
{
    const std::optional<QString> text = getString(name);
    if (!text)
        return std::nullopt;
    const QString lower = text->trimmed().toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("1"))
        return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("0"))
        return false;
    _logInvalid(name);
    return std::nullopt;
}

bool PreferencesUtils::getBool(const QString &name, bool fallback) { return getBool(name).value_or(fallback); }

bool PreferencesUtils::setBool(const QString &name, bool value)
{
    return _store(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<qint64> PreferencesUtils::getInt(const QString &name)
{
    const std::optional<QString> text = getString(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (!ok) {
        _logInvalid(name);
        return std::nullopt;
    }
    return value;
}

qint64 PreferencesUtils::getInt(const QString &name, qint64 fallback) { return getInt(name).value_or(fallback); }

bool PreferencesUtils::setInt(const QString &name, qint64 value) { return _store(name, QString::number(value)); }

bool PreferencesUtils::contains(const QString &name)
{
    _ensureInitialized();
    if (_isSecret(name))
        return m_secrets->value(name).has_value();
    return m_values.contains(name);
}

bool PreferencesUtils::remove(const QString &name) { return _removeKey(name); }

// ---- device records

QString PreferencesUtils::_readSn(const QVariantMap &record)
{
    const QVariant sn = record.value(QStringLiteral("sn"));
    if (sn.typeId() == QMetaType::QString && !sn.toString().isEmpty())
        return sn.toString();
    return QString();
}

bool PreferencesUtils::_isSameDeviceInfo(const QVariantMap &record, const QString &address, const QString &sn)
{
    const QString recordSn = _readSn(record);
    if (!sn.isEmpty() && !recordSn.isEmpty())
        return recordSn == sn;
    return textOf(record, "address") == address;
}

bool PreferencesUtils::saveLastConnectedDevice(const QString &name, const QString &address, int port,
    const QString &model, const QString &sn)
{
    QVariantMap record;
    record.insert(QStringLiteral("name"), name);
    record.insert(QStringLiteral("address"), address);
    record.insert(QStringLiteral("port"), port);
    record.insert(QStringLiteral("lastConnectedTime"), localIsoNow());
    if (!model.isEmpty())
        record.insert(QStringLiteral("model"), model);
    if (!sn.isEmpty())
        record.insert(QStringLiteral("sn"), sn);
    const bool ok = _store(key(K::lastConnectedDevice), QString::fromStdString(recordToJson(record).dump()));
    const QString modelPart = model.isEmpty() ? QString() : QStringLiteral(" - ") + model;
    debugLine(QStringLiteral("[DezarOdazeru] 保存最后连接设备: ") + name + QStringLiteral(" (") + address + u':'
        + QString::number(port) + modelPart + QStringLiteral(") ") + outcome(ok));
    _updateRecentDevices(record);
    return ok;
}

void PreferencesUtils::_updateRecentDevices(const QVariantMap &incoming)
{
    QList<QVariantMap> list = getRecentDevices();
    QVariantMap record = incoming;
    const QString address = textOf(record, "address");
    if (_readSn(record).isEmpty()) {
        for (const QVariantMap &saved : list) {
            if (textOf(saved, "address") == address && !_readSn(saved).isEmpty()) {
                record.insert(QStringLiteral("sn"), _readSn(saved));
                break;
            }
        }
    }
    const QString sn = _readSn(record);
    list.removeIf([&](const QVariantMap &saved) { return _isSameDeviceInfo(saved, address, sn); });
    list.prepend(record);
    saveRecentDevices(list);
}

std::optional<QVariantMap> PreferencesUtils::getLastConnectedDevice()
{
    const std::optional<QString> text = getString(key(K::lastConnectedDevice));
    if (!text || text->isEmpty()) {
        debugLine(QStringLiteral("[DezarOdazeru] 没有找到最后连接的设备记录"));
        return std::nullopt;
    }
    ordered_json parsed;
    QString error;
    if (!parseJson(*text, parsed, &error) || !parsed.is_object()) {
        if (error.isEmpty())
            error = QStringLiteral("not a JSON object");
        debugLine(QStringLiteral("[DezarOdazeru] 获取最后连接设备失败: ") + error);
        return std::nullopt;
    }
    const QVariantMap record = jsonToVariant(parsed).toMap();
    debugLine(QStringLiteral("[DezarOdazeru] 获取最后连接设备: ") + textOf(record, "name") + QStringLiteral(" (")
        + textOf(record, "address") + u':' + textOf(record, "port") + u')');
    return record;
}

bool PreferencesUtils::clearLastConnectedDevice()
{
    const bool ok = _removeKey(key(K::lastConnectedDevice));
    if (ok)
        debugLine(QStringLiteral("[DezarOdazeru] 已清除最后连接设备记录"));
    else
        debugLine(QStringLiteral("[DezarOdazeru] 清除最后连接设备记录失败: ") + QStringLiteral("store write failed"));
    return ok;
}

QList<QVariantMap> PreferencesUtils::getRecentDevices()
{
    const std::optional<QString> text = getString(key(K::recentDevices));
    if (!text || text->isEmpty()) {
        debugLine(QStringLiteral("[DezarOdazeru] 没有找到最近使用的设备记录"));
        return {};
    }
    ordered_json parsed;
    QString error;
    if (parseJson(*text, parsed, &error) && !parsed.is_array())
        error = QStringLiteral("not a JSON array");
    QList<QVariantMap> out;
    if (error.isEmpty()) {
        for (const auto &element : parsed) {
            if (!element.is_object()) {
                error = QStringLiteral("an element is not an object");
                break;
            }
            out << jsonToVariant(element).toMap();
        }
    }
    if (!error.isEmpty()) {
        debugLine(QStringLiteral("[DezarOdazeru] 获取最近使用设备列表失败: ") + error);
        return {};
    }
    debugLine(QStringLiteral("[DezarOdazeru] 获取最近使用设备列表: ") + QString::number(out.size()) + QStringLiteral("个设备"));
    return out;
}

bool PreferencesUtils::saveRecentDevices(const QList<QVariantMap> &devices)
{
    const bool ok = _store(key(K::recentDevices), listToJsonText(devices));
    debugLine(QStringLiteral("[DezarOdazeru] 保存最近使用设备列表(") + QString::number(devices.size()) + QStringLiteral("个): ")
        + outcome(ok));
    return ok;
}

bool PreferencesUtils::updateDeviceName(const QString &address, const QString &newName, const QString &sn)
{
    bool result = true;
    if (std::optional<QVariantMap> last = getLastConnectedDevice(); last && _isSameDeviceInfo(*last, address, sn)) {
        last->insert(QStringLiteral("name"), newName);
        const bool ok = _store(key(K::lastConnectedDevice), QString::fromStdString(recordToJson(*last).dump()));
        debugLine(QStringLiteral("[PreferencesUtils] 更新最后连接设备名称: ") + newName + u' ' + outcome(ok));
        result = ok;
    }
    QList<QVariantMap> recent = getRecentDevices();
    for (QVariantMap &record : recent) {
        if (!_isSameDeviceInfo(record, address, sn))
            continue;
        record.insert(QStringLiteral("name"), newName);
        const bool ok = _store(key(K::recentDevices), listToJsonText(recent));
        debugLine(QStringLiteral("[PreferencesUtils] 更新最近使用设备列表中的设备名称: ") + newName + u' ' + outcome(ok));
        result = result && ok;
        break;
    }
    return result;
}

bool PreferencesUtils::saveDeviceSn(const QString &sn)
{
    const std::optional<QString> normalized = normalizeDeviceIdentifier(sn);
    if (!normalized) {
        debugLine(QStringLiteral("PreferencesUtils: 忽略无效设备SN码"));
        return false;
    }
    const bool ok = _store(key(K::deviceSn), *normalized);
    debugLine(QStringLiteral("PreferencesUtils: 保存设备SN码 ") + *normalized + u' ' + outcome(ok));
    return ok;
}

std::optional<QString> PreferencesUtils::getDeviceSn()
{
    const std::optional<QString> stored = getString(key(K::deviceSn));
    const std::optional<QString> normalized = stored ? normalizeDeviceIdentifier(*stored) : std::nullopt;
    if (stored && !normalized) {
        _removeKey(key(K::deviceSn));
        debugLine(QStringLiteral("PreferencesUtils: 已清理无效设备SN码"));
    } else if (stored && *normalized != *stored) {
        // Older builds stored the SN as the device sent it; migrate on first read.
        _store(key(K::deviceSn), *normalized);
    }
    debugLine(QStringLiteral("PreferencesUtils: 获取设备SN码 ") + normalized.value_or(QStringLiteral("null")));
    return normalized;
}

bool PreferencesUtils::addDeviceConnectionHistory(const QString &entry)
{
    QStringList history = _readList(key(K::deviceConnectionHistory));
    history.removeOne(entry);
    history.prepend(entry);
    if (history.size() > kMaxConnectionHistory)
        history.removeLast();
    const bool ok = _store(key(K::deviceConnectionHistory), history);
    debugLine(QStringLiteral("PreferencesUtils: 添加设备连接历史 ") + entry + u' ' + outcome(ok));
    return ok;
}

bool PreferencesUtils::savePlayType(const QString &type)
{
    const bool ok = _store(key(K::playType), type);
    debugLine(QStringLiteral("PreferencesUtils: 保存播放类型 ") + type + u' ' + outcome(ok));
    return ok;
}

QString PreferencesUtils::getPlayType()
{
    const QString type = getString(key(K::playType), QStringLiteral("default"));
    debugLine(QStringLiteral("PreferencesUtils: 获取播放类型 ") + type);
    return type;
}

bool PreferencesUtils::saveHomeQuickAppsSelection(const QStringList &items)
{
    const bool ok = _store(key(K::homeQuickAppsSelected), items);
    debugLine(QStringLiteral("PreferencesUtils: 保存首页快捷应用 ") + QString::number(items.size()) + QStringLiteral(" 项 ")
        + outcome(ok));
    return ok;
}

QStringList PreferencesUtils::getHomeQuickAppsSelection()
{
    const QStringList items = _readList(key(K::homeQuickAppsSelected));
    debugLine(QStringLiteral("PreferencesUtils: 获取首页快捷应用 ") + QString::number(items.size()) + QStringLiteral(" 项"));
    return items;
}

bool PreferencesUtils::saveHomeShortcutsConfig(const QStringList &items) { return _store(key(K::homeShortcutsConfig), items); }

QStringList PreferencesUtils::getHomeShortcutsConfig() { return _readList(key(K::homeShortcutsConfig)); }

bool PreferencesUtils::saveHomeSectionsConfig(const QStringList &items) { return _store(key(K::homeSectionsConfig), items); }

QStringList PreferencesUtils::getHomeSectionsConfig() { return _readList(key(K::homeSectionsConfig)); }

bool PreferencesUtils::saveNetEaseSearchHistory(const QStringList &keywords)
{
    QStringList kept;
    for (const QString &keyword : keywords) {
        const QString trimmed = keyword.trimmed();
        if (trimmed.isEmpty() || kept.contains(trimmed))
            continue;
        kept << trimmed;
        if (kept.size() >= kMaxNetEaseKeywords)
            break;
    }
    const bool ok = _store(key(K::neteaseSearchRecentKeywords), kept);
    debugLine(QStringLiteral("PreferencesUtils: 保存网易云搜索历史 ") + QString::number(kept.size()) + QStringLiteral(" 条 ")
        + outcome(ok));
    return ok;
}

QStringList PreferencesUtils::getNetEaseSearchHistory()
{
    QStringList out;
    for (const QString &keyword : _readList(key(K::neteaseSearchRecentKeywords))) {
        const QString trimmed = keyword.trimmed();
        if (trimmed.isEmpty())
            continue;
        out << trimmed;
        if (out.size() >= kMaxNetEaseKeywords)
            break;
    }
    debugLine(QStringLiteral("PreferencesUtils: 获取网易云搜索历史 ") + QString::number(out.size()) + QStringLiteral(" 条"));
    return out;
}

bool PreferencesUtils::clearNetEaseSearchHistory()
{
    const bool ok = _removeKey(key(K::neteaseSearchRecentKeywords));
    debugLine(QStringLiteral("PreferencesUtils: 清空网易云搜索历史 ") + outcome(ok));
    return ok;
}
