#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "support/test_registry.h"

#include "kit/navigation/app_scope.h"
#include "providers/theme_provider.h"

#include <QtTest/QtTest>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

// The bar's held buttons on an injected clock: minus repeats every 180 ms from the long press,
// plus hands the hold to the controller, and every hold ends on release or when focus goes.
class HomeAudioStreamVolumeBarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    HomeAudioStreamVolumeBar *bar = nullptr;
    qint64 nowMs = 1000;
    int decreases = 0;
    int increases = 0;
    int pressStarts = 0;
    QList<double> reports;

    void advance(qint64 ms, _HomeVolumeStepButton *button)
    {
        // The clock moves in 10 ms steps as the poll timer would see it.
        for (qint64 t = 0; t < ms; t += 10) {
            nowMs += 10;
            button->_tick();
        }
    }

private Q_SLOTS:
    void init()
    {
        nowMs = 1000;
        decreases = increases = pressStarts = 0;
        reports.clear();
        window = std::make_unique<QWidget>();
        window->resize(402, 80);
        bar = new HomeAudioStreamVolumeBar(window.get());
        bar->setGeometry(10, 20, 380, 32);
        bar->setRange(-64, -10, 0);
        bar->setValue(-30);
        HomeAudioStreamVolumeBar::Callbacks c;
        c.onDecrease = [this] { ++decreases; };
        c.onIncrease = [this] { ++increases; };
        c.onPressStart = [this] { ++pressStarts; };
        c.onVolumeChanged = [this](double v, bool) { reports << v; };
        bar->setCallbacks(c);
        for (_HomeVolumeStepButton *b : {bar->minusButton(), bar->plusButton()}) {
            b->setClock([this] { return nowMs; });
            b->setLongPressDelayMs(500);
        }
        bar->control()->setClock([this] { return nowMs * 1000000; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // A tap is one step; held minus gives one step at the long press, then one every 180 ms.
    void minusHeldRepeats()
    {
        _HomeVolumeStepButton *minus = bar->minusButton();
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(decreases, 1);
        QTest::mousePress(minus, Qt::LeftButton);
        advance(490, minus);
        QCOMPARE(decreases, 1);
        advance(10, minus);
        QCOMPARE(decreases, 2); // recognised
        advance(890, minus);
        QCOMPARE(decreases, 2 + 4); // 900 ms of hold: five steps in all
        QTest::mouseRelease(minus, Qt::LeftButton);
        QCOMPARE(decreases, 6); // the release after a long press is no tap
        advance(1000, minus);
        QCOMPARE(decreases, 6);
        QVERIFY(!minus->isRepeating());
    }

    // Eleven more steps over 2 s of a held minus; a busy loop catches up from the clock.
    void repeatFollowsTheClock()
    {
        _HomeVolumeStepButton *minus = bar->minusButton();
        QTest::mousePress(minus, Qt::LeftButton);
        advance(500, minus);
        QCOMPARE(decreases, 1);
        nowMs += 2000;
        minus->_tick();
        QCOMPARE(decreases, 1 + 11);
        QTest::mouseRelease(minus, Qt::LeftButton);
    }

    // Held plus ramps through the controller and stops on release, or when the window loses focus.
    void plusHeldRampsThroughTheController()
    {
        _HomeVolumeStepButton *plus = bar->plusButton();
        QTest::mousePress(plus, Qt::LeftButton);
        advance(500, plus);
        QVERIFY(bar->controller()->isHolding());
        QCOMPARE(bar->controller()->holdTarget().value_or(0), -10.0);
        QCOMPARE(increases, 0);
        QCOMPARE(pressStarts, 1);
        nowMs += 500;
        bar->control()->_handleTick();
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last(), -23.0); // 14 units per second for 0.5 s
        QTest::mouseRelease(plus, Qt::LeftButton);
        QVERIFY(!bar->controller()->isHolding());
        QCOMPARE(increases, 0);

        QTest::mousePress(plus, Qt::LeftButton);
        advance(500, plus);
        QVERIFY(bar->controller()->isHolding());
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(window.get(), &deactivate);
        QVERIFY(!bar->controller()->isHolding());
        QVERIFY(!plus->isHolding());
        const qsizetype reported = reports.size();
        nowMs += 1000;
        bar->control()->_handleTick();
        QCOMPARE(reports.size(), reported);
    }

    // Without icon and text the row is the control alone; with them the control leaves room.
    void layoutFlags()
    {
        QCOMPARE(bar->control()->geometry(), QRect(0, 0, 380, 32));
        bar->setShowLeadingIcon(true);
        bar->setShowValueLabel(true);
        bar->setValueLabel(QStringLiteral("-30 dB"));
        QCOMPARE(bar->control()->x(), 34);
        QVERIFY(bar->control()->width() < 380 - 34 - 8 - 46 + 1);
        QCOMPARE(bar->minusButton()->x(), 0);
        QCOMPARE(bar->plusButton()->geometry().right(), bar->control()->width() - 1);
    }

    // The route indicator's box by asset.
    void routeIndicator_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QSize>("icon");
        QTest::addColumn<int>("shows");
        using Shows = HomeAudioRouteIndicator::Shows;
        QTest::newRow("line output, wide") << QStringLiteral("assets/images/icon_small_xlr_rca.png") << true << QSize(39, 24)
                                           << int(Shows::routePicture);
        QTest::newRow("vector speaker") << QStringLiteral("assets/images/svg/audio_io_output_speaker.svg") << true
                                        << QSize(24, 24) << int(Shows::routePicture);
        QTest::newRow("missing picture") << QStringLiteral("assets/images/nothing_here.png") << true << QSize(24, 24)
                                         << int(Shows::volumeIcon);
        QTest::newRow("no asset, output known") << QString() << true << QSize(24, 24) << int(Shows::volumeIcon);
        QTest::newRow("no asset, nothing known") << QString() << false << QSize(24, 24) << int(Shows::nothing);
    }
    void routeIndicator()
    {
        QFETCH(QString, asset);
        QFETCH(bool, known);
        QFETCH(QSize, icon);
        QFETCH(int, shows);
        HomeAudioRouteIndicator indicator;
        indicator.setRoute(asset.isEmpty() ? std::nullopt : std::optional<QString>(asset), known);
        QCOMPARE(indicator.iconSize(), icon);
        QCOMPARE(int(indicator.shows()), shows);
        int taps = 0;
        indicator.setOnTap([&] { ++taps; });
        QTest::mouseClick(&indicator, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // The route icon reads on the page of every theme: white on the blue and dark themes, the
    // theme's dark text colour on the light page of the white theme.
    void routeIndicatorInkFollowsTheTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("darkInk");
        QTest::newRow("blue") << int(AppTheme::blue) << false;
        QTest::newRow("white") << int(AppTheme::white) << true;
        QTest::newRow("dark") << int(AppTheme::dark) << false;
    }
    void routeIndicatorInkFollowsTheTheme()
    {
        QFETCH(int, theme);
        QFETCH(bool, darkInk);
        ThemeProvider provider;
        provider.setTheme(AppTheme(theme));
        QWidget host;
        AppScope::publish(&host, &provider);
        for (const QString &asset : {QStringLiteral("assets/images/svg/audio_io_output_speaker.svg"), QString()}) {
            auto *indicator = new HomeAudioRouteIndicator(&host);
            indicator->setRoute(asset.isEmpty() ? std::nullopt : std::optional<QString>(asset), true);
            QImage image(indicator->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            indicator->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            qint64 grey = 0;
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QRgb px = image.pixel(x, y); qAlpha(px) > 200) {
                        grey += qGray(qUnpremultiply(px));
                        ++inked;
                    }
            QVERIFY2(inked > 0, qPrintable(asset));
            QCOMPARE(grey / inked < 128, darkInk);
            delete indicator;
        }
    }

    // The level keeps its order in right-to-left languages: the minus sign is the first ink on
    // the left, not a "d" (the label would otherwise read "dB 64-").
    void levelLabelReadsLeftToRightInEveryLanguage()
    {
        bar->setShowLeadingIcon(false);
        bar->setShowValueLabel(true);
        bar->setValueLabel(QStringLiteral("-64 dB"));
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // As the page paints in a right-to-left language: the window and its painter turn.
            window->setLayoutDirection(direction);
            QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setLayoutDirection(direction);
            bar->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
            painter.end();
            int firstColumn = -1, top = image.height(), bottom = -1, columnTop = image.height(), columnBottom = -1;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qAlpha(image.pixel(x, y)) > 96) {
                        if (firstColumn < 0)
                            firstColumn = x;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                        if (x <= firstColumn + 1) {
                            columnTop = std::min(columnTop, y);
                            columnBottom = std::max(columnBottom, y);
                        }
                    }
            QVERIFY2(firstColumn >= 0, "the label drew nothing");
            QVERIFY2((columnBottom - columnTop + 1) * 3 < (bottom - top + 1),
                     qPrintable(QStringLiteral("first ink %1 px tall of %2").arg(columnBottom - columnTop + 1).arg(bottom - top + 1)));
        }
    }
};

VH_TEST_CLASS(HomeAudioStreamVolumeBarTest)
#include "home_audio_stream_volume_bar_test.moc"
