#pragma once

#include "data/models/service_info.h"

// The one test of whether a device entry is a DAC: its model, trimmed and upper-cased, begins
// with "DAC-", or its name, trimmed and upper-cased, contains "DAC-".
bool isDacDevice(const ServiceInfo &device);
