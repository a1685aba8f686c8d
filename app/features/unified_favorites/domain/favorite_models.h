#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "data/models/music_model.h"
#include "features/unified_favorites/favorite_availability.h"
#include "neteasemusic/data/models/netease_open_api_card.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The favourites hub's own language: every source (the player's library, its recently played
// list, the streaming services) is reached through a gateway that speaks only these values. They
// are immutable; a change always builds a new value.

enum class FavoriteResourceType { song, playlist, album, artist };
enum class FavoriteMembershipRole { owned, liked, saved, recent, recentlyAdded };
enum class FavoriteSectionStatus { initial, loading, data, empty, refreshing, error };
enum class FavoriteFailureKind { unauthenticated, unsupported, network, server };

// The value names, as they appear in stable keys.
QString favoriteValueName(FavoriteSource value);
QString favoriteValueName(FavoriteResourceType value);
QString favoriteValueName(FavoriteMembershipRole value);
QString favoriteValueName(FavoriteAvailabilityStatus value);
QString favoriteValueName(FavoriteSectionStatus value);
QString favoriteValueName(FavoriteFailureKind value);

struct FavoriteSectionDefinition {
    // Unique over every source: the section's key everywhere.
    QString id;
    // Shown only where the screens have no catalogue text for the id.
    QString title;
    FavoriteSource source = FavoriteSource::local;
    FavoriteResourceType resourceType = FavoriteResourceType::song;
    FavoriteMembershipRole role = FavoriteMembershipRole::saved;

    bool operator==(const FavoriteSectionDefinition &) const = default;
};

// What an entry points at, by kind.
struct LocalSongFavoriteRef {
    MusicModel music;
};
struct LocalCollectionFavoriteRef {
    QString id;
    QString lookupName;
    QString artist;
    QString coverUrl;
    qint64 songCount = 0;
    QStringList coverUrls;
};
struct RecentSongFavoriteRef {
    MusicModel music;
    qint64 recordId = 0;
    bool isRemovable = false;
};
struct AppleItemFavoriteRef {
    AppleMusicItem item;
};
struct AppleTrackFavoriteRef {
    AppleMusicTrackItem track;
};
struct NetEaseCardFavoriteRef {
    NetEaseOpenApiCard card;
};
struct KugouSongFavoriteRef {
    QString songId;
    QString title;
    QString artist;
    QString album;
    QString coverUrl;
    QString qualityLabel;
    qint64 durationMs = 0;
    QString extraId;
};
struct KugouCollectionFavoriteRef {
    QString id;
    QString extraId;
    QString singerId;
    QString singerName;
    QString coverUrl;
    QString intro;
    QString publishTime;
    QString qualityLabel;
    qint64 songCount = 0;
    bool isSelfBuilt = false;
};

using FavoriteResourceRef = std::variant<LocalSongFavoriteRef, LocalCollectionFavoriteRef, RecentSongFavoriteRef,
                                         AppleItemFavoriteRef, AppleTrackFavoriteRef, NetEaseCardFavoriteRef,
                                         KugouSongFavoriteRef, KugouCollectionFavoriteRef>;

// The source's own id of what a ref points at.
QString favoriteSourceId(const FavoriteResourceRef &ref);

// Page cursors; a gateway takes only its own kind.
struct FavoriteOffsetCursor {
    // Entries already delivered.
    qint64 offset = 0;
    bool operator==(const FavoriteOffsetCursor &) const = default;
};
struct FavoriteNumberedPageCursor {
    // The next page (the player's library counts from 0, Kugou from 1).
    qint64 page = 0;
    bool operator==(const FavoriteNumberedPageCursor &) const = default;
};
struct FavoriteTokenCursor {
    // Handed back by the player as it was.
    QString token;
    bool operator==(const FavoriteTokenCursor &) const = default;
};
using FavoritePageCursor = std::variant<FavoriteOffsetCursor, FavoriteNumberedPageCursor, FavoriteTokenCursor>;

// The cursor of the wanted kind, or none (a cursor of another kind counts as none).
template <typename Kind>
std::optional<Kind> favoriteCursorAs(const std::optional<FavoritePageCursor> &cursor)
{
    if (cursor)
        if (const Kind *kind = std::get_if<Kind>(&*cursor))
            return *kind;
    return std::nullopt;
}

struct FavoriteItem {
    FavoriteSource source = FavoriteSource::local;
    FavoriteResourceType resourceType = FavoriteResourceType::song;
    FavoriteMembershipRole role = FavoriteMembershipRole::saved;
    QString title;
    QString subtitle;
    QString artworkUrl;
    std::optional<qint64> count;
    bool isPlayable = false;
    FavoriteResourceRef ref;
    // Recently played entries only: where the song really comes from (none when unsupported).
    std::optional<FavoriteSource> originSource;

    // Source, type and the source's id, joined by colons: the entry's identity when pages are
    // merged, plays compared and the preparing entry marked.
    QString stableKey() const;
    QString sourceId() const { return favoriteSourceId(ref); }
};

struct FavoritePage {
    QList<FavoriteItem> items;
    // None: there is no further page.
    std::optional<FavoritePageCursor> nextCursor;
    // The source's total, when it tells one.
    std::optional<qint64> total;
};

