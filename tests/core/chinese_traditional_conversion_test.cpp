/*
 * Checks the conversion of Chinese interface text to the Traditional wording of Taiwan and Hong
 * Kong, against fixed samples, ICU's transliterator and the app's own list of fixed texts.
 * convert() compares whole texts, where a known phrase can win over character-by-character
 * conversion, while astralValues() and seededFromIcu() look into the character table itself. The
 * tests share no state, so their order does not matter.
 */
#include "core/localization/chinese_traditional_conversion.h"
#include "core/localization/hardcoded_ui_text.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }
} // namespace

class ChineseTraditionalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("taiwan");
        QTest::addColumn<QString>("hongKong");
        QTest::newRow("save") << u(u"保存") << u(u"儲存") << u(u"保存");
        QTest::newRow("refresh") << u(u"刷新") << u(u"重新整理") << u(u"刷新");
        QTest::newRow("menu") << u(u"菜单") << u(u"選單") << u(u"菜單");
        QTest::newRow("platform") << u(u"流媒体平台") << u(u"流媒體平臺") << u(u"流媒體平台");
        // The trailing space makes this differ from the phrase in the first row, so only single
        // characters are converted and the Taiwan text keeps 保存 instead of becoming 儲存.
        QTest::newRow("not a phrase key") << u(u"保存 ") << u(u"保存 ") << u(u"保存 ");
        QTest::newRow("run-time part") << u(u"设备信息 - 客厅") << u(u"設備信息 - 客廳") << u(u"設備信息 - 客廳");
        QTest::newRow("li") << u(u"里") << u(u"裡") << u(u"裏");
        QTest::newRow("zhe") << u(u"着") << u(u"著") << u(u"着");
        QTest::newRow("tai") << u(u"台") << u(u"臺") << u(u"台");
        QTest::newRow("qun") << u(u"群") << u(u"群") << u(u"羣");
        QTest::newRow("traditional variants") << u(u"說衛裏啓") << u(u"說衛裡啟") << u(u"説衞裏啓");
        QTest::newRow("shared variants") << u(u"爲衆麽") << u(u"為眾麼") << u(u"為眾麼");
        // U+20000 takes two UTF-16 units. Both must pass through unchanged, and the character
        // after them must still be converted.
        QTest::newRow("astral kept") << u(u"\U00020000设") << u(u"\U00020000設") << u(u"\U00020000設");
        // A high surrogate without its partner is kept as it is and must not swallow the character
        // that follows.
        QTest::newRow("unpaired surrogate") << u(u"\xD800设") << u(u"\xD800設") << u(u"\xD800設");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("hk weekly") << u(u"每周热门100首") << u(u"每週熱門100首") << u(u"每週熱門100首");
        QTest::newRow("publish time") << u(u"发布时间") << u(u"發佈時間") << u(u"發佈時間");
        QTest::newRow("permission wording") << u(u"需要本地网络权限") << u(u"需要本地網路權限") << u(u"需要本地網絡權限");
        QTest::newRow("genre wording") << u(u"音乐类型") << u(u"音樂類型") << u(u"音樂類型");
        QTest::newRow("parameter wording") << u(u"最近播放分页参数无效") << u(u"最近播放分頁參數無效")
                                           << u(u"最近播放分頁參數無效");
    }
    void convert()
    {
        QFETCH(QString, input);
        QFETCH(QString, taiwan);
        QFETCH(QString, hongKong);
        QCOMPARE(translateGeneratedTraditionalChineseText(input, u"TW"_qs), taiwan);
        QCOMPARE(translateGeneratedTraditionalChineseText(input, u"HK"_qs), hongKong);
        // Any other region, lower-case "hk" included, is Taiwan.
        QCOMPARE(translateGeneratedTraditionalChineseText(input, u"hk"_qs), taiwan);
    }

    void astralValues()
    {
        // A few values lie outside the basic plane and come back as two code units.
        const char32_t cp = traditionalChineseCharacter(0x34C6, u"TW"_qs);
        // 0 means that the table has no entry for the character.
        if (cp == 0)
            QSKIP("no entry for U+34C6 in this table");
        QCOMPARE(convertTraditionalChineseCharacters(u(u"\u34C6"), u"TW"_qs).size(), QChar::requiresSurrogates(cp) ? 2 : 1);
    }

    // The shared entries come from ICU's Hans-Hant; the regional rows and a few shared
    // variant forms are the only departures.
    void seededFromIcu()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> hansHant(
            icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
        QVERIFY(U_SUCCESS(status));
        QVERIFY(traditionalChineseCharacterCount(u"TW"_qs) > 2400);
        QVERIFY(traditionalChineseCharacterCount(u"HK"_qs) > 2400);
        int agree = 0;
        int differ = 0;
        // Covers the ideographs from U+3400 to U+9FFF, which all fit in one UTF-16 unit as input,
        // though their targets may not.
        for (char32_t cp = 0x3400; cp < 0xA000; ++cp) {
            const char32_t tw = traditionalChineseCharacter(cp, u"TW"_qs);
            const char32_t hk = traditionalChineseCharacter(cp, u"HK"_qs);
            // A character that stays the same must have no entry, rather than one that maps it to
            // itself.
            QVERIFY(tw != cp && hk != cp);
            // Only entries on which both regions agree are held against ICU. 台, for example,
            // becomes 臺 for Taiwan but stays 台 for Hong Kong, so it is passed over.
            if (tw == 0 || tw != hk)
                continue;
            icu::UnicodeString s = icu::UnicodeString(UChar32(cp));
            hansHant->transliterate(s);
            if (s.length() > 0 && s.char32At(0) == UChar32(tw))
                ++agree;
            else
                ++differ;
        }
        // The few shared variant forms may differ, up to 12 of them. The lower bound on agreement
        // keeps the test from passing when the loop compared almost nothing.
        QVERIFY2(differ <= 12, qPrintable(QString::number(differ)));
        QVERIFY(agree > 2400);
    }

    void phrasesCoverEveryFixedText()
    {
        for (const auto &e : hardcodedEnglishEntries()) {
            const QString tw = translateGeneratedTraditionalChineseText(e.chinese, u"TW"_qs);
            const QString hk = translateGeneratedTraditionalChineseText(e.chinese, u"HK"_qs);
            // Line breaks are part of the layout of a text, so conversion must keep their number.
            QCOMPARE(tw.count(QLatin1Char('\n')), e.chinese.count(QLatin1Char('\n')));
            // The Taiwan wording mended from machine-converted terms.
            for (const QString &artefact : {u(u"許可權"), u(u"型別"), u(u"釋出"), u(u"引數")})
                QVERIFY2(!tw.contains(artefact), qPrintable(tw));
            // An empty result is accepted only for an empty source text.
            QVERIFY(!hk.isEmpty() || e.chinese.isEmpty());
        }
    }
};

VH_TEST_CLASS(ChineseTraditionalTest)

#include "chinese_traditional_conversion_test.moc"
