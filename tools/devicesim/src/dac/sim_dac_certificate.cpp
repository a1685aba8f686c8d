/*
 * Builds the TLS server configuration that a simulated device presents over HTTPS. One path
 * generates a P-256 key and a self-signed certificate in memory with OpenSSL, then passes both to
 * Qt as PEM text. The other path loads a pair from a folder, and falls back to the first path only
 * when the folder holds neither file, storing the result for the next start. Both report failure
 * by returning false with a reason, and write the caller's configuration only on success.
 */
#include "sim_dac_certificate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>

namespace devicesim {

namespace {

// The pointer refers to the BIO's own buffer, so the bytes are copied into the QByteArray and stay
// valid after the BIO is freed.
QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

} // namespace

// Each call makes a new key, so the fingerprint of the public key changes too. `error` may be
// null; `out` may not.
bool makeSelfSignedTls(const QString &commonName, QSslConfiguration *out, QString *error)
{
    const auto fail = [error](const char *what) {
        if (error)
            *error = QString::fromLatin1(what);
        return false;
    };
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("prime256v1"), EVP_PKEY_free);
    if (!key)
        return fail("EC key generation failed");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!cert)
        return fail("X509_new failed");
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    long serialNumber = 0;
    for (unsigned char byte : serial)
        serialNumber = (serialNumber << 8) | byte;
    X509_set_version(cert.get(), 2);
    // Only the low 31 bits are used, so the serial is never negative and lies between 0 and
    // 2147483647.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serialNumber & 0x7fffffffL);
    // Validity begins an hour in the past, so a client whose clock runs slightly behind still
    // accepts the certificate; it ends 3650 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-issued. The signature
    // covers all the fields, so signing has to stay the last step.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return fail("X509_sign failed");

    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher or passphrase is given, so the key is written as plain PEM and QSslKey can read it
    // without a password.
    if (!PEM_write_bio_X509(certBio.get(), cert.get())
        || !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return fail("PEM encoding failed");
    const QSslCertificate certificate(drain(certBio.get()), QSsl::Pem);
    const QSslKey privateKey(drain(keyBio.get()), QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || privateKey.isNull())
        return fail("Qt cannot read the generated certificate");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(privateKey);
    // As a server, this asks connecting clients for no certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    *out = configuration;
    return true;
}

bool keptSelfSignedTls(const QString &folder, const QString &commonName, QSslConfiguration *out, QString *error)
{
    const auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    const QDir dir(folder);
    const QString certPath = dir.filePath(QStringLiteral("certificate.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    // One existing file is enough to take this branch. A folder with only one of the two, or with
    // unreadable content, is an error and is never overwritten with a new pair.
    if (certFile.exists() || keyFile.exists()) {
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the kept certificate in ") + folder);
        const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
        const QSslKey privateKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        if (certificate.isNull() || privateKey.isNull())
            return fail(QStringLiteral("the kept certificate in ") + folder + QStringLiteral(" is not readable"));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(privateKey);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        *out = configuration;
        return true;
    }
    QSslConfiguration fresh;
    // makeSelfSignedTls has already filled in the reason, so it is passed on unchanged.
    if (!makeSelfSignedTls(commonName, &fresh, error))
        return false;
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make ") + folder);
    for (const auto &[path, bytes] : {std::pair{certPath, fresh.localCertificate().toPem()}, std::pair{keyPath, fresh.privateKey().toPem()}}) {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves no half-written PEM under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return fail(QStringLiteral("cannot write ") + path);
    }
    QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *out = fresh;
    return true;
}

} // namespace devicesim
