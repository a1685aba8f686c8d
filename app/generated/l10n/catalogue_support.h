#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <initializer_list>
#include <stdexcept>
#include <string>

// One text of a locale table: static UTF-16 data, shown without a copy.
struct CatalogueText {
    const char16_t *data;
    qsizetype size;
};

// Where one text lies in its locale's characters; an offset of -1 marks a text the locale leaves
// to its fallbacks.
struct CatalogueSlot {
    qint32 offset;
    qint32 size;
};

// One argument of a message: its placeholder name and its text form.
struct CatalogueArg {
    QStringView name;
    QString value;
};

// The plural categories in table order; "zero", "one" and "other" are always available.
enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// Raised by lookupS for a locale that no catalogue class serves.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString &localeText);
    QString message() const { return QString::fromStdString(what()); }
};

// A real number in the shortest form that reads back to the same value, always with a
// fractional part: 48 gives "48.0", 44.1 gives "44.1".
QString catalogueNumberText(double value);

// Inserts each argument where its {name} stands; other braces are left as they are.
QString catalogueFormat(QStringView pattern, std::initializer_list<CatalogueArg> args);

// The CLDR plural category of a count under the rules of a locale name ("pl", "pt_BR").
PluralCategory cldrPluralCategory(const QString &localeName, qint64 count);

// The form a plural message shows: exact 0, 1 and 2 take their own forms when present, then the
// CLDR category, falling back from a missing form ("two" to "few", then everything to "other").
// `present` tells which of the six forms the message has.
PluralCategory selectPluralForm(const QString &localeName, qint64 count, const bool present[6]);

// Replaces deprecated language and region subtags by their current codes ("iw" -> "he", "DD" -> "DE").
QString canonicalLanguageCode(const QString &languageCode);
QString canonicalCountryCode(const QString &countryCode);

// The canonical name of a locale tag: "en" stays, "pt-br" becomes "pt_BR".
QString canonicalLocaleName(const QString &tag);
