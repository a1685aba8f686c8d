#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string_view>
#include <utility>

// The text tables of the hard-coded text translation. Each is data in one block of lines that
// one reader walks: fields are separated by a tab, "\n" in a field is a line break, "\\" a backslash.
std::string_view hardcodedEnglishTableData();
std::string_view hardcodedTranslationPatternData();
std::string_view hardcodedTranslationData(std::string_view languageCode);
std::string_view traditionalChineseSharedCharacterData();
std::string_view traditionalChineseRegionalCharacterData();
std::string_view taiwanPhraseData();
std::string_view hongKongPhraseData();

namespace hardcoded_ui_data {

// The language codes with a generated table, in table order; Polish has its own table too.
inline constexpr std::string_view kGeneratedLanguages[] = {"ar", "de", "es", "fr", "ja", "ko", "pt", "ru"};

// One data line split into its unescaped fields.
struct Row {
    QStringList fields;
};

// Walks a table block section by section: a line "# name" opens a section, the lines after it
// are its rows. Lines that are empty are skipped.
QList<Row> sectionRows(std::string_view data, std::string_view section);
// The section's rows of exactly two fields, as pairs in table order.
QList<std::pair<QString, QString>> pairRows(std::string_view data, std::string_view section);

QString unescapeField(QStringView field);

} // namespace hardcoded_ui_data
