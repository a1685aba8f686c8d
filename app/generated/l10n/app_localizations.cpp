/*
 * Keeps one message catalogue active for the whole application and turns message indexes into
 * display text. A language and country are made canonical, matched to a catalogue class, and that
 * object is cached by tag and handed out by reference. Texts come from a per-tag table filled once
 * through a chain of fallback locales, then read directly, formatted with arguments or chosen by
 * plural form. Reading through S::of follows ActiveLocale, while S::activate switches the
 * catalogue first and ActiveLocale second. Two mutexes guard the table cache and the active state,
 * and lookupS works apart from that state.
 */
#include "generated/l10n/app_localizations.h"

#include "core/localization/active_locale.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtGui/QGuiApplication>

#include <array>
#include <map>
#include <string>

Q_LOGGING_CATEGORY(lcCatalogue, "velmora.l10n")

namespace catalogue_detail {

// A null slots pointer means that the tag brings no texts; otherwise each slot's offset counts
// characters from chars.
LocaleTexts localeTexts(const char *tag);
// The list ends with a null pointer, and the result itself may be null, in which case no locale is
// tried.
const char *const *fallbackChain(const char *tag);
// Gives the first of kPluralFormCount consecutive form slots in the table, or a negative number
// for a message without plural forms.
int pluralSlotOf(int index);

const CatalogueText *resolvedTable(const char *tag)
{
    // One table per locale class, resolved through its fallback chain on first use.
    static QMutex mutex;
    // Map nodes do not move when others are added, so a pointer handed out earlier stays valid
    // while further locales are resolved.
    static std::map<std::string, std::array<CatalogueText, kSlotCount>> tables;
    QMutexLocker lock(&mutex);
    auto it = tables.find(tag);
    if (it != tables.end())
        return it->second.data();
    std::array<CatalogueText, kSlotCount> &table = tables[tag];
    // A key that no locale in the chain translates keeps this empty text, so reading it yields an
    // empty string.
    table.fill(CatalogueText{u"", 0});
    const char *const *chain = fallbackChain(tag);
    for (int key = 0; key < S::kKeyCount; ++key) {
        for (const char *const *locale = chain; locale && *locale; ++locale) {
            const LocaleTexts texts = localeTexts(*locale);
            if (!texts.slots || texts.slots[key].offset < 0)
                continue;
            const auto textAt = [&texts](int slot) {
                const CatalogueSlot &s = texts.slots[slot];
                return s.offset < 0 ? CatalogueText{nullptr, 0} : CatalogueText{texts.chars + s.offset, s.size};
            };
            // The first locale in the chain with a text wins, and the break below ends the search
            // for this key. Plural forms which that locale lacks are stored with null data, the
            // mark by which S::plural tells an absent form from an empty one.
            table[key] = textAt(key);
            // A plural message comes whole from one locale, so forms never mix languages.
            const int forms = pluralSlotOf(key);
            if (forms >= 0) {
                for (int f = 0; f < kPluralFormCount; ++f)
                    table[forms + f] = textAt(forms + f);
            }
            break;
        }
    }
    return table.data();
}

} // namespace catalogue_detail

namespace {

struct LocaleClass {
    const char *tag;
    std::unique_ptr<S> (*create)();
};

// Gives each catalogue class a plain function of the same signature, so the constant tables can
// hold it as a pointer.
template<typename T>
std::unique_ptr<S> make()
{
    return std::make_unique<T>();
}

// Language and country first, then the language alone.
constexpr LocaleClass kByLanguageAndCountry[] = {
    {"pt_BR", &make<SPtBr>}, {"zh_HK", &make<SZhHk>}, {"zh_TW", &make<SZhTw>}};
constexpr LocaleClass kByLanguage[] = {
    {"ar", &make<SAr>}, {"de", &make<SDe>}, {"en", &make<SEn>}, {"es", &make<SEs>},
    {"fr", &make<SFr>}, {"ja", &make<SJa>}, {"ko", &make<SKo>}, {"pl", &make<SPl>},
    {"pt", &make<SPt>}, {"ru", &make<SRu>}, {"zh", &make<SZh>}};

// Expects canonical codes, as the comparison is exact and case-sensitive. "pt" with "BR" finds
// pt_BR, while "pt" with "PT" misses the first table and falls to "pt". An empty country builds
// "zh_", which also misses and leads to "zh". An unknown language gives null, which callers must
// handle.
const LocaleClass *classFor(const QString &language, const QString &country)
{
    const QString full = language % QLatin1Char('_') % country;
    for (const LocaleClass &c : kByLanguageAndCountry) {
        if (full == QLatin1String(c.tag))
            return &c;
    }
    for (const LocaleClass &c : kByLanguage) {
        if (language == QLatin1String(c.tag))
            return &c;
    }
    return nullptr;
}

// Joins the parts that are present for the error message, so "fi", no script and "FI" read
// "fi_FI".
QString localeText(const QString &language, const QString &script, const QString &country)
{
    QString text = language;
    if (!script.isEmpty())
        text += QLatin1Char('_') % script;
    if (!country.isEmpty())
        text += QLatin1Char('_') % country;
    return text;
}

QString languageCodeOf(const QLocale &locale)
{
    return QLocale::languageToCode(locale.language());
}

QString countryCodeOf(const QLocale &locale)
{
    return locale.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale.territory());
}

