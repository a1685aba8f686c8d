#include "core/utils/log_redaction.h"

#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// Each masked pattern of the log, with the line it must produce.
struct Case {
    const char *name;
    const char16_t *input;
    const char16_t *expected;
};

const Case kCases[] = {
    {"access token query", u"access_token=abc&page=2", u"access_token=***&page=2"},
    {"key case kept", u"Access-Token=x", u"Access-Token=***"},
    {"pkey colon", u"pkey: abc", u"pkey=***"},
    {"refresh token", u"refreshToken = r1;next", u"refreshToken=***;next"},
    {"developer token", u"developer-token:eyJ.abc} tail", u"developer-token=***} tail"},
    {"music user token", u"MUSIC_USER_TOKEN=m1,x", u"MUSIC_USER_TOKEN=***,x"},
    {"private key", u"privateKey=----BEGIN", u"privateKey=***"},
    {"password", u"login password=hunter2 ok", u"login password=*** ok"},
    {"bearer", u"Authorization: bearer abc, next", u"Authorization: Bearer ***, next"},
    {"bearer spaced", u"authorization :  Bearer   xyz.abc", u"Authorization: Bearer ***"},
    {"data keyId", u"body {\"data\":\"QUJD\",\"keyId\":\"k1\"} end", u"body {\"data\":\"***\",\"keyId\":\"***\"} end"},
    {"data keyId spaced", u"{ \"data\" : \"x y\" , \"keyId\" : \"z\" }", u"{\"data\":\"***\",\"keyId\":\"***\"}"},
    {"data keyId other member", u"{\"data\":\"x\",\"keyId\":\"z\",\"v\":1}", u"{\"data\":\"x\",\"keyId\":\"z\",\"v\":1}"},
    {"serial word", u"serial ABC123", u"serial=***"},
    {"device_sn", u"device_sn:XYZ", u"device_sn=***"},
    {"serialization", u"serialization", u"serialization=***"},
    {"device sn split", u"device sn 123", u"device=***"},
    {"serial_number", u"serial_number=S1;rest", u"serial_number=***;rest"},
    {"chinese sn code", u"获取到设备SN码: A4:5E:60:C1:22:0F", u"获取到设备SN码=***"},
    {"chinese current sn", u"当前连接设备SN: VLM123456", u"当前连接设备SN=***"},
    {"search tab sn", u"SearchScreen: 使用的SN码: VLM0001", u"SearchScreen: 使用的SN码=***"},
    {"search results sn", u"SearchScreen: 获取到保存的SN码: VLM0001", u"SearchScreen: 获取到保存的SN码=***"},
    {"expected actual sn", u"期望SN=AAA111, 实际SN=BBB222", u"期望SN=***, 实际SN=***"},
    {"sn in parens", u"设备 客厅 (SN: VLM0001)", u"设备 客厅 (SN=***)"},
    {"library page sn", u"MusicManagementPage: 当前设备SN: VLM0000001", u"MusicManagementPage: 当前设备SN=***"},
    {"device tab entry", u"   └─ 设备: Den, IP: 127.0.0.84, SN: VLM0001", u"   └─ 设备: Den, IP: 127.0.0.84, SN=***"},
    {"identity key", u"key sn:VLM0001 poll", u"key sn=*** poll"},
    {"dac query key", u"DAC协议 查询开始 id=4 原因=poll 节点=source sn=VLM0001 代数=2",
        u"DAC协议 查询开始 id=4 原因=poll 节点=source sn=*** 代数=2"},
    {"saved sn", u"PreferencesUtils: 保存设备SN码 VLM0001 成功", u"PreferencesUtils: 保存设备SN码=*** 成功"},
    {"sn after a word", u"[设备信息] 保存设备SN码成功: VLM0001", u"[设备信息] 保存设备SN码成功=***"},
    {"sn after a word, wide colon", u"设备SN码为：VLM0001 ok", u"设备SN码为=*** ok"},
    {"device table", u"表 music_data_VLM_0001 不存在", u"表 music_data_*** 不存在"},
    {"quoted search table", u"DELETE FROM \"search_history_VLM0001\"", u"DELETE FROM \"search_history_***\""},
    {"shared search table", u"表 search_history 不存在", u"表 search_history 不存在"},
    {"history entry", u"PreferencesUtils: 添加设备连接历史 VLM0001 - 2026-03-01T14:05:09.123 成功",
        u"PreferencesUtils: 添加设备连接历史 *** - 2026-03-01T14:05:09.123 成功"},
    {"json access_token", u"reply {\"access_token\":\"abc\",\"expire\":3}", u"reply {\"access_token\":\"***\",\"expire\":3}"},
    {"json sn", u"{\"sn\": \"VLM0001\", \"name\":\"x\"}", u"{\"sn\": \"***\", \"name\":\"x\"}"},
    {"json numeric sn", u"{\"sn\":12345}", u"{\"sn\":\"***\"}"},
    {"json password escaped", u"{\"password\":\"a\\\"b\",\"u\":1}", u"{\"password\":\"***\",\"u\":1}"},
    {"json folder_pwd", u"{\"folder_pwd\":\"p\",\"pwd\":\"q\"}", u"{\"folder_pwd\":\"***\",\"pwd\":\"***\"}"},
    {"json user token", u"{\"kugou_user_token\":\"t\",\"userToken\":\"u\"}", u"{\"kugou_user_token\":\"***\",\"userToken\":\"***\"}"},
    {"escaped json", u"body {\"payload\":\"{\\\"sn\\\":\\\"VLM1\\\",\\\"access_token\\\":\\\"t\\\\x\\\"}\"}",
        u"body {\"payload\":\"{\\\"sn\\\":\\\"***\\\",\\\"access_token\\\":\\\"***\\\"}\"}"},
    {"pwd assignment", u"mount folder_pwd=secret&x=1 pwd: s2", u"mount folder_pwd=***&x=1 pwd=***"},
    {"url query", u"[ApiService] GET http://127.0.0.1:5000/music/command?action=play&ip=1.2.3.4 ok",
        u"[ApiService] GET http://127.0.0.1:5000/music/command ok"},
    {"url secret query", u"open https://api.example.test/v1/x?access_token=abc#frag", u"open https://api.example.test/v1/x"},
    {"dac pin query", u"GET_MULTIPLE pin=3852&node=netRemote.sys.mode", u"GET_MULTIPLE pin=***&node=netRemote.sys.mode"},
    {"dac pin first and spaced", u"pin = 1234 then PIN:9 x", u"pin=*** then PIN=*** x"},
    {"dac pin in url", u"open http://127.0.0.1/fsapi/SET/x?pin=3852&value=1 failed", u"open http://127.0.0.1/fsapi/SET/x failed"},
    {"words with pin", u"spinning pings pinned", u"spinning pings pinned"},
    {"sdp ice credentials", u"a=ice-ufrag:Ynqy\r\na=ice-pwd:JCkoFflDPX\r\nm=application",
        u"a=ice-ufrag:***\r\na=ice-pwd:***\r\nm=application"},
    {"sdp fingerprint in json", u"{\"sdp\":\"a=fingerprint:sha-256 D7:B7:DD\\r\\na=setup:actpass\"}",
        u"{\"sdp\":\"a=fingerprint:***\\r\\na=setup:actpass\"}"},
    {"plain line", u"[ApiService] 请求成功 code=200", u"[ApiService] 请求成功 code=200"},
    {"words near patterns", u"snapshot of keyboard tokens", u"snapshot of keyboard tokens"},
    {"url without query", u"GET http://127.0.0.1:5000/status", u"GET http://127.0.0.1:5000/status"},
    {"empty", u"", u""},
};

