/*
 * Checks that the language, theme and volume-slider settings load, change and persist as the app
 * expects. Tests write through the shared preferences store or through a provider's setter, then
 * read back either with a second store opened on the same file or with a fresh provider that plays
 * the restarted app. Signal spies count changes, so setting a value already in force has to stay
 * silent and leave the store alone. The providers share one store, so each test depends on its
 * keys being cleared first.
 */
#include "core/utils/preferences_utils.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

// Test data columns carry their values through Qt's meta-type system, so the type is declared
// here, at global scope and ahead of its first use as a column.
Q_DECLARE_METATYPE(AppLocale)

namespace {
// The country comes before the script, unlike in a language tag: zh-Hant-TW is written loc("zh",
// "TW", "Hant").
AppLocale loc(const QString &language, const QString &country = QString(), const QString &script = QString())
{
    return AppLocale{language, country, script};
}
// What a restarted app reads: a second store opened on the same file.
QString storedValue(const QString &key)
{
    PreferencesUtils reopened(PreferencesUtils::instance().filePath());
    // A missing key and a stored empty string both come back empty here; isStored tells them
    // apart.
    return reopened.getString(key).value_or(QString());
}
bool isStored(const QString &key)
{
    PreferencesUtils reopened(PreferencesUtils::instance().filePath());
    return reopened.contains(key);
}
// Whatever its type, the value is written as text: the number 3 goes in as "3". That lets a test
// also plant text such as "blue" where a number is expected.
void store(const QString &key, const QVariant &value)
{
    PreferencesUtils::instance().setString(key, value.toString());
}
} // namespace

class AppSettingsProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. Only the keys listed are
    // removed, so a test of another setting has to add its key here or it will see what earlier
    // tests left.
    void init()
    {
        for (const char *key : {"app_theme", "language_code", "enable_gradual_volume_slider_control"})
            PreferencesUtils::instance().remove(QString::fromLatin1(key));
    }

    // A key is the language, a dash and the country if one is kept, so "zh-" is Chinese without a
    // country. Unlisted regions fall back within their language (zh-MO to "zh-", pt-PT to
    // "pt-BR"), and a language that finds no match ends at "en-". The case of the language does
    // not matter: DE with AT gives "de-".
    void localeResolution_data()
    {
        QTest::addColumn<AppLocale>("input");
        QTest::addColumn<QString>("key");
        QTest::newRow("pt-PT") << loc("pt", "PT") << "pt-BR";
        QTest::newRow("pt") << loc("pt") << "pt-BR";
        QTest::newRow("zh-MO") << loc("zh", "MO") << "zh-";
        QTest::newRow("zh-SG") << loc("zh", "SG") << "zh-";
        QTest::newRow("zh") << loc("zh") << "zh-";
        QTest::newRow("zh-Hant-TW") << loc("zh", "TW", "Hant") << "zh-TW";
        QTest::newRow("zh-HK") << loc("zh", "HK") << "zh-HK";
        QTest::newRow("en-GB") << loc("en", "GB") << "en-";
        QTest::newRow("xx") << loc("xx") << "en-";
        QTest::newRow("upper-case language") << loc("DE", "AT") << "de-";
        QTest::newRow("deprecated iw") << loc("iw", "IL") << "en-";
        QTest::newRow("ar-EG") << loc("ar", "EG") << "ar-";
    }
    void localeResolution()
    {
        QFETCH(AppLocale, input);
        QFETCH(QString, key);
        QCOMPARE(LocaleProvider::_localeKey(LocaleProvider::_resolveSupportedLocale(input)), key);
    }

    // These rows cover parsing alone, before any match against the supported languages. Dash and
    // underscore both separate parts, and outdated codes are replaced in either half: in-TP
    // becomes id-TL.
    void storedTagsAndCanonicalCodes_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        // With two parts the second is taken as a country and upper-cased, even when it is a
        // script. With three, as in zh_Hant_TW, the script is left out of the key.
        QTest::newRow("zh-Hant: the last part is the country") << "zh-Hant" << "zh-HANT";
        QTest::newRow("en_US") << "en_US" << "en-US";
        QTest::newRow("zh_Hant_TW") << "zh_Hant_TW" << "zh-TW";
        QTest::newRow("iw-IL canonical") << "iw-IL" << "he-IL";
        QTest::newRow("de-DD canonical") << "de-DD" << "de-DE";
        QTest::newRow("my-BU canonical") << "my-BU" << "my-MM";
        QTest::newRow("in-TP canonical") << "in-TP" << "id-TL";
        QTest::newRow("fr-FX") << "fr-FX" << "fr-FR";
        QTest::newRow("ar-YD") << "ar-YD" << "ar-YE";
        QTest::newRow("fr-ZR") << "fr-ZR" << "fr-CD";
    }
    void storedTagsAndCanonicalCodes()
    {
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QCOMPARE(LocaleProvider::_localeKey(LocaleProvider::_localeFromLanguageTag(tag)), key);
    }

    // Loading parses the tag and then resolves it, so zh-Hant, which parses to "zh-HANT", ends at
    // "zh-".
    void storedTagResolvesOnLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::newRow("zh-Hant") << "zh-Hant" << "zh-";
        QTest::newRow("en_US") << "en_US" << "en-";
        QTest::newRow("xx") << "xx" << "en-";
        QTest::newRow("pt-BR") << "pt-BR" << "pt-BR";
        QTest::newRow("ja") << "ja" << "ja-";
    }
    void storedTagResolvesOnLoad()
    {
        QFETCH(QString, stored);
        QFETCH(QString, key);
        store(QStringLiteral("language_code"), stored);
        // No row expects Korean, so each load is a real change and must signal exactly once.
        LocaleProvider provider(loc("ko"), nullptr);
        QSignalSpy spy(&provider, &LocaleProvider::changed);
        provider._loadLocale();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(LocaleProvider::_localeKey(provider.locale()), key);
    }

    void languageChoiceSurvivesRestart()
    {
        {
            LocaleProvider provider(loc("en", "GB"), nullptr);
            QCOMPARE(provider.getLanguageDisplayName(), QStringLiteral("English"));
            QSignalSpy spy(&provider, &LocaleProvider::changed);
            // en-GB and en both resolve to "en-", so this choice changes nothing: no signal and no
            // write.
            provider.setLocale(loc("en"));
            QCOMPARE(spy.count(), 0);
            QVERIFY(!isStored(QStringLiteral("language_code")));
            provider.setLocale(loc("pt", "PT"));
            QCOMPARE(spy.count(), 1);
            // The resolved locale is stored, not the one asked for: pt-PT is saved as pt-BR.
            QCOMPARE(storedValue(QStringLiteral("language_code")), QStringLiteral("pt-BR"));
        }
        // Starting from English, the Portuguese name can only have come from the store.
        LocaleProvider restarted(loc("en"), nullptr);
        restarted._loadLocale();
        QCOMPARE(restarted.getLanguageDisplayName(), QStringLiteral("Português (Brasil)"));

        restarted.setLocale(loc("zh", "CN"));
        QVERIFY(restarted.isSelected(loc("zh", "CN")));
        QVERIFY(restarted.isSelected(loc("zh")));
        QVERIFY(!restarted.isSelected(loc("zh", "TW")));
        // The stored tag has no trailing dash, unlike the key "zh-".
        QCOMPARE(storedValue(QStringLiteral("language_code")), QStringLiteral("zh"));
        // This count has to change whenever a language is added or removed.
        QCOMPARE(LocaleProvider::languageOptions().size(), 13);
    }

    // The first load finds no key, the second an empty string; neither may signal or move the
    // locale.
    void emptyStoreLeavesLocale()
    {
        LocaleProvider provider(loc("fr"), nullptr);
        QSignalSpy spy(&provider, &LocaleProvider::changed);
        provider._loadLocale();
        store(QStringLiteral("language_code"), QString());
        provider._loadLocale();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(LocaleProvider::_localeKey(provider.locale()), QStringLiteral("fr-"));
    }

    void themeFreshInstallAndRestart()
    {
        {
            ThemeProvider theme;
            QCOMPARE(theme.theme(), AppTheme::dark);
            QSignalSpy spy(&theme, &ThemeProvider::changed);
            theme.loadTheme();
            // Loading signals even when the theme stays dark, whereas setting the current theme
            // again does not.
            QCOMPARE(spy.count(), 1);
            QCOMPARE(theme.theme(), AppTheme::dark);
            theme.setTheme(AppTheme::dark);
            QCOMPARE(spy.count(), 1);
            QVERIFY(!isStored(QStringLiteral("app_theme")));
            theme.setTheme(AppTheme::white);
            QCOMPARE(spy.count(), 2);
            QCOMPARE(storedValue(QStringLiteral("app_theme")).toInt(), 1);
        }
        ThemeProvider restarted;
        restarted.loadTheme();
        QCOMPARE(restarted.theme(), AppTheme::white);
        QCOMPARE(restarted.primaryTextColor(), QColor(Qt::black));
        QVERIFY(!restarted.switchThumbColor(true).has_value());
    }

    // The theme is dark before and after every load, so the signal count tells the cases apart: 3
    // loads as dark and signals, while -1 and "blue" are passed over silently.
    void themeBadStoredValues()
    {
        store(QStringLiteral("app_theme"), 3);
        ThemeProvider theme;
        QSignalSpy spy(&theme, &ThemeProvider::changed);
        theme.loadTheme();
        QCOMPARE(theme.theme(), AppTheme::dark);
        QCOMPARE(spy.count(), 1);

        store(QStringLiteral("app_theme"), -1);
        theme.loadTheme();
        QCOMPARE(spy.count(), 1);
        store(QStringLiteral("app_theme"), QStringLiteral("blue"));
        theme.loadTheme();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(theme.theme(), AppTheme::dark);
    }

    // English and Chinese names match exactly, case included; other names select dark.
    void themeByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("theme");
        QTest::newRow("Blue") << "Blue" << int(AppTheme::blue);
        QTest::newRow("蓝色") << "蓝色" << int(AppTheme::blue);
        QTest::newRow("White") << "White" << int(AppTheme::white);
        QTest::newRow("白色") << "白色" << int(AppTheme::white);
        QTest::newRow("Dark") << "Dark" << int(AppTheme::dark);
        QTest::newRow("blue in lower case") << "blue" << int(AppTheme::dark);
        QTest::newRow("unknown") << "Sepia" << int(AppTheme::dark);
    }
    void themeByName()
    {
        QFETCH(QString, name);
        QFETCH(int, theme);
        ThemeProvider provider;
        provider.setTheme(AppTheme::white);
        // The starting theme must differ from the expected one, or a call that did nothing would
        // pass.
        if (theme == int(AppTheme::white))
            provider.setTheme(AppTheme::blue);
        provider.setThemeByName(name);
        QCOMPARE(int(provider.theme()), theme);
    }

    void themeColours()
    {
        ThemeProvider provider;
        // The values read alpha, red, green, blue: 0xB3FFFFFF is white at 179/255, about 70%
        // opacity.
        QCOMPARE(provider.pageBackgroundColor().rgba(), 0xFF030305u);
        QCOMPARE(provider.secondaryTextColor().rgba(), 0xB3FFFFFFu);
        QCOMPARE(provider.iconDisabledColor().rgba(), 0x62FFFFFFu);
        // Dereferencing is possible here because the dark theme gives a colour for both switch
        // states; in the white theme the switched-on state gives none.
        QCOMPARE(provider.switchThumbColor(false)->rgba(), 0x62FFFFFFu);
        QCOMPARE(provider.switchThumbColor(true)->rgba(), 0xFFFFFFFFu);
        provider.setTheme(AppTheme::blue);
        QCOMPARE(provider.cardColor().rgba(), 0xFF15313Du);
        QCOMPARE(provider.pageBackgroundPicture(), QStringLiteral("assets/images/bg_home.png"));
        provider.setTheme(AppTheme::white);
        QCOMPARE(provider.surfaceColor().rgba(), 0x14000000u);
        QCOMPARE(provider.iconDisabledColor().rgba(), 0x61000000u);
        QCOMPARE(provider.accentColor().rgba(), 0xFF0B6FA4u);
        QCOMPARE(provider.cardColor().rgba(), 0xFFFFFFFFu);
        provider.setTheme(AppTheme::dark);
        QCOMPARE(provider.accentColor().rgba(), 0xFF52C8FFu);
    }

    void gradualVolumeSettingSurvivesRestart()
    {
        {
            VolumeSliderSettingsProvider settings;
            QVERIFY(settings.enableGradualVolumeSliding());
            QSignalSpy spy(&settings, &VolumeSliderSettingsProvider::changed);
            settings.loadSettings();
            QCOMPARE(spy.count(), 1);
            settings.setEnableGradualVolumeSliding(true);
            QCOMPARE(spy.count(), 1);
            // Confirming the default writes nothing, so the key appears only after a real change.
            QVERIFY(!isStored(QStringLiteral("enable_gradual_volume_slider_control")));
            settings.setEnableGradualVolumeSliding(false);
            QCOMPARE(spy.count(), 2);
        }
        VolumeSliderSettingsProvider restarted;
        restarted.loadSettings();
        // Sliding is on by default, so off can only have been read from the store.
        QVERIFY(!restarted.enableGradualVolumeSliding());
    }
};

VH_TEST_CLASS(AppSettingsProvidersTest)
#include "app_settings_providers_test.moc"
