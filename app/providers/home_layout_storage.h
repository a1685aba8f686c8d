#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

// The stored form shared by the home layout entries: one compact JSON object per entry,
// first "id" (the value's name), then "visible" (a boolean).
namespace HomeLayoutStorage {

QString write(const QString &idName, bool visible);
// The id text (any JSON type turned into text) and the visibility; none for anything unreadable.
std::optional<std::pair<QString, bool>> read(const QString &text);

// The name an id is stored under in a table of ids and names; empty for an id the table lacks.
template <class Id, std::size_t N>
QString nameOf(const std::pair<Id, const char *> (&names)[N], Id id)
{
    for (const auto &[value, name] : names)
        if (value == id)
            return QString::fromLatin1(name);
    return {};
}

// The id and visibility of a stored entry whose id the table names; none for anything else.
template <class Id, std::size_t N>
std::optional<std::pair<Id, bool>> readEntry(const std::pair<Id, const char *> (&names)[N], const QString &text)
{
    const auto entry = read(text);
    if (entry)
        for (const auto &[value, name] : names)
            if (entry->first == QLatin1String(name))
                return std::make_pair(value, entry->second);
    return std::nullopt;
}

// Moves the entry at from so that it ends at to; false (and no change) when either position is
// outside the list or both are equal.
template <class T>
bool move(QList<T> &items, int from, int to)
{
    const int count = int(items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    T entry = items.takeAt(from);
    items.insert(to, entry);
    return true;
}

} // namespace HomeLayoutStorage

// The storage cycle of a home layout list: the store is read once per run and sanitised, and
// every change notifies before it is written back. A failed read or write is logged under the
// list's tag; a failed read leaves the defaults.
class HomeLayoutProvider : public QObject {
    Q_OBJECT
public:
    using LoadConfig = std::function<QStringList()>;
    using SaveConfig = std::function<bool(const QStringList &)>;

    QCoro::Task<> initialize();
    void dispose() { m_disposed = true; }
    bool isInitialized() const { return m_loaded; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

protected:
    HomeLayoutProvider(QString tag, LoadConfig load, SaveConfig save, QObject *parent);
    // The entries of what the store held (the defaults for nothing).
    virtual void _apply(const QStringList &stored) = 0;
    virtual void _applyDefaults() = 0;
    virtual QStringList _storedValues() const = 0;
    void _load();
    void _persist();

private:
    QString m_tag;
    LoadConfig m_loadConfig;
    SaveConfig m_saveConfig;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_disposed = false;
};

// A home layout list of Entry values (an id, a visibility and toStorageValue()), sanitised by
// Sanitize from the stored strings.
template <class Entry>
class HomeLayoutList : public HomeLayoutProvider {
public:
    QList<Entry> items() const { return m_items; }
    QList<Entry> visibleItems() const
    {
        QList<Entry> shown;
        for (const Entry &entry : m_items)
            if (entry.visible)
                shown.append(entry);
        return shown;
    }
    QCoro::Task<> reorder(int oldIndex, int newIndex)
    {
        QList<Entry> next = m_items;
        if (HomeLayoutStorage::move(next, oldIndex, newIndex))
            _commit(next);
        co_return;
    }

protected:
    using Sanitize = QList<Entry> (*)(const QStringList &);
    HomeLayoutList(QString tag, Sanitize sanitize, QList<Entry> defaults, LoadConfig load, SaveConfig save, QObject *parent)
        : HomeLayoutProvider(std::move(tag), std::move(load), std::move(save), parent)
        , m_items(defaults)
        , m_sanitize(sanitize)
        , m_defaults(std::move(defaults))
    {
    }
    // Sets entry i to the given visibility, notifies and writes.
    void _setEntryVisible(qsizetype i, bool visible)
    {
        QList<Entry> next = m_items;
        next[i] = next[i].copyWith(visible);
        _commit(next);
    }
    void _apply(const QStringList &stored) override { m_items = m_sanitize(stored); }
    void _applyDefaults() override { m_items = m_defaults; }
    QStringList _storedValues() const override
    {
        QStringList values;
        for (const Entry &entry : m_items)
            values.append(entry.toStorageValue());
        return values;
    }

    QList<Entry> m_items;

private:
    void _commit(const QList<Entry> &next)
    {
        m_items = next;
        Q_EMIT changed();
        _persist();
    }

    Sanitize m_sanitize;
    QList<Entry> m_defaults;
};
