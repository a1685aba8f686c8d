/*
 * Sorts a scanned text into ignored, malformed or device by checking the prefix, the strict URI
 * syntax and then the address in the query. The result starts as ignored, so an early return needs
 * no further mark.
 */
#include "screens/device_add/qr_pairing_code.h"

#include "screens/device_add/device_address_input.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

namespace {

// Query decoding as URIs define it for forms: '+' is a space, then percent escapes.
QString decodeQueryComponent(QString part)
{
    // Must come before the percent decoding, or an escaped plus would turn into a space: "a+b%2Bc"
    // gives "a b+c".
    part.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

QrPairingCode QrPairingCode::parse(const QString &text)
{
    QrPairingCode out;
    if (!text.startsWith(QLatin1String(kPrefix)))
        return out;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        out.kind = Kind::malformed;
        out.error = url.errorString();
        return out;
    }
    // Later keys replace earlier ones; a key without '=' has an empty value.
    QHash<QString, QString> query;
    // Split while still encoded, so an escaped separator stays inside its value: "name=A%26B" is
    // one pair and gives "A&B".
    const QString encoded = url.query(QUrl::FullyEncoded);
    for (const QString &pair : encoded.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        // A pair with nothing before the '=' has no key and is dropped.
        if (eq == 0)
            continue;
        if (eq < 0)
            query.insert(decodeQueryComponent(pair), QString());
        else
            query.insert(decodeQueryComponent(pair.left(eq)), decodeQueryComponent(pair.mid(eq + 1)));
    }
    const DeviceAddressInput address = DeviceAddressInput::check(query.value(QStringLiteral("ip")));
    if (!address.isValid())
        return out;
    out.kind = Kind::device;
    out.ip = address.normalized;
    if (const auto it = query.constFind(QStringLiteral("name")); it != query.constEnd())
        out.name = *it;
    const QString model = query.value(QStringLiteral("deviceModel"));
    if (!model.isEmpty())
        out.model = model;
    return out;
}
