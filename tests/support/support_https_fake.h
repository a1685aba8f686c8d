/*
 * Creates short-lived certificates with openssl and runs a Python HTTPS server as a child process
 * for a test to talk to. The certificate and key paths go to start(), which writes the scenario,
 * launches the script and reads the chosen port from its output. From then on the two processes
 * share a temporary folder: the test steers the answers by rewriting scenario.json and learns what
 * was asked from the JSON files in the record folder. make() has to succeed before certificate()
 * or writePin() is useful, and start() before baseUrl().
 */
#pragma once

// The HTTPS fake of the update document and the mobile-support API (support_https_fake.py), and
// the certificates the tests make for it with the openssl command. Nothing here is committed key material:
// every key is made in a temporary folder and dies with it.

#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>

#include <memory>

namespace vhtest {

// Relative file names in the arguments resolve against workDir. A missing openssl program, a run
// longer than 60 seconds, a crash and a non-zero exit code all give false.
inline bool runOpenssl(const QStringList &arguments, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An authority with a server certificate it signed, and two self-signed certificates.
struct TestCertificates {
    // The folder is removed with this object, so paths handed out by path() and writePin() hold no
    // longer than it does.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // ca.pem; server.pem/server.key signed by it for the given address; selfa/selfb .pem/.key self-signed for it.
    bool make(const QString &address)
    {
        const QString d = dir.path();
        const QString san = QStringLiteral("subjectAltName=IP:") + address;
        // -nodes leaves the key unencrypted; otherwise openssl would ask for a passphrase and the
        // run would hang until its time limit.
        auto ec = [](const QString &key) {
            return QStringList{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key};
        };
        // The steps are chained through ok: after the first failure no further openssl run is
        // started, and the result is false.
        bool ok = runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec(QStringLiteral("ca.key"))
                                 + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=Velmora Test Authority"), QStringLiteral("-days"),
                                               QStringLiteral("2"), QStringLiteral("-out"), QStringLiteral("ca.pem")},
                             d);
        ok = ok && runOpenssl(QStringList{QStringLiteral("req")} + ec(QStringLiteral("server.key"))
                                  + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=") + address, QStringLiteral("-addext"), san,
                                                QStringLiteral("-out"), QStringLiteral("server.csr")},
                              d);
        // Signing a request with "x509 -req" does not take over the extensions the request asks
        // for, so the address is given again through an extension file.
        QFile ext(dir.filePath(QStringLiteral("server.ext")));
        ok = ok && ext.open(QIODevice::WriteOnly) && ext.write((san + QLatin1Char('\n')).toUtf8()) > 0;
        // Closing flushes the text to disk before openssl reads it in the next step.
        ext.close();
        ok = ok && runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                               QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                               QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                               QStringLiteral("server.ext"), QStringLiteral("-out"), QStringLiteral("server.pem")},
                              d);
        // Both certificates name the same address but have keys of their own, so a pin made from
        // one does not match the other.
        for (const QString &name : {QStringLiteral("selfa"), QStringLiteral("selfb")}) {
            ok = ok && runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec(name + QStringLiteral(".key"))
                                      + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=") + address, QStringLiteral("-addext"),
                                                    san, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-out"),
                                                    name + QStringLiteral(".pem")},
                                  d);
        }
        return ok;
    }

    QSslCertificate certificate(const QString &name) const
    {
        // fromPath() gives an empty list for a file that is absent or holds no certificate; the
        // caller then gets a null certificate.
        const QList<QSslCertificate> list = QSslCertificate::fromPath(path(name + QStringLiteral(".pem")));
        return list.isEmpty() ? QSslCertificate() : list.first();
    }
    // The pin file: the certificate's DER in standard Base64, as the asset holds it.
    QString writePin(const QString &name)
    {
        const QString file = path(name + QStringLiteral(".der.b64"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(certificate(name).toDer().toBase64() + "\n");
        return file;
    }
};

// One fake server on an address of the test's own, answering from a scenario the test changes at will.
class SupportHttpsFake {
public:
    // The process is stopped before the members go, so it has ended by the time its scenario and
    // record folder is deleted.
    ~SupportHttpsFake() { stop(); }

    bool start(const QString &address, const QString &certPem, const QString &keyPem)
    {
        m_address = address;
        m_record = m_dir.filePath(QStringLiteral("record"));
        // The record folder and the first scenario file are in place before the script is started
        // with their paths.
        QDir().mkpath(m_record);
        writeScenario();
        m_process = std::make_unique<QProcess>();
        // Error output stays apart from standard output, where the loop below looks for the port
        // line.
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(systemPython(),
                         {QDir(sourceDir()).filePath(QStringLiteral("tests/support/support_https_fake.py")), QStringLiteral("--host"), address,
                          QStringLiteral("--cert"), certPem, QStringLiteral("--key"), keyPem, QStringLiteral("--scenario"),
                          m_dir.filePath(QStringLiteral("scenario.json")), QStringLiteral("--record"), m_record});
        if (!m_process->waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        // Waits for one whole line: 4000 ms becomes 20000 ms with the default factor of 5. Output
        // is collected before the state is checked, so the last words of a process that has just
        // ended still count.
        while (!out.contains('\n') && clock.elapsed() < waitBudget(4000)) {
            m_process->waitForReadyRead(200);
            out += m_process->readAllStandardOutput();
            if (m_process->state() == QProcess::NotRunning)
                break;
        }
        if (!out.startsWith("PORT "))
            return false;
        // "PORT 40123\n" leaves "40123\n" after the first five characters and 40123 after
        // trimming. Text that is no number converts to 0, which the next line turns into a failed
        // start.
        m_port = out.mid(5).trimmed().toInt();
        return m_port > 0;
    }
    void stop()
    {
        // Does nothing when the process was not started or has already ended, so calling it again
        // is harmless. The wait after kill() lets the child be reaped.
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    QString address() const { return m_address; }
    int port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("https://%1:%2").arg(m_address).arg(m_port); }

    void answer(const QString &path, int status, const QString &body, int delayMs = 0,
                const QString &contentType = QStringLiteral("application/json"))
    {
        // An entry for the same path is replaced, so the latest answer counts. The other paths
        // keep theirs.
        m_scenario.insert(path, QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("body"), body},
                                            {QStringLiteral("delay_ms"), delayMs}, {QStringLiteral("content_type"), contentType}});
        writeScenario();
    }
    void clearAnswer(const QString &path)
    {
        m_scenario.remove(path);
        writeScenario();
    }

    // Every request recorded so far, in order; of one path when given.
    QList<QJsonObject> records(const QString &path = QString()) const
    {
        QList<QJsonObject> out;
        QDir dir(m_record);
        // Sorting by name is what gives the order, so it rests on the record files' names sorting
        // in the order of the requests.
        const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            if (path.isEmpty() || o.value(QStringLiteral("path")).toString() == path)
                out.append(o);
        }
        return out;
    }

private:
    void writeScenario()
    {
        // The text is written under another name first, so a half-written scenario does not appear
        // as scenario.json.
        QFile f(m_dir.filePath(QStringLiteral("scenario.tmp")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QJsonDocument(m_scenario).toJson());
            f.close();
            // QFile::rename() refuses to replace an existing file, so the old scenario has to go
            // first.
            QFile::remove(m_dir.filePath(QStringLiteral("scenario.json")));
            f.rename(m_dir.filePath(QStringLiteral("scenario.json")));
        }
    }

    QTemporaryDir m_dir;
    QString m_record;
    QString m_address;
    int m_port = 0;
    // The full set of answers by path; each change writes all of it out again.
    QJsonObject m_scenario;
    std::unique_ptr<QProcess> m_process;
};

} // namespace vhtest
