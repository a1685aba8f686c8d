/*
 * Checks how DeviceProvider loads and saves its device history, decides that two records mean the
 * same player, ranks reconnect candidates and reacts to a foreign subnet. Two helpers build the
 * two input forms: the saved map that preferences hold and the ServiceInfo that the provider works
 * with. The history tests go through a ProviderFixture, whose prefs object feeds the provider and
 * shows what it stored. The identity and scoring rules are static functions and need no fixture,
 * and the asynchronous parts are coroutines started from a plain slot.
 */
#include "device_provider_fixture.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using vhtest::FakeInterfaces;
using vhtest::ProviderFixture;

// Name and port are variants so that a test can leave the name out with an invalid QVariant or
// give the port a wrong type, such as text.
QVariantMap entry(const QVariant &name, const QString &address, const QVariant &port, const QString &sn = QString(),
                  const QString &model = QString())
{
    // The stamp is taken while the entry is built, so in a braced list the first entry is no newer
    // than those after it. Which duplicate wins therefore rests on list position, not on a later
    // time.
    QVariantMap m{{QStringLiteral("address"), address}, {QStringLiteral("port"), port},
                  {QStringLiteral("lastConnectedTime"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}};
    if (name.isValid())
        m.insert(QStringLiteral("name"), name);
    // An empty text leaves the key out, so the loader meets a missing serial rather than a blank
    // one.
    if (!sn.isEmpty())
        m.insert(QStringLiteral("sn"), sn);
    if (!model.isEmpty())
        m.insert(QStringLiteral("model"), model);
    return m;
}

ServiceInfo dev(const QString &name, const QString &address, std::optional<QString> sn = std::nullopt,
                std::optional<QString> model = std::nullopt)
{
    return vhtest::device(name, address, std::move(sn), std::move(model));
}

} // namespace

class DeviceProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void historyLoadSkipsBadEntriesAndDacs()
    {
        ProviderFixture f;
        // Two of the seven entries survive. "Older" repeats the serial of "Newest" and loses to
        // the earlier entry, the third has no name, the fourth has a text port, and the next two
        // are DACs, one by model and one by name. Neither blanks nor letter case hide the DAC.
        f.prefs.saveRecentDevices({
            entry(QStringLiteral("Newest"), QStringLiteral("10.0.0.5"), 5000, QStringLiteral("SN1")),
            entry(QStringLiteral("Older"), QStringLiteral("10.0.0.6"), 5000, QStringLiteral("SN1")),
            entry(QVariant(), QStringLiteral("10.0.0.7"), 5000),
            entry(QStringLiteral("Text port"), QStringLiteral("10.0.0.8"), QStringLiteral("5000")),
            entry(QStringLiteral("Box"), QStringLiteral("10.0.0.9"), 5000, QString(), QStringLiteral(" dac-x1 ")),
            entry(QStringLiteral("my Dac-2"), QStringLiteral("10.0.0.10"), 5000),
            entry(QStringLiteral("Plain"), QStringLiteral("10.0.0.11"), 5000),
        });
        DeviceProvider &provider = f.provider;
        VH_RUN_CORO(twice(provider));
        QVERIFY(provider.isInitialized());
        const auto &history = provider.deviceHistory();
        QCOMPARE(history.size(), size_t(2));
        QCOMPARE(history[0].first, QStringLiteral("sn:SN1"));
        QCOMPARE(history[0].second.name, QStringLiteral("Newest"));
        // A loaded record starts offline: being remembered does not mean the player is reachable
        // now.
        QVERIFY(!history[0].second.isOnline);
        QCOMPARE(history[1].first, QStringLiteral("addr:10.0.0.11"));
    }

    void historySaveRules()
    {
        ProviderFixture f;
        PreferencesUtils &prefs = f.prefs;
        DeviceProvider &provider = f.provider;
        provider.saveDeviceToHistory(dev(QStringLiteral("A"), QStringLiteral("10.0.0.1"), QStringLiteral("S1")), QStringLiteral("A"));
        provider.saveDeviceToHistory(dev(QStringLiteral("B"), QStringLiteral("10.0.0.2"), QStringLiteral("S2")), QStringLiteral("B"));
        // Same SN at another address replaces; another SN at the same address stays.
        provider.saveDeviceToHistory(dev(QStringLiteral("A2"), QStringLiteral("10.0.0.2"), QStringLiteral("S1")), QStringLiteral("A2"));
        QCOMPARE(provider.deviceHistory().size(), size_t(2));
        // B moved to the front, so a replaced record is taken out and the new one appended, not
        // edited in place.
        QCOMPARE(provider.deviceHistory()[0].first, QStringLiteral("sn:S2"));
        QCOMPARE(provider.deviceHistory()[1].second.name, QStringLiteral("A2"));
        // No SN: replaces whatever is at its address.
        provider.saveDeviceToHistory(dev(QStringLiteral("N"), QStringLiteral("10.0.0.2")), QStringLiteral("N"));
        // S2 and the moved S1 were both at this address, so a single save removes two records.
        QCOMPARE(provider.deviceHistory().size(), size_t(1));
        QCOMPARE(provider.deviceHistory()[0].first, QStringLiteral("addr:10.0.0.2"));
        // A DAC is never saved.
        provider.saveDeviceToHistory(dev(QStringLiteral("x"), QStringLiteral("10.0.0.3"), std::nullopt, QStringLiteral("DAC-1")), QStringLiteral("x"));
        QCOMPARE(provider.deviceHistory().size(), size_t(1));
        QCOMPARE(prefs.getLastConnectedDevice()->value(QStringLiteral("name")).toString(), QStringLiteral("N"));
    }

    void persistAndIdentityRules()
    {
        using P = DeviceProvider;
        // The display name is trimmed and compared without case, so this counts as unknown, and
        // there is no model to make up for it.
        QVERIFY(!P::_shouldPersistHistory(dev(QString(), QStringLiteral("1.1.1.1")), QStringLiteral("  UNKNOWN ")));
        QVERIFY(P::_shouldPersistHistory(dev(QString(), QStringLiteral("1.1.1.1"), std::nullopt, QStringLiteral("M")), QStringLiteral("unknown")));
        QVERIFY(P::_shouldPersistHistory(dev(QString(), QStringLiteral("1.1.1.1")), QStringLiteral("Kitchen")));

        QVERIFY(P::_isSameIdentity(dev(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral(" S ")), dev(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("S"))));
        // When one side lacks a serial the name decides, and a different address does not matter.
        QVERIFY(P::_isSameIdentity(dev(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("S")), dev(QStringLiteral("a"), QStringLiteral("2"))));
        QVERIFY(!P::_isSameIdentity(dev(QStringLiteral("a"), QStringLiteral("1")), dev(QStringLiteral("A"), QStringLiteral("2"))));
        QVERIFY(P::_isSameIdentity(dev(QStringLiteral("a"), QStringLiteral("1"), std::nullopt, QStringLiteral("M")), dev(QStringLiteral("a"), QStringLiteral("2"))));

        const QDateTime t0 = QDateTime::currentDateTime();
        ServiceInfo ref = dev(QStringLiteral("a"), QStringLiteral("10.0.0.5"), QStringLiteral("S"));
        ref.lastSeen = t0;
        ServiceInfo same = ref;
        same.lastSeen = t0.addSecs(-1);
        ServiceInfo moved = ref;
        moved.address = QStringLiteral("10.0.0.6");
        moved.lastSeen = t0.addSecs(1);
        ServiceInfo offline = ref;
        offline.isOnline = false;
        offline.lastSeen = t0.addSecs(-1);
        // Same serial and address give 100. The moved copy gets 15 more for its new address and
        // later lastSeen together, and being offline alone brings the score to 0, since that copy
        // otherwise equals the first.
        QCOMPARE(P::_scoreReconnectCandidate(same, ref), 100);
        QCOMPARE(P::_scoreReconnectCandidate(moved, ref), 115);
        QCOMPARE(P::_scoreReconnectCandidate(offline, ref), 0);
        // The winner stands in the middle, so picking simply the first or last candidate would
        // fail.
        QCOMPARE(P::_findDeviceForReconnect({same, moved, offline}, ref)->address, QStringLiteral("10.0.0.6"));
        const ServiceInfo merged = P::_mergeDeviceForReconnect(ref, moved);
        QCOMPARE(merged.address, QStringLiteral("10.0.0.6"));
        QCOMPARE(merged.sn, ref.sn);
    }

    void subnetCheck() { VH_RUN_CORO(subnetBody()); }

