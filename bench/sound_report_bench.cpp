// Paint times of the sound screens' charts offscreen at a pixel ratio of 2: both charts of a
// 256-point report drawn for the first time (goal: within 3 ms together), the same report painted
// again unchanged from the pictures the charts keep (goal: within 1 ms), and the tone-equaliser
// curve (goal: under 0.5 ms).
#include "screens/sound/room_correction_report_panel.h"
#include "screens/sound/tone_equalizer_screen.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>

namespace {

RoomCorrectionCurves curves(int points)
{
    RoomCorrectionCurves c;
    for (int i = 0; i < points; ++i) {
        const double f = 20.0 * std::pow(50.0, double(i) / (points - 1));
        const double v = 6 * std::sin(i / 9.0);
        c.frequencyHz << f;
        for (QList<double> *l : {&c.leftBeforeDb, &c.rightBeforeDb, &c.leftPredictedDb, &c.rightPredictedDb})
            *l << v;
        c.leftMinimumDb << v - 2;
        c.rightMinimumDb << v - 3;
        c.leftMaximumDb << v + 2;
        c.rightMaximumDb << v + 3;
        c.leftCorrectionDb << -std::abs(v) / 2;
        c.rightCorrectionDb << -std::abs(v) / 3;
    }
    return c;
}

// The paints the charts receive: a repetition that put nothing on the screen would show as none.
struct PaintCounter : QObject {
    int &paints;
    explicit PaintCounter(int &count) : paints(count) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Each repetition is a first paint: both pictures drawn as the charts draw them when they are
// shown, then put on the screen's images.
void BM_ReportCharts(benchmark::State &state)
{
    const RoomCorrectionCurves c = curves(256);
    QImage response(QSize(680, 218) * 2, QImage::Format_ARGB32_Premultiplied);
    QImage gain(QSize(680, 132) * 2, QImage::Format_ARGB32_Premultiplied);
    response.setDevicePixelRatio(2);
    gain.setDevicePixelRatio(2);
    const QFont font = QApplication::font();
    const int dpi = response.logicalDpiY();
    const QColor grid(255, 255, 255, 25), label(255, 255, 255, 180);
    for (auto _ : state) {
        const RoomCurveData d = roomCurveData(c, RoomReportChannel::average);
        const QImage responsePicture = renderRoomChart(&paintAcousticResponse, QSize(680, 218), 2, font, dpi, d, grid, label);
        QPainter p(&response);
        p.drawImage(QPointF(0, 0), responsePicture);
        p.end();
        const QImage gainPicture =
            renderRoomChart(&paintCorrectionGain, QSize(680, 132), 2, font, dpi, roomCurveData(c, RoomReportChannel::average), grid, label);
        QPainter q(&gain);
        q.drawImage(QPointF(0, 0), gainPicture);
    }
}
BENCHMARK(BM_ReportCharts)->Unit(benchmark::kMicrosecond);

// Each repetition paints both charts of a report already on the screen again, as an expose or a
// scroll of the page asks: the pictures they kept are put on the screen, with the panel beneath.
void BM_ReportChartsRepaint(benchmark::State &state)
{
    RoomCorrectionReport report;
    report.curves = curves(256);
    RoomCorrectionReportPanel panel(report);
    panel.resize(712, panel.sizeHint().height());
    panel.show();
    for (QElapsedTimer shown; !(panel.windowHandle() && panel.windowHandle()->isExposed()) && shown.elapsed() < 5000;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QWidget *response = panel.findChild<QWidget *>(QStringLiteral("room-report-response-chart"));
    QWidget *gain = panel.findChild<QWidget *>(QStringLiteral("room-report-gain-chart"));
    if (!panel.windowHandle()->isExposed() || !response || !gain || response->devicePixelRatioF() != 2) {
        state.SkipWithError("the report's charts are not on the screen at a pixel ratio of 2");
        return;
    }
    panel.repaint();
    int paints = 0;
    PaintCounter counter(paints);
    response->installEventFilter(&counter);
    gain->installEventFilter(&counter);
    for (auto _ : state) {
        response->repaint();
        gain->repaint();
    }
    state.counters["chart_paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReportChartsRepaint)->Unit(benchmark::kMicrosecond);

void BM_ToneEqCurve(benchmark::State &state)
{
    const QList<int> bands{4, 2, -2, 4, -1, 1, 3, 4, 5, 5};
    QImage image(QSize(640, 116) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        QPainter p(&image);
        paintToneEqCurve(p, QRectF(0, 0, 640, 116), bands, false);
    }
}
BENCHMARK(BM_ToneEqCurve)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The report's panel is shown on a screen of pixel ratio 2, as its pictures are drawn above.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
