/*
 * Holds a song as one packed, reference-counted block and converts it to and from JSON, together
 * with the replies, playlists and albums around it. The field table kFields drives both
 * directions: readFields walks it over a source of found values and hands the results to an
 * output, and toJson walks it to write them back. A decoded document goes through fromJson and a
 * Builder, while values gathered from text go through MemberReader between begin() and finish();
 * both ways end in packRecord. A built block is not changed again apart from its count, so copies
 * share it and copyWith builds a new one. The rest derives display texts, cue and track facts and
 * a playback identity from the stored fields, and finds the current lyric line by time.
 */
#include "data/models/music_model.h"

#include "data/models/album_item.h"
#include "data/models/lyric_model.h"
#include "data/models/music_response.h"
#include "data/models/playlist_response.h"

#include "core/utils/peer_time.h"
#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using Json = MusicModel::Json;
using Text = MusicModel::Text;
using Int = MusicModel::Int;

// A record in one block: this header, then the numbers that are present (in field order, eight
// bytes each), then where each present text ends (two bytes each, four when the texts pass
// 64 KiB), then the present texts' UTF-8 bytes one after another. A library of a hundred
// thousand songs is held in about a third less memory than with fixed arrays and a text
// buffer of its own.
struct MusicModel::Data {
    // Starts at 1, so the Ref that first takes a new block owns it without counting up. Mutable
    // because a Ref reaches the block through a const pointer.
    mutable std::atomic<int> refs{1};
    // Bit i is set when Text(i) is present. This is what tells an absent text from an empty one,
    // as an empty text still has its bit and an end of its own.
    quint32 textMask = 0;
    quint32 intMask = 0;
    // -1 is none, 0 is false, 1 is true.
    qint8 currentPlaying = -1;
    // True when the ends take four bytes each. textsAt() and end() both depend on it, so it must
    // match the layout packRecord wrote.
    bool wideEnds = false;

    const char *tail() const { return reinterpret_cast<const char *>(this + 1); }
    int intCount() const { return std::popcount(intMask); }
    int textCount() const { return std::popcount(textMask); }
    const char *endsAt() const { return tail() + size_t(intCount()) * sizeof(qint64); }
    const char *textsAt() const { return endsAt() + size_t(textCount()) * (wideEnds ? 4 : 2); }
    // The index counts present texts and is not a Text value. Ends are measured from textsAt(),
    // and a text begins where the one before it ends: "ab", "" and "xyz" give the ends 2, 2 and 5.
    quint32 end(int index) const
    {
        if (wideEnds) {
            quint32 v;
            std::memcpy(&v, endsAt() + size_t(index) * 4, 4);
            return v;
        }
        quint16 v;
        std::memcpy(&v, endsAt() + size_t(index) * 2, 2);
        return v;
    }
};
static_assert(sizeof(MusicModel::Data) % alignof(qint64) == 0, "the numbers follow the header");

