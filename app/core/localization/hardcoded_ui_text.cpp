/*
 * Translates fixed Chinese interface texts into the requested or active language. A text is
 * trimmed, looked up in an exact table and then tried against patterns in table order, which gives
 * the English form with the original edge white space put back. Chinese locales bypass English:
 * they keep the text or convert it to traditional characters. Other languages are translated from
 * the English result. The tables and the active route are set up on first use and kept, the route
 * following the locale's change signal.
 */
#include "core/localization/hardcoded_ui_text.h"

#include "core/localization/active_locale.h"
#include "core/localization/chinese_traditional_conversion.h"
#include "core/localization/hardcoded_ui_pattern.h"
#include "core/localization/hardcoded_ui_text_data.h"
#include "core/localization/hardcoded_ui_translations.h"

#include <QtCore/QHash>

#include <vector>

namespace {

struct _UiTextPattern {
    HardcodedUiPattern regex;
    // The English form: {g1} and {g2} insert a group as matched, {en1} group 1 translated again.
    QString builder;
};

// The list keeps every two-field row in table order, duplicates included; in the hash a later
// duplicate replaces the earlier one.
struct EnglishTable {
    QList<HardcodedEnglishEntry> entries;
    QHash<QString, QString> exact;
};

const EnglishTable &englishTable()
{
    static const EnglishTable table = [] {
        EnglishTable t;
        const auto rows = hardcoded_ui_data::sectionRows(hardcodedEnglishTableData(), "exact");
        t.entries.reserve(rows.size());
        t.exact.reserve(rows.size());
        for (const auto &row : rows) {
            if (row.fields.size() != 2)
                continue;
            t.entries.append({row.fields.at(0), row.fields.at(1)});
            t.exact.insert(row.fields.at(0), row.fields.at(1));
        }
        return t;
    }();
    return table;
}

// Built on the first text that misses the exact table, then kept for the life of the app.
const std::vector<_UiTextPattern> &_patternEnglish()
{
    static const std::vector<_UiTextPattern> patterns = [] {
        std::vector<_UiTextPattern> list;
        for (const auto &[expression, builder] : hardcoded_ui_data::pairRows(hardcodedEnglishTableData(), "patterns"))
            list.push_back({HardcodedUiPattern(expression), builder});
        return list;
    }();
    return patterns;
}

// {en1} calls the full translation again, so a captured fragment can itself hit the exact table or
// another pattern.
QString buildEnglish(const QString &builder, const QStringList &groups)
{
    // One pass over the form, so a group that itself holds "{g2}" is inserted as it is.
    QString out;
    out.reserve(builder.size() + 32);
    qsizetype i = 0;
    while (i < builder.size()) {
        const qsizetype open = builder.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            out += QStringView(builder).mid(i);
            break;
        }
        out += QStringView(builder).mid(i, open - i);
        const qsizetype close = builder.indexOf(QLatin1Char('}'), open);
        // Without a closing brace the name stays empty and matches no placeholder.
        const QStringView name = close < 0 ? QStringView() : QStringView(builder).mid(open + 1, close - open - 1);
        if (name == u"g1" && !groups.isEmpty())
            out += groups.at(0);
        else if (name == u"g2" && groups.size() > 1)
            out += groups.at(1);
        else if (name == u"en1" && !groups.isEmpty())
            out += translateHardcodedUiTextToEnglish(groups.at(0));
        else {
            // Only the brace is copied and the scan resumes right behind it. An unknown "{x}"
            // therefore comes out unchanged, and "{{g1}" gives "{" followed by group 1.
            out += QLatin1Char('{');
            i = open + 1;
            continue;
        }
        i = close + 1;
    }
    return out;
}

QString _preserveEdgeWhitespace(const QString &input, const QString &translated)
{
    if (input.isEmpty() || (!isHardcodedUiTrimSpace(input.front().unicode()) && !isHardcodedUiTrimSpace(input.back().unicode())))
        return translated;
    qsizetype lead = 0;
    while (lead < input.size() && isHardcodedUiTrimSpace(input.at(lead).unicode()))
        ++lead;
    if (lead == input.size())
        return input + translated;
    // For "  ab\n" lead is 2 and trail is 4, so two spaces go before the translation and the line
    // feed after it.
    qsizetype trail = input.size();
    while (trail > lead && isHardcodedUiTrimSpace(input.at(trail - 1).unicode()))
        --trail;
    return QStringView(input).left(lead) % translated % QStringView(input).mid(trail);
}

