/*
 * Feeds small literal JSON documents and strings to the value readers and to the quality, singer
 * and picture rules, and compares what comes back. A slot whose name has a _data partner is
 * table-driven: Qt Test calls the partner to fill the rows, then runs the slot once per row.
 * QFETCH and QTEST find the cells by column name, so those names must agree between the two slots.
 * The tests share no state and can run in any order.
 */
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;
using namespace KugouValueRules;

// Lets a singer list be the type of a test column, because Qt Test stores its cells by meta type.
// The macro has to stand at global scope and ahead of the first use of the list as a column.
Q_DECLARE_METATYPE(QList<KugouSongSinger>)

namespace {

// Builds an expected singer for a row. An avatar left out becomes an empty text, which QString
// equality treats like a null one.
KugouSongSinger singer(const char *id, const char *name, const char *avatar = "")
{
    return KugouSongSinger{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(avatar)};
}

} // namespace

// The readers of open-API replies and the rules every Kugou parser applies to qualities,
// singers and picture addresses.
class KugouValueRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readers()
    {
        const Json v = Json::parse(R"({"a":"","b":"x","n":null,"i":"42","r":"12.5","f":-3.9,"t":" OK ","y":"Yes","z":0,"big":7.0,
                                      "obj":{"k":1},"list":[{"x":1},2,"s"]})");
        // An empty text is a value and ends the search; null does not.
        QCOMPARE(_readString(v, {"a", "b"}), QString());
        QCOMPARE(_readString(v, {"n", "b"}), QStringLiteral("x"));
        // An absent key and a key holding null both count as no value, so the search runs out and
        // gives an empty text.
        QCOMPARE(_readString(v, {"missing", "n"}), QString());
        QCOMPARE(_asInt(_firstValue(v, {"i"})), 42);
        // Text converts when it reads as a whole number: "42" above gives 42, but "12.5" gives 0
        // and not 12.
        QCOMPARE(_asInt(_firstValue(v, {"r"})), 0);
        // A real number is cut toward zero, so -3.9 becomes -3 and not -4.
        QCOMPARE(_asInt(_firstValue(v, {"f"})), -3);
        QCOMPARE(_asInt(_firstValue(v, {"big"})), 7);
        // A boolean is not taken as a number, so true gives 0 and not 1.
        QCOMPARE(_asInt(Json(true)), 0);
        // The text " OK " is not a recognised yes, so the result is the fallback: false by
        // default, true when the next line passes true.
        QVERIFY(!_readBool(v, {"t"}));
        QVERIFY(_readBool(v, {"t"}, true));
        QVERIFY(_readBool(v, {"y"}));
        QVERIFY(!_readBool(v, {"z"}));
        // Any cut to an integer before the test would turn 0.5 into 0 and this result into false.
        QVERIFY(_asBool(Json(0.5)));
        QCOMPARE(_asMap(_firstValue(v, {"obj"})), Json::parse(R"({"k":1})"));
        QCOMPARE(_asMap(Json("text")), Json::object());
        // Items that are not objects become empty objects in place, so the list keeps its length
        // of three and its positions.
        QCOMPARE(_asListOfMaps(_firstValue(v, {"list"})), Json::parse(R"([{"x":1},{},{}])"));
        // On a shared key the second map wins: b goes from 2 to 3.
        QCOMPARE(_mergeMaps(Json::parse(R"({"a":1,"b":2})"), Json::parse(R"({"b":3,"c":4})")), Json::parse(R"({"a":1,"b":3,"c":4})"));
    }

    // The list search follows the nesting: the first key whose value holds a non-empty list wins.
    void nestedListSearch()
    {
        const Json reply = Json::parse(R"({"info":{"data":{"lists":[{"id":"deep"}]}},"list":[],"data":{"info":[{"id":"second"}]}})");
        // The empty "list" is passed over. "info" holds an object, so the same keys are tried
        // inside it, and info, data, lists leads to "deep" before the outer "data" has its turn.
        QCOMPARE(_extractFirstNonEmptyListOfMaps(reply, {"list", "info", "data", "lists"}), Json::parse(R"([{"id":"deep"}])"));
        // With "data" ahead of "info" the outer data is entered first, and its info list gives
        // "second".
        QCOMPARE(_extractFirstNonEmptyListOfMaps(reply, {"list", "data", "info"}), Json::parse(R"([{"id":"second"}])"));
        QCOMPARE(_extractFirstNonEmptyListOfMaps(reply, {"nothing"}), Json::array());
        // A reply that is itself a list is returned as it is, with no key needed.
        QCOMPARE(_extractNestedListOfMaps(Json::parse(R"([{"a":1}])"), {}), Json::parse(R"([{"a":1}])"));
    }

    void qualityModes_data()
    {
        // Each row gives the input, the label expected in each of the three modes, and the rank,
        // where a higher number is the better quality.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("rank");
        QTest::newRow("FLAC") << "FLAC" << "无损" << "无损" << "FLAC" << 300;
        QTest::newRow("Hi-Res") << "Hi-Res" << "Hi-Res" << "Hi-Res" << "Hi-Res" << 400;
        // The underscore spelling is rewritten in the service mode and kept by the other two, yet
        // the rank is 400 in either case.
        QTest::newRow("hi_res") << "hi_res" << "Hi-Res" << "hi_res" << "hi_res" << 400;
        QTest::newRow("HIRES") << " HIRES " << "Hi-Res" << "Hi-Res" << "Hi-Res" << 400;
        QTest::newRow("Super") << "Super" << "DSD" << "DSD" << "DSD" << 700;
        QTest::newRow("TAPE-96KHZ") << "TAPE-96KHZ" << "母带" << "TAPE-96KHZ" << "TAPE-96KHZ" << 500;
        // The number 96 by itself names no quality, so the text passes unchanged with rank 0;
        // beside TAPE or 母带 it ranks 500.
        QTest::newRow("96kHz") << "96kHz" << "96kHz" << "96kHz" << "96kHz" << 0;
        QTest::newRow("96 master") << "96k母带" << "母带" << "母带" << "母带" << 500;
        // The text holds both hires and 192, and 192 decides: rank 600 instead of 400.
        QTest::newRow("192 anywhere") << "hires_192" << "超母带" << "超母带" << "超母带" << 600;
        // This spelling ranks 100, below the 200 of the next row, whose Chinese text names both
        // words and becomes 杜比.
        QTest::newRow("dolby_atmos") << "dolby_atmos" << "全景声" << "全景声" << "dolby_atmos" << 100;
        QTest::newRow("dolby and atmos words") << "杜比全景声" << "杜比" << "杜比" << "杜比全景声" << 200;
        QTest::newRow("lossless") << "Lossless" << "无损" << "无损" << "Lossless" << 300;
        QTest::newRow("blank") << "  " << "" << "" << "" << 0;
    }
    void qualityModes()
    {
        QFETCH(QString, input);
        // The call without a mode has to give the service spelling.
        QTEST(_normalizeQualityLabel(input), "service");
        QTEST(_normalizeQualityLabel(input, QualityLabelMode::list), "list");
        QTEST(_normalizeQualityLabel(input, QualityLabelMode::detail), "detail");
        QTEST(_qualityLabelRank(input), "rank");
    }

    void preferredLabel()
    {
        // The last field is a text that only looks like a list. Its literal is broken after \x27
        // because the f of flac would otherwise be read as another hex digit. The candidates rank
        // 300, 400 and 600, so the 192 entry wins.
        const Json item = Json::parse("{\"quality_label\":\"flac\",\"highest_quality\":\"hires\",\"support_quality\":\"[\x27" "flac\x27, \x27tape_192khz\x27]\"}");
        QCOMPARE(_resolvePreferredQualityLabel(item), QStringLiteral("超母带"));
        // Equal ranks keep the first.
        QCOMPARE(_resolvePreferredQualityLabel(Json::parse(R"({"quality_label":"HIRES","highestQuality":"hi-res"})")), QStringLiteral("Hi-Res"));
        // The second argument adds candidates that compete with the item's own labels.
        QCOMPARE(_resolvePreferredQualityLabel(Json::parse(R"({"quality_label":"标准"})"), {QStringLiteral("dolby")}), QStringLiteral("杜比"));
        QCOMPARE(_resolvePreferredQualityLabel(Json::parse(R"({"quality_label":"标准","qualityList":["高品"]})")), QStringLiteral("标准"));
        QCOMPARE(_resolvePreferredQualityLabel(Json::object()), QString());
        // This is not valid JSON, so it is taken apart as loose text: the brackets go, the
        // full-width comma, the semicolon and the bars split, the empty piece between the two bars
        // is dropped, and nested quotes are peeled off.
        QCOMPARE(_asFlexibleStringList(Json("[\"\x27hires\x27\"， \"flac\"; dsd||\"\x27x\x27\"]")),
                 (QStringList{"hires", "flac", "dsd", "x"}));
        QCOMPARE(_trimQualityListItem(QString::fromUtf8(" \"\x27" "flac\x27\" ")), QStringLiteral("flac"));
        // A single quote at the front and a double quote at the end are no pair, so both stay.
        QCOMPARE(_trimQualityListItem(QString::fromUtf8("\x27" "flac\"")), QString::fromUtf8("\x27" "flac\""));
        QCOMPARE(_readStringList(Json::parse(R"({"qualities":["", " flac "]})")), QStringList{"flac"});
    }

    void singers_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<QList<KugouSongSinger>>("expected");
        QTest::addColumn<QString>("display");
        // The same id means the same singer, and the first name is kept.
        QTest::newRow("equal ids") << QByteArray(R"({"singers":[{"singer_id":"9","singer_name":"A"},{"singer_id":"9","singer_name":"A2"}]})")
                                   << QList<KugouSongSinger>{singer("9", "A")} << "A";
        // One text is split into three singers. The numeric id, turned into text, and the picture
        // go to the first of them.
        QTest::newRow("names with separators")
            << QByteArray("{\"singer_name\":\"甲、乙 / 丙\",\"singer_id\":7,\"singer_img\":\"//img.kg/{size}/a.jpg\"}")
            << QList<KugouSongSinger>{singer("7", "甲", "https://img.kg/1024/a.jpg"), singer("", "乙"), singer("", "丙")} << "甲 / 乙 / 丙";
        // Without ids, names are compared regardless of case, and an entry with neither id nor
        // name is dropped.
        QTest::newRow("letter case without ids") << QByteArray(R"({"artists":[{"name":"Eason"},{"name":"EASON"},{"artist_id":"","name":" "}]})")
                                                 << QList<KugouSongSinger>{singer("", "Eason")} << "Eason";
        QTest::newRow("ampersand stays") << QByteArray(R"({"author":"A & B，C"})")
                                         << QList<KugouSongSinger>{singer("", "A & B"), singer("", "C")} << "A & B / C";
        // A singer with an id but no name stays in the list, while the display name has nothing to
        // show and uses the fallback.
        QTest::newRow("id only") << QByteArray("{\"singerId\":\"11\",\"img\":\"http://p.kg/x.png\"}")
                                 << QList<KugouSongSinger>{singer("11", "", "https://p.kg/x.png")} << "fallback";
        QTest::newRow("nothing") << QByteArray(R"({"singers":[]})") << QList<KugouSongSinger>{} << "fallback";
    }
    void singers()
    {
        QFETCH(QByteArray, song);
        QFETCH(QList<KugouSongSinger>, expected);
        const QList<KugouSongSinger> parsed = _parseSongSingers(Json::parse(song.toStdString()));
        QCOMPARE(parsed, expected);
        QTEST(_songSingerDisplayName(parsed, QStringLiteral("fallback")), "display");
        // The empty case is handled apart because first() must not be called on an empty list.
        QCOMPARE(_songSingerFirstId(parsed), expected.isEmpty() ? QString() : expected.first().singerId);
    }

    // Every separator splits, blanks around a piece go with it, empty pieces are dropped.
    void singerNameSeparators()
    {
        QCOMPARE(_splitSingerNames(QString::fromUtf8(" A／B,C，D、E / F ")), (QStringList{"A", "B", "C", "D", "E", "F"}));
        // Blanks inside a piece are kept, so the two between A and B survive.
        QCOMPARE(_splitSingerNames(QString::fromUtf8("、, A  B ,,／")), QStringList{"A  B"});
        QCOMPARE(_splitSingerNames(QString::fromUtf8(" \t ")), QStringList());
        // The semicolon and the bar split quality lists but not singer names.
        QCOMPARE(_splitSingerNames(QString::fromUtf8("A;B|C")), QStringList{"A;B|C"});
    }

    void images()
    {
        QCOMPARE(_normalizeImage(QStringLiteral(" //imge.kugou.com/{size}/x.jpg ")), QStringLiteral("https://imge.kugou.com/1024/x.jpg"));
        QCOMPARE(_normalizeImage(QStringLiteral("http://a.kg/{size}.jpg")), QStringLiteral("https://a.kg/1024.jpg"));
        QCOMPARE(_normalizeImage(QStringLiteral("https://a.kg/y.jpg")), QStringLiteral("https://a.kg/y.jpg"));
        // A relative path is left alone; no scheme or host is put before it.
        QCOMPARE(_normalizeImage(QStringLiteral("img/rel.png")), QStringLiteral("img/rel.png"));
        QCOMPARE(_normalizeImage(QStringLiteral("  ")), QString());
    }
};

VH_TEST_CLASS(KugouValueRulesTest)
#include "kugou_value_rules_test.moc"
