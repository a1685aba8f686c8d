#include "data/models/music_list_page.h"

#include "core/utils/json_utils.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Json = MusicListPage::Json;

namespace {

// Builds a list or an object from the reader's events, as the JSON decoder builds its tree: a
// key met again keeps its place and takes the later value.
class TreeBuilder
{
public:
    bool active() const { return !m_stack.empty(); }
    void begin(Json &target, Json::value_t type)
    {
        target = Json(type);
        m_stack.push_back(&target);
    }
    void value(Json &&v) { place(std::move(v)); }
    void open(Json::value_t type) { m_stack.push_back(place(Json(type))); }
    void key(std::string_view k) { m_member = &(*m_stack.back())[std::string(k)]; }
    // True when the outermost container is closed.
    bool close()
    {
        m_stack.pop_back();
        return m_stack.empty();
    }

private:
    Json *place(Json &&v)
    {
        Json *parent = m_stack.back();
        if (parent->is_array()) {
            parent->push_back(std::move(v));
            return &parent->back();
        }
        *m_member = std::move(v);
        return m_member;
    }

    std::vector<Json *> m_stack;
    Json *m_member = nullptr;
};

// The reader's events: the reply object's members, its "data" list, one record of the list.
class ReplyEvents
{
public:
    explicit ReplyEvents(MusicListPage &result) : m_result(result) {}

    void null()
    {
        scalar(Json::value_t::null, [] { return Json(); }, [](MusicModel::MemberReader &r, int slot) { r.setNull(slot); });
    }
    void boolean(bool v)
    {
        scalar(Json::value_t::boolean, [v] { return Json(v); }, [v](MusicModel::MemberReader &r, int slot) { r.setFlag(slot, v); });
    }
    void number_integer(qint64 v)
    {
        scalar(Json::value_t::number_integer, [v] { return Json(std::int64_t(v)); },
                      [v](MusicModel::MemberReader &r, int slot) { r.setInteger(slot, v); });
    }
    void number_unsigned(quint64 v)
    {
        scalar(Json::value_t::number_unsigned, [v] { return Json(std::uint64_t(v)); },
                      [v](MusicModel::MemberReader &r, int slot) { r.setUnsigned(slot, v); });
    }
    void number_float(double v)
    {
        scalar(Json::value_t::number_float, [v] { return Json(v); }, [v](MusicModel::MemberReader &r, int slot) { r.setReal(slot, v); });
    }
    void string(std::string_view v)
    {
        scalar(Json::value_t::string, [v] { return Json(std::string(v)); },
               [v](MusicModel::MemberReader &r, int slot) { r.setText(slot, v); });
    }

    void start_object() { start(Json::value_t::object); }
    void start_array() { start(Json::value_t::array); }

    void key(std::string_view k)
    {
        if (m_skipping)
            return;
        if (m_builder.active()) {
            m_builder.key(k);
            return;
        }
        if (m_where == Where::members) {
            m_member = &m_result.members[std::string(k)];
            m_memberIsData = k == "data";
            if (m_memberIsData) {
                // A later "data" member replaces an earlier one.
                m_result.songs.clear();
                m_result.songFailure = nullptr;
                m_result.dataLength = 0;
            }
        } else if (m_where == Where::record) {
            m_slot = slotFor(k);
        }
    }

    void end_object() { end(); }
    void end_array() { end(); }

private:
    enum class Where { top, members, dataList, record, done };

    // The records of a page mostly repeat their keys in one order: the key at each place of the
    // record before is tried first, and the table only asked on a change.
    int slotFor(std::string_view key)
    {
        constexpr size_t kPlacesKept = 64;
        const size_t place = m_keyPlace++;
        if (place < m_placeKeys.size() && m_placeKeys[place].first == key)
            return m_placeKeys[place].second;
        const int slot = MusicModel::MemberReader::slotOf(key);
        if (place < m_placeKeys.size())
            m_placeKeys[place] = {std::string(key), slot};
        else if (place < kPlacesKept)
            m_placeKeys.emplace_back(std::string(key), slot);
        return slot;
    }

