/*
 * Plays a looped test signal on every output port of its own JACK client and records what arrives
 * on its inputs, alongside what it played, into buffers of fixed capacity. The constructor opens
 * and activates the client; if that fails, `client_` stays null, `connectEngine` returns false and
 * the destructor skips closing. `process` runs on JACK's thread and is the only writer of the
 * buffers. It publishes the frame count through `recorded_`, which `waitFrames`, `received` and
 * `played` read from the test thread.
 */
#include "TestJackClient.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

TestJackClient::TestJackClient(std::vector<float> signal, double maxSeconds)
    : signal_(std::move(signal))
{
    jack_status_t status;
    // JackNoStartServer makes the open fail when no server is running, rather than starting one.
    client_ = jack_client_open("trevalin-test-client", JackNoStartServer, &status);
    if (!client_)
        return;
    rate_ = static_cast<int>(jack_get_sample_rate(client_));
    // The buffers are sized once here, so the process callback never allocates: 2.0 seconds at
    // 44100 Hz gives 88200 frames per channel.
    capacity_ = static_cast<int>(maxSeconds * rate_);
    for (auto& channel : receivedData_)
        channel.assign(static_cast<size_t>(capacity_), 0.0f);
    playedData_.assign(static_cast<size_t>(capacity_), 0.0f);
    for (int c = 0; c < kChannels; ++c) {
        const std::string in = "in_" + std::to_string(c + 1);
        const std::string out = "out_" + std::to_string(c + 1);
        inputs_[c] = jack_port_register(client_, in.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        outputs_[c] = jack_port_register(client_, out.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    jack_set_process_callback(client_, &TestJackClient::processThunk, this);
    jack_set_xrun_callback(client_, &TestJackClient::xrunThunk, this);
    // If activation fails, the client is closed and `client_` is nulled, so no later call touches
    // it.
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

TestJackClient::~TestJackClient()
{
    if (client_) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

int TestJackClient::xrunThunk(void* self)
{
    // This runs on JACK's thread, hence the atomic counter.
    static_cast<TestJackClient*>(self)->xruns_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int TestJackClient::processThunk(unsigned frames, void* self)
{
    return static_cast<TestJackClient*>(self)->process(frames);
}

int TestJackClient::process(unsigned frames)
{
    const int n = static_cast<int>(frames);
    float* out0 = static_cast<float*>(jack_port_get_buffer(outputs_[0], frames));
    for (int i = 0; i < n; ++i) {
        // The signal loops: a 3-sample signal over 5 frames plays positions 0, 1, 2, 0, 1. An
        // empty signal gives silence.
        out0[i] = signal_.empty() ? 0.0f : signal_[signalPos_];
        if (!signal_.empty())
            signalPos_ = (signalPos_ + 1) % signal_.size();
    }
    // Every output carries output 0's samples.
    for (int c = 1; c < kChannels; ++c)
        std::memcpy(jack_port_get_buffer(outputs_[c], frames), out0, sizeof(float) * frames);

    const int at = recorded_.load(std::memory_order_relaxed);
    // Recording stops at capacity: with at = 88000, n = 256 and capacity 88200, room is 200, and
    // later periods are dropped.
    const int room = std::min(n, capacity_ - at);
    if (room > 0) {
        for (int c = 0; c < kChannels; ++c) {
            const float* in = static_cast<const float*>(jack_port_get_buffer(inputs_[c], frames));
            std::copy(in, in + room, receivedData_[c].begin() + at);
        }
        std::copy(out0, out0 + room, playedData_.begin() + at);
        // The release store publishes the copied samples before the new count.
        recorded_.store(at + room, std::memory_order_release);
    }
    return 0;
}

bool TestJackClient::connectEngine(const std::string& engineClient, int timeoutMs)
{
    if (!client_)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // JACK appends "-01" and so on while a client of the same name is still registered.
    const std::string pattern = "^" + engineClient + "(-[0-9]+)?:";
    for (;;) {
        // While the engine has no ports yet this is null, and the loop retries every 10 ms until
        // the deadline.
        const char** enginePorts = jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, 0);
        if (enginePorts) {
            for (int i = 0; enginePorts[i]; ++i) {
                jack_port_t* port = jack_port_by_name(client_, enginePorts[i]);
                const bool isInput = jack_port_flags(port) & JackPortIsInput;
                // Port names end in their channel number: "inport 0", "outport 1".
                const std::string name = enginePorts[i];
                // Only the last digit is read, so only channels 0 to kChannels - 1 are wired.
                const int channel = name.back() - '0';
                if (channel < 0 || channel >= kChannels)
                    continue;
                // Each engine input is fed from our output of the same channel, and each engine
                // output goes to our matching input.
                if (isInput)
                    jack_connect(client_, jack_port_name(outputs_[channel]), enginePorts[i]);
                else
                    jack_connect(client_, enginePorts[i], jack_port_name(inputs_[channel]));
            }
            jack_free(enginePorts);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TestJackClient::waitFrames(int frames) const
{
    // The target is capped at capacity, because recording never goes past it.
    const int target = std::min(recorded() + frames, capacity_);
    while (recorded() < target)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::vector<float> TestJackClient::received(int channel) const
{
    // Only the frames published so far are copied.
    const int n = recorded();
    return std::vector<float>(receivedData_[channel].begin(), receivedData_[channel].begin() + n);
}

std::vector<float> TestJackClient::played() const
{
    const int n = recorded();
    return std::vector<float>(playedData_.begin(), playedData_.begin() + n);
}
