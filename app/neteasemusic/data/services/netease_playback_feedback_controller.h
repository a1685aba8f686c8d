#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

// The one cloud-music play between the command and the device's report of the song: rows and
// covers show a preparing mark on it. It clears itself 30 s after the last begin.
struct NetEasePendingPlayback {
    int token = 0;
    QString songId;
    QString title;
    QString artist;
};

class NetEasePlaybackFeedbackController : public QObject {
    Q_OBJECT
public:
    static NetEasePlaybackFeedbackController &instance();

    const std::optional<NetEasePendingPlayback> &pendingPlayback() const { return m_pending; }
    // A blank song id changes nothing and gives the last token.
    int begin(const std::optional<QString> &artist, const QString &songId, const QString &title);
    // Without a token, or with the pending play's token, ends the pending play; an older token is ignored.
    void clear(std::optional<int> token = std::nullopt);
    // Whether the pending play is that song: by song id when one is given, else by title (and
    // artist when both sides name one), ignoring case.
    bool matches(const std::optional<QString> &artist, const QString &songId, const QString &title) const;
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Starts the expiry: calls the action after the delay unless the returned cancel runs first.
    // Tests hand in their own clock; the default is a single-shot timer.
    using Scheduler = std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> action)>;
    void setScheduler(Scheduler scheduler);

Q_SIGNALS:
    void changed();

private:
    NetEasePlaybackFeedbackController();
    void cancelTimer();
    std::optional<NetEasePendingPlayback> m_pending;
    QTimer *_timeoutTimer = nullptr;
    Scheduler m_scheduler;
    std::function<void()> m_cancelTimer;
    int _lastToken = 0;
    int m_timeoutMs = 30000;
};
