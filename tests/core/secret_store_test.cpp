#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "support/fake_keychain.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <QCoro/QCoroTask>

#include <memory>

using vhtest::FakeKeychain;

namespace {

const QString kToken = QStringLiteral("kugou_user_token");
const QString kOther = QStringLiteral("kugou_anonymous_token");

// Starts a load that nobody awaits; `done` turns true when it ended.
void startLoad(SecretStore &store, QStringList keys, std::shared_ptr<bool> done)
{
    [](SecretStore *target, QStringList names, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await target->load(names);
        *flag = true;
    }(&store, std::move(keys), std::move(done));
}

// The stores are gone and every job they asked for has finished once nothing but the test
// holds the keychain.
bool settled(const std::shared_ptr<FakeKeychain> &keychain) { return keychain.use_count() == 1; }

} // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A sign-in then an immediate sign-out, on a keychain that finishes the newest job first:
    // the write has reached the keychain before the remove starts, so nothing is left behind.
    // A job of another key does not wait behind them.
    void jobsOfOneKeyRunInOrder()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->setHoldJobs(true);
        {
            SecretStore store(keychain);
            store.setValue(kToken, QStringLiteral("kg-5f2c9a71e0"));
            store.remove(kToken);
            store.setValue(kOther, QStringLiteral("anon-1"));
            QCOMPARE(keychain->pendingJobs(), 2);
            QCOMPARE(store.value(kToken), std::optional<QString>());
            while (keychain->finishedJobs() < 3) {
                QTRY_VERIFY_WITH_TIMEOUT(keychain->pendingJobs() > 0, vhtest::waitBudget(2000));
                QVERIFY(keychain->finishNewest());
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled(keychain), vhtest::waitBudget(2000));
        QCOMPARE(keychain->started,
            QStringList({QStringLiteral("write ") + kToken, QStringLiteral("write ") + kOther,
                QStringLiteral("remove ") + kToken}));
        QVERIFY(!keychain->entries.contains(kToken));
        QCOMPARE(keychain->entries.value(kOther), QStringLiteral("anon-1"));

        keychain->setHoldJobs(false);
        SecretStore restarted(keychain);
        QCoro::waitFor(restarted.load({kToken, kOther}));
        QCOMPARE(restarted.value(kToken), std::optional<QString>());
        QCOMPARE(restarted.value(kOther), std::optional<QString>(QStringLiteral("anon-1")));
    }

    // The start's read answers with the keychain's old value after the user signed out in the
    // meantime: the session keeps the sign-out, and the keychain ends without the token.
    void signOutDuringTheStartReadStays()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->entries.insert(kToken, QStringLiteral("kg-old"));
        keychain->setHoldJobs(true);
        {
            SecretStore store(keychain);
            auto loaded = std::make_shared<bool>(false);
            startLoad(store, {kToken}, loaded);
            QCOMPARE(keychain->pendingJobs(), 1);
            store.remove(kToken);
            QCOMPARE(keychain->pendingJobs(), 1);
            QVERIFY(keychain->finishOldest());
            QTRY_VERIFY_WITH_TIMEOUT(*loaded, vhtest::waitBudget(2000));
            QCOMPARE(store.value(kToken), std::optional<QString>());
            QCOMPARE(QCoro::waitFor(store.read(kToken)), std::optional<QString>());
            QTRY_COMPARE_WITH_TIMEOUT(keychain->pendingJobs(), 1, vhtest::waitBudget(2000));
            QVERIFY(keychain->finishOldest());
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled(keychain), vhtest::waitBudget(2000));
        QVERIFY(keychain->entries.isEmpty());
    }

    // Every secret setting and every secret preference: the shipped value until one is set, the
    // set value after a restart against the same keychain (never in the preferences file), the
    // shipped value again after a restart once it was cleared.
    void everySecretSurvivesARestart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("preference");
        for (const ConfigEntry &entry : AppConfig::entries()) {
            if (entry.secret)
                QTest::newRow(entry.key) << QString::fromLatin1(entry.key) << false;
        }
        for (const PreferenceKeySpec &spec : preferenceKeyTable()) {
            if (spec.secret && !spec.prefix)
                QTest::newRow(spec.name) << QString::fromLatin1(spec.name) << true;
        }
    }
    void everySecretSurvivesARestart()
    {
        QFETCH(QString, key);
        QFETCH(bool, preference);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("preferences.ini"));
        const QByteArray name = key.toLatin1();
        const QString value = QStringLiteral("set-") + key + QStringLiteral("-7f31\n-----END-----");
        const ConfigEntry *entry = AppConfig::find(name.constData());
        const QString shipped = entry ? QString::fromUtf8(entry->defaultValue) : QString();
        auto keychain = std::make_shared<FakeKeychain>();

        // One run of the app: its start, then whatever the user does.
        const auto run = [&](const std::function<void(SecretStore &, PreferencesUtils &)> &use) {
            SecretStore store(keychain);
            PreferencesUtils prefs(iniPath, &store);
            prefs.init();
            QCoro::waitFor(AppConfig::loadSecrets(store));
            use(store, prefs);
        };
        const auto current = [&](SecretStore &store, PreferencesUtils &prefs) {
            return preference ? prefs.getString(key, QString()) : AppConfig::value(name.constData(), prefs, store);
        };
        const auto set = [&](const QString &text, SecretStore &store, PreferencesUtils &prefs) {
            if (preference)
                return text.isEmpty() ? prefs.remove(key) : prefs.setString(key, text);
            return AppConfig::setOverride(name.constData(), text, prefs, store);
        };

        QVERIFY(AppConfig::secretKeys().contains(key));
        QString seen;
        bool stored = false;
        run([&](SecretStore &store, PreferencesUtils &prefs) {
            seen = current(store, prefs);
            stored = set(value, store, prefs);
        });
        QCOMPARE(seen, shipped);
        QVERIFY(stored);
        QTRY_VERIFY_WITH_TIMEOUT(settled(keychain), vhtest::waitBudget(2000));
        QCOMPARE(keychain->entries.value(key), value);

        run([&](SecretStore &store, PreferencesUtils &prefs) {
            seen = current(store, prefs);
            stored = set(QString(), store, prefs);
        });
        QCOMPARE(seen, value);
        QVERIFY(stored);
        QTRY_VERIFY_WITH_TIMEOUT(settled(keychain), vhtest::waitBudget(2000));
        QVERIFY(!keychain->entries.contains(key));

        run([&](SecretStore &store, PreferencesUtils &prefs) { seen = current(store, prefs); });
        QCOMPARE(seen, shipped);
        QFile ini(iniPath);
        QVERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains(value.left(12).toUtf8()));
    }
};

VH_TEST_CLASS(SecretStoreTest)
#include "secret_store_test.moc"
