/*
 * Checks typed text in steps, from trimming through the empty and shape tests to the range of each
 * part, and stops at the first failure with that status.
 */
#include "screens/device_add/device_address_input.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

DeviceAddressInput DeviceAddressInput::check(const QString &text)
{
    DeviceAddressInput out;
    out.trimmed = text.trimmed();
    if (out.trimmed.isEmpty()) {
        out.status = Status::empty;
        return out;
    }
    static const QRegularExpression dottedQuad(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    // \d would also take digits of other scripts; only ASCII digits make an address.
    static const QRegularExpression asciiOnly(QStringLiteral("^[0-9.]+$"));
    if (!dottedQuad.match(out.trimmed).hasMatch() || !asciiOnly.match(out.trimmed).hasMatch()) {
        out.status = Status::badFormat;
        return out;
    }
    QStringList parts;
    for (const QString &part : out.trimmed.split(QLatin1Char('.'))) {
        bool ok = false;
        // With base 10 given, "010" reads as 10 and not as octal. "256" has a valid shape but
        // fails here, and normalized is still empty then.
        const int value = part.toInt(&ok, 10);
        if (!ok || value < 0 || value > 255) {
            out.status = Status::partOutOfRange;
            return out;
        }
        parts.append(QString::number(value));
    }
    out.status = Status::ok;
    out.normalized = parts.join(QLatin1Char('.'));
    return out;
}
