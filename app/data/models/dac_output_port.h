#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// One of the DAC's analogue outputs, chosen through the tunnel with the command 2, code.
class DacOutputPort {
public:
    enum Value { xlr, aux, xlrAux };

    constexpr DacOutputPort(Value value)
        : m_value(value)
    {
    }

    constexpr Value value() const { return m_value; }
    // The one-byte code of the tunnel messages: 0, 1, 2.
    int code() const { return int(m_value); }
    // "XLR", "RCA", "XLR,RCA": for logs and messages.
    QString label() const;
    // "XLR", "AUX", "XLR/AUX": the DAC's own names, for logs.
    QString protocolName() const;
    // The output port command: 2, code.
    QList<int> bytes() const { return {2, code()}; }
    // The command in decimal for logs: "2,1" for aux.
    QString tunnelValue() const;
    // "DacOutputPort.aux".
    QString toString() const;

    static QList<DacOutputPort> values() { return {xlr, aux, xlrAux}; }
    static std::optional<DacOutputPort> fromCode(int code);
    // The port named by an output port reply: exactly 101, then a known code.
    static std::optional<DacOutputPort> parse(const QVariant &value);

    friend constexpr bool operator==(DacOutputPort a, DacOutputPort b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};
