#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The one place for secrets: service tokens, share passwords, keys, device-issued credentials.
// Values live in the session and, where the system keychain answers, in the keychain. Where no
// keychain answers they stay in memory for the session only; they are never written in the clear.
class SecretStore : public QObject {
    Q_OBJECT
public:
    enum class Backend { Keychain, MemoryOnly };

    static SecretStore &instance();
    explicit SecretStore(Backend backend, QString service = QStringLiteral("velmorahome"), QObject *parent = nullptr);

    // The value known in this session (written or loaded), or none.
    std::optional<QString> value(const QString &key) const;
    // Stores in the session at once and starts the keychain write.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    // The session value, else the keychain's (then kept in the session).
    QCoro::Task<std::optional<QString>> read(const QString &key);
    // True when the value also reached the keychain; false when it lives in the session only.
    QCoro::Task<bool> write(const QString &key, const QString &value);
    // Fills the session from the keychain for the given keys.
    QCoro::Task<> load(const QStringList &keys);

    // False once the keychain failed to answer; later calls then stay in memory.
    bool keychainAvailable() const { return m_backend == Backend::Keychain && !m_keychainFailed; }

Q_SIGNALS:
    void changed(const QString &key);

private:
    QCoro::Task<bool> _writeKeychain(QString key, std::optional<QString> value);
    QCoro::Task<std::optional<QString>> _readKeychain(QString key);

    Backend m_backend;
    QString m_service;
    bool m_keychainFailed = false;
    QHash<QString, QString> m_values;
};
