#pragma once

#include "features/unified_favorites/domain/favorite_item.h"
#include "features/unified_favorites/domain/favorite_section_definition.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class QWidget;
class S;
struct ThemePalette;

// The titles of a source, of a section preview and of a section's full list, in the user's language.
QString favoriteSourceTitle(const S &s, FavoriteSource source);
QString favoriteSectionTitle(const S &s, const FavoriteSectionDefinition &definition);
QString favoriteListTitle(const S &s, const FavoriteSectionDefinition &definition);

// A message from the player or a service as the user reads it: translated where the hard-coded
// tables know it; outside Chinese, a Chinese text they cannot translate becomes the catalogue
// message its words point at (sign in, unavailable, not connected, play failed, load failed).
QString favoriteUiMessage(const S &s, const QString &message);
// Whether a text holds a character of the CJK blocks U+3400 to U+9FFF.
bool favoriteTextHasChinese(const QString &text);

// The favourites' snack bar: a blank text shows nothing; a new text replaces the one shown.
void showFavoriteSnackBar(QWidget *context, const QString &message);

// The colour of a source on the entry that plays and on its marks.
QColor favoritePlaybackAccentColor(FavoriteSource source, const ThemePalette &palette);
// The source the entry really comes from: a recently played entry's origin, else its source.
FavoriteSource favoriteEffectiveOrigin(const FavoriteItem &item);

// An artwork address made whole: a protocol-relative address gets https, the size and format
// templates get 360 and jpg.
QString normalizeFavoriteArtworkPath(const QString &url);

// Which way an entry's artwork is drawn.
struct FavoriteArtworkRoad {
    enum class Kind {
        // The NetEase image pipeline (the address as given, trimmed).
        neteaseImage,
        // A Kugou singer's round avatar.
        kugouAvatar,
        // A cover drawn from a Kugou playlist's title, over its picture when it has one.
        kugouGeneratedCover,
        // A picture bundled with the app (`url` is its resource path).
        bundledAsset,
        // A network or device cover (`url` is the address to fetch).
        network,
        // No picture: the type's placeholder.
        placeholder,
    };
    Kind kind = Kind::placeholder;
    QString url;
    bool operator==(const FavoriteArtworkRoad &) const = default;
};
FavoriteArtworkRoad favoriteArtworkRoad(const FavoriteItem &item);
// The resource path of an "assets/..." picture; none for a path that leaves the bundle (a "..",
// a leading "/", a scheme or a backslash).
std::optional<QString> favoriteBundledAssetPath(const QString &path);

// A collection's second line: its subtitle (translated), else its song count, else empty.
QString favoriteCollectionSubtitle(const S &s, const FavoriteItem &item);

// Song previews come in pages of three, as wide as the column less 136, within 250..286.
QList<QList<FavoriteItem>> favoriteSongPages(const QList<FavoriteItem> &items);
int favoriteSongPageWidth(int columnWidth);

// The full list's two-column grid: the row extent follows the width and the text scale.
struct FavoriteCollectionGridLayout {
    int columns = 2;
    double tileWidth = 0;
    double rowExtent = 0;
    static FavoriteCollectionGridLayout fromWidth(bool isArtist, double textScale, double availableWidth);
};

// The song record that the song menus work on; none for what is not a song of a known kind.
namespace FavoriteSongActionAdapter {
std::optional<MusicModel> toMusic(const FavoriteItem &item);
}

// The full list's title: the song-list sections keep the section title; the others add the count
// when it is known (the total, else the loaded count once no page remains).
bool favoriteUsesSongListDesign(const FavoriteSectionDefinition &definition);
QString favoriteListPageTitle(const S &s, const FavoriteSectionDefinition &definition, std::optional<qint64> total,
                              bool loaded, bool hasCursor, qint64 loadedCount);
