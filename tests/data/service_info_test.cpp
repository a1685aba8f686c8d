/*
 * Pins down how the connection models fill in defaults, read JSON and write it back.
 * ConnectionResponse throws on a wrong type, while ServiceCapabilities accepts looser values and
 * falls back, and the JSON cases mark that difference. The ordered JSON type keeps keys as they
 * were inserted, which the text comparison of written output relies on.
 */
#include "data/models/connection_response.h"
#include "data/models/service_capabilities.h"
#include "data/models/service_info.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

class ServiceInfoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsAndToString()
    {
        // Taken first, so a lastSeen that defaults to the time of construction cannot be earlier.
        const QDateTime before = QDateTime::currentDateTime();
        const ServiceInfo info{.name = QStringLiteral("Den"), .hostName = QStringLiteral("10.0.0.2"),
                               .address = QStringLiteral("10.0.0.2"), .port = 0};
        QVERIFY(info.isOnline);
        QVERIFY(info.lastSeen >= before);
        QCOMPARE(info.type, QStringLiteral("_vlmctrl._tcp"));
        // Port 0 counts as unset: effectivePort answers 5000, while toString still prints the
        // stored 0.
        QCOMPARE(info.effectivePort(), 5000);
        QCOMPARE(info.toString(), QStringLiteral("Name: Den, Type: _vlmctrl._tcp, HostName: 10.0.0.2, Address: 10.0.0.2, "
                                                 "Port: 0, Model: null, Sn: null, Online: true"));

        ServiceInfo blank = ServiceInfo::fromAddress(QStringLiteral("10.0.0.3"), QStringLiteral("Unknown"));
        blank.sn = QStringLiteral("   ");
        // A blank serial is stored as given; trimmedSn is what treats it as absent.
        QVERIFY(blank.sn.has_value());
        QVERIFY(!blank.trimmedSn().has_value());
        QCOMPARE(blank.hostName, QStringLiteral("10.0.0.3"));
        QCOMPARE(blank.port, 5000);
    }

    void connectionResponseReading_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("code");  // -2: reading fails
        QTest::newRow("integer") << R"({"code":200,"sn":"S1","websocketPort":5100,"deviceName":"Den","phoneIp":"10.0.0.9"})" << 200;
        QTest::newRow("real 1.0") << R"({"code":1.0})" << 1;
        // The fraction is cut off, not rounded, so 200.7 reads as 200 and not 201.
        QTest::newRow("real truncated") << R"({"code":200.7})" << 200;
        QTest::newRow("text code") << R"({"code":"1"})" << -2;
        QTest::newRow("missing code") << R"({"sn":"S1"})" << -2;
        QTest::newRow("array") << R"([{"code":1}])" << -2;
        QTest::newRow("text port") << R"({"code":1,"websocketPort":"x"})" << -2;
    }

    void connectionResponseReading()
    {
        QFETCH(QString, body);
        QFETCH(int, code);
        // Parsed outside the exception check, so a row marked -2 has to be valid JSON that
        // fromJson itself refuses.
        const json j = json::parse(body.toStdString());
        if (code == -2) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ConnectionResponse::fromJson(j));
            return;
        }
        QCOMPARE(ConnectionResponse::fromJson(j).code, code);
    }

    void connectionResponseWritesAllKeysInOrder()
    {
        // The input uses another key order and lacks two keys. The output must still list all five
        // in fixed order, with null for the absent ones.
        const auto r = ConnectionResponse::fromJson(json::parse(R"({"phoneIp":"10.0.0.9","code":200,"sn":"S1"})"));
        QCOMPARE(QString::fromStdString(r.toJson().dump()),
                 QStringLiteral(R"({"code":200,"sn":"S1","websocketPort":null,"deviceName":null,"phoneIp":"10.0.0.9"})"));
        QCOMPARE(ConnectionResponse::defaultValue().code, -1);
        QVERIFY(!ConnectionResponse::defaultValue().sn);
    }

    void capabilityFlags()
    {
        const auto caps = ServiceCapabilities::fromJson(json::parse(
            R"({"code":"200","protocolVersion":2.0,"deviceName":"Den","features":{"httpNowPlayingV2":"TRUE","httpRemoteInput":0,
                "localPlaylistReplaceV1":2,"httpCurrentPlaylistClearV1":"1","httpAlbumSummaryV1":null,"":true,"scanSyncV2":"yes"}})"));
        // Text is accepted as a code here, unlike in ConnectionResponse, where "1" throws.
        QCOMPARE(caps.code, 200);
        QCOMPARE(caps.protocolVersion, std::optional<int>(2));
        // Flags are read from mixed types: "TRUE", 2 and "1" count as on, 0 and "yes" as off. An
        // entry with a null value or an empty name is left out of features.
        QVERIFY(caps.supportsHttpNowPlayingV2());
        QVERIFY(!caps.supportsHttpRemoteInput());
        QVERIFY(caps.supportsLocalPlaylistReplaceV1());
        QVERIFY(caps.supportsHttpCurrentPlaylistClearV1());
        QVERIFY(!caps.features.contains(QStringLiteral("httpAlbumSummaryV1")));
        QVERIFY(!caps.features.contains(QString()));
        QVERIFY(!caps.supportsScanSyncV2());
        // An array in place of the features object does not make reading fail, and a missing code
        // reads as -1.
        QCOMPARE(ServiceCapabilities::fromJson(json::parse(R"({"features":[]})")).code, -1);
    }
};

VH_TEST_CLASS(ServiceInfoTest)
#include "service_info_test.moc"
