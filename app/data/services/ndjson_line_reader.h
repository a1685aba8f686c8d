#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Splits a newline-delimited byte stream into lines as its chunks arrive. A chunk may end
// anywhere, inside a line or inside a multi-byte UTF-8 character: lines are cut at the byte
// level (a line break byte never occurs inside a UTF-8 sequence) and decoded only when whole.
class NdjsonLineReader {
public:
    // The lines this chunk completes, decoded; throws std::invalid_argument on malformed UTF-8.
    QList<QString> feed(const QByteArray &chunk);
    // The text after the last line break, once the stream has ended; none when nothing is left.
    std::optional<QString> finish();
    // The bytes of the line not yet ended.
    qsizetype pendingSize() const { return m_pending.size(); }

    static QString decodeUtf8(const QByteArray &bytes);

private:
    QByteArray m_pending;
};
