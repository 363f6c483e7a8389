#include "AudioApi.h"

#include "RtAudioApi.h"

#include <algorithm>
#include <iterator>

namespace {

// ASIO drivers run only at the professional rates.
constexpr int kAsioMinRate = 44100;

}  // namespace

std::string AudioApi::displayName(unsigned number)
{
    if (number == PipeWire)
        return "PipeWire";
    RtAudio::Api api;
    return RtAudioApi::toRtAudio(number, api) ? RtAudio::getApiDisplayName(api) : std::string();
}

bool AudioApi::acceptsRate(unsigned number, int rate)
{
    const bool listed = std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates);
    // Every other API, one not built in included, takes the listed rates: a file-to-file run
    // never opens it, and a card run reports the API's own refusal.
    if (number == WindowsAsio)
        return listed && rate >= kAsioMinRate;
    return listed;
}
