#pragma once

#include <QtCore/QString>

#include <optional>

// The locale a hard-coded text is shown in: language code ("en", "zh", "pt") and country ("TW", "BR").
struct HardcodedUiLocale {
    QString languageCode;
    QString countryCode;
};

// Shows a text that the code writes in simplified Chinese in the active language (ActiveLocale):
// unchanged for mainland Chinese, in traditional characters for Taiwan and Hong Kong,
// otherwise in English and from there in the active language where a table holds it.
// Never fails; a text no table knows is shown as it is (or as its English form).
QString localizeHardcodedUiText(const QString &text);

// The same routing for a given locale; without one the English form is returned.
QString localizeHardcodedUiText(const std::optional<HardcodedUiLocale> &locale, const QString &text);

// The English form of a hard-coded Chinese text: the exact table, then the ordered patterns,
// with the white space at the edges of the input put back. The input unchanged when nothing applies.
QString translateHardcodedUiTextToEnglish(const QString &text);

// The fixed Chinese texts and their English forms, in table order.
struct HardcodedEnglishEntry {
    QString chinese;
    QString english;
};
const QList<HardcodedEnglishEntry> &hardcodedEnglishEntries();

// White space as trimming sees it: Unicode White_Space plus the byte-order mark.
bool isHardcodedUiTrimSpace(char16_t c);
