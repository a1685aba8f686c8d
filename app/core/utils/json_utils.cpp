/*
 * Converts between QVariant trees and ordered JSON, and turns text into such documents. The text
 * entries and parseJson() all end in parseBounded(), which runs the library's event parser into
 * BoundedDocument; that class counts nesting and hands the events on to the library's tree
 * builder. One flag decides whether bad text throws or gives a discarded value, and parseJson()
 * turns the throwing form into a bool and an error text.
 */
#include "core/utils/json_utils.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <nlohmann/json.hpp>

#include <string>

using nlohmann::ordered_json;

ordered_json variantToJson(const QVariant &value)
{
    // A map or a hash as a JSON object, its members in the container's own order.
    const auto objectOf = [](const auto &map) {
        ordered_json out = ordered_json::object();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[it.key().toStdString()] = variantToJson(it.value());
        return out;
    };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap:
        return objectOf(value.toMap());
    case QMetaType::QVariantHash:
        return objectOf(value.toHash());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        ordered_json out = ordered_json::array();
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            out.push_back(variantToJson(element));
        return out;
    }
    // Strings land here, along with types that have no case of their own, such as dates, which
    // become their text form. A type QVariant cannot write as text gives an empty string, not
    // null.
    default:
        return value.toString().toStdString();
    }
}

QVariant jsonToVariant(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
        return QVariant();
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    // The parser stores non-negative integers as unsigned and negative ones as signed. Values that
    // fit are folded into qint64, so 5 and -5 come back as the same type; only numbers from
    // 9223372036854775808 up stay quint64.
    case ordered_json::value_t::number_unsigned: {
        const auto n = value.get<quint64>();
        if (n <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(n));
        return QVariant::fromValue<quint64>(n);
    }
    case ordered_json::value_t::number_float:
        return value.get<double>();
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case ordered_json::value_t::array: {
        QVariantList out;
        for (const auto &element : value)
            out << jsonToVariant(element);
        return out;
    }
    // QVariantMap sorts by key, so the document's member order is lost here: {"b":1,"a":2} comes
    // back as a, b.
    case ordered_json::value_t::object: {
        QVariantMap out;
        for (auto it = value.begin(); it != value.end(); ++it)
            out.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return out;
    }
    case ordered_json::value_t::binary:
        break;
    }
    return QVariant();
}

// On failure the document is set to null, so no earlier content stays in it. The error text is
// written only on failure: what an earlier call left there survives a success.
bool parseJson(const QString &text, ordered_json &out, QString *error)
{
    try {
        out = parseJsonText(text.toStdString());
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        out = nullptr;
        return false;
    }
}

namespace {

// The document tree built as the template builds it, with the nesting counted: a list or an object
// opened deeper than kJsonNestingLimit ends the parse as malformed text does, so no document
// handed on is deep enough to overflow the stack of a recursive walk, copy or dump.
class BoundedDocument
{
public:
    BoundedDocument(ordered_json &root, bool allowExceptions) : m_tree(root, allowExceptions) {}

    bool null() { return m_tree.null(); }
    bool boolean(bool v) { return m_tree.boolean(v); }
    bool number_integer(ordered_json::number_integer_t v) { return m_tree.number_integer(v); }
    bool number_unsigned(ordered_json::number_unsigned_t v) { return m_tree.number_unsigned(v); }
    bool number_float(ordered_json::number_float_t v, const ordered_json::string_t &text) { return m_tree.number_float(v, text); }
    bool string(ordered_json::string_t &v) { return m_tree.string(v); }
    bool binary(ordered_json::binary_t &v) { return m_tree.binary(v); }
    bool key(ordered_json::string_t &v) { return m_tree.key(v); }
    bool start_object(std::size_t length) { return open() && m_tree.start_object(length); }
    bool start_array(std::size_t length) { return open() && m_tree.start_array(length); }
    bool end_object()
    {
        --m_depth;
        return m_tree.end_object();
    }
    bool end_array()
    {
        --m_depth;
        return m_tree.end_array();
    }
    // A template because the parser reports more than one exception type: broken syntax as
    // parse_error, but a number too large for a double, such as 1e999, as out_of_range.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &error)
    {
        return m_tree.parse_error(position, token, error);
    }
    bool failed() const { return m_tree.is_errored(); }

private:
    // Counts the containers open now, not their total: [[],[]] reaches 2. The 128th level passes;
    // the 129th goes to the tree's parse_error(), which throws or, with exceptions off, marks the
    // tree as failed and returns false. Callers test this first, so the tree never receives the
    // refused container.
    bool open()
    {
        if (++m_depth <= kJsonNestingLimit)
            return true;
        static const std::string message = "nesting deeper than " + std::to_string(kJsonNestingLimit) + " levels";
        return m_tree.parse_error(0, std::string(), ordered_json::parse_error::create(101, 0, message, nullptr));
    }

    nlohmann::detail::json_sax_dom_parser<ordered_json> m_tree;
    int m_depth = 0;
};

ordered_json parseBounded(std::string_view text, bool allowExceptions)
{
    ordered_json result;
    BoundedDocument document(result, allowExceptions);
    // Refused text can leave a half-built tree in result, so the discarded marker replaces it and
    // no caller gets a partial document.
    if (!ordered_json::sax_parse(text, &document) || document.failed())
        result = ordered_json(ordered_json::value_t::discarded);
    return result;
}

} // namespace

ordered_json parseJsonText(std::string_view text)
{
    return parseBounded(text, true);
}

ordered_json parseJsonText(const QByteArray &text)
{
    return parseJsonText(std::string_view(text.constData(), std::size_t(text.size())));
}

ordered_json parseJsonOrDiscarded(std::string_view text)
{
    return parseBounded(text, false);
}

ordered_json parseJsonOrDiscarded(const QByteArray &text)
{
    return parseJsonOrDiscarded(std::string_view(text.constData(), std::size_t(text.size())));
}
