#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MdnsDeviceProvider;
class QTimer;
class QWidget;

// The play mark of a file browser after a successful play: the file is marked at once, before
// the player reports it, for at most 5 s. Play attempts are numbered so that only the latest
// may mark or report. The clock is injectable; the timer re-checks it when it fires.
class PendingPlayHighlight : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 5000;
    using Clock = std::function<qint64()>;

    explicit PendingPlayHighlight(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // A new play attempt; returns its token.
    int beginAttempt() { return ++m_attempts; }
    bool isLatest(int token) const { return token == m_attempts; }

    // Plays a stored file as a new attempt and marks it once the device takes it; a failure or a
    // refusal of the latest attempt is shown as a toast on the screen.
    QCoro::Task<> play(QWidget *screen, QPointer<MdnsDeviceProvider> device, QString name, QString path,
                       std::optional<QString> folder, std::optional<QString> typePlay = std::nullopt);
    void set(const QString &path);
    QString path() const { return m_path; }
    bool isActive() const { return !m_path.isEmpty(); }
    // Clears the mark once its time is up by the clock; the timer calls it.
    void expireIfDue();
    void stop();
    QTimer *timer() const { return m_timer; }

Q_SIGNALS:
    void changed();

private:
    Clock m_clock;
    QTimer *m_timer;
    QString m_path;
    qint64 m_setAt = 0;
    int m_attempts = 0;
};
