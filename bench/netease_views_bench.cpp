// The cloud-music Recommend tab offscreen: scrolling it with 60 covers loaded and 12 playing
// marks animating (goal: 16 ms a frame), a playback notification updating the marks and
// repainting only the rows whose state changed (goal: 2 ms), and a cover byte-cache hit (goal:
// 0.05 ms). Covers come from an in-memory answer, so nothing leaves the process.
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_playback_cover_overlay.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/playing_marks.h"
#include "providers/music_provider.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtGui/QImage>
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

NetEaseCard card(const QString &kind, int i, const QString &type)
{
    NetEaseCard c;
    c.id = QStringLiteral("%1%2").arg(kind).arg(i);
    c.title = QStringLiteral("%1 title %2").arg(kind).arg(i);
    c.subtitle = QStringLiteral("Subtitle %1").arg(i);
    c.coverUrl = QStringLiteral("http://127.0.0.1/bench/%1/%2.jpg").arg(kind).arg(i);
    c.resourceType = type;
    return c;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

// The tab with 12 heart songs, 12 playlists, artists, charts and albums: 60 covers.
struct Rig {
    MusicProvider music;
    NetEaseMusicHomeProvider home;
    std::unique_ptr<QWidget> window;
    NetEaseRecommendTab *tab = nullptr;
    QString currentSong;

    Rig()
    {
        AppScope::setFallback(&music);
        NetEaseNativeImageCache::setFetcherForTesting([](const QString &url, QObject *, NetEaseImageFetcher::Done done) {
            NetEaseImageFetcher::Result result;
            result.bytes = coverBytes(int(qHash(url) % 97));
            done(result);
        });
        // Every heart song matches the player's title, so all twelve marks animate; the
        // notification benchmark moves the match by id.
        NetEasePlaybackVisualStateBuilder::setDeviceForTesting([this] {
            NetEasePlaybackVisualStateBuilder::Device device;
            device.isPlaying = true;
            device.currentSongMatch = [this](const std::optional<QString> &, const QString &title) {
                return currentSong.isEmpty() || title.endsWith(currentSong);
            };
            return device;
        });
        NetEaseMusicHomeProvider::Sections sections;
        for (int i = 0; i < 12; ++i) {
            sections.heartSongs.append(card(QStringLiteral("song"), i, QStringLiteral("song")));
            sections.recommendPlaylists.append(card(QStringLiteral("playlist"), i, QStringLiteral("playlist")));
            sections.artists.append(card(QStringLiteral("artist"), i, QStringLiteral("artist")));
            sections.toplists.append(card(QStringLiteral("chart"), i, QStringLiteral("toplist")));
            sections.albumCards.append(card(QStringLiteral("album"), i, QStringLiteral("album")));
        }
        window = std::make_unique<QWidget>();
        window->resize(720, 900);
        tab = new NetEaseRecommendTab(&home, window.get());
        tab->setGeometry(0, 0, 720, 900);
        window->show();
        home.setSectionsForTesting(sections);
        spinUntil([this] { return tab->shownState() == QLatin1String("sections"); });
        // Every cover painted once, so that each one loads and decodes before measuring.
        QScrollBar *bar = scrollBar();
        for (int y = 0; y <= bar->maximum() + 200; y += 200) {
            bar->setValue(y);
            viewport()->repaint();
            spinUntil([] { return false; }, 20);
        }
        // The shelves paint their cards only when shown: each one is moved into view and
        // through its cards.
        for (NetEaseCardStrip *shelf : tab->findChildren<NetEaseCardStrip *>()) {
            scrollArea()->ensureWidgetVisible(shelf);
            for (int x = 0; x <= shelf->horizontalScrollBar()->maximum() + 300; x += 300) {
                shelf->horizontalScrollBar()->setValue(x);
                shelf->viewport()->repaint();
            }
            shelf->horizontalScrollBar()->setValue(0);
        }
        spinUntil([this] { return loadedCovers() >= 60; }, 3000);
        // The shelves' decodes end off the UI thread.
        spinUntil([] { return false; }, 500);
        bar->setValue(0);
    }

    QScrollArea *scrollArea() const
    {
        for (QScrollArea *area : tab->findChildren<QScrollArea *>())
            if (area->verticalScrollBar()->maximum() > 0)
                return area;
        return tab->findChild<QScrollArea *>();
    }
    QScrollBar *scrollBar() const { return scrollArea()->verticalScrollBar(); }
    QWidget *viewport() const { return scrollArea()->viewport(); }

    // Covers loaded as images (the heart rows) and asked for by the shelves' painted cards.
    int loadedCovers() const
    {
        int n = 0;
        for (NetEaseNativeImage *image : tab->findChildren<NetEaseNativeImage *>())
            n += image->state() == NetEaseNativeImage::State::loaded;
        for (NetEaseCardStrip *shelf : tab->findChildren<NetEaseCardStrip *>())
            n += shelf->cardModel()->covers()->requests();
        return n;
    }
    int playingMarks() const { return int(tab->findChildren<PlayingBarsIndicator *>().size()); }
};

// Made on first use, gone before the application object.
std::unique_ptr<Rig> g_rig;

Rig &rig()
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>();
    return *g_rig;
}

