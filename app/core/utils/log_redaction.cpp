#include "core/utils/log_redaction.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include <nlohmann/json.hpp>

#include <array>
#include <initializer_list>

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

// A cheap test before a pattern runs: at least one of the substrings (case ignored) must occur.
bool mayMatch(QStringView text, std::initializer_list<QStringView> needles)
{
    for (QStringView needle : needles) {
        if (text.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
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

struct Rules {
    // Credential assignments: the key as written, then "=***".
    QRegularExpression credential = compile(
        "((?:access[_-]?token|refresh[_-]?token|developer[_-]?token|music[_-]?user[_-]?token|private[_-]?key|password|pkey))"
        VH_S "*[:=]" VH_S "*([^" VH_WS ",;&}]+)", true);
    QRegularExpression bearer = compile("Authorization" VH_S "*:" VH_S "*Bearer" VH_S "+[^" VH_WS ",]+", true);
    QRegularExpression dataKeyId = compile(
        "\\{" VH_S "*\"data\"" VH_S "*:" VH_S "*\"[^\"]+\"" VH_S "*," VH_S "*\"keyId\"" VH_S "*:" VH_S "*\"[^\"]+\"" VH_S "*\\}",
        false);
    QRegularExpression serial = compile(
        "(?:设备" VH_S "*SN" VH_S "*码|device[_ -]?sn|serial(?:_number)?)" VH_S "*[:=]?" VH_S "*[^" VH_WS ",;]+", true);

    // JSON-quoted members whose values are secrets or serial numbers: the value becomes "***".
    QRegularExpression jsonMember = compile(
        "\"((?:[A-Za-z_]*token|private[_-]?key|privatekey|pkey|p_key|password|pwd|folder_pwd|sn|device[_-]?sn|serial(?:_?number)?))\""
        "(" VH_S "*:" VH_S "*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^" VH_WS ",}\\]]+)", true);
    // Share passwords written as assignments.
    QRegularExpression pwdAssign = compile("(?<![A-Za-z0-9])((?:folder_)?pwd)" VH_S "*[:=]" VH_S "*([^" VH_WS ",;&}]+)", true);
    // Serial numbers behind a bare "SN" label ("当前连接设备SN: ", "期望SN=", "(SN: ", "sn:").
    QRegularExpression snLabel = compile("(?<![A-Za-z0-9_])(SN码?)" VH_S "*[:=：]" VH_S "*([^" VH_WS ",;)\\]}&]+)", true);
    // The connection-history line starts its entry with the serial number.
    QRegularExpression snHistory = compile("(设备连接历史" VH_S "+)([^" VH_WS "]+)", false);
    // Request URLs are logged without their query.
    QRegularExpression urlQuery = compile("((?:https?|wss?)://[^" VH_WS "?#\"'<>]*)\\?[^" VH_WS "#\"'<>]*", true);
};

const Rules &rules()
{
    static const Rules r;
    return r;
}

constexpr std::array<const char *, 11> kSensitiveKeys = {"token", "access_token", "accesstoken", "pkey", "p_key",
    "privatekey", "private_key", "developertoken", "developer_token", "musicusertoken", "music_user_token"};
constexpr std::array<const char *, 8> kSensitiveSubstrings = {"developertoken", "developer_token", "musicusertoken",
    "music_user_token", "access_token", "accesstoken", "privatekey", "private_key"};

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
    for (const char *candidate : kSensitiveKeys) {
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

ordered_json redactSensitiveValue(const ordered_json &value)
{
    if (value.is_object()) {
        ordered_json out = ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSensitiveKey(it.key()) ? ordered_json("***") : redactSensitiveValue(it.value());
        return out;
    }
    if (value.is_array()) {
        ordered_json out = ordered_json::array();
        for (const auto &element : value)
            out.push_back(redactSensitiveValue(element));
        return out;
    }
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // A JSON document carried inside a text is masked too; invalid JSON here fails the whole call.
        if (trimmed(text).rfind('{', 0) == 0)
            return redactSensitiveValue(ordered_json::parse(text));
        if (containsSensitiveKey(text))
            return ordered_json("<sensitive content redacted>");
    }
    return value;
}

} // namespace

QString redactSensitiveLogText(const QString &input)
{
    const Rules &r = rules();
    QString text = input;

    if (mayMatch(text, {u"token", u"key", u"password"}))
        text = replaceEach(text, r.credential, [](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
            out += kAssignStars;
        });
    if (mayMatch(text, {u"authorization"}))
        text = replaceEach(text, r.bearer, [](const QRegularExpressionMatch &, QString &out) {
            out += QStringLiteral("Authorization: Bearer ***");
        });
    if (text.contains(u"\"keyId\""))
        text = replaceEach(text, r.dataKeyId, [](const QRegularExpressionMatch &, QString &out) {
            out += QStringLiteral(R"({"data":"***","keyId":"***"})");
        });
    if (mayMatch(text, {u"sn", u"serial"}))
        text = replaceEach(text, r.serial, [](const QRegularExpressionMatch &m, QString &out) {
            // Kept: the part before the first colon, equals sign or white space.
            const QStringView whole = m.capturedView(0);
            qsizetype cut = 0;
            while (cut < whole.size() && whole[cut] != u':' && whole[cut] != u'=' && !isEcmaSpace(whole[cut]))
                ++cut;
            out += whole.first(cut);
            out += kAssignStars;
        });

    if (text.contains(u'"') && mayMatch(text, {u"token", u"key", u"pw", u"password", u"sn", u"serial"}))
        text = replaceEach(text, r.jsonMember, [](const QRegularExpressionMatch &m, QString &out) {
            out += u'"';
            out += m.capturedView(1);
            out += u'"';
            out += m.capturedView(2);
            out += QStringLiteral("\"***\"");
        });
    if (mayMatch(text, {u"pwd"}))
        text = replaceEach(text, r.pwdAssign, [](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
            out += kAssignStars;
        });
    if (mayMatch(text, {u"sn"})) {
        text = replaceEach(text, r.snLabel, [](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
            out += kAssignStars;
        });
    }
    if (text.contains(u"设备连接历史"))
        text = replaceEach(text, r.snHistory, [](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
            out += kStars;
        });
    if (text.contains(u"://"))
        text = replaceEach(text, r.urlQuery, [](const QRegularExpressionMatch &m, QString &out) {
            out += m.capturedView(1);
        });
    return text;
}

QString redactSensitiveJson(const ordered_json &value)
{
    try {
        return QString::fromStdString(redactSensitiveValue(value).dump());
    } catch (const std::exception &) {
        std::string textForm;
        if (value.is_string()) {
            textForm = value.get_ref<const std::string &>();
        } else if (!value.is_null()) {
            try {
                textForm = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
            } catch (const std::exception &) {
                textForm.clear();
            }
        }
        if (containsSensitiveKey(textForm))
            return QStringLiteral("<sensitive content redacted>");
        return QString::fromStdString(textForm);
    }
}

QString redactSensitiveJson(const QString &text)
{
    return redactSensitiveJson(ordered_json(text.toStdString()));
}
