#include "neteasemusic/data/services/netease_playback_feedback_controller.h"

#include <QtCore/QTimer>

NetEasePlaybackFeedbackController &NetEasePlaybackFeedbackController::instance()
{
    static NetEasePlaybackFeedbackController controller;
    return controller;
}

NetEasePlaybackFeedbackController::NetEasePlaybackFeedbackController()
    : _timeoutTimer(new QTimer(this))
{
    _timeoutTimer->setSingleShot(true);
}

int NetEasePlaybackFeedbackController::begin(const std::optional<QString> &artist, const QString &songId, const QString &title)
{
    const QString id = songId.trimmed();
    if (id.isEmpty())
        return _lastToken;
    const int token = ++_lastToken;
    m_pending = NetEasePendingPlayback{token, id, title.trimmed(), artist.value_or(QString()).trimmed()};
    _timeoutTimer->disconnect(this);
    _timeoutTimer->stop();
    connect(_timeoutTimer, &QTimer::timeout, this, [this, token] { clear(token); });
    _timeoutTimer->start(m_timeoutMs);
    Q_EMIT changed();
    return token;
}

void NetEasePlaybackFeedbackController::clear(std::optional<int> token)
{
    if (!m_pending)
        return;
    if (token && *token != m_pending->token)
        return;
    m_pending.reset();
    _timeoutTimer->stop();
    _timeoutTimer->disconnect(this);
    Q_EMIT changed();
}
