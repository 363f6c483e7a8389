#include "CardDevices.h"

#include "AudioApi.h"
#include "CliOptions.h"
#include "PipeWireCatalog.h"

#include <RtAudio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool runsAt(const RtAudio::DeviceInfo& info, int rate)
{
    return std::find(info.sampleRates.begin(), info.sampleRates.end(), static_cast<unsigned>(rate)) !=
           info.sampleRates.end();
}

const char* apiWord(int number)
{
    for (const CliOptions::ApiName& n : CliOptions::kApiNames)
        if (n.number == number)
            return n.word;
    return nullptr;
}

const char* sideWord(DeviceDirectory::Side side)
{
    return side == DeviceDirectory::Input ? "input" : "output";
}

// Lists one API's devices, each name once; how many it has.
int listApi(int number, std::FILE* out)
{
    const std::string apiName = AudioApi::displayName(static_cast<unsigned>(number));
    if (apiName.empty())
        return 0;
    std::vector<DeviceDirectory::Device> devices;
    try {
        const std::unique_ptr<DeviceCatalog> catalog = DeviceCatalog::forApi(static_cast<unsigned>(number));
        const DeviceDirectory directory(*catalog);
        if (!directory.error().isEmpty())
            throw RtAudioError(directory.error().toStdString());
        devices = directory.devices();
    } catch (const RtAudioError& e) {
        std::fprintf(out, "%s: %s\n", apiName.c_str(), e.getMessage().c_str());
        return 0;
    }
    const char* word = apiWord(number);
    std::fprintf(out, "%s%s%s%s:\n", apiName.c_str(), word ? " (--api " : "", word ? word : "", word ? ")" : "");
    if (devices.empty())
        std::fprintf(out, "  no devices\n");
    for (const DeviceDirectory::Device& device : devices) {
        const RtAudio::DeviceInfo& info = device.info;
        std::string marks;
        if (info.isDefaultInput)
            marks = "default input";
        if (info.isDefaultOutput)
            marks += marks.empty() ? "default output" : ", default output";
        // The name is what --input-device and --output-device take; a description only helps to choose.
        const std::string described =
            device.description.isEmpty() || device.description == device.name()
                ? std::string()
                : " \"" + device.description.toStdString() + "\"";
        std::fprintf(out, "  %u: %s%s (in %u, out %u)%s%s%s\n", device.index, info.name.c_str(), described.c_str(),
                     info.inputChannels, info.outputChannels, marks.empty() ? "" : " [", marks.c_str(),
                     marks.empty() ? "" : "]");
    }
    return static_cast<int>(devices.size());
}

}  // namespace

CardDevices::RateChoice CardDevices::chooseRate(unsigned api, unsigned output, std::optional<unsigned> input,
                                                std::optional<int> wanted)
{
    // PipeWire's streams convert whatever rate they run at to the graph's.
    if (api == AppSettings::ApiPipeWire)
        return wanted && AudioApi::acceptsRate(api, *wanted) ? RateChoice{*wanted, false}
                                                              : RateChoice{int(PipeWireCatalog::kGraphRate), true};
    RtAudio::Api rtApi;
    if (!AudioApi::toRtAudio(api, rtApi))
        return {};
    std::vector<RtAudio::DeviceInfo> devices;
    try {
        RtAudio audio(rtApi);
        audio.showWarnings(false);
        devices.push_back(audio.getDeviceInfo(output));
        if (input)
            devices.push_back(audio.getDeviceInfo(*input));
    } catch (const RtAudioError&) {
        // The stream will fail with the library's own words; nothing to choose from here.
        return {};
    }
    if (std::any_of(devices.begin(), devices.end(), [](const RtAudio::DeviceInfo& d) { return !d.probed; }))
        return {};
    const auto usable = [&](int rate) {
        return rate > 0 && AudioApi::acceptsRate(api, rate) &&
               std::all_of(devices.begin(), devices.end(), [&](const RtAudio::DeviceInfo& d) { return runsAt(d, rate); });
    };
    if (wanted && usable(*wanted))
        return {*wanted, false};
    for (const RtAudio::DeviceInfo& d : devices)
        if (usable(static_cast<int>(d.preferredSampleRate)))
            return {static_cast<int>(d.preferredSampleRate), true};
    for (auto r = std::rbegin(AudioApi::kRates); r != std::rend(AudioApi::kRates); ++r)
        if (usable(*r))
            return {*r, true};
    return {};
}

CardDevices::Chosen CardDevices::choose(const DeviceDirectory& devices, DeviceDirectory::Side side,
                                        const std::optional<QString>& typed,
                                        const std::optional<std::pair<QString, int>>& stored)
{
    Chosen chosen;
    const DeviceDirectory::Device* device = nullptr;
    if (typed) {
        device = devices.lookup(*typed, side);
        if (!device)
            chosen.error = QStringLiteral("--%1-device: no %1 device \"%2\" (--list-devices lists them)")
                               .arg(sideWord(side), *typed);
    } else if (stored) {
        device = devices.resolve(stored->first, stored->second, side);
        if (!device)
            chosen.error = DeviceDirectory::isName(stored->first)
                               ? QStringLiteral("the %1 device of the settings file, \"%2\", is gone; choose one "
                                                "with --%1-device (--list-devices lists them)")
                                     .arg(sideWord(side), stored->first)
                               : QStringLiteral("the %1 device of the settings file, number %2, is gone; choose one "
                                                "with --%1-device (--list-devices lists them)")
                                     .arg(sideWord(side))
                                     .arg(stored->second);
    } else {
        device = devices.preferred(side);
        for (const DeviceDirectory::Device& d : devices.devices())
            if (!device && d.channels(side) > 0)
                device = &d;
        if (!device)
            chosen.error = QStringLiteral("the API has no %1 device").arg(sideWord(side));
    }
    if (device) {
        chosen.index = device->index;
        chosen.channels = DeviceDirectory::channelsFor(device->info, side);
        chosen.name = device->name();
    }
    return chosen;
}

int CardDevices::list(std::optional<int> api, std::FILE* out)
{
    if (api)
        return listApi(*api, out);
    int found = 0;
    for (const CliOptions::ApiName& n : CliOptions::kApiNames)
        found += listApi(n.number, out);
    return found;
}
