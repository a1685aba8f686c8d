// The cloud-music tabs offscreen: ten HiFi modules of 50 items each mapped into the tab's
// sections (goal: 5 ms), a collection grid of 100 loaded covers scrolling (goal: 16 ms a frame),
// and a search tab switch served from the page's answers of that query (goal: 5 ms, and no
// request). Covers come from an in-memory answer and the catalogue address is a closed loopback
// port, so nothing leaves the process.
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_grid_box.h"
#include "neteasemusic/presentation/pages/netease_hifi_tab.h"
#include "neteasemusic/presentation/pages/netease_mine_collection_page.h"
#include "neteasemusic/presentation/pages/netease_search_page.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// 37 shares no factor with 360, so the 97 seeds in use get 97 different background hues: seed 1
// gives 37, seed 10 gives 370 % 360 = 10.
QByteArray encodeCover(int seed)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
    {
        // The inner scope ends the painter before the image is saved.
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
    // The first call pays for encoding the whole set. In the scroll benchmark that falls into the
    // preparation, before the timed loop.
    static QList<QByteArray> made;
    if (made.isEmpty())
        for (int i = 0; i < 97; ++i)
            made.append(encodeCover(i));
    return made.at(seed % 97);
}

// The condition is checked before any event is processed, so one that already holds returns at
// once. A condition that never holds turns the call into a plain wait with the event loop running:
// callers below pass one with 20 or 100 ms and ignore the false it returns.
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
    // The kind keeps the ids and cover addresses of different sets apart: kind "collection" and 7
    // give the id collection7 and a cover address ending in collection/7.jpg.
    c.id = QStringLiteral("%1%2").arg(kind).arg(i);
    c.title = QStringLiteral("%1 title %2").arg(kind).arg(i);
    c.subtitle = QStringLiteral("Subtitle %1").arg(i);
    c.artist = QStringLiteral("Artist %1").arg(i % 30);
    c.coverUrl = QStringLiteral("http://127.0.0.1/bench/%1/%2.jpg").arg(kind).arg(i);
    c.resourceType = type;
    return c;
}

// Has to run before a page is constructed, so that its first load already meets the closed port
// and the in-memory covers. Calls after the first do nothing.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    AppConfig::setOverride(ConfigKeys::neteaseOpenApiBaseUrl, QStringLiteral("http://127.0.0.1:9"), PreferencesUtils::instance(), SecretStore::instance());
    NetEaseNativeImageCache::setFetcherForTesting([](const QString &url, QObject *, NetEaseImageFetcher::Done done) {
        NetEaseImageFetcher::Result result;
        // The remainder is taken while the hash is still unsigned, so the seed stays within 0 to
        // 96. The same address gets the same picture, and done is called before the fetch returns.
        result.bytes = coverBytes(int(qHash(url) % 97));
        done(result);
    });
}

// Ten modules the way the zone answers come: hi-res, master tape, four guess-you-like modules
// by their position codes, albums, test discs and two the tab does not place; 50 items each.
NetEaseHiFiTab::Modules tenModules()
{
    const QList<std::pair<QString, QString>> kinds{
        {QStringLiteral("Hi-Res exclusive"), QStringLiteral("zone_hires_top")},
        {QStringLiteral("Master tape"), QStringLiteral("zone_master_top")},
        {QStringLiteral("Guess you like"), QStringLiteral("zone_hiresMusicPos_1")},
        {QStringLiteral("Studio picks"), QStringLiteral("zone_skMusicPos_2")},
        {QStringLiteral("Master picks"), QStringLiteral("zone_jyMasterMusicPos_3")},
        {QStringLiteral("Effect picks"), QStringLiteral("zone_jyEffectMusicPos_4")},
        {QStringLiteral("Album recommendations"), QStringLiteral("zone_album")},
        {QStringLiteral("Test discs"), QStringLiteral("zone_test")},
        {QStringLiteral("Banner"), QStringLiteral("zone_banner")},
        {QStringLiteral("Other"), QStringLiteral("zone_other")}};
    NetEaseHiFiTab::Modules modules;
    for (int m = 0; m < kinds.size(); ++m) {
        NetEaseHifiModule module;
        module.title = kinds[m].first;
        module.positionCode = kinds[m].second;
        // Index 6 is the zone_album entry in the list above, the one module whose cards are
        // albums. Reordering the list means changing this number too.
        for (int i = 0; i < 50; ++i)
            module.cards.append(card(kinds[m].second, i, m == 6 ? QStringLiteral("album") : QStringLiteral("song")));
        modules.append(module);
    }
    return modules;
}

