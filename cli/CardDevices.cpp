/*
 * Answers the command line's questions about the sound card: which devices each API has, which
 * device a run opens on each side, and which sample rate the chosen devices share. listApi builds
 * a DeviceDirectory from an API's catalogue and prints one line per device; list runs it for one
 * API or for each entry of CliOptions::kApiNames and adds up the counts. chooseRate reads the
 * output's device info, and the input's when given, and tries the wanted rate, then each device's
 * preferred rate, then AudioApi::kRates from its end. choose resolves the typed device, else the
 * stored one, else a default, and puts the reason in the result's error when none is found.
 */
#include "CardDevices.h"
#include "DeviceDirectory.h"

#include "AudioApi.h"
#include "CliOptions.h"
#include "PipeWireCatalog.h"
#include "ThreadProbe.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The match is exact, so a device whose sampleRates list is empty runs at no rate.
bool runsAt(const DeviceInfo& info, int rate)
{
    return std::find(info.sampleRates.begin(), info.sampleRates.end(), static_cast<unsigned>(rate)) !=
           info.sampleRates.end();
}

// The --api word comes from the same table the parser matches against; nullptr leaves the "(--api
// ...)" part out of the heading.
const char* apiWord(int number)
{
    for (const CliOptions::ApiName& n : CliOptions::kApiNames)
        if (n.number == number)
            return n.word;
    return nullptr;
}

// Lists one API's devices, each name once; how many it has.
int listApi(int number, std::FILE* out)
{
    const std::string apiName = AudioApi::displayName(static_cast<unsigned>(number));
    // An empty display name is an API this build does not have: it prints nothing and counts zero.
    if (apiName.empty())
        return 0;
    std::vector<DeviceDirectory::Device> devices;
    try {
        const std::unique_ptr<DeviceCatalog> catalog = DeviceCatalog::forApi(static_cast<unsigned>(number));
        const DeviceDirectory directory(*catalog);
        // A directory error is rethrown, so both kinds of failure print as one "API: reason" line
        // and count zero devices.
        if (!directory.error().isEmpty())
            throw DeviceError(directory.error().toStdString());
        devices = directory.devices();
    } catch (const DeviceError& e) {
        std::fprintf(out, "%s: %s\n", apiName.c_str(), e.what());
        return 0;
    }
    const char* word = apiWord(number);
    // With the word "jack", for example, the heading ends in " (--api jack):".
    std::fprintf(out, "%s%s%s%s:\n", apiName.c_str(), word ? " (--api " : "", word ? word : "", word ? ")" : "");
    if (devices.empty())
        std::fprintf(out, "  %s\n", CardDevices::tr("no devices").toLocal8Bit().constData());
    for (const DeviceDirectory::Device& device : devices) {
        const DeviceInfo& info = device.info;
        QStringList marks;
        if (info.isDefaultInput)
            marks << CardDevices::tr("default input");
        if (info.isDefaultOutput)
            marks << CardDevices::tr("default output");
        // --input-device and --output-device take the name, the description or the number.
        const std::string described =
            device.description.isEmpty() || device.description == device.name()
                ? std::string()
                : " \"" + device.description.toStdString() + "\"";
        const QString channels =
            CardDevices::tr("(in %1, out %2)").arg(info.inputChannels).arg(info.outputChannels);
        // A device that is the default on both sides gets " [default input, default output]"; a
        // device with no marks gets nothing.
        const QString marked = marks.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(marks.join(QStringLiteral(", ")));
        // The number printed is the directory's index, which --input-device and --output-device
        // accept. The description is shown only when it is non-empty and differs from the name.
        std::fprintf(out, "  %u: %s%s %s%s\n", device.index, info.name.c_str(), described.c_str(),
                     channels.toLocal8Bit().constData(), marked.toLocal8Bit().constData());
    }
    return static_cast<int>(devices.size());
}

}  // namespace