namespace {

// StrictTime: a StrictNumber that is a time; one out of range (PeerTime) reads as none.
enum class Kind : quint8 { StrictText, RequiredText, PathText, StrictNumber, StrictTime, LooseText, LooseTextDefault, LooseInt, TrackId, LooseBool };

// One row of the field table. The kind decides how a value is read and also whether it is stored
// as a text, a number or the playing flag.
struct FieldSpec {
    const char *key; // the writer's key, also the first key read
    Kind kind;
    // An index into Text or Int, depending on the kind, so the same number can occur for both.
    // LooseBool does not use it.
    quint8 slot;
    // Places left over are null pointers, which keyTable() skips.
    std::array<const char *, 5> aliases; // further keys read, in order
};

constexpr quint8 T(Text t) { return quint8(t); }
constexpr quint8 I(Int i) { return quint8(i); }

// Every field of the record in declaration order: the writer's key order and the reader's alias lists.
const std::array<FieldSpec, 46> kFields{{
    {"id", Kind::StrictNumber, I(Int::id), {}},
    {"music_id", Kind::StrictText, T(Text::musicId), {}},
    {"created_at", Kind::StrictText, T(Text::createdAt), {}},
    {"updated_at", Kind::StrictText, T(Text::updatedAt), {}},
    {"album", Kind::StrictText, T(Text::album), {}},
    {"arranger", Kind::StrictText, T(Text::arranger), {}},
    {"artist", Kind::StrictText, T(Text::artist), {}},
    {"bit_depth", Kind::StrictNumber, I(Int::bitDepth), {}},
    {"bit_rate", Kind::StrictNumber, I(Int::bitRate), {}},
    {"channels", Kind::StrictNumber, I(Int::channels), {}},
    {"composer", Kind::StrictText, T(Text::composer), {}},
    {"coverArt", Kind::StrictText, T(Text::coverArt), {}},
    {"duration", Kind::StrictTime, I(Int::duration), {}},
    {"format", Kind::StrictText, T(Text::format), {}},
    {"genre", Kind::StrictText, T(Text::genre), {}},
    {"isFavorite", Kind::StrictNumber, I(Int::isFavorite), {}},
    {"is_artist_followed", Kind::StrictNumber, I(Int::isArtistFollowed), {}},
    {"last_modified", Kind::StrictNumber, I(Int::lastModified), {}},
    {"add_play", Kind::StrictNumber, I(Int::addPlay), {}},
    {"addalbum", Kind::StrictNumber, I(Int::addalbum), {}},
    {"lyricist", Kind::StrictText, T(Text::lyricist), {}},
    {"name", Kind::RequiredText, T(Text::name), {}},
    {"path", Kind::PathText, T(Text::path), {"musicPath"}},
    {"producer", Kind::StrictText, T(Text::producer), {}},
    {"release_year", Kind::StrictNumber, I(Int::releaseYear), {}},
    {"sample_rate", Kind::StrictNumber, I(Int::sampleRate), {}},
    {"size", Kind::StrictNumber, I(Int::size), {}},
    {"title", Kind::StrictText, T(Text::title), {}},
    {"localPath", Kind::StrictText, T(Text::localPath), {}},
    {"playlistId", Kind::StrictNumber, I(Int::playlistId), {}},
    {"singerPhoto", Kind::StrictText, T(Text::singerPhoto), {}},
    {"isCue", Kind::LooseText, T(Text::isCue), {"is_cue"}},
    {"trackId", Kind::TrackId, I(Int::trackId), {"trackid", "track_id", "cue_track_id", "cueTrackId"}},
    {"startOffset", Kind::LooseInt, I(Int::startOffset), {"start_offset"}},
    {"endOffset", Kind::LooseInt, I(Int::endOffset), {"end_offset"}},
    {"playOrder", Kind::StrictNumber, I(Int::playOrder), {}},
    {"isCurrentPlaying", Kind::LooseBool, 0, {}},
    {"playPosition", Kind::StrictTime, I(Int::playPosition), {}},
    {"addedTime", Kind::StrictNumber, I(Int::addedTime), {}},
    {"sourcePlatform", Kind::LooseTextDefault, T(Text::sourcePlatform),
     {"source_platform", "metadataKeySource", "metadata_key_source", "packageName"}},
    {"sourceId", Kind::LooseTextDefault, T(Text::sourceId), {"source_id", "songId", "song_id"}},
    {"sourceCategory", Kind::LooseTextDefault, T(Text::sourceCategory), {}},
    {"sourceTitle", Kind::LooseTextDefault, T(Text::sourceTitle), {}},
    {"sourceSubtitle", Kind::LooseTextDefault, T(Text::sourceSubtitle), {}},
    {"sourceCoverUrl", Kind::LooseTextDefault, T(Text::sourceCoverUrl), {"source_cover_url", "coverUrl", "cover_url"}},
    {"platformURL", Kind::LooseTextDefault, T(Text::platformURL), {"platformUrl", "platform_url"}},
}};

// "source" is the sixth key of sourcePlatform; the alias array holds five.
constexpr const char *kSourcePlatformLastKey = "source";

struct KeyRef {
    quint8 field;
    quint8 rank;
    quint8 slot;
};

// Every key the reader knows: its field, its rank in that field's key list (so one pass over an
// object finds the first present key of every field) and a slot of its own, the keys of one
// field side by side in rank order.
struct KeyTable {
    // The views point at the string literals of the field table, which live as long as the
    // program.
    std::unordered_map<std::string_view, KeyRef> index;
    std::array<quint8, kFields.size()> firstSlot{};
    std::array<quint8, kFields.size()> keyCount{};
    std::vector<const char *> keyOfSlot;
};

const KeyTable &keyTable()
{
    // Built on first use, and a function-local static is initialised once even when several
    // threads arrive together.
    static const KeyTable table = [] {
        KeyTable t;
        const auto add = [&t](quint8 field, const char *key) {
            // The rank is the number of slots this field already has. "path" is field 22 and gets
            // slot 22 with rank 0; "musicPath" follows with slot 23 and rank 1.
            const auto rank = quint8(t.keyOfSlot.size() - t.firstSlot[field]);
            t.index.emplace(key, KeyRef{field, rank, quint8(t.keyOfSlot.size())});
            t.keyOfSlot.push_back(key);
            ++t.keyCount[field];
        };
        for (quint8 f = 0; f < kFields.size(); ++f) {
            // Must be set before the field's first add, which works out ranks from it.
            t.firstSlot[f] = quint8(t.keyOfSlot.size());
            add(f, kFields[f].key);
            for (const char *alias : kFields[f].aliases) {
                if (alias)
                    add(f, alias);
            }
            // The kind is checked as well because a number field can have the same slot value as
            // the sourcePlatform text.
            if (kFields[f].slot == quint8(Text::sourcePlatform) && kFields[f].kind == Kind::LooseTextDefault)
                add(f, kSourcePlatformLastKey);
        }
        return t;
    }();
    return table;
}

// The pattern is compiled once and shared by the path fallback for track numbers and by
// _normalizedContainerPath.
const QRegularExpression &trackSuffix()
{
    static const QRegularExpression re(QString::fromLatin1(MusicModel::_trackSuffixPattern),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

// Matches a track number at the very end of a path, with "#" plain or percent-encoded: "#track=3",
// "#track3", "#3" and "%233" all capture "3".
const char *const MusicModel::_trackSuffixPattern = "(?:#|%23)(?:track=?)?(\\d+)$";

// Reads any JSON value as text. A boolean becomes "1" or "0", the form _hasCueFlag understands.
// Null, blank text and the word "null" in any case count as no value.
std::optional<QString> MusicModel::_parseString(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    QString t;
    if (value->is_boolean())
        t = value->get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    else
        t = JsonValueReaders::textForm(*value).trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return t;
}

// Never raises for a value of the wrong type: booleans, nulls, lists and objects give none. A real
// loses its fraction, and a non-empty text is parsed as an integer.
std::optional<qint64> MusicModel::_parseInt(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() || value->is_number_unsigned())
        return JsonValueReaders::_asInt(value);
    if (value->is_number_float())
        return JsonValueReaders::truncateReal(value->get<double>());
    if (value->is_string()) {
        const QString t = JsonValueReaders::textForm(*value);
        if (t.isEmpty())
            return std::nullopt;
        return JsonValueReaders::parseInteger(t);
    }
    return std::nullopt;
}

// An integer is true when it is 1 and false for anything else, so 2 reads as false. Text is
// compared untrimmed, and texts outside these four forms, as well as reals, give none.
std::optional<bool> MusicModel::_parseBool(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer() || value->is_number_unsigned())
        return JsonValueReaders::_asInt(value) == 1;
    if (value->is_string()) {
        const QString t = JsonValueReaders::textForm(*value);
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

// Name and path are present even when empty, and so are the seven source texts, which matches what
// the LooseTextDefault fields get when read from JSON.
MusicModel::Builder::Builder(const QString &name, const QString &path)
{
    m_texts[size_t(Text::name)] = name;
    m_texts[size_t(Text::path)] = path;
    for (Text t : {Text::sourcePlatform, Text::sourceId, Text::sourceCategory, Text::sourceTitle, Text::sourceSubtitle,
                   Text::sourceCoverUrl, Text::platformURL})
        m_texts[size_t(t)] = QString(QLatin1String(""));
}

// Copies through the optional getters, so a field absent in the record stays absent in the builder
// rather than becoming empty or zero.
MusicModel::Builder::Builder(const MusicModel &from)
{
    for (int i = 0; i < kTextCount; ++i)
        m_texts[size_t(i)] = from.text(Text(i));
    for (int i = 0; i < kIntCount; ++i)
        m_ints[size_t(i)] = from.number(Int(i));
    m_isCurrentPlaying = from.isCurrentPlaying();
}

// Passing none clears the field; copyWith therefore tests its values before it calls this.
MusicModel::Builder &MusicModel::Builder::set(Text field, const std::optional<QString> &value)
{
    m_texts[size_t(field)] = value;
    return *this;
}

MusicModel::Builder &MusicModel::Builder::set(Int field, std::optional<qint64> value)
{
    m_ints[size_t(field)] = value;
    return *this;
}

MusicModel::Builder &MusicModel::Builder::setIsCurrentPlaying(std::optional<bool> value)
{
    m_isCurrentPlaying = value;
    return *this;
}

namespace {

// One record's block from its present texts (UTF-8) and numbers.
const MusicModel::Data *packRecord(const std::array<std::string_view, MusicModel::kTextCount> &texts, quint32 textMask,
                                   const std::array<qint64, MusicModel::kIntCount> &ints, quint32 intMask, qint8 currentPlaying)
{
    using Data = MusicModel::Data;
    // Texts without a mask bit are left out here and below, as their views may be left over or
    // unset.
    size_t textBytes = 0;
    for (int i = 0; i < MusicModel::kTextCount; ++i) {
        if (textMask & (1u << i))
            textBytes += texts[size_t(i)].size();
    }
    // Ends are stored in at most 32 bits. The check comes before the allocation, so nothing has to
    // be released when it raises.
    if (textBytes > std::numeric_limits<quint32>::max())
        throw std::length_error("record texts too long");
    // The total decides, since the last end equals it: 65535 bytes still fit two-byte ends, 65536
    // need four.
    const bool wide = textBytes > std::numeric_limits<quint16>::max();
    const size_t numberBytes = size_t(std::popcount(intMask)) * sizeof(qint64);
    const size_t endBytes = size_t(std::popcount(textMask)) * (wide ? 4 : 2);
    // With two numbers and three short texts the part after the header is 16 + 6 bytes plus the
    // text bytes. Ref's destructor must release the block the same way, with a plain operator
    // delete.
    void *block = ::operator new(sizeof(Data) + numberBytes + endBytes + textBytes);
    auto *d = new (block) Data;
    d->textMask = textMask;
    d->intMask = intMask;
    d->currentPlaying = currentPlaying;
    d->wideEnds = wide;
    char *out = reinterpret_cast<char *>(d + 1);
    // Numbers go in ascending field order without gaps; number() finds them again by counting the
    // lower mask bits, so the order must not change.
    for (int i = 0; i < MusicModel::kIntCount; ++i) {
        if (intMask & (1u << i)) {
            std::memcpy(out, &ints[size_t(i)], sizeof(qint64));
            out += sizeof(qint64);
        }
    }
    char *endOut = out;
    // The text bytes start after all the ends, so the two write positions advance side by side
    // without meeting.
    char *textOut = out + endBytes;
    quint32 at = 0;
    for (int i = 0; i < MusicModel::kTextCount; ++i) {
        if (!(textMask & (1u << i)))
            continue;
        const std::string_view t = texts[size_t(i)];
        // An empty view may hold a null pointer, which memcpy must not be given even for a length
        // of zero.
        if (!t.empty())
            std::memcpy(textOut + at, t.data(), t.size());
        // Advanced before it is stored, because the block keeps where a text ends and not where it
        // starts.
        at += quint32(t.size());
        if (wide) {
            std::memcpy(endOut, &at, 4);
            endOut += 4;
        } else {
            const auto narrow = quint16(at);
            std::memcpy(endOut, &narrow, 2);
            endOut += 2;
        }
    }
    return d;
}

} // namespace

// Relaxed order is enough to count up: the Ref being copied already keeps the block alive. An
// empty Ref copies to an empty one.
MusicModel::Ref::Ref(const Ref &other) noexcept : m_d(other.m_d)
{
    if (m_d)
        m_d->refs.fetch_add(1, std::memory_order_relaxed);
}

// The copy takes its count before the old block is let go, so assigning a Ref to itself is
// harmless. The old block is released when the copy goes out of scope.
MusicModel::Ref &MusicModel::Ref::operator=(const Ref &other) noexcept
{
    Ref copy(other);
    std::swap(m_d, copy.m_d);
    return *this;
}

// The old block moves into the other Ref and is released when that one is destroyed or gives it
// up, not at once.
MusicModel::Ref &MusicModel::Ref::operator=(Ref &&other) noexcept
{
    std::swap(m_d, other.m_d);
    return *this;
}

MusicModel::Ref::~Ref()
{
    // The holder that brings the count from 1 to 0 frees the block. The acquire-release order
    // makes what other threads did with the block happen before it is freed.
    if (m_d && m_d->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block came from a raw allocation with placement new, so its destructor is called by
        // hand before the memory is returned.
        m_d->~Data();
        ::operator delete(const_cast<Data *>(m_d));
    }
}

// Leaves the builder as it was, so it can be changed and built again. The byte arrays must outlive
// packRecord, as the views point into them until the bytes are copied.
MusicModel MusicModel::Builder::build() const
{
    std::array<QByteArray, kTextCount> parts;
    std::array<std::string_view, kTextCount> views{};
    quint32 textMask = 0;
    for (int i = 0; i < kTextCount; ++i) {
        // Presence is that of the optional: a null QString inside it is still stored, as an empty
        // text.
        if (m_texts[size_t(i)]) {
            textMask |= 1u << i;
            parts[size_t(i)] = m_texts[size_t(i)]->toUtf8();
            views[size_t(i)] = std::string_view(parts[size_t(i)].constData(), size_t(parts[size_t(i)].size()));
        }
    }
    std::array<qint64, kIntCount> ints{};
    quint32 intMask = 0;
    for (int i = 0; i < kIntCount; ++i) {
        if (m_ints[size_t(i)]) {
            intMask |= 1u << i;
            ints[size_t(i)] = *m_ints[size_t(i)];
        }
    }
    const qint8 playing = m_isCurrentPlaying ? qint8(*m_isCurrentPlaying ? 1 : 0) : qint8(-1);
    return MusicModel(Ref(packRecord(views, textMask, ints, intMask, playing)));
}

// Builds through a Builder and not through the name and path constructor, which would come back
// here while the static is still being initialised. The static Ref holds a count of its own, so
// the block outlives the records sharing it.
const MusicModel::Ref &MusicModel::_sharedEmpty()
{
    // Placeholder records are common (default rows, failure values); they share one block.
    static const Ref shared = Builder(QString(), QString()).build().m_d;
    return shared;
}

MusicModel::MusicModel(const QString &name, const QString &path)
    : m_d(name.isEmpty() && path.isEmpty() ? _sharedEmpty() : Builder(name, path).build().m_d)
{
}

// The field's place among the present texts is the number of mask bits below its own. With mask
// 10110 and field 4, the lower bits 0110 give index 2, so the text runs from end(1) to end(2).
std::optional<QString> MusicModel::text(Text field) const
{
    const int i = int(field);
    const quint32 bit = 1u << i;
    if (!(m_d->textMask & bit))
        return std::nullopt;
    const int index = std::popcount(m_d->textMask & (bit - 1));
    const quint32 start = index == 0 ? 0 : m_d->end(index - 1);
    const quint32 end = m_d->end(index);
    // An empty text comes back as an empty but non-null QString, even when it was built from a
    // null one.
    if (start == end)
        return QString(QLatin1String(""));
    return QString::fromUtf8(m_d->textsAt() + start, qsizetype(end - start));
}

// Uses the same counting of lower bits as text(), here to skip the numbers stored before this one.
std::optional<qint64> MusicModel::number(Int field) const
{
    const int i = int(field);
    const quint32 bit = 1u << i;
    if (!(m_d->intMask & bit))
        return std::nullopt;
    qint64 v;
    std::memcpy(&v, m_d->tail() + size_t(std::popcount(m_d->intMask & (bit - 1))) * sizeof(qint64), sizeof(qint64));
    return v;
}

std::optional<bool> MusicModel::isCurrentPlaying() const
{
    if (m_d->currentPlaying < 0)
        return std::nullopt;
    return m_d->currentPlaying == 1;
}

namespace {

// How a record's fields are read, for values found in a document tree or gathered from the
// reply's text. `Value` is a found value: false when absent; `json()` gives it as JSON for the
// tolerant readers and the failure messages.
template <class Source, class Out>
void readFields(const Source &source, Out &out)
{
    // Table order matters: "path" has to be stored before "trackId" is reached, because the track
    // number may come from the path.
    for (size_t f = 0; f < kFields.size(); ++f) {
        const FieldSpec &spec = kFields[f];
        // Both sources pass over null values, so a field given as null reads like a missing one,
        // and a later alias can still supply it.
        const auto v = source.found(f);
        switch (spec.kind) {
        case Kind::StrictText:
            if (!v)
                out.setText(Text(spec.slot), std::nullopt);
            else if (v.isString())
                out.setUtf8(Text(spec.slot), v.utf8());
            else
                StrictJson::fail(spec.key, "text", v.json());
            break;
        case Kind::RequiredText:
            // A missing name is reported with a JSON null as the value. An empty name is accepted.
            if (!v || !v.isString())
                StrictJson::fail(spec.key, "text", v ? v.json() : Json());
            out.setUtf8(Text(spec.slot), v.utf8());
            break;
        // A "path" that is a number or an empty text does not fail; it passes the turn to
        // "musicPath". With neither usable the path becomes an empty text, not an absent one.
        case Kind::PathText: {
            // The first of "path" and "musicPath" that holds a non-empty text.
            bool set = false;
            // The bound of 2 is the number of keys the path field has in the table; another alias
            // there would need it raised.
            for (int rank = 0; rank < 2 && !set; ++rank) {
                const auto p = source.key(f, rank);
                if (p && p.isString() && !p.utf8().empty()) {
                    out.setUtf8(Text(spec.slot), p.utf8());
                    set = true;
                }
            }
            if (!set)
                out.setText(Text(spec.slot), QString());
            break;
        }
        case Kind::StrictNumber:
            out.setInt(Int(spec.slot), v ? v.strictNumber(spec.key) : std::nullopt);
            break;
        case Kind::StrictTime:
            out.setInt(Int(spec.slot), v ? PeerTime::ms(v.strictNumber(spec.key)) : std::nullopt);
            break;
        case Kind::LooseText:
            out.setText(Text(spec.slot), MusicModel::_parseString(v ? &v.json() : nullptr));
            break;
        // A plain QString is handed over, so these fields end up present whatever the reply holds.
        case Kind::LooseTextDefault:
            out.setText(Text(spec.slot), QString(MusicModel::_parseStringDefault(v ? &v.json() : nullptr)));
            break;
        case Kind::LooseInt:
            out.setInt(Int(spec.slot), MusicModel::_parseInt(v ? &v.json() : nullptr));
            break;
        // The choice hangs on a value being there, not on its being readable: "trackId": true
        // reads as none, and the path's suffix is not tried.
        case Kind::TrackId:
            // Only fall back to the path's suffix when no track key holds a value; the path is
            // read before trackId in table order.
            out.setInt(Int(spec.slot), v ? MusicModel::_parseInt(&v.json()) : out.trackFromPath());
            break;
        case Kind::LooseBool:
            out.setIsCurrentPlaying(MusicModel::_parseBool(v ? &v.json() : nullptr));
            break;
        }
    }
}

// Trimmed first, as a trailing blank would keep the pattern from matching at the end.
// "/a/disc.cue#track=3" gives 3, and a path without a suffix gives none.
std::optional<qint64> trackFromPathSuffix(const QString &path)
{
    const auto m = trackSuffix().match(path.trimmed());
    return m.hasMatch() ? JsonValueReaders::parseInteger(m.captured(1)) : std::nullopt;
}

// A value of a document tree.
class TreeValue
{
public:
    // Borrows the value, so the document must outlive it. The other methods dereference the
    // pointer and may be called only after the bool test.
    explicit TreeValue(const Json *v) : m_v(v) {}
    explicit operator bool() const { return m_v != nullptr; }
    bool isString() const { return m_v->is_string(); }
    // A view into the document's own string; the library raises if the value is not a string, so
    // isString() comes first.
    std::string_view utf8() const { return m_v->get_ref<const std::string &>(); }
    std::optional<qint64> strictNumber(const char *key) const { return StrictJson::numberValue(*m_v, key); }
    const Json &json() const { return *m_v; }

private:
    const Json *m_v;
};

// fromJson fills the values before readFields runs; an entry left null means that the field was
// not found.
struct TreeSource {
    const Json &map;
    std::array<const Json *, kFields.size()> values{};

    TreeValue found(size_t f) const { return TreeValue(values[f]); }
    // Looks the key up in the document again, because the values array keeps just the best key of
    // a field and the path rule needs both.
    TreeValue key(size_t f, int rank) const { return TreeValue(StrictJson::find(map, keyTable().keyOfSlot[keyTable().firstSlot[f] + rank])); }
};

struct BuilderOut {
    MusicModel::Builder b{QString(), QString()};

    void setText(Text t, const std::optional<QString> &v) { b.set(t, v); }
    void setUtf8(Text t, std::string_view v) { b.set(t, QString::fromUtf8(v.data(), qsizetype(v.size()))); }
    void setInt(Int i, std::optional<qint64> v) { b.set(i, v); }
    void setIsCurrentPlaying(std::optional<bool> v) { b.setIsCurrentPlaying(v); }
    // Reads the path already set in the builder, hence the need for table order.
    std::optional<qint64> trackFromPath() const { return trackFromPathSuffix(b.get(Text::path).value_or(QString())); }
};

} // namespace

MusicModel MusicModel::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "track");
    TreeSource source{map};
    std::array<quint8, kFields.size()> foundRank;
    // Higher than any rank, so the first key found for a field is taken.
    foundRank.fill(0xFF);
    const auto &index = keyTable().index;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // A null must not claim the field, or it would hide an alias that holds a value.
        if (it->is_null())
            continue;
        const auto hit = index.find(std::string_view(it.key()));
        if (hit == index.end())
            continue;
        const KeyRef ref = hit->second;
        // The lower rank wins whatever the member order. With "track_id": 7 (rank 2) before
        // "trackid": 3 (rank 1), 7 is taken first and then replaced by 3.
        if (ref.rank < foundRank[ref.field]) {
            foundRank[ref.field] = ref.rank;
            // Points into the document, which stays alive through the call; build() copies what is
            // needed into the record's block.
            source.values[ref.field] = &it.value();
        }
    }
    BuilderOut out;
    readFields(source, out);
    return out.b.build();
}

