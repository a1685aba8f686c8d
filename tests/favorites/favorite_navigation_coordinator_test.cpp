/*
 * Checks which page request FavoriteNavigationCoordinator makes for sources, logins, searches and
 * single entries, without showing any widget. One test installs a hook that records the requests
 * in place of opening pages and compares the list with the expected one. The other calls pageFor
 * directly, first over a table of source and type pairs, then for the fields each request carries.
 * The hook is shared by all callers, so the test that installs it also has to remove it.
 */
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {

using Page = FavoritePageRequest::Page;

// Source, type and ref are passed separately and nothing here checks that they fit together, so
// each caller must pair them itself. The role is saved unless given, which the NetEase playlist
// checks depend on.
FavoriteItem entry(FavoriteSource source, FavoriteResourceType type, FavoriteResourceRef ref,
                   FavoriteMembershipRole role = FavoriteMembershipRole::saved)
{
    return FavoriteItem{.source = source, .resourceType = type, .role = role, .title = QStringLiteral("Title"), .ref = std::move(ref)};
}

} // namespace

// Which page each favourite opens, with what, and how the bottom bar behaves there.
class FavoriteNavigationCoordinatorTest : public QObject {
    Q_OBJECT

    QCoro::Task<> opensThroughTheHookBody()
    {
        // Shared with the hook, which keeps its own copy of the pointer, so the list lives as long
        // as either of them needs it.
        auto seen = std::make_shared<QList<FavoritePageRequest>>();
        // This coroutine never suspends, so it reads its capture while the closure is surely
        // alive, and the request is in the list by the time the awaited call returns.
        FavoriteNavigationHooks::install([seen](QWidget *, FavoritePageRequest request) -> QCoro::Task<> {
            seen->append(request);
            co_return;
        });
        co_await FavoriteNavigationCoordinator::openSource(nullptr, FavoriteSource::kugou);
        // The local source has no home page of its own: this call adds no request, and the
        // expected list goes from kugouHome straight to kugouLogin.
        co_await FavoriteNavigationCoordinator::openSource(nullptr, FavoriteSource::local);
        co_await FavoriteNavigationCoordinator::openAuthentication(nullptr, FavoriteSource::kugou);
        // For NetEase the login call leads to the home page, unlike Kugou with its separate login
        // page.
        co_await FavoriteNavigationCoordinator::openAuthentication(nullptr, FavoriteSource::netease);
        co_await FavoriteNavigationCoordinator::openSearch(nullptr, FavoriteSource::appleMusic);
        // A source such as recent ends up in the unified search, which keeps the bottom bar; Apple
        // Music has its own search page without it.
        co_await FavoriteNavigationCoordinator::openSearch(nullptr, FavoriteSource::recent);
        co_await FavoriteNavigationCoordinator::openLocalPlaylists(nullptr);
        // A song opens nothing.
        co_await FavoriteNavigationCoordinator::openItem(
            nullptr, entry(FavoriteSource::kugou, FavoriteResourceType::song, KugouSongFavoriteRef{.songId = QStringLiteral("1")}));
        QList<std::pair<Page, BottomBarBehavior>> got;
        for (const FavoritePageRequest &r : *seen)
            got.append({r.page, r.bottomBar});
        // Six requests from eight calls, since the local source and the song add none. The order
        // counts as well, because the lists are compared entry by entry.
        const QList<std::pair<Page, BottomBarBehavior>> want{
            {Page::kugouHome, BottomBarBehavior::hidden},     {Page::kugouLogin, BottomBarBehavior::hidden},
            {Page::neteaseHome, BottomBarBehavior::hidden},   {Page::appleSearch, BottomBarBehavior::hidden},
            {Page::unifiedSearch, BottomBarBehavior::fixed},  {Page::localPlaylists, BottomBarBehavior::hideOnScroll}};
        VH_CO_VERIFY(got == want);
        // An empty hook takes out the recording one; otherwise it would stay installed for
        // whatever runs later in the same process.
        FavoriteNavigationHooks::install({});
        // Without a hook nothing opens, and the call still ends.
        co_await FavoriteNavigationCoordinator::openSource(nullptr, FavoriteSource::kugou);
    }

private Q_SLOTS:
    void pageTable()
    {
        using T = FavoriteResourceType;
        using S = FavoriteSource;
        // An empty page means that the entry opens nothing; bar is then not compared and its value
        // has no effect.
        struct Row {
            const char *name;
            FavoriteItem item;
            std::optional<Page> page;
            BottomBarBehavior bar;
        };
        AppleMusicItem apple;
        apple.id = QStringLiteral("l.1");
        NetEaseCard card;
        card.id = QStringLiteral("9");
        // The lookup name "Blue" differs from the title "Title", so the checks below can tell
        // which of the two ends up in which field.
        const LocalCollectionFavoriteRef local{.id = QStringLiteral("7"), .lookupName = QStringLiteral("Blue"), .artist = QStringLiteral("Ann"),
                                               .coverUrl = QStringLiteral("c"), .songCount = 4, .coverUrls = {QStringLiteral("u")}};
        // The singer's own id is left out on purpose of the id check below, where the entry's id
        // "k1" has to step in.
        const KugouCollectionFavoriteRef kugou{.id = QStringLiteral("k1"), .extraId = QStringLiteral("x"), .singerName = QStringLiteral("Bo"),
                                               .songCount = 3, .isSelfBuilt = true};
        // Apple Music, NetEase and Kugou pages hide the bottom bar. Library artists and albums
        // keep it fixed, while a library playlist hides it on scrolling. Songs open nothing, even
        // when an Apple song carries the same ref as an album.
        const QList<Row> rows{
            {"library artist", entry(S::local, T::artist, local), Page::libraryArtist, BottomBarBehavior::fixed},
            {"library album", entry(S::local, T::album, local), Page::libraryAlbum, BottomBarBehavior::fixed},
            {"library playlist", entry(S::local, T::playlist, local), Page::libraryPlaylist, BottomBarBehavior::hideOnScroll},
            {"apple artist", entry(S::appleMusic, T::artist, AppleItemFavoriteRef{apple}), Page::appleArtist, BottomBarBehavior::hidden},
            {"apple album", entry(S::appleMusic, T::album, AppleItemFavoriteRef{apple}), Page::appleAlbum, BottomBarBehavior::hidden},
            {"apple playlist", entry(S::appleMusic, T::playlist, AppleItemFavoriteRef{apple}), Page::applePlaylist, BottomBarBehavior::hidden},
            {"apple song item", entry(S::appleMusic, T::song, AppleItemFavoriteRef{apple}), std::nullopt, BottomBarBehavior::fixed},
            {"netease artist", entry(S::netease, T::artist, NetEaseCardFavoriteRef{card}), Page::neteaseArtist, BottomBarBehavior::hidden},
            {"netease album", entry(S::netease, T::album, NetEaseCardFavoriteRef{card}), Page::neteaseAlbum, BottomBarBehavior::hidden},
            {"netease playlist", entry(S::netease, T::playlist, NetEaseCardFavoriteRef{card}), Page::neteasePlaylist, BottomBarBehavior::hidden},
            {"kugou singer", entry(S::kugou, T::artist, kugou), Page::kugouSinger, BottomBarBehavior::hidden},
            {"kugou album", entry(S::kugou, T::album, kugou), Page::kugouAlbum, BottomBarBehavior::hidden},
            {"kugou playlist", entry(S::kugou, T::playlist, kugou), Page::kugouPlaylist, BottomBarBehavior::hidden},
            {"recent song", entry(S::recent, T::song, RecentSongFavoriteRef{MusicModel(), 1, true}), std::nullopt, BottomBarBehavior::fixed},
        };
        for (const Row &row : rows) {
            const std::optional<FavoritePageRequest> page = FavoriteNavigationCoordinator::pageFor(row.item);
            // Compared first, so that past this line both sides either have a page or lack one;
            // reading *row.page further down relies on it. A failure prints the row's name.
            QVERIFY2(page.has_value() == row.page.has_value(), row.name);
            if (!page)
                continue;
            QVERIFY2(page->page == *row.page, row.name);
            QVERIFY2(page->bottomBar == row.bar, row.name);
            // The request carries the entry itself, besides the fields taken from it.
            QVERIFY2(page->item.has_value(), row.name);
        }

        // Taking the value without a check is sound here, because the loop above has already
        // failed the test if a library album has no page.
        const FavoritePageRequest album = *FavoriteNavigationCoordinator::pageFor(entry(S::local, T::album, local));
        // The shown name comes from the entry's title, the lookup name from its ref.
        QCOMPARE(album.name, QStringLiteral("Title"));
        QCOMPARE(album.lookupName, QStringLiteral("Blue"));
        QCOMPARE(album.artist, QStringLiteral("Ann"));
        QCOMPARE(album.songCount, qint64(4));
        const FavoritePageRequest playlist = *FavoriteNavigationCoordinator::pageFor(entry(S::local, T::playlist, local));
        QCOMPARE(playlist.id, QStringLiteral("7"));
        // A library playlist also carries a bundled placeholder image next to its own cover list.
        QCOMPARE(playlist.placeholderCover, QStringLiteral("assets/images/icon_music_cover.webp"));
        QCOMPARE(playlist.coverUrls, QStringList{QStringLiteral("u")});
        // A Kugou singer without its singer id opens by the entry's id.
        QCOMPARE(FavoriteNavigationCoordinator::pageFor(entry(S::kugou, T::artist, kugou))->id, QStringLiteral("k1"));
        // Follows isSelfBuilt in the Kugou ref, not the role of the entry, which is saved here.
        QVERIFY(FavoriteNavigationCoordinator::pageFor(entry(S::kugou, T::playlist, kugou))->selfBuilt);
        // NetEase playlists: collected for saved, not for owned (which is the user's own), none otherwise.
        const auto owned = FavoriteNavigationCoordinator::pageFor(entry(S::netease, T::playlist, NetEaseCardFavoriteRef{card}, FavoriteMembershipRole::owned));
        // Three outcomes are possible: true, false and no value. Comparing with an optional keeps
        // an owned playlist's false apart from a request that leaves the question open.
        QCOMPARE(owned->collected, std::optional<bool>(false));
        QVERIFY(owned->ownPlaylist);
        // Built without a role, so it counts as saved.
        const auto saved = FavoriteNavigationCoordinator::pageFor(entry(S::netease, T::playlist, NetEaseCardFavoriteRef{card}));
        QCOMPARE(saved->collected, std::optional<bool>(true));
        QVERIFY(!saved->ownPlaylist);
        const auto liked = FavoriteNavigationCoordinator::pageFor(entry(S::netease, T::playlist, NetEaseCardFavoriteRef{card}, FavoriteMembershipRole::liked));
        // Tests for the absence of a value, not for false: a liked playlist says nothing about
        // being collected.
        QVERIFY(!liked->collected);
    }
    // A slot returns nothing, so the coroutine is handed to VH_RUN_CORO here.
    void opensThroughTheHook() { VH_RUN_CORO(opensThroughTheHookBody()); }
};

VH_TEST_CLASS(FavoriteNavigationCoordinatorTest)
#include "favorite_navigation_coordinator_test.moc"
