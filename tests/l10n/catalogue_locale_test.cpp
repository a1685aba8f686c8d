/*
 * Checks which catalogue class a language and country lead to, how locale names and outdated codes
 * are normalised, and how the active catalogue follows ActiveLocale. Most tests go through
 * lookupS, which hands its caller a new catalogue or throws UnsupportedLocaleError.
 * activationFollowsTheLocale instead switches the process-wide catalogue behind S::of(), and with
 * it the layout direction of the application. It expects English at its start and activates
 * English again at its end, so that whatever runs later in the process finds the state it began
 * with.
 */
#include "generated/l10n/app_localizations.h"

#include "core/localization/active_locale.h"
#include "support/test_registry.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <typeinfo>

class CatalogueLocaleTest : public QObject {
    Q_OBJECT
    // The class of the catalogue looked up for a locale; typeid(void) when none is found.
    static const std::type_info &classFor(const QString &language, const QString &country)
    {
        // The catalogue dies when this method returns, but the returned reference stays valid,
        // because type_info objects live until the program ends.
        const std::unique_ptr<S> s = lookupS(language, country);
        const S *catalogue = s.get();
        return catalogue ? typeid(*catalogue) : typeid(void);
    }

private Q_SLOTS:
    void resolvesLocale_data()
    {
        // localeName is the name of the catalogue that was found, not of the locale asked for:
        // en_GB is answered by the "en" catalogue and de_AT by "de".
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("localeName");
        QTest::newRow("en") << "en" << "" << "" << "en";
        QTest::newRow("en_US") << "en" << "US" << "" << "en";
        QTest::newRow("en_GB") << "en" << "GB" << "" << "en";
        QTest::newRow("pt_BR") << "pt" << "BR" << "" << "pt_BR";
        QTest::newRow("pt_PT") << "pt" << "PT" << "" << "pt";
        QTest::newRow("pt") << "pt" << "" << "" << "pt";
        QTest::newRow("zh") << "zh" << "" << "" << "zh";
        QTest::newRow("zh_CN") << "zh" << "CN" << "" << "zh";
        QTest::newRow("zh_SG") << "zh" << "SG" << "" << "zh";
        // Macau has no class of its own and gets the base "zh" catalogue; among the Chinese
        // locales here only HK and TW lead elsewhere.
        QTest::newRow("zh_MO") << "zh" << "MO" << "" << "zh";
        QTest::newRow("zh_HK") << "zh" << "HK" << "" << "zh_HK";
        QTest::newRow("zh_TW") << "zh" << "TW" << "" << "zh_TW";
        // The script is not looked at: only the country picks the traditional classes.
        QTest::newRow("zh_Hant_TW") << "zh" << "TW" << "Hant" << "zh_TW";
        QTest::newRow("zh_Hant") << "zh" << "" << "Hant" << "zh";
        QTest::newRow("zh_Hans_HK") << "zh" << "HK" << "Hans" << "zh_HK";
        QTest::newRow("ar_EG") << "ar" << "EG" << "" << "ar";
        QTest::newRow("de_AT") << "de" << "AT" << "" << "de";
        QTest::newRow("es_MX") << "es" << "MX" << "" << "es";
        QTest::newRow("fr_CA") << "fr" << "CA" << "" << "fr";
        QTest::newRow("ja_JP") << "ja" << "JP" << "" << "ja";
        QTest::newRow("ko_KR") << "ko" << "KR" << "" << "ko";
        QTest::newRow("pl_PL") << "pl" << "PL" << "" << "pl";
        QTest::newRow("ru_RU") << "ru" << "RU" << "" << "ru";
        // A deprecated region is replaced first and changes nothing for a supported language.
        QTest::newRow("de_DD") << "de" << "DD" << "" << "de";
        QTest::newRow("fr_FX") << "fr" << "FX" << "" << "fr";
    }

