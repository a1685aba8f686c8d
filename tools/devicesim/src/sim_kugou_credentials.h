#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>

namespace devicesim {

// The player's side of the Kugou credentials exchange: it enciphers its open-API credentials
// to the public key the app sends (RSA PKCS#1 v1.5) and answers the Base64 of the block.
struct SimKugouCredentials {
    QString pid = QStringLiteral("kg_pid_20431");
    QString pkey = QStringLiteral("kgpk_7f3a9c1e5b2d4086af1c3e5b7d9f0a2c");
    // Seconds since the Unix epoch; 0 means no known expiry.
    qint64 expiresAt = 1893456000;
    QString profile = QStringLiteral("sim-hifi");
    // Also answer data.expiresAt beside the payload, with this value.
    bool expiresAtBeside = false;
    qint64 besideExpiresAt = 1893459600;

    enum class Fault {
        none,
        serverError,       // code 500 with faultMessage
        noPayload,         // code 200 without encryptedPayload
        notBase64,         // a payload that is no Base64
        otherKey,          // enciphered to a key of the player's own
        notJson,           // the deciphered text is no JSON
        missingPid,
        missingPkey,
        expiresOnlyBeside, // no expiresAt in the text, besideExpiresAt next to the payload
    };
    Fault fault = Fault::none;
    QString faultMessage = QStringLiteral("凭据服务暂不可用");

    // Exchanges answered (every POST with a public key).
    int exchanges = 0;
    // Enciphers in place of the simulator's own OpenSSL call (a test's second implementation):
    // given the hexadecimal modulus and exponent and the text, the raw cipher block.
    std::function<QByteArray(const QString &modulusHex, const QString &exponentHex, const QByteArray &plain)> encipher;

    // The text the player enciphers: {pid, pkey, expiresAt, profile} in this order.
    nlohmann::ordered_json plainCredentials() const;
    // The reply to one exchange, with the HTTP status it goes out with.
    nlohmann::ordered_json answer(const QString &modulusHex, const QString &exponentHex, int *httpStatus);
};

// RSA PKCS#1 v1.5 of the text to the key given in hexadecimal; empty when the key is unusable
// or the text does not fit one block.
QByteArray simRsaEncipher(const QString &modulusHex, const QString &exponentHex, const QByteArray &plain);

} // namespace devicesim
