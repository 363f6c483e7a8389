// TestJackClient: a JACK client that plays a signal into the engine's input ports and records the
// engine's output ports, for tests against the test JACK server.
#pragma once

#include <atomic>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

class TestJackClient {
public:
    static constexpr int kChannels = 2;

    // Plays `signal` (looped; silence when empty) from activation on and records up to
    // maxSeconds of what its inputs receive, next to what it played.
    explicit TestJackClient(std::vector<float> signal = {}, double maxSeconds = 6.0);
    ~TestJackClient();
    TestJackClient(const TestJackClient&) = delete;
    TestJackClient& operator=(const TestJackClient&) = delete;

    bool isOpen() const { return client_ != nullptr; }
    int sampleRate() const { return rate_; }
    // Waits up to timeoutMs for the ports of the engine's stream (client `engineClient`) and
    // connects them channel by channel to this client's ports.
    bool connectEngine(const std::string& engineClient = "Trevalin", int timeoutMs = 10000);
    // Frames recorded so far.
    int recorded() const { return recorded_.load(std::memory_order_acquire); }
    // Runs until `frames` more frames have been recorded.
    void waitFrames(int frames) const;
    // Over- and underruns the server reported since this client started.
    int xruns() const { return xruns_.load(std::memory_order_acquire); }
    // What input channel `channel` received, and what the outputs played, frame by frame.
    std::vector<float> received(int channel) const;
    std::vector<float> played() const;

private:
    static int processThunk(unsigned frames, void* self);
    static int xrunThunk(void* self);
    int process(unsigned frames);

    jack_client_t* client_ = nullptr;
    jack_port_t* inputs_[kChannels] = {};
    jack_port_t* outputs_[kChannels] = {};
    std::vector<float> signal_;
    size_t signalPos_ = 0;
    int rate_ = 0;
    std::vector<float> receivedData_[kChannels];
    std::vector<float> playedData_;
    std::atomic<int> recorded_{0};
    std::atomic<int> xruns_{0};
    int capacity_ = 0;
};
