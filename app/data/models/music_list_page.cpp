#include "data/models/music_list_page.h"

#include <string>
#include <vector>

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
    void key(const std::string &k) { m_member = &(*m_stack.back())[k]; }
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
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit ReplyEvents(MusicListPage &result) : m_result(result) {}

    bool null()
    {
        return scalar(Json::value_t::null, [] { return Json(); }, [](MusicModel::MemberReader &r, int slot) { r.setNull(slot); });
    }
    bool boolean(bool v)
    {
        return scalar(Json::value_t::boolean, [v] { return Json(v); }, [v](MusicModel::MemberReader &r, int slot) { r.setFlag(slot, v); });
    }
    bool number_integer(number_integer_t v)
    {
        return scalar(Json::value_t::number_integer, [v] { return Json(v); },
                      [v](MusicModel::MemberReader &r, int slot) { r.setInteger(slot, v); });
    }
    bool number_unsigned(number_unsigned_t v)
    {
        return scalar(Json::value_t::number_unsigned, [v] { return Json(v); },
                      [v](MusicModel::MemberReader &r, int slot) { r.setUnsigned(slot, v); });
    }
    bool number_float(number_float_t v, const string_t &)
    {
        return scalar(Json::value_t::number_float, [v] { return Json(v); }, [v](MusicModel::MemberReader &r, int slot) { r.setReal(slot, v); });
    }
    bool string(string_t &v)
    {
        return scalar(Json::value_t::string, [&v] { return Json(v); },
                      [&v](MusicModel::MemberReader &r, int slot) { r.setText(slot, v); });
    }
    bool binary(binary_t &) { return true; }

    bool start_object(std::size_t) { return start(Json::value_t::object); }
    bool start_array(std::size_t) { return start(Json::value_t::array); }

    bool key(string_t &k)
    {
        if (m_skipping)
            return true;
        if (m_builder.active()) {
            m_builder.key(k);
            return true;
        }
        if (m_where == Where::members) {
            m_member = &m_result.members[k];
            m_memberIsData = k == "data";
            if (m_memberIsData) {
                // A later "data" member replaces an earlier one.
                m_result.songs.clear();
                m_result.songFailure = nullptr;
                m_result.dataLength = 0;
            }
        } else if (m_where == Where::record) {
            m_slot = MusicModel::MemberReader::slotOf(k);
        }
        return true;
    }

    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    enum class Where { top, members, dataList, record, done };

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
    Json m_value;
    bool m_recordValue = false;
};

} // namespace

MusicListPage MusicListPage::read(const char *begin, const char *end)
{
    MusicListPage page;
    ReplyEvents events(page);
    if (!Json::sax_parse(begin, end, &events, Json::input_format_t::json, true))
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