// The values of one record's known keys, kept as the reply's text gives them.
struct MusicModel::MemberReader::State {
    enum class Tag : quint8 { absent, null, flag, integer, unsignedInteger, real, text, value };
    // One key's value; the tag says which member counts. In a slot not given for the current
    // record even the tag is out of date, so isGiven() is asked first.
    struct Slot {
        Tag tag = Tag::absent;
        bool flag = false;
        qint64 integer = 0;
        quint64 unsignedInteger = 0;
        double real = 0;
        quint32 offset = 0; // text: in `texts`; value: in `values`
        quint32 length = 0;
    };
    std::vector<Slot> slots;
    // The slots given a value since the record began; the others hold what an earlier record left.
    std::array<quint64, 2> given{};
    // The texts of one record, end to end. Slots keep offsets and not views, because appending may
    // move the buffer.
    std::string texts;
    std::vector<Json> values;

    // Slot 66, for example, is bit 2 of the second word.
    bool isGiven(size_t slot) const { return (given[slot / 64] >> (slot % 64)) & 1; }
    // Marks the slot and returns it with its old contents, so the caller has to set the tag and
    // value straight away.
    Slot &give(int slot)
    {
        given[size_t(slot) / 64] |= quint64(1) << (size_t(slot) % 64);
        return slots[size_t(slot)];
    }

