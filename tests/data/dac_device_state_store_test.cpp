/*
 * Checks how DacDeviceStateStore writes, merges and reads back the saved DAC records, by calling
 * the store and then looking at the raw JSON text in the preferences. init() gives each test slot
 * new preferences on a temporary ini file with the three keys removed; store() wraps whichever
 * preferences object is current, so it can only be called after init(). put() and stored() go past
 * the store to plant or read text directly. The record format is also read by a Python process, so
 * member order and timestamps are not judged only by the library that wrote them.
 */
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/dac_device_kind.h"
#include "data/repositories/dac_device_state_store.h"

#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using nlohmann::ordered_json;

namespace {

// Literal copies of the store's keys: if a key changes in the store but not here, stored() finds
// nothing and the checks on it fail.
const QString kList = QStringLiteral("dac_configured_devices");
const QString kLast = QStringLiteral("dac_last_configured_device");
const QString kUnreadable = QStringLiteral("dac_configured_devices_unreadable");

// The address doubles as the host name, so the tests tell devices apart by address and serial
// number. Passing std::nullopt for sn stands for a DAC that was seen without its serial number.
ServiceInfo dac(const QString &address, std::optional<QString> sn, const QString &name = QStringLiteral("DAC-R4 Desk"),
                qint64 port = 80)
{
    return ServiceInfo{.name = name, .hostName = address, .address = address, .port = port, .model = QStringLiteral("DAC-R4"), .sn = sn};
}

// Python's json and datetime read what the store wrote: the member order, and configuredAt as
// an ISO-8601 local time with milliseconds (and microseconds only when not zero).
QByteArray pythonCheck(const QString &stored)
{
    // The fraction rule by example: "123" passes as three digits with 123000 microseconds,
    // "123456" passes because 456 is left over, and "123000" fails because its last three digits
    // are zero and should have been dropped.
    const char *script = R"PY(
import json, sys, datetime
records = json.loads(sys.stdin.read())
out = []
for r in records:
    at = r['configuredAt']
    t = datetime.datetime.fromisoformat(at)
    frac = at.split('.')[1]
    ok_frac = (len(frac) == 3 and t.microsecond % 1000 == 0) or (len(frac) == 6 and t.microsecond % 1000 != 0)
    out.append([list(r.keys()), t.tzinfo is None, ok_frac])
print(json.dumps(out))
)PY";
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    // The text returned here is not JSON, so the caller's parse is discarded and its QVERIFY2
    // prints "no python" as the reason.
    if (!process.waitForStarted(10000))
        return "no python";
    process.write(stored.toUtf8());
    // sys.stdin.read() returns only at end of input, so without closing the channel the script
    // would wait until the time limit.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    // Standard error is appended, so a Python traceback spoils the JSON and appears in the failure
    // message.
    return process.readAllStandardOutput().trimmed() + process.readAllStandardError().trimmed();
}

} // namespace

