#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "data/models/music_model.h"
#include "kugoumusic/data/services/kugou_failure_text.h"

#include <QtCore/QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Tells a caller that stopped waiting for a step that the step has ended.
class SearchStepNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

// The step's value, or none when it has not ended within the limit. The step keeps running past
// the limit and its late value is dropped; a failure within the limit passes on. keepAlive
// (the client the step runs on) lives until the step has ended.
template <typename T>
QCoro::Task<std::optional<T>> searchStepWithin(QCoro::Task<T> step, std::chrono::milliseconds limit,
                                               std::shared_ptr<void> keepAlive = {})
{
    struct Outcome {
        std::shared_ptr<void> keepAlive;
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        SearchStepNotifier notifier;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->keepAlive = std::move(keepAlive);
    auto run = [](QCoro::Task<T> running, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            out->value = co_await std::move(running);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        out->keepAlive.reset();
        Q_EMIT out->notifier.finished();
    };
    run(std::move(step), outcome);
    if (!outcome->done)
        (void)co_await qCoro(&outcome->notifier, &SearchStepNotifier::finished, limit);
    if (!outcome->done)
        co_return std::nullopt;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->value);
}

// Runs the request; when it fails because the Kugou sign-in expired, runs refresh once and, when
// that gives true, the request once more, whose result is the result. A refresh that fails or
// gives false leaves the first failure. Any other failure passes on unchanged.
template <typename T>
QCoro::Task<ServiceResult<T>> runKugouRequestWithSingleAuthRefresh(std::function<QCoro::Task<bool>()> refresh,
                                                                   std::function<QCoro::Task<ServiceResult<T>>()> request)
{
    ServiceResult<T> first = co_await request();
    if (first.ok() || first.failure().kind != ServiceFailureKind::signedOut)
        co_return first;
    bool refreshed = false;
    try {
        refreshed = co_await refresh();
    } catch (const std::exception &) {
        refreshed = false;
    }
    if (!refreshed)
        co_return first;
    co_return co_await request();
}

// An Apple Music catalogue track as a search song: "applemusic:song:<id>" as its path.
MusicModel mapAppleCatalogTrackToSearchMusic(const AppleMusicTrack &track);
// A track with a song id that either reports no playability or is playable with play parameters.
bool isAppleCatalogTrackSearchable(const AppleMusicTrack &track);
