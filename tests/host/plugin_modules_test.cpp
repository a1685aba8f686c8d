/*
 * Checks that two plug-ins keep their libraries out of the process until a call needs them, and
 * that a module which cannot supply its plug-in fails the same way twice. The loading tests take a
 * plug-in from the host's registration table, then compare isLoaded() with the process's memory
 * map before and after one triggering call. Mappings belong to the whole process, so the checks
 * for absence must run before anything else loads those libraries; Qt Test runs the slots in
 * declaration order.
 */
#include "plugins/module_plugins.h"
#include "plugins/native_plugins.h"
#include "plugins/plugin_module.h"

#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <cstring>

namespace {

// Receives what one table entry registers; the pointer stays null if the entry adds nothing.
class CapturingRegistrar : public PluginRegistrar {
public:
    NativePlugin *plugin = nullptr;
    void addPlugin(NativePlugin *p) override { plugin = p; }
};

// Runs the matching entry alone. The registrar is a local, so an entry must not keep its address.
// Null means an unknown name or nothing added.
NativePlugin *registered(const char *name)
{
    for (const NativePluginEntry &entry : nativePlugins()) {
        if (std::strcmp(entry.registrationName, name) != 0)
            continue;
        CapturingRegistrar registrar;
        entry.registerWith(&registrar);
        return registrar.plugin;
    }
    return nullptr;
}

// Matches a substring, so "libgstreamer" finds any file name that begins with it. An unreadable
// map counts as not mapped, which the later presence checks would expose.
bool mapped(const QString &fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fileName.toUtf8());
}

} // namespace

// The WebRTC and Bluetooth LE plug-ins live in modules that the host loads the first time the
// application uses them: registering them maps nothing of either stack.
class PluginModulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bluetoothModuleLoadsOnFirstUse()
    {
        // The cast gives null for a missing plug-in and for one of another type alike.
        auto *ble = dynamic_cast<ModuleBleCentralPlugin *>(registered("BluetoothLePlugin"));
        QVERIFY(ble);
        QVERIFY(!ble->isLoaded());
        // Asking whether a scan runs, stopping one or dropping a listener needs no module.
        QVERIFY(!ble->isScanning());
        ble->stopScan();
        ble->setAdapterStateListener({});
        QVERIFY(!ble->isLoaded());
        QVERIFY(!mapped(QStringLiteral("velmora_ble.so")));
        QVERIFY(!mapped(QStringLiteral("libQt6Bluetooth")));

        QVERIFY(ble->isAvailable());
        QVERIFY(ble->isLoaded());
        QVERIFY(mapped(QStringLiteral("velmora_ble.so")));
        QVERIFY(mapped(QStringLiteral("libQt6Bluetooth")));
    }

    void webRtcModuleLoadsOnFirstUse()
    {
        auto *rtc = dynamic_cast<ModuleWebRtcPlugin *>(registered("WebRtcPlugin"));
        QVERIFY(rtc);
        QVERIFY(!rtc->isLoaded());
        QVERIFY(!mapped(QStringLiteral("velmora_webrtc.so")));
        QVERIFY(!mapped(QStringLiteral("libgstreamer")));

        bool called = false;
        QObject context;
        // Loading is finished when the call returns, while the callback may come later. Its
        // success flag is ignored: an answer is enough.
        rtc->initializeRuntimeAsync(&context, [&](bool, const QString &) { called = true; });
        QVERIFY(rtc->isLoaded());
        QVERIFY(mapped(QStringLiteral("velmora_webrtc.so")));
        QVERIFY(mapped(QStringLiteral("libgstreamer")));
        QTRY_VERIFY_WITH_TIMEOUT(called, 60000);
    }

    void moduleThatCannotLoadIsReportedOnce_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("missing file") << QStringLiteral("velmora_none.so") << int(PluginKind::WebRtc)
                                      << QStringLiteral("Failed to load the webrtc module");
        QTest::newRow("another kind's module") << QStringLiteral("velmora_ble.so") << int(PluginKind::WebRtc)
                                               << QStringLiteral("does not provide a webrtc plug-in");
    }

    void moduleThatCannotLoadIsReportedOnce()
    {
        QFETCH(QString, fileName);
        QFETCH(int, kind);
        QFETCH(QString, errorPart);
        PluginModule module(fileName, PluginKind(kind));
        QVERIFY(!module.plugin());
        QVERIFY2(module.error().contains(errorPart), qPrintable(module.error()));
        QVERIFY(module.error().contains(PluginModule::modulePath(fileName)));
        // The second attempt must neither succeed nor alter the stored text.
        const QString first = module.error();
        QVERIFY(!module.plugin());
        QCOMPARE(module.error(), first);
    }
};

VH_TEST_CLASS(PluginModulesTest)

#include "plugin_modules_test.moc"
