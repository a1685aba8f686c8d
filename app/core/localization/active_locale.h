#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The locale the UI is shown in. The message catalogue sets it when a locale is loaded;
// everything that formats or translates text for display reads it here.
class ActiveLocale : public QObject {
    Q_OBJECT
public:
    static ActiveLocale &instance();

    // Language code ("en", "zh", "pt"), optional script ("Hans", "Hant") and country ("TW", "BR").
    QString languageCode() const { return m_language; }
    QString scriptCode() const { return m_script; }
    QString countryCode() const { return m_country; }
    // "en", "zh_TW", "pt_BR", "zh_Hant_HK": the parts that are set, joined by "_".
    QString tag() const;

    void set(const QString &languageCode, const QString &scriptCode = QString(), const QString &countryCode = QString());

Q_SIGNALS:
    void changed();

private:
    ActiveLocale() = default;
    QString m_language = QStringLiteral("en");
    QString m_script;
    QString m_country;
};
