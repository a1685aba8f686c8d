/*
 * Checks which time values from a peer are accepted and which count as unknown. The table feeds
 * JSON text through the parser into the reader; a second test calls the conversions for real
 * numbers directly, to reach values that JSON cannot express. Missing results are turned into a
 * marker number so that a single column can hold both outcomes.
 */
#include "core/utils/peer_time.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// -1 stands for an unknown time in the tables.
constexpr qint64 kUnknown = -1;

// Lets QCOMPARE work on plain numbers, which it can also print when a row fails.
qint64 shown(std::optional<qint64> ms) { return ms.value_or(kUnknown); }

} // namespace

// A time read from a peer is kept in the sane range; anything else is unknown.
class PeerTimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timesFromJson_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ms");
        const qint64 none = kUnknown;
        QTest::newRow("integer") << QByteArray("245000") << qint64(245000);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        // The fraction is cut, not rounded: 1999.9 gives 1999.
        QTest::newRow("real truncated") << QByteArray("1999.9") << qint64(1999);
        QTest::newRow("text with blanks") << QByteArray(R"(" 245000 ")") << qint64(245000);
        QTest::newRow("real text") << QByteArray(R"("245000.5")") << qint64(245000);
        // Seven days in milliseconds, 7 * 24 * 3600 * 1000, is the largest accepted value; the
        // next row is one more and is unknown.
        QTest::newRow("a week") << QByteArray("604800000") << qint64(604800000);
        QTest::newRow("past a week") << QByteArray("604800001") << none;
        QTest::newRow("negative") << QByteArray("-5000") << none;
        QTest::newRow("2^63-1") << QByteArray("9223372036854775807") << none;
        // Fits an unsigned 64-bit number but not qint64, so the reader has to cope with unsigned
        // JSON integers as well.
        QTest::newRow("2^64-1") << QByteArray("18446744073709551615") << none;
        QTest::newRow("1e308") << QByteArray("1e308") << none;
        QTest::newRow("negative zero") << QByteArray("-0.0") << qint64(0);
        // Quoted because JSON has no NaN or Infinity literal; such values can arrive only as text.
        QTest::newRow("NaN text") << QByteArray(R"("NaN")") << none;
        QTest::newRow("nan text") << QByteArray(R"("nan")") << none;
        QTest::newRow("Infinity text") << QByteArray(R"("Infinity")") << none;
        // As a bare number this would already fail in Json::parse, since it exceeds the range of
        // double.
        QTest::newRow("1e400 text") << QByteArray(R"("1e400")") << none;
        QTest::newRow("minutes text") << QByteArray(R"("3:05")") << none;
        QTest::newRow("flag") << QByteArray("true") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("list") << QByteArray("[245000]") << none;
    }
    void timesFromJson()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, ms);
        QCOMPARE(shown(PeerTime::readMs(Json::parse(value.toStdString()))), ms);
    }

    void realTimes()
    {
        QCOMPARE(shown(PeerTime::msFromReal(std::numeric_limits<double>::quiet_NaN())), kUnknown);
        QCOMPARE(shown(PeerTime::msFromReal(std::numeric_limits<double>::infinity())), kUnknown);
        // Cutting the fraction turns -0.5 into 0, which is in range, whereas -5000 in the table
        // stays negative and is unknown.
        QCOMPARE(shown(PeerTime::msFromReal(-0.5)), qint64(0));
        QVERIFY(!PeerTime::seconds(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!PeerTime::seconds(-1));
        QVERIFY(!PeerTime::seconds(1e18));
        // Seconds stay real: the fraction is kept, unlike in the millisecond readers.
        QCOMPARE(PeerTime::seconds(59.9).value_or(0), 59.9);
    }
};
VH_TEST_CLASS(PeerTimeTest)

#include "peer_time_test.moc"
