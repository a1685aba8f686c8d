/*
 * Turns a value of loose shape, a list, u8 elements or plain text, into byte values from 0 to 255.
 * The three public readers share read and differ only in the TextRules they pass, which decide how
 * text is split. Lists do not depend on those rules. A number outside the byte range makes the
 * whole value unreadable, so the bytes after it cannot slip out of place.
 */
#include "data/models/dac_byte_reader.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <algorithm>

namespace DacByteReader {

namespace {

enum class TextRules { tunnel, outputPort, audioFormat };

const QRegularExpression &u8Pattern()
{
    // The lazy group ends at the nearest closing tag, which keeps neighbouring elements apart.
    // Attributes, any letter case and line breaks inside are accepted.
    static const QRegularExpression re(QStringLiteral("<\\s*u8(?:\\s[^>]*)?>(.*?)<\\s*/\\s*u8\\s*>"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Only the 0x prefix means hex: "0x1F" gives 31, "10" gives ten, and "1F", "0x" and "256" give
// nothing.
std::optional<int> byteFromText(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    qlonglong value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(text).mid(2);
        if (digits.isEmpty())
            return std::nullopt;
        value = digits.toLongLong(&ok, 16);
    } else {
        value = text.toLongLong(&ok, 10);
    }
    if (!ok || value < 0 || value > 255)
        return std::nullopt;
    return int(value);
}

// Keeps the UTF-16 codes as they are, so values above 255 can occur; isStructuredPacket refuses
// those.
Bytes codesOf(QStringView text)
{
    Bytes out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode());
    return out;
}

bool isLatinLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isQuote(QChar c) { return c == u'\'' || c == u'"' || c == u'`'; }

// "102: DAC-R4 V1.0" (or "0x66,…"): the identity reply written as text.
std::optional<Bytes> identityText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(?:0[xX]66|102)\\s*[,;:\\s]\\s*(.+)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringView rest = QStringView(match.capturedView(1)).trimmed();
    // Commas, spaces and quotes around the words are wrapping and are peeled off both ends.
    const auto strip = [](QChar c) { return c == u',' || c.isSpace() || isQuote(c); };
    while (!rest.isEmpty() && strip(rest.front()))
        rest = rest.mid(1);
    while (!rest.isEmpty() && strip(rest.back()))
        rest.chop(1);
    if (rest.isEmpty())
        return std::nullopt;
    // The letters must be the text's own: the x of "0x66,0x44,…" makes no identity of a hex list.
    static const QRegularExpression hexNumber(QStringLiteral("0[xX][0-9A-Fa-f]+"));
    const QString words = rest.toString().remove(hexNumber);
    // "102, 68, 65" has no letters of its own and is left to the token rule, which reads it as
    // three bytes.
    if (std::none_of(words.begin(), words.end(), isLatinLetter))
        return std::nullopt;
    // The leading byte is 102 whether the text spelled it 102 or 0x66.
    Bytes out{102};
    for (QChar c : rest) {
        if (c.unicode() <= 255)
            out.append(c.unicode());
    }
    if (out.size() < 2)
        return std::nullopt;
    return out;
}

// Reads an unbroken run of digit pairs: "640050" gives 100, 0, 80. Digits alone count as hex too,
// so "1000" gives 16, 0.
std::optional<Bytes> hexString(const QString &text)
{
    if (text.size() < 2 || text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    Bytes out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2)
        out.append(QStringView(text).mid(i, 2).toInt(nullptr, 16));
    return out;
}

// Tunnel tokens: hex, decimal, quoted texts and runs of exactly three letters.
std::optional<Bytes> tunnelTokens(const QString &text)
{
    static const QRegularExpression token(
        QStringLiteral("0[xX][0-9A-Fa-f]+|\\d+|'([^']*)'|\"([^\"]*)\"|(?<![A-Za-z])([A-Za-z]{3})(?![A-Za-z])"));
    Bytes out;
    bool any = false;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Kept apart from out because an empty quoted text is a token that adds no byte.
        any = true;
        // A group that took no part has start -1, so this test also recognises empty quotes, which
        // a test of the captured text would miss.
        if (m.capturedStart(1) >= 0 || m.capturedStart(2) >= 0) {
            const QStringView inside = m.capturedStart(1) >= 0 ? m.capturedView(1) : m.capturedView(2);
            for (QChar c : inside) {
                if (c.unicode() > 255)
                    return std::nullopt;
                out.append(c.unicode());
            }
        } else if (m.capturedStart(3) >= 0) {
            // Letters are stored in upper case: pcm gives 80, 67, 77.
            out.append(codesOf(m.captured(3).toUpper()));
        } else {
            const std::optional<int> byte = byteFromText(m.captured(0));
            if (!byte)
                return std::nullopt;
            out.append(*byte);
        }
    }
    if (!any)
        return std::nullopt;
    return out;
}

// The order matters. An identity text left to the tokens would lose letters: "102: DAC-R4 V1.0"
// would shrink to 102, DAC, 4, 1, 0.
std::optional<Bytes> tunnelTextRules(const QString &text)
{
    if (auto bytes = identityText(text))
        return bytes;
    if (auto bytes = hexString(text))
        return bytes;
    // The text may be the packet itself, one character for each byte; a leading "d" is then 100.
    const Bytes codes = codesOf(text);
    if (isStructuredPacket(codes))
        return codes;
    static const QRegularExpression listLike(QStringLiteral("0[xX]|[,;:\\s'\"]"));
    // A word without separator, quote or 0x is refused here and not searched for tokens.
    if (listLike.match(text).hasMatch())
        return tunnelTokens(text);
    return std::nullopt;
}

// The output port's text rule: every hex and decimal number is a byte; one at least.
std::optional<Bytes> numberTokens(const QString &text)
{
    // Words around the numbers are ignored: "port 2" gives 2, while "port 300" gives nothing.
    static const QRegularExpression token(QStringLiteral("0[xX][0-9A-Fa-f]+|\\d+"));
    Bytes out;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        const std::optional<int> byte = byteFromText(it.next().captured(0));
        if (!byte)
            return std::nullopt;
        out.append(*byte);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// The decode format's token rule: numbers, a single quoted letter, runs of three letters.
std::optional<Bytes> formatTokens(const QString &text)
{
    // Quotes count only around a single letter, but 'PCM' is still found through the run of three
    // letters inside them.
    static const QRegularExpression token(
        QStringLiteral("0[xX][0-9A-Fa-f]+|\\d+|'([A-Za-z])'|\"([A-Za-z])\"|(?<![A-Za-z])([A-Za-z]{3})(?![A-Za-z])"));
    Bytes out;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(1) >= 0 || m.capturedStart(2) >= 0) {
            const QString letter = (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2)).toUpper();
            out.append(letter.at(0).unicode());
        } else if (m.capturedStart(3) >= 0) {
            out.append(codesOf(m.captured(3).toUpper()));
        } else {
            const std::optional<int> byte = byteFromText(m.captured(0));
            if (!byte)
                return std::nullopt;
            out.append(*byte);
        }
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<Bytes> textRules(TextRules rules, const QString &text)
{
    switch (rules) {
    case TextRules::tunnel: return tunnelTextRules(text);
    case TextRules::outputPort: return numberTokens(text);
    case TextRules::audioFormat: return formatTokens(text);
    }
    return std::nullopt;
}

// A list is read item by item, u8 elements are read in order and joined, and other text goes to
// the rules.
std::optional<Bytes> read(TextRules rules, const QVariant &raw)
{
    if (raw.typeId() == QMetaType::QVariantList || raw.typeId() == QMetaType::QStringList) {
        const QVariantList list = raw.toList();
        Bytes out;
        out.reserve(list.size());
        // A list of integers is taken whole or not at all; other lists item by item.
        for (const QVariant &item : list) {
            const std::optional<int> byte = byteFromItem(item);
            if (!byte)
                return std::nullopt;
            out.append(*byte);
        }
        // An empty list gives an empty result and not nullopt, so callers have to check the size.
        return out;
    }
    if (raw.isNull() || !raw.isValid())
        return std::nullopt;
    const QString text = raw.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QRegularExpressionMatchIterator it = u8Pattern().globalMatch(text);
    // Once there is a u8 element, text outside the elements is ignored.
    if (it.hasNext()) {
        Bytes out;
        while (it.hasNext()) {
            const QString content = it.next().captured(1).trimmed();
            // A plain number is tried before the rules, because the tunnel's hex rule would read
            // an element holding 64 as 100.
            if (const std::optional<int> byte = byteFromText(content)) {
                out.append(*byte);
                continue;
            }
            const std::optional<Bytes> more = textRules(rules, content);
            if (!more)
                return std::nullopt;
            out.append(*more);
        }
        return out;
    }
    return textRules(rules, text);
}

} // namespace

