/*
 * Keeps a record as a plain list of key and value pairs, which is what preserves the order.
 * Lookups and inserts go through one linear search, so keys stay unique but each access costs time
 * in proportion to the size.
 */
#include "audio/ordered_variant_map.h"

void OrderedVariantMap::insert(const QString &key, const QVariant &value)
{
    const qsizetype at = indexOf(key);
    if (at >= 0)
        m_entries[at].second = value;
    else
        m_entries.append({key, value});
}

// A key stored with an invalid QVariant returns that value, not the fallback.
QVariant OrderedVariantMap::value(const QString &key, const QVariant &fallback) const
{
    const qsizetype at = indexOf(key);
    return at >= 0 ? m_entries.at(at).second : fallback;
}

QStringList OrderedVariantMap::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        out.append(entry.first);
    return out;
}

qsizetype OrderedVariantMap::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == key)
            return i;
    }
    return -1;
}

// A repeated key keeps its first place with its last value: a=1, b=2, a=3 gives a=3, b=2.
OrderedVariantMap orderedRecord(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    OrderedVariantMap out;
    for (const auto &[key, value] : entries)
        out.insert(key, value);
    return out;
}
