#include "core/config/app_config.h"
#include "core/services/secret_store.h"

#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The demo's seed of fake secrets: loaded into an in-memory store only, for secret entries only.
class KugouDemoSecretsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secrets.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# demo\nkugou_anonymous_token = demoanon\nkugou_open_api_endpoint=http://127.0.0.9:1\nnot_a_key=x\nbroken line\n");
        file.close();

        SecretStore memory(SecretStore::Backend::MemoryOnly);
        QCOMPARE(AppConfig::loadDemoSecrets(memory, QStringLiteral("memory"), path), 1);
        QCOMPARE(memory.value(QStringLiteral("kugou_anonymous_token")), std::optional<QString>(QStringLiteral("demoanon")));
        // Not a secret entry: never set from the seed.
        QVERIFY(!memory.value(QStringLiteral("kugou_open_api_endpoint")));
        QVERIFY(!memory.value(QStringLiteral("not_a_key")));

        // Without the memory flag, or without a file, nothing is loaded.
        SecretStore other(SecretStore::Backend::MemoryOnly);
        QCOMPARE(AppConfig::loadDemoSecrets(other, QString(), path), 0);
        QCOMPARE(AppConfig::loadDemoSecrets(other, QStringLiteral("memory"), dir.filePath(QStringLiteral("none.ini"))), 0);
        QVERIFY(!other.value(QStringLiteral("kugou_anonymous_token")));
    }
};

VH_TEST_CLASS(KugouDemoSecretsTest)
#include "kugou_demo_secrets_test.moc"