CardDevices::RateChoice CardDevices::chooseRate(unsigned api, unsigned output, std::optional<unsigned> input,
                                                std::optional<int> wanted)
{
    // PipeWire's streams convert whatever rate they run at to the graph's.
    if (api == AudioApi::PipeWire)
        return wanted && AudioApi::acceptsRate(api, *wanted) ? RateChoice{*wanted, false}
                                                              : RateChoice{int(PipeWireCatalog::kGraphRate), true};
    // The output goes first, so its preferred rate is tried before the input's.
    std::vector<DeviceInfo> devices;
    try {
        const std::unique_ptr<DeviceCatalog> catalog = DeviceCatalog::forApi(api);
        devices.push_back(catalog->deviceInfo(output));
        if (input)
            devices.push_back(catalog->deviceInfo(*input));
    } catch (const DeviceError&) {
        // The stream will fail with the library's own words; nothing to choose from here.
        return {};
    }
    // An unprobed device has no rate list to check against, so the result has rate 0 and no choice
    // is made.
    if (std::any_of(devices.begin(), devices.end(), [](const DeviceInfo& d) { return !d.probed; }))
        return {};
    // A rate counts only when it is positive, accepted by the API, and listed by every device in
    // the list.
    const auto usable = [&](int rate) {
        return rate > 0 && AudioApi::acceptsRate(api, rate) &&
               std::all_of(devices.begin(), devices.end(), [&](const DeviceInfo& d) { return runsAt(d, rate); });
    };
    if (wanted && usable(*wanted))
        return {*wanted, false};
    // For example, a wanted 44100 that the output does not list, with the output preferring and
    // listing 48000, gives {48000, true}.
    for (const DeviceInfo& d : devices)
        if (usable(static_cast<int>(d.preferredSampleRate)))
            return {static_cast<int>(d.preferredSampleRate), true};
    // kRates is walked from its last entry back, and the first usable one is returned.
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
    // A typed name wins over the settings file even when it matches nothing; the result then
    // carries only the error.
    if (typed) {
        device = devices.lookup(*typed, side);
        if (!device)
            chosen.error = (side == DeviceDirectory::Input
                                ? tr("--input-device: no input device \"%1\" (--list-devices lists them)")
                                : tr("--output-device: no output device \"%1\" (--list-devices lists them)"))
                               .arg(*typed);
    } else if (stored) {
        device = devices.resolve(stored->first, stored->second, side);
        const bool input = side == DeviceDirectory::Input;
        // A stored name is quoted in the message; a stored entry that is no name is reported by
        // its number.
        if (!device && DeviceDirectory::isName(stored->first))
            chosen.error = (input ? tr("the input device of the settings file, \"%1\", is gone; choose one with "
                                       "--input-device (--list-devices lists them)")
                                  : tr("the output device of the settings file, \"%1\", is gone; choose one with "
                                       "--output-device (--list-devices lists them)"))
                               .arg(stored->first);
        else if (!device)
            chosen.error = (input ? tr("the input device of the settings file, number %1, is gone; choose one with "
                                       "--input-device (--list-devices lists them)")
                                  : tr("the output device of the settings file, number %1, is gone; choose one with "
                                       "--output-device (--list-devices lists them)"))
                               .arg(stored->second);
    } else {
        // With no preferred device, the first device with channels on this side is taken.
        device = devices.preferred(side);
        for (const DeviceDirectory::Device& d : devices.devices())
            if (!device && d.channels(side) > 0)
                device = &d;
        // An API that could not even be asked (JACK's client needs threads) lists nothing: the
        // process limit is then the cause.
        const int noThread = device ? 0 : ThreadProbe::failure();
        // ThreadProbe is asked only when no device was found.
        if (noThread != 0)
            chosen.error = QString::fromStdString(ThreadProbe::describe(noThread));
        else if (!device)
            chosen.error = side == DeviceDirectory::Input ? tr("the API has no input device") : tr("the API has no output device");
    }
    // Index, channels and name are filled only when a device was found, so an error leaves them at
    // 0 and empty.
    if (device) {
        chosen.index = device->index;
        chosen.channels = DeviceDirectory::channelsFor(device->info, side);
        chosen.name = device->name();
    }
    return chosen;
}

// Without an API, every API in kApiNames is listed in that table's order, and their counts are
// added.
int CardDevices::list(std::optional<int> api, std::FILE* out)
{
    if (api)
        return listApi(*api, out);
    int found = 0;
    for (const CliOptions::ApiName& n : CliOptions::kApiNames)
        found += listApi(n.number, out);
    return found;
}