// Documents given to the JSON masking, decoded or as the text that holds them.
struct JsonCase {
    const char *name;
    bool asText;
    const char *input;
    const char *expected;
};

const JsonCase kJsonCases[] = {
    {"member that only looks like JSON", false, R"({"token":"S1","note":"{oops"})", R"({"token":"***","note":"{oops"})"},
    {"same, as text", true, R"({"token":"S1","note":"{oops"})", R"({"token":"***","note":"{oops"})"},
    {"share and serial keys", false,
        R"({"password":"p","PWD":"q","folder_pwd":"r","sn":"VLM1","deviceSn":"VLM2","serial_number":"VLM3","name":"Den"})",
        R"({"password":"***","PWD":"***","folder_pwd":"***","sn":"***","deviceSn":"***","serial_number":"***","name":"Den"})"},
    {"any token key", false, R"({"refreshToken":"r","kugou_user_token":"u","token_type":"bearer"})",
        R"({"refreshToken":"***","kugou_user_token":"***","token_type":"bearer"})"},
    {"values of any type", false, R"({"sn":12345,"pwd":null,"password":{"v":1},"keep":[1,true]})",
        R"({"sn":"***","pwd":"***","password":"***","keep":[1,true]})"},
    {"arrays and nesting", false, R"({"list":[{"sn":"A"},[{"user":{"password":"B"}}]],"n":1})",
        R"({"list":[{"sn":"***"},[{"user":{"password":"***"}}]],"n":1})"},
    {"document in a text with a broken one inside", false, "{\"payload\":\"{\\\"sn\\\":\\\"A\\\",\\\"x\\\":\\\"{bad\\\"}\"}",
        R"({"payload":{"sn":"***","x":"{bad"}})"},
    {"broken document naming a credential", false, R"({"note":"{access_token: abc"})",
        R"({"note":"<sensitive content redacted>"})"},
    {"broken document given whole is masked as a line", true, R"({"sn": "VLM1", "title": "{")", R"({"sn": "***", "title": "{")"},
};

// A document nested `levels` deep, objects under "a", with a token at the bottom.
std::string nestedObjects(int levels)
{
    std::string text;
    for (int n = 0; n < levels; ++n)
        text += R"({"a":)";
    text += R"({"token":"deep-secret"})";
    text += std::string(size_t(levels), '}');
    return text;
}

} // namespace

class LogRedactionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masksLogLines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        for (const Case &c : kCases)
            QTest::newRow(c.name) << QString::fromUtf16(c.input) << QString::fromUtf16(c.expected);
    }

    void masksLogLines()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(redactSensitiveLogText(input), expected);
    }

    // The patterns were written for an ECMAScript engine; node runs the same patterns on the
    // same lines, so a difference in white-space or case rules shows up here.
    void matchesEcmaScriptEngine()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            QSKIP("node is not installed");
        const QStringList inputs = {
            QStringLiteral("password=\u00A0abc"),
            QStringLiteral("password\u3000:\u3000abc def"),
            QStringLiteral("access_token=a\u2028b"),
            QStringLiteral("serial\uFEFFABC"),
            QStringLiteral("serial\u0085ABC"),
            QStringLiteral("Authorization:\u2003Bearer\u2003tok,x"),
            QStringLiteral("设备 SN 码：X1"),
            QStringLiteral("设备\tSN\t码=X2 more"),
            QStringLiteral("{\u00A0\"data\":\"a\",\u3000\"keyId\":\"b\"\u00A0}"),
            QStringLiteral("PASSWORD=x; Pkey=y&DEVICE-SN=z"),
            QStringLiteral("ACCESS_TOKEN=ÄÖÜ ok"),
            QStringLiteral("serialnumber=1 serial_number=2"),
            QStringLiteral("private_key=a}private-key=b"),
        };
        const char *script = R"JS(
const lines = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const r1 = /((?:access[_-]?token|refresh[_-]?token|developer[_-]?token|music[_-]?user[_-]?token|private[_-]?key|password|pkey))\s*[:=]\s*([^\s,;&}]+)/gi;
const r2 = /Authorization\s*:\s*Bearer\s+[^\s,]+/gi;
const r3 = /\{\s*"data"\s*:\s*"[^"]+"\s*,\s*"keyId"\s*:\s*"[^"]+"\s*\}/g;
const r4 = /(?:设备\s*SN\s*码|device[_ -]?sn|serial(?:_number)?)\s*[:=]?\s*[^\s,;]+/gi;
const out = lines.map(t => t
  .replace(r1, (m, k) => k + '=***')
  .replace(r2, 'Authorization: Bearer ***')
  .replace(r3, '{"data":"***","keyId":"***"}')
  .replace(r4, m => m.split(/[:=\s]/)[0] + '=***'));
process.stdout.write(JSON.stringify(out));
)JS";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("redact.js")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();

        ordered_json input = ordered_json::array();
        for (const QString &line : inputs)
            input.push_back(line.toStdString());
        QProcess process;
        process.start(node, {file.fileName()});
        QVERIFY(process.waitForStarted());
        process.write(QByteArray::fromStdString(input.dump()));
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const ordered_json expected = ordered_json::parse(process.readAllStandardOutput().toStdString());
        QCOMPARE(int(expected.size()), int(inputs.size()));
        for (int n = 0; n < inputs.size(); ++n)
            QCOMPARE(redactSensitiveLogText(inputs[n]), QString::fromStdString(expected[n].get<std::string>()));
    }

    void masksJsonMembers()
    {
        const ordered_json reply = ordered_json::parse(
            R"({"accessToken":"a1","expire":7200,"user":{"token":"t2","name":"x"},"list":[{"PKey":"k"}]})");
        QCOMPARE(redactSensitiveJson(reply),
            QStringLiteral(R"({"accessToken":"***","expire":7200,"user":{"token":"***","name":"x"},"list":[{"PKey":"***"}]})"));

        // A member that holds a JSON document becomes a masked object.
        const ordered_json nested = {{"payload", R"({"private_key":"p","id":3})"}};
        QCOMPARE(redactSensitiveJson(nested), QStringLiteral(R"({"payload":{"private_key":"***","id":3}})"));

        const ordered_json prose = {{"note", "pass the music_user_token along"}};
        QCOMPARE(redactSensitiveJson(prose), QStringLiteral(R"({"note":"<sensitive content redacted>"})"));
    }

    void jsonFallbacks()
    {
        // Looks like JSON and is not: the text as it is.
        QCOMPARE(redactSensitiveJson(QStringLiteral("{not json")), QStringLiteral("{not json"));
        QCOMPARE(redactSensitiveJson(QStringLiteral("{bad access_token")), QStringLiteral("<sensitive content redacted>"));
        // A plain text comes back as a JSON string literal.
        QCOMPARE(redactSensitiveJson(QStringLiteral("hello")), QStringLiteral("\"hello\""));
        QCOMPARE(redactSensitiveJson(QStringLiteral("a developerToken here")), QStringLiteral("\"<sensitive content redacted>\""));
        QCOMPARE(redactSensitiveJson(ordered_json()), QStringLiteral("null"));
        QCOMPARE(redactSensitiveJson(ordered_json(12)), QStringLiteral("12"));
        // Invalid UTF-8 has no JSON form: the fallback keeps the call total.
        const ordered_json broken = {{"k", std::string("\xff\xfe")}};
        QVERIFY(!redactSensitiveJson(broken).isEmpty());
    }

    void masksJsonDocuments_data()
    {
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        for (const JsonCase &c : kJsonCases)
            QTest::newRow(c.name) << c.asText << QString::fromUtf8(c.input) << QString::fromUtf8(c.expected);
    }

    void masksJsonDocuments()
    {
        QFETCH(bool, asText);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (asText)
            QCOMPARE(redactSensitiveJson(input), expected);
        else
            QCOMPARE(redactSensitiveJson(ordered_json::parse(input.toStdString())), expected);
    }

    // A value that has no JSON form as it is (text that is not UTF-8) is still written masked.
    void unencodableValueStaysMasked()
    {
        const ordered_json broken = {{"token", "S1"}, {"k", std::string("\xff")}};
        QCOMPARE(redactSensitiveJson(broken), QStringLiteral("{\"token\":\"***\",\"k\":\"\uFFFD\"}"));
    }

    void deepDocumentsAreMaskedWhole()
    {
        // Within the bound every level is walked.
        QCOMPARE(redactSensitiveJson(ordered_json::parse(nestedObjects(100))),
            QString::fromStdString(nestedObjects(100)).replace(QStringLiteral("deep-secret"), QStringLiteral("***")));
        // Beyond it the subtree is one placeholder, and the token is not written.
        const QString deep = redactSensitiveJson(ordered_json::parse(nestedObjects(300)));
        QVERIFY(!deep.contains(QStringLiteral("deep-secret")));
        QVERIFY(deep.contains(QStringLiteral("\"<sensitive content redacted>\"")));
        QVERIFY(deep.startsWith(QStringLiteral(R"({"a":{"a":)")));
        // Far deeper than a call stack holds: no crash, decoded or as text.
        const std::string brackets = std::string(100000, '[') + std::string(100000, ']');
        QVERIFY(!redactSensitiveJson(ordered_json::parse(brackets)).isEmpty());
        const QString text = QString::fromStdString(nestedObjects(100000));
        QVERIFY(!redactSensitiveJson(text).contains(QStringLiteral("deep-secret")));
    }
};

VH_TEST_CLASS(LogRedactionTest)
#include "log_redaction_test.moc"
