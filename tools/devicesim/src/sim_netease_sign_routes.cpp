/*
 * Plays the player's side of request signing: the POST handler takes the app's unsigned call,
 * builds and signs the query with the player's own key, and returns it encrypted to the public key
 * sent in that same request. Control runs through one route lambda: record the body, answer any
 * whole-response fault, check the members, sign, seal, then reply in the code/message/data
 * envelope. The SimBridges state shared with the rest of the simulator selects the fault, supplies
 * the device id and keeps what was asked and signed. The player's key lives for the whole process,
 * so the exported PEM verifies the signatures made here.
 */
#include "sim_netease_sign_routes.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "sim_json_instance.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <mutex>

namespace devicesim {

namespace {

using Json = nlohmann::ordered_json;

// The function-local static runs its initialiser once, even with concurrent first callers, so
// signing and the PEM export see the same key. The static owns it: callers must not free the
// pointer.
EVP_PKEY *playerKey()
{
    static EVP_PKEY *key = [] {
        EVP_PKEY *made = nullptr;
        // The demo hands in a throwaway key it made at start, so that its fake catalogue can
        // check what this player signs; otherwise a key of this process.
        const QByteArray keyFile = qgetenv("VELMORA_SIM_NETEASE_SIGN_KEY");
        if (!keyFile.isEmpty()) {
            QFile file(QString::fromLocal8Bit(keyFile));
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray pem = file.readAll();
                BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
                made = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
                BIO_free(bio);
            }
            // A file that can't be opened or holds no readable PEM private key leaves this null,
            // and control falls through to generating a key.
            if (made)
                return made;
        }
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        if (ctx && EVP_PKEY_keygen_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048) > 0)
            EVP_PKEY_generate(ctx, &made);
        EVP_PKEY_CTX_free(ctx);
        return made;
    }();
    return key;
}

// Strict decoding: ok becomes true only for non-empty output from text with no padding. "AQAB"
// gives the three bytes 01 00 01, while "AQ==" is refused for its "=" signs although the decoder
// may accept them. Characters outside Latin-1 turn into "?", which is not in the alphabet, so they
// fail too.
QByteArray fromBase64Url(const QString &text, bool *ok)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    *ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !decoded.decoded.isEmpty()
        && !text.contains(u'=');
    return decoded.decoded;
}

// The app's public key from {"modulus","exponent"} in unpadded base64url.
EVP_PKEY *clientKey(const QString &jsonText, QString *why)
{
    // The ordered JSON type keeps the members as they were written, which is what lets the check
    // on the first key below see the sender's order.
    const Json key = parseJsonOrDiscarded(jsonText.toStdString());
    if (!key.is_object() || !key.contains("modulus") || !key.contains("exponent") || !key.at("modulus").is_string()
        || !key.at("exponent").is_string()) {
        *why = QStringLiteral("clientPublicKey is not {modulus, exponent}");
        return nullptr;
    }
    if (key.begin().key() != "modulus") {
        *why = QStringLiteral("clientPublicKey members out of order");
        return nullptr;
    }
    bool okN = false, okE = false;
    const QByteArray n = fromBase64Url(QString::fromStdString(key.at("modulus").get<std::string>()), &okN);
    const QByteArray e = fromBase64Url(QString::fromStdString(key.at("exponent").get<std::string>()), &okE);
    // 256 bytes are 2048 bits, so a shorter modulus is refused and a longer one passes. A leading
    // zero byte is refused as well, since it would pad the length without adding to the number.
    // The size test comes first and keeps at(0) off an empty array.
    if (!okN || !okE || n.size() < 256 || n.at(0) == '\0') {
        *why = QStringLiteral("clientPublicKey is not unpadded base64url of a 2048-bit key");
        return nullptr;
    }
    // The builder refers to these numbers until OSSL_PARAM_BLD_to_param copies them out, so they
    // are freed at the end, together with the rest.
    BIGNUM *bn = BN_bin2bn(reinterpret_cast<const unsigned char *>(n.constData()), int(n.size()), nullptr);
    BIGNUM *be = BN_bin2bn(reinterpret_cast<const unsigned char *>(e.constData()), int(e.size()), nullptr);
    OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
    OSSL_PARAM *params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY *pkey = nullptr;
    // On failure pkey stays null and why carries the reply text. The cleanup below runs either
    // way, and on success the caller owns the returned key.
    if (!ctx || EVP_PKEY_fromdata_init(ctx) <= 0 || EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params) <= 0)
        *why = QStringLiteral("clientPublicKey does not make an RSA key");
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(bn);
    BN_free(be);
    return pkey;
}

