/*
 * Runs ECMAScript expressions on Qt's PCRE2 engine by rewriting the source once, at construction.
 * The constructor also splits the original source into tokens to derive a literal head, a literal
 * tail, a minimum length and a count of white-space runs. match() tests a text against these first
 * and starts the engine only if they do not rule it out. Sources with classes, counts or
 * alternatives skip that test and go straight to the engine.
 */
#include "core/localization/hardcoded_ui_pattern.h"

namespace {

const QLatin1StringView kDotClass("[^\\n\\r\\x{2028}\\x{2029}]");
const QLatin1StringView kSpaceClass(
    "[\\t\\n\\x0B\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");

// One element of an ECMAScript source, enough to find its literal head and tail.
struct Token {
    enum Kind { Literal, Space, Other } kind;
    QChar literal;
};

// An escaped sign such as "\." or "\$" becomes a literal, while the bare sign becomes Other and
// keeps its character, so the constructor can tell a real anchor or quantifier from an escaped
// one. Escaped letters and digits other than "\s" carry no character.
QList<Token> tokenize(const QString &source, bool *simple)
{
    QList<Token> tokens;
    *simple = true;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\\') && i + 1 < source.size()) {
            const QChar next = source.at(++i);
            if (next == QLatin1Char('s'))
                tokens.append(Token{Token::Space, QChar()});
            else if (next.isLetterOrNumber())
                tokens.append(Token{Token::Other, QChar()}); // \d, \w, \b, back-references: not a plain literal
            else
                tokens.append(Token{Token::Literal, next});
        } else if (QStringView(u"^$.()+*?").contains(c)) {
            tokens.append(Token{Token::Other, c});
        } else if (QStringView(u"[]{}|").contains(c)) {
            *simple = false; // classes, counts and alternatives: no pre-check, the engine decides
            tokens.append(Token{Token::Other, c});
        } else {
            tokens.append(Token{Token::Literal, c});
        }
    }
    return tokens;
}

} // namespace

bool HardcodedUiPattern::isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

bool HardcodedUiPattern::isEcmaWhitespace(char16_t c)
{
    switch (c) {
    case u'\t': case u'\n': case 0x0B: case u'\f': case u'\r': case u' ':
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString HardcodedUiPattern::toPcre(const QString &ecmaSource)
{
    QString out;
    out.reserve(ecmaSource.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < ecmaSource.size(); ++i) {
        const QChar c = ecmaSource.at(i);
        if (c == QLatin1Char('\\') && i + 1 < ecmaSource.size()) {
            // An escape is consumed as a pair, so the "$" in "\$", the "." in "\." and the "]" in
            // "\]" are not taken for an anchor, a wildcard or the end of a class.
            const QChar next = ecmaSource.at(++i);
            if (next == QLatin1Char('s') && !inClass)
                out += kSpaceClass;
            else
                out += c, out += next;
            continue;
        }
        // Inside brackets "." and "$" are ordinary characters and are copied unchanged.
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
        } else if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
        } else if (c == QLatin1Char('.')) {
            out += kDotClass;
        } else if (c == QLatin1Char('$')) {
            out += QLatin1StringView("\\z");
        } else {
            out += c;
        }
    }
    return out;
}

