// DeviceDirectory: the devices of one audio API by name, each name once, and which of them a stored
// or typed choice means now: the library numbers devices by their place in its list, which changes
// whenever a device (or, under JACK, a program) comes or goes.
#pragma once

#include "DeviceCatalog.h"

#include <QString>

#include <vector>

class DeviceDirectory {
public:
    enum Side { Input, Output };

    // The most channels a stream opens on a device of either side.
    static constexpr int kMaxChannels = 2;
    // What a stored device name holds while no device has been chosen: no name of a device.
    static QString noDeviceName() { return QStringLiteral("Não definido"); }

    struct Device {
        unsigned index = 0;  // the library's number for it at the time of listing
        DeviceInfo info;
        QString description;  // for display; the name is what a choice is stored by
        QString name() const { return QString::fromStdString(info.name); }
        unsigned channels(Side side) const { return side == Input ? info.inputChannels : info.outputChannels; }
    };

    // Lists the catalogue's devices, the first of each name; error() holds the library's words when
    // it could not list them all.
    explicit DeviceDirectory(DeviceCatalog& catalog);

    const std::vector<Device>& devices() const { return devices_; }
    QString error() const { return error_; }

    // The device of this name with channels on the side; null when none.
    const Device* find(const QString& name, Side side) const;
    // The device that had this number when listed, with channels on the side; null when none.
    const Device* atIndex(unsigned index, Side side) const;
    // A stored choice: by its name when a name is stored, else (a file written before names were
    // kept) by its number. Null when the device is gone.
    const Device* resolve(const QString& storedName, int storedId, Side side) const;
    // A choice typed by the user: a device's name, else its description, else its number.
    const Device* lookup(const QString& text, Side side) const;
    // The system's default device of the side; null when none is marked.
    const Device* preferred(Side side) const;

    // The channels a stream opens on a device: what the device has, kMaxChannels at most.
    static unsigned channelsFor(const DeviceInfo& info, Side side);
    // Whether a stored name names a device (the settings' placeholder for none does not).
    static bool isName(const QString& storedName);
    // The name a stream opens the device by: the stored one, or none (the API's default, or its
    // number) for the placeholder.
    static QString openedName(const QString& storedName) { return isName(storedName) ? storedName : QString(); }

private:
    std::vector<Device> devices_;
    QString error_;
};
