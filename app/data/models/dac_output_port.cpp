/*
 * Turns an output port into its texts and reads one back from a reply. The enum value is at once
 * the code on the wire and the index of the name table, so reordering the enum would change both.
 * parse relies on the byte reader for the shape of the reply and on fromCode for the known codes.
 */
#include "data/models/dac_output_port.h"

#include "data/models/dac_byte_reader.h"

QString DacOutputPort::label() const
{
    switch (m_value) {
    case xlr: return QStringLiteral("XLR");
    case aux: return QStringLiteral("RCA");
    case xlrAux: return QStringLiteral("XLR,RCA");
    }
    return QString();
}

QString DacOutputPort::protocolName() const
{
    switch (m_value) {
    case xlr: return QStringLiteral("XLR");
    case aux: return QStringLiteral("AUX");
    case xlrAux: return QStringLiteral("XLR/AUX");
    }
    return QString();
}

QString DacOutputPort::tunnelValue() const
{
    return QStringLiteral("2,") + QString::number(code());
}

QString DacOutputPort::toString() const
{
    static const char *const names[] = {"xlr", "aux", "xlrAux"};
    return QStringLiteral("DacOutputPort.") + QLatin1String(names[int(m_value)]);
}

std::optional<DacOutputPort> DacOutputPort::fromCode(int code)
{
    for (DacOutputPort port : values()) {
        if (port.code() == code)
            return port;
    }
    return std::nullopt;
}

std::optional<DacOutputPort> DacOutputPort::parse(const QVariant &value)
{
    const std::optional<QList<int>> bytes = DacByteReader::outputPortBytes(value);
    // The length must be exact: 101,1 gives aux, while 101 alone or 101,1,0 gives none.
    if (!bytes || bytes->size() != 2 || bytes->at(0) != 101)
        return std::nullopt;
    return fromCode(bytes->at(1));
}
