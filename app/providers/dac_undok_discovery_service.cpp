/*
 * Runs one mDNS search with a time limit and returns what it finds. The scanner, from the factory
 * or the adapter below, reports through two callbacks that fill one shared result. discover polls
 * that result until it is filled or the time is up, and disposes the scanner before it returns or
 * rethrows.
 */
#include "providers/dac_undok_discovery_service.h"

#include "data/services/mdns_device_scanner.h"

#include <QtCore/QElapsedTimer>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

class MdnsUndokScanner : public DacUndokDiscoveryService::Scanner {
public:
    MdnsUndokScanner(DacUndokDiscoveryService::DeviceCallback onFound, DacUndokDiscoveryService::ListCallback onChanged,
                     QString type, std::chrono::milliseconds interval)
        : m_scanner(std::make_unique<MdnsDeviceScanner>(std::move(onFound), std::move(onChanged), std::move(type), nullptr, interval))
    {
    }
    QCoro::Task<> startScanning() override { return m_scanner->startScanning(); }
    QList<ServiceInfo> discoveredDevices() const override { return m_scanner->discoveredDevices(); }
    QCoro::Task<> dispose() override { return m_scanner->dispose(); }

private:
    std::unique_ptr<MdnsDeviceScanner> m_scanner;
};

} // namespace

DacUndokDiscoveryService::DacUndokDiscoveryService(ScannerFactory factory)
    : m_factory(std::move(factory))
{
}

QCoro::Task<QList<ServiceInfo>> DacUndokDiscoveryService::discover(std::chrono::milliseconds timeout)
{
    // The result lives on the heap: a scanner callback may come after this call returned.
    struct Result {
        std::optional<QList<ServiceInfo>> devices;
    };
    auto result = std::make_shared<Result>();
    // The first report wins; a later device or list leaves the result as it is.
    auto set = [result](QList<ServiceInfo> devices) {
        if (!result->devices)
            result->devices = std::move(devices);
    };
    DeviceCallback onFound = [set](const ServiceInfo &device) { set({device}); };
    ListCallback onChanged = [set](const QList<ServiceInfo> &devices) {
        // An empty list would count as a result and end the wait with nothing found.
        if (!devices.isEmpty())
            set(devices);
    };
    std::unique_ptr<Scanner> scanner = m_factory ? m_factory(onFound, onChanged, kServiceType, 1000ms)
                                                 : std::make_unique<MdnsUndokScanner>(onFound, onChanged, kServiceType, 1000ms);
    std::exception_ptr failure;
    QList<ServiceInfo> out;
    try {
        co_await scanner->startScanning();
        QElapsedTimer clock;
        clock.start();
        // The time counts from the end of startScanning. With 1800 ms allowed and 1790 elapsed the
        // sleep is 10 ms, otherwise at most 20.
        while (!result->devices && clock.elapsed() < timeout.count())
            co_await QCoro::sleepFor(std::chrono::milliseconds(std::clamp<qint64>(timeout.count() - clock.elapsed(), 1, 20)));
        out = result->devices ? *result->devices : scanner->discoveredDevices();
    } catch (...) {
        // A catch block cannot co_await, so the exception is kept until dispose has been awaited;
        // it wins over one from dispose.
        failure = std::current_exception();
    }
    result->devices = QList<ServiceInfo>();
    try {
        co_await scanner->dispose();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return out;
}
