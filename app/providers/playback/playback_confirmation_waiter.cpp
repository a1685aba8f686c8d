#include "providers/playback/playback_confirmation_waiter.h"

#include "providers/music_provider.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QTimer>

#include <memory>
#include <optional>

QCoro::Task<bool> PlaybackConfirmationWaiter::wait(std::function<bool()> isRelevant, std::function<bool()> isConfirmed,
                                                   MusicProvider *provider, std::chrono::milliseconds timeout)
{
    if (!isRelevant())
        co_return false;
    if (isConfirmed())
        co_return true;

    // The listener and the timer live on this object and go with it on every way out.
    const std::unique_ptr<PlaybackConfirmationWaiter> waiter(new PlaybackConfirmationWaiter());
    auto result = std::make_shared<std::optional<bool>>();
    const auto settle = [waiter = waiter.get(), result](bool value) {
        if (result->has_value())
            return; // only the first completion counts
        *result = value;
        Q_EMIT waiter->settled();
    };
    const auto check = [settle, isRelevant, isConfirmed] {
        if (!isRelevant())
            settle(false);
        else if (isConfirmed())
            settle(true);
    };
    if (provider)
        connect(provider, &MusicProvider::changed, waiter.get(), check);
    auto *timer = new QTimer(waiter.get());
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, waiter.get(), [settle] { settle(false); });
    timer->start(timeout);
    // A change between the first test and the listener is not missed.
    check();
    if (!result->has_value())
        co_await qCoro(waiter.get(), &PlaybackConfirmationWaiter::settled);
    co_return result->value_or(false);
}
