/*
 * Accepts a scan progress message and ignores it, leaving the provider's state untouched.
 */
#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include <nlohmann/json.hpp>

using namespace mdnsprovider;

void MdnsDeviceProvider::_handleScanProgressUpdate(const nlohmann::ordered_json &message)
{
    (void)message;
}