    template <class MakeJson, class SetMember>
    bool scalar(Json::value_t type, MakeJson makeJson, SetMember setMember)
    {
        if (m_skipping)
            return true;
        if (m_builder.active()) {
            m_builder.value(makeJson());
            return true;
        }
        switch (m_where) {
        case Where::top:
            notAnObject(type);
            break;
        case Where::members:
            *m_member = makeJson();
            break;
        case Where::dataList:
            entryNotAnObject(type);
            break;
        case Where::record:
            if (m_slot >= 0)
                setMember(m_records, m_slot);
            break;
        case Where::done:
            break;
        }
        return true;
    }

    bool start(Json::value_t type)
    {
        if (m_skipping) {
            ++m_skipping;
            return true;
        }
        if (m_builder.active()) {
            m_builder.open(type);
            return true;
        }
        switch (m_where) {
        case Where::top:
            if (type == Json::value_t::object) {
                m_result.members = Json::object();
                m_where = Where::members;
            } else {
                notAnObject(type);
                m_skipping = 1;
            }
            break;
        case Where::members:
            if (m_memberIsData && type == Json::value_t::array) {
                *m_member = Json::array();
                m_where = Where::dataList;
            } else {
                m_builder.begin(*m_member, type);
                m_recordValue = false;
            }
            break;
        case Where::dataList:
            if (type != Json::value_t::object) {
                entryNotAnObject(type);
                m_skipping = 1;
            } else if (m_result.songFailure) {
                // The list already fails as a whole: the rest is only checked as JSON.
                ++m_result.dataLength;
                m_skipping = 1;
            } else {
                ++m_result.dataLength;
                m_records.begin();
                m_slot = -1;
                m_keyPlace = 0;
                m_where = Where::record;
            }
            break;
        case Where::record:
            if (m_slot < 0) {
                m_skipping = 1;
            } else {
                m_builder.begin(m_value, type);
                m_recordValue = true;
            }
            break;
        case Where::done:
            m_skipping = 1;
            break;
        }
        return true;
    }

    bool end()
    {
        if (m_skipping) {
            --m_skipping;
            return true;
        }
        if (m_builder.active()) {
            if (m_builder.close() && m_recordValue)
                m_records.setValue(m_slot, std::move(m_value));
            return true;
        }
        switch (m_where) {
        case Where::members:
            m_result.outcome = MusicListPage::Outcome::read;
            m_where = Where::done;
            break;
        case Where::dataList:
            m_where = Where::members;
            break;
        case Where::record:
            try {
                m_result.songs.append(m_records.finish());
            } catch (...) {
                m_result.songFailure = std::current_exception();
            }
            m_where = Where::dataList;
            break;
        case Where::top:
        case Where::done:
            break;
        }
        return true;
    }

    void notAnObject(Json::value_t type)
    {
        m_result.outcome = MusicListPage::Outcome::notAnObject;
        m_result.valueType = type;
        m_where = Where::done;
    }

    // An entry that is not an object fails as the record reader fails it.
    void entryNotAnObject(Json::value_t type)
    {
        ++m_result.dataLength;
        if (m_result.songFailure)
            return;
        try {
            MusicModel::fromJson(Json(type));
        } catch (...) {
            m_result.songFailure = std::current_exception();
        }
    }

    MusicListPage &m_result;
    Where m_where = Where::top;
    int m_skipping = 0;
    TreeBuilder m_builder;
    Json *m_member = nullptr;
    bool m_memberIsData = false;
    MusicModel::MemberReader m_records;
    int m_slot = -1;
    std::vector<std::pair<std::string, int>> m_placeKeys;
    size_t m_keyPlace = 0;
    Json m_value;
    bool m_recordValue = false;
};

// A strict reader of JSON text that hands its values to the events as it meets them. It accepts
// exactly what the JSON decoder accepts: a leading byte-order mark, blanks (space, tab, line
// feed, carriage return) between tokens, texts of well-formed UTF-8 with no raw control
// characters and only the standard escapes (a high surrogate escape followed by a low one),
// numbers of the JSON grammar (an integer beyond 64 bits, and any fraction or exponent, read as
// a real, which must be finite), one value and nothing but blanks after it up to the end or a
// NUL byte, nested no deeper than kJsonNestingLimit. Nesting is kept on a stack of its own, so
// depth costs no recursion.
class TextReader
{
public:
    TextReader(const char *begin, const char *end, ReplyEvents &events) : m_p(begin), m_end(end), m_events(events) {}

