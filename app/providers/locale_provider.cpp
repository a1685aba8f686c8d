/*
 * Keeps the interface language within a fixed table of supported locales and remembers the user's
 * choice. Whatever locale comes in, from the system, the preferences or a caller, passes through
 * _resolveSupportedLocale before it is kept, so m_locale is always a table entry. Locales are
 * compared here by _localeKey rather than by AppLocale's ==, so letter case, script and deprecated
 * codes make no difference. The constructors do not read the preferences: a stored choice takes
 * effect once _loadLocale is called, and setLocale writes a new one.
 */
#include "providers/locale_provider.h"

#include "core/constants/preference_keys.h"
#include "core/utils/language_subtags.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>

namespace {

const QString kLanguageKey = QString::fromLatin1(PreferenceKeys::languageCode);

// Maps withdrawn region codes to their successors, for example ZR to CD. Keys are upper case.
const QHash<QString, QString> &deprecatedRegions()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return table;
}

AppLocale option(const char *language, const char *country = nullptr)
{
    return AppLocale{QString::fromLatin1(language), country ? QString::fromLatin1(country) : QString(), QString()};
}

} // namespace

const QList<AppLanguageOption> &LocaleProvider::languageOptions()
{
    // Order matters: _resolveSupportedLocale picks entries 0 to 3 by index (the three Chinese
    // variants, then English), so new languages belong after them.
    static const QList<AppLanguageOption> options{
        {option("zh"), QStringLiteral("简体中文")},
        {option("zh", "TW"), QStringLiteral("繁體中文（台灣）")},
        {option("zh", "HK"), QStringLiteral("繁體中文（香港）")},
        {option("en"), QStringLiteral("English")},
        {option("ja"), QStringLiteral("日本語")},
        {option("ko"), QStringLiteral("한국어")},
        {option("de"), QStringLiteral("Deutsch")},
        {option("fr"), QStringLiteral("Français")},
        {option("es"), QStringLiteral("Español")},
        {option("pl"), QStringLiteral("Polski")},
        {option("ru"), QStringLiteral("Русский")},
        {option("ar"), QStringLiteral("العربية")},
        {option("pt", "BR"), QStringLiteral("Português (Brasil)")},
    };
    return options;
}

LocaleProvider::LocaleProvider(QObject *parent)
    : LocaleProvider(systemLocale(), parent)
{
}

LocaleProvider::LocaleProvider(const AppLocale &initial, QObject *parent)
    : QObject(parent)
    , m_locale(_resolveSupportedLocale(initial))
{
}

AppLocale LocaleProvider::systemLocale()
{
    // "zh_Hant_TW" and "pt-BR" alike: language, then an optional script, then the country.
    const QLocale system = QLocale::system();
    const QStringList parts = system.name().split(QLatin1Char('_'));
    AppLocale locale;
    // The "C" locale yields the code "C", which matches no option and so resolves to English.
    locale.languageCode = parts.value(0);
    if (system.territory() != QLocale::AnyTerritory)
        locale.countryCode = QLocale::territoryToCode(system.territory());
    if (system.script() != QLocale::AnyScript)
        locale.scriptCode = QLocale::scriptToCode(system.script());
    return locale;
}

QString LocaleProvider::canonicalLanguageCode(const QString &code)
{
    // Tries the code as given, then in lower case; an unknown code comes back unchanged, case
    // included.
    return deprecatedLanguageSubtags().value(code, deprecatedLanguageSubtags().value(code.toLower(), code));
}

QString LocaleProvider::canonicalCountryCode(const QString &code)
{
    // "bu" misses as given, is found as "BU" and becomes "MM".
    return deprecatedRegions().value(code, deprecatedRegions().value(code.toUpper(), code));
}

// The dash stays even without a country: {zh, tw} gives "zh-TW" and {en} gives "en-".
QString LocaleProvider::_localeKey(const AppLocale &locale)
{
    return canonicalLanguageCode(locale.languageCode).toLower() + QLatin1Char('-')
            + canonicalCountryCode(locale.countryCode).toUpper();
}