// What the saved DAC list writes, as Python reads it, and the list's edge cases: the merge,
// the prefixes of Bluetooth names, the ports, entries that are not DACs, and the two mends
// (an unreadable list is kept aside, a save without a serial number keeps the stored one).
class DacStoredListTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_prefs, which holds its address: members are destroyed in reverse order, so
    // the secrets outlive the preferences.
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<PreferencesUtils> m_prefs;

    DacDeviceStateStore store() const { return DacDeviceStateStore(m_prefs.get()); }
    void put(const QString &key, const ordered_json &value) { m_prefs->setString(key, QString::fromStdString(value.dump())); }
    ordered_json stored(const QString &key) const
    {
        // A missing key gives a null value. The false argument turns off parse exceptions, so
        // broken text gives a discarded value and the comparison fails instead of the test
        // aborting.
        const auto text = m_prefs->getString(key);
        return text ? ordered_json::parse(text->toStdString(), nullptr, false) : ordered_json();
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs.ini")), &m_secrets);
        m_prefs->init();
        for (const QString &key : {kList, kLast, kUnreadable})
            m_prefs->remove(key);
    }

    void writtenRecordAsPythonReadsIt()
    {
        DacDeviceStateStore::SaveOptions options;
        options.fsapiPath = QString();
        options.netRemoteScheme = QStringLiteral(" https ");
        options.bleRemoteId = QStringLiteral(" AA:BB ");
        options.bluetoothName = QStringLiteral("Control DAC-R4");
        options.modelName = QStringLiteral("DAC-R4PRO");
        options.firmwareVersion = QStringLiteral("V1.2.3");
        options.ssid = QStringLiteral("home");
        // Port 0 means no port was given; with the scheme " https " the record gets netRemotePort
        // 443, as checked below, and the blanks around the scheme and the Bluetooth id are
        // trimmed.
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.16.40"), QStringLiteral("S1"), QStringLiteral("DAC-R4 Desk"), 0),
                                             options));
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.16.41"), QStringLiteral("S2"))));
        // The latest save goes to the front, so S2 is list[0] and the full record S1 is list[1].
        const ordered_json list = stored(kList);
        QCOMPARE(list.size(), 2u);
        QCOMPARE(list[1]["netRemotePort"], 443);
        QCOMPARE(list[1]["netRemoteScheme"], "https");
        QCOMPARE(list[1]["fsapiPath"], "/fsapi");
        QCOMPARE(list[1]["bleRemoteId"], "AA:BB");
        QCOMPARE(stored(kLast), list[0]);
        const QByteArray checked = pythonCheck(*m_prefs->getString(kList));
        const ordered_json result = ordered_json::parse(checked.toStdString(), nullptr, false);
        QVERIFY2(result.is_array() && result.size() == 2, checked.constData());
        const ordered_json order = ordered_json::array({"name", "address", "port", "netRemotePort", "netRemoteScheme", "fsapiPath",
                                                        "model", "modelName", "firmwareVersion", "sn", "bleRemoteId", "bluetoothName",
                                                        "ssid", "configuredAt"});
        // JSON arrays compare element by element, so this also fixes the order of the members,
        // which a comparison of objects by key would miss.
        QCOMPARE(result[1][0], order);
        // Options that were not given leave no member at all, not a null or an empty one;
        // netRemotePort and fsapiPath are written even without options.
        QCOMPARE(result[0][0], ordered_json::array({"name", "address", "port", "netRemotePort", "fsapiPath", "model", "sn",
                                                    "configuredAt"}));
        for (const ordered_json &row : result) {
            QVERIFY(row[1].get<bool>());
            QVERIFY(row[2].get<bool>());
        }
    }

    void edgeCases()
    {
        const DacDeviceStateStore s = store();
        // Only the last-device key: that one record.
        put(kLast, {{"name", "DAC-R6"}, {"address", "127.0.16.42"}, {"sn", "S6"}});
        QCOMPARE(s.getConfiguredDevices().size(), 1);
        QVERIFY(s.isConfiguredDevice(dac(QStringLiteral("127.0.16.99"), QStringLiteral("S6"))));
        // A "Control " Bluetooth name in exact case matches, in lower case it does not.
        put(kList, ordered_json::array({{{"name", "A"}, {"address", "127.0.16.43"}, {"bluetoothName", "DAC-R2"}}}));
        QVERIFY(DacDeviceStateStore::_recordsMatch({{"bluetoothName", "Control DAC-R2"}}, stored(kList)[0]));
        QVERIFY(!DacDeviceStateStore::_recordsMatch({{"bluetoothName", "control DAC-R2"}}, stored(kList)[0]));
        // "Control" alone is its own name.
        QCOMPARE(DacDeviceStateStore::normalizeDacIdentityName(QStringLiteral("Control")), std::optional<QString>(QStringLiteral("control")));
        // A player is not a DAC: nothing is saved or changed.
        const ServiceInfo player{.name = QStringLiteral("Den"), .address = QStringLiteral("127.0.16.44"), .model = QStringLiteral("VX-100")};
        QVERIFY(!isDacDevice(player));
        QVERIFY(!s.saveConfiguredDevice(player));
        // The player comes back in the result with its attributes unchanged; it is not dropped
        // from the list.
        QCOMPARE(s.applyConfiguredStates({player})[0].attributes, player.attributes);
        QVERIFY(isDacDevice(ServiceInfo{.name = QStringLiteral("my dac-r2")}));
    }

    void saveKeepsTheSerialNumberAndMovesToFront()
    {
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.16.45"), QStringLiteral("S7"))));
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.16.46"), QStringLiteral("S8"))));
        // The time of the first S7 record. Both times are ISO text of the same layout, so
        // comparing the strings compares the times, and the wait below makes sure the milliseconds
        // differ.
        const QString before = QString::fromStdString(stored(kList)[1]["configuredAt"].get<std::string>());
        QTest::qWait(5);
        // The same DAC seen without a serial number, at its address.
        QVERIFY(store().saveConfiguredDevice(dac(QStringLiteral("127.0.16.45"), std::nullopt, QStringLiteral("DAC-R4 Study"))));
        const ordered_json list = stored(kList);
        QCOMPARE(list.size(), 2u);
        // The save carried no serial number, so S7 can only come from the stored record that
        // matched by address; the new name still replaces the old one.
        QCOMPARE(list[0]["sn"], "S7");
        QCOMPARE(list[0]["name"], "DAC-R4 Study");
        QVERIFY(QString::fromStdString(list[0]["configuredAt"].get<std::string>()) > before);
    }

    // Where a session answered: plain HTTP is written for a DAC not yet heard over HTTPS, and
    // never over a record that says HTTPS or holds a key.
    void sessionEndpointNeverDowngrades()
    {
        const DacDeviceStateStore s = store();
        const ServiceInfo desk = dac(QStringLiteral("127.0.16.48"), QStringLiteral("S10"), QStringLiteral("DAC-R4 Desk"), 443);
        QVERIFY(!s.saveNetRemoteEndpoint(desk, QStringLiteral("http"), 80)); // no record yet
        QVERIFY(s.saveConfiguredDevice(desk));
        // Port 443 in the device does not count as having answered over HTTPS: the record names no
        // scheme yet, so plain HTTP is accepted and both ports become 80.
        QVERIFY(s.saveNetRemoteEndpoint(desk, QStringLiteral("http"), 80));
        ordered_json record = stored(kList)[0];
        QCOMPARE(record["netRemoteScheme"], "http");
        QCOMPARE(record["port"], 80);
        QCOMPARE(record["netRemotePort"], 80);
        QVERIFY(!record.contains("netRemoteCertSha256"));
        QVERIFY(s.saveNetRemoteEndpoint(desk, QStringLiteral("https"), 443, QStringLiteral(" ab12 ")));
        // The record now says HTTPS and holds a key, so the call returns false and the checks
        // below find the record unchanged.
        QVERIFY(!s.saveNetRemoteEndpoint(desk, QStringLiteral("http"), 80));
        record = stored(kList)[0];
        QCOMPARE(record["netRemoteScheme"], "https");
        QCOMPARE(record["netRemotePort"], 443);
        QCOMPARE(record["netRemoteCertSha256"], "ab12");
        QCOMPARE(record["sn"], "S10");
    }

    void unreadableListIsKeptAside()
    {
        m_prefs->setString(kList, QStringLiteral("{broken"));
        const DacDeviceStateStore s = store();
        QVERIFY(s.getConfiguredDeviceInfos().isEmpty());
        QVERIFY(s.lastError().has_value());
        // Reading reports the error but writes nothing; the broken text is still under its own key
        // at this point.
        QVERIFY(!m_prefs->getString(kUnreadable));
        // Removing writes too: the text moves aside before both keys go.
        QVERIFY(s.removeConfiguredDevice(dac(QStringLiteral("127.0.16.47"), QStringLiteral("S9"))));
        QCOMPARE(m_prefs->getString(kUnreadable), std::optional<QString>(QStringLiteral("{broken")));
        QVERIFY(!m_prefs->getString(kList));
        QVERIFY(s.saveConfiguredDevice(dac(QStringLiteral("127.0.16.47"), QStringLiteral("S9"))));
        QCOMPARE(stored(kList).size(), 1u);
        // A later save starts a new list and leaves the text kept aside as it was.
        QCOMPARE(m_prefs->getString(kUnreadable), std::optional<QString>(QStringLiteral("{broken")));
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
VH_TEST_CLASS(DacStoredListTest)

#include "dac_device_state_store_test.moc"
