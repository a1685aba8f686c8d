/*
 * Decodes the eight-byte decode-format reply into a format name, a rate and a label for display.
 * DacByteReader first brings the raw value into bytes; parse then checks the packet before it
 * reads the rate and picks the label.
 */
#include "data/models/dac_audio_format_info.h"

#include "data/models/dac_byte_reader.h"

namespace {

QString kiloHertzLabel(quint32 rate)
{
    if (rate % 1000 == 0)
        return QString::number(rate / 1000);
    QString text = QString::number(double(rate) / 1000.0, 'f', 1);
    // Rounding can leave a zero decimal: 11025 becomes "11.0" and then "11".
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

} // namespace

std::optional<DacAudioFormatInfo> DacAudioFormatInfo::parse(const QVariant &raw)
{
    const std::optional<QList<int>> bytes = DacByteReader::audioFormatBytes(raw);
    // The size test comes first and keeps the fixed indexes below in range.
    if (!bytes || bytes->size() != 8 || bytes->at(0) != 100)
        return std::nullopt;
    QString format;
    for (int i = 1; i <= 3; ++i)
        format.append(QChar(char16_t(bytes->at(i))));
    format = format.toUpper();
    if (format != QLatin1String("PCM") && format != QLatin1String("DSD") && format != QLatin1String("DOP")
        && format != QLatin1String("MQA"))
        return std::nullopt;
    // The bytes 0, 0, 172, 68 give 172 * 256 + 68 = 44100. Each is widened before the shift, so a
    // high first byte cannot reach an int's sign bit.
    const quint32 rate = (quint32(bytes->at(4)) << 24) | (quint32(bytes->at(5)) << 16) | (quint32(bytes->at(6)) << 8)
        | quint32(bytes->at(7));
    if (rate == 0)
        return std::nullopt;
    DacAudioFormatInfo info{.format = format, .sampleRate = int(qMin<quint32>(rate, quint32(INT_MAX)))};
    // 2822400 is 44100 * 64 and becomes "DSD64" without a unit; a DSD rate that fits no multiple
    // gets the kHz label.
    if (format == QLatin1String("DSD")) {
        for (quint32 base : {44100u, 48000u}) {
            for (quint32 multiple : {64u, 128u, 256u, 512u, 1024u}) {
                if (quint64(base) * multiple == rate) {
                    info.rateLabel = QStringLiteral("DSD") + QString::number(multiple);
                    return info;
                }
            }
        }
    }
    info.rateLabel = kiloHertzLabel(rate);
    info.unit = QStringLiteral("kHz");
    return info;
}

QString DacAudioFormatInfo::compactLabel() const
{
    const QString u = unit.trimmed();
    return u.isEmpty() ? rateLabel : rateLabel + u' ' + u;
}

DacAudioFormatInfo DacAudioFormatInfo::copyWith() const
{
    DacAudioFormatInfo stale = *this;
    stale.isStale = true;
    return stale;
}

QString DacAudioFormatInfo::toString() const
{
    return QStringLiteral("DacAudioFormatInfo(") + format + u' ' + compactLabel() + (isStale ? QStringLiteral(", stale)") : QStringLiteral(")"));
}
