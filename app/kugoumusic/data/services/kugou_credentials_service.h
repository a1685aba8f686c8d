#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class AsyncOnce;
struct evp_pkey_st;

// The open-API credentials come from the player at run time: the app makes a fresh RSA key
// pair, sends the public key, and deciphers the pid and signing key the player hands back.
// One exchange serves every caller at a time; it is repeated 30 s before the credentials expire
// and on every start of the app.
class KugouCredentialsService {
public:
    // Makes sure usable credentials are in the runtime configuration; raises the load's error.
    // A forced refresh starts a new exchange even while one is running.
    static QCoro::Task<> ensureLoaded(bool forceRefresh = false);

    // The exchange once: key pair, request, deciphering; the values go to the runtime configuration.
    static QCoro::Task<> _loadCredentials();
    // "kugou_credentials_<epoch ms>_<random below 2^31-1 in hex>".
    static QString _buildRequestId();
    // Lower-case hexadecimal with an even digit count ("010001" for 65537).
    static QString _bigIntToHex(const QByteArray &bigEndianMagnitude);

    // A key pair for one exchange; freed with its last holder.
    using KeyPair = std::shared_ptr<evp_pkey_st>;
    static KeyPair _generateRsaKeyPair();
    // Base64, then RSA PKCS#1 v1.5 (one 256-byte block), UTF-8 and JSON. Fails with a request
    // error whose message holds neither the ciphertext nor the text.
    static nlohmann::ordered_json _decryptWithPrivateKey(const QString &encryptedPayload, const KeyPair &key);

    // For tests: whether an exchange is recorded as running.
    static bool hasLoadInFlight();
    // Runs each key generation through the given function (tests count or delay it).
    static void setKeyGenerator(std::function<KeyPair()> generator);
};
