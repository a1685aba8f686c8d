#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

// A UI locale: a language code, an optional script and an optional country code.
struct AppLocale {
    QString languageCode;
    QString countryCode;
    QString scriptCode;

    bool operator==(const AppLocale &other) const = default;
};

// One entry of the language settings list: the locale and its name in its own language.
struct AppLanguageOption {
    AppLocale locale;
    QString displayName;
};

// The language of the user interface; always one of the thirteen supported locales.
class LocaleProvider : public QObject {
    Q_OBJECT
public:
    // Starts from the system's locale.
    explicit LocaleProvider(QObject *parent = nullptr);
    // Starts from the given locale instead of the system's (tests, a forced language).
    LocaleProvider(const AppLocale &initial, QObject *parent);

    static const QList<AppLanguageOption> &languageOptions();

    AppLocale locale() const { return m_locale; }
    void _loadLocale();
    void setLocale(const AppLocale &locale);
    bool isSelected(const AppLocale &locale) const;
    QString getLanguageDisplayName() const;

    // The system locale as a language, script and country.
    static AppLocale systemLocale();
    // Deprecated subtags replaced by their preferred values.
    static QString canonicalLanguageCode(const QString &code);
    static QString canonicalCountryCode(const QString &code);

    static QString _localeKey(const AppLocale &locale);
    static QString _languageTag(const AppLocale &locale);
    static AppLocale _localeFromLanguageTag(const QString &text);
    static AppLocale _resolveSupportedLocale(const AppLocale &locale);

Q_SIGNALS:
    void changed();

private:
    AppLocale m_locale;
};