    // The view holds until the next setText() or begin().
    std::string_view text(const Slot &s) const { return std::string_view(texts).substr(s.offset, s.length); }
};

namespace {

using ReaderState = MusicModel::MemberReader::State;

// A value gathered from the reply's text; made into JSON only for the tolerant readers and the
// failure messages.
class GatheredValue
{
public:
    // A null slot pointer means absent. As with TreeValue, test for that before calling anything
    // else.
    GatheredValue(const ReaderState *state, const ReaderState::Slot *slot) : m_state(state), m_slot(slot) {}
    explicit operator bool() const { return m_slot != nullptr; }
    bool isString() const { return m_slot->tag == ReaderState::Tag::text; }
    std::string_view utf8() const { return m_state->text(*m_slot); }
    std::optional<qint64> strictNumber(const char *key) const
    {
        switch (m_slot->tag) {
        case ReaderState::Tag::null:
            return std::nullopt;
        case ReaderState::Tag::integer:
            return m_slot->integer;
        case ReaderState::Tag::unsignedInteger:
            // Too large for a signed number: the value is held at the largest qint64, so
            // 18446744073709551615 reads as 9223372036854775807.
            return m_slot->unsignedInteger > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                         : qint64(m_slot->unsignedInteger);
        case ReaderState::Tag::real:
            return JsonValueReaders::truncateReal(m_slot->real);
        default:
            // Flags, texts and whole JSON values are not numbers and raise here, with the value
            // itself in the message.
            StrictJson::fail(key, "a number", json());
        }
    }
    // The reference points into the state or into this object, so it must not outlive either.
    // readFields keeps the value in a local until the field is done.
    const Json &json() const
    {
        if (m_slot->tag == ReaderState::Tag::value)
            return m_state->values[m_slot->offset];
        // Made on first request and then kept, so plain texts and numbers that read well cost no
        // JSON value.
        if (!m_made) {
            switch (m_slot->tag) {
            case ReaderState::Tag::flag: m_made = Json(m_slot->flag); break;
            case ReaderState::Tag::integer: m_made = Json(std::int64_t(m_slot->integer)); break;
            case ReaderState::Tag::unsignedInteger: m_made = Json(std::uint64_t(m_slot->unsignedInteger)); break;
            case ReaderState::Tag::real: m_made = Json(m_slot->real); break;
            case ReaderState::Tag::text: m_made = Json(std::string(utf8())); break;
            default: m_made = Json(); break;
            }
        }
        return *m_made;
    }

private:
    const ReaderState *m_state;
    const ReaderState::Slot *m_slot;
    mutable std::optional<Json> m_made;
};

struct GatheredSource {
    const ReaderState &state;

