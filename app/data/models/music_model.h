#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

// One track of the device library as the device describes it.
// Immutable: built by the reader, a builder or copyWith, and shared cheaply between copies.
// Texts are packed into one UTF-8 buffer so that a library of tens of thousands of songs stays small.
class MusicModel
{
public:
    using Json = nlohmann::ordered_json;

    // Fields in declaration order of the record, by storage kind.
    enum class Text : quint8 {
        musicId, createdAt, updatedAt, album, arranger, artist, composer, coverArt, format, genre, lyricist,
        name, path, producer, title, localPath, singerPhoto, isCue, sourcePlatform, sourceId, sourceCategory,
        sourceTitle, sourceSubtitle, sourceCoverUrl, platformURL, count_
    };
    enum class Int : quint8 {
        id, bitDepth, bitRate, channels, duration, isFavorite, isArtistFollowed, lastModified, addPlay, addalbum,
        releaseYear, sampleRate, size, playlistId, trackId, startOffset, endOffset, playOrder, playPosition,
        addedTime, count_
    };
    static constexpr int kTextCount = int(Text::count_);
    static constexpr int kIntCount = int(Int::count_);

    // Mutable staging area for building a record field by field.
    class Builder
    {
    public:
        Builder(const QString &name, const QString &path);
        explicit Builder(const MusicModel &from);
        Builder &set(Text field, const std::optional<QString> &value);
        Builder &set(Int field, std::optional<qint64> value);
        Builder &setIsCurrentPlaying(std::optional<bool> value);
        std::optional<QString> get(Text field) const { return m_texts[size_t(field)]; }
        std::optional<qint64> get(Int field) const { return m_ints[size_t(field)]; }
        MusicModel build() const;

    private:
        friend class MusicModel;
        std::array<std::optional<QString>, kTextCount> m_texts;
        std::array<std::optional<qint64>, kIntCount> m_ints;
        std::optional<bool> m_isCurrentPlaying;
    };

    // The 20 overrides of copyWith; an override left empty keeps the current value.
    struct Overrides {
        std::optional<QString> album, artist;
        std::optional<qint64> bitDepth, bitRate, channels;
        std::optional<QString> coverArt;
        std::optional<qint64> duration, endOffset;
        std::optional<QString> format, genre, isCue;
        std::optional<qint64> isFavorite;
        std::optional<QString> localPath, name, path;
        std::optional<qint64> sampleRate;
        std::optional<QString> singerPhoto;
        std::optional<qint64> startOffset;
        std::optional<QString> title;
        std::optional<qint64> trackId;
    };

    // Name and path are required; the source texts default to the empty text, everything else to none.
    MusicModel(const QString &name = QString(), const QString &path = QString());

    // Throws RecordReadError where a strict or required conversion fails.
    static MusicModel fromJson(const Json &map);

    // Reads one record from its members as a reader of the reply's text meets them, without a
    // document tree: each key the record reads keeps its last value, as a decoded object keeps
    // it, and finish() reads them by the rules of fromJson. Texts are valid UTF-8 (the JSON
    // reader checks them). One reader serves the records of a page one after another.
    class MemberReader
    {
    public:
        MemberReader();
        ~MemberReader();
        MemberReader(const MemberReader &) = delete;
        MemberReader &operator=(const MemberReader &) = delete;

        // The slot of a key the record reads; -1 for a key it ignores.
        static int slotOf(std::string_view key);
        void begin();
        void setNull(int slot);
        void setFlag(int slot, bool value);
        void setInteger(int slot, qint64 value);
        void setUnsigned(int slot, quint64 value);
        void setReal(int slot, double value);
        void setText(int slot, std::string_view utf8);
        // A list or an object.
        void setValue(int slot, Json value);
        // Throws RecordReadError where fromJson would.
        MusicModel finish();

        // The gathered values, defined with the reader.
        struct State;

    private:
        std::unique_ptr<State> m;
    };
    Json toJson() const;
    MusicModel copyWith(const Overrides &o) const;

    std::optional<QString> text(Text field) const;
    std::optional<qint64> number(Int field) const;

