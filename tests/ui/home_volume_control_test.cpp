#include "kit/navigation/animation_controller.h"
#include "data/models/device_settings_info.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/shell/home_volume_control.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "providers/device_settings_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_settings_routes.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

const QString kHost = QStringLiteral("127.0.0.51");
const QString kFixed = QStringLiteral("当前为数字固定音量模式，请使用后级设备调节音量");

ServiceInfo device()
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = kHost, .address = kHost, .port = 5000};
}

json audioState(const char *volume, const char *limit, const char *output = "speaker")
{
    json j;
    j["currentAudioOutput"] = output;
    j["currentVolume"] = volume;
    j["maxVolumeLimit"] = limit;
    return j;
}

} // namespace

// The Home volume control against the simulated player: labels on both scales, steps and a
// slide that stop at the device's limit, and the refusal shown once per interaction.
class HomeVolumeControlTest : public QObject {
    Q_OBJECT
    DeviceClients &api = DeviceClients::instance();
    std::unique_ptr<devicesim::DeviceSimulator> sim;
    std::unique_ptr<WebSocketService> ws;
    std::unique_ptr<DeviceSettingsProvider> settings;
    VolumeSliderSettingsProvider slider;
    std::unique_ptr<QWidget> window;
    HomeVolumeControl *control = nullptr;
    qint64 nowMs = 10'000;

    int commandCount() const { return int(sim->requests(QStringLiteral("/settings/command")).size()); }
    QString lastSentVolume() const
    {
        const auto r = sim->requests(QStringLiteral("/settings/command"));
        if (r.isEmpty())
            return QStringLiteral("none");
        const json body = json::parse(r.last().body.toStdString(), nullptr, false);
        return QString::fromStdString(body.value("volume_value", std::string("none")));
    }
    void setScale(bool raw)
    {
        DeviceSettingsInfo info;
        info.data.audio.setValue("volume_show_mode", qint64(raw ? 1 : 0));
        settings->mutableDeviceSettingsInfo() = info;
    }
    void press(QWidget *target, const QPoint &at)
    {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
    }
    void move(QWidget *target, const QPoint &at)
    {
        QMouseEvent ev(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
        QApplication::sendEvent(target, &ev);
    }
    void release(QWidget *target, const QPoint &at)
    {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }
    void click(QWidget *target, const QPoint &at)
    {
        press(target, at);
        release(target, at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device());
        S::activate(QStringLiteral("en"));
    }
    void cleanupTestCase()
    {
        window.reset();
        settings.reset();
        ws.reset();
        api.http().clearMdnsDevice();
        sim.reset();
    }
    void init()
    {
        window.reset();
        settings.reset();
        sim->http().clearRequests();
        sim->settings().reset(devicesim::SimSeries::allInOne);
        ws = std::make_unique<WebSocketService>();
        ws->setAutoReconnectEnabled(false);
        settings = std::make_unique<DeviceSettingsProvider>(&api, ws.get());
        settings->setHttpMainConnectionChecker([] { return std::optional<bool>(true); });
        settings->setClock([this] { return nowMs; });
        window = std::make_unique<QWidget>();
        window->resize(402, 200);
        control = new HomeVolumeControl(settings.get(), &slider, window.get());
        control->setGeometry(14, 100, 374, 52);
        window->show();
        control->setExpanded(true);
        QTRY_COMPARE_WITH_TIMEOUT(control->expansion()->value(), 1.0, ::vhtest::waitBudget(2000));
    }

    // Labels and limits through the one volume formatter.
    void labels_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QByteArray>("volume");
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("shownLimit");
        QTest::newRow("raw, no limit") << true << QByteArray("40") << QByteArray("0") << QStringLiteral("40") << 64.0;
        QTest::newRow("dB, no limit") << false << QByteArray("40") << QByteArray("0") << QStringLiteral("-24 dB") << 0.0;
        QTest::newRow("dB, volume above the limit shows the limit")
            << false << QByteArray("50") << QByteArray("-20") << QStringLiteral("-20 dB") << -20.0;
        QTest::newRow("raw, limit -20") << true << QByteArray("50") << QByteArray("-20") << QStringLiteral("44") << 44.0;
        QTest::newRow("not a number") << true << QByteArray("loud") << QByteArray("x") << QStringLiteral("0") << 64.0;
    }
    void labels()
    {
        QFETCH(bool, raw);
        QFETCH(QByteArray, volume);
        QFETCH(QByteArray, limit);
        QFETCH(QString, label);
        QFETCH(double, shownLimit);
        setScale(raw);
        settings->_applyAudioStatusData(audioState(volume.constData(), limit.constData()));
        QCOMPARE(control->labelText(), label);
        QCOMPARE(control->state().shownLimit, shownLimit);
        QCOMPARE(control->bar()->maxValue(), shownLimit);
    }