void BM_RecommendScroll(benchmark::State &state)
{
    Rig &r = rig();
    r.currentSong.clear();
    r.music.setPlayingState(true);
    QScrollBar *bar = r.scrollBar();
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int next = bar->value() + direction * 40;
        if (next >= bar->maximum() || next <= 0)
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
    state.counters["playing_marks"] = r.playingMarks();
}
BENCHMARK(BM_RecommendScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// One notification moves the playing song from one heart row to the next: two rows change.
void BM_MarksOnNotification(benchmark::State &state)
{
    Rig &r = rig();
    PlayingMarkDriver::instance().setManualClockForTesting(true);
    r.scrollBar()->setValue(0);
    r.currentSong = QStringLiteral(" 0");
    r.music.setPlayingState(false);
    r.music.setPlayingState(true);
    QCoreApplication::processEvents();
    const QList<NetEasePlaybackCoverOverlay *> overlays = r.tab->findChildren<NetEasePlaybackCoverOverlay *>();
    PaintCounter counter;
    for (NetEasePlaybackCoverOverlay *o : overlays)
        o->installEventFilter(&counter);
    int song = 0;
    double repainted = 0;
    double worst = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        QList<int> before;
        for (NetEasePlaybackCoverOverlay *o : overlays)
            before.append(counter.paints.value(o));
        song = (song + 1) % 12;
        r.currentSong = QStringLiteral(" %1").arg(song);
        QElapsedTimer clock;
        clock.start();
        // The notification, then the frame it asks for.
        Q_EMIT r.music.changed();
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        int changed = 0;
        for (int i = 0; i < overlays.size(); ++i)
            changed += counter.paints.value(overlays[i]) != before[i];
        repainted += changed;
        ++rounds;
    }
    PlayingMarkDriver::instance().setManualClockForTesting(false);
    state.counters["worst_ms"] = worst;
    state.counters["repainted_rows"] = rounds ? repainted / double(rounds) : 0;
    state.counters["rows"] = double(overlays.size());
}
BENCHMARK(BM_MarksOnNotification)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CoverCacheHit(benchmark::State &state)
{
    rig();
    const QString url = QStringLiteral("http://127.0.0.1/bench/hit.jpg");
    NetEaseNativeImageCache::_put(url, coverBytes(7));
    QObject context;
    qint64 hits = 0;
    for (auto _ : state) {
        NetEaseNativeImageCache::load(url, &context, [&hits](const std::optional<QByteArray> &bytes) { hits += bytes.has_value(); });
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_CoverCacheHit)->Unit(benchmark::kMicrosecond);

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
