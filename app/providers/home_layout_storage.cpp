/*
 * Holds the JSON form of one layout entry and the load and save steps that layout lists share.
 * HomeLayoutProvider passes string lists between the injected callbacks and the virtual hooks of
 * the derived list, which does the parsing.
 */
#include "providers/home_layout_storage.h"

#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"

#include <nlohmann/json.hpp>

namespace HomeLayoutStorage {

QString write(const QString &idName, bool visible)
{
    // ordered_json keeps insertion order, so swapping the two assignments would change the stored
    // text.
    nlohmann::ordered_json entry;
    entry["id"] = idName.toStdString();
    entry["visible"] = visible;
    return QString::fromStdString(entry.dump());
}

std::optional<std::pair<QString, bool>> read(const QString &text)
{
    const nlohmann::ordered_json entry = parseJsonOrDiscarded(text.toStdString());
    if (entry.is_discarded() || !entry.is_object())
        return std::nullopt;
    const auto id = entry.find("id");
    if (id == entry.end())
        return std::nullopt;
    const auto visible = entry.find("visible");
    if (visible == entry.end() || !visible->is_boolean())
        return std::nullopt;
    // An id of 5 becomes "5" through dump(). A string must not take that path, as dump() would
    // leave its quotes on and no name would match.
    const QString name = id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(id->dump());
    return std::make_pair(name, visible->get<bool>());
}

} // namespace HomeLayoutStorage

HomeLayoutProvider::HomeLayoutProvider(QString tag, LoadConfig load, SaveConfig save, QObject *parent)
    : QObject(parent)
    , m_tag(std::move(tag))
    , m_loadConfig(std::move(load))
    , m_saveConfig(std::move(save))
{
}

QCoro::Task<> HomeLayoutProvider::initialize()
{
    // The store is read on the first call only; later calls find it done.
    if (!m_loadStarted) {
        // Set before _load(), whose signal may lead a slot to call initialize() again.
        m_loadStarted = true;
        _load();
    }
    co_return;
}

void HomeLayoutProvider::_load()
{
    try {
        _apply(m_loadConfig ? m_loadConfig() : QStringList());
    } catch (const std::exception &error) {
        LogUtils::e(m_tag + QStringLiteral(" Failed to load config: ") + errorText(error));
        _applyDefaults();
    }
    // Also set after a failed read, so isInitialized() means the attempt is over.
    m_loaded = true;
    Q_EMIT changed();
}

void HomeLayoutProvider::_persist()
{
    const QStringList values = _storedValues();
    try {
        // Throwing here sends a missing callback and a refused write to the same log line as a
        // real exception; the list in memory keeps its change.
        if (!m_saveConfig || !m_saveConfig(values))
            throw std::runtime_error("the preferences store refused the write");
    } catch (const std::exception &error) {
        LogUtils::e(m_tag + QStringLiteral(" Failed to save config: ") + errorText(error));
    }
}