HardcodedUiPattern::HardcodedUiPattern(const QString &ecmaSource)
    : m_source(ecmaSource)
    , m_regex(toPcre(ecmaSource))
{
    // Compiles the expression now instead of during the first match.
    m_regex.optimize();

    bool simple = true;
    const QList<Token> tokens = tokenize(ecmaSource, &simple);
    // The shortcut needs both anchors; without them the head and tail could stand anywhere in the
    // text. When it is off, mayMatch() lets everything through.
    m_prefilter = simple && tokens.size() >= 2 && tokens.first().kind == Token::Other
        && tokens.first().literal == QLatin1Char('^') && tokens.last().kind == Token::Other
        && tokens.last().literal == QLatin1Char('$');
    if (!m_prefilter)
        return;
    // An element followed by "?" or "*" may take nothing.
    const auto optional = [&tokens](qsizetype i) {
        return i + 1 < tokens.size() && tokens.at(i + 1).kind == Token::Other
            && (tokens.at(i + 1).literal == QLatin1Char('?') || tokens.at(i + 1).literal == QLatin1Char('*'));
    };
    // For "^ab(.+)\s*c$" the head is "ab" and the tail "c". The loop below then adds one for "."
    // but nothing for the optional "\s*", giving a minimum length of 4 and one white-space run.
    qsizetype first = 1;
    while (first < tokens.size() - 1 && tokens.at(first).kind == Token::Literal && !optional(first))
        m_head += tokens.at(first++).literal;
    // No test for optional elements is needed here, since a quantifier is itself a token that
    // stops the walk. The bound "last >= first" keeps a purely literal source from being counted
    // as both head and tail.
    qsizetype last = tokens.size() - 2;
    while (last >= first && tokens.at(last).kind == Token::Literal)
        m_tail.prepend(tokens.at(last--).literal);
    // Each group and each white-space run takes at least one character.
    m_minLength = int(m_head.size() + m_tail.size());
    for (qsizetype i = first; i <= last; ++i) {
        const Token &t = tokens.at(i);
        if ((t.kind == Token::Literal || t.kind == Token::Space || t.literal == QLatin1Char('.')) && !optional(i))
            ++m_minLength;
        if (t.kind == Token::Space)
            ++m_whitespaceRuns;
    }
}

// False means that a match is ruled out; true only means that the engine has to decide.
bool HardcodedUiPattern::mayMatch(const QString &text) const
{
    if (!m_prefilter)
        return true;
    if (text.size() < m_minLength || !text.startsWith(m_head) || !text.endsWith(m_tail))
        return false;
    // Only "\s" matches a line terminator here; with one white-space run every line terminator
    // must sit inside that run, so the text between the first and the last is all white space.
    qsizetype firstBreak = -1;
    qsizetype lastBreak = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineTerminator(text.at(i).unicode())) {
            if (firstBreak < 0)
                firstBreak = i;
            lastBreak = i;
        }
    }
    if (firstBreak < 0)
        return true;
    if (m_whitespaceRuns == 0)
        return false;
    // With several runs the line breaks may be spread among them, which this check does not try to
    // resolve.
    if (m_whitespaceRuns > 1)
        return true;
    // With one run, "a\n \nb" passes, while "a\nx\nb" is refused because x stands between the two
    // breaks.
    for (qsizetype i = firstBreak; i <= lastBreak; ++i) {
        if (!isEcmaWhitespace(text.at(i).unicode()))
            return false;
    }
    return true;
}

std::optional<QStringList> HardcodedUiPattern::match(const QString &text) const
{
    if (!mayMatch(text))
        return std::nullopt;

    // PCRE2 refuses a subject with an unpaired surrogate, which ECMAScript matches as one unit.
    // Match a copy with each one replaced by U+FFFD (same length) and cut the groups from the original.
    const QChar *data = text.constData();
    bool unpaired = false;
    for (qsizetype i = 0; i < text.size() && !unpaired; ++i) {
        if (data[i].isHighSurrogate()) {
            if (i + 1 < text.size() && data[i + 1].isLowSurrogate())
                ++i;
            else
                unpaired = true;
        } else if (data[i].isLowSurrogate()) {
            unpaired = true;
        }
    }
    QString subject = text;
    if (unpaired) {
        // data() detaches the copy, so the caller's text keeps its original surrogates for cutting
        // out the groups.
        QChar *out = subject.data();
        for (qsizetype i = 0; i < subject.size(); ++i) {
            if (out[i].isHighSurrogate() && i + 1 < subject.size() && out[i + 1].isLowSurrogate())
                ++i;
            else if (out[i].isSurrogate())
                out[i] = QChar(QChar::ReplacementCharacter);
        }
    }

    // An expression that failed to compile gives no match here, so the caller sees the same result
    // as for a text that does not fit.
    const QRegularExpressionMatch m = m_regex.match(subject);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList groups;
    for (int g = 1; g <= m_regex.captureCount(); ++g) {
        // A group that took no part reports -1. It still gets an empty entry, so later groups keep
        // their positions.
        const qsizetype start = m.capturedStart(g);
        groups << (start < 0 ? QString() : text.mid(start, m.capturedLength(g)));
    }
    return groups;
}
