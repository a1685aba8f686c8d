#include "mdns_device_provider_test_support.h"

#include "core/database/database_helper.h"
#include "core/services/diagnostic_log_service.h"
#include "data/repositories/music_database.h"
#include "providers/favorite_provider.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

const QString kDiagnosticLogSerialsHost = QStringLiteral("127.0.66.1");
const QString kDiagnosticLogSerialsSn = QStringLiteral("VLM4471203");

QString logText()
{
    QString text;
    for (int generation : {1, 0}) {
        QFile file(DiagnosticLogService::instance().logPath(generation));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// The lines that hold the serial number, for the failure message.
QString linesWith(const QString &text, const QString &needle)
{
    QStringList out;
    for (const QString &line : text.split(u'\n'))
        if (line.contains(needle, Qt::CaseInsensitive))
            out.append(line);
    return out.join(u'\n');
}

} // namespace

// A session against the simulated player as the diagnostic log keeps it: the connect, the
// library's reads of the player's own table and the device information the player pushes.
// The log holds the lines of each step, and none of them carries the serial number.
class DiagnosticLogSerialsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> fullRunBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kDiagnosticLogSerialsHost, kDiagnosticLogSerialsSn)));

        // The library's reads for the player: its table does not exist yet.
        DatabaseHelper helper(QStringLiteral(":memory:"));
        MusicDatabase database(helper);
        FavoriteProvider favorites(&database, nullptr);
        const QString sn = rig.prefs->getDeviceSn().value_or(QString());
        VH_CO_COMPARE(sn, kDiagnosticLogSerialsSn);
        co_await favorites.loadFavoriteAlbums(sn);
        co_await favorites.loadFavoriteSongs(sn);

        // The device information pushed over the realtime session, which saves the serial number.
        VH_CO_VERIFY(co_await p.realtime().ensureRealtimeSession(QStringLiteral("log test")));
        m_sim->broadcast(QStringLiteral(R"({"type":"returnConnectInfo","device_name":"Den","device_model":"VX-100","sn":"VLM4471203"})"));
        VH_CO_VERIFY(co_await waitUntil(&p, [] { return logText().contains(QStringLiteral("[设备信息] 设备信息更新完成")); }, 3s));
        co_await p.realtime().releaseRealtimeSession(QStringLiteral("log test"));
        co_await p.disconnectDevice();

        const QString text = logText();
        VH_CO_VERIFY(text.contains(QStringLiteral("保存设备SN码成功")));
        VH_CO_VERIFY(text.contains(QStringLiteral("music_data_")));
        VH_CO_VERIFY2(!text.contains(kDiagnosticLogSerialsSn, Qt::CaseInsensitive), qPrintable(linesWith(text, kDiagnosticLogSerialsSn)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        DiagnosticLogService &log = DiagnosticLogService::instance();
        QVERIFY(log.initialize(m_logDir.path()));
        log.installDebugPrintCapture();
        devicesim::SimConfig config;
        config.address = QHostAddress(kDiagnosticLogSerialsHost);
        config.sn = kDiagnosticLogSerialsSn;
        config.name = QStringLiteral("Den");
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    void fullRun() { VH_RUN_CORO(fullRunBody()); }
};

VH_TEST_CLASS(DiagnosticLogSerialsTest)
#include "diagnostic_log_serials_test.moc"
