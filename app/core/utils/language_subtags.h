#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// Deprecated language subtags and their preferred values, after the IANA language subtag registry
// ("iw" -> "he"). Shared by the app's language choice and the time-zone names' language keys.
const QHash<QString, QString> &deprecatedLanguageSubtags();
