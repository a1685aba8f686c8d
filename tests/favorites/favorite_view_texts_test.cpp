/*
 * Checks the favourites' display logic as Qt Test slots: message and title wording per language,
 * artwork URL resolution and painting hooks, preview and grid sizes, conversion of favourites to
 * song records, model notifications and mouse handling. Slots ending in _data supply rows to the
 * slot of the same name without that suffix. Two helpers build sections and items for the slots.
 * The active language, the device registry and the artwork hooks are process-wide, so slots that
 * depend on one set it first and do not count on what an earlier slot left behind.
 */
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/presentation/favorite_artwork_hooks.h"
#include "features/unified_favorites/presentation/favorite_item_views.h"
#include "features/unified_favorites/presentation/favorite_view_texts.h"
#include "core/localization/hardcoded_ui_text.h"
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/snack_bar.h"
#include "support/test_registry.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

// Looks an id up by walking the section table. An unknown id gives an empty definition instead of
// a failure, so a misspelt id shows only in the comparison that uses the result.
FavoriteSectionDefinition sectionNamed(const char *id)
{
    for (const FavoriteSectionDefinition &definition : FavoriteSections::all())
        if (definition.id == QLatin1String(id))
            return definition;
    return {};
}

// The default ref is a blank Kugou song whatever the source is. That is enough where only source,
// type or artwork counts; slots that read the ref or need distinct keys pass their own. Origin,
// count and subtitle stay at their defaults, so callers set them afterwards.
FavoriteItem itemOf(FavoriteSource source, FavoriteResourceType type, const QString &artwork, FavoriteResourceRef ref = KugouSongFavoriteRef{})
{
    FavoriteItem item;
    item.source = source;
    item.resourceType = type;
    item.title = QStringLiteral("Title");
    item.artworkUrl = artwork;
    item.ref = std::move(ref);
    return item;
}

} // namespace