    bool read()
    {
        if (m_p < m_end && uchar(*m_p) == 0xEF) {
            if (m_end - m_p < 3 || uchar(m_p[1]) != 0xBB || uchar(m_p[2]) != 0xBF)
                return false;
            m_p += 3;
        }
        skipBlanks();
        if (!value())
            return false;
        while (!m_open.empty()) {
            skipBlanks();
            if (m_p == m_end)
                return false;
            const bool inObject = m_open.back() == '{';
            if (*m_p == ',') {
                ++m_p;
                skipBlanks();
                if ((inObject && !member()) || !value())
                    return false;
            } else if (*m_p == (inObject ? '}' : ']')) {
                ++m_p;
                m_open.pop_back();
                if (inObject)
                    m_events.end_object();
                else
                    m_events.end_array();
            } else {
                return false;
            }
        }
        // The decoder takes a NUL byte for the end of the text.
        skipBlanks();
        return m_p == m_end || *m_p == '\0';
    }

private:
    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // One value; a list or an object with members is opened, and its first member's value read.
    bool value()
    {
        while (true) {
            if (m_p == m_end)
                return false;
            switch (*m_p) {
            case '{':
            case '[': {
                const char open = *m_p;
                const bool inObject = open == '{';
                if (!canOpen())
                    return false;
                ++m_p;
                inObject ? m_events.start_object() : m_events.start_array();
                skipBlanks();
                if (m_p < m_end && *m_p == (inObject ? '}' : ']')) {
                    ++m_p;
                    inObject ? m_events.end_object() : m_events.end_array();
                    return true;
                }
                if (inObject && !member())
                    return false;
                m_open.push_back(open);
                continue;
            }
            case '"': {
                std::string_view text;
                if (!string(text))
                    return false;
                m_events.string(text);
                return true;
            }
            case 't':
                return literal("true") && (m_events.boolean(true), true);
            case 'f':
                return literal("false") && (m_events.boolean(false), true);
            case 'n':
                return literal("null") && (m_events.null(), true);
            default:
                return number();
            }
        }
    }

    // Every list and object around the value about to open is on the stack, an empty one never
    // stays there: one more fits while the stack is below the limit.
    bool canOpen() const { return m_open.size() < size_t(kJsonNestingLimit); }

    // A member's key and its colon, the blanks after them skipped.
    bool member()
    {
        std::string_view key;
        if (m_p == m_end || *m_p != '"' || !string(key))
            return false;
        m_events.key(key);
        skipBlanks();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        skipBlanks();
        return true;
    }

    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // From the opening quote to past the closing one. A text with no escapes is a view of the
    // reply's own bytes; one with escapes is decoded into the reader's buffer.
    bool string(std::string_view &out)
    {
        const char *start = ++m_p;
        bool escaped = false;
        while (true) {
            skipPlainText();
            if (m_p == m_end)
                return false;
            const uchar c = uchar(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                if (!escaped) {
                    m_buffer.assign(start, m_p);
                    escaped = true;
                } else {
                    m_buffer.append(start, m_p);
                }
                if (!escape())
                    return false;
                start = m_p;
                continue;
            }
            if (c < 0x20)
                return false;
            if (c < 0x80) {
                ++m_p;
                continue;
            }
            if (!utf8Sequence())
                return false;
        }
        if (escaped) {
            m_buffer.append(start, m_p);
            out = m_buffer;
        } else {
            out = std::string_view(start, size_t(m_p - start));
        }
        ++m_p;
        return true;
    }

