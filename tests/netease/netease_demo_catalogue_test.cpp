/*
 * Reads a demo catalogue through NetEaseMusicHomeService and checks that separate answers agree
 * with each other. One rig is started for the class, then reset, filled and signed in before each
 * test. The test slots hand coroutine bodies to VH_RUN_CORO, and each body awaits the service and
 * unwraps the answers with valueOf.
 */
#include "netease_support.h"

#include "fake/netease_demo_catalogue.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Service = NetEaseMusicHomeService;
using Cards = QList<NetEaseCard>;

namespace {

const QString kNeteaseDemoCataloguePlayer = QStringLiteral("127.0.176.98");
const QString kNeteaseDemoCatalogueFake = QStringLiteral("127.0.176.99");

} // namespace

// The demo's catalogue read through the service as the pages read it: what one answer says
// agrees with what the next one lists.
class NetEaseDemoCatalogueTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig rig;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseDemoCataloguePlayer, kNeteaseDemoCatalogueFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        rig.reset();
        vhtest::installNetEaseDemoCatalogue(*rig.fake);
        vhtest::signInAs(QStringLiteral("user-tok-demo"));
    }

    // A chart and a playlist open under their own names; the liked songs, the playlists and
    // the recent plays count what they hold.
    void countsAndTitles() { VH_RUN_CORO(countsAndTitlesBody()); }
    // Qt Test runs private slots that return void, so this coroutine is not picked up as a test by
    // itself; the slot above starts it.
    QCoro::Task<> countsAndTitlesBody()
    {
        Service service;
        const Cards charts = vhtest::valueOf(co_await service.getToplists());
        // Checked first because mid(0, 2) quietly gives a shorter list when there are fewer than
        // two charts.
        VH_CO_VERIFY(charts.size() > 1);
        for (const NetEaseCard &chart : charts.mid(0, 2)) {
            const NetEasePlaylistDetail detail = vhtest::valueOf(co_await service.getPlaylistDetail(chart.id, chart.title, QString(), QString()));
            VH_CO_COMPARE(detail.title, chart.title);
            VH_CO_VERIFY(!detail.songs.isEmpty());
        }
        // No title is passed here, so the expected one cannot be an echo of the argument as it
        // could be for the charts.
        const NetEasePlaylistDetail liked = vhtest::valueOf(co_await service.getPlaylistDetail(QStringLiteral("pl_star_3001"), QString(), QString(), QString()));
        VH_CO_COMPARE(liked.title, QStringLiteral("Liked Music"));
        const NetEaseMineSummaryPayload summary = vhtest::valueOf(co_await service.getMineSummary());
        VH_CO_COMPARE(summary.likedSongCount, int(liked.songs.size()));
        const Cards recent = vhtest::valueOf(co_await service.getMineRecentPlaySongs());
        VH_CO_COMPARE(summary.recentPlayCount, int(recent.size()));
    }

    // Each artist lists that artist's songs only.
    void artistsListTheirOwn() { VH_RUN_CORO(artistsListTheirOwnBody()); }
    QCoro::Task<> artistsListTheirOwnBody()
    {
        Service service;
        // The third artist has no id, so the lookup has just the name to go by.
        const struct {
            QString id, name;
        } artists[] = {{QStringLiteral("ar_101"), QStringLiteral("Mira Solen")},
                       {QStringLiteral("ar_102"), QStringLiteral("Tove Aalto")},
                       {QString(), QStringLiteral("Kasper Lind")}};
        for (const auto &artist : artists) {
            const NetEaseArtistDetail detail = vhtest::valueOf(co_await service.getArtistDetail(artist.id, artist.name, QString()));
            // An empty list would pass the loop below without checking anything. There, contains
            // lets a song with several artists count.
            VH_CO_VERIFY2(!detail.songs.isEmpty(), qPrintable(artist.name));
            for (const NetEasePlaylistSong &song : detail.songs)
                VH_CO_VERIFY2(song.artist.contains(artist.name), qPrintable(artist.name + u" <- " + song.name + u" by " + song.artist));
        }
    }
};

VH_TEST_CLASS(NetEaseDemoCatalogueTest)
#include "netease_demo_catalogue_test.moc"