// Signs with SHA-256 and the player's RSA key. The first EVP_DigestSign call has no output buffer
// and just reports the room needed; the second signs and sets the real length. If set-up or the
// size query fails, the result is an empty array.
QByteArray signWithPlayerKey(const QByteArray &message)
{
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray signature;
    if (EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, playerKey()) == 1
        && EVP_DigestSign(md, nullptr, &length, reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) == 1) {
        signature.resize(qsizetype(length));
        EVP_DigestSign(md, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        signature.resize(qsizetype(length));
    }
    EVP_MD_CTX_free(md);
    return signature;
}

// The service's canonical form: non-blank fields sorted by key, key=value joined with "&".
QByteArray canonical(const QList<std::pair<QString, QString>> &fields)
{
    // Works on a copy, so the caller's list keeps its order and its blank fields. For example b=2,
    // a=1 and a c of spaces give "a=1&b=2". Trimming serves the blank test alone: a kept value is
    // signed with its outer spaces.
    auto kept = fields;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const auto &f) { return f.second.trimmed().isEmpty(); }), kept.end());
    std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList parts;
    for (const auto &[k, v] : kept)
        parts.append(k + u'=' + v);
    return parts.join(u'&').toUtf8();
}

// What the app needs to open the package: the AES key encrypted with RSA, the GCM nonce, and the
// ciphertext with its tag at the end.
struct Sealed {
    QByteArray wrappedKey, nonce, sealed;
};