private:
    // Both calls are made before either is awaited, so the second can meet an initialization still
    // running; QCoro tasks start at the call, not at co_await.
    static QCoro::Task<> twice(DeviceProvider &provider)
    {
        auto first = provider.initialize();
        auto second = provider.initialize();
        co_await first;
        co_await second;
        VH_CO_VERIFY(provider.isInitialized());
    }

    QCoro::Task<> subnetBody()
    {
        auto interfaces = std::make_shared<FakeInterfaces>();
        // The interface provider is global to NetworkUtils, hence the reset to null at the end;
        // otherwise later tests would read this fake.
        NetworkUtils::setInterfaceProvider(interfaces);
        ProviderFixture f;
        DeviceProvider &provider = f.provider;
        // The list is changed through the shared pointer, so the fake need not be installed again
        // between the steps.
        interfaces->entries = {NetworkInterfaceEntry{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}};
        VH_CO_VERIFY(co_await provider._checkSameSubnet(QStringLiteral("192.168.1.30")));
        VH_CO_VERIFY(!provider.statusMessage());
        VH_CO_VERIFY(!co_await provider._checkSameSubnet(QStringLiteral("192.168.2.30")));
        VH_CO_COMPARE(*provider.statusMessage(), DeviceStatusMessageData::of(DeviceStatusMessage::networkSubnetMismatch));
        VH_CO_COMPARE(provider.connectionDiagnosticReachable(), std::optional<bool>(false));
        interfaces->entries = {};
        // With no known interface there is nothing to compare against, and the check lets the
        // address pass instead of reporting a mismatch.
        VH_CO_VERIFY(co_await provider._checkSameSubnet(QStringLiteral("192.168.2.30")));
        NetworkUtils::setInterfaceProvider(nullptr);
    }
};

VH_TEST_CLASS(DeviceProviderTest)
#include "device_provider_test.moc"
