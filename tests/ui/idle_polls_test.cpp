#include "data/models/now_playing_snapshot.h"
#include "screens/library/songs_tab_screen.h"
#include "screens/music_screen/progress_view.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/music_provider_test_support.h"
#include "providers/playback/cover_palette_extractor.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "library_test_support.h"
#include "sim_library_routes.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroSignal>

using namespace librarytest;

namespace {

const QString kIdlePollsHost = QStringLiteral("127.0.133.1");
const QString kIdlePollsSn = QStringLiteral("IDLE-SIM-1");

QString coverUrl(const QString &path)
{
    return QStringLiteral("http://%1:5000/music/cover?path=%2").arg(kIdlePollsHost, QString::fromLatin1(QUrl::toPercentEncoding(path)));
}

// Whether an image plugin that no cover here is read by has been loaded: a reader that probes
// the bytes loads every plugin to ask each whether it can read them.
bool probedEveryImagePlugin()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mapped = maps.readAll();
    return mapped.contains("libqtga") || mapped.contains("libqwbmp") || mapped.contains("libqicns");
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Delivers what is posted (repaints included), so that a repaint asked for has happened.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

NowPlayingSnapshot playing(qint64 positionMs, qint64 now)
{
    NowPlayingSnapshot s;
    s.serviceInstanceId = QStringLiteral("svc");
    s.controlContextId = QStringLiteral("ctx");
    s.packageName = QStringLiteral("com.velmora.vlmplayer");
    s.hasActivePlayback = true;
    s.mediaId = QStringLiteral("song-a");
    s.title = QStringLiteral("A");
    s.positionMs = positionMs;
    s.durationMs = 200000;
    s.isPlaying = true;
    s.speed = 1;
    s.clientRequestStartedAtElapsedMs = now - 10;
    s.clientResponseReceivedAtElapsedMs = now;
    return s;
}

} // namespace