    // The first key of the field, in rank order, that is present and not null.
    GatheredValue found(size_t f) const
    {
        const KeyTable &table = keyTable();
        for (int rank = 0; rank < table.keyCount[f]; ++rank) {
            const size_t slot = size_t(table.firstSlot[f] + rank);
            // isGiven() must be tested first, as the tag may stem from an earlier record. Nulls
            // are passed over just as MusicModel::fromJson does.
            if (state.isGiven(slot) && state.slots[slot].tag != ReaderState::Tag::null)
                return GatheredValue(&state, &state.slots[slot]);
        }
        return GatheredValue(&state, nullptr);
    }
    // Unlike found(), this returns a null value as present; the path rule copes with it because a
    // null is not a string.
    GatheredValue key(size_t f, int rank) const
    {
        const size_t slot = size_t(keyTable().firstSlot[f] + rank);
        return GatheredValue(&state, state.isGiven(slot) ? &state.slots[slot] : nullptr);
    }
};

// The record's texts as UTF-8 views, packed into one buffer at the end. The gathered texts are
// valid UTF-8 and are copied as they are: the same bytes the tree's texts give after their way
// through QString.
struct PackedOut {
    // Views into the reader's texts or into the converted list; both have to stay untouched until
    // packRecord has copied the bytes.
    std::array<std::string_view, MusicModel::kTextCount> texts{};
    // Texts that took the way through QString; their bytes stay put when the list grows.
    std::vector<QByteArray> converted;
    quint32 textMask = 0;
    std::array<qint64, MusicModel::kIntCount> ints{};
    quint32 intMask = 0;
    qint8 currentPlaying = -1;

