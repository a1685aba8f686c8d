#include "providers/quick_apps_provider.h"

#include "core/utils/json_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/streaming_app_mapper.h"
#include "core/utils/task_utils.h"
#include "data/models/kugou_entry_app_policy.h"
#include "data/models/streaming_app_availability.h"
#include "data/models/streaming_apps_response.h"
#include "data/services/streaming_apps_client.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <nlohmann/json.hpp>

#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

// The text form of a stored member; none when it is absent or null.
std::optional<QString> memberText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QList<QuickAppOption> firstOfEachId(const QList<QuickAppOption> &options)
{
    QList<QuickAppOption> out;
    QSet<QString> seen;
    for (const QuickAppOption &option : options) {
        if (seen.contains(option.id()))
            continue;
        seen.insert(option.id());
        out.append(option);
    }
    return out;
}

// One group of the device's list: installed entries with a name, in the device's order, the
// first of each id.
QList<QuickAppOption> visibleOptions(QuickAppCategory category, const QList<StreamingApp> &entries)
{
    QList<QuickAppOption> out;
    for (const StreamingApp &entry : entries) {
        const QString name = entry.appName.trimmed();
        if (name.isEmpty() || entry.install != QLatin1String("true"))
            continue;
        out.append(QuickAppOption(category, name));
    }
    return firstOfEachId(out);
}

// Early builds stored every streaming app under "streaming"; those move to the apps category.
bool _isLegacyAppsSelection(const QuickAppOption &option)
{
    if (option.category() != QuickAppCategory::streaming)
        return false;
    const QString &name = option.canonicalName();
    return name != QLatin1String("applemusic") && name != QStringLiteral("网易云音乐") && name != QLatin1String("kugou_hifi");
}

// Among the maker's own music apps, a name that counts as the KUGOU HiFi entry (the player may
// list it as "酷狗音乐") is the KUGOU HiFi player, whose tile opens the service's page; elsewhere
// the name's canonical form decides.
QString canonicalNameIn(QuickAppCategory category, const QString &name)
{
    if (category == QuickAppCategory::streaming && KugouEntryAppPolicy::isKugouHifi(name))
        return QStringLiteral("kugou_hifi");
    return QuickAppOption::_canonicalAppName(name);
}

QStringList idsOf(const QList<QuickAppOption> &options)
{
    QStringList ids;
    for (const QuickAppOption &option : options)
        ids.append(option.id());
    return ids;
}

} // namespace

QString quickAppCategoryWireName(QuickAppCategory category)
{
    switch (category) {
    case QuickAppCategory::streaming:
        return QStringLiteral("streaming");
    case QuickAppCategory::apps:
        return QStringLiteral("apps");
    case QuickAppCategory::cloud:
        return QStringLiteral("cloud");
    }
    return QString();
}

std::optional<QuickAppCategory> quickAppCategoryFromWireName(const QString &name)
{
    for (QuickAppCategory c : {QuickAppCategory::streaming, QuickAppCategory::apps, QuickAppCategory::cloud})
        if (name == quickAppCategoryWireName(c))
            return c;
    return std::nullopt;
}

QuickAppOption::QuickAppOption(QuickAppCategory category, const QString &appName)
    : m_category(category)
    , m_appName(appName.trimmed())
    , m_canonicalName(canonicalNameIn(category, appName))
    , m_id(quickAppCategoryWireName(category) + u':' + m_canonicalName)
{
}

QString QuickAppOption::_canonicalAppName(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[\\s_\\-]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString result = name.trimmed().toLower();
    result.remove(separators);
    if ((result.contains(QLatin1String("kugou")) || result.contains(QStringLiteral("酷狗")))
        && result.contains(QLatin1String("hifi")))
        return QStringLiteral("kugou_hifi");
    return result;
}

QString QuickAppOption::mapperAppName() const
{
    if (m_canonicalName == QLatin1String("applemusic"))
        return QStringLiteral("Apple Music");
    if (m_canonicalName == QLatin1String("kugou_hifi"))
        return QStringLiteral("酷狗HIFI");
    if (m_canonicalName == QLatin1String("tidal"))
        return QStringLiteral("Tidal");
    if (m_canonicalName == QLatin1String("qdock"))
        return QStringLiteral("Q-dock");
    if (m_canonicalName == QStringLiteral("qq音乐hd"))
        return QStringLiteral("QQ音乐HD");
    return m_appName;
}

