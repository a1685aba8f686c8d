/*
 * Loads RSA private keys, signs request fields with them and opens encrypted packages that carry
 * JSON, all through an OpenSSL library obtained at run time. A PEM key passes through the PKCS#8
 * and PKCS#1 readers into buildKey, and the resulting key goes to _buildSign, which signs the
 * canonical form of the fields. For packages, a generated key pair is used: _encodeClientPublicKey
 * gives out its public half, and _decryptOpenApiSignPackage needs the private half of that same
 * pair. Bad input and failed OpenSSL calls surface as ServiceError of kind format. The one piece
 * of shared state here is the replaceable key generator.
 */
#include "neteasemusic/data/services/netease_open_api_crypto.h"

#include "core/utils/json_utils.h"
#include "core/utils/openssl_library.h"
#include "data/services/service_result.h"
#include "core/utils/worker_pool.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QStringList>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace NetEaseOpenApiCrypto {

namespace {

// Every OpenSSL call in these functions goes through here, so a library that cannot be loaded
// shows up as a ServiceError at the first use, carrying the loader's message.
const OpenSslLibrary &ssl()
{
    QString error;
    if (const OpenSslLibrary *library = OpenSslLibrary::load(&error))
        return *library;
    throw ServiceError(ServiceFailureKind::format, error);
}

// BN_clear_free wipes the number before releasing it, which matters because these hold the private
// exponent and the primes.
struct BnFree {
    void operator()(BIGNUM *bn) const { ssl().BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// One deleter serves all the OpenSSL helper objects; the overload is picked by pointer type.
// unique_ptr does not call it for null, so a failed allocation needs no special handling beyond
// the null checks.
struct CtxFree {
    void operator()(EVP_PKEY_CTX *ctx) const { ssl().EVP_PKEY_CTX_free(ctx); }
    void operator()(EVP_CIPHER_CTX *ctx) const { ssl().EVP_CIPHER_CTX_free(ctx); }
    void operator()(EVP_MD_CTX *ctx) const { ssl().EVP_MD_CTX_free(ctx); }
    void operator()(BN_CTX *ctx) const { ssl().BN_CTX_free(ctx); }
    void operator()(OSSL_PARAM_BLD *bld) const { ssl().OSSL_PARAM_BLD_free(bld); }
    void operator()(OSSL_PARAM *params) const { ssl().OSSL_PARAM_free(params); }
};

// Takes over the key: the returned handle frees it with EVP_PKEY_free, so the caller must not free
// it as well.
RsaKey wrap(EVP_PKEY *key)
{
    return RsaKey(key, [](EVP_PKEY *k) { ssl().EVP_PKEY_free(k); });
}

// Empty input gives the number zero, not null; buildKey refuses zero separately.
Bn toBn(const QByteArray &bigEndian)
{
    return Bn(ssl().BN_bin2bn(reinterpret_cast<const unsigned char *>(bigEndian.constData()), int(bigEndian.size()), nullptr));
}

[[noreturn]] void invalidKey()
{
    throw ServiceError(ServiceFailureKind::format, QStringLiteral("Invalid RSA private key"));
}

// The key from modulus, private exponent and primes; the public exponent and the CRT values
// are derived, so a key whose stored ones are wrong still signs correctly.
RsaKey buildKey(const QByteArray &modulus, const QByteArray &privateExponent, const QByteArray &prime1, const QByteArray &prime2)
{
    const Bn n = toBn(modulus), d = toBn(privateExponent), p = toBn(prime1), q = toBn(prime2);
    const std::unique_ptr<BN_CTX, CtxFree> ctx(ssl().BN_CTX_new());
    // The primes must be greater than one, since p-1 and q-1 serve as divisors below and may not
    // be zero.
    if (!n || !d || !p || !q || !ctx || ssl().BN_is_zero(n.get()) || ssl().BN_is_zero(d.get()) || ssl().BN_cmp(p.get(), ssl().BN_value_one()) <= 0
        || ssl().BN_cmp(q.get(), ssl().BN_value_one()) <= 0)
        invalidKey();
    const Bn p1(ssl().BN_dup(p.get())), q1(ssl().BN_dup(q.get())), gcd(ssl().BN_new()), lcm(ssl().BN_new()), product(ssl().BN_new());
    const Bn e(ssl().BN_new()), dp(ssl().BN_new()), dq(ssl().BN_new()), qinv(ssl().BN_new());
    // The chain stops at the first failure, and its order matters: p1 and q1 must be reduced by
    // one before they are used. With p=11, q=3 and d=7: p1=10, q1=2, gcd=2, product=20, lcm=10, so
    // e=3 because 7*3=21 leaves 1 modulo 10. Then dp=7 mod 10=7, dq=7 mod 2=1 and qinv=4 because
    // 3*4=12 leaves 1 modulo 11. A d that shares a factor with lcm has no inverse and the key is
    // refused.
    if (!p1 || !q1 || !gcd || !lcm || !product || !e || !dp || !dq || !qinv || !ssl().BN_sub_word(p1.get(), 1) || !ssl().BN_sub_word(q1.get(), 1)
        || !ssl().BN_gcd(gcd.get(), p1.get(), q1.get(), ctx.get()) || !ssl().BN_mul(product.get(), p1.get(), q1.get(), ctx.get())
        || !ssl().BN_div(lcm.get(), nullptr, product.get(), gcd.get(), ctx.get()) || !ssl().BN_mod_inverse(e.get(), d.get(), lcm.get(), ctx.get())
        || !ssl().BN_div(nullptr, dp.get(), d.get(), p1.get(), ctx.get()) || !ssl().BN_div(nullptr, dq.get(), d.get(), q1.get(), ctx.get())
        || !ssl().BN_mod_inverse(qinv.get(), q.get(), p.get(), ctx.get()))
        invalidKey();
    const std::unique_ptr<OSSL_PARAM_BLD, CtxFree> bld(ssl().OSSL_PARAM_BLD_new());
    // The builder refers to these numbers until OSSL_PARAM_BLD_to_param runs, so they must stay
    // alive up to that call. Prime, exponent and coefficient belong together: exponent 1 goes with
    // p, exponent 2 with q, and the coefficient is the inverse of q modulo p. Swapping the primes
    // alone would break the key.
    if (!bld || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, d.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv.get()))
        invalidKey();
    const std::unique_ptr<OSSL_PARAM, CtxFree> params(ssl().OSSL_PARAM_BLD_to_param(bld.get()));
    const std::unique_ptr<EVP_PKEY_CTX, CtxFree> keyCtx(ssl().EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    if (!params || !keyCtx || ssl().EVP_PKEY_fromdata_init(keyCtx.get()) <= 0
        || ssl().EVP_PKEY_fromdata(keyCtx.get(), &key, EVP_PKEY_KEYPAIR, params.get()) <= 0 || !key)
        invalidKey();
    return wrap(key);
}

// Reads one number of the key as big-endian bytes without leading zeros, so the exponent 65537
// gives the three bytes 01 00 01. OpenSSL allocates the number because raw starts as null, and bn
// then owns it.
QByteArray bnBytes(EVP_PKEY *key, const char *name)
{
    BIGNUM *raw = nullptr;
    if (ssl().EVP_PKEY_get_bn_param(key, name, &raw) <= 0 || !raw)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Invalid RSA public key"));
    const Bn bn(raw);
    QByteArray out(ssl().bnBytes(bn.get()), '\0');
    ssl().BN_bn2bin(bn.get(), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// Missing and null members give an empty string, strings are trimmed, and other values come back
// as their JSON text, so the number 12 reads as "12".
QString textOf(const Json &map, const char *key)
{
    if (!map.is_object() || !map.contains(key))
        return QString();
    const Json &value = map.at(key);
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump()).trimmed();
}

// Stops at the first invalid character, where Qt's default decoding would skip it and return
// altered bytes. Empty text decodes successfully to nothing, so callers must check for emptiness
// themselves.
QByteArray strictBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw ServiceError(ServiceFailureKind::format, QString::fromLatin1(kPackageUnreadable));
    return decoded.decoded;
}

} // namespace

quint8 _DerReader::readByte()
{
    if (m_position >= m_bytes.size())
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Unexpected DER EOF"));
    return quint8(m_bytes.at(m_position++));
}

// Reads one tag, length and content, and leaves the position just after the content. Callers can
// therefore skip a field by reading it and ignoring the result.
QByteArray _DerReader::readElement(quint8 tag)
{
    const quint8 found = readByte();
    if (found != tag)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Unexpected DER tag: expected 0x") + QString::number(tag, 16) + QStringLiteral(", got 0x")
                                 + QString::number(found, 16));
    quint64 length = readByte();
    // Lengths from 0x80 up use the long form, where the low seven bits say how many length bytes
    // follow. The bytes 82 01 0A mean two bytes and a length of 1*256+10=266. A count of zero, the
    // indefinite form, is refused, and at most four bytes keep the length within 32 bits.
    if (length >= 0x80) {
        const int count = int(length & 0x7f);
        if (count < 1 || count > 4)
            throw ServiceError(ServiceFailureKind::format, QStringLiteral("Unsupported DER length"));
        length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | readByte();
    }
    // Must come before mid(), which would quietly return fewer bytes when the length runs past the
    // end.
    if (quint64(m_bytes.size() - m_position) < length)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Invalid DER length"));
    const QByteArray content = m_bytes.mid(m_position, qsizetype(length));
    m_position += qsizetype(length);
    return content;
}

// DER integers are signed, so a positive number whose top bit is set carries a leading zero byte:
// 00 C3 stands for C3. That byte is removed, while a lone 00 stays as zero.
QByteArray _decodeDerInteger(const QByteArray &content)
{
    if (content.isEmpty())
        return QByteArray(1, '\0');
    if (content.size() > 1 && content.at(0) == '\0')
        return content.mid(1);
    return content;
}

// The fields have a fixed order, so the version and public exponent must be read even though their
// values are dropped. Reading ends after the second prime; the stored CRT values behind it are not
// needed, because buildKey computes them.
RsaKey _parsePkcs1PrivateKey(const QByteArray &der)
{
    _DerReader outer(der);
    _DerReader fields(outer.readElement(0x30));
    fields.readElement(0x02); // version
    const QByteArray modulus = _decodeDerInteger(fields.readElement(0x02));
    fields.readElement(0x02); // public exponent: derived from the rest
    const QByteArray privateExponent = _decodeDerInteger(fields.readElement(0x02));
    const QByteArray prime1 = _decodeDerInteger(fields.readElement(0x02));
    const QByteArray prime2 = _decodeDerInteger(fields.readElement(0x02));
    return buildKey(modulus, privateExponent, prime1, prime2);
}

// PKCS#8 wraps the key: the version and the algorithm sequence are stepped over, and the octet
// string after them holds a complete PKCS#1 structure.
RsaKey _parsePkcs8PrivateKey(const QByteArray &der)
{
    _DerReader outer(der);
    _DerReader fields(outer.readElement(0x30));
    fields.readElement(0x02);
    fields.readElement(0x30);
    return _parsePkcs1PrivateKey(fields.readElement(0x04));
}

RsaKey _parseRsaPrivateKeyFromPem(const QString &pem)
{
    QString body;
    // Trimming each line also removes the carriage return of Windows line ends, which the strict
    // decoding below would reject.
    for (const QString &raw : pem.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("-----BEGIN")) || line.startsWith(QLatin1String("-----END")))
            continue;
        body += line;
    }
    const auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || decoded.decoded.isEmpty())
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Invalid PEM private key"));
    // The header selects the layout. Anything without the RSA header, including bare base64 with
    // no header at all, is read as PKCS#8.
    if (pem.contains(QLatin1String("BEGIN RSA PRIVATE KEY")))
        return _parsePkcs1PrivateKey(decoded.decoded);
    return _parsePkcs8PrivateKey(decoded.decoded);
}

