#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

#include <chrono>
#include <functional>

class MusicProvider;

// Waits until the playback state shows what a screen asked the device to play.
class PlaybackConfirmationWaiter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    // False at once when the request is no longer relevant, true at once when it is already
    // confirmed; otherwise the first of: a notification that ends it, or the time limit (false).
    static QCoro::Task<bool> wait(std::function<bool()> isRelevant, std::function<bool()> isConfirmed,
                                  MusicProvider *provider, std::chrono::milliseconds timeout = kDefaultTimeout);

Q_SIGNALS:
    void settled();

private:
    using QObject::QObject;
};
