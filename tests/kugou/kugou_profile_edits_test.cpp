#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_profile_fixtures.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Service = KugouMusicHomeService;

namespace {

const QHostAddress kFakeHost(QStringLiteral("127.0.184.11"));
const QString kUpload = QString::fromLatin1(KugouOpenApiPaths::userUploadAvatar);
const QString kUpdatePic = QString::fromLatin1(KugouOpenApiPaths::userUpdatePic);
const QString kNickname = QString::fromLatin1(KugouOpenApiPaths::userUpdateNickname);
const QString kUserInfo = QString::fromLatin1(KugouOpenApiPaths::userInfo);

KugouOpenApiFake::Answer replyOf(const char *json) { return KugouOpenApiFake::raw(200, QByteArray(json)); }

QCoro::Task<Json> uploaded(Service &service, QByteArray bytes)
{
    const QString name = co_await service._uploadMineUserAvatar(std::move(bytes));
    co_return Json(name.toStdString());
}

QCoro::Task<Json> renamed(Service &service, QString name)
{
    co_await service._updateMineUserName(std::move(name));
    co_return Json(true);
}

QCoro::Task<Json> avatarChanged(Service &service, QByteArray bytes)
{
    const KugouMineUser user = co_await service._updateMineUserAvatar(std::move(bytes));
    co_return Json{{"nickname", user.nickname.toStdString()}, {"avatar", user.avatarUrl.toStdString()}};
}

} // namespace

