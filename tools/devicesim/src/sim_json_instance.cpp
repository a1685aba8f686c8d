/*
 * Parses JSON text into ordered documents while limiting how deep lists and objects may nest. The
 * three public functions end in parseBounded(), which runs the library's SAX parser over a
 * BoundedDocument. That class forwards the events to the library's own tree builder and counts the
 * open containers on the way.
 */
#include "sim_json_instance.h"

#include <string>

// Matches the extern template declaration in the header. Files that include it rely on this one
// instantiation when they link.
template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

// The document tree built as the template builds it, with the nesting counted: a list or an object
// opened deeper than kJsonNestingLimit ends the parse as malformed text does.
class BoundedDocument
{
public:
    BoundedDocument(Json &root, bool allowExceptions) : m_tree(root, allowExceptions) {}

    bool null() { return m_tree.null(); }
    bool boolean(bool v) { return m_tree.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_tree.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_tree.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &text) { return m_tree.number_float(v, text); }
    bool string(Json::string_t &v) { return m_tree.string(v); }
    bool binary(Json::binary_t &v) { return m_tree.binary(v); }
    bool key(Json::string_t &v) { return m_tree.key(v); }
    // open() runs first, so a container beyond the limit never reaches the tree. The false it
    // returns stops the parser.
    bool start_object(std::size_t length) { return open() && m_tree.start_object(length); }
    bool start_array(std::size_t length) { return open() && m_tree.start_array(length); }
    bool end_object()
    {
        // Only containers still open count, so siblings add nothing: "[[],[]]" reaches depth 2.
        --m_depth;
        return m_tree.end_object();
    }
    bool end_array()
    {
        --m_depth;
        return m_tree.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &error)
    {
        return m_tree.parse_error(position, token, error);
    }
    bool failed() const { return m_tree.is_errored(); }

private:
    bool open()
    {
        // The 128th nested level still passes; the 129th is refused.
        if (++m_depth <= kJsonNestingLimit)
            return true;
        static const std::string message = "nesting deeper than " + std::to_string(kJsonNestingLimit) + " levels";
        // The tree builder throws this error when exceptions are allowed; otherwise it marks
        // itself as failed and returns false.
        return m_tree.parse_error(0, std::string(), Json::parse_error::create(101, 0, message, nullptr));
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_tree;
    int m_depth = 0;
};

Json parseBounded(std::string_view text, bool allowExceptions)
{
    Json result;
    BoundedDocument document(result, allowExceptions);
    // A failed parse can leave a half-built tree in result, so it is replaced as a whole.
    if (!Json::sax_parse(text, &document) || document.failed())
        result = Json(Json::value_t::discarded);
    return result;
}

} // namespace

nlohmann::ordered_json parseJsonText(std::string_view text)
{
    return parseBounded(text, true);
}

nlohmann::ordered_json parseJsonOrDiscarded(std::string_view text)
{
    return parseBounded(text, false);
}

nlohmann::ordered_json parseJsonOrDiscarded(const QByteArray &text)
{
    // The length is passed explicitly, so a zero byte does not cut the text short. Empty text
    // gives a discarded value.
    return parseJsonOrDiscarded(std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace devicesim
