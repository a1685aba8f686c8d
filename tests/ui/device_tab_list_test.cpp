/*
 * Checks the rules of the device list, partly through static functions fed from tables, partly on
 * a DeviceTabRig whose recorded scans, prepared probe answers, lifecycle and settable clock take
 * the network's place. The coroutine tests are thin slots around private bodies: a body saves
 * records, loads the list and, where later counts or merges depend on it, waits for the running
 * probe batch to end. Preferences are cleaned before every test and data row, so saved records do
 * not carry over. Default timings are not part of that; the test that changes them puts them back.
 */
#include "device_tab_support.h"

#include "generated/l10n/app_localizations.h"
#include "screens/device/device_card_delegate.h"
#include "screens/device/device_list_model.h"
#include "screens/device/device_options_sheet.h"
#include "screens/device/device_rename_dialog.h"
#include "support/coro_test.h"

#include <QtTest/QtTest>

using namespace devicetab;

namespace {

// Without an sn argument the entry has no SN at all, which is not the same value as the blank SN
// used in some cases below. The entry starts offline, so a test that needs it online or connected
// has to say so.
ServiceInfo dacEntry(const QString &name, const QString &address, std::optional<QString> sn = std::nullopt)
{
    return ServiceInfo{.name = name, .hostName = address, .address = address, .port = 80, .model = QStringLiteral("DAC-R4"), .sn = sn,
                       .isOnline = false};
}

using O = DeviceOption;

} // namespace

// QTest columns carry these types as QVariant values, which needs the declarations. They stand
// outside the unnamed namespace because the macro specialises a Qt template and must be used at
// global scope.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(DeviceOptionValues)
Q_DECLARE_METATYPE(QList<DeviceOption>)