void BM_MapTenModules(benchmark::State &state)
{
    const NetEaseHiFiTab::Modules modules = tenModules();
    const S &messages = S::of();
    int cards = 0;
    for (auto _ : state) {
        const NetEaseHiFiTab::Mapped mapped = NetEaseHiFiTab::_mapModulesToState(modules, 0, messages);
        // Summing the sizes of the mapped lists shows in the counter how many of the 500 input
        // cards found a place; it is the same in each iteration, as the input does not change.
        cards = int(mapped.hiResCards.size() + mapped.masterCards.size() + mapped.albumCards.size() + mapped.testDiscCards.size());
        for (const auto &tab : mapped.guessTabs)
            cards += int(tab.cards.size());
        benchmark::DoNotOptimize(cards);
    }
    state.counters["mapped_cards"] = cards;
}
BENCHMARK(BM_MapTenModules)->Unit(benchmark::kMillisecond);

// A playlist collection whose load answers 100 cards at once.
class BenchCollectionPage : public NetEaseMineCollectionPage {
public:
    // source() is static because it is evaluated as an argument of the base constructor, before
    // this object exists. init() follows in the body, once the base is complete.
    explicit BenchCollectionPage(QWidget *parent = nullptr)
        : NetEaseMineCollectionPage(Kind::playlists, 100, source(), parent)
    {
        init();
    }

private:
    static Source source()
    {
        Source s;
        // The coroutine awaits nothing, and a QCoro task starts at once, so the answer is ready
        // when the call returns. The lambda captures nothing, so the coroutine depends on no
        // closure that could be gone.
        s.fetch = [](NetEaseMusicHomeService &) -> QCoro::Task<ServiceResult<Cards>> {
            Cards cards;
            for (int i = 0; i < 100; ++i)
                cards.append(card(QStringLiteral("collection"), i, QStringLiteral("playlist")));
            co_return cards;
        };
        s.failureText = [](const S &, const QString &error) { return error; };
        s.name = [](const S &) { return QStringLiteral("Playlists"); };
        s.emptyText = [](const S &) { return QStringLiteral("None"); };
        s.page = [](const NetEaseCard &) -> QWidget * { return new QWidget; };
        return s;
    }
};