// Hybrid encryption: a fresh AES-256 key encrypts the text, and RSA encrypts just that short key,
// because RSA can't take a whole package. Key and nonce are drawn anew on each call, as GCM must
// not reuse a nonce under one key. On false, out is untouched; recipient stays the caller's to
// free.
bool seal(EVP_PKEY *recipient, const QByteArray &plain, Sealed *out)
{
    QByteArray key(32, '\0');
    QByteArray nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), int(key.size()));
    RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), int(nonce.size()));
    EVP_PKEY_CTX *rsa = EVP_PKEY_CTX_new_from_pkey(nullptr, recipient, nullptr);
    size_t wrappedLength = 0;
    bool ok = rsa && EVP_PKEY_encrypt_init(rsa) > 0 && EVP_PKEY_CTX_set_rsa_padding(rsa, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_encrypt(rsa, nullptr, &wrappedLength, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size())) > 0;
    // The size query above set wrappedLength, 256 bytes for a 2048-bit key. If it failed, ok is
    // already false and the encrypt call is skipped.
    QByteArray wrapped(qsizetype(wrappedLength), '\0');
    ok = ok
        && EVP_PKEY_encrypt(rsa, reinterpret_cast<unsigned char *>(wrapped.data()), &wrappedLength,
                            reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()))
            > 0;
    EVP_PKEY_CTX_free(rsa);
    if (!ok)
        return false;
    wrapped.resize(qsizetype(wrappedLength));
    EVP_CIPHER_CTX *gcm = EVP_CIPHER_CTX_new();
    QByteArray cipher(plain.size() + 16, '\0');
    int written = 0, tail = 0;
    QByteArray tag(16, '\0');
    // The order matters: choose the cipher, set the nonce length, then give key and nonce, and ask
    // for the tag only after the final call. The && chain stops at the first step that fails.
    ok = EVP_EncryptInit_ex(gcm, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(gcm, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) == 1
        && EVP_EncryptInit_ex(gcm, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
            == 1
        && EVP_EncryptUpdate(gcm, reinterpret_cast<unsigned char *>(cipher.data()), &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(gcm, reinterpret_cast<unsigned char *>(cipher.data()) + written, &tail) == 1
        && EVP_CIPHER_CTX_ctrl(gcm, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    EVP_CIPHER_CTX_free(gcm);
    if (!ok)
        return false;
    // GCM adds no padding, so the ciphertext is as long as the plain text and the 16 tag bytes
    // follow it: 100 bytes in, 116 out.
    cipher.resize(written + tail);
    *out = Sealed{wrapped, nonce, cipher + tag};
    return true;
}

// The code in the body and the HTTP status are independent: status defaults to 200, so a refusal
// normally arrives as HTTP 200 with code 400. Without data the member is still written, as JSON
// null.
HttpAnswer reply(int code, const QString &message, const Json &data = nullptr, int status = 200)
{
    Json j;
    j["code"] = code;
    j["message"] = message.toStdString();
    j["data"] = data;
    return HttpAnswer::json(QByteArray::fromStdString(j.dump()), status);
}

// Lowers ok on a missing or non-string member but doesn't raise it again, so one flag, set to true
// beforehand, can cover a run of calls.
QString textMember(const Json &body, const char *key, bool *ok)
{
    if (!body.contains(key) || !body.at(key).is_string()) {
        *ok = false;
        return QString();
    }
    return QString::fromStdString(body.at(key).get<std::string>());
}

} // namespace

// The memory BIO keeps ownership of the bytes behind data, so they are copied into the array
// before the BIO is freed.
QByteArray neteaseSignPublicKeyPem()
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, playerKey());
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

void installNetEaseSignRoute(DeviceSimulator &sim, const std::shared_ptr<SimBridges> &state)
{
    // The lambda holds its own shared_ptr, so the state lives at least as long as the installed
    // route.
    sim.route("POST", QStringLiteral("/netease/openapi/sign"), [state](const RecordedRequest &r) {
        SimBridges::NetEase &n = state->netease;
        const Json body = parseJsonOrDiscarded(r.body.toStdString());
        // Recorded before any fault or check, so refused and unanswered requests are in the list
        // too.
        n.signRequests.append(body);
        const QString fault = n.signFault;
        // A player without the signer, or one that only knows the route's name.
        if (fault == QLatin1String("404"))
            return reply(404, QStringLiteral("Not Found"), nullptr, 404);
        if (fault == QLatin1String("405"))
            return reply(405, QStringLiteral("Method Not Allowed"), nullptr, 405);
        if (fault == QLatin1String("400"))
            return reply(400, QStringLiteral("Bad Request"), nullptr, 400);
        // Unlike the "404" fault, this one has HTTP status 200 and puts the 404 in the body's
        // code.
        if (fault == QLatin1String("no_handler"))
            return reply(404, QStringLiteral("no handler for POST /netease/openapi/sign"));
        if (fault == QLatin1String("code500"))
            return reply(500, QStringLiteral("sign service busy"));
        if (fault == QLatin1String("silence")) {
            HttpAnswer never;
            // The responder is dropped without being called, so this handler supplies no answer.
            never.deferred = [](HttpAnswer::Responder) {};
            return never;
        }

        // The request object, member by member, in the order the app writes it.
        static const QStringList order{QStringLiteral("requestId"),        QStringLiteral("method"),
                                       QStringLiteral("path"),             QStringLiteral("bizContent"),
                                       QStringLiteral("includeAppSecret"), QStringLiteral("clientPublicKey"),
                                       QStringLiteral("accessToken")};
        if (!body.is_object())
            return reply(400, QStringLiteral("sign request is not an object"));
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // The keys must be a prefix of the list, at least six long, so accessToken alone may be
        // missing. An eighth or unknown key breaks the match. Passing this also guarantees that
        // includeAppSecret exists for the at() calls below.
        if (keys != order.mid(0, keys.size()) || keys.size() < 6)
            return reply(400, QStringLiteral("sign request members: ") + keys.join(u','));
        bool ok = true;
        const QString requestId = textMember(body, "requestId", &ok);
        const QString method = textMember(body, "method", &ok);
        const QString path = textMember(body, "path", &ok);
        const QString bizContent = textMember(body, "bizContent", &ok);
        const QString publicKey = textMember(body, "clientPublicKey", &ok);
        const QString accessToken = body.contains("accessToken") ? textMember(body, "accessToken", &ok) : QString();
        if (!ok || !body.at("includeAppSecret").is_boolean() || !requestId.startsWith(QLatin1String("netease-openapi-"))
            || (method != QLatin1String("GET") && method != QLatin1String("POST")) || !path.startsWith(QLatin1String("/openapi/"))
            || (body.contains("accessToken") && accessToken.trimmed().isEmpty()))
            return reply(400, QStringLiteral("sign request fields invalid"));
        // Empty text is accepted, and otherwise it must parse to an object: "{}" passes, "[1]"
        // does not.
        if (!parseJsonOrDiscarded(bizContent.toStdString()).is_object() && !bizContent.isEmpty())
            return reply(400, QStringLiteral("bizContent is not JSON text"));
        QString why;
        // Owned here from now on; there is no return between this point and the EVP_PKEY_free
        // below.
        EVP_PKEY *recipient = clientKey(publicKey, &why);
        if (!recipient)
            return reply(400, why);
        const bool includeAppSecret = body.at("includeAppSecret").get<bool>();

        // The query the player signs with its own credentials.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        Json device = Json::object();
        device["deviceId"] = n.deviceId.toStdString();
        device["deviceType"] = "soundbox";
        // Serialised once, so the signed text and the query carry the same bytes. The timestamp is
        // likewise taken once for both.
        const QString deviceText = QString::fromStdString(device.dump());
        QList<std::pair<QString, QString>> fields{{QStringLiteral("appId"), QString::fromLatin1(kNetEaseSimAppId)},
                                                  {QStringLiteral("bizContent"), bizContent},
                                                  {QStringLiteral("device"), deviceText},
                                                  {QStringLiteral("signType"), QStringLiteral("RSA_SHA256")},
                                                  {QStringLiteral("timestamp"), QString::number(now)}};
        if (includeAppSecret)
            fields.append({QStringLiteral("appSecret"), QString::fromLatin1(kNetEaseSimAppSecret)});
        if (!accessToken.isEmpty())
            fields.append({QStringLiteral("accessToken"), accessToken});
        Json query = Json::object();
        query["bizContent"] = bizContent.toStdString();
        query["appId"] = kNetEaseSimAppId;
        query["signType"] = "RSA_SHA256";
        query["device"] = deviceText.toStdString();
        query["timestamp"] = QString::number(now).toStdString();
        // The signature covers the fields list, not this object, so a field added to one must be
        // added to the other. Blank fields are left out of the signed text, while an empty
        // bizContent still appears in the query.
        query["sign"] = signWithPlayerKey(canonical(fields)).toBase64().toStdString();
        if (includeAppSecret)
            query["appSecret"] = kNetEaseSimAppSecret;
        if (!accessToken.isEmpty())
            query["accessToken"] = accessToken.toStdString();

        // These faults alter the package before it is sealed, so it still decrypts and the
        // mismatch shows only in its contents. Times are in milliseconds: a normal package expires
        // five minutes from now, an "expired" one did so a minute ago.
        Json package = Json::object();
        package["method"] = (fault == QLatin1String("other_method") ? (method == QLatin1String("GET") ? "POST" : "GET") : method.toStdString());
        package["path"] = fault == QLatin1String("other_path") ? std::string("/openapi/music/basic/other") : path.toStdString();
        if (fault == QLatin1String("expired"))
            package["expiresAt"] = now - 60000;
        else if (fault == QLatin1String("expires_zero"))
            package["expiresAt"] = 0;
        else if (fault != QLatin1String("expires_absent"))
            package["expiresAt"] = now + 300000;
        package["query"] = fault == QLatin1String("empty_query") ? Json::object() : query;
        Sealed sealed;
        const bool made = seal(recipient, QByteArray::fromStdString(package.dump()), &sealed);
        EVP_PKEY_free(recipient);
        if (!made)
            return reply(500, QStringLiteral("sealing failed"));
        // The last byte belongs to the GCM tag, so flipping bits there makes authentication fail
        // while the ciphertext itself is unchanged.
        if (fault == QLatin1String("bad_tag"))
            sealed.sealed[sealed.sealed.size() - 1] = char(sealed.sealed.at(sealed.sealed.size() - 1) ^ 0x5a);
        Json data = Json::object();
        data["algorithm"] = fault == QLatin1String("other_algorithm") ? "RSA-OAEP+A256GCM" : "RSA-PKCS1+A256GCM";
        data["encryptedKey"] = sealed.wrappedKey.toBase64().toStdString();
        data["iv"] = sealed.nonce.toBase64().toStdString();
        data["ciphertext"] = fault == QLatin1String("bad_base64") ? std::string("@@not base64@@") : sealed.sealed.toBase64().toStdString();
        // Keeps the full signed query even when a fault sent something else; requests refused
        // earlier leave the previous value in place.
        n.lastSignedQuery = query;
        return reply(200, QStringLiteral("success"), data);
    });
}

} // namespace devicesim
