/*
 * Turns favourites data into what the hub's widgets show: titles and messages in the user's
 * language, accent colours, artwork routes, page and grid sizes, and song records for the menus.
 * The titles build on each other: the page title asks for the list title or the section title, and
 * the list title falls back to the section title. The artwork route combines the entry's effective
 * origin, its normalized address and the bundled path check. Apart from the pointer to the snack
 * bar on show, nothing that changes is kept between calls.
 */
#include "features/unified_favorites/presentation/favorite_view_texts.h"

#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "generated/l10n/catalogue_support.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/snack_bar.h"

#include <nlohmann/json.hpp>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

QString favoriteSourceTitle(const S &s, FavoriteSource source)
{
    switch (source) {
    case FavoriteSource::local: return s.unifiedFavoritesSourceLocal();
    case FavoriteSource::recent: return s.homeSectionRecent();
    case FavoriteSource::netease: return s.unifiedFavoritesSourceNetEase();
    case FavoriteSource::appleMusic: return QStringLiteral("Apple Music");
    case FavoriteSource::kugou: return QStringLiteral("KUGOU HiFi");
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new source has no title.
    return QString();
}

// Matches the exact section id, and some ids share one catalogue text: local_albums and
// netease_albums read the same, and recent_songs reads like the recent source itself. Rewording
// such a catalogue entry changes every place that uses it.
QString favoriteSectionTitle(const S &s, const FavoriteSectionDefinition &definition)
{
    const QString &id = definition.id;
    if (id == u"local_playlists") return s.unifiedFavoritesSectionLocalCreatedPlaylists();
    if (id == u"local_songs") return s.unifiedFavoritesSectionLocalSavedSongs();
    if (id == u"local_albums") return s.unifiedFavoritesSectionNetEaseSavedAlbums();
    if (id == u"local_artists") return s.unifiedFavoritesSectionLocalSavedArtists();
    if (id == u"recent_songs") return s.homeSectionRecent();
    if (id == u"netease_created_playlists") return s.unifiedFavoritesSectionNetEaseCreatedPlaylists();
    if (id == u"netease_liked_songs") return s.unifiedFavoritesSectionNetEaseLikedSongs();
    if (id == u"netease_collected_playlists") return s.unifiedFavoritesSectionNetEaseSavedPlaylists();
    if (id == u"netease_albums") return s.unifiedFavoritesSectionNetEaseSavedAlbums();
    if (id == u"netease_artists") return s.unifiedFavoritesSectionNetEaseSavedArtists();
    if (id == u"apple_playlists") return s.unifiedFavoritesSectionApplePlaylists();
    if (id == u"apple_songs") return s.kugouSearchTabSongs();
    if (id == u"apple_recently_added") return s.unifiedFavoritesSectionAppleRecentlyAdded();
    if (id == u"apple_albums") return s.unifiedFavoritesSectionAppleAlbums();
    if (id == u"apple_artists") return s.unifiedFavoritesSectionAppleArtists();
    if (id == u"kugou_self_playlists") return s.unifiedFavoritesSectionKugouCreatedPlaylists();
    if (id == u"kugou_songs") return s.unifiedFavoritesSectionKugouSavedSongs();
    if (id == u"kugou_playlists") return s.unifiedFavoritesSectionKugouSavedPlaylists();
    if (id == u"kugou_albums") return s.homeSectionAlbums();
    if (id == u"kugou_artists") return s.homeSectionArtists();
    // A section whose id is not listed above still gets a heading, from its definition's own title
    // passed through the hard-coded translations.
    return localizeHardcodedUiText(definition.title);
}

QString favoriteListTitle(const S &s, const FavoriteSectionDefinition &definition)
{
    // The role is tested before the type, since a recent section made of songs would otherwise be
    // titled as saved songs.
    if (definition.role == FavoriteMembershipRole::recent || definition.role == FavoriteMembershipRole::recentlyAdded)
        return favoriteSectionTitle(s, definition);
    switch (definition.resourceType) {
    case FavoriteResourceType::song: return s.unifiedFavoritesSectionKugouSavedSongs();
    case FavoriteResourceType::playlist:
        return definition.role == FavoriteMembershipRole::owned ? s.unifiedFavoritesListCreatedPlaylists()
                                                               : s.unifiedFavoritesListSavedPlaylists();
    case FavoriteResourceType::album: return s.unifiedFavoritesListFavoriteAlbums();
    case FavoriteResourceType::artist: return s.unifiedFavoritesListFollowedArtists();
    }
    return favoriteSectionTitle(s, definition);
}

bool favoriteTextHasChinese(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Compares single UTF-16 units, so ideographs beyond U+FFFF, which arrive as surrogates
        // from 0xD800 up, do not count. Kana and Hangul lie outside the range too, but a Japanese
        // text with kanji does count as Chinese here.
        if (u >= 0x3400 && u <= 0x9FFF)
            return true;
    }
    return false;
}

