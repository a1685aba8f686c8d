#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

// Raised by the strict record readers when a required key is missing or a value has the wrong JSON type.
// Callers turn it into the record's failure value; no partial record is returned.
class RecordReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Tolerant value readers shared by the record readers that face several firmware generations.
// None of them throws.
class JsonValueReaders
{
public:
    using Json = nlohmann::ordered_json;

    // The value of the first key that is present with a non-null value, of any type; nullptr when none qualifies.
    static const Json *_readFirst(const Json &map, std::initializer_list<const char *> keys);
    static const Json *_readFirst(const Json &map, const QStringList &keys);
    // The value of the key when present, null included; nullptr for none or a map that is not an
    // object. Compares lengths before bytes, where the object's own look-up measures the key again
    // against every member.
    static const Json *_member(const Json &map, const char *key);
    // The value of the key when present and not null.
    static const Json *_readPresent(const Json &map, const char *key);

    // The value's text form, not trimmed; the empty text for none.
    static QString _readString(const Json *value);
    // The value's text form, not trimmed; none for none and for null.
    static std::optional<QString> _readOptionalText(const Json *value);
    // The value's trimmed text form; none for none and for a text that trims to nothing.
    static std::optional<QString> _readTrimmedText(const Json *value);
    // As _readTrimmedText, and none as well for the word null.
    static std::optional<QString> _readNonNullText(const Json *value);
    // An integer kept, a real truncated toward zero, otherwise the text form parsed (blanks ignored); 0 when it does not parse.
    static qint64 _asInt(const Json *value);
    // A flag kept, a number true when not 0; none for anything else (a text included) and for none.
    static std::optional<bool> _flagOrNumber(const Json *value);
    // A flag or a number as _flagOrNumber reads them, or a text that says true or 1, false or 0
    // (trimmed, in any case); none for anything else, null included.
    static std::optional<bool> _readFlag(const Json *value);
    // A flag kept, a number true when not 0, otherwise the trimmed lower-cased text form is "true" or "1".
    static bool _readBool(const Json *value);
    // A flag kept, a number true when not 0, otherwise the lower-cased text form is "true" (not trimmed).
    static bool _readTrueFlag(const Json *value);
    // An integer kept, a real truncated toward zero, else the text form parsed; none otherwise (null included).
    static std::optional<qint64> _readWholeNumber(const Json *value);

    // Text form of any JSON value: a text as is, a flag as true/false, numbers in decimal, containers as compact JSON.
    static QString textForm(const Json &value);
    // A real truncated toward zero and clamped to the 64-bit range; NaN gives 0.
    static qint64 truncateReal(double value);
    // Parses a whole decimal number, blanks around it ignored.
    static std::optional<qint64> parseInteger(const QString &text);

    static QString fromStd(const std::string &text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
};

// Strict conversions of the plain record readers: a value of the wrong JSON type throws RecordReadError.
class StrictJson
{
public:
    using Json = nlohmann::ordered_json;
    // A text, or none for null and absent.
    static std::optional<QString> text(const Json &map, const char *key);
    // A text only.
    static QString requiredText(const Json &map, const char *key);
    // The first of the keys that is there and not null, which must be a text; the fallback for none.
    static QString firstText(const Json &map, std::initializer_list<const char *> keys, const QString &fallback = QString());
    // A number (a real truncated toward zero), or none for null and absent; a numeric text fails.
    static std::optional<qint64> number(const Json &map, const char *key);
    static qint64 requiredNumber(const Json &map, const char *key);
    // A list of texts; anything else fails, and a value that is no list at all is said not to be notList.
    static QStringList textList(const Json &value, const char *key, const char *notList = "a list of texts");
    // A flag, or none for null and absent.
    static std::optional<bool> flag(const Json &map, const char *key);
    // The value converted by the same rules, for values found by other means.
    static std::optional<QString> textValue(const Json &value, const char *key);
    static std::optional<qint64> numberValue(const Json &value, const char *key);
    static const Json *find(const Json &map, const char *key);
    // The value of a key that is there and not null.
    static const Json *present(const Json &map, const char *key);
    static void requireObject(const Json &value, const char *what);
    [[noreturn]] static void fail(const char *key, const char *expected, const Json &value);
    // A reply record of type Reply with its required code and message read; what names the map in
    // the error.
    template <typename Reply>
    static Reply reply(const Json &map, const char *what = "reply")
    {
        requireObject(map, what);
        Reply r;
        r.code = requiredNumber(map, "code");
        r.message = requiredText(map, "message");
        return r;
    }
};
