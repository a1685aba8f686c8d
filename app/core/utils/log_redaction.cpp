#include "core/utils/log_redaction.h"

#include "core/utils/json_utils.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include <nlohmann/json.hpp>

#include <array>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

using nlohmann::ordered_json;

namespace {

// The patterns were written for an engine whose \s is the ECMAScript white-space set.
// Spelling that set out keeps the masking identical without Unicode-property matching, which is slower.
#define VH_WS "\\t\\n\\x0B\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
#define VH_S "[" VH_WS "]"

QRegularExpression compile(const char *pattern, bool caseless)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(QString::fromUtf8(pattern), options);
    re.optimize();
    return re;
}

bool isEcmaSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A)
        || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

char16_t foldAscii(char16_t c)
{
    // The Kelvin sign and the long s fold to 'k' and 's', as they do in the patterns' caseless matching.
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c == 0x212A)
        return u'k';
    if (c == 0x017F)
        return u's';
    return c;
}

// The words a pattern needs, found in one pass over the text, so that a line without them
// costs one scan instead of one regular-expression run per pattern.
enum Trigger : unsigned {
    kToken = 1u << 0,
    kKey = 1u << 1,
    kPassword = 1u << 2,
    kPw = 1u << 3,
    kAuthorization = 1u << 4,
    kSn = 1u << 5,
    kSerial = 1u << 6,
    kQuote = 1u << 7,
    kUrl = 1u << 8,
    kHistory = 1u << 9,
    kKeyId = 1u << 10,
    kPin = 1u << 11,
    kSdp = 1u << 12,
    kTable = 1u << 13,
};

// ASCII characters that can start a trigger word, in either case.
constexpr std::array<bool, 128> kStartsWord = [] {
    std::array<bool, 128> table{};
    for (char c : {'t', 'k', 'p', 'a', 's', 'm'}) {
        table[size_t(c)] = true;
        table[size_t(c - 32)] = true;
    }
    table[size_t('"')] = true;
    table[size_t(':')] = true;
    return table;
}();

bool foldedAt(QStringView text, qsizetype at, std::u16string_view word)
{
    if (at + qsizetype(word.size()) > text.size())
        return false;
    for (size_t n = 0; n < word.size(); ++n) {
        if (foldAscii(text[at + qsizetype(n)].unicode()) != word[n])
            return false;
    }
    return true;
}

unsigned findTriggers(QStringView text)
{
    unsigned found = 0;
    const qsizetype size = text.size();
    const QChar *data = text.data();
    for (qsizetype at = 0; at < size; ++at) {
        char16_t c = data[at].unicode();
        // Most characters start no word: one table look-up for ASCII, one range test for the rest.
        if (c < 0x80) {
            if (!kStartsWord[c])
                continue;
            c = foldAscii(c);
        } else if (c == 0x212A || c == 0x017F) {
            c = foldAscii(c);
        } else if (c != u'设') {
            continue;
        }
        switch (c) {
        case u't':
            if (foldedAt(text, at, u"token"))
                found |= kToken;
            break;
        case u'k':
            if (foldedAt(text, at, u"key"))
                found |= kKey;
            break;
        case u'p':
            if (foldedAt(text, at, u"pw"))
                found |= kPw;
            else if (foldedAt(text, at, u"password"))
                found |= kPassword;
            else if (foldedAt(text, at, u"pin"))
                found |= kPin;
            break;
        case u'a':
            if (foldedAt(text, at, u"authorization"))
                found |= kAuthorization;
            else if (foldedAt(text, at, u"a=ice-") || foldedAt(text, at, u"a=fingerprint:"))
                found |= kSdp;
            break;
        case u's':
            if (foldedAt(text, at, u"sn"))
                found |= kSn;
            else if (foldedAt(text, at, u"serial"))
                found |= kSerial;
            else if (foldedAt(text, at, u"search_history_"))
                found |= kTable;
            else if (foldedAt(text, at, u"secret"))
                found |= kKey;
            break;
        case u'm':
            if (foldedAt(text, at, u"music_data_"))
                found |= kTable;
            break;
        case u'"':
            found |= kQuote;
            if (text.sliced(at).startsWith(u"\"keyId\""))
                found |= kKeyId;
            break;
        case u':':
            if (text.sliced(at).startsWith(u"://"))
                found |= kUrl;
            break;
        case u'设':
            if (text.sliced(at).startsWith(u"设备连接历史"))
                found |= kHistory;
            break;
        default:
            break;
        }
    }
    return found;
}

