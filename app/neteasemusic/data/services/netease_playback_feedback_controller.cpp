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
    setScheduler(Scheduler());
}

void NetEasePlaybackFeedbackController::setScheduler(Scheduler scheduler)
{
    cancelTimer();
    if (scheduler) {
        m_scheduler = std::move(scheduler);
        return;
    }
    m_scheduler = [this](std::chrono::milliseconds delay, std::function<void()> action) -> std::function<void()> {
        _timeoutTimer->disconnect(this);
        connect(_timeoutTimer, &QTimer::timeout, this, std::move(action));
        _timeoutTimer->start(delay);
        return [this] {
            _timeoutTimer->stop();
            _timeoutTimer->disconnect(this);
        };
    };
}

void NetEasePlaybackFeedbackController::cancelTimer()
{
    if (m_cancelTimer) {
        const std::function<void()> cancel = std::move(m_cancelTimer);
        m_cancelTimer = nullptr;
        cancel();
    }
}

int NetEasePlaybackFeedbackController::begin(const std::optional<QString> &artist, const QString &songId, const QString &title)
{
    const QString id = songId.trimmed();
    if (id.isEmpty())
        return _lastToken;
    const int token = ++_lastToken;
    m_pending = NetEasePendingPlayback{token, id, title.trimmed(), artist.value_or(QString()).trimmed()};
    cancelTimer();
    m_cancelTimer = m_scheduler(std::chrono::milliseconds(m_timeoutMs), [this, token] { clear(token); });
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
    cancelTimer();
    Q_EMIT changed();
}

bool NetEasePlaybackFeedbackController::matches(const std::optional<QString> &artist, const QString &songId, const QString &title) const
{
    if (!m_pending)
        return false;
    const QString id = songId.trimmed();
    if (!id.isEmpty())
        return id == m_pending->songId;
    const QString wantedTitle = title.trimmed();
    if (wantedTitle.isEmpty() || wantedTitle.compare(m_pending->title, Qt::CaseInsensitive) != 0)
        return false;
    const QString wantedArtist = artist.value_or(QString()).trimmed();
    if (!wantedArtist.isEmpty() && !m_pending->artist.isEmpty())
        return wantedArtist.compare(m_pending->artist, Qt::CaseInsensitive) == 0;
    return true;
}