// The stored form, which _localeFromLanguageTag reads back: "pt-BR" survives the round trip.
QString LocaleProvider::_languageTag(const AppLocale &locale)
{
    const QString language = canonicalLanguageCode(locale.languageCode);
    if (locale.countryCode.isEmpty())
        return language;
    return language + QLatin1Char('-') + canonicalCountryCode(locale.countryCode);
}

AppLocale LocaleProvider::_localeFromLanguageTag(const QString &text)
{
    QString tag = text;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Splitting yields at least one part even for empty text, so first() below has an element.
    const QStringList parts = tag.split(QLatin1Char('-'));
    AppLocale locale;
    locale.languageCode = parts.first().toLower();
    // Middle parts (a script) are dropped; the last part is taken as the country.
    if (parts.size() >= 2)
        locale.countryCode = parts.last().toUpper();
    return locale;
}

// Tries an exact key, then the language alone, then English. With this table pt-PT becomes pt-BR,
// de-AT becomes de, and an unlisted language becomes English.
AppLocale LocaleProvider::_resolveSupportedLocale(const AppLocale &locale)
{
    const QList<AppLanguageOption> &options = languageOptions();
    const QString key = _localeKey(locale);
    for (const AppLanguageOption &o : options)
        if (_localeKey(o.locale) == key)
            return o.locale;
    const QString language = canonicalLanguageCode(locale.languageCode).toLower();
    if (language == QLatin1String("zh")) {
        const QString country = canonicalCountryCode(locale.countryCode).toUpper();
        if (country == QLatin1String("TW"))
            return options.at(1).locale;
        if (country == QLatin1String("HK"))
            return options.at(2).locale;
        // Any other country, or none, lands here: zh-CN has no exact entry and takes the first
        // one.
        return options.at(0).locale;
    }
    for (const AppLanguageOption &o : options)
        if (canonicalLanguageCode(o.locale.languageCode) == language)
            return o.locale;
    return options.at(3).locale;
}

// A missing or empty preference leaves the constructor's choice in place. Otherwise changed() is
// emitted even when the locale stays the same.
void LocaleProvider::_loadLocale()
{
    const std::optional<QString> stored = PreferencesUtils::instance().getString(kLanguageKey);
    if (!stored)
        return;
    const QString text = *stored;
    if (text.isEmpty())
        return;
    m_locale = _resolveSupportedLocale(_localeFromLanguageTag(text));
    Q_EMIT changed();
}

void LocaleProvider::setLocale(const AppLocale &requested)
{
    const AppLocale resolved = _resolveSupportedLocale(requested);
    // Compares after resolving, so asking for en-GB while English is active neither notifies nor
    // writes.
    if (_localeKey(resolved) == _localeKey(m_locale))
        return;
    m_locale = resolved;
    // Listeners hear of the change before it is saved. If the write fails, the new language still
    // holds for this run.
    Q_EMIT changed();
    const QString tag = _languageTag(resolved);
    if (!PreferencesUtils::instance().setString(kLanguageKey, tag)) {
        qDebug().noquote() << QStringLiteral("[LocaleProvider] 保存语言设置失败: ")
                + QStringLiteral("the preferences store refused the write");
        return;
    }
    qDebug().noquote() << QStringLiteral("[LocaleProvider] 语言已切换: ") + tag;
}

bool LocaleProvider::isSelected(const AppLocale &locale) const
{
    // The argument is resolved too, so de-AT counts as selected while German is active.
    return _localeKey(m_locale) == _localeKey(_resolveSupportedLocale(locale));
}

QString LocaleProvider::getLanguageDisplayName() const
{
    const QString key = _localeKey(m_locale);
    for (const AppLanguageOption &o : languageOptions())
        if (_localeKey(o.locale) == key)
            return o.displayName;
    return QStringLiteral("English");
}