// Replaces every match, left to right, with what `replacement` makes of it.
template<typename Fn>
QString replaceEach(const QString &text, const QRegularExpression &re, Fn replacement)
{
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        replacement(m, out);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

const QString kStars = QStringLiteral("***");
const QString kAssignStars = QStringLiteral("=***");

// A pattern compiled the first time a line needs it: most lines need none, and compiling every
// pattern at the first line logged held the start for more than a millisecond.
class Rule {
public:
    Rule(const char *pattern, bool caseless)
        : m_pattern(pattern)
        , m_caseless(caseless)
    {
    }
    const QRegularExpression &regex() const
    {
        std::call_once(m_compiled, [this] { m_regex = compile(m_pattern, m_caseless); });
        return m_regex;
    }

private:
    const char *m_pattern;
    bool m_caseless;
    mutable std::once_flag m_compiled;
    mutable QRegularExpression m_regex;
};

struct Rules {
    // Credential assignments: the key as written, then "=***".
    Rule credential{
        "((?:access[_-]?token|refresh[_-]?token|developer[_-]?token|music[_-]?user[_-]?token|private[_-]?key|app[_-]?secret|password|pkey))"
        VH_S "*[:=]" VH_S "*([^" VH_WS ",;&}]+)", true};
    Rule bearer{"Authorization" VH_S "*:" VH_S "*Bearer" VH_S "+[^" VH_WS ",]+", true};
    Rule dataKeyId{
        "\\{" VH_S "*\"data\"" VH_S "*:" VH_S "*\"[^\"]+\"" VH_S "*," VH_S "*\"keyId\"" VH_S "*:" VH_S "*\"[^\"]+\"" VH_S "*\\}",
        false};
    // A label may end in a word or two of its line before the colon ("设备SN码成功: …").
    Rule serial{
        "(?:设备" VH_S "*SN" VH_S "*码[\\x{4E00}-\\x{9FFF}]{0,6}|device[_ -]?sn|serial(?:_number)?)" VH_S "*[:=：]?" VH_S "*[^" VH_WS ",;]+", true};

    // JSON-quoted members whose values are secrets or serial numbers: the value becomes "***".
    Rule jsonMember{
        "\"((?:[A-Za-z_]*token|private[_-]?key|privatekey|pkey|p_key|app[_-]?secret|password|pwd|folder_pwd|sn|device[_-]?sn|serial(?:_?number)?))\""
        "(" VH_S "*:" VH_S "*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^" VH_WS ",}\\]]+)", true};
    // The same members inside a JSON document that was itself written into a JSON text (\"sn\":\"…\").
    Rule escapedJsonMember{
        "\\\\\"((?:[A-Za-z_]*token|private[_-]?key|privatekey|pkey|p_key|app[_-]?secret|password|pwd|folder_pwd|sn|device[_-]?sn|serial(?:_?number)?))\\\\\""
        "(" VH_S "*:" VH_S "*)(\\\\\"(?:[^\"\\\\]|\\\\[^\"])*\\\\\"|[^" VH_WS ",}\\]\\\\]+)", true};
    // Share passwords written as assignments.
    Rule pwdAssign{"(?<![A-Za-z0-9])(?<!ice-)((?:folder_)?pwd)" VH_S "*[:=]" VH_S "*([^" VH_WS ",;&}]+)", true};
    // Serial numbers behind a bare "SN" label ("当前连接设备SN: ", "期望SN=", "(SN: ", "sn:").
    Rule snLabel{"(?<![A-Za-z0-9_])(SN码?)" VH_S "*[:=：]" VH_S "*([^" VH_WS ",;)\\]}&]+)", true};
    // The connection-history line starts its entry with the serial number.
    Rule snHistory{"(设备连接历史" VH_S "+)([^" VH_WS "]+)", false};
    // A DAC's access PIN in a query text ("pin=3852&node=…").
    Rule pinAssign{"(?<![A-Za-z0-9_])(pin)" VH_S "*[:=]" VH_S "*([^" VH_WS ",;&}]+)", true};
    // ICE credentials and DTLS fingerprints of a session description, raw or inside a JSON text.
    Rule sdpSecret{"(a=(?:ice-ufrag|ice-pwd|fingerprint):)[^\r\n\\\\\"]+", true};
    // The per-device tables are named after the serial number.
    Rule snTable{"(?<![A-Za-z0-9])((?:music_data|search_history)_)[A-Za-z0-9_]+", true};
    // Request URLs are logged without their query.
    Rule urlQuery{"((?:https?|wss?)://[^" VH_WS "?#\"'<>]*)\\?[^" VH_WS "#\"'<>]*", true};
};

const Rules &rules()
{
    static const Rules r;
    return r;
}

// Member names whose values are masked whole, compared trimmed and lower-cased; every name that
// ends in "token" is masked too. They are the names the free-text masking knows in quotes.
constexpr std::array<std::string_view, 18> kSensitiveKeys = {"pkey", "p_key", "privatekey", "private_key", "private-key",
    "appsecret", "app_secret", "app-secret", "password", "pwd", "folder_pwd", "sn", "devicesn", "device_sn", "device-sn",
    "serial", "serialnumber", "serial_number"};
constexpr std::array<const char *, 10> kSensitiveSubstrings = {"developertoken", "developer_token", "musicusertoken",
    "music_user_token", "access_token", "accesstoken", "privatekey", "private_key", "appsecret", "app_secret"};

constexpr const char *kRedactedText = "<sensitive content redacted>";

// Containers nested deeper than this are not walked: the whole subtree is masked instead.
constexpr int kMaxMaskedDepth = 128;

std::string asciiLower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string trimmed(const std::string &text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

bool isSensitiveKey(const std::string &key)
{
    const std::string k = asciiLower(trimmed(key));
    constexpr std::string_view kTokenSuffix = "token";
    if (k.size() >= kTokenSuffix.size() && std::string_view(k).substr(k.size() - kTokenSuffix.size()) == kTokenSuffix)
        return true;
    for (std::string_view candidate : kSensitiveKeys) {
        if (k == candidate)
            return true;
    }
    return false;
}

bool containsSensitiveKey(const std::string &text)
{
    const std::string lower = asciiLower(text);
    for (const char *candidate : kSensitiveSubstrings) {
        if (lower.find(candidate) != std::string::npos)
            return true;
    }
    return false;
}

bool looksLikeObjectText(const std::string &text)
{
    return trimmed(text).rfind('{', 0) == 0;
}

// A text that is not masked member by member: masked whole when it names a credential, else
// through the free-text masking.
QString maskedPlainText(const std::string &text)
{
    if (containsSensitiveKey(text))
        return QString::fromLatin1(kRedactedText);
    return redactSensitiveLogText(QString::fromStdString(text));
}

ordered_json redactSensitiveValue(const ordered_json &value, int depth)
{
    if (value.is_object() || value.is_array()) {
        if (depth >= kMaxMaskedDepth)
            return ordered_json(kRedactedText);
        if (value.is_array()) {
            ordered_json out = ordered_json::array();
            for (const auto &element : value)
                out.push_back(redactSensitiveValue(element, depth + 1));
            return out;
        }
        ordered_json out = ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSensitiveKey(it.key()) ? ordered_json("***") : redactSensitiveValue(it.value(), depth + 1);
        return out;
    }
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // A JSON document carried inside a text is masked too; a text that only starts like one
        // is a plain text.
        if (looksLikeObjectText(text)) {
            const ordered_json inner = parseJsonOrDiscarded(text);
            if (!inner.is_discarded())
                return redactSensitiveValue(inner, depth);
        }
        if (containsSensitiveKey(text))
            return ordered_json(kRedactedText);
    }
    return value;
}

QString dumpMasked(const ordered_json &value)
{
    // Text that is not valid UTF-8 is written with replacement characters, after masking.
    return QString::fromStdString(redactSensitiveValue(value, 0).dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

} // namespace

QString redactSensitiveLogText(const QString &input)
{
    const Rules &r = rules();
    QString text = input;
    unsigned triggers = findTriggers(text);
    if (triggers == 0 || triggers == kQuote)
        return text;
    // A replacement changes the text: the later tests then look at the new text.
    const auto apply = [&](const Rule &rule, auto replacement) {
        QString next = replaceEach(text, rule.regex(), replacement);
        if (next.constData() != text.constData()) {
            text = std::move(next);
            triggers = findTriggers(text);
        }
    };
    const auto has = [&triggers](unsigned wanted) { return (triggers & wanted) != 0; };
    // The label of a match (its first group) stays and the mask stands for its value.
    const auto keepingLabel = [](const QString &mask) {
        return [&mask](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
            out += mask;
        };
    };

    if (has(kSdp))
        apply(r.sdpSecret, keepingLabel(kStars));
    if (has(kToken | kKey | kPassword))
        apply(r.credential, keepingLabel(kAssignStars));
    if (has(kAuthorization))
        apply(r.bearer, [](const QRegularExpressionMatch &, QString &out) {
            out += QStringLiteral("Authorization: Bearer ***");
        });
    if (has(kKeyId))
        apply(r.dataKeyId, [](const QRegularExpressionMatch &, QString &out) {
            out += QStringLiteral(R"({"data":"***","keyId":"***"})");
        });
    if (has(kSn | kSerial))
        apply(r.serial, [](const QRegularExpressionMatch &m, QString &out) {
            // Kept: the part before the first colon, equals sign or white space.
            const QStringView whole = m.capturedView(0);
            qsizetype cut = 0;
            while (cut < whole.size() && whole[cut] != u':' && whole[cut] != u'=' && whole[cut] != u'：'
                   && !isEcmaSpace(whole[cut]))
                ++cut;
            out += whole.first(cut);
            out += kAssignStars;
        });

    if (has(kQuote) && has(kToken | kKey | kPw | kPassword | kSn | kSerial))
        apply(r.jsonMember, [](const QRegularExpressionMatch &m, QString &out) {
            out += u'"';
            out += m.capturedView(1);
            out += u'"';
            out += m.capturedView(2);
            out += QStringLiteral("\"***\"");
        });
    if (has(kQuote) && has(kToken | kKey | kPw | kPassword | kSn | kSerial) && text.contains(u"\\\""))
        apply(r.escapedJsonMember, [](const QRegularExpressionMatch &m, QString &out) {
            out += QStringLiteral("\\\"");
            out += m.capturedView(1);
            out += QStringLiteral("\\\"");
            out += m.capturedView(2);
            out += QStringLiteral("\\\"***\\\"");
        });
    if (has(kPw))
        apply(r.pwdAssign, keepingLabel(kAssignStars));
    if (has(kPin))
        apply(r.pinAssign, keepingLabel(kAssignStars));
    if (has(kSn))
        apply(r.snLabel, keepingLabel(kAssignStars));
    if (has(kTable))
        apply(r.snTable, keepingLabel(kStars));
    if (has(kHistory))
        apply(r.snHistory, keepingLabel(kStars));
    if (has(kUrl))
        apply(r.urlQuery, [](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
        });
    return text;
}

QString maskedLogValue(const std::optional<QString> &value, const QString &absent)
{
    if (!value)
        return absent;
    return value->isEmpty() ? QString() : kStars;
}

QString redactSensitiveJson(const ordered_json &value)
{
    try {
        // A text given whole that looks like JSON and is not stays a text, masked as one.
        if (value.is_string()) {
            const std::string &text = value.get_ref<const std::string &>();
            if (looksLikeObjectText(text)) {
                const ordered_json inner = parseJsonOrDiscarded(text);
                if (inner.is_discarded())
                    return maskedPlainText(text);
                return dumpMasked(inner);
            }
        }
        return dumpMasked(value);
    } catch (...) {
        // Only running out of memory gets here: nothing of the value is written.
        return QString::fromLatin1(kRedactedText);
    }
}

QString redactSensitiveJson(const QString &text)
{
    return redactSensitiveJson(ordered_json(text.toStdString()));
}