QString scriptCodeOf(const QLocale &locale)
{
    return locale.script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(locale.script());
}

// The mutex guards all the other fields. The current pointer does not own its catalogue: it points
// into loaded, so entries there must not be removed.
struct ActiveCatalogue {
    QMutex mutex;
    const S *current = nullptr;
    // The ActiveLocale codes the current catalogue was chosen for.
    QString language;
    QString country;
    // Every catalogue ever made active stays alive, so a reference from S::of never dangles.
    std::map<std::string, std::unique_ptr<S>> loaded;
};

ActiveCatalogue &activeCatalogue()
{
    static ActiveCatalogue active;
    return active;
}

// Setting the direction only when it differs spares the application a needless new layout. Without
// a QGuiApplication, as in a console program, nothing happens.
void applyLayoutDirection(const QString &language)
{
    // Arabic lays out right to left; Qt mirrors every layout from the application's direction.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const Qt::LayoutDirection direction = QLocale(language).textDirection();
    if (QGuiApplication::layoutDirection() != direction)
        QGuiApplication::setLayoutDirection(direction);
}

// Follows ActiveLocale, whoever set it, so S::of and the locale other code reads never disagree.
const S &syncedCatalogue()
{
    ActiveCatalogue &active = activeCatalogue();
    const ActiveLocale &locale = ActiveLocale::instance();
    bool switched = false;
    QString language;
    {
        QMutexLocker lock(&active.mutex);
        // The stored codes are compared as ActiveLocale gives them, before any canonical form is
        // worked out, so repeated reads under one locale stop here.
        if (active.current && active.language == locale.languageCode() && active.country == locale.countryCode())
            return *active.current;
        // Stored even if no catalogue matches below, so an unsupported locale is looked up once
        // and later calls take the early return above.
        active.language = locale.languageCode();
        active.country = locale.countryCode();
        language = canonicalLanguageCode(active.language);
        const LocaleClass *chosen = classFor(language, canonicalCountryCode(active.country));
        // A locale without a catalogue keeps the one shown so far (English at first).
        if (!chosen && active.current)
            return *active.current;
        if (!chosen)
            chosen = classFor(QStringLiteral("en"), QString());
        auto &instance = active.loaded[chosen->tag];
        if (!instance)
            instance = chosen->create();
        switched = active.current != instance.get();
        active.current = instance.get();
        // Taken from the chosen tag, not from the requested language, so the layout follows the
        // texts shown: "pt_BR" gives "pt", and an unsupported first locale gives "en".
        language = QString::fromLatin1(chosen->tag).section(QLatin1Char('_'), 0, 0);
    }
    // Runs after the lock is released, because a direction change can run code that asks for texts
    // again, and a QMutex cannot be locked twice by one thread.
    if (switched)
        applyLayoutDirection(language);
    return *active.current;
}

} // namespace

// The table is kept by pointer, not copied, so it must outlive the object. The canonical name is
// what plural() passes to the plural rules.
S::S(const char *tag, const CatalogueText *table)
    : m_localeName(canonicalLocaleName(QString::fromLatin1(tag)))
    , m_table(table)
{
}

S::~S() = default;

// The string refers to the table's characters without copying them. The index is not checked here,
// so it must be a valid slot; rawText() is the variant for indexes that may be out of range.
QString S::text(int index) const
{
    const CatalogueText &t = m_table[index];
    return QString::fromRawData(reinterpret_cast<const QChar *>(t.data), t.size);
}

QString S::rawText(int index) const
{
    if (index < 0 || index >= kKeyCount)
        return QString();
    return text(index);
}

// Uses the same index as rawText(), so walking from 0 to kKeyCount - 1 pairs each key's name with
// its text. The names do not depend on the locale.
QString S::keyName(int index)
{
    if (index < 0 || index >= kKeyCount)
        return QString();
    const CatalogueSlot &name = catalogue_detail::kKeyNames[index];
    return QString::fromRawData(reinterpret_cast<const QChar *>(catalogue_detail::kKeyChars + name.offset), name.size);
}

QString S::format(int index, std::initializer_list<CatalogueArg> args) const
{
    const CatalogueText &t = m_table[index];
    return catalogueFormat(QStringView(t.data, t.size), args);
}