// The managed list without a network: identity rules, loading, merging discovery, probe
// batches and their pace, the order, the options sheet's entries, the rename check and the
// delete's record matching.
class DeviceTabListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Needed by the label check in optionValuesReadTheProviders, which compares English text.
    void initTestCase() { S::activate(QStringLiteral("en")); }
    void init() { cleanPreferences(); }

    // The pair column is an index into the cases list in sameDevice(), so rows and cases have to
    // be added or moved together.
    void sameDevice_data()
    {
        QTest::addColumn<int>("pair");
        QTest::addColumn<bool>("same");
        // One side is "S1", the other " S1 ": blanks around an SN do not count, and equal SNs
        // outweigh different addresses.
        QTest::newRow("same sn, other address") << 0 << true;
        QTest::newRow("other sn, same address") << 1 << false;
        // An SN of two spaces counts as none. With only one usable SN left there is nothing to
        // compare, so the equal address decides, although the other side has S2.
        QTest::newRow("blank sn by address") << 2 << true;
        // Neither DAC has an SN and their addresses differ; "Control DAC-R4" and "dac-r4" still
        // match, so the leading word and the letter case are ignored.
        QTest::newRow("Control DAC name") << 3 << true;
        // Both players are called Den, but a shared name is no identity for players: two rooms may
        // use the same one.
        QTest::newRow("players by name only") << 4 << false;
    }
    void sameDevice()
    {
        QFETCH(int, pair);
        QFETCH(bool, same);
        const QList<std::pair<ServiceInfo, ServiceInfo>> cases{
            {player(QStringLiteral("127.0.0.84"), QStringLiteral("S1")), player(QStringLiteral("127.0.0.85"), QStringLiteral(" S1 "))},
            {player(QStringLiteral("127.0.0.84"), QStringLiteral("S1")), player(QStringLiteral("127.0.0.84"), QStringLiteral("S2"))},
            {player(QStringLiteral("127.0.0.84"), QStringLiteral("  ")), player(QStringLiteral("127.0.0.84"), QStringLiteral("S2"))},
            {dacEntry(QStringLiteral("Control DAC-R4"), QStringLiteral("127.0.0.84")), dacEntry(QStringLiteral("dac-r4"), QStringLiteral("127.0.0.90"))},
            {player(QStringLiteral("127.0.0.84"), std::nullopt, QStringLiteral("Den")), player(QStringLiteral("127.0.0.85"), std::nullopt, QStringLiteral("Den"))},
        };
        const auto &[x, y] = cases[pair];
        QCOMPARE(DeviceScreenState::_isSameDevice(x, y), same);
        // Asked both ways round, because the answer must not depend on which entry comes first.
        QCOMPARE(DeviceScreenState::_isSameDevice(y, x), same);
    }

    void recordsAndSavedDacs()
    {
        // A bad record is skipped; the others load.
        QString reason;
        QVERIFY(DeviceScreenState::_entryFromRecentRecord(record(QStringLiteral("A"), QStringLiteral("127.0.0.84"))));
        QVariantMap noPort = record(QStringLiteral("B"), QStringLiteral("127.0.0.85"));
        noPort.remove(QStringLiteral("port"));
        // The reason pointer is optional: here it must name the missing field, while the other
        // calls leave it out.
        QVERIFY(!DeviceScreenState::_entryFromRecentRecord(noPort, &reason));
        QVERIFY(reason.contains(QStringLiteral("port")));
        QVariantMap badTime = record(QStringLiteral("C"), QStringLiteral("127.0.0.86"));
        // A time that cannot be parsed rejects the whole record, not just the field.
        badTime.insert(QStringLiteral("lastConnectedTime"), QStringLiteral("yesterday"));
        QVERIFY(!DeviceScreenState::_entryFromRecentRecord(badTime));

        // A saved DAC takes the place of the recent entry it is; another one is appended.
        const QList<ServiceInfo> recent{player(QStringLiteral("127.0.0.84")), dacEntry(QStringLiteral("DAC-R4 Desk"), QStringLiteral("127.0.0.88"), QStringLiteral("D1"))};
        ServiceInfo saved = dacEntry(QStringLiteral("Study"), QStringLiteral("127.0.0.89"), QStringLiteral("D1"));
        ServiceInfo other = dacEntry(QStringLiteral("Bedroom"), QStringLiteral("127.0.0.90"), QStringLiteral("D2"));
        // Study shares SN D1 with the recent "DAC-R4 Desk", so it replaces entry 1 despite its
        // other name and address. Bedroom with D2 matches nothing and goes to the end: two recent
        // entries plus one make three.
        const QList<ServiceInfo> merged = DeviceScreenState::_mergeSavedDacs(recent, {saved, other});
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[1].name, QStringLiteral("Study"));
        QCOMPARE(merged[2].name, QStringLiteral("Bedroom"));
    }

    void loadSkipsBadRecordsAndAppendsSavedDacs()
    {
        VH_RUN_CORO(loadBody());
    }

    void discoveryMerge()
    {
        VH_RUN_CORO(discoveryMergeBody());
    }

    void ephemeralScanStopsOnlyItsOwnLease()
    {
        DeviceScreenState::Timings timings;
        // Short enough for the test to see the scan run out. It must be set before the rig is
        // built, and the inner block destroys the rig before the defaults return.
        timings.ephemeralScan = std::chrono::milliseconds(150);
        DeviceScreenState::setDefaultTimings(timings);
        {
            DeviceTabRig rig;
            // The first visit scans once; a visit while it runs does not start another.
            QTRY_COMPARE_WITH_TIMEOUT(rig.scanStarts, QList<int>{41}, ::vhtest::waitBudget(2000));
            rig.state()->handleTabBecameVisible();
            QTRY_COMPARE_WITH_TIMEOUT(rig.scanStops, QStringList{QStringLiteral("managed_device_status_timeout#41")},
                                      ::vhtest::waitBudget(2000));
            QVERIFY(!rig.state()->isEphemeralScanActive());
            // Back in the foreground: a new scan; leaving the tab within its time stops that one.
            rig.lifecycle.report(AppLifecycleState::hidden);
            rig.lifecycle.report(AppLifecycleState::resumed);
            QTRY_COMPARE_WITH_TIMEOUT(rig.scanStarts.size(), 2, ::vhtest::waitBudget(2000));
            // Destroying the window ends the screen during its second scan. The stop has to name
            // 42: 41 has already been stopped by its time limit.
            rig.window.reset();
            QCOMPARE(rig.scanStops.last(), QStringLiteral("managed_device_screen_dispose#42"));
            // Still two starts: neither the extra visit during the first scan nor the closing has
            // added one.
            QCOMPARE(rig.scanStarts.size(), 2);
        }
        DeviceScreenState::setDefaultTimings(DeviceScreenState::Timings());
    }

    void probeBatchesArePaced()
    {
        VH_RUN_CORO(probePaceBody());
    }

    void optionEntries_data()
    {
        QTest::addColumn<DeviceOptionValues>("values");
        QTest::addColumn<QList<DeviceOption>>("entries");
        // Names the five flags in the order the rows pass them: DAC, saved, connected, busy,
        // online.
        auto values = [](bool dac, bool saved, bool connected, bool busy, bool online) {
            return DeviceOptionValues{.isDac = dac, .isSavedDac = saved, .isConnected = connected, .isBusy = busy, .isOnline = online};
        };
        QTest::newRow("connected dac") << values(true, true, true, false, true)
                                       << QList<O>{O::disconnect, O::rename, O::reconfigureNetwork, O::deleteDevice};
        QTest::newRow("connected player")
            << values(false, false, true, false, true)
            << QList<O>{O::restart, O::shutdown, O::screenMirroring, O::disconnect, O::rename, O::networkDetection, O::deleteDevice};
        QTest::newRow("online player") << values(false, false, false, false, true)
                                       << QList<O>{O::connect, O::networkDetection, O::deleteDevice};
        // Being busy removes connect and nothing else; compare the row above.
        QTest::newRow("online player, busy") << values(false, false, false, true, true) << QList<O>{O::networkDetection, O::deleteDevice};
        QTest::newRow("offline player") << values(false, false, false, false, false) << QList<O>{O::deleteDevice};
        // Unlike an offline player, an offline saved DAC can still be connected and have its
        // network set up again.
        QTest::newRow("offline saved dac") << values(true, true, false, false, false)
                                           << QList<O>{O::connect, O::reconfigureNetwork, O::deleteDevice};
        QTest::newRow("offline saved dac, busy") << values(true, true, false, true, false) << QList<O>{O::reconfigureNetwork, O::deleteDevice};
    }
    void optionEntries()
    {
        QFETCH(DeviceOptionValues, values);
        QFETCH(QList<DeviceOption>, entries);
        // List equality covers the order too, so this fixes the sequence of the entries as well as
        // their presence.
        QCOMPARE(deviceOptionEntries(values), entries);
    }

    void optionValuesReadTheProviders()
    {
        DeviceTabRig rig;
        DeviceScreenState *s = rig.state();
        const ServiceInfo offlineDac = dacEntry(QStringLiteral("DAC-R4 Desk"), QStringLiteral("127.0.0.88"));
        ServiceInfo marked = offlineDac;
        // The saved state is carried by this attribute as the text "true"; the two entries are
        // otherwise identical, so the next two checks depend on it alone.
        marked.attributes.insert(QStringLiteral("dacConfigured"), QStringLiteral("true"));
        QVERIFY(!s->optionValuesFor(offlineDac).isSavedDac);
        QVERIFY(s->optionValuesFor(marked).isSavedDac);
        rig.dac.setConnecting(true);
        QVERIFY(s->optionValuesFor(marked).isBusy);
        // While the DAC provider is connecting, connect disappears from the offline saved DAC's
        // entries, as in the table above.
        QCOMPARE(deviceOptionEntries(s->optionValuesFor(marked)), (QList<O>{O::reconfigureNetwork, O::deleteDevice}));
        const ServiceInfo den = player(QStringLiteral("127.0.0.84"), QStringLiteral("S1"));
        // With the first flag set, the device is busy but not yet connected.
        rig.mdns.setState(den, true, false, false);
        QVERIFY(s->optionValuesFor(den).isBusy);
        QVERIFY(!s->optionValuesFor(den).isConnected);
        rig.mdns.setState(den, false, true, true);
        // The entry has another address but the connected player's SN, and that is enough to count
        // as connected.
        QVERIFY(s->optionValuesFor(player(QStringLiteral("127.0.0.99"), QStringLiteral("S1"))).isConnected);
        QCOMPARE(deviceOptionLabel(rig.screen(), O::reconfigureNetwork), QStringLiteral("Set Up Network Again"));
    }

    // The typed text is trimmed by the test before the check and compared with the current name
    // Den. Three blanks therefore arrive as an empty name, and "  Den " arrives as an unchanged
    // one.
    void renameValidation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("problem");
        QTest::newRow("empty") << "   " << int(DeviceNameProblem::empty);
        QTest::newRow("chinese") << "Den 客厅" << int(DeviceNameProblem::chinese);
        // U+9FA5 is the last character still treated as Chinese; the next row, one code point
        // higher, is accepted.
        QTest::newRow("edge of the range") << "Den \u9FA5" << int(DeviceNameProblem::chinese);
        QTest::newRow("outside the range") << "Den \u9FA6" << int(DeviceNameProblem::none);
        QTest::newRow("unchanged after trim") << "  Den " << int(DeviceNameProblem::unchanged);
        QTest::newRow("new") << " Study " << int(DeviceNameProblem::none);
    }
    void renameValidation()
    {
        QFETCH(QString, typed);
        QFETCH(int, problem);
        QCOMPARE(int(validateDeviceName(typed.trimmed(), QStringLiteral("Den"))), problem);
    }

    // The entry column picks from the entries list in deleteMatching(). A wrong match would remove
    // another device's record, so the rows cover each rule from both sides: a record it takes and
    // one it must leave.
    void deleteMatching_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QVariantMap>("saved");
        QTest::addColumn<bool>("removed");
        // Entry 0 has an SN; entry 1 has none; entry 2 has an SN and a model.
        QTest::newRow("same sn") << 0 << record(QStringLiteral("X"), QStringLiteral("127.0.0.9"), 1, QStringLiteral("S1")) << true;
        // Two SNs that differ settle it: the equal address and port are not consulted any more.
        QTest::newRow("other sn, same place") << 0 << record(QStringLiteral("Den"), QStringLiteral("127.0.0.84"), 5000, QStringLiteral("S2")) << false;
        // The record has no SN, so address and port are compared instead, and both must agree:
        // port 5001 in the next row is no match.
        QTest::newRow("no sn, address and port") << 0 << record(QStringLiteral("X"), QStringLiteral("127.0.0.84"), 5000) << true;
        QTest::newRow("no sn, other port") << 0 << record(QStringLiteral("X"), QStringLiteral("127.0.0.84"), 5001) << false;
        // Address and port both differ, so name and model together are the last resort; the next
        // row shows that the name without the model is not enough.
        QTest::newRow("no sn, name and model") << 2 << record(QStringLiteral("Den"), QStringLiteral("127.0.0.9"), 1, QString(), QStringLiteral("ULVA40")) << true;
        QTest::newRow("no sn, name, other model") << 2 << record(QStringLiteral("Den"), QStringLiteral("127.0.0.9"), 1, QString(), QStringLiteral("CORVI-R4")) << false;
        // The entry has no SN to compare, so the record's S9 is ignored and the place decides.
        QTest::newRow("entry without sn: address and port") << 1 << record(QStringLiteral("X"), QStringLiteral("127.0.0.84"), 5000, QStringLiteral("S9")) << true;
        QTest::newRow("entry without sn: other address") << 1 << record(QStringLiteral("Den"), QStringLiteral("127.0.0.85")) << false;
    }
    void deleteMatching()
    {
        QFETCH(int, entry);
        QFETCH(QVariantMap, saved);
        QFETCH(bool, removed);
        const QList<ServiceInfo> entries{player(QStringLiteral("127.0.0.84"), QStringLiteral("S1")), player(QStringLiteral("127.0.0.84")),
                                         player(QStringLiteral("127.0.0.84"), QStringLiteral("S1"), QStringLiteral("Den"), QStringLiteral("ULVA40"))};
        QCOMPARE(DeviceScreenState::_matchesDeviceInfo(entries[entry], saved), removed);
    }

    void deviceIcons_data()
    {
        QTest::addColumn<std::optional<QString>>("model");
        QTest::addColumn<QString>("asset");
        QTest::newRow("none") << std::optional<QString>() << "icon_corvi.png";
        QTest::newRow("dac r2 shares r6") << std::optional<QString>(QStringLiteral("DAC-R2")) << "icon_dac_r6.png";
        // The match ignores letter case and accepts a longer model: "dac-r4pro-eu" still gets the
        // R4 picture.
        QTest::newRow("dac family") << std::optional<QString>(QStringLiteral("dac-r4pro-eu")) << "icon_dac_r4.png";
        // The leading blank is dropped before the comparison. This one model leaves its family's
        // picture; CORVI-R6PLUS in the last row shows that a shared "R6" does not.
        QTest::newRow("corvi r6pro is the dac picture") << std::optional<QString>(QStringLiteral(" corvi-r6pro")) << "icon_dac_r6.png";
        QTest::newRow("ulva40") << std::optional<QString>(QStringLiteral("ULVA40")) << "icon_ulva40.png";
        QTest::newRow("other") << std::optional<QString>(QStringLiteral("CORVI-R6PLUS")) << "icon_corvi.png";
    }
    void deviceIcons()
    {
        QFETCH(std::optional<QString>, model);
        QFETCH(QString, asset);
        QCOMPARE(DeviceCardDelegate::_getDeviceIcon(model), QStringLiteral("assets/images/") + asset);
    }

