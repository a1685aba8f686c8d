#pragma once

#include "features/unified_favorites/domain/favorite_item.h"
#include "kit/navigation/app_navigator.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// A page the favourites hub asks to open, with what it passes to that page. The pages belong to
// the library, the search and the three services; the screens library turns a request into its
// page (a hook it installs at start-up), so this area stays below those pages.
struct FavoritePageRequest {
    enum class Page {
        libraryArtist, libraryAlbum, libraryPlaylist, localPlaylists, unifiedSearch,
        appleArtist, appleAlbum, applePlaylist, appleHome, appleSearch,
        neteaseArtist, neteaseAlbum, neteasePlaylist, neteaseHome, neteaseSearch,
        kugouSinger, kugouAlbum, kugouPlaylist, kugouHome, kugouSearch, kugouLogin,
    };
    Page page = Page::unifiedSearch;
    BottomBarBehavior bottomBar = BottomBarBehavior::fixed;
    // The tapped entry, for the detail pages (its ref carries the service's own record).
    std::optional<FavoriteItem> item;

    QString id;
    QString extraId;
    QString name;
    QString lookupName;
    QString artist;
    QString coverUrl;
    QStringList coverUrls;
    QString placeholderCover;
    QString intro;
    QString publishTime;
    QString qualityLabel;
    qint64 songCount = 0;
    // NetEase playlists: collected by the user (none for roles other than owned and saved), and
    // the user's own.
    std::optional<bool> collected;
    bool ownPlaylist = false;
    // NetEase albums: the daily picks' entry (never from the favourites).
    bool dailyRecommend = false;
    // Kugou playlists: the user's own list, else a collected one.
    bool selfBuilt = false;
};

using FavoriteNavigationHook = std::function<QCoro::Task<>(QWidget *context, FavoritePageRequest request)>;

// The screens library installs the hook at start-up; tests install their own to watch the calls.
namespace FavoriteNavigationHooks {
void install(FavoriteNavigationHook hook);
const FavoriteNavigationHook &current();
} // namespace FavoriteNavigationHooks

// Which page a tap in the hub opens. Each open completes when the page it pushed closes (at once
// when nothing opens or the push is refused).
class FavoriteNavigationCoordinator {
public:
    // The detail page of a collection entry; none for songs and recently played entries.
    static std::optional<FavoritePageRequest> pageFor(const FavoriteItem &item);

    static QCoro::Task<> openItem(QWidget *context, FavoriteItem item);
    static QCoro::Task<> openSource(QWidget *context, FavoriteSource source);
    static QCoro::Task<> openAuthentication(QWidget *context, FavoriteSource source);
    static QCoro::Task<> openSearch(QWidget *context, FavoriteSource source);
    static QCoro::Task<> openLocalPlaylists(QWidget *context);

private:
    static QCoro::Task<> _open(QWidget *context, std::optional<FavoritePageRequest> request);
};
