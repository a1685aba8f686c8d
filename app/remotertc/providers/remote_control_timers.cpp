#include "remotertc/providers/remote_control_timers.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>

namespace {

class EventLoopTimer final : public RemoteControlTimer {
public:
    EventLoopTimer(int ms, bool repeating, std::function<void()> fire)
        : m_timer(new QTimer), m_firing(std::make_shared<bool>(false))
    {
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(ms);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [firing = m_firing, fire = std::move(fire)] {
            *firing = true;
            fire();
            *firing = false;
        });
        m_timer->start();
    }
    // A callback may drop its own timer: then the QTimer goes once its signal has returned.
    ~EventLoopTimer() override
    {
        m_timer->stop();
        if (*m_firing)
            m_timer->deleteLater();
        else
            delete m_timer;
    }

private:
    QTimer *m_timer;
    std::shared_ptr<bool> m_firing;
};

class EventLoopTimerSource final : public RemoteControlTimerSource {
public:
    qint64 now() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<RemoteControlTimer> start(int ms, bool repeating, std::function<void()> fire) override
    {
        return std::make_unique<EventLoopTimer>(ms, repeating, std::move(fire));
    }
};

} // namespace

std::shared_ptr<RemoteControlTimerSource> RemoteControlTimerSource::system()
{
    static const auto source = std::make_shared<EventLoopTimerSource>();
    return source;
}
