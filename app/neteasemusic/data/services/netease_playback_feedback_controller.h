#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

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
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

Q_SIGNALS:
    void changed();

private:
    NetEasePlaybackFeedbackController();
    std::optional<NetEasePendingPlayback> m_pending;
    QTimer *_timeoutTimer = nullptr;
    int _lastToken = 0;
    int m_timeoutMs = 30000;
};
