#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

// The stored form shared by the home layout entries: one compact JSON object per entry,
// first "id" (the value's name), then "visible" (a boolean).
namespace HomeLayoutStorage {

QString write(const QString &idName, bool visible);
// The id text (any JSON type turned into text) and the visibility; none for anything unreadable.
std::optional<std::pair<QString, bool>> read(const QString &text);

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
