/*
 * Feeds hand-written JSON replies to the readers of a Kugou device's answers and checks what comes
 * out. Texts become JSON through parse, or through reply where an empty text stands for no answer
 * at all. The table-driven tests pair a _data slot, which Qt Test runs first to fill the rows,
 * with a slot of the same name that runs once per row and fetches columns by name. The later tests
 * check replies built locally, and the request ids. No state is shared between tests, so the rows
 * can be reordered or extended freely.
 */
#include "kugoumusic/data/models/kugou_device_reply.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using namespace KugouDeviceReply;

namespace {

// The ordered JSON type keeps keys as they were written, which lets syntheticReplies compare a
// dump byte by byte. Malformed text throws.
json parse(const char *text) { return json::parse(text); }

// Turns a table's body into what the play readers take: nullopt for no answer, otherwise the
// parsed value.
std::optional<json> reply(const char *text)
{
    // Has to come before the parse, because json::parse throws on an empty text. A null QByteArray
    // gets here as an empty C string, since its constData() never returns a null pointer.
    if (QByteArray(text).isEmpty())
        return std::nullopt;
    return json::parse(text);
}

} // namespace

// The readers of the player's Kugou replies: the loose values, the login and quality answers,
// and the pending, cache-miss, success and message rules of a play reply.
class KugouDeviceReplyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One object holds every odd value, so each check reads a single member and a failure points
    // to one rule.
    void valueReaders()
    {
        const json v = parse(R"({"t":true,"n0":0,"n2":2.5,"yes":" YES ","no":"on","int":" 42 ","real":41.9,"neg":-3.7,
                                 "bad":"4x","blank":"  ","code1":1,"code200s":" 200 ","code200f":200.0,"code100":100,"nul":null})");
        QVERIFY(_asBool(member(v, "t")));
        QVERIFY(!_asBool(member(v, "n0")));
        // Any non-zero number counts as true, fractions included.
        QVERIFY(_asBool(member(v, "n2")));
        // Text is trimmed and compared without case, so " YES " is true. The member named "no"
        // holds "on", which isn't an accepted word.
        QVERIFY(_asBool(member(v, "yes")));
        QVERIFY(!_asBool(member(v, "no")));
        QVERIFY(!_asBool(member(v, "missing")));
        QCOMPARE(_asNullableInt(member(v, "int")), std::optional<qint64>(42));
        // Fractions are cut towards zero: 41.9 gives 41, and -3.7 gives -3 rather than the -4 that
        // rounding down would give.
        QCOMPARE(_asNullableInt(member(v, "real")), std::optional<qint64>(41));
        QCOMPARE(_asNullableInt(member(v, "neg")), std::optional<qint64>(-3));
        // Text has to be a number as a whole. "4x" gives no value instead of 4, so callers can
        // tell unreadable from zero.
        QCOMPARE(_asNullableInt(member(v, "bad")), std::nullopt);
        QCOMPARE(_asNullableInt(member(v, "blank")), std::nullopt);
        QVERIFY(_isSuccessCode(member(v, "code1")));
        QVERIFY(_isSuccessCode(member(v, "code200s")));
        // The type matters as well as the value: the text " 200 " is a success code but the
        // floating-point 200.0 is not.
        QVERIFY(!_isSuccessCode(member(v, "code200f")));
        QVERIFY(!_isSuccessCode(member(v, "code100")));
        // Null and missing members are both skipped, and the value found is returned untouched,
        // here still the text " 42 " with its spaces.
        QCOMPARE(_readFirst(v, {"nul", "missing", "int"}), member(v, "int"));
        // Unlike _readFirst, this also skips blank text and returns the result trimmed.
        QCOMPARE(_firstNonEmptyString({member(v, "blank"), member(v, "nul"), member(v, "int")}), QStringLiteral("42"));
        QVERIFY(_asMap(member(v, "int")).empty());
    }

    // Values after newRow must follow the column order below. A bare literal is stored as a
    // QString, so the body needs its explicit QByteArray.
    void loginReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<qint64>("expireTime");
        QTest::addColumn<qint64>("updatedAt");
        // Without a login flag the code decides, in text form too. The reply also carries a user
        // id and token; the stamps row further down has code 200 without them and is not logged
        // in.
        QTest::newRow("no flag, text 200") << QByteArray(R"({"code":"200","data":{"userId":"u1","token":"t1"}})") << true << true << "u1"
                                           << qint64(0) << qint64(0);
        QTest::newRow("no flag, 500") << QByteArray(R"({"code":500,"data":{"userId":"u1","token":"t1"}})") << false << true << "u1" << qint64(0)
                                      << qint64(0);
        // The nested flag "0" beats the top-level true, even with code 200. The user id is also
        // read from the all-lowercase key.
        QTest::newRow("flag in data wins") << QByteArray(R"({"code":200,"isLogin":true,"data":{"is_login":"0","userid":"u2"}})") << false
                                           << true << "u2" << qint64(0) << qint64(0);
        // The auth block is read before data, and data before the top level: user "a" beats "d",
        // expiry 77 beats 9, and authVersion 5 beats updatedAt 3.
        QTest::newRow("auth first, stamps") << QByteArray(
            R"({"code":200,"installed":"false","expireTime":9,"data":{"loggedIn":1,"userId":"d","auth":{"userId":"a","token":"t","expire_time":"77","authVersion":5},"updatedAt":3}})")
                                            << true << false << "a" << qint64(77) << qint64(5);
        // Each stamp is looked up on its own. Expiry 12 comes from the top level because data has
        // none, while the update stamp takes 6 from data over the outer 8.
        QTest::newRow("stamps from data, top level expiry") << QByteArray(R"({"code":200,"expire_time":12,"updated_at":8,"data":{"updated_at":"6"}})")
                                                            << false << true << "" << qint64(12) << qint64(6);
        // The first expiry present is final even when it can't be read: "soon" gives 0 and the
        // search doesn't go on to the outer 5.
        QTest::newRow("unreadable expiry is 0") << QByteArray(R"({"data":{"expireTime":"soon"},"expireTime":5})") << false << true << ""
                                                << qint64(0) << qint64(0);
    }
    void loginReply()
    {
        QFETCH(QByteArray, body);
        const KugouDeviceLoginState state = KugouDeviceLoginState::fromReply(json::parse(body.toStdString()));
        QTEST(state.loggedIn, "loggedIn");
        QTEST(state.installed, "installed");
        QTEST(state.userId, "userId");
        QTEST(state.expireTime, "expireTime");
        QTEST(state.updatedAt, "updatedAt");
        // None of the rows carries quality data, so the optional must stay empty instead of
        // holding a default state.
        QVERIFY(!state.quality);
    }

    void loginNoAnswerAndQuality()
    {
        const KugouDeviceLoginState none = KugouDeviceLoginState::noAnswer();
        QVERIFY(!none.loggedIn);
        // No answer doesn't prove that the app is missing, so installed stays true while loggedIn
        // is false.
        QVERIFY(none.installed);
        QCOMPARE(none.message, QStringLiteral("登录状态未知"));
        const KugouDeviceLoginState withQuality = KugouDeviceLoginState::fromReply(
            parse(R"({"code":200,"message":"ok","sourcePlatform":"tv","data":{"quality":{"defaultQualityKey":"flac"}}})"));
        QCOMPARE(withQuality.message, QStringLiteral("ok"));
        QCOMPARE(withQuality.sourcePlatform, QStringLiteral("tv"));
        QVERIFY(withQuality.quality);
        QCOMPARE(withQuality.quality->defaultQualityKey, QStringLiteral("flac"));
    }

    void qualityReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("options");
        // The option with a blank key is dropped, so three entries give two keys. The second key
        // is read from qualityKey. The outer "top" is ignored.
        QTest::newRow("data's block wins over the top level")
            << QByteArray(R"({"quality":{"defaultQualityKey":"top"},"data":{"quality":{"defaultQualityKey":"inner","options":[{"key":"a","label":"A"},{"key":" ","label":"blank"},{"qualityKey":"b","title":"B"}]}}})")
            << "inner" << "" << QStringList{"a", "b"};
        // With no default named in the block, the current entry supplies both key and label.
        QTest::newRow("top level block") << QByteArray(R"({"quality":{"options":[{"quality":"q","name":"Q"}],"current":{"key":"q","label":"Q"}}})")
                                         << "q" << "Q" << QStringList{"q"};
        // Without a quality block, data itself is read as one. Options that aren't a list give an
        // empty list, not an error.
        QTest::newRow("data itself") << QByteArray(R"({"data":{"defaultQualityKey":"d","defaultQualityLabel":"D","options":"none"}})") << "d"
                                     << "D" << QStringList{};
        // A block that lacks the default still counts as the block, but the missing label is then
        // taken from data.
        QTest::newRow("block falls back to data's default") << QByteArray(R"({"quality":{"x":1},"data":{"defaultQualityLabel":"L"}})") << ""
                                                            << "L" << QStringList{};
    }
    void qualityReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, options);
        const KugouMusicQualityState state = KugouMusicQualityState::fromReply(json::parse(body.toStdString()));
        QTEST(state.defaultQualityKey, "key");
        QTEST(state.defaultQualityLabel, "label");
        QStringList keys;
        for (const KugouMusicQualityOption &o : state.options)
            keys.append(o.key);
        // Only option keys are compared, in order; the options' labels are not covered here.
        QCOMPARE(keys, options);
    }

    void playReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("cacheMiss");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QByteArray() << false << false << false << "fallback";
        // The word "accepted" alone doesn't make a reply pending; the next row adds a request id
        // and does.
        QTest::newRow("accepted without id") << QByteArray(R"({"code":500,"message":"accepted"})") << false << false << false << "accepted";
        // A pending reply counts as success despite its code 500, and the bare "Accepted" is
        // replaced by the waiting text.
        QTest::newRow("accepted with id") << QByteArray(R"({"code":500,"message":"Accepted","requestId":"r"})") << true << false << true
                                          << "正在切换歌曲，请稍候";
        QTest::newRow("code 100 text") << QByteArray(R"({"code":" 100 "})") << true << false << true << "正在切换歌曲，请稍候";
        // A pending reply with its own wording keeps it: "wait" is shown, not the waiting text.
        QTest::newRow("preparing state") << QByteArray(R"({"code":0,"playback_state":"PREPARING","msg":"wait"})") << true << false << true
                                         << "wait";
        QTest::newRow("pending flag") << QByteArray(R"({"code":0,"data":{"metadataPending":"yes"}})") << true << false << true
                                      << "正在切换歌曲，请稍候";
        QTest::newRow("404 cache miss") << QByteArray(R"({"code":404,"message":"cache_miss","data":{"x":1}})") << false << true << false
                                        << "cache_miss";
        // A 404 is a cache miss by default, also as text and without data. The two rows after this
        // one are the exceptions.
        QTest::newRow("404 without data") << QByteArray(R"({"code":"404","message":"gone"})") << false << true << false << "gone";
        // An empty queue is not a cache miss, and its code word is turned into a sentence for the
        // user.
        QTest::newRow("404 empty queue is final") << QByteArray(R"({"code":404,"message":"empty_queue"})") << false << false << false
                                                  << "未找到可播放歌曲，请检查设备网络后重试";
        QTest::newRow("404 error state is final") << QByteArray(R"({"code":404,"data":{"playbackState":"error"}})") << false << false
                                                  << false << "fallback";
        // When data is plain text it serves as the message, trimmed.
        QTest::newRow("data text") << QByteArray(R"({"code":500,"data":"  busy  "})") << false << false << false << "busy";
        QTest::newRow("success") << QByteArray(R"({"code":"200","data":{"playbackState":"playing"}})") << false << false << true
                                 << "fallback";
    }
    void playReplies()
    {
        QFETCH(QByteArray, body);
        const std::optional<json> r = reply(body.constData());
        QTEST(_isPlaybackPendingResponse(r), "pending");
        // The cache-miss reader takes a value, not an optional, so the row without an answer has
        // to skip it.
        if (r)
            QTEST(_isResultCacheMiss(*r), "cacheMiss");
        QTEST(KugouMusicDeviceControlService::isSuccess(r), "success");
        QTEST(KugouMusicDeviceControlService::messageOf(r, QStringLiteral("fallback")), "message");
    }

    // The synthetic replies keep the base's keys in place and extend its data.
    void syntheticReplies()
    {
        const json base = parse(R"({"message":"accepted","code":100,"data":{"requestId":"dev-1","extra":1}})");
        const json stale = KugouMusicDeviceControlService::_createStalePlaybackSuccessResponse(QStringLiteral("dev-1"), base);
        // Message and code are overwritten in place, while the new data keys come after requestId
        // and extra. Comparing the dump checks that order as well as the values.
        QCOMPARE(QByteArray::fromStdString(stale.dump()),
                 QByteArray(R"({"message":"play_success","code":200,"data":{"requestId":"dev-1","extra":1,"playbackState":"stale","isPending":false,"isBuffering":false,"stale":true}})"));
        // An empty base must work too, so code, message and data all have to come from the
        // function itself.
        const json timeout = KugouMusicDeviceControlService::_createBufferedTimeoutResponse(QStringLiteral("dev-1"), json::object());
        QVERIFY(KugouMusicDeviceControlService::isSuccess(timeout));
        QCOMPARE(KugouMusicDeviceControlService::messageOf(timeout, QString()), QStringLiteral("弱网下歌曲仍在缓冲，请稍候"));
        QCOMPARE(timeout.at("data").at("pollTimeout"), json(true));
    }

    void requestIds()
    {
        const QString id = KugouMusicDeviceControlService::_buildRequestId(QStringLiteral("  abcdefgh12345678wxyz "));
        // The middle of the id is left unchecked; only the prefix and the tail are fixed.
        QVERIFY(id.startsWith(QLatin1String("kg_")));
        // The id is trimmed, then cut to its last 12 characters: 20 characters become
        // "12345678wxyz". The shorter "32041" below is kept whole.
        QVERIFY(id.endsWith(QLatin1String("_12345678wxyz")));
        QVERIFY(KugouMusicDeviceControlService::_buildRequestId(QStringLiteral(" 32041 ")).endsWith(QLatin1String("_32041")));
    }
};

VH_TEST_CLASS(KugouDeviceReplyTest)
#include "kugou_device_reply_test.moc"