    void setText(Text t, const std::optional<QString> &v)
    {
        const auto i = size_t(t);
        if (!v) {
            // Clearing the bit is enough: the old view may remain, since packRecord skips texts
            // without one.
            textMask &= ~(1u << i);
            return;
        }
        // Stored as present and empty, with nothing to convert.
        if (v->isEmpty()) {
            store(t, std::string_view());
            return;
        }
        const QByteArray &utf8 = converted.emplace_back(v->toUtf8());
        store(t, std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    void setUtf8(Text t, std::string_view v)
    {
        // QString drops a leading byte-order mark, so the tree's texts lose it on their way
        // through it: such a text takes the same way.
        if (v.substr(0, 3) == std::string_view("\xEF\xBB\xBF"))
            setText(t, QString::fromUtf8(v.data(), qsizetype(v.size())));
        else
            store(t, v);
    }
    void store(Text t, std::string_view v)
    {
        texts[size_t(t)] = v;
        textMask |= 1u << size_t(t);
    }
    void setInt(Int i, std::optional<qint64> v)
    {
        if (v) {
            ints[size_t(i)] = *v;
            intMask |= 1u << size_t(i);
        } else {
            intMask &= ~(1u << size_t(i));
        }
    }
    // The same three values as in the record's header: -1 for none, 0 and 1.
    void setIsCurrentPlaying(std::optional<bool> v) { currentPlaying = v ? qint8(*v ? 1 : 0) : qint8(-1); }
    std::optional<qint64> trackFromPath() const
    {
        const std::string_view path = texts[size_t(Text::path)];
        // The suffix needs a "#" or "%23"; most paths have neither, and need no conversion.
        if ((textMask & (1u << size_t(Text::path))) == 0
            || (path.find('#') == std::string_view::npos && path.find("%23") == std::string_view::npos))
            return std::nullopt;
        // Reached when the path contains "#" or "%23" anywhere; the pattern still decides whether
        // a track number stands at the end.
        return trackFromPathSuffix(QString::fromUtf8(path.data(), qsizetype(path.size())));
    }
};

} // namespace

MusicModel::MemberReader::MemberReader() : m(std::make_unique<State>())
{
    // One slot for each of the 67 known keys, sized once and reused from record to record.
    m->slots.resize(keyTable().keyOfSlot.size());
    // The given bits cover 128 slots. With more keys than that, give() and isGiven() would reach
    // past the array.
    if (m->slots.size() > m->given.size() * 64)
        throw std::logic_error("record reader: too many keys");
}

MusicModel::MemberReader::~MemberReader() = default;

// Gives -1 for a key the table does not know. The setters use the slot as an index without
// checking it, so such a member must not be passed on to them.
int MusicModel::MemberReader::slotOf(std::string_view key)
{
    const auto &index = keyTable().index;
    const auto hit = index.find(key);
    return hit == index.end() ? -1 : hit->second.slot;
}

// Has to come before each further record, or keys the new one lacks would keep the values of the
// last. The slots themselves are not reset, since clearing the given bits already hides them.
void MusicModel::MemberReader::begin()
{
    m->given = {};
    m->texts.clear();
    m->values.clear();
}

// Giving a slot again replaces its tag, so the last of repeated keys counts, and a null after a
// value hides that value.
void MusicModel::MemberReader::setNull(int slot)
{
    m->give(slot).tag = State::Tag::null;
}

void MusicModel::MemberReader::setFlag(int slot, bool value)
{
    State::Slot &s = m->give(slot);
    s.tag = State::Tag::flag;
    s.flag = value;
}

void MusicModel::MemberReader::setInteger(int slot, qint64 value)
{
    State::Slot &s = m->give(slot);
    s.tag = State::Tag::integer;
    s.integer = value;
}

void MusicModel::MemberReader::setUnsigned(int slot, quint64 value)
{
    State::Slot &s = m->give(slot);
    s.tag = State::Tag::unsignedInteger;
    s.unsignedInteger = value;
}

void MusicModel::MemberReader::setReal(int slot, double value)
{
    State::Slot &s = m->give(slot);
    s.tag = State::Tag::real;
    s.real = value;
}

// Copies the bytes, so the caller's buffer need not last beyond the call. The bytes must be valid
// UTF-8, because they go into the record unconverted.
void MusicModel::MemberReader::setText(int slot, std::string_view utf8)
{
    State::Slot &s = m->give(slot);
    s.tag = State::Tag::text;
    // Taken before the append, while the size is still the place where this text will start.
    s.offset = quint32(m->texts.size());
    s.length = quint32(utf8.size());
    m->texts.append(utf8);
}

// Here the offset is an index into the values list, again taken before the value is added.
void MusicModel::MemberReader::setValue(int slot, Json value)
{
    State::Slot &s = m->give(slot);
    s.tag = State::Tag::value;
    s.offset = quint32(m->values.size());
    m->values.push_back(std::move(value));
}

// Applies the same field rules as fromJson but packs the gathered bytes without a Builder. The
// state stays as it is until begin(), so a record that raises here does not disturb the next.
MusicModel MusicModel::MemberReader::finish()
{
    PackedOut out;
    readFields(GatheredSource{*m}, out);
    return MusicModel(Ref(packRecord(out.texts, out.textMask, out.ints, out.intMask, out.currentPlaying)));
}

// Writes a member for every field, present or not, under its main key; aliases are read but never
// written.
Json MusicModel::toJson() const
{
    Json out = Json::object();
    for (const FieldSpec &spec : kFields) {
        // The kinds differ in how they are read; for writing, all that matters is whether they are
        // stored as text, number or flag.
        switch (spec.kind) {
        case Kind::StrictText:
        case Kind::RequiredText:
        case Kind::PathText:
        case Kind::LooseText:
        case Kind::LooseTextDefault: {
            out[spec.key] = optionalJson(text(Text(spec.slot)));
            break;
        }
        case Kind::StrictNumber:
        case Kind::StrictTime:
        case Kind::LooseInt:
        case Kind::TrackId: {
            out[spec.key] = optionalJson(number(Int(spec.slot)));
            break;
        }
        case Kind::LooseBool: {
            out[spec.key] = optionalJson(isCurrentPlaying());
            break;
        }
        }
    }
    return out;
}

// None in an override means "keep", so this cannot clear a field; an empty text or a zero does
// replace the old value. The result has a block of its own, and holders of the old record see no
// change.
MusicModel MusicModel::copyWith(const Overrides &o) const
{
    Builder b(*this);
    auto text = [&b](Text f, const std::optional<QString> &v) {
        if (v)
            b.set(f, v);
    };
    auto num = [&b](Int f, std::optional<qint64> v) {
        if (v)
            b.set(f, v);
    };
    text(Text::album, o.album);
    text(Text::artist, o.artist);
    num(Int::bitDepth, o.bitDepth);
    num(Int::bitRate, o.bitRate);
    num(Int::channels, o.channels);
    text(Text::coverArt, o.coverArt);
    num(Int::duration, o.duration);
    num(Int::endOffset, o.endOffset);
    text(Text::format, o.format);
    text(Text::genre, o.genre);
    text(Text::isCue, o.isCue);
    num(Int::isFavorite, o.isFavorite);
    text(Text::localPath, o.localPath);
    text(Text::name, o.name);
    text(Text::path, o.path);
    num(Int::sampleRate, o.sampleRate);
    text(Text::singerPhoto, o.singerPhoto);
    num(Int::startOffset, o.startOffset);
    text(Text::title, o.title);
    num(Int::trackId, o.trackId);
    return b.build();
}

// An absent and an empty title both fall back to the name. The title is not trimmed, so one made
// of blanks is shown as it is.
QString MusicModel::displayTitle() const
{
    const QString t = title().value_or(QString());
    return t.isEmpty() ? name() : t;
}

QString MusicModel::displayArtist() const
{
    const QString a = artist().value_or(QString());
    return a.isEmpty() ? QStringLiteral("未知艺术家") : a;
}

QString MusicModel::displayAlbum() const
{
    const QString a = album().value_or(QString());
    return a.isEmpty() ? QStringLiteral("未知专辑") : a;
}

QString MusicModel::formattedDuration() const
{
    const qint64 ms = duration().value_or(0);
    // A record built in code can still hold a time no reader would give.
    if (ms == 0 || !PeerTime::ms(ms))
        return PeerTime::unknownText();
    // Fractions of a second are dropped and minutes do not roll over into hours: 245000 ms gives
    // "04:05" and 3725000 ms gives "62:05".
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Absent and zero sizes both show "--". Units step at powers of 1024, so 1536 gives "1.5KB".
// Rounding comes after the unit is chosen: 1048575 bytes give "1024.0KB".
QString MusicModel::formattedSize() const
{
    const qint64 bytes = size().value_or(0);
    if (bytes == 0)
        return QStringLiteral("--");
    if (bytes < 1024)
        return QString::number(bytes) + QLatin1String("B");
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QLatin1String("KB");
    // Tested before the megabyte case, which takes whatever is left.
    if (bytes >= 1073741824)
        return QString::number(double(bytes) / 1073741824.0, 'f', 1) + QLatin1String("GB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QLatin1String("MB");
}

QString MusicModel::audioQuality() const
{
    // Lower-cased but not trimmed, and compared with the lists as a whole, so "FLAC" is found and
    // " flac" is not.
    const QString f = format().value_or(QString()).toLower();
    if (f.isEmpty())
        return QStringLiteral("--");
    static const QStringList lossless{QStringLiteral("flac"), QStringLiteral("alac"), QStringLiteral("ape"),
                                      QStringLiteral("wav"),  QStringLiteral("aiff"), QStringLiteral("dsd"),
                                      QStringLiteral("dsf"),  QStringLiteral("dff")};
    static const QStringList lossy{QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("m4a"),
                                   QStringLiteral("ogg"), QStringLiteral("wma"), QStringLiteral("opus")};
    if (lossless.contains(f))
        return QStringLiteral("无损音质");
    if (lossy.contains(f))
        return QStringLiteral("有损音质");
    return QStringLiteral("--");
}

// Meant for comparing; the stored path keeps its case and blanks.
QString MusicModel::_normalizedPath() const
{
    return path().trimmed().toLower();
}

// Cuts from the start of the whole match, the "#" included, so that the extension can be tested:
// "/Music/Disc.CUE#track=3" becomes "/music/disc.cue".
QString MusicModel::_normalizedContainerPath() const
{
    QString p = _normalizedPath();
    const auto m = trackSuffix().match(p);
    if (m.hasMatch())
        p.truncate(m.capturedStart(0));
    return p;
}

QString MusicModel::_normalizedFormat() const
{
    return format().value_or(QString()).trimmed().toLower();
}

// A JSON true arrives here as "1" through _parseString. Other texts, such as "2", do not set the
// flag.
bool MusicModel::_hasCueFlag() const
{
    const QString f = isCue().value_or(QString()).trimmed().toLower();
    return f == QLatin1String("1") || f == QLatin1String("true") || f == QLatin1String("yes") || f == QLatin1String("cue");
}

// Either sign is enough: a path ending in ".cue" once its track suffix is cut, or the format
// "cue".
bool MusicModel::isCueFile() const
{
    return _normalizedContainerPath().endsWith(QLatin1String(".cue")) || _normalizedFormat() == QLatin1String("cue");
}

bool MusicModel::isIsoFile() const
{
    const QString f = _normalizedFormat();
    return _normalizedContainerPath().endsWith(QLatin1String(".iso")) || f == QLatin1String("iso")
           || f == QLatin1String("sacd");
}

bool MusicModel::isCueOrIsoContainer() const
{
    return _hasCueFlag() || isCueFile() || isIsoFile();
}

// A track number or start offset of at least 1 is enough for any file. An end offset alone counts
// only for a cue or ISO container, so a plain FLAC file with just an end offset is a whole song.
bool MusicModel::hasTrackSegment() const
{
    if (_hasCueFlag())
        return true;
    if (trackId().value_or(0) >= 1 || startOffset().value_or(0) >= 1)
        return true;
    return isCueOrIsoContainer() && endOffset().value_or(0) > 0;
}

// Takes the first of music id, path and name that is not empty. Tracks of one container can share
// that base, so number and offsets are added: id "42", track 3, start 1000 and no end give
// "42#track=3#start=1000#end=0".
QString MusicModel::playbackIdentity() const
{
    QString base = musicId().value_or(QString());
    if (base.isEmpty())
        base = path();
    if (base.isEmpty())
        base = name();
    if (!hasTrackSegment())
        return base;
    return base + QLatin1String("#track=") + QString::number(trackId().value_or(0)) + QLatin1String("#start=")
           + QString::number(startOffset().value_or(0)) + QLatin1String("#end=")
           + QString::number(endOffset().value_or(0));
}

// The lambda holds the document by reference, which is fine because fromMembers calls it before
// returning.
MusicResponse MusicResponse::fromJson(const Json &map)
{
    return fromMembers(map, [&map] { return requiredRecordList<MusicModel>(map, "data"); });
}

// Lets the caller supply the songs. "data" is checked for being a list but its entries are not
// looked at here, so a list held empty passes while readSongs delivers the records.
MusicResponse MusicResponse::fromMembers(const Json &map, const std::function<QList<MusicModel>()> &readSongs)
{
    MusicResponse r = StrictJson::reply<MusicResponse>(map);
    const Json *data = StrictJson::find(map, "data");
    if (!data || !data->is_array())
        StrictJson::fail("data", "a list", data ? *data : Json());
    // Runs after the reply and list checks and before the remaining members, so with several
    // faulty members this order decides which failure is raised.
    r.data = readSongs();
    r.sn = StrictJson::text(map, "sn");
    r.update = StrictJson::flag(map, "update");
    r.dataVersion = StrictJson::number(map, "dataVersion");
    r.sortType = StrictJson::text(map, "sortType");
    return r;
}

Json MusicResponse::toJson() const
{
    Json out = replyListJson(code, message, data);
    out["sn"] = optionalJson(sn);
    out["update"] = optionalJson(update);
    out["dataVersion"] = optionalJson(dataVersion);
    out["sortType"] = optionalJson(sortType);
    return out;
}

// A reply to use when none could be read, with the code -1 and a text for the user.
MusicResponse MusicResponse::defaultValue()
{
    MusicResponse r;
    r.code = -1;
    r.message = QStringLiteral("操作失败");
    return r;
}

// A missing "data" or one that is not a list gives an empty list, where MusicResponse raises. An
// entry that cannot be read as a song still raises.
QList<MusicModel> CollectListResponse::_dataFromJson(const Json *value)
{
    QList<MusicModel> out;
    if (!value || !value->is_array())
        return out;
    out.reserve(qsizetype(value->size()));
    for (const Json &e : *value)
        out.append(MusicModel::fromJson(e));
    return out;
}

CollectListResponse CollectListResponse::fromJson(const Json &map)
{
    CollectListResponse r = StrictJson::reply<CollectListResponse>(map);
    r.data = _dataFromJson(StrictJson::find(map, "data"));
    // A missing total reads as 0, not as the number of entries.
    r.total = StrictJson::number(map, "total").value_or(0);
    return r;
}

Json CollectListResponse::toJson() const
{
    Json out = replyListJson(code, message, data);
    out["total"] = total;
    return out;
}

// Sets just the message; code, data and total keep what the type starts with.
CollectListResponse CollectListResponse::defaultValue()
{
    CollectListResponse r;
    r.message = QStringLiteral("获取收藏列表失败");
    return r;
}

ScanMusicListResponse ScanMusicListResponse::fromJson(const Json &map)
{
    ScanMusicListResponse r = StrictJson::reply<ScanMusicListResponse>(map);
    // Uses the required list reader, unlike CollectListResponse, which accepts a missing list.
    r.data = requiredRecordList<MusicModel>(map, "data");
    return r;
}

Json ScanMusicListResponse::toJson() const
{
    return replyListJson(code, message, data);
}

ScanMusicListResponse ScanMusicListResponse::defaultValue()
{
    ScanMusicListResponse r;
    r.message = QStringLiteral("获取音乐列表失败");
    return r;
}

PlaylistItem PlaylistItem::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "playlist");
    PlaylistItem p;
    p.playListId = StrictJson::requiredNumber(map, "playListId");
    p.playListName = StrictJson::requiredText(map, "playListName");
    p.songCount = StrictJson::requiredNumber(map, "songCount");
    const Json *urls = StrictJson::find(map, "coverUrls");
    // Absent and null both leave coverUrls unset, while an empty list is kept as present and
    // empty. Any other type raises.
    if (urls && !urls->is_null()) {
        if (!urls->is_array())
            StrictJson::fail("coverUrls", "a list", *urls);
        QStringList list;
        // A null entry is handed on as the number 0, so textValue never gets a null here and its
        // result is dereferenced without a test.
        for (const Json &u : *urls)
            list.append(*StrictJson::textValue(u.is_null() ? Json(0) : u, "coverUrls"));
        p.coverUrls = list;
    }
    return p;
}

Json PlaylistItem::toJson() const
{
    Json out = Json::object();
    out["playListId"] = playListId;
    out["playListName"] = playListName.toStdString();
    out["songCount"] = songCount;
    // An unset list is written as null, which fromJson reads back as unset.
    out["coverUrls"] = coverUrls ? textListJson(*coverUrls) : Json();
    return out;
}

// Reads code and message itself, as the records stand under "playlists" and not under "data".
PlaylistResponse PlaylistResponse::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "reply");
    PlaylistResponse r;
    r.code = StrictJson::number(map, "code");
    r.message = StrictJson::text(map, "message");
    r.playlists = requiredRecordList<PlaylistItem>(map, "playlists");
    return r;
}

