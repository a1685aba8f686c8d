/*
 * Translates English UI texts through per-language tables that are parsed on first use and then
 * kept. A text is looked up as a whole in the language's exact rows; if that misses, the shared
 * pattern list is tried in order, and the captured groups are put into the template stored under
 * the matching row's English form. The compiled patterns and the language tables live in
 * function-level statics, so the pointers handed between the helpers stay valid between calls. The
 * two public translate functions share this path and differ in what they return on a miss: one
 * gives back the English text, the Polish one an empty optional.
 */
#include "core/localization/hardcoded_ui_translations.h"

#include "core/localization/hardcoded_ui_pattern.h"
#include "core/localization/hardcoded_ui_text_data.h"

#include <QtCore/QHash>

#include <memory>
#include <vector>

namespace {

// Pairs a compiled expression with the key that leads from it to a language's template. It holds
// no translated text, which is why one list can serve every language.
struct CompiledRow {
    // Compiled from the row's expression when the list is built, so that a lookup only has to run
    // the match.
    HardcodedUiPattern pattern;
    // Has to equal the first column of a language's "# patterns" rows character for character,
    // including double spaces, because translateWith() uses it as a hash key.
    QString englishForm;
};

// The pattern list shared by every language, compiled once on the first exact-table miss.
const std::vector<CompiledRow> &_patternTranslations()
{
    // A function-level static is initialised on the first call only. Texts found in an exact table
    // return earlier in translateWith(), so they never cause the expressions to be compiled.
    static const std::vector<CompiledRow> rows = [] {
        std::vector<CompiledRow> list;
        // Rows are added in source order, and that order must be kept: firstMatch() stops at the
        // first hit, so a broad row that moved ahead of a narrow one would take over its texts.
        for (const auto &p : hardcodedTranslationPatterns())
            list.push_back({HardcodedUiPattern(p.expression), p.englishForm});
        return list;
    }();
    // The vector is never changed after it is built, so pointers to its elements, such as the one
    // firstMatch() returns, stay valid.
    return rows;
}

// The searchable form of one HardcodedLanguageTable. The lists keep the rows in written order,
// while these hashes give direct access by English text. Order no longer matters at this stage,
// because the priority between patterns comes from the shared list.
struct LanguageLookup {
    // Whole English text to its translation. It is consulted before any pattern, so an exact row
    // can override what a pattern would have produced for the same text.
    QHash<QString, QString> exact;
    QHash<QString, QString> templates; // by English form
};

// A language's tables, parsed the first time that language is asked for.
const LanguageLookup *lookupFor(const QString &languageCode)
{
    // Entries are added but never removed, and the cache owns the tables through shared_ptr. When
    // the hash grows it moves the shared pointers, not the tables they point to, so raw pointers
    // returned earlier remain usable.
    static QHash<QString, std::shared_ptr<const LanguageLookup>> cache;
    const auto found = cache.constFind(languageCode);
    // A cached entry may hold a null pointer, which means the language was looked up before and
    // had no rows. Testing for the entry rather than for the pointer keeps such a code from being
    // parsed again.
    if (found != cache.constEnd())
        return found.value().get();
    // Stays null unless the language has at least one row, so callers can test the returned
    // pointer to learn whether there is a table at all.
    std::shared_ptr<LanguageLookup> lookup;
    const HardcodedLanguageTable table = hardcodedLanguageTable(languageCode);
    // Either section alone is enough. A language with only exact rows still gets a lookup, and its
    // pattern texts then simply find no template.
    if (!table.exact.isEmpty() || !table.templates.isEmpty()) {
        lookup = std::make_shared<LanguageLookup>();
        // Sizes the hash for the known number of rows up front, which avoids repeated growth while
        // they are inserted.
        lookup->exact.reserve(table.exact.size());
        // QHash::insert replaces the value of an existing key, so if an English text is listed
        // twice the later row wins.
        for (const auto &[key, value] : table.exact)
            lookup->exact.insert(key, value);
        for (const auto &[form, templ] : table.templates)
            lookup->templates.insert(form, templ);
    }
    // Stores the result even when it is null, so that a code without a table is also resolved only
    // once.
    cache.insert(languageCode, lookup);
    // The cache keeps ownership; the caller must not delete the pointer. Null means that the
    // language has no rows.
    return lookup.get();
}

// Gives the Polish path its table without going through hasGeneratedTable().
const LanguageLookup *polishLookup()
{
    // The pointer is resolved on the first call and reused after that, so later Polish lookups
    // skip the cache search as well. This relies on lookupFor() never dropping an entry.
    static const LanguageLookup *polish = lookupFor(QStringLiteral("pl"));
    return polish;
}

// Acts as the gate in front of lookupFor(): a code that isn't listed in kGeneratedLanguages is
// turned away before it can be parsed or leave an entry in the cache. The comparison is
// case-sensitive and covers the whole code.
bool hasGeneratedTable(const QString &languageCode)
{
    for (const std::string_view code : hardcoded_ui_data::kGeneratedLanguages) {
        // The length is passed explicitly because a string_view need not end in a null character.
        // The Latin-1 view lets Qt compare directly with the UTF-16 text, with no temporary
        // QString for each code.
        if (languageCode == QLatin1StringView(code.data(), qsizetype(code.size())))
            return true;
    }
    return false;
}

// The first pattern row that matches, and its groups.
const CompiledRow *firstMatch(const QString &english, QStringList *groups)
{
    // The cost grows with the position of the matching row, and a text that matches nothing runs
    // through every expression. That is why translateWith() tries the exact hash first.
    for (const CompiledRow &row : _patternTranslations()) {
        // The groups are written only on a match; without one, the caller's list is left as it
        // was. The list must begin with the first capture and not with the whole match, since
        // fillHardcodedTemplate() puts element 0 in place of {arg1}.
        if (auto m = row.pattern.match(english)) {
            *groups = *m;
            return &row;
        }
    }
    // Null tells translateWith() that no row applies. The groups have no meaning in that case.
    return nullptr;
}

// A text's translation in one language's table: an exact row first, then the template of the
// first pattern that matches it. Nothing where the table has neither.
std::optional<QString> translateWith(const LanguageLookup *lookup, const QString &english)
{
    // A null lookup stands for a language without a table. Returning here also avoids running the
    // patterns for a text that could not get a template anyway.
    if (!lookup)
        return std::nullopt;
    // The exact step must come before the patterns. "No songs" has its own row in the Arabic
    // table, but it also fits the pattern for "{arg1} songs", which would capture "No" and leave
    // that English word inside the Arabic text.
    const auto hit = lookup->exact.constFind(english);
    if (hit != lookup->exact.constEnd())
        return hit.value();
    QStringList groups;
    // For "Network check failed: timeout" the matching row gives the single group "timeout" and
    // the form "Network check failed: {arg1}". The language's template for that form is then
    // filled with the group.
    const CompiledRow *row = firstMatch(english, &groups);
    if (!row)
        return std::nullopt;
    // Only the first matching row counts. If the language has no template for its form, the search
    // ends here and no later, broader row is tried, so a missing template shows up as an
    // untranslated text rather than as a wrongly split one.
    const auto templ = lookup->templates.constFind(row->englishForm);
    if (templ == lookup->templates.constEnd())
        return std::nullopt;
    // The captured groups go in as they are. A name or error message inside the text is not
    // translated itself.
    return fillHardcodedTemplate(templ.value(), groups);
}

} // namespace

