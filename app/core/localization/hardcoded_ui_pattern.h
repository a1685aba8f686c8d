#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One anchored expression of the translation tables, written in the ECMAScript dialect
// (no multi-line, ignore-case, Unicode or dot-all flag) and run by QRegularExpression.
// The source is rewritten so that PCRE2 keeps the ECMAScript meaning:
// "$" matches only at the very end (PCRE2 also matches before a final line feed),
// "." excludes every ECMAScript line terminator (LF, CR, U+2028, U+2029),
// and "\s" is ECMAScript's white space, Unicode spaces included.
// A cheap check of the literal head and tail, and of where line breaks may stand, runs first,
// so long texts that cannot match never reach the backtracking engine.
class HardcodedUiPattern {
public:
    explicit HardcodedUiPattern(const QString &ecmaSource);

    QString source() const { return m_source; }
    bool isValid() const { return m_regex.isValid(); }

    // The groups 1..n of the first match from position 0 (index 0 of the list is group 1),
    // each as matched; a group that took no part gives an empty text. Nothing when it does not match.
    std::optional<QStringList> match(const QString &text) const;

    // The PCRE2 form of an ECMAScript source, as described above.
    static QString toPcre(const QString &ecmaSource);

    static bool isEcmaWhitespace(char16_t c);
    static bool isLineTerminator(char16_t c);

private:
    bool mayMatch(const QString &text) const;

    QString m_source;
    QRegularExpression m_regex;
    QString m_head;
    QString m_tail;
    int m_minLength = 0;
    int m_whitespaceRuns = 0;
    bool m_prefilter = true;
};