QString favoriteUiMessage(const S &s, const QString &message)
{
    const QString text = localizeHardcodedUiText(message);
    // Keeps the language part alone: both "zh_TW" and "zh-Hant" are cut to "zh" before the
    // comparison.
    QString language = s.localeName().section(u'_', 0, 0).section(u'-', 0, 0);
    if (!language.isEmpty())
        language = canonicalLanguageCode(language);
    if (language == u"zh")
        return text;
    if (!favoriteTextHasChinese(text))
        return text;
    // Searches the message as it came in, not the translated text, because a partial translation
    // could have replaced the very words looked for.
    const auto has = [&message](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (message.contains(QString::fromUtf16(word)))
                return true;
        return false;
    };
    // The first group that matches wins, so the order of these tests matters. "歌曲加载失败" holds both
    // 歌曲 and 加载 and gives the play failure, not the load failure; a message with 登录 and 播放 gives
    // the sign-in hint.
    if (has({u"登录", u"授权"}))
        return s.unifiedFavoritesLoginHint();
    if (has({u"未安装", u"不支持", u"不可用"}))
        return s.unifiedFavoritesSourceUnavailable();
    if (has({u"连接"}))
        return s.deviceNotConnectedPleaseConnect();
    if (has({u"播放", u"歌曲"}))
        return s.playFailedRetry();
    if (has({u"加载", u"获取"}))
        return s.unifiedFavoritesLoadRetry();
    return s.operationFailedRetry();
}

void showFavoriteSnackBar(QWidget *context, const QString &message)
{
    // One pointer serves all callers, so a message in one window dismisses the bar shown in
    // another. QPointer turns null when the bar is destroyed, so dismiss() is not called on a
    // deleted widget.
    static QPointer<SnackBar> shown;
    // Returns before the dismissal below: a blank message leaves the bar on show untouched.
    if (!context || message.trimmed().isEmpty())
        return;
    if (shown)
        shown->dismiss();
    shown = SnackBar::show(context, favoriteUiMessage(S::of(context), message));
}

// Local and recent share the library accent. A recently played entry gets its service's colour
// only when the caller passes the result of favoriteEffectiveOrigin instead of the entry's plain
// source.
QColor favoritePlaybackAccentColor(FavoriteSource source, const ThemePalette &palette)
{
    switch (source) {
    case FavoriteSource::netease: return palette.favoriteAccentNetease;
    case FavoriteSource::appleMusic: return palette.favoriteAccentAppleMusic;
    case FavoriteSource::kugou: return palette.favoriteAccentKugou;
    case FavoriteSource::local:
    case FavoriteSource::recent: break;
    }
    return palette.favoriteAccentLibrary;
}

FavoriteSource favoriteEffectiveOrigin(const FavoriteItem &item)
{
    return item.originSource.value_or(item.source);
}

QString normalizeFavoriteArtworkPath(const QString &url)
{
    // Trimming comes first, or a leading space would hide the "//" from the next test. As for the
    // templates, "{w}x{h}bb.{f}" becomes "360x360bb.jpg"; the match is case-sensitive, and other
    // placeholders stay as they are.
    QString out = url.trimmed();
    if (out.startsWith(QLatin1String("//")))
        out.prepend(QLatin1String("https:"));
    out.replace(QLatin1String("{w}"), QLatin1String("360"));
    out.replace(QLatin1String("{h}"), QLatin1String("360"));
    out.replace(QLatin1String("{f}"), QLatin1String("jpg"));
    out.replace(QLatin1String("{size}"), QLatin1String("360"));
    return out;
}

