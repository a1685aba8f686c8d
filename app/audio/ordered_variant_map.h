#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <initializer_list>
#include <utility>

// A string-keyed record that keeps its keys in insertion order (QVariantMap sorts them).
// Inserting a key that is present replaces its value in place.
class OrderedVariantMap {
public:
    void insert(const QString &key, const QVariant &value);
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<std::pair<QString, QVariant>> &entries() const { return m_entries; }

    bool operator==(const OrderedVariantMap &other) const { return m_entries == other.m_entries; }

private:
    qsizetype indexOf(const QString &key) const;
    QList<std::pair<QString, QVariant>> m_entries;
};

Q_DECLARE_METATYPE(OrderedVariantMap)

// A record of the given entries, in their order.
OrderedVariantMap orderedRecord(std::initializer_list<std::pair<QString, QVariant>> entries);
