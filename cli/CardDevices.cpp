#include "CardDevices.h"

#include "AudioApi.h"
#include "CliOptions.h"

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

// Lists one API's devices; how many it has.
int listApi(int number, std::FILE* out)
{
    RtAudio::Api api;
    if (!AudioApi::toRtAudio(static_cast<unsigned>(number), api))
        return 0;
    unsigned count = 0;
    std::vector<RtAudio::DeviceInfo> devices;
    try {
        RtAudio audio(api);
        audio.showWarnings(false);
        count = audio.getDeviceCount();
        for (unsigned i = 0; i < count; ++i)
            devices.push_back(audio.getDeviceInfo(i));
    } catch (const RtAudioError& e) {
        std::fprintf(out, "%s: %s\n", RtAudio::getApiDisplayName(api).c_str(), e.getMessage().c_str());
        return 0;
    }
    const char* word = apiWord(number);
    std::fprintf(out, "%s%s%s%s:\n", RtAudio::getApiDisplayName(api).c_str(), word ? " (--api " : "",
                 word ? word : "", word ? ")" : "");
    if (devices.empty())
        std::fprintf(out, "  no devices\n");
    for (unsigned i = 0; i < devices.size(); ++i) {
        const RtAudio::DeviceInfo& info = devices[i];
        std::string marks;
        if (info.isDefaultInput)
            marks = "default input";
        if (info.isDefaultOutput)
            marks += marks.empty() ? "default output" : ", default output";
        std::fprintf(out, "  %u: %s (in %u, out %u)%s%s%s\n", i, info.name.c_str(), info.inputChannels,
                     info.outputChannels, marks.empty() ? "" : " [", marks.c_str(), marks.empty() ? "" : "]");
    }
    return static_cast<int>(devices.size());
}

}  // namespace

CardDevices::RateChoice CardDevices::chooseRate(unsigned api, unsigned output, std::optional<unsigned> input,
                                                std::optional<int> wanted)
{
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

int CardDevices::list(std::optional<int> api, std::FILE* out)
{
    if (api)
        return listApi(*api, out);
    int found = 0;
    for (const CliOptions::ApiName& n : CliOptions::kApiNames)
        found += listApi(n.number, out);
    return found;
}
