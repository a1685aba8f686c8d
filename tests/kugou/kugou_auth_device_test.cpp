/*
 * Runs KugouAuthService against a simulated player on a loopback address. The slots set replies
 * and state on the simulator's Kugou bridge, call the service, then check what it returned,
 * stored, put into the runtime configuration and sent. One simulator serves the whole class, while
 * init() replaces its bridges and empties the stored login before each slot, so no slot depends on
 * what an earlier one left. The services made here without arguments work on the shared
 * preferences, which is why one instance can check what another has written.
 */
#include "kugou/kugou_test_support.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;

namespace {

const QString kHost = QStringLiteral("127.0.68.7");
const QString kStoredToken = QStringLiteral("kgUt.77aa88bb99cc00dd");

Json reply(const char *text) { return Json::parse(text); }

} // namespace

// The player's Kugou login as the authority: its answers in their shapes, what the app takes
// over, stores and clears, the stored login when the player does not answer, logout through the
// player, and the default quality that follows the membership without overriding a choice.
class KugouAuthDeviceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Gives a reference into the running simulator, so a test can set the next reply and read the
    // call counters in the same place. It needs m_sim, which initTestCase() fills.
    devicesim::SimBridges::Kugou &player() { return m_sim->bridges().kugou; }

    // Reads through a service of its own, so the answer comes from storage and not from anything
    // the tested instance holds. The local service lives in the coroutine frame, so it is still
    // there when the await resumes.
    QCoro::Task<std::optional<KugouAuthState>> stored()
    {
        KugouAuthService auth;
        co_return co_await auth.getStoredAuthState();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The slots use m_sim without checking it. A null result fails here with the text left in
        // error, and Qt Test then runs none of the test slots.
        m_sim = startPlayer(kHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
    }
    void cleanupTestCase()
    {
        // The selected device is held by the DeviceClients singleton, which outlives this class.
        // It is dropped before the simulator stops, or later code would still have this host
        // selected.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        // A fresh SimBridges puts replies and counters back to their defaults, so counts such as
        // logoutCalls start at 0 in each slot.
        m_sim->bridges() = devicesim::SimBridges();
        selectPlayer(kHost);
        resetRuntime();
        KugouAuthService auth;
        VH_RUN_CORO(auth.clearAuth());
        // clearAuth() keeps the shared device id, so it is removed separately. With an id left
        // behind, the first half of logoutBody() would no longer run without a shared identity.
        PreferencesUtils::instance().remove(key(PreferenceKeys::kugouSharedDeviceId));
    }

    // Qt Test calls private slots that return void and take no arguments. The work needs co_await,
    // so it sits in a Body coroutine, which is not picked up as a test because it returns a task.
    // The pairs below follow the same pattern.
    void answers() { VH_RUN_CORO(answersBody()); }
    QCoro::Task<> answersBody()
    {
        // Not flagged as signed in, but with ids, token and code 200: signed in.
        player().authStatusReply =
            reply(R"({"code": 200, "data": {"isLogin": false, "auth": {"device_id": "kg-dev-1", "userid": "501", "token": "tk-501"}}})");
        KugouAuthService auth;
        // An accepted answer has to reach two places, storage and the runtime configuration, and
        // the next lines read both. The ids are nested in data.auth here, with device_id and
        // userid as names; the later replies use other names and levels.
        VH_CO_VERIFY(co_await auth.isLoggedIn());
        std::optional<KugouAuthState> login = co_await stored();
        VH_CO_VERIFY(login);
        VH_CO_COMPARE(login->userId, QStringLiteral("501"));
        VH_CO_COMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("kg-dev-1"));
        VH_CO_COMPARE(KugouVipLocalConfig::token(), QStringLiteral("tk-501"));

        // An identity without a login clears the login and keeps the new identity.
        player().authStatusReply = reply(R"({"code": 200, "data": {"isLogin": false, "deviceId": "kg-dev-2"}})");
        // The same instance asks again, so the first answer is not held on to: user 501 goes, and
        // kg-dev-1 gives way to kg-dev-2.
        VH_CO_VERIFY(!(co_await auth.isLoggedIn()));
        VH_CO_VERIFY(!(co_await stored()));
        VH_CO_COMPARE(PreferencesUtils::instance().getString(key(PreferenceKeys::kugouSharedDeviceId)), std::optional<QString>(QStringLiteral("kg-dev-2")));
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());

        // Ids at the top of the reply and an expired login: not signed in.
        player().authStatusReply = reply(R"({"code": 200, "isLogin": true, "deviceId": "kg-dev-3", "userId": "7", "token": "t7", "expireTime": 1000})");
        // With the clock at 2000, an expireTime of 1000 is past. The reply is refused although
        // isLogin is true and a user id and token are present.
        KugouVipLocalConfig::setClock([] { return qint64(2000); });
        VH_CO_VERIFY(!(co_await auth.isLoggedIn()));
        // An empty function takes the fixed clock away again. The clock is shared state, and later
        // slots store logins with real expiry times.
        KugouVipLocalConfig::setClock({});

        // A 500 without a login is no authority: the stored login decides.
        storeLogin(QStringLiteral("884"), kStoredToken);
        player().authStatusReply = reply(R"({"code": 500, "message": "busy"})");
        // The login of user 884 has to survive this call. If the 500 were treated like the
        // identity without a login above, the login would be cleared and the result would be
        // false.
        VH_CO_VERIFY(co_await auth.isLoggedIn());
    }

    void noAnswer() { VH_RUN_CORO(noAnswerBody()); }
    QCoro::Task<> noAnswerBody()
    {
        // With no device selected there is no player to ask, so the result can only come from the
        // stored login.
        DeviceClients::instance().http().clearMdnsDevice();
        storeLogin(QStringLiteral("884"), kStoredToken, 0, QStringLiteral("kg-dev-9"));
        // Emptying the runtime configuration makes the checks below meaningful: user 884 and
        // kg-dev-9 can only be there if isLoggedIn() brought them back from storage.
        KugouVipLocalConfig::reset();
        KugouAuthService auth;
        VH_CO_VERIFY(co_await auth.isLoggedIn());
        VH_CO_COMPARE(KugouVipLocalConfig::userId(), QStringLiteral("884"));
        VH_CO_COMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("kg-dev-9"));
        // Expired: cleared.
        storeLogin(QStringLiteral("884"), kStoredToken, 100);
        // The restore from storage runs once per service, so a new instance is used to take up the
        // replaced login. Its expiry of 100 is positive and long past, unlike the 0 above, which
        // means no expiry.
        KugouAuthService later;
        VH_CO_VERIFY(!(co_await later.isLoggedIn()));
        VH_CO_VERIFY(!loginStored());

        // No player and nothing stored: no shared identity.
        PreferencesUtils::instance().remove(key(PreferenceKeys::kugouSharedDeviceId));
        KugouVipLocalConfig::reset();
        // Stays empty if nothing is thrown, so the comparison below also fails when the call
        // succeeds without a player.
        QString message;
        try {
            (void)co_await later.ensureSharedDeviceIdentity();
        } catch (const HttpException &e) {
            message = e.message();
        }
        VH_CO_COMPARE(message, QStringLiteral("请先连接横屏设备后再登录酷狗"));
        selectPlayer(kHost);
        // The same service that has just failed now succeeds, so a failed attempt does not block
        // the next one. The identity it returns is the player's own device id.
        VH_CO_COMPARE(co_await later.ensureSharedDeviceIdentity(), player().deviceId);
    }

    void logout() { VH_RUN_CORO(logoutBody()); }
    QCoro::Task<> logoutBody()
    {
        KugouAuthService auth;
        // Without a shared identity only the app's login goes.
        storeLogin(QStringLiteral("884"), kStoredToken);
        // init() removed the shared device id and storeLogin() was given none, so there is nothing
        // to log out with on the player. The call still reports success, and logoutCalls stays at
        // 0.
        VH_CO_VERIFY((co_await auth.logoutSharedAuth()).ok());
        VH_CO_VERIFY(!loginStored());
        VH_CO_COMPARE(player().logoutCalls, 0);
        // With one, the player logs out and confirms.
        storeLogin(QStringLiteral("884"), kStoredToken, 0, QStringLiteral("kg-dev-5a1c9e"));
        // The device id passed to storeLogin() is what changes the path: the same call now reaches
        // the player, and logoutCalls goes from 0 to 1.
        VH_CO_VERIFY((co_await auth.logoutSharedAuth()).ok());
        VH_CO_COMPARE(player().logoutCalls, 1);
        VH_CO_VERIFY(!loginStored());
        VH_CO_VERIFY(!player().signedIn);
    }

    void qualityFollowsMembership() { VH_RUN_CORO(qualityFollowsMembershipBody()); }
    QCoro::Task<> qualityFollowsMembershipBody()
    {
        KugouAuthService auth;
        // In manual mode the player's own choice stands. The sync reports success without sending
        // a quality, so ok() alone does not mean that something was set.
        player().selectionMode = QStringLiteral("manual");
        VH_CO_VERIFY((co_await auth.syncAutomaticQualityForVipType(QStringLiteral("svip"), QStringLiteral("884"))).ok());
        VH_CO_COMPARE(player().automaticQualitySets, 0);
        player().selectionMode = QStringLiteral("auto");
        // A quality chosen by hand belongs to one user id. Even with the player in auto mode, svip
        // for user 884 sends nothing because hires is saved, while user 885 has no saved choice
        // and gets flac.
        co_await KugouVipQualityPolicy().saveManualQuality(QStringLiteral("hires"), QStringLiteral("884"));
        VH_CO_VERIFY((co_await auth.syncAutomaticQualityForVipType(QStringLiteral("svip"), QStringLiteral("884"))).ok());
        VH_CO_COMPARE(player().automaticQualitySets, 0);
        VH_CO_VERIFY((co_await auth.syncAutomaticQualityForVipType(QStringLiteral("svip"), QStringLiteral("885"))).ok());
        VH_CO_COMPARE(player().automaticQualitySets, 1);
        VH_CO_COMPARE(player().qualityKey, QStringLiteral("flac"));
        // Already the automatic key: nothing sent.
        VH_CO_VERIFY((co_await auth.syncAutomaticQualityForVipType(QStringLiteral("vip"), QStringLiteral("885"))).ok());
        // vip leads to the same key as svip, flac, which the player already has, so the count
        // stays at 1.
        VH_CO_COMPARE(player().automaticQualitySets, 1);

        // A login handed to the player names the membership; the quality follows it.
        player().vipType = QStringLiteral("free");
        // The fields go by position: user id, token, expiry in seconds, device id, update time.
        // User 886 has no saved choice, so the player's answer of free moves the quality from flac
        // to standard.
        co_await auth._applyAuthToDevice(KugouAuthState{QStringLiteral("886"), kStoredToken, 1893456000, QStringLiteral("kg-dev-5a1c9e"), 1});
        VH_CO_COMPARE(player().qualityKey, QStringLiteral("standard"));
        VH_CO_COMPARE(player().authApplies.size(), 1);
        // Without an expiry the player is never asked, and the refusal reads as the sync failure.
        QString message;
        try {
            co_await auth._applyAuthToDevice(KugouAuthState{QStringLiteral("886"), kStoredToken, 0, QStringLiteral("kg-dev-5a1c9e"), 1});
        } catch (const HttpException &e) {
            message = e.message();
        }
        VH_CO_COMPARE(message, QStringLiteral("登录态同步到横屏设备失败"));
        VH_CO_COMPARE(player().authApplies.size(), 1);
        // With an expiry the request does go out, and the player's own refusal text reaches the
        // caller in place of the general sync message.
        player().applyRefusal = QStringLiteral("账号不一致");
        // Without this, a call that threw nothing would leave the previous message here and the
        // failure would report the wrong text.
        message.clear();
        try {
            co_await auth._applyAuthToDevice(KugouAuthState{QStringLiteral("886"), kStoredToken, 1893456000, QStringLiteral("kg-dev-5a1c9e"), 1});
        } catch (const HttpException &e) {
            message = e.message();
        }
        VH_CO_COMPARE(message, QStringLiteral("账号不一致"));
    }

    void readers()
    {
        // A floating-point 200 counts as success. Text is trimmed and must then be a plain
        // integer, so " 1 " passes and "200.0" does not; the number 201 and the boolean true fail
        // as well.
        const Json real(200.0);
        QVERIFY(KugouAuthService::_isSuccessCode(&real));
        const Json texts[] = {Json("200"), Json(" 1 "), Json("200.0"), Json(201), Json(true)};
        const bool expected[] = {true, true, false, false, false};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(KugouAuthService::_isSuccessCode(&texts[i]), expected[i]);
        // Both flags are set, and the higher one, ultra, wins over pro.
        QCOMPARE(KugouAuthService::_extractVipType(reply(R"({"data": {"user": {"isUltraVip": true, "isProVip": true}}})")),
                 std::optional<QString>(QStringLiteral("ultra")));
        // Flags are also read directly from data, not just from data.user, and the text "ok"
        // counts as a set flag.
        QCOMPARE(KugouAuthService::_extractVipType(reply(R"({"data": {"isProVip": "ok"}})")), std::optional<QString>(QStringLiteral("pro")));
        // With no flag set, the named type is used, trimmed from " svip " to svip.
        QCOMPARE(KugouAuthService::_extractVipType(reply(R"({"data": {"user": {"vip_type": " svip "}}})")),
                 std::optional<QString>(QStringLiteral("svip")));
        QVERIFY(!KugouAuthService::_extractVipType(reply(R"({"data": {}})")));
        // A blank message does not hide msg, so the text is m. Below, data that is itself text is
        // used trimmed, and with no reply at all the fallback f is returned.
        QCOMPARE(KugouAuthService::_messageOf(reply(R"({"message": " ", "msg": "m"})"), QStringLiteral("f")), QStringLiteral("m"));
        QCOMPARE(KugouAuthService::_messageOf(reply(R"({"data": " text "})"), QStringLiteral("f")), QStringLiteral("text"));
        QCOMPARE(KugouAuthService::_messageOf(std::nullopt, QStringLiteral("f")), QStringLiteral("f"));
        QVERIFY(KugouAuthService::_buildRequestId(QStringLiteral(" ")).endsWith(QStringLiteral("_auth")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included after the definition.
VH_TEST_CLASS(KugouAuthDeviceTest)
#include "kugou_auth_device_test.moc"