void BM_CollectionGridScroll(benchmark::State &state)
{
    setUp();
    BenchCollectionPage page;
    page.resize(720, 900);
    page.show();
    if (!spinUntil([&page] { return page.shownState() == QLatin1String("grid"); })) {
        state.SkipWithError("no grid");
        return;
    }
    spinUntil([] { return false; }, 100);
    // A scroll bar has a range only after the layout has run, hence the wait above. If several
    // areas can scroll, the last one found is used.
    QScrollArea *area = nullptr;
    for (QScrollArea *a : page.findChildren<QScrollArea *>())
        if (a->verticalScrollBar()->maximum() > 0)
            area = a;
    if (!area) {
        std::fprintf(stderr, "areas %d, grid %dx%d\n", int(page.findChildren<QScrollArea *>().size()), page.grid()->width(), page.grid()->height());
        state.SkipWithError("no scrolling area");
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    // Every cover painted once, so that each one loads before measuring.
    for (int y = 0; y <= bar->maximum() + 300; y += 300) {
        // setValue clamps to the bar's range, so the extra 300 in the loop's limit makes sure that
        // the bottom is painted: with a maximum of 1000 the last steps are 900 and 1200, and 1200
        // lands on 1000.
        bar->setValue(y);
        area->viewport()->repaint();
        spinUntil([] { return false; }, 20);
    }
    const auto loaded = [&page] {
        int n = 0;
        for (NetEaseNativeImage *image : page.findChildren<NetEaseNativeImage *>())
            n += image->state() == NetEaseNativeImage::State::loaded;
        return n;
    };
    // The result is ignored: after 5 s the measuring goes on with the covers there are, and the
    // loaded_covers counter shows how many.
    spinUntil([&] { return loaded() >= 100; }, 5000);
    bar->setValue(0);
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The view moves 40 px a frame and turns round at both ends. With a maximum of 1010, 1000
        // + 40 passes the end, so the direction flips and the bar stops at 1010; the next frame
        // goes to 970.
        int next = bar->value() + direction * 40;
        if (next >= bar->maximum() || next <= 0)
            direction = -direction;
        bar->setValue(next);
        // The frame: what the scroll exposed, and the marks' own frames, painted by the widget
        // system as the event loop delivers the update.
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        // The library takes seconds, while worst is kept in milliseconds: a 16 ms frame is passed
        // on as 0.016.
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["loaded_covers"] = loaded();
}
BENCHMARK(BM_CollectionGridScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_SearchTabSwitchFromCache(benchmark::State &state)
{
    setUp();
    using Tab = NetEaseSearchPage::Tab;
    NetEaseSearchPage page;
    page.resize(720, 900);
    page.show();
    const QString query = QStringLiteral("bench");
    NetEaseSearchPage::ResultData all;
    QList<NetEaseSearchPage::SongItem> songs;
    QList<NetEaseSearchPage::TextItem> texts;
    for (int i = 0; i < 30; ++i) {
        songs.append({QString::number(i), QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i), QStringLiteral("http://127.0.0.1/bench/s/%1.jpg").arg(i)});
        const NetEaseCard c = card(QStringLiteral("result"), i, QStringLiteral("playlist"));
        // The subtitle can be dereferenced unchecked because card() sets it each time.
        texts.append({c.title, *c.subtitle, c.coverUrl, c});
    }
    // The mixed tab gets five of each kind, cut from different stretches of the texts (0 to 4, 5
    // to 9, 10 to 14), so that its sections do not repeat each other.
    all.songs = songs.mid(0, 5);
    all.artists = texts.mid(0, 5);
    all.albums = texts.mid(5, 5);
    all.playlists = texts.mid(10, 5);
    // All five tabs are filled under the very query that is submitted afterwards, so each switch
    // in the loop has a stored answer to draw on.
    page._storeResultsForTesting(query, Tab::all, all);
    page._storeResultsForTesting(query, Tab::song, NetEaseSearchPage::ResultData{.songs = songs});
    page._storeResultsForTesting(query, Tab::artist, NetEaseSearchPage::ResultData{.artists = texts});
    page._storeResultsForTesting(query, Tab::album, NetEaseSearchPage::ResultData{.albums = texts});
    page._storeResultsForTesting(query, Tab::playlist, NetEaseSearchPage::ResultData{.playlists = texts});
    page._submitSearch(query);
    spinUntil([] { return false; }, 100);
    // Read after the submit has settled, so that the difference reported at the end covers the
    // switches alone.
    const int requestsBefore = page.searchRequestId();
    // No tab follows itself, not even at the wrap from all back to song, so each step is a real
    // switch. 100 iterations visit each tab 20 times.
    const Tab order[] = {Tab::song, Tab::artist, Tab::album, Tab::playlist, Tab::all};
    int next = 0;
    double worst = 0;
    for (auto _ : state) {
        const Tab tab = order[next++ % 5];
        QElapsedTimer clock;
        clock.start();
        page._onTabChanged(tab);
        // The frame the switch asks for.
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["requests"] = double(page.searchRequestId() - requestsBefore);
}
BENCHMARK(BM_SearchTabSwitchFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
