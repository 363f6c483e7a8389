// DeviceError: a catalogue could not read an API's devices (no server, a device gone); what() holds
// the API's own words, which the options dialog shows.
#pragma once

#include <stdexcept>

class DeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
