/*
 * Each test seeds the preferences with raw JSON text, runs the store over it, and then checks
 * either the entries it returns or the text left under the two keys. The fixture's preferences
 * object is the only state shared between calls, so what one store saves is visible to the next
 * through those keys alone. Table-driven tests cover record matching and model names without
 * touching the preferences. The last test leaves storage aside and checks which devices a
 * connected provider takes for its own.
 */
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/repositories/dac_device_state_store.h"
#include "providers/dac_device_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using nlohmann::ordered_json;

namespace {

// Tests write and read these keys directly, so both strings must equal the ones the store uses.
// Otherwise seeded records would go unseen.
const QString kList = QStringLiteral("dac_configured_devices");
const QString kLast = QStringLiteral("dac_last_configured_device");

// Port 80 and the model stay fixed; tests vary only the address, serial number and name, the
// values that matching depends on.
ServiceInfo dac(const QString &address, std::optional<QString> sn = std::nullopt, const QString &name = QStringLiteral("DAC-R4 Desk"))
{
    return ServiceInfo{.name = name, .hostName = address, .address = address, .port = 80, .model = QStringLiteral("DAC-R4"), .sn = sn};
}

// An absent key gives a null value, whose size is 0. Passing false turns parse exceptions off, so
// malformed text fails the comparison that follows instead of throwing here.
ordered_json parse(const std::optional<QString> &text)
{
    return text ? ordered_json::parse(text->toStdString(), nullptr, false) : ordered_json();
}

} // namespace

