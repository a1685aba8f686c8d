#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Whether a song of a list may be sent to the player, and as which song id; AppleMusicItem and
// AppleMusicTrack read it alike.
struct AppleMusicPlayability {
    QString playableSongId;
    bool playabilityKnown = false;
    bool hasPlayParameters = false;
    bool isPlayable = true;

    bool operator==(const AppleMusicPlayability &) const = default;
};

// An entry of every Apple Music list, read out of the web API's resource objects. Reading never
// fails: a missing or malformed value gives the empty text, 0, the listed default or no flag. The
// entry knows the song id to hand to the player and whether a song may be sent; AppleMusicTrack
// (read in the same file, apple_music_item.cpp) knows the same of a song with its duration.
struct AppleMusicItem : AppleMusicPlayability {
    QString id;
    QString type;
    QString title;
    QString subtitle;
    QString artworkUrl;
    QString url;
    QString typeLabel;
    QString releaseDate;
    QString sourceStorefront;

    static AppleMusicItem fromApi(const nlohmann::ordered_json &object);
    // Elements that are no object, or an empty one, are dropped; the rest keep their order.
    static QList<AppleMusicItem> fromApiList(const nlohmann::ordered_json &list);

    // A value left out keeps the old one; id, url, typeLabel and releaseDate are always copied.
    struct Changes {
        std::optional<QString> type = std::nullopt;
        std::optional<QString> title = std::nullopt;
        std::optional<QString> subtitle = std::nullopt;
        std::optional<QString> artworkUrl = std::nullopt;
        std::optional<QString> playableSongId = std::nullopt;
        std::optional<QString> sourceStorefront = std::nullopt;
        std::optional<bool> playabilityKnown = std::nullopt;
        std::optional<bool> hasPlayParameters = std::nullopt;
        std::optional<bool> isPlayable = std::nullopt;
    };
    AppleMusicItem copyWith(const Changes &changes) const;

    // playableSongId trimmed when not empty, else id trimmed.
    QString resolvedSongId() const;

    // "单曲", "专辑", "歌单", "艺人" for the four catalogue kinds (exact match), else empty.
    static QString typeLabelOf(const QString &type);

    // The value rules both records and the sign-in reader share.
    // The value's text form, untrimmed; the empty text for null.
    static QString _safeString(const nlohmann::ordered_json &value);
    // Booleans, non-zero numbers, and "true"/"1"/"yes" or "false"/"0"/"no" (trimmed, any case).
    static std::optional<bool> _safeBool(const nlohmann::ordered_json &value);
    // An object as it is; anything else an empty object.
    static nlohmann::ordered_json _toMap(const nlohmann::ordered_json &value);
    // The member's value, or null when the value is no object or lacks the key.
    static const nlohmann::ordered_json &_member(const nlohmann::ordered_json &object, const char *key);
    // The catalogue id, global id, a song-kind id, then the own id; empty for what is no song.
    static QString _extractPlayableSongId(const nlohmann::ordered_json &playParams, const QString &ownId, const QString &type);
    // The artwork address with its size and format filled in, or empty.
    static QString _resolveArtworkUrl(const nlohmann::ordered_json &attributes, int size);
    // The address with size put in for "{w}" and "{h}" and jpg for "{f}".
    static QString _fillArtworkUrl(const QString &url, int size);

    bool operator==(const AppleMusicItem &) const = default;
};

// The records in their order, each id (trimmed) once: those without an id, and those whose id is
// among seen or came before, are dropped.
template <typename Record>
QList<Record> distinctById(const QList<Record> &records, QSet<QString> seen = {})
{
    QList<Record> kept;
    for (const Record &record : records) {
        const QString id = record.id.trimmed();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        kept.append(record);
    }
    return kept;
}