// Returns the expressions as text, not compiled; _patternTranslations() builds its compiled list
// from this one. Both lists must keep the same order for the narrow-before-broad rule to hold.
const QList<HardcodedTranslationPattern> &hardcodedTranslationPatterns()
{
    static const QList<HardcodedTranslationPattern> patterns = [] {
        QList<HardcodedTranslationPattern> list;
        // "patterns" names the section to read. In this data the two columns are expression and
        // English form, whereas the section of the same name in a language's data holds English
        // form and template.
        for (const auto &[expression, englishForm] : hardcoded_ui_data::pairRows(hardcodedTranslationPatternData(), "patterns"))
            list.append({expression, englishForm});
        return list;
    }();
    // The reference is to a static list, so it stays valid after the call and repeated calls don't
    // split the text again.
    return patterns;
}

// Parses the text anew on every call and keeps nothing. lookupFor() is the caching layer above it,
// so repeated translations should go through that function. An unknown code is not an error and
// gives a table with two empty lists.
HardcodedLanguageTable hardcodedLanguageTable(const QString &languageCode)
{
    HardcodedLanguageTable table;
    // This byte array has to outlive the string_view made from it below. It must stay a named
    // local; a view of a temporary would be left dangling once the statement ended.
    const QByteArray code = languageCode.toLatin1();
    // The codes in the source table have two letters, so an empty code or a longer one such as
    // "de-DE" ends here with an empty table. A two-letter code that isn't listed passes this test
    // and is caught by the check for empty data.
    if (code.size() != 2)
        return table;
    const std::string_view data = hardcodedTranslationData(std::string_view(code.constData(), size_t(code.size())));
    if (data.empty())
        return table;
    // Both lists come from the same text block, picked apart by section name. The names must match
    // the "# exact" and "# patterns" header lines in the language data.
    table.exact = hardcoded_ui_data::pairRows(data, "exact");
    table.templates = hardcoded_ui_data::pairRows(data, "patterns");
    return table;
}