    // Plus steps up to the limit and then sends nothing more; minus steps down.
    void stepsStopAtTheLimit_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("labelAtLimit");
        QTest::newRow("dB scale") << false << QStringLiteral("-20 dB");
        QTest::newRow("raw scale") << true << QStringLiteral("44");
    }
    void stepsStopAtTheLimit()
    {
        QFETCH(bool, raw);
        QFETCH(QString, labelAtLimit);
        setScale(raw);
        settings->_applyAudioStatusData(audioState("43", "-20"));
        HomeAudioStreamVolumeBar *bar = control->bar();
        click(bar->plusButton(), bar->plusButton()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(commandCount(), 1, ::vhtest::waitBudget(3000));
        QCOMPARE(lastSentVolume(), QStringLiteral("-20"));
        QTRY_COMPARE_WITH_TIMEOUT(sim->settings().volume, 44, ::vhtest::waitBudget(3000));
        QCOMPARE(control->labelText(), labelAtLimit);
        nowMs += 1000;
        click(bar->plusButton(), bar->plusButton()->rect().center());
        QTest::qWait(50);
        QCOMPARE(commandCount(), 1);
        click(bar->minusButton(), bar->minusButton()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(commandCount(), 2, ::vhtest::waitBudget(3000));
        QCOMPARE(lastSentVolume(), QStringLiteral("-21"));
        QTRY_COMPARE_WITH_TIMEOUT(sim->settings().volume, 43, ::vhtest::waitBudget(3000));
    }

    // A slide past the limit stops at the limit; with gradual sliding off the drag sets the value.
    void slideClampsToTheLimit()
    {
        setScale(true);
        settings->_applyAudioStatusData(audioState("10", "-20"));
        slider.setEnableGradualVolumeSliding(false);
        HorizontalVolumeControl *track = control->bar()->control();
        const QRectF area = track->trackArea();
        const int y = int(area.center().y());
        const int from = int(track->xForValue(10));
        press(track, QPoint(from, y));
        move(track, QPoint(from + 20, y));
        move(track, QPoint(int(area.right()) + 20, y));
        release(track, QPoint(int(area.right()) + 20, y));
        QTRY_COMPARE_WITH_TIMEOUT(sim->settings().volume, 44, ::vhtest::waitBudget(3000));
        QCOMPARE(lastSentVolume(), QStringLiteral("-20"));
        QCOMPARE(control->labelText(), QStringLiteral("44"));
        slider.setEnableGradualVolumeSliding(true);
    }

    // A locked volume: each step shows the reason; one drag shows it once; "not ready" passes.
    void refusalOncePerInteraction()
    {
        setScale(false);
        // Nothing known about the output yet: the provider decides, the control lets it through.
        QVERIFY(control->_canAdjustHomeVolume());
        json locked = audioState("30", "0", "COAX");
        locked["canAdjustVolume"] = false;
        locked["volumeLockReason"] = 1;
        settings->_applyAudioStatusData(locked);
        QSignalSpy refused(control, &HomeVolumeControl::refusalShown);
        HomeAudioStreamVolumeBar *bar = control->bar();
        click(bar->plusButton(), bar->plusButton()->rect().center());
        click(bar->minusButton(), bar->minusButton()->rect().center());
        QCOMPARE(refused.count(), 2);
        QCOMPARE(refused.first().first().toString(), kFixed);
        HorizontalVolumeControl *slide = bar->control();
        const QRectF track = slide->trackArea();
        const int y = int(track.center().y());
        press(slide, QPoint(int(track.left() + 50), y));
        for (int x = 60; x < 160; x += 20)
            move(slide, QPoint(int(track.left()) + x, y));
        release(slide, QPoint(int(track.left() + 160), y));
        QCOMPARE(refused.count(), 3);
        QTest::qWait(50);
        QCOMPARE(commandCount(), 0);
    }

    // Collapsing keeps the volume; the toggle flips the panel and its tooltip.
    void collapseKeepsVolume()
    {
        setScale(true);
        settings->_applyAudioStatusData(audioState("37", "0"));
        QWidget *toggle = control->toggleButton();
        QCOMPARE(toggle->objectName(), QStringLiteral("home-volume-toggle"));
        QCOMPARE(toggle->toolTip(), S::of(control).lessMore());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!control->isExpanded());
        QCOMPARE(toggle->toolTip(), S::of(control).expand());
        QCOMPARE(control->expansion()->lastRunDurationMs(), 260);
        QTRY_COMPARE_WITH_TIMEOUT(control->expansion()->value(), 0.0, ::vhtest::waitBudget(2000));
        settings->_applyAudioStatusData(audioState("38", "0"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(control->labelText(), QStringLiteral("38"));
        QCOMPARE(commandCount(), 0);
    }
};

VH_TEST_CLASS(HomeVolumeControlTest)
#include "home_volume_control_test.moc"
