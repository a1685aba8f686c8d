/*
 * Answers a credentials exchange by serialising the credentials, enciphering them to the caller's
 * RSA key and wrapping the Base64 in a JSON reply. answer() drives this and applies the selected
 * fault at the stage it concerns. Both the ordinary path and the wrong-key fault use
 * simRsaEncipher(), which rebuilds an OpenSSL key from hexadecimal text. An empty cipher block is
 * the signal for failure throughout.
 */
#include "sim_kugou_credentials.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

std::string s(const QString &text) { return text.toStdString(); }

Json reply(int code, const QString &message, Json data)
{
    Json j;
    j["code"] = code;
    j["message"] = s(message);
    j["data"] = std::move(data);
    return j;
}

// Returns a key the caller must free, or null when the numbers cannot be turned into one.
EVP_PKEY *publicKeyOf(const QString &modulusHex, const QString &exponentHex)
{
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    const QByteArray nHex = modulusHex.toLatin1();
    const QByteArray eHex = exponentHex.toLatin1();
    EVP_PKEY *key = nullptr;
    // BN_hex2bn returns how many digits it read, and comparing that with the length refuses
    // trailing rubbish: "10001zz" reads 5 of 7 characters.
    if (BN_hex2bn(&n, nHex.constData()) == nHex.size() && BN_hex2bn(&e, eHex.constData()) == eHex.size()) {
        OSSL_PARAM_BLD *build = OSSL_PARAM_BLD_new();
        OSSL_PARAM *params = nullptr;
        // The builder refers to n and e until OSSL_PARAM_BLD_to_param runs, so they are freed only
        // at the end.
        if (build && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n) == 1 && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e) == 1)
            params = OSSL_PARAM_BLD_to_param(build);
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        if (params && context && EVP_PKEY_fromdata_init(context) == 1)
            EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params);
        EVP_PKEY_CTX_free(context);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(build);
    }
    BN_free(n);
    BN_free(e);
    return key;
}

// A key pair of the player's own, for the wrong-key fault.
QByteArray encipherToOwnKey(const QByteArray &plain)
{
    // The key size is read as a variadic argument of type size_t, so the cast is needed; a plain
    // int would have the wrong type.
    EVP_PKEY *own = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    QByteArray out;
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    if (own && EVP_PKEY_get_bn_param(own, OSSL_PKEY_PARAM_RSA_N, &n) == 1 && EVP_PKEY_get_bn_param(own, OSSL_PKEY_PARAM_RSA_E, &e) == 1) {
        // The new key goes through hexadecimal so that it takes the same road as a key sent by the
        // app. Its private half is freed with the key, so the block cannot be deciphered
        // afterwards.
        char *nHex = BN_bn2hex(n);
        char *eHex = BN_bn2hex(e);
        out = simRsaEncipher(QString::fromLatin1(nHex), QString::fromLatin1(eHex), plain);
        OPENSSL_free(nHex);
        OPENSSL_free(eHex);
    }
    BN_free(n);
    BN_free(e);
    EVP_PKEY_free(own);
    return out;
}

} // namespace

QByteArray simRsaEncipher(const QString &modulusHex, const QString &exponentHex, const QByteArray &plain)
{
    EVP_PKEY *key = publicKeyOf(modulusHex, exponentHex);
    if (!key)
        return QByteArray();
    QByteArray out;
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new(key, nullptr);
    size_t size = 0;
    // The first encrypt call has no output buffer and only reports the size needed, 256 bytes for
    // a 2048-bit key.
    if (context && EVP_PKEY_encrypt_init(context) == 1 && EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1
        && EVP_PKEY_encrypt(context, nullptr, &size, reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size())) == 1) {
        out.resize(qsizetype(size));
        // PKCS#1 v1.5 padding takes at least 11 bytes, so a 2048-bit key holds at most 245 bytes
        // of text. Longer text fails here and the result is emptied.
        if (EVP_PKEY_encrypt(context, reinterpret_cast<unsigned char *>(out.data()), &size,
                             reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()))
            == 1)
            out.resize(qsizetype(size));
        else
            out.clear();
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    return out;
}

// A faulty field is left out altogether, not sent as null. The ordered JSON type keeps the fields
// in the order they are assigned.
Json SimKugouCredentials::plainCredentials() const
{
    Json j = Json::object();
    if (fault != Fault::missingPid)
        j["pid"] = s(pid);
    if (fault != Fault::missingPkey)
        j["pkey"] = s(pkey);
    if (fault != Fault::expiresOnlyBeside)
        j["expiresAt"] = expiresAt;
    j["profile"] = s(profile);
    return j;
}

Json SimKugouCredentials::answer(const QString &modulusHex, const QString &exponentHex, int *httpStatus)
{
    // Counted before any fault is looked at, so failed exchanges count too.
    ++exchanges;
    *httpStatus = 200;
    // The failure shows only in the body's code; the HTTP status stays 200.
    if (fault == Fault::serverError)
        return reply(500, faultMessage, nullptr);
    if (fault == Fault::noPayload)
        return reply(200, QStringLiteral("success"), Json::object());
    QByteArray encoded;
    if (fault == Fault::notBase64) {
        // '%' and '*' lie outside the Base64 alphabet. The key is not looked at on this path, so
        // an unusable one still gets code 200.
        encoded = QByteArrayLiteral("%%not*base64%%");
    } else {
        // The notJson text is enciphered properly, so the client deciphers it and fails only when
        // parsing.
        const QByteArray plain = fault == Fault::notJson ? QByteArrayLiteral("pid=kg;pkey=nojson") : QByteArray::fromStdString(plainCredentials().dump());
        QByteArray cipher;
        // This fault comes before the encipher hook and ignores the key that was sent.
        if (fault == Fault::otherKey)
            cipher = encipherToOwnKey(plain);
        else if (encipher)
            cipher = encipher(modulusHex, exponentHex, plain);
        else
            cipher = simRsaEncipher(modulusHex, exponentHex, plain);
        // Here the HTTP status and the body's code are both 400, and data is the boolean false.
        if (cipher.isEmpty()) {
            *httpStatus = 400;
            return reply(400, QStringLiteral("publicKey invalid"), false);
        }
        encoded = cipher.toBase64();
    }
    Json data = Json::object();
    data["encryptedPayload"] = encoded.toStdString();
    // Under expiresOnlyBeside this holds the only expiry, since plainCredentials() leaves it out
    // of the text.
    if (expiresAtBeside || fault == Fault::expiresOnlyBeside)
        data["expiresAt"] = besideExpiresAt;
    return reply(200, QStringLiteral("success"), std::move(data));
}

} // namespace devicesim