private:
    QCoro::Task<> loadBody()
    {
        DeviceTabRig rig;
        // Answers every probe with offline at once, so the expected names end in a minus without
        // any network traffic.
        rig.probeVerdict = [](const QString &) { return std::optional<bool>(false); };
        QVariantMap broken = record(QStringLiteral("Broken"), QStringLiteral("127.0.0.86"));
        broken.remove(QStringLiteral("name"));
        rig.saveRecent({record(QStringLiteral("Den"), QStringLiteral("127.0.0.84")), broken,
                        record(QStringLiteral("Study"), QStringLiteral("127.0.0.85"))});
        DacDeviceStateStore().saveConfiguredDevice(dacEntry(QStringLiteral("DAC-R4 Desk"), QStringLiteral("127.0.0.88"), QStringLiteral("D1")));
        co_await rig.state()->_loadManagedDevices();
        // The record without a name is gone, the order of the saved ones is kept, and the DAC from
        // its own store comes last.
        VH_CO_COMPARE(rig.names(), (QStringList{QStringLiteral("Den-"), QStringLiteral("Study-"), QStringLiteral("DAC-R4 Desk-")}));
        // Loading marks the DAC as saved; optionValuesFor() reads this same attribute to offer the
        // DAC entries.
        VH_CO_COMPARE(rig.state()->managedDevices()[2].attributes.value(QStringLiteral("dacConfigured")), QStringLiteral("true"));
        VH_CO_VERIFY(!rig.screen()->isShowingEmptyState());
    }

    QCoro::Task<> discoveryMergeBody()
    {
        DeviceTabRig rig;
        rig.probeVerdict = [](const QString &) { return std::optional<bool>(false); };
        rig.saveRecent({record(QStringLiteral("Den"), QStringLiteral("127.0.0.84"), 5000, QStringLiteral("S1")),
                        record(QStringLiteral("Study"), QStringLiteral("127.0.0.85"), 5000, QStringLiteral("S2")),
                        record(QStringLiteral(""), QStringLiteral("127.0.0.86"), 5000, QStringLiteral("  "))});
        co_await rig.state()->_loadManagedDevices();
        // Loading starts a probe batch. It has to end first, or its results could change the list
        // between the merge and the checks.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.state()->isProbeInProgress(); }));
        DeviceScreenState *s = rig.state();
        // Den moved (found by SN); another SN at Study's address is not Study; the blank SN is
        // found by address and takes the discovered name.
        ServiceInfo moved = player(QStringLiteral("127.0.0.94"), QStringLiteral("S1"), QStringLiteral("Den (new)"), QStringLiteral("ULVA40"));
        ServiceInfo stranger = player(QStringLiteral("127.0.0.85"), QStringLiteral("S9"), QStringLiteral("Stranger"));
        ServiceInfo blank = player(QStringLiteral("127.0.0.86"), QStringLiteral("S3"), QStringLiteral("Kitchen"));
        // Set on purpose, so the check further down can show that the merge does not take it over.
        moved.isOnline = true;
        s->_updateManagedDevicesStatus({moved, stranger, blank});
        const QList<ServiceInfo> &list = s->managedDevices();
        VH_CO_COMPARE(list[0].address, QStringLiteral("127.0.0.94"));
        // The new address and model are taken over, but a stored name stays: "Den (new)" does not
        // replace "Den".
        VH_CO_COMPARE(list[0].name, QStringLiteral("Den"));
        VH_CO_COMPARE(list[0].model, std::optional<QString>(QStringLiteral("ULVA40")));
        // Discovery alone does not make a device online.
        VH_CO_VERIFY(!list[0].isOnline);
        VH_CO_COMPARE(list[1].name, QStringLiteral("Study"));
        VH_CO_COMPARE(list[1].address, QStringLiteral("127.0.0.85"));
        VH_CO_COMPARE(list[2].name, QStringLiteral("Kitchen"));
        // The blank SN is filled from discovery, so this device can be found by SN from now on,
        // even at another address.
        VH_CO_COMPARE(list[2].sn, std::optional<QString>(QStringLiteral("S3")));
        // The same discovery again changes nothing: no replacement, no repaint, no rebuild.
        const int resets = rig.screen()->model()->resets();
        const int refreshes = rig.screen()->model()->rowRefreshes();
        int replaced = 0;
        // Connected only after the first merge, so the count covers the repeated one alone.
        connect(s, &DeviceScreenState::managedDevicesChanged, s, [&] { ++replaced; });
        s->_updateManagedDevicesStatus({moved, stranger, blank});
        VH_CO_COMPARE(replaced, 0);
        VH_CO_COMPARE(rig.screen()->model()->rowRefreshes(), refreshes);
        VH_CO_COMPARE(rig.screen()->model()->resets(), resets);
        // The current device is online exactly when the player is connected, found or not.
        rig.mdns.setState(player(QStringLiteral("127.0.0.85"), QStringLiteral("S2")), false, true, true);
        // Study was second before; being connected it also moves to the front.
        VH_CO_COMPARE(rig.names().first(), QStringLiteral("Study+"));
    }

    QCoro::Task<> probePaceBody()
    {
        DeviceTabRig rig;
        QList<QVariantMap> ten;
        for (int i = 0; i < 10; ++i)
            ten.append(record(QStringLiteral("P%1").arg(i), QStringLiteral("127.0.0.%1").arg(30 + i), i == 0 ? 0 : 5000));
        rig.saveRecent(ten);
        // Players at .30 .. .39: even ones answer.
        rig.probeVerdict = [](const QString &host) { return std::optional<bool>(host.section(u'.', 3).toInt() % 2 == 0); };
        co_await rig.state()->_loadManagedDevices();
        // Both conditions are needed: before the batch starts nothing is in progress either, and
        // the wait would end too early.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.state()->probeBatches() == 1 && !rig.state()->isProbeInProgress(); }));
        VH_CO_COMPARE(rig.probes.size(), 10);
        // A stored port of 0 is probed on 5000.
        VH_CO_VERIFY(rig.probes.contains(QStringLiteral("127.0.0.30:5000")));
        // Online first, each group in its previous order.
        VH_CO_COMPARE(rig.names().mid(0, 3), (QStringList{QStringLiteral("P0+"), QStringLiteral("P2+"), QStringLiteral("P4+")}));
        // The even players lead, P0 to P8, followed by the odd ones, so P9 ends up last.
        VH_CO_COMPARE(rig.names().last(), QStringLiteral("P9-"));

        // A discovery scan that keeps notifying for a minute, ten times a second.
        for (int tick = 0; tick < 600; ++tick) {
            // The clock is the rig's own: 600 steps of 100 ms make a minute without waiting for
            // one. The short sleep at every 50th step lets running batches finish; a request made
            // during a batch is dropped.
            rig.clockMs += 100;
            rig.state()->_handleMdnsDevicesChanged();
            if (tick % 50 == 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.state()->isProbeInProgress(); }));
        // At most one probe per device every 2 s: 30 batches in 60 s, plus the first.
        VH_CO_VERIFY2(rig.state()->probeBatches() <= 31, qPrintable(QString::number(rig.state()->probeBatches())));
        // The lower bound matters as well: a list that never probed again would pass the check
        // above.
        VH_CO_VERIFY(rig.state()->probeBatches() >= 2);

        // A probe asked while a batch runs is dropped, even a forced one (nothing listens at .97).
        rig.probeVerdict = {};
        rig.saveRecent({record(QStringLiteral("Slow"), QStringLiteral("127.0.0.97"))});
        // Moves the clock past the 2 s pace, so the coming load is not held back by the minute
        // before.
        rig.clockMs += 5000;
        co_await rig.state()->_loadManagedDevices();
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.state()->isProbeInProgress(); }));
        const int before = rig.state()->probeBatches();
        // A QCoro task starts running when it is called, so the batch is already in progress
        // before anything is awaited. That is what lets the second call meet a running one.
        auto first = rig.state()->_probeDevicesWithHttp(rig.state()->managedDevices(), true);
        VH_CO_VERIFY(rig.state()->isProbeInProgress());
        auto second = rig.state()->_probeDevicesWithHttp(rig.state()->managedDevices(), true);
        co_await std::move(second);
        co_await std::move(first);
        // Two forced requests, one batch: the count was taken after the load's own batch had
        // ended, so only these two calls can have changed it.
        VH_CO_COMPARE(rig.state()->probeBatches() - before, 1);
    }
};

VH_TEST_CLASS(DeviceTabListTest)

#include "device_tab_list_test.moc"