// What a connected app does at each of the player's polls when nothing new arrives: a cover that
// did not decode is not decoded again until its bytes change, a good one is not decoded again,
// song lists repaint no row, and the progress ticks rest while no bar shows them.
class IdlePollsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> paletteBody()
    {
        const QString url = coverUrl(QStringLiteral("/storage/music/palette.flac"));
        const CoverImageSource source = CoverImageSource::fromNetwork(url);
        m_sim->libraryState().generatedCovers = false;
        const int before = CoverPaletteExtractor::decodesStarted();
        for (int poll = 0; poll < 5; ++poll) {
            auto colors = co_await CoverPaletteExtractor::extractGradientColors(source, url);
            VH_CO_VERIFY(!colors);
        }
        VH_CO_COMPARE(CoverPaletteExtractor::decodesStarted() - before, 1);
        // Other bytes at the same address: decoded, and kept.
        m_sim->libraryState().generatedCovers = true;
        for (int poll = 0; poll < 3; ++poll) {
            auto colors = co_await CoverPaletteExtractor::extractGradientColors(source, url);
            VH_CO_VERIFY(colors && colors->size() == 2);
        }
        VH_CO_COMPARE(CoverPaletteExtractor::decodesStarted() - before, 2);
    }

    // Bytes that start as each format the covers come in and are no picture.
    QCoro::Task<> brokenBytesBody()
    {
        const QList<QByteArray> broken{QByteArray::fromHex("ffd8ffe0") + "/storage/music/a.flac" + QByteArray::fromHex("ffd9"),
                                       QByteArray("\x89PNG\r\n\x1A\n", 8) + "no chunks",
                                       QByteArray("GIF89a") + "no screen",
                                       QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + "no frame",
                                       QByteArray("BM") + "no header"};
        for (const QByteArray &bytes : broken) {
            VH_CO_VERIFY(CoverImageCache::decode(bytes, QSize(96, 96)).isNull());
            const auto colors = co_await CoverPaletteExtractor::extractGradientColors(CoverImageSource::fromBytes(bytes), QStringLiteral("broken"));
            VH_CO_VERIFY(!colors);
        }
        VH_CO_VERIFY(!probedEveryImagePlugin());
    }

    QCoro::Task<> songRowsBody()
    {
        m_sim->library().generate(40);
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kIdlePollsHost, kIdlePollsSn));
        auto *tab = new SongsTab({kIdlePollsSn, true, std::nullopt, 0, false}, rig.window.get());
        rig.window->layout()->addWidget(tab);
        tab->show();
        VH_CO_VERIFY(co_await waitFor([tab] { return tab->hasLoaded() && !tab->isLoading() && tab->model()->rowCount() > 3; }));
        MusicProvider &music = rig.music;
        const MusicModel first = *tab->model()->songAt(0);
        music.setCurrentPlayingMusic(first);
        music.setPlayingState(true);
        // The rows' covers are in (stand-ins that show the default).
        VH_CO_VERIFY(co_await waitFor([] { return CoverImageCache::instance().requestsInFlight() == 0; }));
        settle();
        QWidget *rows = tab->listView()->viewport();
        PaintCounter counter(rows);
        // Polls that bring only the position: the provider tells its listeners, no row repaints.
        for (int poll = 1; poll <= 10; ++poll)
            music.updateRealTimeProgress(poll * 2000, 200000, true, {}, {}, {}, {});
        settle();
        VH_CO_COMPARE(counter.paints, 0);
        // The playing song changes, or pauses: the rows repaint.
        music.setCurrentPlayingMusic(*tab->model()->songAt(1));
        VH_CO_VERIFY(co_await waitFor([&counter] { return counter.paints > 0; }));
        const int afterChange = counter.paints;
        music.setPlayingState(false);
        VH_CO_VERIFY(co_await waitFor([&counter, afterChange] { return counter.paints > afterChange; }));
    }

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kIdlePollsHost, 40, kIdlePollsSn); }
    void cleanupTestCase() { m_sim.reset(); }
    void init()
    {
        CoverImageCache::instance().clear();
        CoverPaletteExtractor::clearCache();
        m_sim->libraryState().generatedCovers = false;
    }

    // A cover whose bytes start as a format they are not, as a cover or for its palette, is read
    // by that format's reader alone and gives no picture. First, while no image plugin is loaded
    // yet (the simulator's pictures load them all when it encodes its first).
    void brokenBytesAreReadByTheirFormatsReaderAlone() { VH_RUN_CORO(brokenBytesBody()); }

    // The mini player is handed the same cover at every poll. A stand-in that is no picture is
    // fetched again (the player may have the cover by then) but decoded once, by the reader its
    // first bytes name alone, and repaints nothing; other bytes at the same address are decoded and shown; a picture shown is neither
    // fetched nor decoded again.
    void brokenCoverDecodesOnceUntilItsBytesChange()
    {
        const QString url = coverUrl(QStringLiteral("/storage/music/broken.flac"));
        MiniPlayerCard card;
        card.resize(402, MiniPlayerCard::kHeight);
        MiniPlayerCard::Content content;
        content.title = QStringLiteral("Broken");
        content.artwork = CoverImageSource::fromNetwork(url);
        content.artworkIdentity = url;
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        PaintCounter counter(&card);
        const int before = CoverImageCache::instance().decodesStarted();
        const int fetchesBefore = int(m_sim->requests(QStringLiteral("/music/cover")).size());
        for (int poll = 1; poll <= 6; ++poll) {
            card.setContent(content);
            QTRY_VERIFY_WITH_TIMEOUT(CoverImageCache::instance().requestsInFlight() == 0, vhtest::waitBudget(3000));
            QVERIFY(!card.showsArtwork());
            if (poll == 1) {
                settle();
                counter.paints = 0;
            }
        }
        settle();
        QCOMPARE(int(m_sim->requests(QStringLiteral("/music/cover")).size()) - fetchesBefore, 6);
        QCOMPARE(CoverImageCache::instance().decodesStarted() - before, 1);
        // Bytes that start as a JPEG and are none are read by that reader alone.
        QVERIFY(!probedEveryImagePlugin());
        // The same failure again shows nothing new: the card does not repaint.
        QCOMPARE(counter.paints, 0);

        m_sim->libraryState().generatedCovers = true;
        card.setContent(content);
        QTRY_VERIFY_WITH_TIMEOUT(card.showsArtwork(), vhtest::waitBudget(3000));
        QCOMPARE(CoverImageCache::instance().decodesStarted() - before, 2);
        const int fetches = int(m_sim->requests(QStringLiteral("/music/cover")).size());
        for (int poll = 0; poll < 5; ++poll)
            card.setContent(content);
        settle();
        QVERIFY(card.showsArtwork());
        QCOMPARE(int(m_sim->requests(QStringLiteral("/music/cover")).size()), fetches);
        QCOMPARE(CoverImageCache::instance().decodesStarted() - before, 2);

        // Broken bytes at another size still decode no second time; a picture cached at one size
        // answers that size at once.
        m_sim->libraryState().generatedCovers = false;
        const QString other = coverUrl(QStringLiteral("/storage/music/other.flac"));
        QObject context;
        for (const QSize size : {QSize(96, 96), QSize(96, 96), QSize(300, 300)}) {
            bool answered = false;
            CoverImageCache::instance().request(CoverImageCache::Source::network, other, size, &context,
                                                [&answered](const QImage &image) { answered = image.isNull(); });
            QTRY_VERIFY_WITH_TIMEOUT(answered, vhtest::waitBudget(3000));
        }
        QCOMPARE(CoverImageCache::instance().decodesStarted() - before, 3);
    }

    // The palette of the playing cover: a broken cover is decoded once across polls; new bytes at
    // the same address are decoded once and their palette kept.
    void paletteOfABrokenCoverIsWorkedOutOnce() { VH_RUN_CORO(paletteBody()); }

    // Polls that change nothing a row shows repaint no row of the songs tab.
    void unchangedPollsRepaintNoSongRow() { VH_RUN_CORO(songRowsBody()); }

    // The progress ticks run while a progress bar shows and rest while it is hidden.
    void progressTicksRestWhileNoBarShows()
    {
        mptest::FakeClocks clocks;
        MusicProvider music(nullptr, nullptr, clocks.clocks());
        QWidget window;
        window.resize(402, 200);
        auto *bar = new ProgressView(&window);
        bar->setGeometry(0, 0, 402, 40);
        bar->bind(&music);
        music.applyNowPlayingV2Contract(playing(30000, clocks.elapsed));
        music.updateRealTimeProgress(30000, 200000, true, {}, {}, {}, {}, true);
        QVERIFY(music.isPlaying());
        QVERIFY(!MusicProviderTestAccess::timerRunning(music));
        window.show();
        QTRY_VERIFY(MusicProviderTestAccess::timerRunning(music));
        const int paints = bar->paintCount();
        MusicProviderTestAccess::tick(music);
        QTRY_VERIFY(bar->paintCount() > paints);
        // Hidden (another page covers it): the next tick lets the timer rest, a poll starts none.
        bar->hide();
        MusicProviderTestAccess::tick(music);
        QVERIFY(!MusicProviderTestAccess::timerRunning(music));
        clocks.advance(2000);
        music.updateRealTimeProgress(32000, 200000, true, {}, {}, {}, {}, true);
        QVERIFY(!MusicProviderTestAccess::timerRunning(music));
        // Shown again, the ticks come back.
        bar->show();
        QTRY_VERIFY(MusicProviderTestAccess::timerRunning(music));
    }
};

VH_TEST_CLASS(IdlePollsTest)

#include "idle_polls_test.moc"