QString QuickAppOption::toStorageValue() const
{
    Json object = Json::object();
    object["category"] = quickAppCategoryWireName(m_category).toStdString();
    object["appName"] = m_appName.toStdString();
    return QString::fromStdString(object.dump());
}

std::optional<QuickAppOption> QuickAppOption::fromStorageValue(const QString &text)
{
    const Json decoded = parseJsonOrDiscarded(text.toStdString());
    if (decoded.is_discarded() || !decoded.is_object())
        return std::nullopt;
    const QString appName = memberText(decoded, "appName").value_or(QString()).trimmed();
    if (appName.isEmpty())
        return std::nullopt;
    const std::optional<QString> wire = memberText(decoded, "category");
    const std::optional<QuickAppCategory> category = wire ? quickAppCategoryFromWireName(*wire) : std::nullopt;
    if (!category)
        return std::nullopt;
    return QuickAppOption(*category, appName);
}

QString QuickAppOption::displayName(const QString &languageCode) const
{
    if (m_canonicalName == QLatin1String("kugou_hifi"))
        return QStringLiteral("KUGOU HIFI");
    if (m_canonicalName == QLatin1String("tidal"))
        return QStringLiteral("TIDAL");
    if (m_canonicalName == QLatin1String("qdock"))
        return QStringLiteral("Q-Dock");
    if (m_canonicalName == QStringLiteral("qq音乐hd"))
        return languageCode.startsWith(QLatin1String("zh")) ? QStringLiteral("QQ音乐") : QStringLiteral("QQ Music");
    if (m_category == QuickAppCategory::cloud)
        return StreamingAppMapper::getNetfileAppDisplayName(mapperAppName(), languageCode);
    return StreamingAppMapper::getStreamAppDisplayName(mapperAppName(), languageCode);
}

QString QuickAppOption::homeIconAsset() const
{
    if (m_category == QuickAppCategory::cloud)
        return StreamingAppMapper::getNetfileAppIcon(mapperAppName());
    if (m_category == QuickAppCategory::streaming && m_canonicalName == QLatin1String("applemusic"))
        return QStringLiteral("assets/images/icon_apple_discover_logo.png");
    return StreamingAppMapper::getStreamAppIcon(mapperAppName());
}

QuickAppsProvider::QuickAppsProvider(StreamingAppsClient &apps, QObject *parent)
    : QuickAppsProvider([&apps]() { return apps.getStreamingApps(); },
                        []() { return PreferencesUtils::instance().getHomeQuickAppsSelection(); },
                        [](const QStringList &items) { return PreferencesUtils::instance().saveHomeQuickAppsSelection(items); },
                        parent)
{
}