// The profile edits against the fake open API: the upload reply's many shapes of a file name,
// the reply test that also reads the inner code of data, and the checks made before sending.
class KugouProfileEditsTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void init()
    {
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void fileNameShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare text") << QByteArray("{\"error_code\":0,\"status\":1,\"data\":\"av_77.jpg\"}") << QStringLiteral("av_77.jpg");
        QTest::newRow("nested filename") << QByteArray("{\"error_code\":0,\"data\":{\"data\":{\"filename\":\"nested.jpg\"}}}")
                                         << QStringLiteral("nested.jpg");
        QTest::newRow("url in the second file")
            << QByteArray("{\"error_code\":0,\"data\":{\"files\":[{\"size\":3},{\"url\":\"https://img.example/second.jpg\"}]}}")
            << QStringLiteral("https://img.example/second.jpg");
        QTest::newRow("own key before nested") << QByteArray("{\"error_code\":0,\"data\":{\"pic\":\"top.jpg\",\"info\":{\"pic\":\"inner.jpg\"}}}")
                                               << QStringLiteral("top.jpg");
        // status 0 with error_code 0 is a success for these requests.
        QTest::newRow("status 0") << QByteArray("{\"error_code\":0,\"status\":0,\"data\":{\"avatar\":\"s0.jpg\",\"code\":0}}")
                                  << QStringLiteral("s0.jpg");
    }
    void fileNameShapes() { VH_RUN_CORO(fileNameShapesBody()); }
    QCoro::Task<> fileNameShapesBody()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        m_fake.answer(kUpload, KugouOpenApiFake::raw(200, reply));
        Service service;
        const Outcome out = co_await outcomeOf(uploaded(service, QByteArrayLiteral("\xff\xd8jpeg")));
        VH_CO_COMPARE(out.message, QString());
        VH_CO_COMPARE(QString::fromStdString(out.data.get<std::string>()), expected);
        const QList<Json> sent = m_fake.payloadsFor(kUpload);
        VH_CO_COMPARE(sent.size(), qsizetype(1));
        VH_CO_VERIFY(m_fake.records().last().signatureOk);
        VH_CO_COMPARE(QString::fromStdString(sent[0]["avatar_data"].get<std::string>()), QStringLiteral("/9hqcGVn"));
        VH_CO_COMPARE(keysOf(sent[0]).last(), QStringLiteral("avatar_data"));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("inner code") << QByteArray("{\"error_code\":0,\"status\":1,\"data\":{\"code\":20021,\"msg\":\"图片格式不支持\",\"pic\":\"x.jpg\"}}")
                                    << QStringLiteral("图片格式不支持");
        QTest::newRow("inner status without code") << QByteArray("{\"error_code\":0,\"data\":{\"status\":1,\"message\":\"审核中\"}}")
                                                   << QStringLiteral("审核中");
        QTest::newRow("inner code without message") << QByteArray("{\"error_code\":0,\"data\":{\"error_code\":\"5\"}}")
                                                    << QStringLiteral("头像上传失败");
        QTest::newRow("top-level code") << QByteArray("{\"error_code\":30001,\"status\":1,\"error_msg\":\"上传太频繁\"}")
                                        << QStringLiteral("上传太频繁");
        QTest::newRow("no name in the reply") << QByteArray("{\"error_code\":0,\"data\":{\"size\":12}}") << QStringLiteral("头像上传结果异常");
        QTest::newRow("list data") << QByteArray("{\"error_code\":0,\"data\":[{\"pic\":\"a.jpg\"}]}") << QStringLiteral("头像上传结果异常");
        QTest::newRow("not json") << QByteArray("<html>busy</html>") << QStringLiteral("头像上传失败");
    }
    void refusals() { VH_RUN_CORO(refusalsBody()); }
    QCoro::Task<> refusalsBody()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        m_fake.answer(kUpload, KugouOpenApiFake::raw(200, reply));
        Service service;
        const Outcome out = co_await outcomeOf(uploaded(service, QByteArrayLiteral("img")));
        VH_CO_COMPARE(out.kind, Outcome::requestError);
        VH_CO_COMPARE(out.message, message);
    }

    // An inner code that says the login is gone clears it like a top-level one.
    void innerAuthExpiry() { VH_RUN_CORO(innerAuthExpiryBody()); }
    QCoro::Task<> innerAuthExpiryBody()
    {
        storeLogin(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        m_fake.answer(kNickname, replyOf("{\"error_code\":0,\"data\":{\"code\":300003,\"msg\":\"登录已失效\"}}"));
        Service service;
        const Outcome out = co_await outcomeOf(renamed(service, QStringLiteral("Lin")));
        VH_CO_COMPARE(out.kind, Outcome::authExpired);
        VH_CO_VERIFY(!loginStored());
    }

    // Checks made before anything is sent: signed out first, then the blank name or bytes.
    void checksBeforeSending() { VH_RUN_CORO(checksBeforeSendingBody()); }
    QCoro::Task<> checksBeforeSendingBody()
    {
        Service service;
        const Outcome blank = co_await outcomeOf(renamed(service, QStringLiteral("  \t ")));
        VH_CO_COMPARE(blank.message, QStringLiteral("昵称不能为空"));
        const Outcome empty = co_await outcomeOf(avatarChanged(service, QByteArray()));
        VH_CO_COMPARE(empty.message, QStringLiteral("头像图片为空"));
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        const Outcome signedOut = co_await outcomeOf(renamed(service, QStringLiteral("   ")));
        VH_CO_COMPARE(signedOut.message, QStringLiteral("请先登录"));
        const Outcome noUpload = co_await outcomeOf(uploaded(service, QByteArrayLiteral("img")));
        VH_CO_COMPARE(noUpload.message, QStringLiteral("请先登录"));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // The nickname goes trimmed; the avatar change uploads, sets the file and reads the profile.
    void fullChanges() { VH_RUN_CORO(fullChangesBody()); }
    QCoro::Task<> fullChangesBody()
    {
        m_fake.answer(kNickname, replyOf("{\"error_code\":0,\"status\":0}"));
        Service service;
        const Outcome name = co_await outcomeOf(renamed(service, QStringLiteral("  林 夕  ")));
        VH_CO_COMPARE(name.kind, Outcome::ok);
        VH_CO_COMPARE(QString::fromStdString(m_fake.payloadsFor(kNickname).last()["nickname"].get<std::string>()), QStringLiteral("林 夕"));

        m_fake.answer(kUpload, replyOf("{\"error_code\":0,\"data\":{\"result\":{\"fileName\":\"u884_1.jpg\"}}}"));
        m_fake.answer(kUpdatePic, replyOf("{\"error_code\":0,\"status\":1,\"data\":\"\"}"));
        m_fake.answer(kUserInfo, KugouOpenApiFake::success(Json::parse("{\"nickname\":\"林夕\",\"avatar\":\"https://img.example/u884_1.jpg\"}")));
        m_fake.clearRecords();
        const Outcome avatar = co_await outcomeOf(avatarChanged(service, QByteArrayLiteral("jpegbytes")));
        VH_CO_COMPARE(avatar.message, QString());
        VH_CO_COMPARE(QString::fromStdString(avatar.data["avatar"].get<std::string>()), QStringLiteral("https://img.example/u884_1.jpg"));
        QStringList paths;
        for (const KugouOpenApiFake::Record &record : m_fake.records())
            paths << record.path;
        VH_CO_COMPARE(paths, QStringList({kUpload, kUpdatePic, kUserInfo}));
        VH_CO_COMPARE(QString::fromStdString(m_fake.payloadsFor(kUpdatePic).last()["pic"].get<std::string>()), QStringLiteral("u884_1.jpg"));

        // Set, but the profile read fails: the change is reported as failed (kept as designed).
        m_fake.answer(kUserInfo, KugouOpenApiFake::failure(500, QStringLiteral("用户信息加载失败")));
        const Outcome unread = co_await outcomeOf(avatarChanged(service, QByteArrayLiteral("jpegbytes")));
        VH_CO_COMPARE(unread.kind, Outcome::requestError);
        // The second request refused: its own fallback text.
        m_fake.answer(kUpdatePic, replyOf("{\"error_code\":1}"));
        const Outcome refused = co_await outcomeOf(avatarChanged(service, QByteArrayLiteral("jpegbytes")));
        VH_CO_COMPARE(refused.message, QStringLiteral("头像更新失败"));
    }

    // The demo's routes take the edits, and the profile read afterwards shows them.
    void demoRoutes() { VH_RUN_CORO(demoRoutesBody()); }
    QCoro::Task<> demoRoutesBody()
    {
        m_fake.answer(kUserInfo, KugouOpenApiFake::success(Json{{"nickname", "林间听雨"}, {"is_pro_vip", 1}}));
        kugoufake::installProfileDemoRoutes(m_fake);
        Service service;
        const Outcome name = co_await outcomeOf(renamed(service, QStringLiteral(" 晚风 ")));
        VH_CO_COMPARE(name.kind, Outcome::ok);
        const Outcome avatar = co_await outcomeOf(avatarChanged(service, QByteArrayLiteral("jpegbytes")));
        VH_CO_COMPARE(avatar.message, QString());
        VH_CO_COMPARE(QString::fromStdString(avatar.data["nickname"].get<std::string>()), QStringLiteral("晚风"));
        const KugouMineUser user = co_await service._fetchMineUserInfo();
        VH_CO_COMPARE(user.vipType, QStringLiteral("premium"));
    }

    // Transport failures: the error body's message, else the fallback.
    void transportFailures() { VH_RUN_CORO(transportFailuresBody()); }
    QCoro::Task<> transportFailuresBody()
    {
        Service service;
        m_fake.answer(kNickname, KugouOpenApiFake::raw(502, QByteArray("{\"code\":7,\"msg\":\"网关错误\"}")));
        const Outcome withText = co_await outcomeOf(renamed(service, QStringLiteral("Lin")));
        VH_CO_COMPARE(withText.message, QStringLiteral("网关错误"));
        m_fake.answer(kNickname, KugouOpenApiFake::raw(503, QByteArray()));
        const Outcome bare = co_await outcomeOf(renamed(service, QStringLiteral("Lin")));
        VH_CO_COMPARE(bare.message, QStringLiteral("昵称修改失败"));
    }
};

VH_TEST_CLASS(KugouProfileEditsTest)
#include "kugou_profile_edits_test.moc"
