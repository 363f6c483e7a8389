// PipeWireNodes: the audio sources and sinks of the PipeWire session and its default ones, read
// once over a short connection of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PipeWireNodes {
public:
    struct Node {
        uint32_t id = 0;          // the session's number for it now; changes when it comes again
        std::string name;         // node.name: what a choice is stored and found by
        std::string description;  // node.description, for people; the name when it has none
        bool source = false;      // Audio/Source (a microphone); else Audio/Sink
        unsigned channels = 0;    // its ports on the side it is used from
    };

    // The device name that means the desktop's default source or sink, wherever it moves: a stream
    // opened by it has no target of its own.
    static constexpr const char* kDefaultName = "default";

    // Connects, lists and disconnects; false with error() set when no session answers.
    bool list();

    const std::vector<Node>& nodes() const { return nodes_; }
    // The node of this name on the side; null when none.
    const Node* find(const std::string& name, bool source) const;
    // How many links take the output of the source of this name: the programs recording it.
    unsigned readersOf(const std::string& sourceName) const;
    // node.name of the desktop's default source and sink; empty when the session names none.
    const std::string& defaultSource() const { return defaultSource_; }
    const std::string& defaultSink() const { return defaultSink_; }
    const std::string& error() const { return error_; }

    // Whether a PipeWire session answers now.
    static bool serverRuns();

private:
    struct Listing;

    std::vector<Node> nodes_;
    std::vector<uint32_t> linkedOutputs_;  // the output node of every link
    std::string defaultSource_;
    std::string defaultSink_;
    std::string error_;
};
