/*
 * Checks the texts, the equality and the hash of the device status messages. The table test keeps
 * its message values in a member and passes each row's index through QTest, while the other tests
 * build their values on the spot.
 */
#include "providers/device_status_message_extension.h"

#include "support/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QtTest>

class DeviceProviderStatusMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void englishTexts_data()
    {
        using D = DeviceStatusMessageData;
        using M = DeviceStatusMessage;
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        // QTest runs this function on the same object before the rows, so the list is filled when
        // englishTexts reads it. Entries pair with the texts below by position, and a new value
        // needs its text at the same index.
        m_values = {
            D::of(M::scanningDevices),
            D(M::scanningDevicesWithCount, QVariantMap{}), // without "count": 0
            D::scanningDevicesWithCount(3),
            D::targetDeviceSearching(12),
            D::of(M::targetDeviceSearching),
            D::targetDeviceNotFoundWithCount(2),
            D::of(M::deviceUnreachable),
            D::of(M::pleaseConnectManually),
        };
        const QStringList texts = {
            QStringLiteral("Scanning devices..."),
            QStringLiteral("Scanning devices (0 found)"),
            QStringLiteral("Scanning devices (3 found)"),
            QStringLiteral("Target device: Searching (12s remaining)"),
            QStringLiteral("Target device: Searching"),
            QStringLiteral("Target device not found (2 found)"),
            QStringLiteral("Device unreachable, please check device power or network"),
            QStringLiteral("Please connect device manually"),
        };
        // The loop runs over the texts, so a value added without a text would get no row, and a
        // text without a value would index past the end of the list.
        for (int i = 0; i < texts.size(); ++i)
            QTest::newRow(qPrintable(texts[i])) << i << texts[i];
    }

    void englishTexts()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QCOMPARE(DeviceStatusMessageExtension::toLocalizedString(m_values.at(row)), text);
    }

    void everyKindHasAText()
    {
        // The cast from a plain index relies on the kinds being numbered from 0 without gaps up to
        // the count constant. On failure the kind's name is printed.
        for (int i = 0; i < kDeviceStatusMessageCount; ++i)
            QVERIFY2(!DeviceStatusMessageExtension::toLocalizedString(DeviceStatusMessageData::of(DeviceStatusMessage(i))).isEmpty(),
                     qPrintable(deviceStatusMessageText(DeviceStatusMessage(i))));
        QCOMPARE(deviceStatusMessageText(DeviceStatusMessage::pleaseConnectManually),
                 QStringLiteral("DeviceStatusMessage.pleaseConnectManually"));
    }

    void equalityAndHash()
    {
        using D = DeviceStatusMessageData;
        using M = DeviceStatusMessage;
        QCOMPARE(D::targetDeviceSearching(5, 2), D::targetDeviceSearching(5, 2));
        QVERIFY(D::targetDeviceSearching(5, 2) != D::targetDeviceSearching(6, 2));
        // No arguments and an empty argument map are different values.
        QVERIFY(D(M::connected) != D(M::connected, QVariantMap{}));
        // The two maps get the same entries in opposite order. QVariantMap sorts by key, so the
        // order of insertion must show neither in the comparison nor in the hash.
        QVariantMap a;
        a.insert(QStringLiteral("count"), 1);
        a.insert(QStringLiteral("remainingSeconds"), 2);
        QVariantMap b;
        b.insert(QStringLiteral("remainingSeconds"), 2);
        b.insert(QStringLiteral("count"), 1);
        QCOMPARE(D(M::targetDeviceSearching, a), D(M::targetDeviceSearching, b));
        QCOMPARE(qHash(D(M::targetDeviceSearching, a)), qHash(D(M::targetDeviceSearching, b)));
        // Equal values must hash alike for the set to merge them: the two counts of 1 collapse,
        // leaving 2 entries.
        QSet<D> set{D::scanningDevicesWithCount(1), D::scanningDevicesWithCount(1), D::of(M::connected)};
        QCOMPARE(set.size(), 2);
    }

private:
    // Filled by englishTexts_data and read by row index in englishTexts.
    QList<DeviceStatusMessageData> m_values;
};

VH_TEST_CLASS(DeviceProviderStatusMessageTest)
#include "device_provider_status_message_test.moc"
