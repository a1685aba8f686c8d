/*
 * Checks which plural form the song-count texts take. songCountsFollowIcu works out the expected
 * form for each count from 0 to 200, using ICU's plural rules rather than the catalogue's own
 * selection, and takes the text of that form from kSongCounts. The data-driven tests add fixed
 * examples for kugouSongsCount() and songsCount(), two messages with texts of their own.
 * fallbackOfMissingForms calls the selection function directly, with sets of forms that leave some
 * categories out.
 */
#include "generated/l10n/app_localizations.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <memory>

namespace {

// The index into forms is the category number returned by icuCategory, so both must keep the same
// order. The entries for zero, one and other are read without a null check and must be given for
// each locale.
struct Forms {
    const char *language;
    const char *country;
    // zero, one, two, few, many, other as the locale gives them; nullptr where it has none.
    const char *forms[6];
};

// The song-count forms of every locale with plural forms.
const Forms kSongCounts[] = {
    {"ar", "", {"0 أغنية", "{count} أغنية", "{count} أغنيتان", "{count} أغانٍ", "{count} أغنية", "{count} أغنية"}},
    {"de", "", {"0 Titel", "1 Titel", nullptr, nullptr, nullptr, "{count} Titel"}},
    {"en", "", {"0 songs", "1 song", nullptr, nullptr, nullptr, "{count} songs"}},
    {"es", "", {"0 canciones", "1 canción", nullptr, nullptr, nullptr, "{count} canciones"}},
    {"fr", "", {"0 titre", "1 titre", nullptr, nullptr, nullptr, "{count} titres"}},
    {"ja", "", {"0曲", "1曲", nullptr, nullptr, nullptr, "{count}曲"}},
    {"ko", "", {"0곡", "1곡", nullptr, nullptr, nullptr, "{count}곡"}},
    {"pl", "", {"0 utworów", "{count} utwór", nullptr, "{count} utwory", "{count} utworów", "{count} utworu"}},
    {"pt", "", {"0 músicas", "1 música", nullptr, nullptr, nullptr, "{count} músicas"}},
    {"pt", "BR", {"0 músicas", "1 música", nullptr, nullptr, nullptr, "{count} músicas"}},
    {"ru", "", {"0 песен", "{count} песня", nullptr, "{count} песни", "{count} песен", "{count} песни"}},
};

// The category ICU gives for a count, independent of the catalogue's own selection code.
int icuCategory(const char *localeName, int count)
{
    // ICU functions do nothing when they are passed a status that already holds an error, so it
    // has to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(localeName), status));
    // The caller checks for -1 before using the result as an index.
    if (U_FAILURE(status))
        return -1;
    std::string keyword;
    // The keyword is turned into its index in names: 22 in Polish gives "few" and so 3.
    rules->select(count).toUTF8String(keyword);
    const char *names[] = {"zero", "one", "two", "few", "many", "other"};
    for (int i = 0; i < 6; ++i) {
        if (keyword == names[i])
            return i;
    }
    return 5;
}

} // namespace

class CataloguePluralTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void songCountsFollowIcu()
    {
        for (const Forms &locale : kSongCounts) {
            const auto s = lookupS(QString::fromLatin1(locale.language), QString::fromLatin1(locale.country));
            // Kept in a variable because constData() points into it during the whole loop over the
            // counts.
            const QByteArray name = s->localeName().toLatin1();
            for (int count = 0; count <= 200; ++count) {
                int form;
                // Exact counts come before the language's rules. ICU puts 0 in French and
                // Portuguese into "one", which would give "1 titre" for no songs at all; the zero
                // form gives "0 titre".
                if (count == 0)
                    form = 0;
                else if (count == 1)
                    form = 1;
                else if (count == 2 && locale.forms[2])
                    form = 2;
                else {
                    form = icuCategory(name.constData(), count);
                    QVERIFY(form >= 0);
                    // Same fallback as in the selection code: a missing "two" takes "few" if there
                    // is one, and any other missing form takes "other".
                    if (!locale.forms[form])
                        form = (form == 2 && locale.forms[3]) ? 3 : 5;
                }
                // A form such as "1 Titel" has no placeholder and stays as it is. Russian needs
                // one even in its "one" form, since 21 falls into that category and must read "21
                // песня".
                const QString expected = QString::fromUtf8(locale.forms[form])
                                             .replace(QStringLiteral("{count}"), QString::number(count));
                QCOMPARE(s->kugouSongsCount(count), expected);
            }
        }
    }

    void givenSelections_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en 0") << "en" << 0 << "0 songs";
        QTest::newRow("en 1") << "en" << 1 << "1 song";
        QTest::newRow("en 2") << "en" << 2 << "2 songs";
        QTest::newRow("en 5") << "en" << 5 << "5 songs";
        QTest::newRow("pl 0") << "pl" << 0 << "0 utworów";
        QTest::newRow("pl 1") << "pl" << 1 << "1 utwór";
        QTest::newRow("pl 2") << "pl" << 2 << "2 utwory";
        QTest::newRow("pl 3") << "pl" << 3 << "3 utwory";
        QTest::newRow("pl 5") << "pl" << 5 << "5 utworów";
        // The last digit decides in Polish: 22 ends in 2 and takes "few" like 2, while 25 takes
        // "many" like 5.
        QTest::newRow("pl 22") << "pl" << 22 << "22 utwory";
        QTest::newRow("pl 25") << "pl" << 25 << "25 utworów";
        QTest::newRow("ru 21") << "ru" << 21 << "21 песня";
        // Russian 11 ends in 1 but is an exception and takes "many", unlike 21 above.
        QTest::newRow("ru 11") << "ru" << 11 << "11 песен";
        QTest::newRow("ar 0") << "ar" << 0 << "0 أغنية";
        QTest::newRow("ar 2") << "ar" << 2 << "2 أغنيتان";
        QTest::newRow("ar 3") << "ar" << 3 << "3 أغانٍ";
        // In Arabic 3 to 10 take "few", 11 starts "many", and 100 is "other", whose word here is
        // the same as that of "many".
        QTest::newRow("ar 10") << "ar" << 10 << "10 أغانٍ";
        QTest::newRow("ar 11") << "ar" << 11 << "11 أغنية";
        QTest::newRow("ar 100") << "ar" << 100 << "100 أغنية";
        QTest::newRow("fr 0 exact zero") << "fr" << 0 << "0 titre";
        QTest::newRow("pt 0 exact zero") << "pt" << 0 << "0 músicas";
        QTest::newRow("zh no plural") << "zh" << 1 << "1首歌曲";
        QTest::newRow("zh many") << "zh" << 7 << "7首歌曲";
    }

    void givenSelections()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(lookupS(language)->kugouSongsCount(count), expected);
    }

    // The library's and playlists' song counts ("1 song" under a playlist of one).
    void librarySongCounts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en 0") << "en" << 0 << "0 songs";
        QTest::newRow("en 1") << "en" << 1 << "1 song";
        QTest::newRow("en 14") << "en" << 14 << "14 songs";
        QTest::newRow("es 1") << "es" << 1 << "1 canción";
        QTest::newRow("ar 2") << "ar" << 2 << "2 أغنيتان";
        QTest::newRow("ar 3") << "ar" << 3 << "3 أغانٍ";
        // This Polish text puts the number after a label, so the noun does not change with the
        // count.
        QTest::newRow("pl keeps its label") << "pl" << 1 << "Utwory: 1";
        QTest::newRow("zh no plural") << "zh" << 1 << "1 首歌曲";
    }

    void librarySongCounts()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(lookupS(language)->songsCount(count), expected);
    }

    // kSongCounts has no Chinese rows, so the two variants are checked here: one text serves 0, 1
    // and larger counts.
    void traditionalChineseHasNoPluralChoice()
    {
        for (const char *country : {"HK", "TW"}) {
            const auto s = lookupS(QStringLiteral("zh"), QString::fromLatin1(country));
            QCOMPARE(s->kugouSongsCount(0), QStringLiteral("0首歌曲"));
            QCOMPARE(s->kugouSongsCount(1), QStringLiteral("1首歌曲"));
            QCOMPARE(s->kugouSongsCount(42), QStringLiteral("42首歌曲"));
        }
    }

    void fallbackOfMissingForms()
    {
        // Only "other" given: every count takes it.
        bool onlyOther[6] = {false, false, false, false, false, true};
        // The flags tell which forms a message has, in the order zero, one, two, few, many, other.
        // Even the exact counts 0 and 1 go to "other" when their forms are missing.
        QCOMPARE(selectPluralForm(QStringLiteral("en"), 0, onlyOther), PluralCategory::Other);
        QCOMPARE(selectPluralForm(QStringLiteral("en"), 1, onlyOther), PluralCategory::Other);
        // "two" falls back to "few", then to "other".
        bool withFew[6] = {true, true, false, true, true, true};
        QCOMPARE(selectPluralForm(QStringLiteral("ar"), 2, withFew), PluralCategory::Few);
        // No fallback takes place here: 102 is "other" by the Arabic rules, as only 2 itself is
        // "two". It must not be treated like 2 because of its last digit.
        QCOMPARE(selectPluralForm(QStringLiteral("ar"), 102, withFew), PluralCategory::Other);
        bool noFew[6] = {true, true, false, false, false, true};
        QCOMPARE(selectPluralForm(QStringLiteral("ar"), 2, noFew), PluralCategory::Other);
        // Polish 5 is "many"; without that form it goes straight to "other".
        QCOMPARE(selectPluralForm(QStringLiteral("pl"), 5, noFew), PluralCategory::Other);
        // A locale name without rules of its own takes its language's.
        QCOMPARE(cldrPluralCategory(QStringLiteral("pt_BR"), 0), cldrPluralCategory(QStringLiteral("pt"), 0));
        // Chinese has a single category, so 1 is "other" as well.
        QCOMPARE(cldrPluralCategory(QStringLiteral("zh_HK"), 1), PluralCategory::Other);
    }
};

VH_TEST_CLASS(CataloguePluralTest)
#include "catalogue_plural_test.moc"
