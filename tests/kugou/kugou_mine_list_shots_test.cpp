/*
 * Renders the account's list pages offscreen and saves each as a PNG for a person to look at.
 * ShotLibrary replaces the service's fetch methods, and its Kind decides whether a read gives
 * rows, a bare payload or an exception, while cover addresses point at the fake server m_art.
 * QtTest runs shots() once per row of shots_data(), and each run loops over kinds and pages with a
 * new host, new providers and a new service. The server must be started in initTestCase() before
 * any page asks for its address. The checks only cover that a picture is not blank and was saved,
 * so layout mistakes do not fail the test.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_albums_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_singers_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_playlists_page.h"
#include "kugoumusic/presentation/pages/kugou_recent_playback_page.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/kit_style.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

using namespace kugoutest;

namespace mineshots {

// An address in the loopback block, so cover requests stay on this machine.
const QHostAddress kArtHost(QStringLiteral("127.0.76.45"));

// mkpath() creates missing parents and accepts an existing folder, so this can run again for each
// picture.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-mine-list-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Samples every seventh pixel both ways and wants at least three colours, since a page that drew
// nothing would show one or two. At 402 by 874 and a pixel ratio of 1 that is 58 columns by 125
// rows, 7250 samples. The && stops early, so a picture that fails the colour test is not written.
bool save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 2 && vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// The demo user's lists, all of them empty, or every read failing.
class ShotLibrary : public KugouMusicHomeService {
public:
    enum class Kind { loaded, empty, failed };
    Kind kind;
    QString art;
    ShotLibrary(Kind k, QString artBase) : kind(k), art(std::move(artBase)) {}

    QString cover(int n) const { return art + QStringLiteral("/kugou-art/%1.png").arg(n); }
    // The fetch coroutines call this inside their bodies, so the exception is kept in the task and
    // reaches the page where it awaits the result, as a failed request would.
    void check() const
    {
        if (kind == Kind::failed)
            throw HttpException(QString());
    }
    // Both arguments are ignored: a second call gives the same 14 songs again. For Kind::empty the
    // payload goes back as constructed.
    QCoro::Task<KugouMineFavoriteSongsPayload> _fetchMineFavoriteSongs(int, int) override
    {
        check();
        KugouMineFavoriteSongsPayload p;
        if (kind == Kind::loaded) {
            // Mixed case and an empty label on purpose. The index i % 6 must match the array's six
            // entries; songs 5 and 11 get the empty one.
            const char *qualities[] = {"super", "HIRES", "flac", "master", "dsd", ""};
            for (int i = 0; i < 14; ++i) {
                KugouPlaylistSong s;
                s.songId = QString::number(8100 + i);
                // The gaps fall on different rows so that several layouts show in one picture: row
                // 3 lacks name and album, row 6 lacks singer and album, and row 1 has everything.
                s.songName = i == 3 ? QString() : QStringLiteral("晚风 Serenade %1").arg(i + 1);
                s.singerName = i % 4 == 2 ? QString() : QStringLiteral("Mira Vale");
                s.albumName = i % 3 == 0 ? QString() : QStringLiteral("夜航 Night Flight");
                s.coverUrl = cover(1 + i * 7);
                s.qualityLabel = QString::fromLatin1(qualities[i % 6]);
                p.songs << s;
            }
            p.total = 14;
        }
        co_return p;
    }
    QCoro::Task<KugouMineFavoriteAlbumPayload> _fetchMineFavoriteAlbumList(int, int) override
    {
        check();
        KugouMineFavoriteAlbumPayload p;
        if (kind == Kind::loaded) {
            const char *qualities[] = {"SUPER_MASTER", "hi-res", "flac", "master_tape", "dsd", ""};
            // Row 2 has no title, rows 1, 5 and 9 have no artist, and every third row from 0 has a
            // zero in the last field, where the others get 9 + i, such as 10 for row 1.
            for (int i = 0; i < 12; ++i)
                p.albums << KugouMineFavoriteAlbum{QStringLiteral("ma%1").arg(i), i == 2 ? QString() : QStringLiteral("收藏专辑 Album %1").arg(i + 1),
                                                      cover(3 + i * 5), QString(), i % 4 == 1 ? QString() : QStringLiteral("Aurora Orchestra"),
                                                      QString(), QString::fromLatin1(qualities[i % 6]), QString(), QString(), qint64(i % 3 == 0 ? 0 : 9 + i)};
            // The total is larger than the 12 albums delivered, so the page sees a list that
            // claims more than it holds.
            p.total = 45;
        }
        co_return p;
    }
    QCoro::Task<KugouMineFavoriteSingerPayload> _fetchMineFavoriteSingerList(int, int) override
    {
        check();
        KugouMineFavoriteSingerPayload p;
        if (kind == Kind::loaded) {
            // Includes names that are hard to show: a lone dash, an empty string, and an e
            // followed by a separate combining accent. Entry 6 has a name but no id, and only
            // entries 0, 3, 6 and 9 carry a picture address.
            const QStringList names{"周杰伦", "Mira Vale", "王菲", "-", "North Harbor", "陈奕迅", "Nova", "林间听雨", "Zoe\u0301 K", ""};
            for (int i = 0; i < names.size(); ++i)
                p.singers << KugouMineFavoriteSinger{i == 6 ? QString() : QStringLiteral("ms%1").arg(i), names.at(i), i % 3 == 0 ? cover(10 + i) : QString()};
            p.total = 120;
        }
        co_return p;
    }
    QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongs(bool, std::optional<std::chrono::milliseconds>) override
    {
        check();
        KugouMineRecentSongsPayload p;
        if (kind == Kind::loaded) {
            // Rows 4 and 14 have neither singer nor album; row 9 has an album but no singer.
            for (int i = 0; i < 16; ++i) {
                KugouSong s;
                s.songId = QString::number(7100 + i);
                s.songName = QStringLiteral("最近播放 Song %1").arg(i + 1);
                s.singerName = i % 5 == 4 ? QString() : QStringLiteral("林间乐队");
                s.albumName = i % 2 ? QStringLiteral("专辑 Album") : QString();
                s.coverUrl = cover(20 + i * 3);
                s.qualityLabel = i % 3 == 0 ? QStringLiteral("hires") : QStringLiteral("flac");
                p.songs << s;
            }
            p.count = p.songs.size();
        }
        co_return p;
    }
    // Serves both playlist tabs. The from offset keeps them apart: the first tab gets pl0 to pl6
    // with covers 40 to 46, the second pl20 to pl23 with covers 60 to 63. The second entry of each
    // has no title, and entries 2 and 5 have a zero count. This is a plain function, so check()
    // throws into the calling coroutine.
    KugouMinePlaylistPayload lists(int from, int count, qint64 total)
    {
        check();
        KugouMinePlaylistPayload p;
        if (kind == Kind::loaded) {
            for (int i = 0; i < count; ++i)
                p.playlists << KugouMinePlaylist{QStringLiteral("pl%1").arg(from + i), i == 1 ? QString() : QStringLiteral("歌单 Playlist %1").arg(from + i),
                                                    cover(40 + from + i), qint64(i % 3 == 2 ? 0 : 12 + i), QString(), QString()};
            p.total = total;
            p.rawCount = count;
        }
        return p;
    }
    QCoro::Task<KugouMinePlaylistPayload> _fetchMineSelfPlaylists(int, int, bool) override { co_return lists(0, 7, 7); }
    QCoro::Task<KugouMinePlaylistPayload> _fetchMineFavoritePlaylists(int, int) override { co_return lists(20, 4, 4); }
};

} // namespace mineshots

// The account's list pages offscreen in three themes and in English, Chinese and Arabic: each list
// loaded, empty and failed, and the playlists on both tabs. The pictures go to the temporary
// folder to be looked at.
class KugouMineListShotsTest : public QObject {
    Q_OBJECT
    kugoufake::KugouOpenApiFake m_art;

private Q_SLOTS:
    // A failed QVERIFY returns at once, and QtTest then runs none of the test functions, so no
    // picture is taken without a cover server.
    void initTestCase()
    {
        KitStyle::install();
        QVERIFY(m_art.start(mineshots::kArtHost));
        kugoufake::installDemoCovers(m_art);
    }
    // Language and layout direction belong to the whole application, and the last row leaves
    // Arabic and right-to-left behind for any test that follows in the same process.
    void cleanupTestCase()
    {
        S::activate(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Three languages by three themes give nine rows. The theme travels as an int, so the column
    // needs no metatype for AppTheme.
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower())) << QString::fromLatin1(lang) << int(t);
    }
    // One row makes 16 pictures: three kinds of five pages, plus the second playlist tab when
    // loaded.
    void shots()
    {
        using Kind = mineshots::ShotLibrary::Kind;
        QFETCH(QString, language);
        QFETCH(int, theme);
        S::activate(language);
        const bool rtl = language == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const AppTheme t = AppTheme(theme);
        const QString tag = language + u'_' + ThemeProvider::themeName(t).toLower();
        const QList<std::pair<Kind, QString>> kinds{{Kind::loaded, QString()}, {Kind::empty, QStringLiteral("empty_")}, {Kind::failed, QStringLiteral("failed_")}};
        using Maker = std::function<QWidget *(std::shared_ptr<KugouMusicHomeService>, QWidget *)>;
        // Each entry pairs a file name part with a factory, so the loop below can treat the pages
        // alike. The album, singer and recent pages are given 12, 30 and 9, while the loaded
        // service reports 45, 120 and 16; the playlist page's 7 and 4 agree with it.
        const QList<std::pair<QString, Maker>> pages{
            {QStringLiteral("favorite_songs"), [](auto s, QWidget *p) { return new KugouMineFavoriteSongsPage(s, p); }},
            {QStringLiteral("albums"), [](auto s, QWidget *p) { return new KugouMineFavoriteAlbumsPage(12, s, p); }},
            {QStringLiteral("singers"), [](auto s, QWidget *p) { return new KugouMineFavoriteSingersPage(30, s, p); }},
            {QStringLiteral("recent"), [](auto s, QWidget *p) { return new KugouRecentPlaybackPage(9, s, p); }},
            {QStringLiteral("playlists"), [](auto s, QWidget *p) { return new KugouMinePlaylistsPage(KugouMinePlaylistMode::self, 7, 4, {}, s, p); }},
        };
        for (const auto &[kind, prefix] : kinds) {
            for (const auto &[name, make] : pages) {
                QWidget host;
                ThemeProvider themeProvider;
                MusicProvider music;
                themeProvider.setTheme(t);
                // Published before make() runs, so a page that looks the providers up during
                // construction can find them.
                AppScope::publish(&host, &themeProvider);
                AppScope::publish(&host, &music);
                host.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
                host.resize(402, 874);
                auto *layout = new QVBoxLayout(&host);
                layout->setContentsMargins(0, 0, 0, 0);
                auto service = std::make_shared<mineshots::ShotLibrary>(kind, m_art.baseUrl());
                QWidget *page = make(service, &host);
                layout->addWidget(page);
                host.show();
                // Waiting runs the event loop, which the tasks need to finish. The loaded kind
                // waits longer because its covers still have to come over HTTP.
                QTest::qWait(kind == Kind::loaded ? 500 : 120);
                QVERIFY(mineshots::save(&host, QStringLiteral("kugou_mine_%1_%2%3").arg(name, prefix, tag)));
                // The cast is sound because only the "playlists" entry builds this page type. The
                // second picture has its own name, or it would overwrite the first.
                if (name == QLatin1String("playlists") && kind == Kind::loaded) {
                    static_cast<KugouMinePlaylistsPage *>(page)->_selectMode(KugouMinePlaylistMode::favorite);
                    QTest::qWait(400);
                    QVERIFY(mineshots::save(&host, QStringLiteral("kugou_mine_playlists_saved_") + tag));
                }
                // The page goes while both providers are still alive. They are then unpublished
                // before the end of the loop body destroys them, as locals die in reverse order
                // and host, declared first, goes last.
                delete page;
                AppScope::unpublish(&host, &music);
                AppScope::unpublish(&host, &themeProvider);
            }
        }
    }
};

VH_TEST_CLASS(KugouMineListShotsTest)
#include "kugou_mine_list_shots_test.moc"