// The favourites' texts, artwork roads, preview and grid geometry and the song adapter.
class FavoriteViewTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected column holds either a key into the table that uiMessageByLanguage builds, such
    // as "login", or the literal text to be shown. Keys are needed because the catalogue strings
    // can be read only once the row's language is active.
    void uiMessageByLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // A sign-in text no table knows becomes the catalogue's sign-in hint outside Chinese.
        const QString login = QStringLiteral("请先在设备端完成登录后再试一次吧");
        QTest::newRow("en login") << "en" << login << "login";
        QTest::newRow("zh keeps") << "zh" << login << login;
        // The table is read top to bottom: "连接" wins over "播放".
        QTest::newRow("connect before play") << "en" << QStringLiteral("连接中断，播放停止了呀") << "connect";
        // With none of the listed words in it, a Chinese text falls back to the general "failed,
        // retry" message instead of reaching an English screen untouched.
        QTest::newRow("none of the words") << "en" << QStringLiteral("出了一点小状况呢") << "other";
        QTest::newRow("load") << "en" << QStringLiteral("列表加载出了点问题呢") << "load";
        // A text the tables translate stays translated, without the keyword rule.
        QTest::newRow("translated") << "en" << QStringLiteral("请先连接设备") << "translated";
        // Text without Han characters passes through unchanged, so the expected value is the
        // message itself.
        QTest::newRow("not chinese") << "en" << QStringLiteral("Plain failure") << QStringLiteral("Plain failure");
    }
    // Runs one row: activates its language, takes the shown text and every candidate text in that
    // language, and only then compares.
    void uiMessageByLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QVERIFY(S::activate(locale));
        // Fetched after the activation, so the texts below are read in the row's language.
        const S &s = S::of();
        const QString shown = favoriteUiMessage(s, message);
        const QHash<QString, QString> named{{QStringLiteral("login"), s.unifiedFavoritesLoginHint()},
                                            {QStringLiteral("connect"), s.deviceNotConnectedPleaseConnect()},
                                            {QStringLiteral("other"), s.operationFailedRetry()},
                                            {QStringLiteral("load"), s.unifiedFavoritesLoadRetry()},
                                            {QStringLiteral("translated"), localizeHardcodedUiText(message)}};
        // An expected value that is not a key stands for itself. "login" becomes the sign-in hint,
        // while the "zh keeps" row's Chinese sentence finds no entry and is compared as it is.
        const QString wanted = named.value(expected, expected);
        // English comes back before the first comparison because a failing QCOMPARE returns from
        // the slot at once; placed after it, this line would be skipped and a Chinese row would
        // leave its language active.
        S::activate(QStringLiteral("en"));
        QCOMPARE(shown, wanted);
        // Whatever rule chose the text, no Han character may remain outside Chinese.
        if (locale != u"zh")
            QVERIFY(!favoriteTextHasChinese(shown));
    }

    void titles()
    {
        // The Chinese titles are copied into strings before the switch to English, so that both
        // languages can be compared side by side below.
        S::activate(QStringLiteral("zh"));
        const QString zhKugou = favoriteSourceTitle(S::of(), FavoriteSource::kugou);
        const QString zhApple = favoriteSourceTitle(S::of(), FavoriteSource::appleMusic);
        S::activate(QStringLiteral("en"));
        const S &en = S::of();
        QCOMPARE(zhKugou, QStringLiteral("KUGOU HiFi"));
        // The Apple Music title reads the same in both languages.
        QCOMPARE(zhApple, favoriteSourceTitle(en, FavoriteSource::appleMusic));
        // These sections share wording with entries named after other services: local_albums must
        // read like the NetEase saved-albums entry and apple_songs like the Kugou search tab.
        // Editing either catalogue text alone therefore affects more than the screen it is named
        // for.
        QCOMPARE(favoriteSectionTitle(en, sectionNamed("local_albums")), en.unifiedFavoritesSectionNetEaseSavedAlbums());
        QCOMPARE(favoriteSectionTitle(en, sectionNamed("apple_songs")), en.kugouSearchTabSongs());
        // An id out of the table shows the definition's own title.
        FavoriteSectionDefinition unknown{QStringLiteral("other"), QStringLiteral("Other title"), FavoriteSource::local};
        QCOMPARE(favoriteSectionTitle(en, unknown), QStringLiteral("Other title"));
        // A list's heading is looked up separately from its section title. Created playlists have
        // a wording of their own for the list, while the recently added list reads the same as its
        // section entry.
        QCOMPARE(favoriteListTitle(en, sectionNamed("netease_created_playlists")), en.unifiedFavoritesListCreatedPlaylists());
        QCOMPARE(favoriteListTitle(en, sectionNamed("apple_recently_added")), en.unifiedFavoritesSectionAppleRecentlyAdded());
        // The gateways' subtitles come out without Han characters outside Chinese.
        for (const char16_t *subtitle : {u"未知歌手", u"未知艺术家", u"未知专辑", u"3首歌曲", u"12首歌曲"})
            QVERIFY2(!favoriteTextHasChinese(localizeHardcodedUiText(QString::fromUtf16(subtitle))),
                     qPrintable(localizeHardcodedUiText(QString::fromUtf16(subtitle))));
        // Every section has a catalogue title outside Chinese.
        for (const FavoriteSectionDefinition &definition : FavoriteSections::all())
            QVERIFY2(!favoriteTextHasChinese(favoriteSectionTitle(en, definition)), qPrintable(definition.id));
    }

    // Follows the count in a list page's title through its sources: a given total, the number in
    // the last argument, or no count at all.
    void listPageTitle()
    {
        S::activate(QStringLiteral("en"));
        const S &en = S::of();
        const FavoriteSectionDefinition albums = sectionNamed("local_albums");
        const QString base = en.unifiedFavoritesListFavoriteAlbums();
        // A given total wins: 57 is shown although the last argument is 30.
        QCOMPARE(favoriteListPageTitle(en, albums, 57, true, true, 30), en.unifiedFavoritesTitleWithCount(base, 57));
        // Without a total, and with the fifth argument true, the 30 is not shown, so the title
        // stays bare.
        QCOMPARE(favoriteListPageTitle(en, albums, std::nullopt, true, true, 30), base);
        // The same call with the fifth argument false does show the last number, here 42.
        QCOMPARE(favoriteListPageTitle(en, albums, std::nullopt, true, false, 42), en.unifiedFavoritesTitleWithCount(base, 42));
        // The song-list sections never count.
        QCOMPARE(favoriteListPageTitle(en, sectionNamed("local_songs"), 57, true, false, 57),
                 favoriteSectionTitle(en, sectionNamed("local_songs")));
    }

    void artworkPaths()
    {
        // One input covers each rewriting step: outer blanks are trimmed, a leading "//" gains
        // "https:", {w} and {h} become 360 and {f} becomes jpg.
        QCOMPARE(normalizeFavoriteArtworkPath(QStringLiteral(" //img.example/{w}x{h}.{f} ")), QStringLiteral("https://img.example/360x360.jpg"));
        // {size} is filled with the same 360, and a URL that already has its scheme and extension
        // keeps both.
        QCOMPARE(normalizeFavoriteArtworkPath(QStringLiteral("https://img.example/{size}/a.png")), QStringLiteral("https://img.example/360/a.png"));
        // An accepted asset path comes back unchanged, with its assets/ prefix.
        QCOMPARE(favoriteBundledAssetPath(QStringLiteral("assets/images/icon_music_cover.webp")), QStringLiteral("assets/images/icon_music_cover.webp"));
        // A path is refused when it holds a parent step, a doubled slash, a backslash or a colon,
        // or when it does not start with assets/. A refusal is a result that tests false, which
        // artworkRoads sees as a placeholder.
        for (const char *refused : {"assets/../secret.png", "assets//etc/passwd", "assets/a\\b.png", "assets/file:x.png", "/etc/passwd", "file:///etc/passwd"})
            QVERIFY2(!favoriteBundledAssetPath(QString::fromLatin1(refused)), refused);
    }

    // Each row gives an item's source, origin, type and raw artwork text, then the road kind and
    // final URL wanted. Enums travel as plain ints and are cast back in artworkRoads.
    void artworkRoads_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("resolved");
        using K = FavoriteArtworkRoad::Kind;
        // Marks a row without an origin; artworkRoads sets originSource only for values of zero or
        // more.
        const int none = -1;
        // The origin, not the "recent" source, picks the road here. The URL keeps its http scheme,
        // since only scheme-less addresses are completed.
        QTest::newRow("netease origin") << int(FavoriteSource::recent) << int(FavoriteSource::netease) << int(FavoriteResourceType::song)
                                        << "http://p1.music.126.net/a.jpg" << int(K::neteaseImage) << "http://p1.music.126.net/a.jpg";
        // Kugou artists go to the avatar road, and the URL is normalised on the way: "//" gains
        // https and {size} becomes 360.
        QTest::newRow("kugou artist") << int(FavoriteSource::kugou) << none << int(FavoriteResourceType::artist)
                                      << "//img.kg/{size}.jpg" << int(K::kugouAvatar) << "https://img.kg/360.jpg";
        // A blank URL does not turn a Kugou artist into a placeholder. The road stays kugouAvatar
        // with an empty URL, so the service's own view still gets the item; the playlist row below
        // holds the same for generated covers.
        QTest::newRow("kugou artist without picture") << int(FavoriteSource::kugou) << none << int(FavoriteResourceType::artist) << " "
                                                      << int(K::kugouAvatar) << "";
        QTest::newRow("kugou playlist without artwork") << int(FavoriteSource::kugou) << none << int(FavoriteResourceType::playlist) << ""
                                                        << int(K::kugouGeneratedCover) << "";
        QTest::newRow("asset") << int(FavoriteSource::local) << none << int(FavoriteResourceType::album) << "assets/images/a.png"
                               << int(K::bundledAsset) << "assets/images/a.png";
        // A refused asset path ends at the placeholder with an empty URL and is not retried as a
        // device or network path.
        QTest::newRow("refused asset") << int(FavoriteSource::local) << none << int(FavoriteResourceType::album) << "assets/../a.png"
                                       << int(K::placeholder) << "";
        // An absolute path on the device is turned into a request to the device's cover endpoint,
        // with the path percent-encoded as a query value: each "/" becomes %2F.
        QTest::newRow("device path") << int(FavoriteSource::local) << none << int(FavoriteResourceType::song) << "/sdcard/Music/a.flac"
                                     << int(K::network) << "http://127.0.0.9:5000/music/cover?path=%2Fsdcard%2FMusic%2Fa.flac";
        // A scheme outside the supported ones gives the placeholder and drops the URL.
        QTest::newRow("other scheme") << int(FavoriteSource::local) << none << int(FavoriteResourceType::song) << "ftp://host/a.jpg"
                                      << int(K::placeholder) << "";
        // With no artwork and no service road for the item, only the placeholder is left.
        QTest::newRow("empty") << int(FavoriteSource::appleMusic) << none << int(FavoriteResourceType::album) << "" << int(K::placeholder) << "";
    }
    void artworkRoads()
    {
        QFETCH(int, source);
        QFETCH(int, origin);
        QFETCH(int, type);
        QFETCH(QString, url);
        QFETCH(int, kind);
        QFETCH(QString, resolved);
        // Must come before the road is computed: the "device path" row builds its URL from this
        // host and port. The registry is shared by the whole process, so the device stays set
        // after the slot ends.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Cover"), .hostName = QStringLiteral("127.0.0.9"), .address = QStringLiteral("127.0.0.9"), .port = 5000});
        FavoriteItem item = itemOf(FavoriteSource(source), FavoriteResourceType(type), url);
        if (origin >= 0)
            item.originSource = FavoriteSource(origin);
        // Kind and URL are checked together, because a right kind with an unnormalised URL would
        // still fail to load the picture.
        const FavoriteArtworkRoad road = favoriteArtworkRoad(item);
        QCOMPARE(int(road.kind), kind);
        QCOMPARE(road.url, resolved);
    }

    // The services' installed views take their roads and playing marks; the others stay the hub's.
    void serviceArtworkViews()
    {
        QList<std::pair<QString, QString>> covers;
        QList<int> marks;
        // Stands in for a service's cover painter. It logs the title and the URL it is handed, and
        // fills its frame with green so that the pixel checks can tell where it drew.
        const auto cover = [&covers](QPainter &painter, const QRectF &frame, const FavoriteItem &item, const QString &url, qreal,
                                     QWidget *) {
            covers.append({item.title, url});
            painter.fillRect(frame, Qt::green);
            return true;
        };
        // The same stub serves both Kugou kinds, so covers logs the calls in order across them.
        // Cover hooks are keyed by road kind, the playing mark by source.
        FavoriteArtworkHooks::installCover(FavoriteArtworkRoad::Kind::kugouGeneratedCover, cover);
        FavoriteArtworkHooks::installCover(FavoriteArtworkRoad::Kind::kugouAvatar, cover);
        FavoriteArtworkHooks::installPlayingMark(FavoriteSource::kugou, [&marks](QPainter &, const QRectF &, double side, qint64) {
            marks.append(int(side));
        });
        const ThemePalette palette = ThemePalette::forTheme(AppTheme::dark);
        QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
        // Clears the canvas first, so no pixel survives from the paint before. The painter lives
        // only inside the lambda and has therefore finished before the image is read.
        const auto paint = [&](const FavoriteItem &item, FavoritePlaybackState state) {
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            FavoriteArtwork::paint(painter, QRectF(0, 0, 60, 60), item, state, 6, palette, 1, nullptr, 0);
        };
        FavoriteItem playlist = itemOf(FavoriteSource::kugou, FavoriteResourceType::playlist, QStringLiteral("//img.example/{size}.jpg"));
        playlist.title = QStringLiteral("Road Trip");
        paint(playlist, FavoritePlaybackState::idle);
        // A playlist with artwork still goes to the generated-cover hook, which receives the
        // resolved URL and not the raw "{size}" text.
        QCOMPARE(covers, (QList<std::pair<QString, QString>>{{QStringLiteral("Road Trip"), QStringLiteral("https://img.example/360.jpg")}}));
        QCOMPARE(canvas.pixelColor(30, 30), QColor(Qt::green));
        // An avatar is drawn inside the artist's circle: the corner stays clear.
        paint(itemOf(FavoriteSource::kugou, FavoriteResourceType::artist, QStringLiteral("https://img.example/a.jpg")), FavoritePlaybackState::idle);
        QCOMPARE(covers.size(), 2);
        // The circle has its centre at (30, 30) and a radius of 30. Pixel (1, 1) lies about 41
        // away, so the stub's green must have been clipped there.
        QCOMPARE(canvas.pixelColor(1, 1).alpha(), 0);
        // A Kugou song plays with the service's mark (side 0.4 of 60 = 24); a NetEase one, with none
        // installed, with the hub's bars; a library album's picture is never a service's.
        paint(itemOf(FavoriteSource::kugou, FavoriteResourceType::song, QString()), FavoritePlaybackState::selected);
        paint(itemOf(FavoriteSource::netease, FavoriteResourceType::song, QString()), FavoritePlaybackState::selected);
        paint(itemOf(FavoriteSource::local, FavoriteResourceType::album, QString()), FavoritePlaybackState::idle);
        // Only the Kugou song adds a mark, and none of the three paints above reaches the cover
        // stub, so its count stays at 2.
        QCOMPARE(marks, QList<int>{24});
        QCOMPARE(covers.size(), 2);
        // Once the hooks are cleared, the same playlist, now even in the selected state, paints
        // without calling either stub: the counts stay at 2 and 1.
        FavoriteArtworkHooks::clear();
        paint(playlist, FavoritePlaybackState::selected);
        QCOMPARE(covers.size(), 2);
        QCOMPARE(marks.size(), 1);
    }

    // The accent depends on the source alone and must be identical under each of the three themes
    // tried.
    void accents()
    {
        for (AppTheme theme : {AppTheme::blue, AppTheme::white, AppTheme::dark}) {
            const ThemePalette p = ThemePalette::forTheme(theme);
            QCOMPARE(favoritePlaybackAccentColor(FavoriteSource::netease, p), QColor(0xE5, 0x48, 0x4D));
            QCOMPARE(favoritePlaybackAccentColor(FavoriteSource::appleMusic, p), QColor(0xFB, 0x21, 0x3E));
            QCOMPARE(favoritePlaybackAccentColor(FavoriteSource::kugou, p), QColor(0xFF, 0xD2, 0xA6));
            QCOMPARE(favoritePlaybackAccentColor(FavoriteSource::recent, p), QColor(0x4C, 0xB1, 0xFF));
        }
        // Without an origin the item's own source counts as its origin; once originSource is set,
        // it takes over. The "netease origin" row in artworkRoads_data relies on this.
        FavoriteItem recent = itemOf(FavoriteSource::recent, FavoriteResourceType::song, QString());
        QCOMPARE(favoriteEffectiveOrigin(recent), FavoriteSource::recent);
        recent.originSource = FavoriteSource::netease;
        QCOMPARE(favoriteEffectiveOrigin(recent), FavoriteSource::netease);
    }

    void previewGeometry()
    {
        QList<FavoriteItem> ten;
        // Each song gets its own id, so that the ten items are distinct.
        for (int i = 0; i < 10; ++i)
            ten.append(itemOf(FavoriteSource::kugou, FavoriteResourceType::song, QString(), KugouSongFavoriteRef{.songId = QString::number(i)}));
        QList<int> sizes;
        for (const QList<FavoriteItem> &page : favoriteSongPages(ten))
            sizes.append(int(page.size()));
        // Pages hold three songs and the last takes the remainder, so ten songs give 3, 3, 3 and
        // 1. Nothing is padded or dropped.
        QCOMPARE(sizes, QList<int>({3, 3, 3, 1}));
        // The page width follows the given width only loosely: going from 300 to 500 adds 36, from
        // 250 to 286.
        QCOMPARE(favoriteSongPageWidth(300), 250);
        QCOMPARE(favoriteSongPageWidth(400), 264);
        QCOMPARE(favoriteSongPageWidth(500), 286);

        S::activate(QStringLiteral("en"));
        const S &en = S::of();
        FavoriteItem playlist = itemOf(FavoriteSource::local, FavoriteResourceType::playlist, QString());
        // A count becomes the "12 songs" text. With neither count nor subtitle the line is empty
        // instead of showing a zero, and a subtitle alone is shown as it stands.
        playlist.count = 12;
        QCOMPARE(favoriteCollectionSubtitle(en, playlist), en.songsCount(12));
        playlist.count.reset();
        QCOMPARE(favoriteCollectionSubtitle(en, playlist), QString());
        playlist.subtitle = QStringLiteral("Someone");
        QCOMPARE(favoriteCollectionSubtitle(en, playlist), QStringLiteral("Someone"));
    }

    // Row heights for album and artist tiles, at normal text size and at a text scale of 1.3.
    void gridLayout_data()
    {
        QTest::addColumn<bool>("artist");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("extent");
        // 176 for the square picture, 16 × 1.3 = 20.8 for the first text line, 8 and 6 of spacing,
        // then 2 and 14 × 1.3 = 18.2 for the second line: 231.0 in all.
        QTest::newRow("albums") << false << 1.0 << 231.0;
        // Artist tiles have no second text line, so 2 + 18.2 falls away: 231.0 - 20.2 = 210.8.
        QTest::newRow("artists") << true << 1.0 << 210.8;
        // One factor of 1.3 is the line height, already present at scale 1; the other is the text
        // scale. The 6 grows with the text while the picture, the 8 and the 2 stay fixed, giving
        // 244.5 here and 218.84 for artists.
        QTest::newRow("albums 1.3") << false << 1.3 << 176 + 16 * 1.3 * 1.3 + 8 + 6 * 1.3 + 2 + 14 * 1.3 * 1.3;
        QTest::newRow("artists 1.3") << true << 1.3 << 176 + 16 * 1.3 * 1.3 + 8 + 6 * 1.3;
    }
    void gridLayout()
    {
        QFETCH(bool, artist);
        QFETCH(double, scale);
        QFETCH(double, extent);
        // At width 390 two tiles of 176 take 352, which leaves 38 for margins and the gap. Neither
        // the tile type nor the text scale may change the columns or the tile width.
        const FavoriteCollectionGridLayout layout = FavoriteCollectionGridLayout::fromWidth(artist, scale, 390);
        QCOMPARE(layout.columns, 2);
        QCOMPARE(layout.tileWidth, 176.0);
        // The extent is a sum of decimal fractions, so it is compared with a small tolerance and
        // not for exact equality.
        QVERIFY2(std::abs(layout.rowExtent - extent) < 1e-9, qPrintable(QString::number(layout.rowExtent)));
        // A width too small for any tile gives 0, never a negative size.
        QCOMPARE(FavoriteCollectionGridLayout::fromWidth(artist, 1, 10).tileWidth, 0.0);
    }

    // Converts one song of each source and checks which field of its ref ends up as path, artist
    // and category in the song record.
    void songAdapter()
    {
        FavoriteItem kugou = itemOf(FavoriteSource::kugou, FavoriteResourceType::song, QString(),
                                    KugouSongFavoriteRef{.songId = QStringLiteral("K1"), .title = QStringLiteral("Song"),
                                                         .artist = QStringLiteral("Singer"), .album = QStringLiteral("Album"),
                                                         .coverUrl = QStringLiteral("https://c/1.jpg"), .durationMs = 1000,
                                                         .extraId = QStringLiteral("X9")});
        std::optional<MusicModel> music = FavoriteSongActionAdapter::toMusic(kugou);
        QVERIFY(music);
        QCOMPARE(music->sourcePlatform(), QStringLiteral("kugou"));
        // For Kugou the song id serves as both path and source id, and the extra id travels in the
        // category field.
        QCOMPARE(music->path(), QStringLiteral("K1"));
        QCOMPARE(music->sourceId(), QStringLiteral("K1"));
        QCOMPARE(music->sourceCategory(), QStringLiteral("X9"));
        QCOMPARE(music->artist().value_or(QString()), QStringLiteral("Singer"));
        // A song that comes from the favourites is marked as a favourite in the record.
        QCOMPARE(music->isFavorite().value_or(0), 1);

        NetEaseCard card;
        card.id = QStringLiteral("card");
        card.title = QStringLiteral("N");
        card.subtitle = QStringLiteral(" Sub ");
        card.extSongId = QStringLiteral(" 77 ");
        card.category = QStringLiteral(" cat ");
        music = FavoriteSongActionAdapter::toMusic(itemOf(FavoriteSource::netease, FavoriteResourceType::song, QString(), NetEaseCardFavoriteRef{card}));
        QVERIFY(music);
        QCOMPARE(music->sourcePlatform(), QStringLiteral("netease"));
        // The card's extSongId is preferred to its id: the path is "77", trimmed, and not "card".
        // Subtitle and category lose their outer blanks as well.
        QCOMPARE(music->path(), QStringLiteral("77"));
        QCOMPARE(music->artist().value_or(QString()), QStringLiteral("Sub"));
        QCOMPARE(music->sourceCategory(), QStringLiteral("cat"));

        AppleMusicTrack track;
        track.id = QStringLiteral("t1");
        track.title = QStringLiteral("A");
        track.subtitle = QStringLiteral(" Artist ");
        track.targetUrl = QStringLiteral(" https://apple/t1 ");
        music = FavoriteSongActionAdapter::toMusic(itemOf(FavoriteSource::appleMusic, FavoriteResourceType::song, QString(), AppleTrackFavoriteRef{track}));
        QVERIFY(music);
        QCOMPARE(music->sourcePlatform(), QStringLiteral("apple_music"));
        // An Apple track is addressed by its trimmed target URL and not by its id "t1".
        QCOMPARE(music->path(), QStringLiteral("https://apple/t1"));
        // The song record keeps its texts trimmed.
        QCOMPARE(music->platformURL(), QStringLiteral("https://apple/t1"));
        QCOMPARE(music->artist().value_or(QString()), QStringLiteral("Artist"));

        const MusicModel library(QStringLiteral("n"), QStringLiteral("/m/a.flac"));
        // Local and recent refs carry a complete song record, whose path must come through the
        // conversion unchanged.
        music = FavoriteSongActionAdapter::toMusic(itemOf(FavoriteSource::local, FavoriteResourceType::song, QString(), LocalSongFavoriteRef{library}));
        QVERIFY(music && music->path() == QStringLiteral("/m/a.flac"));
        music = FavoriteSongActionAdapter::toMusic(
            itemOf(FavoriteSource::recent, FavoriteResourceType::song, QString(), RecentSongFavoriteRef{library, 3, true}));
        QVERIFY(music && music->path() == QStringLiteral("/m/a.flac"));
        // Nothing for a collection, nor for a song of no listed kind.
        QVERIFY(!FavoriteSongActionAdapter::toMusic(itemOf(FavoriteSource::kugou, FavoriteResourceType::album, QString())));
        // The resource type alone is not enough: a song whose ref describes a collection gives no
        // record. The line above is the reverse case, a song ref under an album type.
        QVERIFY(!FavoriteSongActionAdapter::toMusic(itemOf(FavoriteSource::kugou, FavoriteResourceType::song, QString(), KugouCollectionFavoriteRef{})));
    }

    // A playback notification repaints only the rows whose state changed.
    void statesRepaintOnlyChangedRows()
    {
        FavoriteItemsModel model(1);
        QList<FavoriteItem> items;
        for (int i = 0; i < 20; ++i)
            items.append(itemOf(FavoriteSource::kugou, FavoriteResourceType::song, QString(), KugouSongFavoriteRef{.songId = QString::number(i)}));
        // The stable key is made of source, type and id, so this names the item with songId 3.
        QString playing = QStringLiteral("kugou:song:3");
        // The function holds playing by reference. Assigning a new key later changes its answers
        // without installing it again.
        model.setStateOf([&playing](const FavoriteItem &item) {
            return item.stableKey() == playing ? FavoritePlaybackState::selected : FavoritePlaybackState::idle;
        });
        model.setItems(items);
        // Created after setItems, so that filling the model is not counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Repeated refreshes with unchanged answers must emit nothing at all.
        for (int i = 0; i < 50; ++i)
            model.refreshStates();
        QCOMPARE(changed.count(), 0);
        playing = QStringLiteral("kugou:song:4");
        model.refreshStates();
        // Row 3 turns idle and row 4 selected. They are neighbours, yet each is announced by its
        // own signal, hence two.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.stateOf(items.at(4)), FavoritePlaybackState::selected);
        // A collection is always idle.
        QCOMPARE(model.stateOf(itemOf(FavoriteSource::kugou, FavoriteResourceType::album, QString())), FavoritePlaybackState::idle);
    }

    // A blank text shows no snack bar; a new text replaces the one shown, in the favourites' words.
    void snackBar()
    {
        S::activate(QStringLiteral("en"));
        QWidget window;
        window.resize(400, 700);
        window.show();
        // Collects the messages of all snack bars found under the window, so a bar left behind by
        // an earlier message would show up as an extra entry.
        const auto shown = [&window] {
            QStringList out;
            for (SnackBar *bar : window.findChildren<SnackBar *>())
                out.append(bar->message());
            return out;
        };
        showFavoriteSnackBar(&window, QStringLiteral("   "));
        QVERIFY(shown().isEmpty());
        showFavoriteSnackBar(&window, QStringLiteral("First"));
        showFavoriteSnackBar(&window, QStringLiteral("请先在设备端完成登录后再试一次吧"));
        // Retries while events are processed, which gives the first bar time to go. Exactly one
        // bar may remain, and its Chinese text must already be replaced by the English sign-in
        // hint.
        QTRY_COMPARE(shown(), QStringList{S::of().unifiedFavoritesLoginHint()});
    }

    // A song being prepared ignores clicks; its menu (and a right-click) still opens.
    void preparingTileIgnoresClicks()
    {
        FavoriteItemsModel model(3);
        QList<FavoriteItem> items;
        for (int i = 0; i < 3; ++i)
            items.append(itemOf(FavoriteSource::kugou, FavoriteResourceType::song, QString(), KugouSongFavoriteRef{.songId = QString::number(i)}));
        // Puts the item with id 1, the second tile, into the preparing state; its neighbours stay
        // idle.
        model.setStateOf([](const FavoriteItem &item) {
            return item.sourceId() == u"1" ? FavoritePlaybackState::preparing : FavoritePlaybackState::idle;
        });
        model.setItems(items);
        // In songPages mode one model index stands for a whole page of up to three songs, so the
        // delegate finds the tile from the position of the mouse.
        FavoriteItemsDelegate delegate(&model, FavoriteItemsDelegate::Kind::songPages);
        delegate.setPageWidth(264);
        QSignalSpy clicks(&delegate, &FavoriteItemsDelegate::itemClicked);
        QSignalSpy menus(&delegate, &FavoriteItemsDelegate::menuClicked);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 272, 174);
        option.direction = Qt::LeftToRight;
        // Hands a release straight to the delegate without a view or a preceding press, always for
        // index 0. Only the position and the button decide what happens.
        const auto release = [&](QPoint at, Qt::MouseButton button) {
            QMouseEvent event(QEvent::MouseButtonRelease, at, at, button, button, Qt::NoModifier);
            delegate.editorEvent(&event, &model, option, model.index(0));
        };
        release(QPoint(80, 27), Qt::LeftButton);        // the first tile plays
        // Tiles repeat every 59 pixels, so y = 59 + 27 = 86 hits the second tile at the height
        // where 27 hit the first.
        release(QPoint(80, 59 + 27), Qt::LeftButton);   // the second, being prepared, does not
        // x = 244 lies 20 pixels inside the right edge of the 264 wide page, over the tile's menu
        // button and not its body.
        release(QPoint(264 - 20, 59 + 27), Qt::LeftButton); // its menu opens
        release(QPoint(80, 59 + 27), Qt::RightButton);  // and so does a right-click
        QCOMPARE(clicks.count(), 1);
        // The single click must carry the first song, which shows that the tile was worked out
        // from the position and not merely from the index.
        QCOMPARE(clicks.at(0).at(0).value<FavoriteItem>().sourceId(), QStringLiteral("0"));
        QCOMPARE(menus.count(), 2);
    }
};

// The moc include below belongs to this registration: a Q_OBJECT class defined in a .cpp file
// needs its generated code included here, or the program does not link.
VH_TEST_CLASS(FavoriteViewTextsTest)
#include "favorite_view_texts_test.moc"
