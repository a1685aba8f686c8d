#include "kit/widgets/player/horizontal_volume_control.h"
#include "kit/widgets/player/horizontal_volume_control_controller.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A 0..64 control 220 px wide with no icon and no label, so x maps straight onto the value.
struct Rig {
    std::unique_ptr<HorizontalVolumeControl> control = std::make_unique<HorizontalVolumeControl>();
    qint64 nowNs = 1'000'000'000;
    QList<double> reports;
    int pressStarts = 0;
    bool allow = true;

    explicit Rig(double value = 20, bool gradual = true)
    {
        HorizontalVolumeControl::Style style;
        style.minValue = 0;
        style.maxValue = 64;
        style.scaleMaxValue = 64;
        style.labelWidth = 0;
        control->setStyle(style);
        control->setClock([this] { return nowNs; });
        control->setGradualRampEnabled(gradual);
        HorizontalVolumeControl::Callbacks callbacks;
        callbacks.canChangeVolume = [this] { return allow; };
        callbacks.onPressStart = [this] { ++pressStarts; };
        callbacks.onVolumeChanged = [this](double v, bool) { reports.append(v); };
        control->setCallbacks(callbacks);
        control->resize(220, 28);
        control->setValue(value);
    }
    QPoint at(double value) const { return QPoint(int(std::round(control->xForValue(value))), 14); }
    void advance(double seconds, double hz)
    {
        const qint64 step = qint64(1e9 / hz);
        for (qint64 spent = 0; spent + step <= qint64(seconds * 1e9); spent += step) {
            nowNs += step;
            control->_handleTick();
        }
    }
};

} // namespace

// The ramping volume slider with an injected clock: ticks of any rate give the same rise.
class HorizontalVolumeControlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rampIndependentOfTickRate()
    {
        QList<double> reached;
        for (const double hz : {30.0, 60.0, 144.0}) {
            Rig rig(10);
            QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(60));
            QVERIFY(rig.control->pressPreviewVolume().has_value());
            QVERIFY(rig.control->isTicking());
            rig.advance(1.0, hz);
            reached.append(rig.control->currentDisplayVolume());
            // One report per tick while it rises.
            QVERIFY(rig.reports.size() >= int(hz) - 2);
        }
        for (const double v : reached)
            QVERIFY2(std::abs(v - 24.0) < 0.6, qPrintable(QString::number(v)));
    }

    void pressUpRampsAndStopsOnRelease()
    {
        Rig rig(10);
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(40));
        rig.advance(0.5, 60);
        QTest::mouseRelease(rig.control.get(), Qt::LeftButton, {}, rig.at(40));
        const double stopped = rig.control->currentDisplayVolume();
        QVERIFY(stopped > 15 && stopped < 18);
        QVERIFY(!rig.control->pressPreviewVolume());
        QVERIFY(rig.control->dismissingPreviewVolume().has_value());
        const int reports = int(rig.reports.size());
        rig.advance(0.5, 60);
        QCOMPARE(rig.control->currentDisplayVolume(), stopped);
        QCOMPARE(int(rig.reports.size()), reports);
        QVERIFY(!rig.control->dismissingPreviewVolume());
        QVERIFY(!rig.control->isTicking());
        // The ramp ends at its target with the preview gone.
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(20));
        rig.advance(1.0, 60);
        QVERIFY(std::abs(rig.control->currentDisplayVolume() - 20) < 0.5);
        QVERIFY(!rig.control->isRamping());
    }

    void pressDownAppliesAtOnce()
    {
        Rig rig(40);
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(10));
        QCOMPARE(rig.reports.size(), qsizetype(1));
        QVERIFY(std::abs(rig.reports.constFirst() - 10) < 0.5);
        QVERIFY(!rig.control->pressPreviewVolume());
    }

    void dragThresholdAndDirection_data()
    {
        QTest::addColumn<bool>("gradual");
        QTest::newRow("gradual") << true;
        QTest::newRow("direct") << false;
    }
    void dragThresholdAndDirection()
    {
        QFETCH(bool, gradual);
        Rig rig(20, gradual);
        const QPoint down = rig.at(30);
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, down);
        QTest::mouseMove(rig.control.get(), down + QPoint(7, 0));
        QVERIFY(!rig.control->isDragging());
        QTest::mouseMove(rig.control.get(), down + QPoint(8, 0));
        QVERIFY(rig.control->isDragging());
        QTest::mouseMove(rig.control.get(), rig.at(50));
        if (gradual) {
            QVERIFY(rig.control->currentDisplayVolume() < 21);
            QVERIFY(rig.control->isRamping());
        } else {
            QVERIFY(std::abs(rig.control->currentDisplayVolume() - 50) < 0.5);
        }
        QTest::mouseMove(rig.control.get(), rig.at(5));
        QVERIFY(std::abs(rig.control->currentDisplayVolume() - 5) < 0.5);
        // A release above the shown value is not applied.
        QTest::mouseRelease(rig.control.get(), Qt::LeftButton, {}, rig.at(60));
        QVERIFY(std::abs(rig.control->currentDisplayVolume() - 5) < 0.5);
        // Without the gradual switch a press still ramps.
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(30));
        QVERIFY(rig.control->isRamping());
    }

    void refusalAndCallerValue()
    {
        Rig rig(20);
        rig.allow = false;
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(40));
        QCOMPARE(rig.pressStarts, 1);
        QVERIFY(!rig.control->isPressed());
        QVERIFY(rig.reports.isEmpty());
        rig.allow = true;
        QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(40));
        rig.control->setValue(2);
        QVERIFY(rig.control->currentDisplayVolume() >= 20);
        QTest::mouseRelease(rig.control.get(), Qt::LeftButton, {}, rig.at(40));
        rig.control->setValue(2);
        QCOMPARE(rig.control->currentDisplayVolume(), 2.0);
    }

    void controllerHold()
    {
        Rig rig(50);
        HorizontalVolumeControlController controller;
        rig.control->setController(&controller);
        QSignalSpy spy(&controller, &HorizontalVolumeControlController::changed);
        controller.stopHold();
        QCOMPARE(spy.count(), 0);
        controller.startHold(64);
        QCOMPARE(rig.pressStarts, 1);
        rig.advance(2.0, 60);
        QCOMPARE(rig.control->currentDisplayVolume(), 64.0);
        controller.stopHold();
        QVERIFY(!rig.control->isPressed());
    }

    void reportsNeverInsideAFrame()
    {
        Rig rig(40);
        {
            HorizontalVolumeControl::FrameScope frame;
            QTest::mousePress(rig.control.get(), Qt::LeftButton, {}, rig.at(10));
            QVERIFY(rig.reports.isEmpty());
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.reports.size(), qsizetype(1), ::vhtest::waitBudget(1000));
    }
};

VH_TEST_CLASS(HorizontalVolumeControlTest)

#include "horizontal_volume_control_test.moc"
