// FakeCatalog: devices of one audio API as a test describes them, for the options dialog.
#pragma once

#include "DeviceCatalog.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Devices of one API; listed indices in failing raise the library error; a device with an entry in
// descriptions is shown by it (as PipeWire's nodes are).
struct FakeApi {
    std::vector<DeviceInfo> devices;
    std::set<unsigned> failing;
    std::map<unsigned, std::string> descriptions;
};

inline DeviceInfo fakeDevice(const char* name, unsigned in, unsigned out, unsigned duplex, std::vector<unsigned> rates,
                             bool defaultIn = false, bool defaultOut = false)
{
    DeviceInfo d;
    d.probed = true;
    d.name = name;
    d.inputChannels = in;
    d.outputChannels = out;
    d.duplexChannels = duplex;
    d.sampleRates = std::move(rates);
    d.isDefaultInput = defaultIn;
    d.isDefaultOutput = defaultOut;
    d.nativeFormats = DeviceInfo::Int16 | DeviceInfo::Float32;
    return d;
}

class FakeCatalog : public DeviceCatalog {
public:
    explicit FakeCatalog(const FakeApi* api)
        : api_(api)
    {
    }
    unsigned int deviceCount() override { return static_cast<unsigned>(api_->devices.size()); }
    DeviceInfo deviceInfo(unsigned int index) override
    {
        if (api_->failing.count(index) || index >= api_->devices.size())
            throw DeviceError("device vanished");
        return api_->devices[index];
    }
    std::string description(unsigned int index) override
    {
        const auto described = api_->descriptions.find(index);
        return described != api_->descriptions.end() ? described->second : deviceInfo(index).name;
    }

private:
    const FakeApi* api_;
};
