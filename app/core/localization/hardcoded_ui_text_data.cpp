/*
 * Turns one UTF-8 text block into lists of decoded fields, so that translation tables can be kept
 * as plain lines instead of code. Control runs from pairRows to sectionRows, which cuts the block
 * into lines and picks those of the wanted section, and from there to unescapeField for each
 * field. The functions share no state and build new lists on each call, so a caller that looks
 * texts up often should keep the result. Malformed rows raise no error: they come through as they
 * are in sectionRows and are dropped in pairRows.
 */
#include "core/localization/hardcoded_ui_text_data.h"

namespace hardcoded_ui_data {

// Decodes in a single pass from left to right, so a character produced by one escape is never read
// as the start of another. The four characters \\d+ become \d+, which is how a regular expression
// keeps its backslash, and \\n becomes a backslash followed by n, not a line break. A backslash
// before any character other than n or t just disappears, so a lone \( in a table row would turn
// into a plain bracket and open a group.
QString unescapeField(QStringView field)
{
    // Fields without a backslash need no decoding and are copied in one go.
    if (!field.contains(QLatin1Char('\\')))
        return field.toString();
    QString out;
    // Each escape shrinks two characters to one and the rest are copied one for one, so the input
    // length is an upper bound for the output.
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // The bounds test keeps the look-ahead inside the field. A backslash that is the last
        // character has no partner and falls to the else branch, which keeps it as it is.
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            // Advancing i here consumes the escaped character too; without it the second backslash
            // of a pair would be read again as the start of a new escape.
            const QChar next = field.at(++i);
            if (next == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (next == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += next;
        } else {
            out += c;
        }
    }
    return out;
}

// Scans the whole block on each call and returns the rows in block order. A section name that is
// not found gives an empty list, and a name that heads several sections gives the rows of all of
// them. The name must match the header exactly, including case and trailing spaces.
QList<Row> sectionRows(std::string_view data, std::string_view section)
{
    QList<Row> rows;
    // An empty section name selects the rows before the first header, or the whole block if it has
    // no header. The first header ends that selection, since a header name holds at least one
    // character and so never equals the empty name.
    bool inSection = section.empty();
    size_t pos = 0;
    while (pos < data.size()) {
        // Searching the raw bytes for a line break cannot cut a character in half, because in
        // UTF-8 that byte value never occurs inside a multi-byte sequence.
        size_t end = data.find('\n', pos);
        // The last line may lack a line break; it then runs to the end of the block and is still
        // read.
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view line = data.substr(pos, end - pos);
        // Moves on before any of the continue statements below, so that a skipped line cannot
        // stall the loop. After an unterminated last line pos is one past the size, which also
        // ends the loop.
        pos = end + 1;
        if (line.empty())
            continue;
        // Only a hash, a space and at least one more character make a header. A data row must
        // therefore not begin with a hash and a space: it would be taken for a header and would
        // also end the current section.
        if (line.size() > 2 && line[0] == '#' && line[1] == ' ') {
            // Recomputed at each header, so one assignment both opens the wanted section and
            // closes it at the next one.
            inSection = line.substr(2) == section;
            continue;
        }
        if (!inSection)
            continue;
        // Decoded into a local string that must outlive the loop below, because the split fields
        // are views into it and own no text.
        const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
        Row row;
        // Splitting comes before unescaping, so a tab written as an escape stays inside its field
        // instead of starting a new one. Empty fields are kept: a row that ends in a tab has an
        // empty last field, and the positions of the others do not shift.
        for (const QStringView field : QStringView(text).split(QLatin1Char('\t')))
            row.fields << unescapeField(field);
        rows << row;
    }
    return rows;
}

// Keeps table order and duplicates, which matters for tables whose rows are tried one after the
// other; a map would lose both.
QList<std::pair<QString, QString>> pairRows(std::string_view data, std::string_view section)
{
    QList<std::pair<QString, QString>> pairs;
    for (const Row &row : sectionRows(data, section)) {
        // A row with a missing or surplus tab is left out without notice, so an entry that seems
        // to have no effect may have the wrong number of tabs. The test also guards the two at()
        // calls, which require the index to exist.
        if (row.fields.size() == 2)
            pairs.append({row.fields.at(0), row.fields.at(1)});
    }
    return pairs;
}

} // namespace hardcoded_ui_data