// Judges the text alone and does not look whether the resource exists. A path with a leading "/"
// already fails the prefix test.
std::optional<QString> favoriteBundledAssetPath(const QString &path)
{
    if (!path.startsWith(QLatin1String("assets/")))
        return std::nullopt;
    if (path.contains(u'\\') || path.contains(u':') || path.contains(QLatin1String("//")))
        return std::nullopt;
    // Whole segments are compared, so "assets/../x.png" is refused while "assets/a..b.png" passes.
    for (const QString &part : path.split(u'/'))
        if (part == u".." || part == u".")
            return std::nullopt;
    return path;
}

namespace {

bool isNetEaseHostAddress(const QString &url)
{
    // The scheme is optional, so protocol-relative addresses match before they are normalized.
    // Subdomains are accepted at any depth, and the closing (/|$) refuses a longer host that
    // merely begins with one of these names. A host followed by a port does not match.
    static const QRegularExpression host(QStringLiteral("^(https?:)?//([a-z0-9-]+\\.)*(music\\.126\\.net|126\\.net|163\\.com)(/|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return host.match(url).hasMatch();
}

} // namespace

// The order of the tests decides the result. A NetEase host wins over the entry's origin, so even
// a Kugou singer with such a picture takes the NetEase route. The two Kugou kinds come before the
// address checks because they are returned with an empty address as well; other Kugou entries,
// such as songs, go on to the general rules.
FavoriteArtworkRoad favoriteArtworkRoad(const FavoriteItem &item)
{
    using Kind = FavoriteArtworkRoad::Kind;
    const QString url = item.artworkUrl.trimmed();
    const FavoriteSource origin = favoriteEffectiveOrigin(item);
    const QString normalized = normalizeFavoriteArtworkPath(url);
    if (origin == FavoriteSource::netease || isNetEaseHostAddress(url))
        return {url.isEmpty() ? Kind::placeholder : Kind::neteaseImage, url};
    // A Kugou singer without a picture still gets the service's own default avatar.
    if (origin == FavoriteSource::kugou && item.resourceType == FavoriteResourceType::artist)
        return {Kind::kugouAvatar, normalized};
    if (origin == FavoriteSource::kugou && item.resourceType == FavoriteResourceType::playlist)
        return {Kind::kugouGeneratedCover, normalized};
    if (url.startsWith(QLatin1String("assets/"))) {
        if (const std::optional<QString> asset = favoriteBundledAssetPath(url))
            return {Kind::bundledAsset, *asset};
        // A refused assets path ends here as a placeholder and is not tried as a device or network
        // address.
        return {Kind::placeholder, QString()};
    }
    // The device's cover endpoint for a player path; only http and https addresses as they are.
    const std::optional<QString> address = ArtworkResolver::deviceCoverUrl(normalized);
    if (!address)
        return {Kind::placeholder, QString()};
    return {Kind::network, *address};
}

QString favoriteCollectionSubtitle(const S &s, const FavoriteItem &item)
{
    if (!item.subtitle.trimmed().isEmpty())
        return localizeHardcodedUiText(item.subtitle);
    // Tests whether a count is present, not whether it is above zero, so a known count of 0 still
    // gives a text.
    if (item.count)
        return s.songsCount(*item.count);
    return QString();
}

QList<QList<FavoriteItem>> favoriteSongPages(const QList<FavoriteItem> &items)
{
    QList<QList<FavoriteItem>> pages;
    // Seven items give pages of 3, 3 and 1, as mid() stops at the end of the list; an empty list
    // gives no pages at all.
    for (qsizetype i = 0; i < items.size(); i += 3)
        pages.append(items.mid(i, 3));
    return pages;
}

int favoriteSongPageWidth(int columnWidth)
{
    // A column of 400 gives 264, while 300 is raised from 164 to 250 and 500 is cut from 364 to
    // 286.
    return std::clamp(columnWidth - 136, 250, 286);
}

// For a width of 388 at text scale 1, content is 360 and a tile (360 - 10) / 2 = 175. The row then
// needs 175 + 28.8 + 6 = 209.8 for an artist, and 20.2 more, so 230, for other kinds with their
// second line. Widths of 28 or less give a tile of 0 but still leave room for the text.
FavoriteCollectionGridLayout FavoriteCollectionGridLayout::fromWidth(bool isArtist, double textScale, double availableWidth)
{
    FavoriteCollectionGridLayout out;
    const double content = std::max(0.0, availableWidth - 28);
    out.tileWidth = std::max(0.0, (content - 10) / 2);
    const double titleBlock = 16 * textScale * 1.3 + 8;
    out.rowExtent = out.tileWidth + titleBlock + 6 * textScale;
    if (!isArtist)
        out.rowExtent += 2 + 14 * textScale * 1.3;
    // Tied to the division by 2 in the tile width; the two have to change together.
    out.columns = 2;
    return out;
}

namespace {

// A record that fromJson rejects is cut down to its name and path, so the menus still have a song
// to work on. Both keys must hold strings, because value() throws on another type and that
// exception would leave this function.
MusicModel musicOf(const nlohmann::ordered_json &json)
{
    try {
        return MusicModel::fromJson(json);
    } catch (...) {
        return MusicModel(QString::fromStdString(json.value("name", std::string())), QString::fromStdString(json.value("path", std::string())));
    }
}

std::string u8(const QString &text)
{
    // toStdString() yields UTF-8, the encoding the JSON library expects in its strings.
    return text.toStdString();
}

// A text of spaces counts as missing: "  " followed by " Name " gives "Name". When neither has
// content the result is empty.
QString firstNonBlank(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a && !a->trimmed().isEmpty())
        return a->trimmed();
    if (b && !b->trimmed().isEmpty())
        return b->trimmed();
    return QString();
}

} // namespace

// Checks the resource type first, then tries each kind of reference in turn. The service branches
// build a JSON object and let musicOf read it, so the key names have to agree with what
// MusicModel::fromJson expects.
std::optional<MusicModel> FavoriteSongActionAdapter::toMusic(const FavoriteItem &item)
{
    if (item.resourceType != FavoriteResourceType::song)
        return std::nullopt;
    // Library and recent entries already carry a record and return it unchanged, so isFavorite is
    // not forced to 1 for them as it is for the service entries.
    if (const auto *local = std::get_if<LocalSongFavoriteRef>(&item.ref))
        return local->music;
    if (const auto *recent = std::get_if<RecentSongFavoriteRef>(&item.ref))
        return recent->music;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (const auto *kugou = std::get_if<KugouSongFavoriteRef>(&item.ref)) {
        json["name"] = u8(kugou->title);
        json["title"] = u8(kugou->title);
        json["path"] = u8(kugou->songId);
        json["artist"] = u8(kugou->artist);
        json["album"] = u8(kugou->album);
        json["coverArt"] = u8(kugou->coverUrl);
        // Passed on in milliseconds without conversion, as for Apple tracks below.
        json["duration"] = kugou->durationMs;
        json["isFavorite"] = 1;
        json["sourcePlatform"] = "kugou";
        json["sourceId"] = u8(kugou->songId);
        json["sourceCategory"] = u8(kugou->extraId);
        json["sourceTitle"] = u8(item.title);
        json["sourceSubtitle"] = u8(kugou->artist);
        json["sourceCoverUrl"] = u8(kugou->coverUrl);
        json["platformURL"] = "";
        return musicOf(json);
    }
    // Cards set neither album nor duration, so those keys are left out instead of being filled
    // with blanks. The id comes from the entry, not from the card, and serves as both path and
    // sourceId.
    if (const auto *netease = std::get_if<NetEaseCardFavoriteRef>(&item.ref)) {
        const NetEaseCard &card = netease->card;
        const QString artist = firstNonBlank(card.artist, card.subtitle);
        const QString id = item.sourceId();
        json["name"] = u8(card.title);
        json["title"] = u8(card.title);
        json["path"] = u8(id);
        json["artist"] = u8(artist);
        json["coverArt"] = u8(card.coverUrl);
        json["isFavorite"] = 1;
        json["sourcePlatform"] = "netease";
        json["sourceId"] = u8(id);
        json["sourceCategory"] = u8(card.category.value_or(QString()).trimmed());
        json["sourceTitle"] = u8(item.title);
        json["sourceSubtitle"] = u8(artist);
        json["sourceCoverUrl"] = u8(card.coverUrl);
        json["platformURL"] = "";
        return musicOf(json);
    }
    if (const auto *apple = std::get_if<AppleTrackFavoriteRef>(&item.ref)) {
        const AppleMusicTrack &track = apple->track;
        const QString artist = (track.artistName.trimmed().isEmpty() ? track.subtitle : track.artistName).trimmed();
        json["name"] = u8(track.title);
        json["title"] = u8(track.title);
        // The path prefers the track's address and falls back to its song id, whereas sourceId is
        // always the song id. The two can therefore differ, and neither should be used in place of
        // the other.
        json["path"] = u8(track.targetUrl.trimmed().isEmpty() ? track.resolvedSongId() : track.targetUrl.trimmed());
        json["artist"] = u8(artist);
        json["album"] = u8(track.albumName);
        json["coverArt"] = u8(track.artworkUrl);
        json["duration"] = track.durationMs;
        json["isFavorite"] = 1;
        json["sourcePlatform"] = "apple_music";
        json["sourceId"] = u8(track.resolvedSongId());
        json["sourceCategory"] = "";
        json["sourceTitle"] = u8(item.title);
        json["sourceSubtitle"] = u8(artist);
        json["sourceCoverUrl"] = u8(track.artworkUrl);
        json["platformURL"] = u8(track.targetUrl);
        return musicOf(json);
    }
    // The general Apple item has no artist field in use here, so its subtitle stands in for the
    // artist, without trimming. The path follows the same address-before-id rule as for tracks.
    if (const auto *apple = std::get_if<AppleItemFavoriteRef>(&item.ref)) {
        const AppleMusicItem &entry = apple->item;
        json["name"] = u8(entry.title);
        json["title"] = u8(entry.title);
        json["path"] = u8(entry.url.trimmed().isEmpty() ? entry.resolvedSongId() : entry.url.trimmed());
        json["artist"] = u8(entry.subtitle);
        json["coverArt"] = u8(entry.artworkUrl);
        json["isFavorite"] = 1;
        json["sourcePlatform"] = "apple_music";
        json["sourceId"] = u8(entry.resolvedSongId());
        json["sourceCategory"] = "";
        json["sourceTitle"] = u8(item.title);
        json["sourceSubtitle"] = u8(entry.subtitle);
        json["sourceCoverUrl"] = u8(entry.artworkUrl);
        json["platformURL"] = u8(entry.url);
        return musicOf(json);
    }
    // An entry marked as a song but holding some other kind of reference also ends here, so
    // callers have to handle an empty result.
    return std::nullopt;
}

bool favoriteUsesSongListDesign(const FavoriteSectionDefinition &definition)
{
    const QString &id = definition.id;
    // Chosen by id, not by resource type: recent_songs and apple_recently_added are not in the set
    // and take the counted title. An id renamed here must be renamed in favoriteSectionTitle too.
    return id == u"local_songs" || id == u"netease_liked_songs" || id == u"apple_songs" || id == u"kugou_songs";
}

QString favoriteListPageTitle(const S &s, const FavoriteSectionDefinition &definition, std::optional<qint64> total, bool loaded,
                              bool hasCursor, qint64 loadedCount)
{
    if (favoriteUsesSongListDesign(definition))
        return favoriteSectionTitle(s, definition);
    const QString title = favoriteListTitle(s, definition);
    std::optional<qint64> count = total;
    // With no total and 45 entries loaded, the title shows 45 only when no cursor is left; with a
    // cursor, 45 would be a partial figure, so no count appears. A given total wins over the
    // loaded count, and a total of 0 is still shown.
    if (!count && loaded && !hasCursor)
        count = loadedCount;
    return count ? s.unifiedFavoritesTitleWithCount(title, *count) : title;
}
