/*
 * Checks how the home summary repository chooses between one summary request and three older ones,
 * and which failures reach the caller as errors. Each test starts its own simulator, with or
 * without the summary feature, loads through the shared HTTP client, and then reads the
 * simulator's request log to see which route was taken. What the caller knows of the device has
 * three states: unknown, known with the flag and known without it. The summary is tried in the
 * first two and skipped in the last.
 */
#include "data/models/service_info.h"
#include "data/repositories/music_home_summary_repository.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

namespace {
const QString kAddress = QStringLiteral("127.0.0.152");

// Builds capabilities that are known, with the flag set either way. Passing std::nullopt instead
// means that nothing is known yet, which the repository treats differently from false.
ServiceCapabilities capabilities(bool summary)
{
    ServiceCapabilities c;
    c.features.insert(QStringLiteral("httpMusicHomeSummaryV1"), summary);
    return c;
}
} // namespace

class RepositoriesHomeSummaryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<devicesim::DeviceSimulator> sim;

    void startSim(bool summary)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kAddress);
        config.songs = 300;
        // The feature list is filled in before the simulator is built from the config.
        if (summary)
            config.features = {QStringLiteral("httpMusicHomeSummaryV1")};
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*sim);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().init();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kAddress, QStringLiteral("sim")));
    }

    // Lists the music requests in the order they arrived; other paths are left out so that they
    // cannot disturb the comparisons.
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : sim->requests())
            if (r.path.startsWith(QLatin1String("/music/")))
                out.append(r.path);
        return out;
    }

    // Turns an exception into its text, so a test can compare the message after the coroutine has
    // ended. On success the error stays empty; on failure the summary keeps its defaults.
    QCoro::Task<> load(std::optional<ServiceCapabilities> caps, MusicHomeSummary &out, QString &error)
    {
        MusicHomeSummaryRepository repo{DeviceClients::instance().library()};
        try {
            out = co_await repo.load(std::nullopt, caps);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        // QtTest calls this after each test, also after one that failed early, so the simulator
        // may not exist.
        if (sim)
            sim->stop();
        sim.reset();
    }

    void oneCallSummaryWhenCapabilitiesUnknown()
    {
        startSim(true);
        MusicHomeSummary s;
        QString error;
        VH_RUN_CORO(load(std::nullopt, s, error));
        QCOMPARE(error, QString());
        QVERIFY(!s.legacyFallback);
        QCOMPARE(s.providerElapsedMs, std::optional<qint64>(7));
        QCOMPARE(s.recentPlayed.size(), 10);
        QCOMPARE(s.recentCollected.size(), 10);
        QVERIFY(!s.favoriteArtists.isEmpty());
        QCOMPARE(paths(), QStringList{QStringLiteral("/music/home_summary")});
        // The limit sent is the same 10 that bounds both song lists above.
        QCOMPARE(sim->requests(QStringLiteral("/music/home_summary")).first().queryValue(QStringLiteral("limit")), QStringLiteral("10"));
    }

    void unsupportedDeviceFallsBackToThreeCalls()
    {
        startSim(false);
        MusicHomeSummary s;
        QString error;
        VH_RUN_CORO(load(std::nullopt, s, error));
        QCOMPARE(error, QString());
        QVERIFY(s.legacyFallback);
        QCOMPARE(s.recentPlayed.size(), 10);
        QCOMPARE(s.recentCollected.size(), 10);
        QVERIFY(s.recentPlayed.first().isContractV2);
        // The summary is tried first because the capabilities are unknown. When the device does
        // not support it, the three older routes are asked in this fixed order and the result is
        // marked as a fallback.
        QCOMPARE(paths(), (QStringList{QStringLiteral("/music/home_summary"), QStringLiteral("/music/recently_played"),
                                       QStringLiteral("/music/recently_collected"),
                                       QStringLiteral("/music/artist/recently_collected")}));
    }

    void knownWithoutFlagSkipsTheSummary()
    {
        // The simulator does offer the summary here, so its absence from the log shows that the
        // caller's capabilities decided and not the device.
        startSim(true);
        MusicHomeSummary s;
        QString error;
        VH_RUN_CORO(load(capabilities(false), s, error));
        QVERIFY(s.legacyFallback);
        QCOMPARE(paths().first(), QStringLiteral("/music/recently_played"));
        QCOMPARE(paths().size(), 3);
    }

    void collectedFailureIsAStateError()
    {
        startSim(false);
        // The fault is set after startSim, because that call creates the simulator it applies to.
        sim->setFault(QStringLiteral("/music/recently_collected"),
                      devicesim::Fault::withBody(R"({"code":0,"message":"收藏服务不可用","data":[]})"));
        MusicHomeSummary s;
        QString error;
        VH_RUN_CORO(load(capabilities(false), s, error));
        QCOMPARE(error, QStringLiteral("收藏服务不可用"));
        // The three calls run one after another: a code 0 from the second ends the load with the
        // device's own message, and the artist request is never sent.
        QVERIFY(!paths().contains(QStringLiteral("/music/artist/recently_collected")));
    }

    void summaryFormatErrorHasNoFallback()
    {
        startSim(true);
        // This reply has code 0 and no data. As the device is known to support the summary, the
        // message is reported behind a fixed prefix and the older routes are not tried.
        sim->setFault(QStringLiteral("/music/home_summary"), devicesim::Fault::withBody(R"({"code":0,"message":"忙"})"));
        MusicHomeSummary s;
        QString error;
        VH_RUN_CORO(load(capabilities(true), s, error));
        QCOMPARE(error, QStringLiteral("首页音乐摘要返回失败: 忙"));
        QCOMPARE(paths().size(), 1);
    }
};

VH_TEST_CLASS(RepositoriesHomeSummaryTest)
#include "repositories_home_summary_test.moc"