// Blocks while OpenSSL searches for the primes of a 2048-bit key; generatePackageKeyPairOffThread
// runs it on a worker so that the calling thread does not wait.
RsaKey generatePackageKeyPair()
{
    const std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(ssl().EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *key = nullptr;
    // OpenSSL draws from its own seeded generator and uses exponent 65537 unless told otherwise.
    if (!ctx || ssl().EVP_PKEY_keygen_init(ctx.get()) <= 0 || ssl().EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 2048) <= 0
        || ssl().EVP_PKEY_generate(ctx.get(), &key) <= 0 || !key)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("RSA key generation failed"));
    return wrap(key);
}

namespace {
std::function<RsaKey()> &packageKeyGenerator()
{
    static std::function<RsaKey()> generator;
    return generator;
}
} // namespace

// Replaces the generator for key pairs made off the thread; an empty function brings back
// generatePackageKeyPair. Direct calls to generatePackageKeyPair are not affected.
void setPackageKeyGenerator(std::function<RsaKey()> generator) { packageKeyGenerator() = std::move(generator); }

QCoro::Task<RsaKey> generatePackageKeyPairOffThread()
{
    // QPromise can be moved but not copied, so the worker's function holds it through a shared
    // pointer, which also keeps it alive if this coroutine ends first.
    auto promise = std::make_shared<QPromise<RsaKey>>();
    QFuture<RsaKey> future = promise->future();
    promise->start();
    // The generator is copied before the work is queued, so replacing it later does not affect a
    // generation already under way.
    std::function<RsaKey()> generate = packageKeyGenerator() ? packageKeyGenerator() : &generatePackageKeyPair;
    // On the app's worker pool, whose threads are joined before the process ends: a thread of its own
    // could still be generating when the app (or a test) quits.
    WorkerPool::instance()->start([promise, generate = std::move(generate)] {
        // An exception must not escape into the worker thread. It is stored in the promise instead
        // and thrown again from the co_await below.
        try {
            promise->addResult(generate());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Needed after success and failure alike, because the waiting coroutine resumes when the
        // future is finished.
        promise->finish();
    });
    co_return co_await future;
}

// Uses the URL alphabet without padding: the bytes 01 00 01 become "AQAB". Empty input is encoded
// as a single zero byte, "AA", so the result is not empty.
QString _base64UrlOfUnsigned(QByteArray bigEndian)
{
    if (bigEndian.isEmpty())
        bigEndian = QByteArray(1, '\0');
    return QString::fromLatin1(bigEndian.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString _encodeClientPublicKey(EVP_PKEY *key)
{
    Json object = Json::object();
    object["modulus"] = _base64UrlOfUnsigned(bnBytes(key, OSSL_PKEY_PARAM_RSA_N)).toStdString();
    object["exponent"] = _base64UrlOfUnsigned(bnBytes(key, OSSL_PKEY_PARAM_RSA_E)).toStdString();
    return QString::fromStdString(object.dump());
}

// The package has two layers: RSA unwraps a 32-byte AES key, and that key opens the AES-256-GCM
// content. privateKey is borrowed and must match the public key the package was encrypted for.
Json _decryptOpenApiSignPackage(const Json &data, EVP_PKEY *privateKey)
{
    const QString algorithm = textOf(data, "algorithm");
    if (algorithm != QLatin1String("RSA-PKCS1+A256GCM"))
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("Unsupported NetEase sign package algorithm: ") + algorithm);
    const QByteArray wrappedKey = strictBase64(textOf(data, "encryptedKey"));
    const QByteArray nonce = strictBase64(textOf(data, "iv"));
    const QByteArray sealed = strictBase64(textOf(data, "ciphertext"));
    const auto unreadable = [] { return ServiceError(ServiceFailureKind::format, QString::fromLatin1(kPackageUnreadable)); };
    // The last 16 bytes of the sealed data are the GCM tag, so anything shorter cannot be valid;
    // exactly 16 bytes means empty content.
    if (wrappedKey.isEmpty() || nonce.isEmpty() || sealed.size() < 16)
        throw unreadable();

    const std::unique_ptr<EVP_PKEY_CTX, CtxFree> rsa(ssl().EVP_PKEY_CTX_new_from_pkey(nullptr, privateKey, nullptr));
    size_t keyLength = 0;
    const auto *wrapped = reinterpret_cast<const unsigned char *>(wrappedKey.constData());
    // The decrypt call with a null output asks for the buffer size, which is an upper bound: 256
    // bytes for a 2048-bit key. The second call stores the real length in keyLength, hence the
    // truncation before the check for 32.
    if (!rsa || ssl().EVP_PKEY_decrypt_init(rsa.get()) <= 0 || ssl().EVP_PKEY_CTX_set_rsa_padding(rsa.get(), RSA_PKCS1_PADDING) <= 0
        || ssl().EVP_PKEY_decrypt(rsa.get(), nullptr, &keyLength, wrapped, size_t(wrappedKey.size())) <= 0)
        throw unreadable();
    QByteArray aesKey(qsizetype(keyLength), '\0');
    if (ssl().EVP_PKEY_decrypt(rsa.get(), reinterpret_cast<unsigned char *>(aesKey.data()), &keyLength, wrapped, size_t(wrappedKey.size())) <= 0)
        throw unreadable();
    aesKey.truncate(qsizetype(keyLength));
    if (aesKey.size() != 32)
        throw unreadable();

    const QByteArray cipherText = sealed.left(sealed.size() - 16);
    QByteArray tag = sealed.right(16);
    const std::unique_ptr<EVP_CIPHER_CTX, CtxFree> gcm(ssl().EVP_CIPHER_CTX_new());
    QByteArray plain(cipherText.size() + 16, '\0');
    int written = 0;
    int finalWritten = 0;
    // The order is fixed: choose the cipher, set the nonce length, then supply key and nonce,
    // since otherwise GCM assumes a 12-byte nonce. The tag must be set before the final call,
    // which verifies it. Until that call succeeds, the bytes in plain are unverified and must not
    // be used.
    if (!gcm || ssl().EVP_DecryptInit_ex(gcm.get(), ssl().EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || ssl().EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1
        || ssl().EVP_DecryptInit_ex(gcm.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(aesKey.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
            != 1
        || ssl().EVP_DecryptUpdate(gcm.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                             reinterpret_cast<const unsigned char *>(cipherText.constData()), int(cipherText.size()))
            != 1
        || ssl().EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1
        || ssl().EVP_DecryptFinal_ex(gcm.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &finalWritten) != 1)
        throw unreadable();
    plain.truncate(written + finalWritten);
    aesKey.fill('\0');
    const Json decoded = parseJsonOrDiscarded(plain);
    // Decrypted content that is not a JSON object gives an empty object rather than an error, so
    // callers have to check for the members they need.
    return decoded.is_object() ? decoded : Json::object();
}

// Blank fields are dropped, the rest are sorted by name and joined unescaped. The fields b=2, a="
// ", C=3 give "C=3&b=2", as capitals sort before small letters. Trimming serves just the blank
// test; a kept value retains its spaces. Fields with equal names keep their given order.
QString _buildCanonicalString(const Fields &fields)
{
    Fields kept;
    for (const auto &field : fields) {
        if (!field.second.trimmed().isEmpty())
            kept.append(field);
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList parts;
    for (const auto &[key, value] : kept)
        parts.append(key + u'=' + value);
    return parts.join(u'&');
}

// Signs the UTF-8 bytes of the canonical string with SHA-256 and returns standard base64 with
// padding. The first EVP_DigestSign call has no output buffer and merely reports the size needed;
// a 2048-bit key gives 256 bytes, or 344 characters of text.
QString _buildSign(const Fields &fields, EVP_PKEY *privateKey)
{
    const QByteArray message = _buildCanonicalString(fields).toUtf8();
    const std::unique_ptr<EVP_MD_CTX, CtxFree> md(ssl().EVP_MD_CTX_new());
    size_t length = 0;
    if (!md || ssl().EVP_DigestSignInit(md.get(), nullptr, ssl().EVP_sha256(), nullptr, privateKey) != 1
        || ssl().EVP_DigestSign(md.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
            != 1)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("NetEase local signing failed"));
    QByteArray signature(qsizetype(length), '\0');
    if (ssl().EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
        != 1)
        throw ServiceError(ServiceFailureKind::format, QStringLiteral("NetEase local signing failed"));
    signature.truncate(qsizetype(length));
    return QString::fromLatin1(signature.toBase64());
}

} // namespace NetEaseOpenApiCrypto
