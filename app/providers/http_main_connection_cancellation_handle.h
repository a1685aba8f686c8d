#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

// The caller's side of cancelling a connect (a connecting dialog that the user dismisses).
class HttpMainConnectionCancellationHandle : public QObject {
    Q_OBJECT
public:
    explicit HttpMainConnectionCancellationHandle(QObject *parent = nullptr) : QObject(parent) {}
    void cancel(const QString &reason = QString());
    bool isCancelled() const { return m_cancelled; }
    std::optional<QString> reason() const { return m_reason; }
Q_SIGNALS:
    void cancelled(const QString &reason);

private:
    bool m_cancelled = false;
    std::optional<QString> m_reason;
};