Json PlaylistResponse::toJson() const
{
    Json out = Json::object();
    out["code"] = optionalJson(code);
    out["message"] = optionalJson(message);
    out["playlists"] = recordListJson(playlists);
    return out;
}

PlaylistResponse PlaylistResponse::defaultValue()
{
    PlaylistResponse r;
    r.code = -1;
    r.message = QStringLiteral("获取歌单列表失败");
    return r;
}

// Cover, artist and first letter may be missing; the other members go through the required
// readers. The members are read in this order, which decides the failure reported first.
AlbumItem AlbumItem::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "album");
    AlbumItem a;
    a.id = StrictJson::requiredNumber(map, "id");
    a.name = StrictJson::requiredText(map, "name");
    a.path = StrictJson::requiredText(map, "path");
    a.trackCount = StrictJson::requiredNumber(map, "trackCount");
    a.lastModified = StrictJson::requiredNumber(map, "lastModified");
    a.coverArt = StrictJson::text(map, "coverArt");
    a.artist = StrictJson::text(map, "artist");
    a.addalbum = StrictJson::requiredNumber(map, "addalbum");
    a.firstLetter = StrictJson::text(map, "firstLetter");
    return a;
}

Json AlbumItem::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    // toStdString gives UTF-8, the encoding the JSON library expects of its strings.
    out["name"] = name.toStdString();
    out["path"] = path.toStdString();
    out["trackCount"] = trackCount;
    out["lastModified"] = lastModified;
    out["coverArt"] = optionalJson(coverArt);
    out["artist"] = optionalJson(artist);
    out["addalbum"] = addalbum;
    out["firstLetter"] = optionalJson(firstLetter);
    return out;
}

int LyricModel::getCurrentLyricIndex(qint64 positionMs) const
{
    if (lines.isEmpty())
        return -1;
    qsizetype low = 0;
    qsizetype high = lines.size() - 1;
    // Starting at 0 makes a position before the first line give that line; -1 is returned only
    // when there are no lines.
    qsizetype result = 0;
    while (low <= high) {
        const qsizetype mid = low + (high - low) / 2;
        if (positionMs < lines[mid].timeMs) {
            high = mid - 1;
        } else {
            result = mid;
            low = mid + 1;
        }
    }
    return int(result);
}
