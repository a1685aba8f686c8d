// The cloud-music client's per-call work: opening the player's sign package (with its checks),
// one local signature, mapping a search answer to cards and reading a long list answer, and
// the package key generation on its worker while the event loop keeps ticking.
// Goals: package and signature at most 3 ms each, 500 records at most 5 ms, stall at most 16 ms.

#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"
#include "neteasemusic/data/services/netease_open_api_response_adapter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace {

using Json = nlohmann::ordered_json;
namespace Crypto = NetEaseOpenApiCrypto;

// One key pair per process, generated on the first call and kept until exit, so that sealing,
// opening and signing share it. BM_OpenSignPackage makes its first call while preparing its
// package, before its timed loop.
const Crypto::RsaKey &packageKey()
{
    static const Crypto::RsaKey key = Crypto::generatePackageKeyPair();
    return key;
}

// A package sealed to the key the way a player seals it.
Json sealedPackage(EVP_PKEY *key, const QByteArray &plain)
{
    // A 32-byte AES-256 key and a 12-byte nonce, OpenSSL's default length for GCM, so no call sets
    // the nonce length below.
    QByteArray aes(32, '\0'), nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(aes.data()), 32);
    RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), 12);
    EVP_PKEY_CTX *rsa = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    size_t wrappedLength = 0;
    EVP_PKEY_encrypt_init(rsa);
    // The padding can be set only after the context is initialised, and it has to match the
    // algorithm name written into the package.
    EVP_PKEY_CTX_set_rsa_padding(rsa, RSA_PKCS1_PADDING);
    // With a null output the call only reports the room the wrapped key needs, which is the size
    // of the RSA modulus: 256 bytes for a 2048-bit key, for example.
    EVP_PKEY_encrypt(rsa, nullptr, &wrappedLength, reinterpret_cast<const unsigned char *>(aes.constData()), 32);
    QByteArray wrapped(qsizetype(wrappedLength), '\0');
    EVP_PKEY_encrypt(rsa, reinterpret_cast<unsigned char *>(wrapped.data()), &wrappedLength,
                     reinterpret_cast<const unsigned char *>(aes.constData()), 32);
    EVP_PKEY_CTX_free(rsa);
    EVP_CIPHER_CTX *gcm = EVP_CIPHER_CTX_new();
    QByteArray cipher(plain.size(), '\0'), tag(16, '\0');
    int written = 0, tail = 0;
    EVP_EncryptInit_ex(gcm, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(aes.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    // GCM gives out as many bytes as it takes in, so a buffer of the plain text's size is enough.
    // The final call adds none but still has to run, as the tag can be read only after it.
    EVP_EncryptUpdate(gcm, reinterpret_cast<unsigned char *>(cipher.data()), &written, reinterpret_cast<const unsigned char *>(plain.constData()),
                      int(plain.size()));
    EVP_EncryptFinal_ex(gcm, reinterpret_cast<unsigned char *>(cipher.data()) + written, &tail);
    EVP_CIPHER_CTX_ctrl(gcm, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    EVP_CIPHER_CTX_free(gcm);
    // The tag goes behind the ciphertext in the same base64 field: 80 plain bytes become 96 bytes,
    // or 128 characters. Whoever opens the package has to split the last 16 bytes off again.
    return {{"algorithm", "RSA-PKCS1+A256GCM"},
            {"encryptedKey", wrapped.toBase64().toStdString()},
            {"iv", nonce.toBase64().toStdString()},
            {"ciphertext", QByteArray(cipher + tag).toBase64().toStdString()}};
}

Json songRecords(int count)
{
    Json records = Json::array();
    // The id is the index in hex, filled on the left with the letter a to 32 characters: 255
    // becomes thirty a's and then ff.
    for (int i = 0; i < count; ++i)
        records.push_back({{"id", QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('a')).toStdString()},
                           {"name", "Song " + std::to_string(i)},
                           {"artists", Json::array({{{"name", "Band"}}, {{"name", "Guest"}}})},
                           {"album", {{"id", std::to_string(i)}, {"name", "Album"}, {"picUrl", "https://img.example/a.jpg"}}},
                           {"maxBrLevel", "lossless"},
                           {"songTag", Json::array({"Dolby Atmos"})}});
    return records;
}

void BM_OpenSignPackage(benchmark::State &state)
{
    // Sealed once before the loop, so that only the opening is timed.
    const Json package = sealedPackage(packageKey().get(), R"({"method":"GET","path":"/openapi/x","expiresAt":0,"query":{"sign":"s","appId":"a"}})");
    for (auto _ : state)
        benchmark::DoNotOptimize(Crypto::_decryptOpenApiSignPackage(package, packageKey().get()));
}
BENCHMARK(BM_OpenSignPackage)->Unit(benchmark::kMillisecond);

void BM_LocalSignature(benchmark::State &state)
{
    const Crypto::Fields fields{{QStringLiteral("appId"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                                {QStringLiteral("bizContent"), QStringLiteral(R"({"keyword":"blue","limit":20,"offset":0})")},
                                {QStringLiteral("device"), NetEaseMusicHomeService::_buildDevicePayload()},
                                {QStringLiteral("signType"), QStringLiteral("RSA_SHA256")},
                                {QStringLiteral("timestamp"), QStringLiteral("1765700000000")},
                                {QStringLiteral("accessToken"), QStringLiteral("token")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Crypto::_buildSign(fields, packageKey().get()));
}
BENCHMARK(BM_LocalSignature)->Unit(benchmark::kMillisecond);

void BM_MapSongRecords(benchmark::State &state)
{
    const Json records = songRecords(500);
    for (auto _ : state) {
        QList<NetEaseCard> cards;
        for (const Json &record : records) {
            // A record that maps to no card is left out, not counted as an error.
            if (auto card = NetEaseMusicHomeService::_mapSongRecordToCard(record, QStringLiteral("song")))
                cards.append(*card);
        }
        benchmark::DoNotOptimize(NetEaseMusicHomeService::_deduplicateCards(cards, 500));
    }
}
BENCHMARK(BM_MapSongRecords)->Unit(benchmark::kMillisecond);

void BM_AdapterOverLongAnswer(benchmark::State &state)
{
    // The total and hasMore are strings here, and the records lie beside the inner data object
    // that holds the total.
    const Json answer = {{"code", 200}, {"data", {{"data", {{"total", "500"}}}, {"records", songRecords(500)}, {"hasMore", "0"}}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(NetEaseOpenApiResponseAdapter::instance().extractUserPlaylists(answer));
}
BENCHMARK(BM_AdapterOverLongAnswer)->Unit(benchmark::kMillisecond);

// Key generation on the worker; a 1 ms ticker on the event loop records its longest gap.
void BM_KeyGenerationStall(benchmark::State &state)
{
    for (auto _ : state) {
        QTimer ticker;
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        clock.start();
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            // The gap between two ticks shows how long the loop was held up: ticks at 1, 2 and 14
            // ms give gaps of 1, 1 and 12, so longest ends as 12.
            const qint64 now = clock.elapsed();
            longest = qMax(longest, now - last);
            last = now;
        });
        ticker.start(1);
        // waitFor runs a nested event loop until the task ends, which lets the ticker fire
        // meanwhile; a blocking wait would deliver no tick.
        const Crypto::RsaKey key = QCoro::waitFor(Crypto::generatePackageKeyPairOffThread());
        ticker.stop();
        benchmark::DoNotOptimize(key);
        state.counters["longest_ui_stall_ms"] = double(longest);
    }
}
// Real time, because the generation runs on another thread and this thread's CPU time would miss
// it.
BENCHMARK(BM_KeyGenerationStall)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