// The one error a gateway throws.
class FavoriteGatewayFailure : public std::exception {
public:
    FavoriteGatewayFailure(FavoriteFailureKind kind, QString message);
    FavoriteFailureKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    FavoriteFailureKind m_kind;
    QString m_message;
    std::string m_what;
};

struct FavoriteItemRemovalResult {
    bool success = false;
    QString message;
};

// A section's entries, held as the pages they arrived in. Each page is a shared block that never
// changes once made, with its entries' identity hashes beside it: a copy of a section copies a
// few pointers, and a further page is checked against what is held without rehashing it and added
// without copying a single held entry.
class FavoriteItemList {
    struct Block {
        QList<FavoriteItem> items;
        // qHash of each entry's (source, type, source id), in the order of items.
        std::vector<size_t> hashes;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FavoriteItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const FavoriteItem *;
        using reference = const FavoriteItem &;

        const_iterator() = default;
        reference operator*() const { return m_list->m_blocks[m_block]->items.at(m_index); }
        pointer operator->() const { return &**this; }
        const_iterator &operator++();
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator &other) const
        {
            return m_block == other.m_block && m_index == other.m_index;
        }

    private:
        friend class FavoriteItemList;
        const_iterator(const FavoriteItemList *list, qsizetype block, qsizetype index)
            : m_list(list), m_block(block), m_index(index)
        {
        }
        const FavoriteItemList *m_list = nullptr;
        qsizetype m_block = 0;
        qsizetype m_index = 0;
    };

    FavoriteItemList() = default;
    // Every entry as given, repeats included: a gateway's page is taken as it came.
    FavoriteItemList(QList<FavoriteItem> items);
    FavoriteItemList(std::initializer_list<FavoriteItem> items) : FavoriteItemList(QList<FavoriteItem>(items)) {}

    qsizetype size() const { return m_ends.empty() ? 0 : m_ends.back(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const FavoriteItem &at(qsizetype i) const;
    const FavoriteItem &operator[](qsizetype i) const { return at(i); }
    const FavoriteItem &first() const { return at(0); }
    const FavoriteItem &last() const { return at(size() - 1); }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, qsizetype(m_blocks.size()), 0}; }
    QList<FavoriteItem> toList() const;

    // Adds the page's entries whose identity is neither held nor earlier in the page, in the
    // page's order; returns how many were added.
    qsizetype appendNew(QList<FavoriteItem> page);

private:
    std::vector<std::shared_ptr<const Block>> m_blocks;
    // Where each block ends, counted over the whole list.
    std::vector<qsizetype> m_ends;
};

struct FavoriteSectionState {
    FavoriteSectionStatus status = FavoriteSectionStatus::initial;
    FavoriteItemList items;
    std::optional<FavoritePageCursor> nextCursor;
    std::optional<qint64> total;
    // The message of a failed (re)load.
    QString errorMessage;
    // A next page is being read.
    bool isLoadingMore = false;
    // The message of the last failed read of a next page.
    QString loadMoreErrorMessage;

    struct Changes {
        std::optional<FavoriteSectionStatus> status;
        std::optional<FavoriteItemList> items;
        // Given: replaces the cursor; not given: keeps it.
        std::optional<FavoritePageCursor> nextCursor;
        // Not given keeps the known total: a page without one never erases it.
        std::optional<qint64> total;
        std::optional<QString> errorMessage;
        // Wins over a given cursor.
        bool clearCursor = false;
        // Every copy states both.
        bool isLoadingMore = false;
        QString loadMoreErrorMessage;
    };
    FavoriteSectionState copyWith(Changes changes) const;
};

struct FavoriteSourceState {
    FavoriteAvailability availability;
    bool isLoading = false;
    // By section id, in the order of the source's definitions.
    std::vector<std::pair<QString, FavoriteSectionState>> sections;

    const FavoriteSectionState *section(const QString &id) const;

    struct Changes {
        std::optional<FavoriteAvailability> availability;
        std::optional<bool> isLoading;
        std::optional<std::vector<std::pair<QString, FavoriteSectionState>>> sections;
    };
    FavoriteSourceState copyWith(Changes changes) const;
};

// One source of the hub.
class FavoriteSourceGateway {
public:
    virtual ~FavoriteSourceGateway() = default;
    // Always the same ordered list.
    virtual QList<FavoriteSectionDefinition> sections() const = 0;
    // Never fails: every problem is a status and a message.
    virtual QCoro::Task<FavoriteAvailability> checkAvailability() = 0;
    // At most about `limit` entries from `cursor` (none: the first page). Fails only with a
    // FavoriteGatewayFailure; a section the gateway does not serve fails as unsupported.
    virtual QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                                  std::optional<FavoritePageCursor> cursor = std::nullopt) = 0;
};

// A source whose entries the user may remove (the recently played list).
class FavoriteItemRemovalGateway {
public:
    virtual ~FavoriteItemRemovalGateway() = default;
    virtual QCoro::Task<bool> checkItemRemovalAvailability() = 0;
    virtual QCoro::Task<FavoriteItemRemovalResult> removeItem(FavoriteItem item) = 0;
};