QuickAppsProvider::QuickAppsProvider(AppListSource source, SelectionReader reader, SelectionWriter writer, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_reader(std::move(reader))
    , m_writer(std::move(writer))
{
}

QCoro::Task<> QuickAppsProvider::initialize()
{
    // The stored selection is read synchronously, so the first call has finished it for every later one.
    if (!m_initialized) {
        m_initialized = true;
        _loadSelectedApps();
    }
    co_return;
}

void QuickAppsProvider::_loadSelectedApps()
{
    QList<QuickAppOption> parsed;
    for (const QString &text : m_reader())
        if (std::optional<QuickAppOption> option = QuickAppOption::fromStorageValue(text))
            parsed.append(*option);
    m_selected = firstOfEachId(parsed);
    Q_EMIT changed();
}

void QuickAppsProvider::_persistSelectedApps()
{
    QStringList values;
    for (const QuickAppOption &option : m_selected)
        values.append(option.toStorageValue());
    // A failed write leaves the selection in memory as it is.
    (void)m_writer(values);
}

void QuickAppsProvider::setActiveDevice(const std::optional<QString> &key)
{
    ++m_pendingSwitches;
    QPointer<QuickAppsProvider> self(this);
    runDetached(
        [](QPointer<QuickAppsProvider> provider, std::optional<QString> next) -> QCoro::Task<> {
            if (!provider)
                co_return;
            co_await provider->switchActiveDevice(next);
            if (provider)
                --provider->m_pendingSwitches;
        }(self, key),
        QStringLiteral("QuickAppsProvider setActiveDevice"));
}

QCoro::Task<> QuickAppsProvider::switchActiveDevice(std::optional<QString> key)
{
    co_await initialize();
    std::optional<QString> next;
    if (key && !key->trimmed().isEmpty())
        next = key->trimmed();
    if (next == m_activeDeviceKey)
        co_return;
    m_activeDeviceKey = next;
    ++m_generation;
    m_streaming.clear();
    m_apps.clear();
    m_cloud.clear();
    m_lastError.reset();
    m_isLoading = false;
    Q_EMIT changed();
    if (next)
        co_await refreshInstalledApps();
}

QCoro::Task<> QuickAppsProvider::refreshInstalledApps()
{
    co_await initialize();
    if (m_isLoading)
        co_return;
    const int g = ++m_generation;
    m_isLoading = true;
    m_lastError.reset();
    Q_EMIT changed();

    QPointer<QuickAppsProvider> self(this);
    std::optional<QString> failure;
    std::optional<Json> reply;
    try {
        QCoro::Task<std::optional<Json>> request = m_source();
        reply = co_await std::move(request);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!failure) {
        try {
            if (!reply || reply->is_null())
                throw std::runtime_error("Streaming apps response is empty");
            if (m_generation != g)
                co_return;
            const StreamingAppsResponse response = StreamingAppsResponse::fromJson(*reply);
            QList<StreamingApp> netfile;
            for (const StreamingApp &entry : response.netfileApp)
                netfile.append(StreamingAppAvailability::normalizeNetfileApp(entry));
            QList<QuickAppOption> streaming = visibleOptions(QuickAppCategory::streaming, response.vlmMusicApp);
            QList<QuickAppOption> apps = visibleOptions(QuickAppCategory::apps, response.streamApp);
            QList<QuickAppOption> cloud = visibleOptions(QuickAppCategory::cloud, netfile);
            m_streaming = std::move(streaming);
            m_apps = std::move(apps);
            m_cloud = std::move(cloud);
            _reconcileSelection();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (m_generation != g)
        co_return;
    if (failure)
        m_lastError = failure;
    m_isLoading = false;
    Q_EMIT changed();
}

void QuickAppsProvider::_reconcileSelection()
{
    QHash<QString, QuickAppOption> installedById;
    QHash<QString, QuickAppOption> appsByCanonical;
    for (const QList<QuickAppOption> *list : {&m_streaming, &m_apps, &m_cloud})
        for (const QuickAppOption &option : *list)
            if (!installedById.contains(option.id()))
                installedById.insert(option.id(), option);
    for (const QuickAppOption &option : m_apps)
        if (!appsByCanonical.contains(option.canonicalName()))
            appsByCanonical.insert(option.canonicalName(), option);

    QList<QuickAppOption> resolved;
    for (const QuickAppOption &entry : m_selected) {
        if (const auto it = installedById.constFind(entry.id()); it != installedById.constEnd()) {
            resolved.append(*it);
            continue;
        }
        if (_isLegacyAppsSelection(entry)) {
            if (const auto it = appsByCanonical.constFind(entry.canonicalName()); it != appsByCanonical.constEnd()) {
                resolved.append(*it);
                continue;
            }
        }
        // A selected app the device does not list now stays selected.
        resolved.append(entry);
    }
    resolved = firstOfEachId(resolved);
    const bool changedSelection = resolved.size() != m_selected.size() || idsOf(resolved) != idsOf(m_selected);
    m_selected = std::move(resolved);
    if (changedSelection)
        _persistSelectedApps();
}

QList<QuickAppOption> QuickAppsProvider::visibleSelectedApps() const
{
    QHash<QString, QuickAppOption> installedById;
    for (const QList<QuickAppOption> *list : {&m_streaming, &m_apps, &m_cloud})
        for (const QuickAppOption &option : *list)
            if (!installedById.contains(option.id()))
                installedById.insert(option.id(), option);
    QList<QuickAppOption> visible;
    for (const QuickAppOption &entry : m_selected)
        if (const auto it = installedById.constFind(entry.id()); it != installedById.constEnd())
            visible.append(*it);
    return visible;
}

bool QuickAppsProvider::isSelected(const QuickAppOption &option) const
{
    for (const QuickAppOption &entry : m_selected)
        if (entry.id() == option.id())
            return true;
    return false;
}

QCoro::Task<> QuickAppsProvider::setSelected(QuickAppOption option, bool selected)
{
    QList<QuickAppOption> next;
    for (const QuickAppOption &entry : m_selected)
        if (entry.id() != option.id())
            next.append(entry);
    if (selected)
        next.append(option);
    m_selected = std::move(next);
    Q_EMIT changed();
    _persistSelectedApps();
    co_return;
}
