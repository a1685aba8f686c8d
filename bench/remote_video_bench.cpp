// Frame hand-over of the remote screen: the decoder's picture wrapped as an image, swapped
// through the latest-frame slot and painted scaled into a 1280 x 720 view, as the remote-control
// view does it. Goal: at most 4 ms per frame on one core (an eighth of the 33 ms budget at 30 fps).
#include "plugins/webrtc/gst_webrtc_internal.h"
#include "remote_page_rig.h"
#include "remotertc/screens/status_indicator.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_FrameHandOver(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int stride = width * 4;
    // Two decoder buffers in turn, as a pool hands them out.
    std::vector<std::vector<uchar>> buffers(2, std::vector<uchar>(size_t(stride) * size_t(height)));
    for (auto &b : buffers)
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = uchar(i * 31);
    auto slot = std::make_shared<gstrtc::FrameSlot>();
    gstrtc::VideoFrameSource source(slot);
    QImage view(1280, 720, QImage::Format_RGB32);
    int released = 0;
    int n = 0;
    for (auto _ : state) {
        uchar *data = buffers[size_t(n++ % 2)].data();
        QImage wrapped(data, width, height, stride, QImage::Format_RGB32, [](void *p) { ++*static_cast<int *>(p); }, &released);
        slot->deliver(std::move(wrapped));
        const QImage frame = source.latestFrame();
        {
            QPainter painter(&view);
            // The view scales the picture without smoothing (AlignedRTCVideoView::paintEvent).
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            const QSize fitted = frame.size().scaled(view.size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2), fitted);
            painter.drawImage(target, frame);
        }
        source.reportFramePainted();
        benchmark::DoNotOptimize(view.constBits());
    }
    state.counters["released"] = released;
}


// The remote page's own view: a new 1792 x 1008 picture each round, painted fitted into a
// 1280 x 720 view through the frame source the page attaches.
class SlotStream final : public RtcMediaStream {
public:
    class Track final : public RtcMediaStreamTrack {
    public:
        explicit Track(std::shared_ptr<gstrtc::FrameSlot> slot) : source(std::move(slot)) {}
        QString id() const override { return QStringLiteral("video0"); }
        QString kind() const override { return QStringLiteral("video"); }
        RtcVideoTrackSettings settings() const override { return {}; }
        RtcVideoFrameSource *frameSource() override { return &source; }
        gstrtc::VideoFrameSource source;
    };
    explicit SlotStream(std::shared_ptr<gstrtc::FrameSlot> slot) : track(std::make_shared<Track>(std::move(slot))) {}
    QString id() const override { return QStringLiteral("s0"); }
    QList<std::shared_ptr<RtcMediaStreamTrack>> videoTracks() const override { return {track}; }
    std::shared_ptr<Track> track;
};

void BM_AlignedViewPaint(benchmark::State &state)
{
    const int width = 1792, height = 1008;
    std::vector<QImage> pictures;
    for (int i = 0; i < 2; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30 + i * 40, 60, 90));
        pictures.push_back(image);
    }
    auto slot = std::make_shared<gstrtc::FrameSlot>();
    auto stream = std::make_shared<SlotStream>(slot);
    RemoteVideoRenderer renderer;
    renderer.initialize();
    renderer.setSource(stream);
    AlignedRTCVideoView view(&renderer);
    view.resize(1280, 720);
    QImage target(1280, 720, QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state) {
        QImage picture = pictures[size_t(n++ % 2)].copy(0, 0, width, height); // a new picture each round
        slot->deliver(std::move(picture));
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    // Repainting the same picture (the panel's indicator above it changed) renders no frame.
    const int rendered = view.framesRendered();
    view.render(&target);
    state.counters["rendered"] = rendered;
    state.counters["repaint_counted"] = view.framesRendered() - rendered;
}

// Paint events a widget receives and the pixels they cover.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
    int paints = 0;
    qint64 pixels = 0;
};

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The panel's quality indicator changes every 3 s while the picture stands still: the page
// showing a frame on the scripted stack, each round one quality update from the WebRTC service.
// Only the indicator's box is repainted: the view is painted under it (the panel is translucent),
// never as a whole.
void BM_QualityUpdatePaints(benchmark::State &state)
{
    remotetest::PageRig p(QStringLiteral("127.0.147.1"), 5490);
    const bool live = QCoro::waitFor(p.streaming());
    auto *page = p.page.data();
    if (!live || !page || !page->provider() || !page->provider()->webRtcService()) {
        state.SkipWithError("the page did not show the picture");
        return;
    }
    page->_togglePanelMinimized(); // the panel open, its indicator showing
    settle(300);
    auto *indicator = page->findChild<remotescreen::StatusIndicator *>(QStringLiteral("remote-status-indicator"));
    if (!indicator || !indicator->isVisible()) {
        state.SkipWithError("no quality indicator");
        return;
    }
    PaintCounter view(page->videoView());
    PaintCounter status(indicator);
    const qint64 indicatorPixels = qint64(indicator->width()) * indicator->height();
    const qint64 viewPixels = qint64(page->videoView()->width()) * page->videoView()->height();
    const int rendered = page->videoView()->framesRendered();
    RemoteScreenQualitySnapshot snapshot;
    int n = 0;
    for (auto _ : state) {
        snapshot.level = n % 2 ? RemoteScreenQualityLevel::fair : RemoteScreenQualityLevel::good;
        snapshot.fps = 30.0 - n % 7;
        snapshot.jitterMs = 4.0 + n % 5;
        ++n;
        const int before = status.paints;
        Q_EMIT page->provider()->webRtcService()->qualityChanged(snapshot);
        QElapsedTimer t;
        t.start();
        while (status.paints == before && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        settle(30); // anything else the update scheduled
    }
    state.counters["indicator_paints_per_update"] = double(status.paints) / n;
    state.counters["view_paints_per_update"] = double(view.paints) / n;
    // Share of the view repainted per update, against the indicator's share of it.
    state.counters["view_area_per_update"] = double(view.pixels) / n / double(viewPixels);
    state.counters["indicator_area"] = double(indicatorPixels) / double(viewPixels);
    state.counters["frames_rendered"] = page->videoView()->framesRendered() - rendered;
}

} // namespace

BENCHMARK(BM_QualityUpdatePaints)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignedViewPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameHandOver)->Args({1792, 1008})->Args({1280, 720})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
