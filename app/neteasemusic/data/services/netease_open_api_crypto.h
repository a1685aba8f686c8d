#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <utility>

typedef struct evp_pkey_st EVP_PKEY;

// The key work of the cloud-music signing exchange: the app's package key pair, the package the
// player sends back encrypted to it, and the local signature used when no player can sign.
namespace NetEaseOpenApiCrypto {

using Json = nlohmann::ordered_json;
using RsaKey = std::shared_ptr<EVP_PKEY>;
using Fields = QList<std::pair<QString, QString>>;

// The one text every unreadable package gives: which step failed is not told.
inline constexpr char kPackageUnreadable[] = "NetEase sign package could not be opened";

// Reads DER elements one after another; every failure is a format failure of the service.
class _DerReader {
public:
    explicit _DerReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The content of the next element, which must carry the expected tag.
    QByteArray readElement(quint8 tag);
    bool atEnd() const { return m_position >= m_bytes.size(); }

private:
    quint8 readByte();
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// An INTEGER's content as its unsigned big-endian bytes: empty is 0, one leading zero dropped.
QByteArray _decodeDerInteger(const QByteArray &content);

// An RSA private key from PEM text (PKCS#1 or PKCS#8, LF or CRLF line ends).
RsaKey _parseRsaPrivateKeyFromPem(const QString &pem);
RsaKey _parsePkcs1PrivateKey(const QByteArray &der);
RsaKey _parsePkcs8PrivateKey(const QByteArray &der);

// A fresh 2048-bit pair with exponent 65537; blocks for a while.
RsaKey generatePackageKeyPair();
// The same on a worker thread; the caller's event loop keeps running while it waits.
QCoro::Task<RsaKey> generatePackageKeyPairOffThread();
// Runs each generation off the thread through the given function instead (tests that open
// many pages hand out a pair made once); an empty function restores the generator.
void setPackageKeyGenerator(std::function<RsaKey()> generator);

// {"modulus":…,"exponent":…} as JSON text, each the shortest big-endian bytes in base64url
// without padding.
QString _encodeClientPublicKey(EVP_PKEY *key);
// Base64url without "=" of the number's shortest big-endian bytes (zero gives one zero byte).
QString _base64UrlOfUnsigned(QByteArray bigEndian);

// Opens the package the player sent in its reply's data: RSA PKCS#1 v1.5 key wrap and
// AES-256-GCM with the tag after the ciphertext. The plaintext JSON object, or an empty object
// when it is no object.
Json _decryptOpenApiSignPackage(const Json &data, EVP_PKEY *privateKey);

// Non-empty fields (trimmed test, raw value) sorted by key in code-unit order, joined key=value&…
QString _buildCanonicalString(const Fields &fields);
// RSASSA-PKCS1-v1_5 with SHA-256 over the canonical string, in standard base64.
QString _buildSign(const Fields &fields, EVP_PKEY *privateKey);

} // namespace NetEaseOpenApiCrypto
