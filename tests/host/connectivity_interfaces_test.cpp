/*
 * Checks how network interfaces are sorted into connectivity kinds without reading the machine's
 * own adapters: hand-built InterfaceSnapshot values go straight into static functions of
 * InterfaceConnectivity. A data table feeds single interfaces to classify, and a separate test
 * feeds whole lists to kindsOf, which filters and merges them.
 */
#include "plugins/interface_connectivity.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

// Qt Test keeps table cells as QVariant values, so the enum must be a known meta type before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(ConnectivityKind)

class ConnectivityInterfacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<ConnectivityKind>("kind");
        QTest::newRow("wifi type") << "anything" << int(QNetworkInterface::Wifi) << ConnectivityKind::Wifi;
        // The name wins over the type here: wlp2s0 has to come out as Wifi although the type says
        // Ethernet.
        QTest::newRow("wlan reported as ethernet") << "wlp2s0" << int(QNetworkInterface::Ethernet) << ConnectivityKind::Wifi;
        QTest::newRow("wired") << "enp3s0" << int(QNetworkInterface::Ethernet) << ConnectivityKind::Ethernet;
        QTest::newRow("wired unknown type") << "eth0" << int(QNetworkInterface::Unknown) << ConnectivityKind::Ethernet;
        QTest::newRow("wireguard") << "wg0" << int(QNetworkInterface::Unknown) << ConnectivityKind::Vpn;
        QTest::newRow("virtual") << "docker0" << int(QNetworkInterface::Virtual) << ConnectivityKind::Vpn;
        QTest::newRow("modem") << "wwan0" << int(QNetworkInterface::Unknown) << ConnectivityKind::Mobile;
        QTest::newRow("other") << "xyz0" << int(QNetworkInterface::Unknown) << ConnectivityKind::Other;
    }

    void classify()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(ConnectivityKind, kind);
        InterfaceSnapshot s{name, QNetworkInterface::InterfaceType(type), {}, true};
        QCOMPARE(InterfaceConnectivity::classify(s), kind);
    }

    void onlyLiveInterfacesCount()
    {
        const auto up = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
        // Only the last two entries count: lo is loopback, eth0 lacks IsRunning and wlan0 has
        // false in its last field. Both survivors are Ethernet, and the result names that kind
        // once.
        const QList<InterfaceSnapshot> list = {
            {QStringLiteral("lo"), QNetworkInterface::Loopback, up | QNetworkInterface::IsLoopBack, true},
            {QStringLiteral("eth0"), QNetworkInterface::Ethernet, QNetworkInterface::IsUp, true}, // no carrier
            {QStringLiteral("wlan0"), QNetworkInterface::Wifi, up, false},                      // no IPv4
            {QStringLiteral("enp1s0"), QNetworkInterface::Ethernet, up, true},
            {QStringLiteral("enp2s0"), QNetworkInterface::Ethernet, up, true},
        };
        QCOMPARE(InterfaceConnectivity::kindsOf(list), QList<ConnectivityKind>{ConnectivityKind::Ethernet});
        // With nothing live the answer is a list holding None, not an empty list.
        QCOMPARE(InterfaceConnectivity::kindsOf({}), QList<ConnectivityKind>{ConnectivityKind::None});
    }
};

VH_TEST_CLASS(ConnectivityInterfacesTest)
#include "connectivity_interfaces_test.moc"
