/*
 * Checks how KugouAuthService keeps a login between runs, with no player involved. The token goes
 * to the secret store and the other values to the preferences; a restore joins them again and
 * fills the process-wide KugouVipLocalConfig. A test plays the next run by making another service
 * on the same two stores, because a service restores once. The clock is fixed at 1,800,000,000
 * seconds, so expiry can be checked to the second.
 */
#include "kugou/kugou_test_support.h"
#include "kugoumusic/data/services/kugou_auth_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace kugoutest;

namespace {

// The lines sit in a static because a Qt message handler is a plain function pointer and cannot
// capture anything. They outlive a slot, so a test clears them before it listens.
QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

// Keeps the text and drops type and context. It does not pass the message on, so nothing is
// printed while it is installed.
void captureLine(QtMsgType, const QMessageLogContext &, const QString &message) { capturedLines().append(message); }

} // namespace

// The Kugou login kept between runs: where each value is stored, the restore into the runtime
// configuration once per service, and what clearing keeps.
class KugouAuthStorageTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // m_prefs is given a raw pointer to this store. Members are destroyed in reverse order, so
    // declaring the store first lets it outlive the preferences when the test object goes.
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<PreferencesUtils> m_prefs;

private Q_SLOTS:
    void init()
    {
        // A store of its own and a session-only secret store: no keychain answers here.
        m_secrets = std::make_unique<SecretStore>(SecretStore::Backend::MemoryOnly);
        // The name takes its number from the system time, not from the clock fixed below, which
        // affects KugouVipLocalConfig alone.
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QDateTime::currentMSecsSinceEpoch())),
                                                     m_secrets.get());
        // The runtime configuration is shared by the whole process, so values from an earlier slot
        // or test class would otherwise be visible here.
        KugouVipLocalConfig::reset();
        KugouVipLocalConfig::setClock([] { return qint64(1'800'000'000); });
    }
    // Qt Test calls this after a failed slot too, so the fixed clock does not reach the tests that
    // run next.
    void cleanup() { KugouVipLocalConfig::setClock({}); }

    void expiry()
    {
        // Zero and negative values mean that a login has no expiry, so neither counts as expired.
        QVERIFY(!KugouAuthState{.expireEpochSeconds = 0}.isExpired());
        QVERIFY(!KugouAuthState{.expireEpochSeconds = -5}.isExpired());
        // The limit itself counts as expired: an expiry equal to the clock's 1,800,000,000 is
        // over, and one second more is still valid.
        QVERIFY(KugouAuthState{.expireEpochSeconds = 1'800'000'000}.isExpired());
        QVERIFY(!KugouAuthState{.expireEpochSeconds = 1'800'000'001}.isExpired());
    }

    // A save writes each value to its place; a new service restores it, once.
    void saveAndRestore() { VH_RUN_CORO(saveAndRestoreBody()); }
    QCoro::Task<> saveAndRestoreBody()
    {
        capturedLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLine);
        KugouAuthService saving(*m_prefs, *m_secrets);
        // The fields each try one storage rule. User id and token are trimmed, an expiry of 0 is
        // written as 0, and a blank device id and an update time of 0 are not written at all.
        KugouAuthState state{.userId = QStringLiteral(" 5501 "), .token = QStringLiteral(" tok-5501 "), .expireEpochSeconds = 0,
                             .deviceId = QStringLiteral("  "), .updatedAt = 0};
        co_await saving._saveAuth(state);
        // The same login is saved a second time so that the count below shows the notice appears
        // once, not once per save.
        co_await saving._saveAuth(state);
        // Put back before the checks, so messages from the rest of the test go to the usual
        // handler again.
        qInstallMessageHandler(previous);
        // Without a keychain the login lives for the session, and one line says so.
        VH_CO_COMPARE(capturedLines().filter(QStringLiteral("[KugouAuthService]")).size(), 1);
        // The token must not appear in any captured line, not just in those of the service.
        VH_CO_VERIFY(!capturedLines().join(u'\n').contains(QStringLiteral("tok-5501")));
        VH_CO_COMPARE(m_prefs->getString(key(PreferenceKeys::kugouUserId)), std::optional<QString>(QStringLiteral("5501")));
        VH_CO_COMPARE(m_prefs->getInt(key(PreferenceKeys::kugouUserExpireEpochSeconds)), std::optional<qint64>(0));
        VH_CO_VERIFY(!m_prefs->getInt(key(PreferenceKeys::kugouAuthUpdatedAt)).has_value());
        VH_CO_VERIFY(!m_prefs->getString(key(PreferenceKeys::kugouSharedDeviceId)).has_value());
        QFile ini(m_prefs->filePath());
        // The file may not exist yet if nothing has been written to disk, so failing to open it
        // passes. If it can be read, the token must not be in it.
        VH_CO_VERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("tok-5501"));
        VH_CO_COMPARE(m_secrets->value(key(PreferenceKeys::kugouUserToken)), std::optional<QString>(QStringLiteral("tok-5501")));

        // This save fills in the two values left out before, the device id and the update time,
        // which gives the restore a complete login to bring back.
        co_await saving._saveAuth(KugouAuthState{.userId = QStringLiteral("5501"), .token = QStringLiteral("tok-5501"),
                                                 .expireEpochSeconds = 1'900'000'000, .deviceId = QStringLiteral("kg-dev-9"), .updatedAt = 77});
        KugouAuthService restoring(*m_prefs, *m_secrets);
        const std::optional<KugouAuthState> stored = co_await restoring.getStoredAuthState();
        VH_CO_VERIFY(stored.has_value());
        VH_CO_COMPARE(stored->updatedAt, qint64(77));
        VH_CO_COMPARE(stored->deviceId, QStringLiteral("kg-dev-9"));
        // Two callers at once share the one restore of this instance.
        QCoro::Task<> first = restoring.restoreRuntimeAuthIfPossible();
        // QCoro tasks start when they are called, so both restores have begun before either is
        // awaited. The second caller has to join the first or find it done, and both must end
        // without error.
        QCoro::Task<> second = restoring._restoreAuthFromStorageIfNeeded();
        co_await std::move(first);
        co_await std::move(second);
        VH_CO_VERIFY(restoring.isRestored());
        VH_CO_COMPARE(KugouVipLocalConfig::userId(), QStringLiteral("5501"));
        VH_CO_COMPARE(KugouVipLocalConfig::token(), QStringLiteral("tok-5501"));
        VH_CO_COMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("kg-dev-9"));
        // Once per instance: a later change in storage does not come back through it.
        m_prefs->setString(key(PreferenceKeys::kugouUserId), QStringLiteral("6601"));
        co_await restoring.restoreRuntimeAuthIfPossible();
        // Storage now says 6601 while the runtime stays at 5501, which shows that the second call
        // did not read storage again.
        VH_CO_COMPARE(KugouVipLocalConfig::userId(), QStringLiteral("5501"));
    }

    // No token is no login, an expired login is none either: the restore empties the runtime user.
    void noLogin() { VH_RUN_CORO(noLoginBody()); }
    QCoro::Task<> noLoginBody()
    {
        // A user id is stored without a token. That alone must not count as a login.
        m_prefs->setString(key(PreferenceKeys::kugouUserId), QStringLiteral("5501"));
        // Stale values are put in first on purpose. With an empty runtime configuration the check
        // below would pass even if the restore did nothing.
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("stale"), QStringLiteral("stale-token"));
        KugouAuthService service(*m_prefs, *m_secrets);
        const std::optional<KugouAuthState> none = co_await service.getStoredAuthState();
        VH_CO_VERIFY(!none.has_value());
        co_await service.restoreRuntimeAuthIfPossible();
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());

        m_secrets->setValue(key(PreferenceKeys::kugouUserToken), QStringLiteral("tok"));
        // The token is there now, so the expiry decides: it lies one second before the fixed
        // clock.
        m_prefs->setInt(key(PreferenceKeys::kugouUserExpireEpochSeconds), 1'799'999'999);
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("stale"), QStringLiteral("stale-token"));
        // The first service has already restored and would not look at storage again, so the
        // expired login needs a new one.
        KugouAuthService later(*m_prefs, *m_secrets);
        co_await later.restoreRuntimeAuthIfPossible();
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
    }

    // Clearing removes the four login keys and the runtime user; the shared identity stays and
    // the next restore sets it.
    void clearKeepsIdentity() { VH_RUN_CORO(clearKeepsIdentityBody()); }
    QCoro::Task<> clearKeepsIdentityBody()
    {
        KugouAuthService service(*m_prefs, *m_secrets);
        co_await service._saveAuth(KugouAuthState{.userId = QStringLiteral("5501"), .token = QStringLiteral("tok"), .expireEpochSeconds = 0,
                                                  .deviceId = QStringLiteral("kg-dev-9"), .updatedAt = 5});
        // Replaces kg-dev-9 from the save above and trims the value, so kg-dev-10 is what must
        // survive the clearing.
        co_await service._saveDeviceIdentity(QStringLiteral("  kg-dev-10 "));
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("5501"), QStringLiteral("tok"));
        co_await service.clearAuth();
        // No restore was called in this test, yet the service counts as restored after clearing.
        VH_CO_VERIFY(service.isRestored());
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
        // Two of these values are saved as integers, but here it matters only that the keys are
        // gone, so getString() serves for all three. The token is checked separately because it
        // sits in the secret store.
        for (const char *name : {PreferenceKeys::kugouUserId, PreferenceKeys::kugouUserExpireEpochSeconds, PreferenceKeys::kugouAuthUpdatedAt})
            VH_CO_VERIFY2(!m_prefs->getString(key(name)).has_value(), name);
        VH_CO_VERIFY(!m_secrets->value(key(PreferenceKeys::kugouUserToken)).has_value());
        VH_CO_COMPARE(m_prefs->getString(key(PreferenceKeys::kugouSharedDeviceId)), std::optional<QString>(QStringLiteral("kg-dev-10")));
        // Empties the runtime first, so the device id found below must have come from storage
        // through the new service.
        KugouVipLocalConfig::reset();
        KugouAuthService next(*m_prefs, *m_secrets);
        co_await next.restoreRuntimeAuthIfPossible();
        VH_CO_COMPARE(KugouVipLocalConfig::deviceId(), QStringLiteral("kg-dev-10"));
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
    }
};

VH_TEST_CLASS(KugouAuthStorageTest)
#include "kugou_auth_storage_test.moc"
