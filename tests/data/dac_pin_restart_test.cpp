/*
 * Runs one PIN change from end to end: an override is written through a first set of stores, those
 * are destroyed, and new ones are built over the same keychain and ini path. A session is then
 * opened against a simulated DAC set up with the changed PIN. The keychain object and the ini path
 * are what both sets of stores share. The verdict comes from the requests the simulator recorded.
 */
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_error.h"
#include "data/services/dac_netremote_session.h"
#include "dac/sim_dac.h"

#include "support/coro_test.h"
#include "support/fake_keychain.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kPinDac = QStringLiteral("127.0.211.41");
const QString kChangedPin = QStringLiteral("2580");

} // namespace

// A DAC PIN changed by the user, then the app restarted against the same keychain: the DAC
// client's next session carries the changed PIN, not the shipped one.
class DacPinRestartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changedPinIsSentAfterRestart() { vhtest::runCoro([] { return changedPinBody(); }, 30000); }

private:
    static QCoro::Task<> changedPinBody()
    {
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kPinDac);
        config.pin = kChangedPin;
        config.notifyHoldMs = 300;
        devicesim::SimDac dac(config);
        QString error;
        VH_CO_VERIFY2(dac.start(&error), qPrintable(error));

        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("preferences.ini"));
        // Held by the test as well, so the entries outlast the first SecretStore, which goes away
        // with the inner scope.
        auto keychain = std::make_shared<vhtest::FakeKeychain>();
        {
            SecretStore store(keychain);
            // prefs keeps a pointer to store, so store is declared first and destroyed last.
            PreferencesUtils prefs(iniPath, &store);
            co_await AppConfig::loadSecrets(store);
            // The shipped value differs from the changed PIN, so a later match cannot come from
            // the default.
            VH_CO_COMPARE(AppConfig::value(ConfigKeys::dacNetremotePin, prefs, store), QStringLiteral("3852"));
            VH_CO_VERIFY(AppConfig::setOverride(ConfigKeys::dacNetremotePin, kChangedPin, prefs, store));
        }
        VH_CO_COMPARE(keychain->entries.value(QString::fromLatin1(ConfigKeys::dacNetremotePin)), kChangedPin);

        SecretStore store(keychain);
        PreferencesUtils prefs(iniPath, &store);
        co_await AppConfig::loadSecrets(store);
        // The client reads the setting as the app's own source does, from the restarted stores.
        DacNetRemoteClient client;
        client.setPinSource([&prefs, &store] { return AppConfig::value(ConfigKeys::dacNetremotePin, prefs, store); });
        QString failure;
        DacNetRemoteSession session;
        try {
            session = co_await client.createSessionEndpoint(QStringLiteral("/fsapi"), kPinDac, 443);
        } catch (const DacNetRemoteError &e) {
            failure = e.message();
        }
        // Comparing the message text, not a flag, puts the client's own error into the test log.
        VH_CO_COMPARE(failure, QString());
        VH_CO_VERIFY(!session.sessionId.isEmpty());
        const QList<devicesim::RecordedRequest> requests = dac.requests();
        VH_CO_VERIFY(!requests.isEmpty());
        VH_CO_COMPARE(requests.constLast().query.queryItemValue(QStringLiteral("pin")), kChangedPin);
    }
};

VH_TEST_CLASS(DacPinRestartTest)
#include "dac_pin_restart_test.moc"
