#include "kugoumusic/data/services/kugou_credentials_service.h"

#include "core/utils/async_once.h"
#include "core/utils/json_utils.h"
#include "core/utils/openssl_library.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/device/kugou_device_commands.h"
#include "kugoumusic/data/services/kugou_open_api_values.h"
#include "core/utils/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringDecoder>

#include <QCoro/QCoroFuture>

using Json = nlohmann::ordered_json;
using namespace KugouOpenApiValues;

namespace {

const QString kLoadFailed = QStringLiteral("获取酷狗运行时凭据失败");
const QString kNoCiphertext = QStringLiteral("酷狗运行时凭据响应缺少密文");
const QString kIncomplete = QStringLiteral("酷狗运行时凭据响应不完整");
const QString kUnreadable = QStringLiteral("酷狗运行时凭据无法解密");

// The crypto library, loaded on first use; its absence fails the load like any other step.
const OpenSslLibrary &ssl()
{
    if (const OpenSslLibrary *library = OpenSslLibrary::load())
        return *library;
    throw HttpException(kLoadFailed);
}

std::shared_ptr<AsyncOnce> &loadInFlight()
{
    static std::shared_ptr<AsyncOnce> flight;
    return flight;
}

int &exchangeCount()
{
    static int count = 0;
    return count;
}

std::function<KugouCredentialsService::KeyPair()> &keyGenerator()
{
    static std::function<KugouCredentialsService::KeyPair()> generator;
    return generator;
}

QByteArray bignumParam(const KugouCredentialsService::KeyPair &key, const char *name)
{
    BIGNUM *number = nullptr;
    if (!key || ssl().EVP_PKEY_get_bn_param(key.get(), name, &number) != 1 || !number)
        return QByteArray();
    QByteArray out(ssl().bnBytes(number), Qt::Uninitialized);
    ssl().BN_bn2bin(number, reinterpret_cast<unsigned char *>(out.data()));
    ssl().BN_free(number);
    return out;
}

// Says which step failed in the log, never what it read; the caller gets one plain message.
[[noreturn]] void unreadable(const char *step)
{
    qDebug().noquote() << QStringLiteral("[KugouCredentialsService] credentials payload unreadable at ") + QLatin1String(step);
    throw HttpException(kUnreadable);
}

} // namespace

bool KugouCredentialsService::hasLoadInFlight() { return bool(loadInFlight()); }

void KugouCredentialsService::setKeyGenerator(std::function<KeyPair()> generator) { keyGenerator() = std::move(generator); }

QCoro::Task<> KugouCredentialsService::ensureLoaded(bool forceRefresh)
{
    if (!forceRefresh && KugouVipLocalConfig::hasValidRuntimeCredentials())
        co_return;
    std::shared_ptr<AsyncOnce> flight = forceRefresh ? nullptr : loadInFlight();
    if (!flight || flight->isDone()) {
        flight = AsyncOnce::start(&KugouCredentialsService::_loadCredentials);
        if (!flight->isDone())
            loadInFlight() = flight;
    }
    std::exception_ptr error;
    try {
        co_await flight->wait();
    } catch (...) {
        error = std::current_exception();
    }
    // Only the recorded load is forgotten: an older one that ends after a forced refresh leaves it.
    if (loadInFlight() == flight)
        loadInFlight().reset();
    if (error)
        std::rethrow_exception(error);
}

KugouCredentialsService::KeyPair KugouCredentialsService::_generateRsaKeyPair()
{
    // Runs on a worker: without the crypto library there is no key, and the load fails.
    const OpenSslLibrary *ssl = OpenSslLibrary::load();
    if (!ssl)
        return nullptr;
    EVP_PKEY_CTX *context = ssl->EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY *key = nullptr;
    BIGNUM *exponent = ssl->BN_new();
    const bool made = context && exponent && ssl->BN_set_word(exponent, RSA_F4) == 1 && ssl->EVP_PKEY_keygen_init(context) == 1
        && ssl->EVP_PKEY_CTX_set_rsa_keygen_bits(context, 2048) == 1 && ssl->EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context, exponent) == 1
        && ssl->EVP_PKEY_keygen(context, &key) == 1;
    ssl->BN_free(exponent);
    ssl->EVP_PKEY_CTX_free(context);
    if (!made) {
        ssl->EVP_PKEY_free(key);
        return nullptr;
    }
    return KeyPair(key, ssl->EVP_PKEY_free);
}

