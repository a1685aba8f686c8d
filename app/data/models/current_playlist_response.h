/*
 * Holds the play queue in memory: an item with its fields in two arrays, and the page around it.
 * The enum values are the array indexes, so the field table behind fromJson and toJson can address
 * a field by number while callers use the named readers. A page is usually parsed by fromJson,
 * optionally passed through deduplicate, which returns a new page, and its items can be converted
 * with toMusicModel.
 */
#pragma once

#include "data/models/music_model.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>

// One entry of the device's play queue.
// Queue replies come from several firmware generations and from the streaming apps on the device,
// so every field is read from a list of alternative keys and nothing fails.
class CurrentPlaylistItem
{
public:
    using Json = nlohmann::ordered_json;

    // Indexes of the text fields in m_texts. The values are not written to JSON, so the order may
    // change as long as count_ stays last.
    enum class Text : quint8 {
        album, arranger, artist, composer, coverArt, format, genre, isCue, lyricist, musicPath, name, producer,
        sourcePlatform, sourceId, sourceCategory, sourceTitle, sourceSubtitle, sourceCoverUrl, title, platformURL,
        // Not a field: its value equals the number of fields before it and sizes the array.
        count_
    };
    // Indexes of the number fields in m_ints, with the same rule for count_. Flags such as
    // isFavorite are kept here as 0 or 1.
    enum class Int : quint8 {
        addedTime, bitDepth, bitRate, channels, duration, id, isCurrentPlaying, isFavorite, playOrder, playPosition,
        releaseYear, sampleRate, trackId, startOffset, endOffset, count_
    };

    CurrentPlaylistItem() = default;

    static CurrentPlaylistItem fromJson(const Json &map);
    Json toJson() const;

    // The index is not checked, and count_ would lie one past the end.
    QString text(Text f) const { return m_texts[size_t(f)]; }
    qint64 number(Int f) const { return m_ints[size_t(f)]; }
    // The type of the enum selects the array, and the returned reference allows calls to be
    // chained.
    CurrentPlaylistItem &set(Text f, const QString &v)
    {
        m_texts[size_t(f)] = v;
        return *this;
    }
    CurrentPlaylistItem &set(Int f, qint64 v)
    {
        m_ints[size_t(f)] = v;
        return *this;
    }

    // The named readers give an empty text or 0 for a field that was not set, so a missing number
    // cannot be told from a real 0.
    qint64 addedTime() const { return number(Int::addedTime); }
    QString album() const { return text(Text::album); }
    QString arranger() const { return text(Text::arranger); }
    QString artist() const { return text(Text::artist); }
    qint64 bitDepth() const { return number(Int::bitDepth); }
    qint64 bitRate() const { return number(Int::bitRate); }
    qint64 channels() const { return number(Int::channels); }
    QString composer() const { return text(Text::composer); }
    QString coverArt() const { return text(Text::coverArt); }
    qint64 duration() const { return number(Int::duration); }
    QString format() const { return text(Text::format); }
    QString genre() const { return text(Text::genre); }
    qint64 id() const { return number(Int::id); }
    qint64 isCurrentPlaying() const { return number(Int::isCurrentPlaying); }
    qint64 isFavorite() const { return number(Int::isFavorite); }
    // A text and not a flag: fromJson stores "1" for an entry with a track number when the reply
    // has no mark of its own.
    QString isCue() const { return text(Text::isCue); }
    QString lyricist() const { return text(Text::lyricist); }
    QString musicPath() const { return text(Text::musicPath); }
    QString name() const { return text(Text::name); }
    qint64 playOrder() const { return number(Int::playOrder); }
    qint64 playPosition() const { return number(Int::playPosition); }
    QString producer() const { return text(Text::producer); }
    qint64 releaseYear() const { return number(Int::releaseYear); }
    qint64 sampleRate() const { return number(Int::sampleRate); }
    QString sourcePlatform() const { return text(Text::sourcePlatform); }
    QString sourceId() const { return text(Text::sourceId); }
    QString sourceCategory() const { return text(Text::sourceCategory); }
    QString sourceTitle() const { return text(Text::sourceTitle); }
    QString sourceSubtitle() const { return text(Text::sourceSubtitle); }
    QString sourceCoverUrl() const { return text(Text::sourceCoverUrl); }
    QString title() const { return text(Text::title); }
    qint64 trackId() const { return number(Int::trackId); }
    qint64 startOffset() const { return number(Int::startOffset); }
    qint64 endOffset() const { return number(Int::endOffset); }
    QString platformURL() const { return text(Text::platformURL); }

    // The title, or the name when the title is empty.
    QString displayTitle() const;
    QString displayArtist() const;
    MusicModel toMusicModel() const;

    // Key readers of the queue records; none fails.
    static std::optional<QString> _readNullableString(const Json &map, const QStringList &keys);
    static QString _readString(const Json &map, const QStringList &keys, const QString &fallback = QString());
    // Empty when no key yields a number, which lets callers tell absence from 0.
    static std::optional<qint64> _readInt(const Json &map, const QStringList &keys);
    static std::optional<qint64> _extractTrackIdFromPath(const QString &path);

private:
    std::array<QString, size_t(Text::count_)> m_texts;
    // The braces set the numbers to 0; without them a default-constructed item would hold
    // indeterminate values. The texts start empty by themselves.
    std::array<qint64, size_t(Int::count_)> m_ints{};
};

// One page of the device's play queue with its paging fields and the playing entry.
struct CurrentPlaylistResponse {
    using Json = nlohmann::ordered_json;

    qint64 code = 0;
    QList<CurrentPlaylistItem> data;
    std::optional<QString> message;
    // Taken from the reply, or else the number of entries parsed from it.
    qint64 total = 0;
    std::optional<qint64> currentIndex;
    std::optional<qint64> currentPage;
    // A separate copy of the playing entry, parsed from its own key; it need not occur in data.
    std::optional<CurrentPlaylistItem> currentItem;

    static CurrentPlaylistResponse fromJson(const Json &map);
    Json toJson() const;
    static CurrentPlaylistResponse defaultValue();

    // Drops repeated entries of one page; the tracks of a CUE/ISO container replace an entry for the container itself.
    CurrentPlaylistResponse deduplicate() const;

    static QString _stripCueSuffix(const QString &path);
    static QList<CurrentPlaylistItem> _parseCurrentPlaylistItems(const Json &value);
    static std::optional<CurrentPlaylistItem> _parseCurrentPlaylistItem(const Json &value);
};
