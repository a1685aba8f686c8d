#pragma once

#include <QtCore/QString>

#include <optional>

// An English text from the Chinese-to-English step in Arabic, German, Spanish, French, Japanese,
// Korean, Portuguese or Russian ("ar" .. "ru"): the exact table first, then the ordered patterns.
// The English text unchanged when the language has no table or nothing applies.
QString translateGeneratedHardcodedUiText(const QString &english, const QString &languageCode);

// The same for Polish, but nothing when neither table applies (the caller then shows the English).
std::optional<QString> translateGeneratedHardcodedUiTextPl(const QString &english);

// One row of the shared pattern list: the ECMAScript expression and its English form with
// {arg1}/{arg2} where the groups go.
struct HardcodedTranslationPattern {
    QString expression;
    QString englishForm;
};
const QList<HardcodedTranslationPattern> &hardcodedTranslationPatterns();

// A language's tables as written: the exact entries in table order and one template per pattern row.
struct HardcodedLanguageTable {
    QList<std::pair<QString, QString>> exact;
    QList<std::pair<QString, QString>> templates; // English form, template
};
HardcodedLanguageTable hardcodedLanguageTable(const QString &languageCode);

// Fills {arg1} and {arg2} in one pass, each with its group taken literally.
QString fillHardcodedTemplate(const QString &templ, const QStringList &groups);
