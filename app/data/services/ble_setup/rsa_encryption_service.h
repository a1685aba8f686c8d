#pragma once

#include <QtCore/QString>

// The DAC's passphrase encryption: RSAES-PKCS1-v1_5 under the DAC's public key, given as the
// text "exponent:modulus" in hexadecimal of either case.
class RsaEncryptionService {
public:
    // Keys with a shorter modulus are refused: they give no protection worth the name.
    static constexpr int kMinModulusBits = 1024;

    // True for "exponent:modulus" with an odd exponent above 1 and a modulus of at least 1024 bits.
    static bool isValidPublicKey(const QString &publicKey);
    // The cipher text as lower-case hexadecimal, as long as the modulus. Throws std::runtime_error
    // for a malformed key, a passphrase too long for one block, or a failure of the library.
    static QString encryptPassword(const QString &publicKey, const QString &password);
    // The message bytes: each UTF-16 code unit's low 8 bits (ASCII and Latin-1 stay as they are).
    static QByteArray passwordBytes(const QString &password);
};
