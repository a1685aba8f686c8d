/*
 * Holds the one process-wide locale and announces a change only when language, script or country
 * really differs.
 */
#include "core/localization/active_locale.h"

#include <QtCore/QStringList>

ActiveLocale &ActiveLocale::instance()
{
    static ActiveLocale locale;
    return locale;
}

QString ActiveLocale::tag() const
{
    QStringList parts{m_language};
    if (!m_script.isEmpty())
        parts << m_script;
    if (!m_country.isEmpty())
        parts << m_country;
    return parts.join(QLatin1Char('_'));
}

void ActiveLocale::set(const QString &languageCode, const QString &scriptCode, const QString &countryCode)
{
    const QString language = languageCode.isEmpty() ? QStringLiteral("en") : languageCode;
    if (language == m_language && scriptCode == m_script && countryCode == m_country)
        return;
    // All three parts are stored before the signal, so a slot that calls tag() sees the new locale
    // whole.
    m_language = language;
    m_script = scriptCode;
    m_country = countryCode;
    Q_EMIT changed();
}