// The count only selects the form; to appear in the text it must also be among the arguments. In
// Polish with one, few, many and other present, 22 matches no exact form, CLDR says few, and Few
// is 3, so the text at formsSlot + 3 is used.
QString S::plural(int index, int formsSlot, qint64 count, std::initializer_list<CatalogueArg> args) const
{
    bool present[catalogue_detail::kPluralFormCount];
    bool any = false;
    for (int f = 0; f < catalogue_detail::kPluralFormCount; ++f) {
        present[f] = m_table[formsSlot + f].data != nullptr;
        any = any || present[f];
    }
    // A language without plural forms gives one text for every count.
    if (!any)
        return format(index, args);
    const int form = static_cast<int>(selectPluralForm(m_localeName, count, present));
    const CatalogueText &t = m_table[formsSlot + form];
    return catalogueFormat(QStringView(t.data, t.size), args);
}

// Looks at the language alone, since every language listed there is served whatever the country. A
// joined tag such as "pt_BR" is not a language code and gives false.
bool S::isSupported(const QString &languageCode)
{
    const QString language = canonicalLanguageCode(languageCode);
    for (const LocaleClass &c : kByLanguage) {
        if (language == QLatin1String(c.tag))
            return true;
    }
    return false;
}

bool S::isSupported(const QLocale &locale)
{
    return isSupported(languageCodeOf(locale));
}

// Written out separately from the two class tables, so a new locale has to be added here as well
// as there.
QStringList S::supportedLocaleTags()
{
    return {QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
            QStringLiteral("fr"), QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("pl"),
            QStringLiteral("pt"), QStringLiteral("pt_BR"), QStringLiteral("ru"), QStringLiteral("zh"),
            QStringLiteral("zh_HK"), QStringLiteral("zh_TW")};
}

// The object argument is not used. The returned reference keeps its language after a switch, so
// call again to get the new texts.
const S &S::of(const QObject *)
{
    return syncedCatalogue();
}

// The script argument is ignored. A locale without a catalogue returns false and leaves both the
// current catalogue and ActiveLocale as they were.
bool S::activate(const QString &languageCode, const QString &countryCode, const QString &)
{
    const LocaleClass *chosen = classFor(canonicalLanguageCode(languageCode), canonicalCountryCode(countryCode));
    if (!chosen) {
        qCWarning(lcCatalogue) << "No message catalogue for locale" << languageCode << countryCode;
        return false;
    }
    // Other code reads the chosen class's locale, not the one asked for ("zh_TW", never "zh_Hant_TW").
    const QString tag = QString::fromLatin1(chosen->tag);
    // "zh_TW" splits into "zh" and "TW", whereas a request for "de" with "AT" has chosen "de" and
    // so leaves the country empty.
    const qsizetype split = tag.indexOf(QLatin1Char('_'));
    const QString language = split < 0 ? tag : tag.left(split);
    const QString country = split < 0 ? QString() : tag.mid(split + 1);
    // The catalogue and the layout direction switch before ActiveLocale tells its listeners,
    // so a screen that rebuilds on the signal already reads the new texts.
    ActiveLocale &locale = ActiveLocale::instance();
    if (locale.languageCode() != language || locale.countryCode() != country) {
        ActiveCatalogue &active = activeCatalogue();
        {
            QMutexLocker lock(&active.mutex);
            auto &instance = active.loaded[chosen->tag];
            if (!instance)
                instance = chosen->create();
            active.current = instance.get();
            // Recording the codes that ActiveLocale is about to receive lets S::of, when called by
            // its listeners, match at once instead of choosing again.
            active.language = language;
            active.country = country;
        }
        applyLayoutDirection(language);
        locale.set(language, QString(), country);
    } else {
        // ActiveLocale already holds these codes, but the catalogue may not have been loaded for
        // them yet, so it is brought into line here.
        syncedCatalogue();
    }
    return true;
}

bool S::activate(const QLocale &locale)
{
    return activate(languageCodeOf(locale), countryCodeOf(locale), scriptCodeOf(locale));
}

// Creates a new catalogue owned by the caller and leaves the active one alone. Unlike activate(),
// it throws when no class matches, and the script serves only the error text.
std::unique_ptr<S> lookupS(const QString &languageCode, const QString &countryCode, const QString &scriptCode)
{
    const LocaleClass *chosen = classFor(canonicalLanguageCode(languageCode), canonicalCountryCode(countryCode));
    if (!chosen)
        throw UnsupportedLocaleError(localeText(languageCode, scriptCode, countryCode));
    return chosen->create();
}

std::unique_ptr<S> lookupS(const QLocale &locale)
{
    return lookupS(languageCodeOf(locale), countryCodeOf(locale), scriptCodeOf(locale));
}
