// Frame hand-over of the remote screen: the decoder's picture wrapped as an image, swapped
// through the latest-frame slot and painted scaled into a 1280 x 720 view, as the remote-control
// view does it. Goal: at most 4 ms per frame on one core (an eighth of the 33 ms budget at 30 fps).
#include "plugins/webrtc/gst_webrtc_internal.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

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

} // namespace

BENCHMARK(BM_FrameHandOver)->Args({1792, 1008})->Args({1280, 720})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