// The saved DAC list: reading the two keys, merging duplicates, the matching rules, saves and
// removals, the entries the Device tab builds, and stored text that is not JSON.
class DacDeviceStateStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_prefs, which receives its address: members are destroyed in reverse order,
    // so the preferences go first, then this, then the directory.
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<PreferencesUtils> m_prefs;

    // A new store for every call, so a later check sees what reached the preferences and not
    // something an earlier store object remembered. It holds a raw pointer and must not outlive
    // m_prefs.
    DacDeviceStateStore store() const { return DacDeviceStateStore(m_prefs.get()); }
    void put(const QString &key, const ordered_json &value) { m_prefs->setString(key, QString::fromStdString(value.dump())); }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The two removals guarantee
    // both keys are absent whatever the new preferences object loaded.
    void init()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs.ini")), &m_secrets);
        m_prefs->init();
        m_prefs->remove(kList);
        m_prefs->remove(kLast);
    }

    void emptyStoreStillMarksDacs()
    {
        const DacDeviceStateStore s = store();
        QVERIFY(s.getConfiguredDeviceInfos().isEmpty());
        QVERIFY(!s.findConfiguredDeviceInfo(dac(QStringLiteral("127.0.0.84"))));
        const ServiceInfo player{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.0.85"), .model = QStringLiteral("CORVI-R4")};
        // Nothing is saved, yet the DAC is marked configured and its port goes from 80 to 443. The
        // player sets no port and comes back with 5000 and no attributes.
        const QList<ServiceInfo> marked = s.applyConfiguredStates({dac(QStringLiteral("127.0.0.84")), player});
        QCOMPARE(marked[0].attributes.value(QStringLiteral("dacConfigured")), QStringLiteral("true"));
        QCOMPARE(marked[0].port, 443);
        QVERIFY(marked[1].attributes.isEmpty());
        QCOMPARE(marked[1].port, 5000);
    }

    void readsTheListOrTheLastRecord()
    {
        const ordered_json record = {{"name", "DAC-R6"}, {"address", "127.0.0.84"}, {"port", 80}};
        put(kLast, record);
        // With no list key, the single last record stands in as a list of one.
        QCOMPARE(store().getConfiguredDeviceInfos().size(), 1);
        // A list key that holds an object is an empty list; the last record is not read then.
        put(kList, record);
        QVERIFY(store().getConfiguredDeviceInfos().isEmpty());
        // Elements that are not objects are dropped.
        put(kList, ordered_json::array({record, 7, "x"}));
        QCOMPARE(store().getConfiguredDeviceInfos().size(), 1);
    }

    void duplicatesMergeOnceWithTheLaterSaveWinning()
    {
        const ordered_json older = {{"name", "Old"}, {"address", "127.0.0.84"}, {"port", 80}, {"sn", "D1"},
                                    {"ssid", "home"}, {"configuredAt", "2024-01-01T10:00:00.000"}};
        const ordered_json newer = {{"name", "New"}, {"address", "127.0.0.86"}, {"port", 80}, {"sn", "D1"},
                                    {"configuredAt", "2024-03-01T10:00:00.000"}};
        const ordered_json other = {{"name", "Other"}, {"address", "127.0.0.87"}, {"sn", "D2"}};
        put(kList, ordered_json::array({older, other, newer}));
        // The shared serial D1 joins the first and third records although their addresses differ.
        // The newer one supplies name and address, while ssid, which it lacks, survives from the
        // older. This read also writes the merged list and the last record back.
        const QList<QVariantMap> merged = store().getConfiguredDeviceInfos();
        QCOMPARE(merged.size(), 2);
        QCOMPARE(merged[0].value(QStringLiteral("name")).toString(), QStringLiteral("New"));
        QCOMPARE(merged[0].value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.86"));
        QCOMPARE(merged[0].value(QStringLiteral("ssid")).toString(), QStringLiteral("home"));
        QCOMPARE(parse(m_prefs->getString(kList)).size(), 2u);
        QCOMPARE(parse(m_prefs->getString(kLast))["name"], "New");
        // Nothing left to merge: nothing is written.
        m_prefs->remove(kLast);
        store().getConfiguredDeviceInfos();
        QVERIFY(!m_prefs->getString(kLast));
    }

    void matchingRules_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("match");
        // When both sides carry a BLE id, the ids decide and the equal address is not consulted.
        QTest::newRow("other ble id, same address") << R"({"bleRemoteId":"A","address":"1"})" << R"({"bleRemoteId":"B","address":"1"})" << false;
        // An identifier present on one side only cannot decide, so matching falls through to the
        // address.
        QTest::newRow("no ble id or sn: by address") << R"({"address":"1"})" << R"({"bleRemoteId":"B","sn":"S","address":"1"})" << true;
        QTest::newRow("other sn, same name") << R"({"sn":"S1","name":"x"})" << R"({"sn":"S2","name":"x"})" << false;
        QTest::newRow("blank sn is no sn") << R"({"sn":"  ","address":"1"})" << R"({"sn":"S2","address":"1"})" << true;
        // The leading "Control" is dropped and case is ignored, so both sides compare as the same
        // name.
        QTest::newRow("bluetooth name with Control") << R"({"bluetoothName":"Control DAC-R4"})" << R"({"bluetoothName":"dac-r4"})" << true;
        // The prefix itself is case-sensitive: lower-case "control" stays part of the name, and
        // the two differ.
        QTest::newRow("bluetooth name with control") << R"({"bluetoothName":"control DAC-R4"})" << R"({"bluetoothName":"DAC-R4"})" << false;
        QTest::newRow("name with Control") << R"({"name":"Control  DAC-R6"})" << R"({"name":"DAC-R6"})" << true;
        QTest::newRow("nothing shared") << R"({"name":"a","address":"1"})" << R"({"name":"b","address":"2"})" << false;
    }
    void matchingRules()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, match);
        QCOMPARE(DacDeviceStateStore::_recordsMatch(ordered_json::parse(a.toStdString()), ordered_json::parse(b.toStdString())), match);
    }

    void saveKeepsMembersAndMovesToFront()
    {
        put(kList, ordered_json::array({{{"name", "Other"}, {"address", "127.0.0.87"}, {"sn", "D2"}},
                                        {{"name", "Desk"}, {"address", "127.0.0.84"}, {"sn", "D1"}, {"bleRemoteId", "ble-1"}}}));
        DacDeviceStateStore::SaveOptions options;
        options.displayAlias = QStringLiteral("  Study DAC ");
        // The device carries no serial, so it finds the second record by address. That record is
        // updated and moved to index 0, keeping the list at two, and the alias is trimmed.
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.0.84")), options));
        const ordered_json list = parse(m_prefs->getString(kList));
        QCOMPARE(list.size(), 2u);
        QCOMPARE(list[0]["bleRemoteId"], "ble-1");
        QCOMPARE(list[0]["displayAlias"], "Study DAC");
        // Saved from an entry without an SN: the stored SN is kept.
        QCOMPARE(list[0]["sn"], "D1");
        QCOMPARE(parse(m_prefs->getString(kLast))["address"], "127.0.0.84");
        // The alias names the entry the Device tab shows.
        const QList<ServiceInfo> entries = store().getConfiguredDevices();
        QCOMPARE(entries[0].name, QStringLiteral("Study DAC"));
        QCOMPARE(entries[0].attributes.value(QStringLiteral("dacDisplayAlias")), QStringLiteral("Study DAC"));
    }

    void removingTheOnlyRecordDeletesBothKeys()
    {
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.0.84"), QStringLiteral("D1"))));
        QVERIFY(m_prefs->getString(kLast));
        // The address differs from the saved one, so D1 alone identifies the record. Once the list
        // is empty both keys are deleted, not left holding an empty array.
        QVERIFY(store().removeConfiguredDevice(dac(QStringLiteral("127.0.0.99"), QStringLiteral("D1"))));
        QVERIFY(!m_prefs->getString(kList));
        QVERIFY(!m_prefs->getString(kLast));
    }

    void netRemotePortAndEntries()
    {
        put(kList, ordered_json::array({{{"name", "A"}, {"address", "127.0.0.84"}, {"netRemotePort", "8443"}, {"model", "DAC-R6"}},
                                        {{"name", "B"}, {"address", "127.0.0.85"}, {"netRemotePort", 0}, {"modelFamily", "DAC-R2"}},
                                        {{"name", "no address"}, {"sn", "X"}}}));
        const QList<ServiceInfo> entries = store().getConfiguredDevices();
        // The record without an address yields no entry. Port text "8443" is read as a number, a
        // stored 0 becomes 443, and modelFamily fills in for a missing model.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].port, 8443);
        QCOMPARE(entries[1].port, 443);
        QCOMPARE(entries[1].model, QStringLiteral("DAC-R2"));
        QVERIFY(!entries[1].isOnline);
        ServiceInfo b = dac(QStringLiteral("127.0.0.85"));
        // Here the stored 0 replaces the incoming 80 unchanged, unlike in getConfiguredDevices,
        // which turned the same record's 0 into 443.
        QCOMPARE(store().applyConfiguredStates({b})[0].port, 0);
    }

    void playersAreLeftAlone()
    {
        const ServiceInfo player{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.0.85"), .model = QStringLiteral("CORVI-R4")};
        // The model decides: saving or removing a non-DAC returns false, and the save writes no
        // list.
        QVERIFY(!store().saveConfiguredDevice(player));
        QVERIFY(!m_prefs->getString(kList));
        QVERIFY(!store().removeConfiguredDevice(player));
    }

    void unreadableTextIsKept()
    {
        m_prefs->setString(kList, QStringLiteral("[{\"name\":"));
        // Truncated JSON reads as an empty list, and reading leaves the text in place for the save
        // below to set aside.
        QVERIFY(store().getConfiguredDevices().isEmpty());
        const DacDeviceStateStore s = store();
        // The save goes through; the text it replaces is kept aside first.
        QVERIFY(s.saveConfiguredDevice(dac(QStringLiteral("127.0.0.84"))));
        QCOMPARE(*m_prefs->getString(QStringLiteral("dac_configured_devices_unreadable")), QStringLiteral("[{\"name\":"));
        QCOMPARE(parse(m_prefs->getString(kList)).size(), 1u);
    }

    void modelFamilies_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("family");
        QTest::newRow("plain") << "DAC-R4" << "DAC-R4";
        // DAC-R4 is a prefix of DAC-R4PRO, so testing the shorter family first would give the
        // wrong answer. The result is upper case whatever the input's case.
        QTest::newRow("longer family first") << "dac-r4pro" << "DAC-R4PRO";
        QTest::newRow("region suffix") << "DAC-R6PRO-EU" << "DAC-R6PRO";
        QTest::newRow("family inside") << "Control DAC-X9 " << "DAC-X9";
        // An empty expected value stands for no family, because the test maps a missing result to
        // an empty string.
        QTest::newRow("a player") << "CORVI-R4" << "";
    }
    void modelFamilies()
    {
        QFETCH(QString, model);
        QFETCH(QString, family);
        QCOMPARE(DacDeviceIdentity::modelFamilyFor(model).value_or(QString()), family);
    }

    void providerLinkRules()
    {
        // The coroutine body sits outside the private slots, since Qt Test would otherwise run it
        // as a test of its own.
        VH_RUN_CORO(providerLinkRulesBody());
    }

