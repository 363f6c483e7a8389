#include "JackPorts.h"

#include <jack/jack.h>

namespace {

// PipeWire names the ports that repeat a device's signal "monitor_...".
const char* const kMonitorPrefix = "monitor_";

}  // namespace

QStringList JackPorts::ofDevice(jack_client_t* client, const QString& device, Direction direction)
{
    QStringList own;
    QStringList monitors;
    if (!client || device.isEmpty())
        return own;
    // Every port of the side, matched on the client part exactly: a regular expression on the
    // name would take "Microphone" for "Microphone 2" as well.
    const unsigned long flags = direction == Capture ? JackPortIsOutput : JackPortIsInput;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (!ports)
        return own;
    const QString prefix = device + QLatin1Char(':');
    for (int i = 0; ports[i]; ++i) {
        const QString name = QString::fromUtf8(ports[i]);
        if (!name.startsWith(prefix))
            continue;
        (name.mid(prefix.size()).startsWith(QLatin1String(kMonitorPrefix)) ? monitors : own) << name;
    }
    jack_free(ports);
    return own.isEmpty() ? monitors : own;
}

QString JackPorts::firstPhysicalDevice(jack_client_t* client, Direction direction)
{
    if (!client)
        return QString();
    const unsigned long side = direction == Capture ? JackPortIsOutput : JackPortIsInput;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, side | JackPortIsPhysical);
    if (!ports)
        return QString();
    const QString first = ports[0] ? QString::fromUtf8(ports[0]).section(QLatin1Char(':'), 0, 0) : QString();
    jack_free(ports);
    return first;
}

bool JackPorts::exists(jack_client_t* client, const QString& port)
{
    return client && jack_port_by_name(client, port.toUtf8().constData()) != nullptr;
}
