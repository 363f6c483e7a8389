/*
 * Lists a catalogue's devices once per name and resolves stored or typed choices against that
 * list. Each lookup scans in listing order and returns the first match with channels on the
 * requested side, or null.
 */
#include "DeviceDirectory.h"

#include <algorithm>

DeviceDirectory::DeviceDirectory(DeviceCatalog& catalog)
{
    try {
        const unsigned count = catalog.deviceCount();
        for (unsigned i = 0; i < count; ++i) {
            Device d;
            d.index = i;
            d.info = catalog.deviceInfo(i);
            d.description = QString::fromStdString(catalog.description(i));
            // The library lists a JACK client once per run of its ports: the first one stands for it.
            const bool listed = std::any_of(devices_.begin(), devices_.end(),
                                            [&](const Device& e) { return e.info.name == d.info.name; });
            // A duplicate name keeps its first entry, so that entry's index is the one atIndex
            // matches. The dropped duplicates' indexes then find nothing.
            if (!listed)
                devices_.push_back(d);
        }
    } catch (const DeviceError& e) {
        // A failing catalogue call ends the listing but keeps the devices read before it, so a
        // partial list comes with error() set.
        error_ = QString::fromStdString(e.what());
    }
}

const DeviceDirectory::Device* DeviceDirectory::find(const QString& name, Side side) const
{
    for (const Device& d : devices_)
        if (d.name() == name && d.channels(side) > 0)
            return &d;
    return nullptr;
}

const DeviceDirectory::Device* DeviceDirectory::atIndex(unsigned index, Side side) const
{
    for (const Device& d : devices_)
        if (d.index == index && d.channels(side) > 0)
            return &d;
    return nullptr;
}

const DeviceDirectory::Device* DeviceDirectory::resolve(const QString& storedName, int storedId, Side side) const
{
    // An empty name or the placeholder falls back to the stored number. A negative number means
    // none was stored, so the result is null.
    if (isName(storedName))
        return find(storedName, side);
    return storedId >= 0 ? atIndex(static_cast<unsigned>(storedId), side) : nullptr;
}

const DeviceDirectory::Device* DeviceDirectory::lookup(const QString& text, Side side) const
{
    if (const Device* named = find(text, side))
        return named;
    // What the desktop shows (PipeWire's descriptions), as --list-devices prints it in quotes.
    for (const Device& d : devices_)
        if (!d.description.isEmpty() && d.description == text && d.channels(side) > 0)
            return &d;
    // The text is read as a number only when no name or description matches. For example, "2"
    // finds the device listed at index 2, unless a device is named "2", which wins.
    bool number = false;
    const unsigned index = text.toUInt(&number);
    return number ? atIndex(index, side) : nullptr;
}

const DeviceDirectory::Device* DeviceDirectory::preferred(Side side) const
{
    for (const Device& d : devices_)
        if ((side == Input ? d.info.isDefaultInput : d.info.isDefaultOutput) && d.channels(side) > 0)
            return &d;
    return nullptr;
}

unsigned DeviceDirectory::channelsFor(const DeviceInfo& info, Side side)
{
    const unsigned has = side == Input ? info.inputChannels : info.outputChannels;
    // A device reporting 8 input channels opens with 2.
    return std::min(has, static_cast<unsigned>(kMaxChannels));
}

bool DeviceDirectory::isName(const QString& storedName)
{
    return !storedName.isEmpty() && storedName != noDeviceName();
}
