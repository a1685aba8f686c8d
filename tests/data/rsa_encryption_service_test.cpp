/*
 * Checks RSA encryption of passphrases against an independent implementation,
 * python3-cryptography, run as a child process. initTestCase makes one 2048-bit key pair before
 * the other slots run; they encrypt with its public text, and the private PEM goes back to Python
 * for decryption. errorOf turns exceptions into text so that failures can be compared as strings.
 */
#include "data/services/ble_setup/rsa_encryption_service.h"

#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

namespace {

// A key pair made by python3-cryptography: "e:n" on the first line, the private key's PEM after it.
const char *kMakeKey = R"PY(
import sys
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import rsa
key = rsa.generate_private_key(public_exponent=65537, key_size=int(sys.argv[1]))
n = key.public_key().public_numbers()
print('%x:%x' % (n.e, n.n))
print(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()).decode())
)PY";

// Standard input carries the PEM and the hex ciphertext joined by a bar, a character found in
// neither, so split gives exactly two parts. The plaintext is printed as hex so that non-ASCII
// bytes survive the pipe.
const char *kDecrypt = R"PY(
import sys
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import padding
pem, cipher = sys.stdin.read().split('|')
key = serialization.load_pem_private_key(pem.encode(), None)
print(key.decrypt(bytes.fromhex(cipher.strip()), padding.PKCS1v15()).hex())
)PY";

// Returns standard output alone, so a script that fails before printing gives an empty array.
QByteArray python(const char *script, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    p.waitForStarted(10000);
    p.write(input);
    // The decrypt script reads standard input to its end; with the channel left open it would wait
    // until the timeout below.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// An empty result means that encryptPassword did not throw.
QString errorOf(const QString &key, const QString &password)
{
    try {
        RsaEncryptionService::encryptPassword(key, password);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class RsaEncryptionServiceTest : public QObject {
    Q_OBJECT

    QString m_publicKey;
    QByteArray m_privatePem;

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray out = python(kMakeKey, {QStringLiteral("2048")});
        // Without a newline this is -1, so empty output fails the next check and Qt Test does not
        // run the other slots.
        const qsizetype newline = out.indexOf('\n');
        QVERIFY2(newline > 0, "python3-cryptography made no key");
        m_publicKey = QString::fromLatin1(out.left(newline));
        m_privatePem = out.mid(newline + 1);
    }

    void theDacDecryptsWhatWeSend()
    {
        // These 11 characters are 11 bytes in Latin-1 but 13 in UTF-8, where ä and ö take two
        // each, so the comparison below tells the encodings apart.
        const QString password = QStringLiteral("pässwörd 12");
        // The second round writes the hex digits of the key in upper case, which must work too,
        // while the ciphertext stays in lower case.
        for (const QString &key : {m_publicKey, m_publicKey.toUpper()}) {
            QVERIFY(RsaEncryptionService::isValidPublicKey(key));
            const QString cipher = RsaEncryptionService::encryptPassword(key, password);
            // 2048 bits are 256 bytes, or 512 hex digits.
            QCOMPARE(cipher.size(), 512);
            QCOMPARE(cipher, cipher.toLower());
            const QByteArray plain = python(kDecrypt, {}, m_privatePem + '|' + cipher.toLatin1()).trimmed();
            // Latin-1 passphrases go as their single bytes.
            QCOMPARE(QByteArray::fromHex(plain), password.toLatin1());
        }
        // The padding is random: the same passphrase encrypts differently each time.
        QVERIFY(RsaEncryptionService::encryptPassword(m_publicKey, password) != RsaEncryptionService::encryptPassword(m_publicKey, password));
    }

    void keyTextsAreChecked()
    {
        // Everything after the first colon, which is the bare modulus in hex. Without its exponent
        // it must be refused.
        const QString modulus = m_publicKey.section(u':', 1);
        QVERIFY(!RsaEncryptionService::isValidPublicKey(modulus));
        QVERIFY(!RsaEncryptionService::isValidPublicKey(QStringLiteral("10001:") + modulus + QStringLiteral(":ff")));
        QVERIFY(!RsaEncryptionService::isValidPublicKey(QStringLiteral("10001:xyz")));
        QVERIFY(!RsaEncryptionService::isValidPublicKey(QString()));
        // An even exponent or an exponent of 1 cannot be a working key.
        QVERIFY(!RsaEncryptionService::isValidPublicKey(QStringLiteral("10000:") + modulus));
        QVERIFY(!RsaEncryptionService::isValidPublicKey(QStringLiteral("1:") + modulus));
        const QString format = QStringLiteral("公钥格式错误，应为 \"exponent:modulus\"");
        QCOMPARE(errorOf(modulus, QStringLiteral("x")), format);
        QCOMPARE(errorOf(QStringLiteral("a:b:c"), QStringLiteral("x")), format);

        // A 512-bit key is refused.
        const QByteArray small = python(kMakeKey, {QStringLiteral("512")});
        QVERIFY(!RsaEncryptionService::isValidPublicKey(QString::fromLatin1(small.left(small.indexOf('\n')))));
    }

    void aPassphraseTooLongForTheBlockFails()
    {
        // PKCS #1 v1.5 padding takes at least 11 of the 256 bytes, so 245 fit and 246 do not.
        QVERIFY(errorOf(m_publicKey, QString(245, u'a')).isEmpty());
        QVERIFY(errorOf(m_publicKey, QString(246, u'a')).startsWith(QStringLiteral("Password too long for RSA key")));
        // Each UTF-16 unit is cut to its low byte: é stays 0xE9, and U+20AC becomes 0xAC.
        QCOMPARE(RsaEncryptionService::passwordBytes(QStringLiteral("aé\u20AC")), QByteArray("a\xE9\xAC"));
    }
};

VH_TEST_CLASS(RsaEncryptionServiceTest)
#include "rsa_encryption_service_test.moc"