    // Past the run of plain ASCII text ahead, 16 bytes at a time: up to the first quote,
    // backslash, control character or byte of a multi-byte sequence, which the caller reads.
    void skipPlainText()
    {
#if defined(__SSE2__)
        while (m_end - m_p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p));
            // A signed comparison: the bytes from 0x80 on count as below 0x20 too.
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                                 _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
            const unsigned mask = unsigned(_mm_movemask_epi8(special));
            if (mask) {
                m_p += std::countr_zero(mask);
                return;
            }
            m_p += 16;
        }
#endif
    }

    // One multi-byte UTF-8 sequence, well formed: no overlong forms, no surrogates, nothing past U+10FFFF.
    bool utf8Sequence()
    {
        const uchar lead = uchar(*m_p);
        int more = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (m_end - m_p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const uchar c = uchar(m_p[i]);
            if (c < low || c > high)
                return false;
            low = 0x80;
            high = 0xBF;
        }
        m_p += more + 1;
        return true;
    }

    // Four hex digits after "\u"; -1 when they are not there.
    int codeUnit()
    {
        if (m_end - m_p < 4)
            return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return -1;
        }
        return v;
    }

    // One escape, from its backslash, appended to the buffer.
    bool escape()
    {
        ++m_p;
        if (m_p == m_end)
            return false;
        const char c = *m_p++;
        switch (c) {
        case '"': m_buffer += '"'; return true;
        case '\\': m_buffer += '\\'; return true;
        case '/': m_buffer += '/'; return true;
        case 'b': m_buffer += '\b'; return true;
        case 'f': m_buffer += '\f'; return true;
        case 'n': m_buffer += '\n'; return true;
        case 'r': m_buffer += '\r'; return true;
        case 't': m_buffer += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        int code = codeUnit();
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            const int second = codeUnit();
            if (second < 0xDC00 || second > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
        }
        if (code < 0x80) {
            m_buffer += char(code);
        } else if (code < 0x800) {
            m_buffer += char(0xC0 | (code >> 6));
            m_buffer += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            m_buffer += char(0xE0 | (code >> 12));
            m_buffer += char(0x80 | ((code >> 6) & 0x3F));
            m_buffer += char(0x80 | (code & 0x3F));
        } else {
            m_buffer += char(0xF0 | (code >> 18));
            m_buffer += char(0x80 | ((code >> 12) & 0x3F));
            m_buffer += char(0x80 | ((code >> 6) & 0x3F));
            m_buffer += char(0x80 | (code & 0x3F));
        }
        return true;
    }

    bool digit() const { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; }

    // A number of the JSON grammar: an integer as signed (with a minus) or unsigned when it fits
    // in 64 bits, otherwise a real, which must be finite.
    bool number()
    {
        const char *start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (!digit())
            return false;
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (digit())
                ++m_p;
        }
        bool integer = true;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digit())
                return false;
            while (digit())
                ++m_p;
            integer = false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digit())
                return false;
            while (digit())
                ++m_p;
            integer = false;
        }
        if (integer) {
            if (negative) {
                qint64 v = 0;
                if (std::from_chars(start, m_p, v).ec == std::errc()) {
                    m_events.number_integer(v);
                    return true;
                }
            } else {
                quint64 v = 0;
                if (std::from_chars(start, m_p, v).ec == std::errc()) {
                    m_events.number_unsigned(v);
                    return true;
                }
            }
        }
        // The real as the C library reads it, whatever the process's locale.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string digits(start, m_p);
        const double v = strtod_l(digits.c_str(), nullptr, cLocale);
        if (!std::isfinite(v))
            return false;
        m_events.number_float(v);
        return true;
    }

    const char *m_p;
    const char *const m_end;
    ReplyEvents &m_events;
    std::vector<char> m_open;
    std::string m_buffer;
};

} // namespace

MusicListPage MusicListPage::read(const char *begin, const char *end)
{
    MusicListPage page;
    ReplyEvents events(page);
    if (!TextReader(begin, end, events).read())
        return MusicListPage();
    return page;
}

MusicResponse MusicListPage::response() const
{
    return MusicResponse::fromMembers(members, [this] {
        if (songFailure)
            std::rethrow_exception(songFailure);
        return songs;
    });
}
