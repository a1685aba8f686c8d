/*
 * Supplies the locale-independent helpers behind the message catalogues: number text, placeholder
 * replacement, plural selection and canonical locale codes. Plural selection first tries exact
 * counts, then asks ICU for the CLDR category, with the rules cached per locale name behind a
 * mutex. The other helpers keep no state beyond constant replacement tables.
 */
#include "generated/l10n/catalogue_support.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <unordered_map>

UnsupportedLocaleError::UnsupportedLocaleError(const QString &localeText)
    : std::runtime_error(QString(QStringLiteral("S.delegate failed to load unsupported locale \"") % localeText
                                 % QStringLiteral("\". This points to a fault in how the message catalogue was "
                                                  "generated: every supported locale must have a catalogue class."))
                             .toStdString())
{
}

QString catalogueNumberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Infinite and undefined values and the exponent form already read as real numbers.
    const bool hasFraction = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'))
        || text.contains(QLatin1String("inf")) || text.contains(QLatin1String("nan"));
    // A bare integer gets its fraction here, while "1e+21" is left alone because ".0" after an
    // exponent would not be a number.
    if (!hasFraction)
        text += QLatin1String(".0");
    return text;
}

// Scans the pattern once from left to right. With n = 3 and total = 10, "{n} of {total}" gives
// "3", then " of ", then "10". Only the pattern is searched, so braces inside an inserted value
// are never expanded, and a repeated placeholder is filled each time.
QString catalogueFormat(QStringView pattern, std::initializer_list<CatalogueArg> args)
{
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype open = pattern.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            break;
        const qsizetype close = pattern.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const QStringView name = pattern.mid(open + 1, close - open - 1);
        const CatalogueArg *match = nullptr;
        for (const CatalogueArg &arg : args) {
            if (arg.name == name) {
                match = &arg;
                break;
            }
        }
        if (!match) {
            // Not a placeholder of this message: keep the brace and go on after it.
            out += pattern.mid(i, open + 1 - i);
            // Moves on by just the one brace, as a real placeholder may begin before the closing
            // brace found. With n = 3, "{a{n}" first fails on the name "a{n", then gives "{a3".
            i = open + 1;
            continue;
        }
        out += pattern.mid(i, open - i);
        out += match->value;
        i = close + 1;
    }
    // Copies what follows the last placeholder, including an opening brace that is never closed.
    out += pattern.mid(i);
    return out;
}

namespace {

// An unrecognised keyword counts as Other, the category that CLDR defines for every language.
PluralCategory categoryFromKeyword(const icu::UnicodeString &keyword)
{
    std::string k;
    keyword.toUTF8String(k);
    if (k == "zero")
        return PluralCategory::Zero;
    if (k == "one")
        return PluralCategory::One;
    if (k == "two")
        return PluralCategory::Two;
    if (k == "few")
        return PluralCategory::Few;
    if (k == "many")
        return PluralCategory::Many;
    return PluralCategory::Other;
}

// Plural rules are built once per locale name; lookups may come from any thread.
const icu::PluralRules *rulesFor(const QString &localeName)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, std::unique_ptr<icu::PluralRules>> cache;
    const std::string name = localeName.toStdString();
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(name.c_str()), status));
    if (U_FAILURE(status))
        rules.reset();
    // A failure is cached as null too, so it is not retried. Entries are never removed, which
    // keeps the returned pointer valid after the lock is gone.
    return cache.emplace(name, std::move(rules)).first->second.get();
}

} // namespace

PluralCategory cldrPluralCategory(const QString &localeName, qint64 count)
{
    const icu::PluralRules *rules = rulesFor(localeName);
    // Without rules for the locale, the choice is the simple one of singular for exactly 1 and
    // Other for the rest.
    if (!rules)
        return count == 1 ? PluralCategory::One : PluralCategory::Other;
    // ICU takes an int32_t or a double, so only counts outside the 32-bit range go through the
    // double, which is exact up to 2^53.
    if (count >= INT32_MIN && count <= INT32_MAX)
        return categoryFromKeyword(rules->select(static_cast<int32_t>(count)));
    return categoryFromKeyword(rules->select(static_cast<double>(count)));
}

// Exact counts come first because CLDR may group them otherwise: French puts 0 under one, yet a
// message with a zero form shows that form for 0. The present array is indexed by the enum's
// values, so their order must match the table's form slots.
PluralCategory selectPluralForm(const QString &localeName, qint64 count, const bool present[6])
{
    auto has = [present](PluralCategory c) { return present[static_cast<int>(c)]; };
    if (count == 0 && has(PluralCategory::Zero))
        return PluralCategory::Zero;
    if (count == 1 && has(PluralCategory::One))
        return PluralCategory::One;
    if (count == 2 && has(PluralCategory::Two))
        return PluralCategory::Two;
    const PluralCategory category = cldrPluralCategory(localeName, count);
    if (has(category))
        return category;
    if (category == PluralCategory::Two && has(PluralCategory::Few))
        return PluralCategory::Few;
    // Returned without looking at present, so a message with plural forms needs an other form to
    // have text here.
    return PluralCategory::Other;
}

QString canonicalLanguageCode(const QString &languageCode)
{
    // The platform's table of deprecated language subtags; none of them touches a supported language.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
        {QStringLiteral("aju"), QStringLiteral("jrb")}, {QStringLiteral("cmk"), QStringLiteral("xch")},
        {QStringLiteral("drh"), QStringLiteral("khk")}, {QStringLiteral("drw"), QStringLiteral("prs")},
        {QStringLiteral("gav"), QStringLiteral("dev")}, {QStringLiteral("mst"), QStringLiteral("mry")},
        {QStringLiteral("myt"), QStringLiteral("mry")}, {QStringLiteral("tie"), QStringLiteral("ras")},
        {QStringLiteral("tkk"), QStringLiteral("twm")}, {QStringLiteral("tnf"), QStringLiteral("prs")},
    };
    // Codes not in the table, including an empty one, come back unchanged. The match is
    // case-sensitive.
    return replaced.value(languageCode, languageCode);
}

QString canonicalCountryCode(const QString &countryCode)
{
    static const QHash<QString, QString> replaced{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replaced.value(countryCode, countryCode);
}

QString canonicalLocaleName(const QString &tag)
{
    if (tag.size() <= 4)
        return tag;
    // A separator can follow a two- or three-letter language, so "fil-ph" is split at 3 and gives
    // "fil_PH". The size check above guarantees that both positions exist.
    for (qsizetype at : {qsizetype(2), qsizetype(3)}) {
        const QChar c = tag.at(at);
        if (c == QLatin1Char('-') || c == QLatin1Char('_')) {
            QString region = tag.mid(at + 1);
            // Only short parts are regions to be capitalised; a longer one such as a script keeps
            // its case, so "zh-Hant" gives "zh_Hant".
            if (region.size() <= 3)
                region = region.toUpper();
            return tag.left(at) % QLatin1Char('_') % region;
        }
    }
    return tag;
}
