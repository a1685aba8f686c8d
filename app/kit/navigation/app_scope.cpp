/*
 * Lookup tables behind AppScope::find: one lists the objects published on each host widget, the
 * other the fallbacks used when no widget on the way up has a match. Both hold QPointers, so an
 * object destroyed elsewhere reads as null instead of dangling.
 */
#include "kit/navigation/app_scope.h"

#include <QtCore/QHash>

namespace {
QHash<const QWidget *, QList<QPointer<QObject>>> &published()
{
    static QHash<const QWidget *, QList<QPointer<QObject>>> table;
    return table;
}
QList<QPointer<QObject>> &fallbacks()
{
    static QList<QPointer<QObject>> list;
    return list;
}
} // namespace

void AppScope::publish(QWidget *host, QObject *object)
{
    if (!host || !object)
        return;
    auto &table = published();
    // The entry doubles as the sign that the cleanup is connected; unpublish() leaves an emptied
    // list in place, so a host is connected once.
    if (!table.contains(host))
        QObject::connect(host, &QObject::destroyed, [host] { published().remove(host); });
    auto &list = table[host];
    if (!list.contains(object))
        list.append(object);
}

void AppScope::unpublish(QWidget *host, QObject *object)
{
    auto it = published().find(host);
    if (it != published().end())
        it->removeAll(object);
}

void AppScope::setFallback(QObject *object)
{
    auto &list = fallbacks();
    list.removeAll(nullptr);
    // One fallback per exact class: a newer one replaces the older.
    for (const auto &existing : std::as_const(list))
        if (existing && existing->metaObject() == object->metaObject()) {
            list.removeAll(existing);
            break;
        }
    list.append(object);
}

QList<QPointer<QObject>> AppScope::objectsOf(const QWidget *host)
{
    return published().value(host);
}

QObject *AppScope::fallbackOf(const QMetaObject *type)
{
    for (const auto &object : std::as_const(fallbacks()))
        if (object && object->metaObject()->inherits(type))
            return object.data();
    return nullptr;
}
