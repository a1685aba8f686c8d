/*
 * Reads a microphone's calibration text into its sensitivity, serial number, orientation and
 * response curve, and hands the curve on as a variant map. parse evens out the line ends, finds
 * the header, collects the points, checks their coverage and last settles the orientation. Lines
 * that are not two numbers are skipped, but a bad header or point throws AudioFormatError, so a
 * caller never receives a half-read calibration.
 */
#include "core/audio/microphone_calibration.h"

#include "core/audio/audio_format_error.h"

#include <QtCore/QRegularExpression>

#include <charconv>
#include <cmath>

QString microphoneCalibrationOrientationText(MicrophoneCalibrationOrientation orientation)
{
    // The type name is part of the text, and any value other than degrees90 gives the degrees0
    // form.
    return orientation == MicrophoneCalibrationOrientation::degrees90
        ? QStringLiteral("MicrophoneCalibrationOrientation.degrees90")
        : QStringLiteral("MicrophoneCalibrationOrientation.degrees0");
}

// Accepts forms such as "1.", ".5" and "-3e-2", and refuses "1,5", "inf" and surrounding blanks.
// On failure value is left untouched.
bool parseCalibrationNumber(QStringView text, double &value)
{
    static const QRegularExpression form(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (text.isEmpty() || !form.match(text.toString()).hasMatch())
        return false;
    // The text is ASCII now; from_chars reads it in the C locale whatever the process locale is.
    const QByteArray ascii = text.toLatin1();
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();
    // from_chars takes a leading minus but not a plus.
    if (*begin == '+')
        ++begin;
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // An out-of-range number is still well formed, but from_chars leaves parsed unset for it, so
    // the value is chosen by hand below.
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large a magnitude reads as infinite (later refused as not finite); too small as zero.
        const bool negative = ascii.startsWith('-');
        // So 1e999 becomes infinite, -1e999 minus infinity and 1e-999 zero.
        const bool huge = ascii.toLower().contains("e") && !ascii.toLower().contains("e-");
        parsed = huge ? (negative ? -INFINITY : INFINITY) : 0.0;
    }
    value = parsed;
    return true;
}

MicrophoneCalibration MicrophoneCalibration::parse(const QString &source, const QString &fileName)
{
    QString text = source;
    // The pair goes first; otherwise each CRLF would become two line ends, and the blank lines
    // would use up the eight lines searched for the header.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));

    // Matches, for example, "Sens Factor =-1.5dB, SERNO: AB12", capturing -1.5 and AB12.
    static const QRegularExpression header(
        QStringLiteral("Sens\\s*Factor\\s*=\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))\\s*dB\\s*,\\s*SERNO\\s*:\\s*([A-Za-z0-9_-]+)"),
        QRegularExpression::CaseInsensitiveOption);

    // Quotes go before the trim, so blanks just inside them are removed as well.
    auto clean = [](const QString &line) { return QString(line).remove(QLatin1Char('"')).trimmed(); };

    QRegularExpressionMatch match;
    for (qsizetype i = 0; i < lines.size() && i < 8; ++i) {
        match = header.match(clean(lines.at(i)));
        if (match.hasMatch())
            break;
    }
    if (!match.hasMatch())
        throw AudioFormatError(QStringLiteral("Calibration header must contain Sens Factor and SERNO"));

    MicrophoneCalibration calibration;
    double sensitivity = 0.0;
    const QString serial = match.captured(2).trimmed();
    if (!parseCalibrationNumber(match.capturedView(1), sensitivity) || !std::isfinite(sensitivity) || serial.isEmpty())
        throw AudioFormatError(QStringLiteral("Calibration identity is invalid"));
    calibration.m_sensitivityDb = sensitivity;
    calibration.m_serial = serial;

    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &raw : lines) {
        const QString line = clean(raw);
        if (line.isEmpty() || line.toLower().contains(QLatin1String("sens factor")))
            continue;
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        // Only blanks separate fields, so "20,1.5" is one field and is skipped, as is a line with
        // three columns.
        if (fields.size() != 2)
            continue;
        double frequency = 0.0;
        double response = 0.0;
        if (!parseCalibrationNumber(fields.at(0), frequency) || !parseCalibrationNumber(fields.at(1), response))
            continue;
        // From here the line counts as a point, so a bad value fails the whole parse instead of
        // being skipped. A response of exactly 30 dB either way is accepted.
        if (!std::isfinite(frequency) || !std::isfinite(response) || frequency <= 0.0 || std::fabs(response) > 30.0)
            throw AudioFormatError(QStringLiteral("Calibration point is invalid"));
        // Refuses duplicates as well as steps back, so neighbouring points always lie a nonzero
        // distance apart.
        if (!calibration.m_frequencies.isEmpty() && !(frequency > calibration.m_frequencies.last()))
            throw AudioFormatError(QStringLiteral("Calibration frequencies must be strictly increasing"));
        calibration.m_frequencies.append(frequency);
        calibration.m_responses.append(response);
    }
    // The count is tested first, which keeps first() and last() off an empty list. Points at
    // exactly 20 Hz and 20000 Hz satisfy the limits.
    if (calibration.m_frequencies.size() < 100 || calibration.m_frequencies.first() > 20.0
        || calibration.m_frequencies.last() < 20000.0)
        throw AudioFormatError(QStringLiteral("Calibration must cover at least 20 Hz to 20 kHz"));

    const QString name = fileName.toLower();
    const QString lowered = text.toLower();
    // Either the file name or any place in the text can mark a 90 degree calibration, in any
    // letter case; without such a mark it counts as 0 degrees.
    const bool rightAngle = name.contains(QLatin1String("90deg")) || name.contains(QStringLiteral("90°"))
        || lowered.contains(QLatin1String("90-degree")) || lowered.contains(QLatin1String("90 degree"));
    calibration.m_orientation = rightAngle ? MicrophoneCalibrationOrientation::degrees90
                                           : MicrophoneCalibrationOrientation::degrees0;
    return calibration;
}

// The two lists run in parallel: entry i of each belongs to the same point, in rising frequency.
QVariantMap MicrophoneCalibration::dspPayload() const
{
    QVariantList frequencies;
    QVariantList responses;
    frequencies.reserve(m_frequencies.size());
    responses.reserve(m_responses.size());
    for (double f : m_frequencies)
        frequencies.append(f);
    for (double r : m_responses)
        responses.append(r);
    return {{QStringLiteral("calibrationFrequencyHz"), frequencies},
            {QStringLiteral("calibrationResponseDb"), responses}};
}
