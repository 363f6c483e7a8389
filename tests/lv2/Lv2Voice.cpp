// Lv2Voice: connecting the ports by symbol and running blocks through the instance.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2Voice.h"

#include <algorithm>

// The in and out indices are looked up even when instantiation fails; they are only used through
// `run`.
Lv2Voice::Lv2Voice(Lv2Host& host, const std::string& uri, double rate)
    : instance_(host.instantiate(uri, rate))
    , inPort_(host.portIndex(uri, "in"))
    , outPort_(host.portIndex(uri, "out"))
{
    if (!instance_)
        return;
    // The strength starts where the plugin's description says.
    const LilvPlugin* plugin = host.plugin(uri);
    std::vector<float> defaults(lilv_plugin_get_num_ports(plugin));
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    const uint32_t strengthPort = host.portIndex(uri, "strength");
    strength = defaults[strengthPort];
    // The control ports read the public fields directly, so a test that changes `strength`,
    // `enabled` or `blockSize` affects the next `run` with no further call.
    lilv_instance_connect_port(instance_, strengthPort, &strength);
    lilv_instance_connect_port(instance_, host.portIndex(uri, "enabled"), &enabled);
    lilv_instance_connect_port(instance_, host.portIndex(uri, "block_size"), &blockSize);
    // The plugin writes its latency here while it runs; it reads -1 until then.
    lilv_instance_connect_port(instance_, host.portIndex(uri, "latency"), &latency_);
    lilv_instance_activate(instance_);
}

Lv2Voice::~Lv2Voice()
{
    if (instance_) {
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
}

void Lv2Voice::run(const float* in, float* out, int n)
{
    // The audio ports are reconnected on every block because callers pass different buffers, or
    // one buffer for both, from call to call.
    lilv_instance_connect_port(instance_, inPort_, const_cast<float*>(in));
    lilv_instance_connect_port(instance_, outPort_, out);
    lilv_instance_run(instance_, static_cast<uint32_t>(n));
}

std::vector<float> Lv2Voice::process(const std::vector<float>& in, const std::function<int(int)>& blockAt)
{
    std::vector<float> out(in.size());
    size_t done = 0;
    // A block is cut short at the end of the signal: with 1000 samples and `blockAt` always 300,
    // the blocks are 300, 300, 300 and 100.
    for (int k = 0; done < in.size(); ++k) {
        const size_t n = std::min(static_cast<size_t>(blockAt(k)), in.size() - done);
        run(in.data() + done, out.data() + done, static_cast<int>(n));
        done += n;
    }
    return out;
}