QString KugouCredentialsService::_bigIntToHex(const QByteArray &bigEndianMagnitude)
{
    QString hex = QString::fromLatin1(bigEndianMagnitude.toHex());
    while (hex.size() > 1 && hex.startsWith(QLatin1Char('0')))
        hex.remove(0, 1);
    if (hex.isEmpty())
        hex = QStringLiteral("0");
    if (hex.size() % 2 == 1)
        hex.prepend(QLatin1Char('0'));
    return hex;
}

QString KugouCredentialsService::_buildRequestId()
{
    const quint32 random = QRandomGenerator::system()->bounded(quint32(2147483647));
    return QStringLiteral("kugou_credentials_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_')
        + QString::number(random, 16);
}

Json KugouCredentialsService::_decryptWithPrivateKey(const QString &encryptedPayload, const KeyPair &key)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encryptedPayload.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        unreadable("base64");
    const QByteArray &cipher = *decoded;
    if (!key || cipher.size() != ssl().EVP_PKEY_get_size(key.get()))
        unreadable("block size");
    EVP_PKEY_CTX *context = ssl().EVP_PKEY_CTX_new(key.get(), nullptr);
    QByteArray plain(cipher.size(), '\0');
    size_t plainSize = size_t(plain.size());
    const bool opened = context && ssl().EVP_PKEY_decrypt_init(context) == 1 && ssl().EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1
        && ssl().EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char *>(plain.data()), &plainSize,
                            reinterpret_cast<const unsigned char *>(cipher.constData()), size_t(cipher.size()))
            == 1;
    ssl().EVP_PKEY_CTX_free(context);
    if (!opened) {
        ssl().OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        unreadable("decryption");
    }
    plain.truncate(qsizetype(plainSize));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(plain);
    const bool badText = utf8.hasError();
    const Json parsed = badText ? Json() : parseJsonOrDiscarded(plain);
    ssl().OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (badText)
        unreadable("utf-8");
    if (parsed.is_discarded())
        unreadable("json");
    return _asMap(parsed);
}

QCoro::Task<> KugouCredentialsService::_loadCredentials()
{
    ++exchangeCount();
    std::function<KeyPair()> generate = keyGenerator() ? keyGenerator() : &KugouCredentialsService::_generateRsaKeyPair;
    // The key is made on a worker: a 2048-bit key takes far longer than a frame.
    KeyPair key = co_await QtConcurrent::run(WorkerPool::instance(), generate);
    if (!key)
        throw HttpException(kLoadFailed);
    // The modulus and exponent of the key's public half, big-endian.
    const QString modulus = _bigIntToHex(bignumParam(key, OSSL_PKEY_PARAM_RSA_N));
    const QString exponent = _bigIntToHex(bignumParam(key, OSSL_PKEY_PARAM_RSA_E));
    const std::optional<Json> reply = co_await KugouDeviceCommands::instance().credentials(exponent, modulus, _buildRequestId());
    if (!reply)
        throw HttpException(kLoadFailed);
    if (_asInt(_firstValue(*reply, {"code"})) != 200) {
        const QString message = _asString(_firstValue(*reply, {"message"}));
        throw HttpException(message.isEmpty() ? kLoadFailed : message);
    }
    const Json data = _asMap(_firstValue(*reply, {"data"}));
    const QString encryptedPayload = _asString(_firstValue(data, {"encryptedPayload"}));
    if (encryptedPayload.isEmpty())
        throw HttpException(kNoCiphertext);
    const Json credentials = _decryptWithPrivateKey(encryptedPayload, key);
    key.reset();
    const QString pid = _asString(_firstValue(credentials, {"pid"}));
    const QString pkey = _asString(_firstValue(credentials, {"pkey"}));
    if (pid.isEmpty() || pkey.isEmpty())
        throw HttpException(kIncomplete);
    qint64 expiresAt = _asInt(_firstValue(credentials, {"expiresAt"}));
    if (expiresAt < 1)
        expiresAt = _asInt(_firstValue(data, {"expiresAt"}));
    const QString profile = _asString(_firstValue(credentials, {"profile"}));
    KugouVipLocalConfig::setRuntimeCredentials(expiresAt, pid, pkey, profile);
    qDebug().noquote() << QStringLiteral("[KugouCredentialsService] credentials loaded profile=") + profile + QStringLiteral(" pid=") + pid
            + QStringLiteral(" expiresAt=") + QString::number(expiresAt);
}
