#include "data/services/ndjson_line_reader.h"

#include <QtCore/QStringDecoder>

#include <stdexcept>

QString NdjsonLineReader::decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::invalid_argument("Invalid UTF-8 byte sequence in stream line");
    return text;
}

QList<QString> NdjsonLineReader::feed(const QByteArray &chunk)
{
    QList<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const char c = chunk.at(i);
        if (c != '\n' && c != '\r')
            continue;
        m_pending.append(chunk.constData() + start, i - start);
        start = i + 1;
        // "\r\n" gives an empty line between the two bytes, which readers skip like any blank line.
        lines.append(decodeUtf8(m_pending));
        m_pending.clear();
    }
    m_pending.append(chunk.constData() + start, chunk.size() - start);
    return lines;
}

std::optional<QString> NdjsonLineReader::finish()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    const QByteArray rest = m_pending;
    m_pending.clear();
    return decodeUtf8(rest);
}
