#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// The key-value preferences store as the app's own state objects use it.
// Reads give no value when the key is absent; writes answer whether the store took the value.
namespace AppPreferences {

std::optional<QVariant> read(const QString &key);
bool write(const QString &key, const QVariant &value);
// The store file; tests point it at a private folder and reopen it to model a restart.
QString storePath();

} // namespace AppPreferences
