// The cloud-music cover path against the tests' loopback fake, which serves the covers itself on
// plain http, as the demo's does, on the configured image host (so the https form goes first):
// the time from a page's rows shown until every cover of them shows, on a first visit (goal:
// 0.5 s) and on a visit again after the page emptied its byte cache on leaving (goal: at once,
// with no request).
#include "core/utils/artwork_url_utils.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/presentation/netease_native_image.h"

#include "fake/netease_openapi_fake.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int kRows = 24;

bool spinUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

vhtest::NetEaseOpenApiFake &fake()
{
    static vhtest::NetEaseOpenApiFake *server = [] {
        auto *made = new vhtest::NetEaseOpenApiFake;
        made->listen(QHostAddress(QStringLiteral("127.0.0.1")));
        ArtworkUrlUtils::setNeteaseImageHost(QStringLiteral("127.0.0.1"));
        return made;
    }();
    return *server;
}

// One page's rows: a column of covers at the list's size, shown with their addresses set.
struct Page {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QList<NetEaseNativeImage *> covers;

    explicit Page(const QStringList &addresses)
    {
        window->resize(80, 56 * int(addresses.size()));
        for (int i = 0; i < addresses.size(); ++i) {
            auto *cover = new NetEaseNativeImage(window.get());
            cover->setGeometry(4, 4 + 56 * i, 48, 48);
            cover->setLogicalSize(48, 48);
            covers.append(cover);
        }
        window->show();
        for (int i = 0; i < addresses.size(); ++i)
            covers[i]->setUrl(addresses[i]);
    }
    bool allShown() const
    {
        for (const NetEaseNativeImage *cover : covers)
            if (cover->state() != NetEaseNativeImage::State::loaded)
                return false;
        return true;
    }
};

QStringList addressesOf(const QString &visit)
{
    QStringList out;
    for (int i = 0; i < kRows; ++i)
        out << fake().baseUrl() + QStringLiteral("/bench/%1/cover-%2.jpg").arg(visit).arg(i);
    return out;
}

void BM_CoversFirstVisit(benchmark::State &state)
{
    int visit = 0;
    double worstMs = 0;
    for (auto _ : state) {
        const QStringList addresses = addressesOf(QStringLiteral("first-%1").arg(visit++));
        QElapsedTimer clock;
        clock.start();
        Page page(addresses);
        if (!spinUntil([&page] { return page.allShown(); })) {
            state.SkipWithError("the covers did not show");
            return;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_CoversFirstVisit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CoversRevisit(benchmark::State &state)
{
    const QStringList addresses = addressesOf(QStringLiteral("again"));
    {
        Page first(addresses);
        if (!spinUntil([&first] { return first.allShown(); })) {
            state.SkipWithError("the covers did not show on the first visit");
            return;
        }
    }
    int requests = 0;
    for (auto _ : state) {
        // The page emptied the byte cache when it was left.
        NetEaseNativeImageCache::clear();
        const int before = fake().coverRequests();
        QElapsedTimer clock;
        clock.start();
        Page page(addresses);
        if (!spinUntil([&page] { return page.allShown(); })) {
            state.SkipWithError("the covers did not show again");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        requests += fake().coverRequests() - before;
    }
    state.counters["requests"] = double(requests);
}
BENCHMARK(BM_CoversRevisit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
