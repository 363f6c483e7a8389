// DeviceCatalog: what the options dialog and the command line read about the devices of one audio API.
#pragma once

#include "DeviceError.h"
#include "DeviceInfo.h"

#include <memory>
#include <string>

class DeviceCatalog {
public:
    virtual ~DeviceCatalog() = default;

    virtual unsigned int deviceCount() = 0;
    // Throws DeviceError, whose message the dialog shows to the user.
    virtual DeviceInfo deviceInfo(unsigned int index) = 0;
    // What people read for the device: its name, unless the API keeps a description beside the
    // name it is stored by. Throws as deviceInfo does.
    virtual std::string description(unsigned int index) { return deviceInfo(index).name; }

    // The catalogue for an AudioApi number; throws DeviceError when this build of the library
    // lacks the API, or (PipeWire) when no session answers.
    static std::unique_ptr<DeviceCatalog> forApi(unsigned api);
    // The API a setup with none chosen uses, the desktop's sound system: PipeWire when a session
    // answers, else JACK when a server runs, else ALSA. Asks the servers, so only when a device is
    // about to be used.
    static unsigned desktopApi();
};
