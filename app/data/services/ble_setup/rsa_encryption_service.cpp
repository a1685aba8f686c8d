/*
 * Turns key text of the form "exponent:modulus" into an OpenSSL public key and encrypts a
 * passphrase with it, reaching every library call through the table that ssl() returns. Both
 * isValidPublicKey and encryptPassword start from splitKey, so they accept the same text form. The
 * size and oddness tests are made only in isValidPublicKey; encryptPassword checks just that both
 * parts parse. Failures travel as std::runtime_error, which isValidPublicKey turns into false.
 */
#include "data/services/ble_setup/rsa_encryption_service.h"

#include "core/utils/openssl_library.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <memory>
#include <stdexcept>

namespace {

const OpenSslLibrary &ssl()
{
    QString error;
    if (const OpenSslLibrary *library = OpenSslLibrary::load(&error))
        return *library;
    throw std::runtime_error(error.toStdString());
}

// These deleters let unique_ptr release OpenSSL objects on every exit, including the throws from
// fail. unique_ptr skips the call for a null pointer.
struct BnFree { void operator()(BIGNUM *p) const { ssl().BN_free(p); } };
struct PkeyFree { void operator()(EVP_PKEY *p) const { ssl().EVP_PKEY_free(p); } };
struct CtxFree { void operator()(EVP_PKEY_CTX *p) const { ssl().EVP_PKEY_CTX_free(p); } };
struct BldFree { void operator()(OSSL_PARAM_BLD *p) const { ssl().OSSL_PARAM_BLD_free(p); } };
struct ParamFree { void operator()(OSSL_PARAM *p) const { ssl().OSSL_PARAM_free(p); } };
using Bn = std::unique_ptr<BIGNUM, BnFree>;

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

bool isHex(const QString &text)
{
    // Without this test an empty part would pass, as the loop below would find nothing to refuse.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Compares with ASCII ranges only, so digits of other scripts are refused, and so is the
        // leading minus sign that BN_hex2bn would accept.
        const bool digit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit)
            return false;
    }
    return true;
}

Bn parseHex(const QString &text)
{
    if (!isHex(text))
        return nullptr;
    BIGNUM *raw = nullptr;
    const QByteArray latin = text.toLatin1();
    // BN_hex2bn returns how many characters it used: 6 for "010001", which equals the size. On any
    // other count the number is freed and raw set to null, so the caller gets an empty Bn and not
    // a freed pointer.
    if (ssl().BN_hex2bn(&raw, latin.constData()) != latin.size())
        ssl().BN_free(std::exchange(raw, nullptr));
    return Bn(raw);
}

struct PublicKey {
    Bn exponent;
    Bn modulus;
};

// Throws the Part's format error for anything but two parts; a part that is not hexadecimal
// gives an empty key.
PublicKey splitKey(const QString &publicKey)
{
    // Empty parts are kept: "10001:" yields two parts and then a null modulus, while "a:b:c"
    // yields three and throws.
    const QStringList parts = publicKey.split(u':');
    if (parts.size() != 2)
        fail(QStringLiteral("公钥格式错误，应为 \"exponent:modulus\""));
    return {parseHex(parts[0]), parseHex(parts[1])};
}

} // namespace

bool RsaEncryptionService::isValidPublicKey(const QString &publicKey)
{
    try {
        const PublicKey key = splitKey(publicKey);
        if (!key.exponent || !key.modulus)
            return false;
        // BN_num_bits ignores leading zeros, so padding the text doesn't lengthen a key. An even
        // exponent can't be inverted for decryption, and an exponent of 1 would leave the padded
        // message unchanged.
        return ssl().BN_num_bits(key.modulus.get()) >= kMinModulusBits && ssl().BN_is_odd(key.exponent.get())
            && !ssl().BN_is_one(key.exponent.get());
    } catch (...) {
        return false;
    }
}

QByteArray RsaEncryptionService::passwordBytes(const QString &password)
{
    QByteArray bytes;
    bytes.reserve(password.size());
    // One byte per code unit, not UTF-8: U+00E9 gives the single byte E9, and U+0141 gives 41.
    for (QChar unit : password)
        bytes.append(char(unit.unicode() & 0xFF));
    return bytes;
}

QString RsaEncryptionService::encryptPassword(const QString &publicKey, const QString &password)
{
    const PublicKey key = splitKey(publicKey);
    if (!key.exponent || !key.modulus)
        fail(QStringLiteral("公钥格式错误，应为 \"exponent:modulus\""));

    // The builder keeps pointers to the pushed numbers, so key must live until
    // OSSL_PARAM_BLD_to_param has copied their values.
    std::unique_ptr<OSSL_PARAM_BLD, BldFree> builder(ssl().OSSL_PARAM_BLD_new());
    if (!builder || !ssl().OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, key.modulus.get())
        || !ssl().OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, key.exponent.get()))
        fail(QStringLiteral("RSA key parameters could not be built"));
    std::unique_ptr<OSSL_PARAM, ParamFree> params(ssl().OSSL_PARAM_BLD_to_param(builder.get()));
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> fromCtx(ssl().EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *rawKey = nullptr;
    if (!params || !fromCtx || ssl().EVP_PKEY_fromdata_init(fromCtx.get()) <= 0
        || ssl().EVP_PKEY_fromdata(fromCtx.get(), &rawKey, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        fail(QStringLiteral("RSA public key could not be loaded"));
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(rawKey);

    const QByteArray message = passwordBytes(password);
    const int blockBytes = ssl().bnBytes(key.modulus.get());
    // The padding needs 11 bytes: 00 02, at least eight random non-zero bytes and a closing 00. A
    // 1024-bit modulus has 128 bytes, which leaves 117 for the passphrase.
    if (message.size() > blockBytes - 11)
        fail(QStringLiteral("Password too long for RSA key: ") + QString::number(message.size()) + QStringLiteral(" bytes, at most ")
            + QString::number(qMax(0, blockBytes - 11)));

    // The padding's random bytes come from OpenSSL's own secure generator.
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(ssl().EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
    if (!ctx || ssl().EVP_PKEY_encrypt_init(ctx.get()) <= 0 || ssl().EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        fail(QStringLiteral("RSA encryption could not start"));
    // The first call, with a null output, only asks for the buffer size. The second reads
    // outLength as the capacity and overwrites it with the length written, hence the truncate.
    size_t outLength = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(message.constData());
    if (ssl().EVP_PKEY_encrypt(ctx.get(), nullptr, &outLength, in, size_t(message.size())) <= 0)
        fail(QStringLiteral("RSA encryption failed"));
    QByteArray out(qsizetype(outLength), Qt::Uninitialized);
    if (ssl().EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLength, in, size_t(message.size())) <= 0)
        fail(QStringLiteral("RSA encryption failed"));
    out.truncate(qsizetype(outLength));
    return QString::fromLatin1(out.toHex());
}