// Uses the same white-space test as _preserveEdgeWhitespace, so exactly the edges cut off here are
// put back there.
QString trimmedText(const QString &text)
{
    qsizetype lead = 0;
    while (lead < text.size() && isHardcodedUiTrimSpace(text.at(lead).unicode()))
        ++lead;
    qsizetype trail = text.size();
    while (trail > lead && isHardcodedUiTrimSpace(text.at(trail - 1).unicode()))
        --trail;
    if (lead == 0 && trail == text.size())
        return text;
    return text.mid(lead, trail - lead);
}

QString canonicalLanguage(const QString &code)
{
    // A quick way out for most codes. The letters are the first letters of the keys below, so a
    // new key with another initial must be added here as well.
    if (code.size() != 2 || !QStringView(u"ijm").contains(code.front()))
        return code;
    // Deprecated language subtags, replaced as the platform's locale object does.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

// The active locale as routing needs it, re-read whenever the locale changes.
struct ActiveRoute {
    HardcodedUiLocale locale;
    bool connected = false;
};

ActiveRoute &activeRoute()
{
    static ActiveRoute route;
    // Connects once only. The explicit read() is needed because a locale set before this point
    // sends no further signal.
    if (!route.connected) {
        route.connected = true;
        ActiveLocale &active = ActiveLocale::instance();
        const auto read = [&active] {
            route.locale = {canonicalLanguage(active.languageCode()), active.countryCode().toUpper()};
        };
        read();
        QObject::connect(&active, &ActiveLocale::changed, &active, read);
    }
    return route;
}

// A null locale means English. Country codes are compared exactly, so callers must pass them in
// upper case.
QString route(const HardcodedUiLocale *locale, const QString &text)
{
    if (locale && locale->languageCode == u"zh") {
        if (locale->countryCode == u"TW")
            return translateGeneratedTraditionalChineseText(text, QStringLiteral("TW"));
        if (locale->countryCode == u"HK")
            return translateGeneratedTraditionalChineseText(text, QStringLiteral("HK"));
        return text;
    }
    const QString english = translateHardcodedUiTextToEnglish(text);
    if (!locale || locale->languageCode == u"en")
        return english;
    // Polish has its own translator, which may return nothing; the English text then stands in.
    if (locale->languageCode == u"pl")
        return translateGeneratedHardcodedUiTextPl(english).value_or(english);
    return translateGeneratedHardcodedUiText(english, locale->languageCode);
}

} // namespace

bool isHardcodedUiTrimSpace(char16_t c)
{
    // U+0085 is trimmed at the edges although "\s" in the patterns does not match it.
    return c == 0x85 || c == 0xFEFF || HardcodedUiPattern::isEcmaWhitespace(c);
}

const QList<HardcodedEnglishEntry> &hardcodedEnglishEntries()
{
    return englishTable().entries;
}

QString translateHardcodedUiTextToEnglish(const QString &text)
{
    const QString trimmed = trimmedText(text);
    if (trimmed.isEmpty())
        return text;
    const EnglishTable &table = englishTable();
    const auto hit = table.exact.constFind(trimmed);
    if (hit != table.exact.constEnd())
        return _preserveEdgeWhitespace(text, hit.value());
    // The first matching pattern wins, so a narrow expression must stand before a broader one in
    // the table.
    for (const _UiTextPattern &pattern : _patternEnglish()) {
        if (const auto groups = pattern.regex.match(trimmed))
            return _preserveEdgeWhitespace(text, buildEnglish(pattern.builder, *groups));
    }
    // A miss returns the input untouched, edges included, and route() passes it on as if it were
    // English.
    return text;
}

QString localizeHardcodedUiText(const std::optional<HardcodedUiLocale> &locale, const QString &text)
{
    // An absent locale selects English, not the active locale; the overload without a locale
    // argument follows the active one.
    if (!locale)
        return route(nullptr, text);
    if (locale->languageCode == u"zh") {
        const HardcodedUiLocale chinese{locale->languageCode, locale->countryCode.toUpper()};
        return route(&chinese, text);
    }
    // The country is dropped because route() reads it only for Chinese.
    const HardcodedUiLocale canonical{canonicalLanguage(locale->languageCode), QString()};
    return route(&canonical, text);
}

QString localizeHardcodedUiText(const QString &text)
{
    return route(&activeRoute().locale, text);
}
