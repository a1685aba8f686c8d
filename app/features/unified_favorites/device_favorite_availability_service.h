#pragma once

#include "features/unified_favorites/favorite_availability.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MdnsDeviceProvider;
struct StreamingAppsResponse;

// Whether a favourites source can be shown on the connected device: not without a usable
// connection; the library and the history always; a streaming service when the device lists its
// app as installed among the maker's music apps.
class DeviceFavoriteAvailabilityService {
public:
    static constexpr std::chrono::milliseconds kRefreshTimeout{8000};

    explicit DeviceFavoriteAvailabilityService(MdnsDeviceProvider *provider);

    // Never fails.
    QCoro::Task<FavoriteAvailability> check(FavoriteSource source);

    // The answer for a source from an app list.
    static FavoriteAvailability fromApps(FavoriteSource source, const StreamingAppsResponse &apps);

private:
    // Kept apart from the service so that a refresh outlives a service dropped meanwhile.
    struct State {
        QPointer<MdnsDeviceProvider> provider;
        // The app-list refresh in flight, shared by every caller.
        std::shared_ptr<class AsyncOnce> flight;
    };
    static QCoro::Task<bool> _refreshApps(std::shared_ptr<State> state);
    static QCoro::Task<bool> _refreshBounded(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
