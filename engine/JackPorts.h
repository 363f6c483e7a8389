// JackPorts: the audio ports a JACK device (a client, by its exact name) offers on one side: its
// own signal ports, or its monitor ports when it has nothing else there.
#pragma once

#include <QString>
#include <QStringList>

typedef struct _jack_client jack_client_t;

class JackPorts {
public:
    enum Direction {
        Capture,   // the device's output ports: what a recording reads
        Playback,  // the device's input ports: what a player writes
    };

    // Full port names in the server's order; empty when the device has none on that side.
    static QStringList ofDevice(jack_client_t* client, const QString& device, Direction direction);
    // The device (client name) of the first physical port on that side in the server's order: a
    // sound card's, or under PipeWire a source's own output or a sink's input, never the input that
    // feeds a virtual source. Empty when there is none.
    static QString firstPhysicalDevice(jack_client_t* client, Direction direction);
    // Whether a port of this full name exists.
    static bool exists(jack_client_t* client, const QString& port);
};