// Booleans and reals do not count, so true is not taken for the byte 1.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

std::optional<int> byteFromItem(const QVariant &item)
{
    if (isInteger(item)) {
        const qlonglong value = item.toLongLong();
        // Checked while the value is still wide; narrowed first, 4294967296 could pass as 0.
        if (value < 0 || value > 255)
            return std::nullopt;
        return int(value);
    }
    if (item.typeId() == QMetaType::QString)
        return byteFromText(item.toString());
    return std::nullopt;
}

// Recognises a packet by its first byte and then checks the length and content that kind needs.
// tunnelTextRules relies on it to tell packet text from other text, so loosening a case changes
// how text is read.
bool isStructuredPacket(const Bytes &codes)
{
    if (codes.isEmpty())
        return false;
    for (int code : codes) {
        if (code < 0 || code > 255)
            return false;
    }
    // Stops at the end of the codes, so a count that is too large gives a shorter text.
    const auto textOf = [&](qsizetype from, qsizetype count) {
        QString out;
        for (qsizetype i = from; i < from + count && i < codes.size(); ++i)
            out.append(QChar(char16_t(codes[i])));
        return out;
    };
    switch (codes.front()) {
    case 100: {
        if (codes.size() != 8)
            return false;
        const QString format = textOf(1, 3).toUpper();
        return format == QLatin1String("PCM") || format == QLatin1String("DSD") || format == QLatin1String("DOP")
            || format == QLatin1String("MQA");
    }
    case 101:
        // The second byte may be 0, 1 or 2.
        return codes.size() == 2 && codes[1] < 3;
    case 102:
        // The size test ensures there is something after the first byte; spaces before the name
        // and its letter case do not matter.
        return codes.size() >= 2 && textOf(1, codes.size() - 1).trimmed().toUpper().startsWith(QLatin1String("DAC-"));
    case 103:
        // Only the length is checked for this kind, not the two bytes that follow.
        return codes.size() == 3;
    default:
        return false;
    }
}

std::optional<Bytes> tunnelBytes(const QVariant &raw) { return read(TextRules::tunnel, raw); }

std::optional<Bytes> outputPortBytes(const QVariant &raw) { return read(TextRules::outputPort, raw); }

std::optional<Bytes> audioFormatBytes(const QVariant &raw) { return read(TextRules::audioFormat, raw); }

} // namespace DacByteReader
