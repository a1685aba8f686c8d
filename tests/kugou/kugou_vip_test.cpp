/*
 * Tests the membership quality policy and the purchase page service, the latter against a local
 * fake of the open API. The fake is started once for the class; before each test the runtime is
 * reset, a test account is signed in, the endpoint is pointed at the fake, and its answers and
 * records are cleared. Slots that need to await are thin wrappers that run a coroutine body. The
 * table-driven slots call static functions directly and send no request.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"
#include "kugoumusic/data/services/kugou_vip_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

// Lies in the loopback range, so requests to the fake do not leave the computer.
const QHostAddress kFakeHost(QStringLiteral("127.0.68.6"));
// Taken from the same constant header as the service paths, so the tests set their answers by that
// constant and not by a copied text.
const QString kCashier = QString::fromLatin1(KugouOpenApiPaths::vipBuyPageQuery);

// A URI component as the standard library writes it, a second implementation of the account key.
QString pythonQuote(const QString &text)
{
    // Runs a short Python script that reads the text from standard input and writes it back
    // percent-encoded. The safe set lists the marks that stay as they are. Passing the text by
    // pipe avoids any quoting on the command line.
    QProcess python;
    python.start(vhtest::systemPython(),
                 {QStringLiteral("-c"), QStringLiteral("import sys, urllib.parse; "
                                                       "sys.stdout.write(urllib.parse.quote(sys.stdin.read(), safe=\"-_.!~*'()\"))")});
    python.write(text.toUtf8());
    // Gives Python its end of file. Without it the script's read would keep waiting until the
    // 30-second limit below is reached.
    python.closeWriteChannel();
    // A timeout or a failed script gives a null text, which the caller checks for before comparing
    // keys.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

// The membership's default quality and the purchase page address: the type table, the manual
// choice per account, the entry-point codes, the request and its failures, the source added to
// a server-issued address without touching the rest of it.
class KugouVipTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    // Runs once before the first test. If the fake cannot start, the failed check keeps Qt Test
    // from running the other slots.
    void initTestCase()
    {
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    // Runs before each test and each table row. The reset comes first so that the account and
    // endpoint set after it are still in place when the test begins.
    void init()
    {
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void automaticQuality_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("quality");
        // Case and outer blanks do not matter: SVIP and " Premium " both give flac.
        QTest::newRow("SVIP") << "SVIP" << "flac";
        QTest::newRow("Premium") << " Premium " << "flac";
        QTest::newRow("ultra") << "ultra" << "flac";
        QTest::newRow("free") << "free" << "standard";
        QTest::newRow("empty") << "" << "standard";
        // A type the table does not know is treated like free, so a new membership name gets
        // standard until the policy learns it.
        QTest::newRow("other") << "gold" << "standard";
    }
    void automaticQuality()
    {
        QFETCH(QString, type);
        QFETCH(QString, quality);
        QCOMPARE(KugouVipQualityPolicy::automaticQualityForVipType(type), quality);
    }

    // Qt Test does not await a returned task, so the slot itself is void and hands the coroutine
    // to the macro.
    void manualChoice() { VH_RUN_CORO(manualChoiceBody()); }
    QCoro::Task<> manualChoiceBody()
    {
        const KugouVipQualityPolicy policy;
        // Saved under "ABC" and read under " abc ": the account id is trimmed and lower-cased on
        // both paths, and the quality is trimmed too.
        co_await policy.saveManualQuality(QStringLiteral(" hires "), QStringLiteral("ABC"));
        VH_CO_COMPARE(co_await policy.loadManualQuality(QStringLiteral(" abc ")), std::optional<QString>(QStringLiteral("hires")));
        // The manual choice wins over the membership.
        VH_CO_COMPARE(co_await policy.resolveInitialQuality(QStringLiteral("abc"), QStringLiteral("free")), QStringLiteral("hires"));
        // This account has no saved choice, so its membership decides.
        VH_CO_COMPARE(co_await policy.resolveInitialQuality(QStringLiteral("nobody"), QStringLiteral("svip")), QStringLiteral("flac"));
        // A blank id stores and reads nothing; a blank quality is not stored.
        co_await policy.saveManualQuality(QStringLiteral("flac"), QStringLiteral("  "));
        VH_CO_VERIFY(!(co_await policy.loadManualQuality(QStringLiteral(" "))));
        // The blank quality does not erase the earlier choice either; hires is still read back.
        co_await policy.saveManualQuality(QStringLiteral(" "), QStringLiteral("abc"));
        VH_CO_COMPARE(co_await policy.loadManualQuality(QStringLiteral("abc")), std::optional<QString>(QStringLiteral("hires")));

        // Mixes an umlaut, capitals, a space, marks that stay plain, marks that must be escaped
        // and Chinese characters.
        const QString odd = QStringLiteral("Kü Gou!*'()~_.-/#%用户");
        // Trims and lower-cases first, as the key does, so that only the encoding is left to the
        // second implementation.
        const QString expected = pythonQuote(odd.trimmed().toLower());
        // Tells a Python that did not run apart from a wrong key.
        VH_CO_VERIFY(!expected.isEmpty());
        VH_CO_COMPARE(KugouVipQualityPolicy::_manualQualityKey(odd), std::optional<QString>(QStringLiteral("kugou_manual_quality_v2_") + expected));
    }

    void cashierSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("code");
        // Names match in any letter case, and a code such as " 7 " is trimmed and passed on.
        // Unknown or empty text falls back to 2.
        QTest::newRow("lower-case name") << "player_trial_intercept" << "3";
        QTest::newRow("code stays") << " 7 " << "7";
        QTest::newRow("unknown name") << "somewhere" << "2";
        QTest::newRow("empty") << "" << "2";
        QTest::newRow("play bar") << "PLAY_BAR_ENTRY" << "5";
    }
    void cashierSources()
    {
        QFETCH(QString, source);
        QFETCH(QString, code);
        QCOMPARE(KugouVipService::_normalizeCashierSource(source), code);
    }

    void sourceQuery_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no query") << "https://pay.test/vip" << "https://pay.test/vip?source=3";
        // The query keeps its exact bytes: encoded characters, order, an empty value.
        QTest::newRow("kept byte for byte") << "https://pay.test/vip?sign=a%2Bb%3D&t=%E4%BC%9A&x="
                                            << "https://pay.test/vip?sign=a%2Bb%3D&t=%E4%BC%9A&x=&source=3";
        // The part after # is the fragment and does not belong to the query, so the source has to
        // go in front of it.
        QTest::newRow("before the fragment") << "https://pay.test/vip?a=1#top" << "https://pay.test/vip?a=1&source=3#top";
        // An address that already names a source keeps its 9, and the 3 is not added.
        QTest::newRow("own source kept") << "https://pay.test/vip?source=9&a=1" << "https://pay.test/vip?source=9&a=1";
        // %20 decodes to a blank and counts as no source, but it is left in place, so the result
        // carries both entries.
        QTest::newRow("blank source") << "https://pay.test/vip?source=%20" << "https://pay.test/vip?source=%20&source=3";
        // Text that is no usable address is returned unchanged.
        QTest::newRow("not a URI") << "not a uri" << "not a uri";
    }
    void sourceQuery()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(KugouVipService::_ensureSourceQuery(address, QStringLiteral("3")), expected);
    }

    void cashierRequest() { VH_RUN_CORO(cashierRequestBody()); }
    QCoro::Task<> cashierRequestBody()
    {
        KugouVipService service;
        // The address comes with blanks around it and an escaped slash: the blanks must go, the
        // %2F must stay escaped.
        m_fake.answer(kCashier, KugouOpenApiFake::success(Json{{"page", " https://pay.test/vip?k=%2F "}}));
        VH_CO_COMPARE((co_await service.getCashierPage(QStringLiteral("PLAYER_TRIAL_INTERCEPT"))).valueOr(QString()),
                      QStringLiteral("https://pay.test/vip?k=%2F&source=3"));
        const KugouOpenApiFake::Record record = m_fake.records().last();
        VH_CO_VERIFY(record.signatureOk);
        VH_CO_COMPARE(record.payloadProblem, QString());
        // The entry name is turned into code 3, which is sent as joinno and also appears as
        // source=3 in the address above.
        VH_CO_COMPARE(record.payload.at("joinno"), Json("3"));
        VH_CO_COMPARE(record.payload.at("userid"), Json("884213007"));

        struct Case {
            KugouOpenApiFake::Answer answer;
            QString message;
        };
        // In turn: a success without an address, an error code without text, an error code with
        // the server's text, a bare HTTP error whose status goes into the message, and an HTTP
        // error whose JSON message is used.
        const QList<Case> cases{
            {KugouOpenApiFake::success(Json::object()), QStringLiteral("收银台地址为空")},
            {KugouOpenApiFake::failure(20010, QString()), QStringLiteral("获取收银台地址失败")},
            {KugouOpenApiFake::failure(20010, QStringLiteral("会员服务维护中")), QStringLiteral("会员服务维护中")},
            {KugouOpenApiFake::raw(502, QByteArray()), QStringLiteral("收银台接口请求失败(502)")},
            {KugouOpenApiFake::raw(500, R"({"message": "down"})"), QStringLiteral("down")},
        };
        for (const Case &c : cases) {
            m_fake.answer(kCashier, c.answer);
            const ServiceResult<QString> address = co_await service.getCashierPage(QStringLiteral("2"));
            VH_CO_VERIFY(!address);
            // Even the successful reply without an address has to surface as an API failure.
            VH_CO_COMPARE(address.failure().kind, ServiceFailureKind::api);
            VH_CO_COMPARE(address.failure().message, c.message);
        }

        // Signed out: nothing is sent.
        m_fake.clearRecords();
        // An empty user id and token sign the account out. The records were cleared just before,
        // so the last check counts this call alone.
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        const ServiceResult<QString> signedOut = co_await service.getCashierPage(QStringLiteral("2"));
        VH_CO_VERIFY(!signedOut);
        VH_CO_COMPARE(signedOut.failure().kind, ServiceFailureKind::signedOut);
        VH_CO_COMPARE(signedOut.failure().message, QStringLiteral("KugouAuthExpiredException: 缺少 Kugou 登录信息，请先设置 userid/token"));
        // The text for the user drops the exception name that the raw message carries in front.
        VH_CO_COMPARE(kugouFailureText(signedOut.failure()), QStringLiteral("缺少 Kugou 登录信息，请先设置 userid/token"));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }
};

VH_TEST_CLASS(KugouVipTest)
#include "kugou_vip_test.moc"
