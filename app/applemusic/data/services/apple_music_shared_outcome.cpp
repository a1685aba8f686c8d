#include "applemusic/data/services/apple_music_shared_outcome.h"

#include <QCoro/QCoroSignal>

void AppleMusicSharedOutcome::finish(bool value, std::exception_ptr error)
{
    if (m_done)
        return;
    m_done = true;
    m_value = value;
    m_error = error;
    QMetaObject::invokeMethod(this, &AppleMusicSharedOutcome::finished, Qt::QueuedConnection);
}

QCoro::Task<bool> AppleMusicSharedOutcome::wait()
{
    if (!m_done)
        co_await qCoro(this, &AppleMusicSharedOutcome::finished);
    if (m_error)
        std::rethrow_exception(m_error);
    co_return m_value;
}
