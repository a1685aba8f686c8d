#include "kugoumusic/data/services/kugou_shared_flight.h"

#include <QCoro/QCoroSignal>

namespace {

QCoro::Task<> runFlight(std::shared_ptr<KugouSharedFlight> flight, std::function<QCoro::Task<>()> body,
                        std::function<void(std::exception_ptr)> finish)
{
    std::exception_ptr error;
    try {
        co_await body();
    } catch (...) {
        error = std::current_exception();
    }
    finish(error);
}

} // namespace

std::shared_ptr<KugouSharedFlight> KugouSharedFlight::start(std::function<QCoro::Task<>()> body)
{
    auto flight = std::make_shared<KugouSharedFlight>();
    KugouSharedFlight *raw = flight.get();
    runFlight(flight, std::move(body), [raw](std::exception_ptr error) {
        raw->m_error = error;
        raw->m_done = true;
        Q_EMIT raw->finished();
    });
    return flight;
}

QCoro::Task<> KugouSharedFlight::wait()
{
    if (!m_done)
        co_await qCoro(this, &KugouSharedFlight::finished);
    if (m_error)
        std::rethrow_exception(m_error);
}
