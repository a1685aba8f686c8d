#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The keychain behind SecretStore: one call is one job, and every job finishes (the system
// keychain's after a time limit, as a failure).
class SecretKeychain {
public:
    enum class Status { Ok, NotFound, Failed };
    struct Result {
        Status status = Status::Failed;
        // The stored text of a read that found its entry.
        QString text;
    };

    virtual ~SecretKeychain() = default;
    virtual QCoro::Task<Result> read(QString service, QString key) = 0;
    // Stores the value, or deletes the entry when there is none (a missing entry is no failure).
    virtual QCoro::Task<Result> write(QString service, QString key, std::optional<QString> value) = 0;

    // The system keychain through QtKeychain.
    static std::shared_ptr<SecretKeychain> system();
};

// The one place for secrets: service tokens, share passwords, keys, device-issued credentials.
// Values live in the session and, where the system keychain answers, in the keychain. Where no
// keychain answers they stay in memory for the session only; they are never written in the clear.
// The keychain jobs of one key run one after another, in the order they were asked for; jobs of
// different keys do not wait for each other. Nothing here blocks the caller's thread.
class SecretStore : public QObject {
    Q_OBJECT
public:
    enum class Backend { Keychain, MemoryOnly };

    static SecretStore &instance();
    explicit SecretStore(Backend backend, QString service = QStringLiteral("velmorahome"), QObject *parent = nullptr);
    // A store on the given keychain (none: memory only).
    explicit SecretStore(std::shared_ptr<SecretKeychain> keychain, QString service = QStringLiteral("velmorahome"),
        QObject *parent = nullptr);
    ~SecretStore() override;

    // The value known in this session (written or loaded), or none.
    std::optional<QString> value(const QString &key) const;
    // Stores in the session at once and queues the keychain write.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    // The session value, else the keychain's (then kept in the session). A key written or removed
    // in this session answers from the session only.
    QCoro::Task<std::optional<QString>> read(const QString &key);
    // True when the value also reached the keychain; false when it lives in the session only.
    QCoro::Task<bool> write(const QString &key, const QString &value);
    // Fills the session from the keychain for the given keys.
    QCoro::Task<> load(const QStringList &keys);

    // False once the keychain failed to answer; later calls then stay in memory.
    bool keychainAvailable() const;

Q_SIGNALS:
    void changed(const QString &key);

private:
    struct Link;
    enum class Job { Read, Write };

    void _touch(const QString &key);
    static QCoro::Task<SecretKeychain::Result> _inOrder(std::shared_ptr<Link> link, QString key, Job job,
        std::optional<QString> value);

    std::shared_ptr<Link> m_link;
    QHash<QString, QString> m_values;
    // Keys written or removed in this session: their session state wins over the keychain's.
    QSet<QString> m_touched;
};
