// Frame hand-over of the remote screen: the decoder's picture wrapped as an image, swapped
// through the latest-frame slot and painted scaled into a 1280 x 720 view, as the remote-control
// view does it. Goal: at most 4 ms per frame on one core (an eighth of the 33 ms budget at 30 fps).
#include "plugins/webrtc/gst_webrtc_internal.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"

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
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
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

} // namespace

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
