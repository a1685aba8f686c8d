// A cloud-music chart page offscreen with 500 ranked songs: building the rows (goal: 10 ms),
// scrolling them with their covers loaded (goal: 16 ms a frame), a playback notification
// updating the marks (goal: 2 ms), and the blurred cover behind the chart drawn from its cached
// picture (goal: one pixmap draw a frame). Covers come from an in-memory answer and the catalogue
// address is a closed loopback port, so nothing leaves the process.
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/playing_marks.h"
#include "providers/music_provider.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

QByteArray encodeCover(int seed)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
    {
        QPainter p(&image);
        p.fillRect(40, 40, 220, 220, QColor::fromHsv((seed * 53) % 360, 200, 120));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// 97 pictures, encoded once: a fetch answers one of them by the address.
QByteArray coverBytes(int seed)
{
    static QList<QByteArray> made;
    if (made.isEmpty())
        for (int i = 0; i < 97; ++i)
            made.append(encodeCover(i));
    return made.at(seed % 97);
}

bool spinUntil(const std::function<bool()> &done, int ms = 10000)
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

// Counts what a widget draws: pixmaps and images apart from everything else.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    int pixmaps = 0;
    int images = 0;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++pixmaps; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { ++pixmaps; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { ++images; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size)
        : m_size(size)
    {
    }
    CountingEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<CountingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
};

// The chart page with its rows set directly, as a finished load sets them.
class BenchChartPage : public NetEaseToplistDetailPage {
public:
    using NetEaseToplistDetailPage::NetEaseToplistDetailPage;
    void showRows(const QList<NetEasePlaylistSong> &rows)
    {
        m_load.showLoaded();
        m_load.setError(std::nullopt);
        setRows(rows);
        redraw();
    }
};

QList<NetEasePlaylistSong> chart(int count)
{
    QList<NetEasePlaylistSong> songs;
    for (int i = 0; i < count; ++i) {
        NetEasePlaylistSong song;
        song.id = QString::number(100000 + i);
        song.name = QStringLiteral("Chart song %1").arg(i);
        song.artist = QStringLiteral("Artist %1/Guest %2").arg(i % 40).arg(i % 7);
        song.coverUrl = QStringLiteral("http://127.0.0.1/bench/chart/%1.jpg").arg(i);
        song.vip = i % 5 == 0;
        song.highQuality = i % 3 == 0;
        songs.append(song);
    }
    return songs;
}

struct Rig {
    MusicProvider music;
    std::unique_ptr<BenchChartPage> page;
    QList<NetEasePlaylistSong> songs = chart(500);
    QString currentSong;

    Rig()
    {
        AppConfig::setOverride(ConfigKeys::neteaseOpenApiBaseUrl, QStringLiteral("http://127.0.0.1:9"), PreferencesUtils::instance(), SecretStore::instance());
        AppScope::setFallback(&music);
        NetEaseNativeImageCache::setFetcherForTesting([](const QString &url, QObject *, NetEaseImageFetcher::Done done) {
            NetEaseImageFetcher::Result result;
            result.bytes = coverBytes(int(qHash(url) % 97));
            done(result);
        });
        NetEasePlaybackVisualStateBuilder::setDeviceForTesting([this] {
            NetEasePlaybackVisualStateBuilder::Device device;
            device.isPlaying = true;
            device.currentSongMatch = [this](const std::optional<QString> &, const QString &title) { return title == currentSong; };
            return device;
        });
        NetEaseCard card;
        card.id = QStringLiteral("19723756");
        card.title = QStringLiteral("Bench chart");
        card.coverUrl = QStringLiteral("http://127.0.0.1/bench/chart/cover.jpg");
        card.resourceType = QStringLiteral("toplist");
        page = std::make_unique<BenchChartPage>(card);
        page->resize(720, 900);
        page->show();
        // The load against the closed port ends first; the rows are then set as a load would.
        spinUntil([this] { return page->loadsFinished() > 0; }, 5000);
        page->showRows(songs);
        QCoreApplication::processEvents();
    }

    QScrollBar *bar() const { return page->scrollArea()->verticalScrollBar(); }
    QWidget *viewport() const { return page->scrollArea()->viewport(); }
    int loadedCovers() const
    {
        return page->rowList()->loadedCovers();
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Rig> g_rig;

Rig &rig()
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>();
    return *g_rig;
}

void BM_ChartRows500(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        state.PauseTiming();
        r.page->showRows({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        state.ResumeTiming();
        r.page->showRows(r.songs);
        // The layout the rows ask for belongs to building them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    state.counters["rows"] = double(r.page->rowList()->count());
}
BENCHMARK(BM_ChartRows500)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartScroll(benchmark::State &state)
{
    Rig &r = rig();
    r.page->showRows(r.songs);
    QCoreApplication::processEvents();
    // The first 8,000 px painted once, so that their covers load before measuring.
    QScrollBar *bar = r.bar();
    const int span = std::min(bar->maximum(), 8000);
    for (int y = 0; y <= span; y += 300) {
        bar->setValue(y);
        r.viewport()->repaint();
        spinUntil([] { return false; }, 10);
    }
    spinUntil([] { return false; }, 300);
    bar->setValue(0);
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int next = bar->value() + direction * 40;
        if (next >= span || next <= 0)
            direction = -direction;
        bar->setValue(next);
        // The frame: what the scroll exposed, and the marks' own frames, painted by the widget
        // system as the event loop delivers the update.
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["loaded_covers"] = r.loadedCovers();
}
BENCHMARK(BM_ChartScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// One notification moves the playing song from one row to the next among 500.
void BM_ChartMarksOnNotification(benchmark::State &state)
{
    Rig &r = rig();
    PlayingMarkDriver::instance().setManualClockForTesting(true);
    r.bar()->setValue(0);
    int song = 0;
    double worst = 0;
    for (auto _ : state) {
        song = (song + 1) % 10;
        r.currentSong = r.songs[song].name;
        QElapsedTimer clock;
        clock.start();
        Q_EMIT r.music.changed();
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    PlayingMarkDriver::instance().setManualClockForTesting(false);
    int playing = 0;
    for (int i = 0; i < r.page->rowList()->count(); ++i)
        playing += r.page->rowList()->state(i) == NetEasePlaybackVisualState::playing;
    state.counters["worst_ms"] = worst;
    state.counters["playing_rows"] = playing;
}
BENCHMARK(BM_ChartMarksOnNotification)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The blurred cover behind the chart, once its picture is made: what one frame draws.
void BM_BlurredBackgroundFrame(benchmark::State &state)
{
    Rig &r = rig();
    QWidget *background = r.page->findChild<QWidget *>(QStringLiteral("netease-toplist-background"));
    if (!background) {
        state.SkipWithError("no chart background");
        return;
    }
    spinUntil([background] {
        for (NetEaseNativeImage *image : background->findChildren<NetEaseNativeImage *>())
            if (image->state() == NetEaseNativeImage::State::loaded)
                return true;
        return false;
    });
    background->repaint();
    double pixmaps = 0;
    double images = 0;
    for (auto _ : state) {
        CountingDevice device(background->size());
        background->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        pixmaps += device.engine.pixmaps;
        images += device.engine.images;
    }
    const double frames = double(state.iterations());
    state.counters["pixmap_draws"] = pixmaps / frames;
    state.counters["image_draws"] = images / frames;
}
BENCHMARK(BM_BlurredBackgroundFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_rig.reset();
    benchmark::Shutdown();
    return 0;
}