private:
    QCoro::Task<> providerLinkRulesBody()
    {
        DacDeviceProvider provider;
        const ServiceInfo desk = dac(QStringLiteral("127.0.0.84"), QStringLiteral("D1"), QStringLiteral("Control DAC-R4"));
        // The link rules with the session stood in for.
        provider.setConnectHandler([](ServiceInfo) -> QCoro::Task<bool> { co_return true; });
        // QVERIFY normally leaves a function with a plain return, which a coroutine does not
        // allow, hence the separate macro.
        VH_CO_VERIFY(co_await provider.connectToDevice(desk));
        // Serials are trimmed before comparing, and an equal one outweighs a different address. In
        // the next check, D2 against D1 rejects the device despite the same address.
        VH_CO_VERIFY(provider.isConnectedTo(dac(QStringLiteral("127.0.0.99"), QStringLiteral(" D1 "))));
        VH_CO_VERIFY(!provider.isConnectedTo(dac(QStringLiteral("127.0.0.84"), QStringLiteral("D2"))));
        // Without a serial and with another address, the name decides: "Control DAC-R4" and
        // "dac-r4" count as equal.
        VH_CO_VERIFY(provider.isConnectedTo(dac(QStringLiteral("127.0.0.99"), std::nullopt, QStringLiteral("dac-r4"))));
        // Another DAC's disconnect leaves the link; a disconnect without a device ends it.
        co_await provider.disconnectDevice(dac(QStringLiteral("127.0.0.98"), QStringLiteral("D9")));
        VH_CO_VERIFY(provider.isConnected());
        co_await provider.disconnectDevice();
        VH_CO_VERIFY(!provider.isConnected());
    }
};

// The .moc include below has to stay, because a Q_OBJECT class declared in a .cpp needs its
// generated code compiled in the same translation unit.
VH_TEST_CLASS(DacDeviceStateStoreTest)

#include "dac_device_state_store_test.moc"