    std::optional<qint64> id() const { return number(Int::id); }
    std::optional<QString> musicId() const { return text(Text::musicId); }
    std::optional<QString> createdAt() const { return text(Text::createdAt); }
    std::optional<QString> updatedAt() const { return text(Text::updatedAt); }
    std::optional<QString> album() const { return text(Text::album); }
    std::optional<QString> arranger() const { return text(Text::arranger); }
    std::optional<QString> artist() const { return text(Text::artist); }
    std::optional<qint64> bitDepth() const { return number(Int::bitDepth); }
    std::optional<qint64> bitRate() const { return number(Int::bitRate); }
    std::optional<qint64> channels() const { return number(Int::channels); }
    std::optional<QString> composer() const { return text(Text::composer); }
    std::optional<QString> coverArt() const { return text(Text::coverArt); }
    std::optional<qint64> duration() const { return number(Int::duration); }
    std::optional<QString> format() const { return text(Text::format); }
    std::optional<QString> genre() const { return text(Text::genre); }
    std::optional<qint64> isFavorite() const { return number(Int::isFavorite); }
    std::optional<qint64> isArtistFollowed() const { return number(Int::isArtistFollowed); }
    std::optional<qint64> lastModified() const { return number(Int::lastModified); }
    std::optional<qint64> addPlay() const { return number(Int::addPlay); }
    std::optional<qint64> addalbum() const { return number(Int::addalbum); }
    std::optional<QString> lyricist() const { return text(Text::lyricist); }
    QString name() const { return text(Text::name).value_or(QString()); }
    QString path() const { return text(Text::path).value_or(QString()); }
    std::optional<QString> producer() const { return text(Text::producer); }
    std::optional<qint64> releaseYear() const { return number(Int::releaseYear); }
    std::optional<qint64> sampleRate() const { return number(Int::sampleRate); }
    std::optional<qint64> size() const { return number(Int::size); }
    std::optional<QString> title() const { return text(Text::title); }
    std::optional<QString> localPath() const { return text(Text::localPath); }
    std::optional<qint64> playlistId() const { return number(Int::playlistId); }
    std::optional<QString> singerPhoto() const { return text(Text::singerPhoto); }
    std::optional<QString> isCue() const { return text(Text::isCue); }
    std::optional<qint64> trackId() const { return number(Int::trackId); }
    std::optional<qint64> startOffset() const { return number(Int::startOffset); }
    std::optional<qint64> endOffset() const { return number(Int::endOffset); }
    std::optional<qint64> playOrder() const { return number(Int::playOrder); }
    std::optional<bool> isCurrentPlaying() const;
    std::optional<qint64> playPosition() const { return number(Int::playPosition); }
    std::optional<qint64> addedTime() const { return number(Int::addedTime); }
    QString sourcePlatform() const { return text(Text::sourcePlatform).value_or(QString()); }
    QString sourceId() const { return text(Text::sourceId).value_or(QString()); }
    QString sourceCategory() const { return text(Text::sourceCategory).value_or(QString()); }
    QString sourceTitle() const { return text(Text::sourceTitle).value_or(QString()); }
    QString sourceSubtitle() const { return text(Text::sourceSubtitle).value_or(QString()); }
    QString sourceCoverUrl() const { return text(Text::sourceCoverUrl).value_or(QString()); }
    QString platformURL() const { return text(Text::platformURL).value_or(QString()); }

    QString displayTitle() const;
    QString displayArtist() const;
    QString displayAlbum() const;
    QString formattedDuration() const;
    QString formattedSize() const;
    QString audioQuality() const;

    bool isCueFile() const;
    bool isIsoFile() const;
    bool isCueOrIsoContainer() const;
    bool hasTrackSegment() const;

    QString playbackIdentity() const;
    bool hasSamePlaybackIdentity(const MusicModel &other) const { return playbackIdentity() == other.playbackIdentity(); }

    // The CUE/ISO track suffix: "#" or "%23", optionally "track" and "=", digits at the very end.
    static const char *const _trackSuffixPattern;

    // Loose conversions of this record's tolerant fields.
    static std::optional<QString> _parseString(const Json *value);
    static QString _parseStringDefault(const Json *value) { return _parseString(value).value_or(QString()); }
    static std::optional<qint64> _parseInt(const Json *value);
    static std::optional<bool> _parseBool(const Json *value);

public:
    struct Data;

private:
    // A counted reference to a record's one block of memory (its header, numbers, text ends and
    // texts side by side), shared by the copies of the record.
    class Ref
    {
    public:
        Ref() = default;
        // Takes over the block's first reference.
        explicit Ref(const Data *d) : m_d(d) {}
        Ref(const Ref &other) noexcept;
        Ref(Ref &&other) noexcept : m_d(other.m_d) { other.m_d = nullptr; }
        Ref &operator=(const Ref &other) noexcept;
        Ref &operator=(Ref &&other) noexcept;
        ~Ref();
        const Data *operator->() const { return m_d; }

    private:
        const Data *m_d = nullptr;
    };

    explicit MusicModel(Ref d) : m_d(std::move(d)) {}
    static const Ref &_sharedEmpty();
    QString _normalizedPath() const;
    QString _normalizedContainerPath() const;
    QString _normalizedFormat() const;
    bool _hasCueFlag() const;

    Ref m_d;
};
