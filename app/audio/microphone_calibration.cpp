/*
 * Turns the text of a microphone's calibration file into a validated object, or throws.
 * MicrophoneCalibration::parse walks the lines twice: first to find the identity header near the
 * top, then from the start again to collect the frequency and response pairs.
 * parseCalibrationNumber decides what counts as a number in both passes, and so which lines are
 * points at all. The two lists grow together, which lets dspPayload hand them on as parallel
 * lists.
 */
#include "audio/microphone_calibration.h"

#include "audio/audio_format_error.h"

#include <QtCore/QRegularExpression>

#include <charconv>
#include <cmath>

QString microphoneCalibrationOrientationText(MicrophoneCalibrationOrientation orientation)
{
    return orientation == MicrophoneCalibrationOrientation::degrees90
        ? QStringLiteral("MicrophoneCalibrationOrientation.degrees90")
        : QStringLiteral("MicrophoneCalibrationOrientation.degrees0");
}

// Leaves value untouched when it returns false, so callers must test the result first.
bool parseCalibrationNumber(QStringView text, double &value)
{
    // [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, checked by hand: this runs for every
    // field of a file of tens of thousands of lines.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        fraction = digits();
    }
    // A digit is required on one side of the point: "5." and ".5" pass, "." and "+" do not.
    if (whole == 0 && fraction == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != n)
        return false;

    // The text is ASCII now; from_chars reads it in the C locale whatever the process locale is.
    char buffer[128];
    // Text of 128 characters or more is refused as no number, so the copy below cannot overrun the
    // buffer.
    if (n >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype k = 0; k < n; ++k)
        buffer[k] = char(text[k].unicode());
    const char *begin = buffer;
    const char *end = buffer + n;
    const bool negative = *begin == '-';
    // from_chars accepts a leading minus but no plus, so the plus is stepped over.
    if (*begin == '+')
        ++begin;
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large a magnitude reads as infinite (and is then refused as not finite); too small as zero.
        const QStringView lowered = text;
        // With at most 127 characters, plain digits cannot leave the range of a double, so the
        // exponent's sign tells the two cases apart: "1e-400" becomes 0 and "-1e400" negative
        // infinity.
        const bool tiny = lowered.contains(u"e-", Qt::CaseInsensitive);
        parsed = tiny ? 0.0 : (negative ? -INFINITY : INFINITY);
    }
    value = parsed;
    return true;
}

MicrophoneCalibration MicrophoneCalibration::parse(const QString &source, const QString &fileName)
{
    QString text = source;
    if (text.contains(QLatin1Char('\r'))) {
        // The pairs go first; replacing single carriage returns first would make two line ends of
        // each pair, and the extra empty lines would count towards the eight searched for the
        // header.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // The lines are read in place, not split into strings of their own.
    const QStringView all(text);
    qsizetype lineStart = 0;
    const auto nextLine = [&](QStringView &line) {
        // The test is "greater than", so text ending in a line break yields one last empty line:
        // for "a\n" the starts are 0 and 2, and 3 ends the walk.
        if (lineStart > all.size())
            return false;
        qsizetype end = all.indexOf(QLatin1Char('\n'), lineStart);
        if (end < 0)
            end = all.size();
        line = all.sliced(lineStart, end - lineStart);
        lineStart = end + 1;
        return true;
    };

    static const QRegularExpression header(
        QStringLiteral("Sens\\s*Factor\\s*=\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))\\s*dB\\s*,\\s*SERNO\\s*:\\s*([A-Za-z0-9_-]+)"),
        QRegularExpression::CaseInsensitiveOption);

    auto clean = [](QStringView line) { return line.toString().remove(QLatin1Char('"')).trimmed(); };

    QRegularExpressionMatch match;
    QStringView first;
    // The header has to be among the first eight lines. For example, "Sens Factor =-1.5dB, SERNO:
    // 70A1" gives the sensitivity -1.5 and the serial 70A1.
    for (int i = 0; i < 8 && nextLine(first); ++i) {
        match = header.match(clean(first));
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

    // A line with the header's words is left out with the other lines that are not two numbers:
    // its words are fields that are no number.
    lineStart = 0;
    QStringView raw;
    // Lives outside the loop body because line and fields are views into it while a quoted line is
    // handled.
    QString cleaned;
    QStringView fields[3];
    while (nextLine(raw)) {
        QStringView line = raw;
        if (raw.contains(QLatin1Char('"'))) {
            cleaned = clean(raw);
            line = cleaned;
        }
        // The whitespace-separated fields, up to one more than a point has.
        int count = 0;
        qsizetype at = 0;
        while (at < line.size() && count < 3) {
            while (at < line.size() && line[at].isSpace())
                ++at;
            const qsizetype from = at;
            while (at < line.size() && !line[at].isSpace())
                ++at;
            if (at > from)
                fields[count++] = line.sliced(from, at - from);
        }
        // A line with a third column is skipped, not cut to two: "1000 0.5 180" adds no point.
        if (count != 2)
            continue;
        double frequency = 0.0;
        double response = 0.0;
        if (!parseCalibrationNumber(fields[0], frequency) || !parseCalibrationNumber(fields[1], response))
            continue;
        // Two readable numbers make the line a point, and a bad point refuses the whole file
        // instead of being skipped: "25 31.0" fails on the 30 dB limit.
        if (!std::isfinite(frequency) || !std::isfinite(response) || frequency <= 0.0 || std::fabs(response) > 30.0)
            throw AudioFormatError(QStringLiteral("Calibration point is invalid"));
        // Equal neighbours fail too; interpolation later divides by the difference of their
        // logarithms.
        if (!calibration.m_frequencies.isEmpty() && !(frequency > calibration.m_frequencies.last()))
            throw AudioFormatError(QStringLiteral("Calibration frequencies must be strictly increasing"));
        calibration.m_frequencies.append(frequency);
        calibration.m_responses.append(response);
    }
    // The size is tested first, which keeps first() and last() off an empty list.
    if (calibration.m_frequencies.size() < 100 || calibration.m_frequencies.first() > 20.0
        || calibration.m_frequencies.last() < 20000.0)
        throw AudioFormatError(QStringLiteral("Calibration must cover at least 20 Hz to 20 kHz"));

    // The words are ASCII: searched without case they are found where the lowered text has them.
    const QString name = fileName.toLower();
    // One hint in either the file name or the text is enough; without any the orientation is
    // degrees0.
    const bool rightAngle = name.contains(QLatin1String("90deg")) || name.contains(QStringLiteral("90°"))
        || text.contains(QLatin1String("90-degree"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("90 degree"), Qt::CaseInsensitive);
    calibration.m_orientation = rightAngle ? MicrophoneCalibrationOrientation::degrees90
                                           : MicrophoneCalibrationOrientation::degrees0;
    return calibration;
}

// The keys are the ones readCalibration looks up, so the two must change together.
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