    void resolvesLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, script);
        QFETCH(QString, localeName);
        const std::unique_ptr<S> s = lookupS(language, country, script);
        QVERIFY(s);
        QCOMPARE(s->localeName(), localeName);
        // isSupported() takes the language alone here, so a country without a catalogue of its own
        // does not make a locale unsupported.
        QVERIFY(S::isSupported(language));
    }

    // Compares exact types, which localeName() alone would not prove.
    void picksTheClass()
    {
        QCOMPARE(classFor(QStringLiteral("pt"), QStringLiteral("BR")), typeid(SPtBr));
        QCOMPARE(classFor(QStringLiteral("pt"), QStringLiteral("PT")), typeid(SPt));
        QCOMPARE(classFor(QStringLiteral("zh"), QStringLiteral("HK")), typeid(SZhHk));
        QCOMPARE(classFor(QStringLiteral("zh"), QStringLiteral("TW")), typeid(SZhTw));
        QCOMPARE(classFor(QStringLiteral("zh"), QStringLiteral("MO")), typeid(SZh));
        // The casts show that SPtBr is also an SPt and SZhTw also an SZh; a variant can thus
        // inherit the texts it does not override. The temporary catalogue lives until the whole
        // expression ends, so the pointer is tested while its object still exists.
        QVERIFY(dynamic_cast<SPt *>(lookupS(QStringLiteral("pt"), QStringLiteral("BR")).get()));
        QVERIFY(dynamic_cast<SZh *>(lookupS(QStringLiteral("zh"), QStringLiteral("TW")).get()));
        // Each call gives a fresh instance.
        const auto a = lookupS(QStringLiteral("en"));
        const auto b = lookupS(QStringLiteral("en"));
        // Both catalogues are alive at this point, so different addresses prove that there are two
        // objects.
        QVERIFY(a.get() != b.get());
        QCOMPARE(a->retry(), b->retry());
    }

    void everySupportedTagLoads()
    {
        for (const QString &tag : S::supportedLocaleTags()) {
            // "pt_BR" has its separator at index 2 and splits into "pt" and "BR". A tag without a
            // separator, such as "en", is the language itself and leaves the country null.
            const qsizetype split = tag.indexOf(QLatin1Char('_'));
            const QString language = split < 0 ? tag : tag.left(split);
            const QString country = split < 0 ? QString() : tag.mid(split + 1);
            const std::unique_ptr<S> s = lookupS(language, country);
            QCOMPARE(s->localeName(), tag);
        }
        // Adding a locale changes this number, and kAll in catalogue_texts_test.cpp lists the same
        // set by hand.
        QCOMPARE(S::supportedLocaleTags().size(), 14);
    }

    void fromQLocale()
    {
        QCOMPARE(lookupS(QLocale(QLocale::Portuguese, QLocale::Brazil))->localeName(), QStringLiteral("pt_BR"));
        QCOMPARE(lookupS(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan))->localeName(),
                 QStringLiteral("zh_TW"));
        QCOMPARE(lookupS(QLocale(QLocale::English, QLocale::UnitedKingdom))->localeName(), QStringLiteral("en"));
        QVERIFY(S::isSupported(QLocale(QLocale::Arabic, QLocale::Egypt)));
        QVERIFY(!S::isSupported(QLocale(QLocale::Hebrew)));
    }

    // The text column is the locale as the error message prints it: the language, then an
    // underscore and the country if there is one. The codes appear as they were passed, so "iw" is
    // not shown as "he".
    void rejectsUnsupported_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("text");
        QTest::newRow("he") << "he" << "" << "he";
        QTest::newRow("iw deprecated for he") << "iw" << "IL" << "iw_IL";
        // Language codes are matched with their case: "en" is supported and "EN" is not.
        QTest::newRow("upper-case EN") << "EN" << "" << "EN";
        QTest::newRow("xx") << "xx" << "" << "xx";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("country alone is no language") << "BR" << "pt" << "BR_pt";
    }

    void rejectsUnsupported()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, text);
        QVERIFY(!S::isSupported(language));
        // lookupS reports an unsupported locale by throwing, not by a null result. If nothing is
        // thrown, QFAIL ends the test before the handler is needed.
        try {
            lookupS(language, country);
            QFAIL("lookupS accepted an unsupported locale");
        } catch (const UnsupportedLocaleError &e) {
            const QString message = e.message();
            // Naming the type QString builds the string at once; with auto, the % operators could
            // leave a builder that refers to temporaries already gone.
            const QString head = QStringLiteral("S.delegate failed to load unsupported locale \"") % text
                % QStringLiteral("\". ");
            QVERIFY2(message.startsWith(head), qPrintable(message));
            // Some explanation has to follow the head, but its wording is not fixed here.
            QVERIFY(message.size() > head.size());
        }
    }

    void canonicalNames_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("short") << "en" << "en";
        // The hyphen stays, unlike in the five-character "pt-br" below, which becomes "pt_BR".
        QTest::newRow("four characters unchanged") << "pt-b" << "pt-b";
        QTest::newRow("hyphen") << "pt-br" << "pt_BR";
        QTest::newRow("underscore") << "zh_tw" << "zh_TW";
        // The separator is found after a three-letter language too, here at index 3.
        QTest::newRow("three-letter language") << "fil-ph" << "fil_PH";
        // The hyphen becomes an underscore, but the four-letter part after it is not put into
        // upper case as a two-letter country is.
        QTest::newRow("long region kept") << "zh-hant" << "zh_hant";
        QTest::newRow("no separator") << "english" << "english";
    }

    void canonicalNames()
    {
        QFETCH(QString, tag);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalLocaleName(tag), canonical);
    }

    // Replacing a code does not make it supported: "iw" becomes "he", for which there is no
    // catalogue, so looking it up still fails.
    void deprecatedSubtags()
    {
        QCOMPARE(canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
        QCOMPARE(canonicalLanguageCode(QStringLiteral("in")), QStringLiteral("id"));
        QCOMPARE(canonicalLanguageCode(QStringLiteral("ji")), QStringLiteral("yi"));
        QCOMPARE(canonicalLanguageCode(QStringLiteral("jw")), QStringLiteral("jv"));
        QCOMPARE(canonicalLanguageCode(QStringLiteral("mo")), QStringLiteral("ro"));
        QCOMPARE(canonicalLanguageCode(QStringLiteral("en")), QStringLiteral("en"));
        // The two lists are read in parallel: each entry of from is replaced by the entry of to at
        // the same index, so they must keep the same length and order.
        const QStringList from{QStringLiteral("BU"), QStringLiteral("DD"), QStringLiteral("FX"),
                               QStringLiteral("TP"), QStringLiteral("YD"), QStringLiteral("ZR")};
        const QStringList to{QStringLiteral("MM"), QStringLiteral("DE"), QStringLiteral("FR"),
                             QStringLiteral("TL"), QStringLiteral("YE"), QStringLiteral("CD")};
        for (qsizetype i = 0; i < from.size(); ++i)
            QCOMPARE(canonicalCountryCode(from[i]), to[i]);
    }

    void activationFollowsTheLocale()
    {
        // English until a locale is activated.
        QCOMPARE(S::of().localeName(), QStringLiteral("en"));
        const S &english = S::of();
        // The spy is connected before the first switch, so its count covers each change from here
        // on.
        QSignalSpy changed(&ActiveLocale::instance(), &ActiveLocale::changed);

        QVERIFY(S::activate(QStringLiteral("zh"), QStringLiteral("TW"), QStringLiteral("Hant")));
        QCOMPARE(S::of().localeName(), QStringLiteral("zh_TW"));
        QCOMPARE(ActiveLocale::instance().tag(), QStringLiteral("zh_TW"));
        // Language, country and script change together and give one signal, not one for each part.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

        QVERIFY(S::activate(QLocale(QLocale::Arabic, QLocale::Egypt)));
        QCOMPARE(S::of().localeName(), QStringLiteral("ar"));
        QCOMPARE(ActiveLocale::instance().tag(), QStringLiteral("ar"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);

        // An unsupported locale leaves everything as it was.
        QVERIFY(!S::activate(QStringLiteral("he")));
        QCOMPARE(S::of().localeName(), QStringLiteral("ar"));
        // One signal for zh_TW and one for ar; the refused "he" added none.
        QCOMPARE(changed.count(), 2);

        QVERIFY(S::activate(QStringLiteral("en"), QStringLiteral("US")));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(ActiveLocale::instance().tag(), QStringLiteral("en"));
        // Whoever sets ActiveLocale, the catalogue follows it.
        ActiveLocale::instance().set(QStringLiteral("pt"), QString(), QStringLiteral("BR"));
        // The arguments of set() above are language, script, country, whereas S::activate() takes
        // language, country, script. The empty second argument is the script, and "BR" reaches the
        // catalogue as the country.
        QCOMPARE(S::of().localeName(), QStringLiteral("pt_BR"));
        ActiveLocale::instance().set(QStringLiteral("ar"));
        QCOMPARE(S::of().localeName(), QStringLiteral("ar"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        ActiveLocale::instance().set(QStringLiteral("he"));
        // set() was called directly this time, so there is no result to refuse the locale; the
        // catalogue just stays at the last supported one.
        QCOMPARE(S::of().localeName(), QStringLiteral("ar"));
        // A screen rebuilding on the change signal already reads the new catalogue.
        QString seen;
        // The lambda writes to a local variable, so the connection must be cut before this method
        // returns. this is the context object, which lives longer than the variable.
        const auto connection = connect(&ActiveLocale::instance(), &ActiveLocale::changed, this,
                                        [&seen] { seen = S::of().localeName(); });
        QVERIFY(S::activate(QStringLiteral("de"), QStringLiteral("CH")));
        disconnect(connection);
        QCOMPARE(seen, QStringLiteral("de"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

        QVERIFY(S::activate(QStringLiteral("en"), QStringLiteral("US")));
        // A reference taken before a switch stays valid.
        QCOMPARE(english.retry(), QStringLiteral("Retry"));
        // Going back to English gives the very object that was active at the start, not a new one
        // as lookupS would.
        QCOMPARE(&S::of(), &english);
    }
};

VH_TEST_CLASS(CatalogueLocaleTest)
#include "catalogue_locale_test.moc"