// Copies the template from left to right and swaps each placeholder for its group. With the
// template "Failed to launch {arg1}: {arg2}" and the groups "A{arg2}" and "x", the result is
// "Failed to launch A{arg2}: x". Two replace calls in a row would have changed the inserted
// "{arg2}" as well. A template may reorder or repeat the placeholders, because each one is looked
// up by its own number.
QString fillHardcodedTemplate(const QString &templ, const QStringList &groups)
{
    // One pass, so a group whose text holds "{arg2}" is inserted literally and not filled again.
    static const QString names[] = {QStringLiteral("{arg1}"), QStringLiteral("{arg2}")};
    QString out;
    // The extra 32 characters are only a first allowance for the inserted groups. Longer groups
    // still fit, since the string grows when needed.
    out.reserve(templ.size() + 32);
    qsizetype i = 0;
    while (i < templ.size()) {
        bool filled = false;
        // Only an opening brace can start a placeholder, so other characters skip the name
        // comparison.
        if (templ.at(i) == QLatin1Char('{')) {
            for (int n = 0; n < 2; ++n) {
                // The view makes no copy of the remaining text. The names include the closing
                // brace, so "{arg10}" is not mistaken for {arg1} followed by a zero.
                if (QStringView(templ).mid(i).startsWith(names[n])) {
                    // A placeholder without a matching group vanishes from the output: with one
                    // group, "{arg1}/{arg2}" becomes the group followed by a slash. The check also
                    // keeps at() within the list's bounds.
                    if (n < groups.size())
                        out += groups.at(n);
                    // Moves past the placeholder in the template whether or not a group was
                    // inserted. The scan never goes back over the inserted text, which is what
                    // keeps that text literal.
                    i += names[n].size();
                    filled = true;
                    break;
                }
            }
        }
        // Also handles a brace that begins no known placeholder, such as "{arg3}": it is copied as
        // ordinary text. Every turn of the loop advances the index here or in the branch above, so
        // the loop ends.
        if (!filled)
            out += templ.at(i++);
    }
    return out;
}

// Always returns a text that can be shown. The caller can't tell a miss from a translation that
// equals the English, as in the Arabic row for "Wi-Fi".
QString translateGeneratedHardcodedUiText(const QString &english, const QString &languageCode)
{
    // A language without a table would find no template for any row: the English stays.
    const LanguageLookup *lookup = hasGeneratedTable(languageCode) ? lookupFor(languageCode) : nullptr;
    // The fallback covers all the misses at once: a code that isn't listed, a language without
    // rows, a text that fits no row, and a matching pattern without a template.
    return translateWith(lookup, english).value_or(english);
}

// Keeps the miss visible instead of falling back to the English text, so the caller can tell "no
// Polish text" from a translation that happens to equal the English.
std::optional<QString> translateGeneratedHardcodedUiTextPl(const QString &english)
{
    return translateWith(polishLookup(), english);
}
