#include "JackRouting.h"

#include "AppSettings.h"
#include "DeviceCatalog.h"
#include "JackPorts.h"

#include <QCoreApplication>

#include <jack/jack.h>

#include <cstdio>

namespace {

// The helper's own client: it has no ports and no process callback; it is active only to hear of
// changes of the server's period.
const char* const kHelperName = "Trevalin-routing";
const char kSeparator = '|';

QString fullName(const QString& client, const QString& port)
{
    return client + QLatin1Char(':') + port;
}

}  // namespace

const char* const JackRouting::kClientName = "Trevalin";

JackRouting::~JackRouting()
{
    close();
}

bool JackRouting::open()
{
    if (jack_ && serverGone_.load())
        close();
    if (jack_)
        return true;
    serverGone_.store(false);
    jack_status_t status;
    jack_ = jack_client_open(kHelperName, JackNoStartServer, &status);
    if (!jack_)
        return false;
    jack_on_shutdown(
        jack_, [](void* self) { static_cast<JackRouting*>(self)->serverGone_.store(true); }, this);
    // Told of every change of the server's period: an inactive client's own query is not kept up
    // to date by every server (PipeWire's JACK side).
    serverPeriod_.store(jack_get_buffer_size(jack_));
    jack_set_buffer_size_callback(
        jack_,
        [](jack_nframes_t frames, void* self) {
            static_cast<JackRouting*>(self)->serverPeriod_.store(frames);
            return 0;
        },
        this);
    jack_activate(jack_);
    return true;
}

void JackRouting::close()
{
    // A client whose server has died cannot be closed any more (the library crashes on it): the
    // handle is only let go.
    if (jack_ && !serverGone_.load())
        jack_client_close(jack_);
    jack_ = nullptr;
}

unsigned JackRouting::serverPeriod()
{
    if (!jack_ || serverGone_.load())
        return 0;
    return serverPeriod_.load();
}

QStringList JackRouting::clientsOfOurName() const
{
    QStringList clients;
    const QByteArray pattern = QByteArray("^") + kClientName + "(-[0-9]+)?:";
    const char** ports = jack_get_ports(jack_, pattern.constData(), nullptr, 0);
    if (!ports)
        return clients;
    for (int i = 0; ports[i]; ++i) {
        const QString name = QString::fromUtf8(ports[i]);
        const QString client = name.left(name.indexOf(QLatin1Char(':')));
        if (!clients.contains(client))
            clients << client;
    }
    jack_free(ports);
    return clients;
}

QSet<QString> JackRouting::readConnections() const
{
    QSet<QString> connections;
    const QByteArray pattern = "^" + client_.toUtf8() + ":";
    const char** ports = jack_get_ports(jack_, pattern.constData(), nullptr, 0);
    if (!ports)
        return connections;
    for (int i = 0; ports[i]; ++i) {
        jack_port_t* port = jack_port_by_name(jack_, ports[i]);
        const char** others = port ? jack_port_get_all_connections(jack_, port) : nullptr;
        if (!others)
            continue;
        const QString ours = QString::fromUtf8(jack_port_short_name(port));
        for (int k = 0; others[k]; ++k)
            connections.insert(ours + QLatin1Char(kSeparator) + QString::fromUtf8(others[k]));
        jack_free(others);
    }
    jack_free(ports);
    return connections;
}

bool JackRouting::streamOpening(const std::string& deviceText)
{
    const QString devices = QString::fromStdString(deviceText);
    client_.clear();
    notice_.clear();
    devices_ = devices;
    inputDevice_.clear();
    outputDevice_.clear();
    if (!open()) {
        clientsBefore_.clear();
        return true;
    }
    clientsBefore_ = clientsOfOurName();
    // The names now, before the stream's own ports join the library's list and move the numbers.
    const QStringList parts = devices.split(QLatin1Char('/'));
    try {
        const std::unique_ptr<DeviceCatalog> catalog = DeviceCatalog::forApi(AppSettings::ApiUnixJack);
        if (parts.size() == 3 && parts[2] == QLatin1String("1"))
            inputDevice_ = QString::fromStdString(catalog->deviceInfo(parts[0].toUInt()).name);
        if (parts.size() == 3)
            outputDevice_ = QString::fromStdString(catalog->deviceInfo(parts[1].toUInt()).name);
    } catch (const RtAudioError&) {
        // A device that has gone leaves its side unconnected; the stream reports it if it matters.
    }
    return false;
}

void JackRouting::streamStarted(std::function<bool()> active)
{
    client_.clear();
    if (!open())
        return;
    for (const QString& client : clientsOfOurName())
        if (!clientsBefore_.contains(client))
            client_ = client;
    active_ = std::move(active);
    sincePoll_.start();
    if (client_.isEmpty())
        return;
    if (routingKnown_ && routingDevices_ == devices_) {
        QStringList gone;
        if (routingIntact(gone)) {
            restore();
            return;
        }
        notice_ = gone.isEmpty()
                      ? QCoreApplication::translate("JackRouting", "A ligação JACK da última execução não tinha "
                                                                   "portas; foram ligados os dispositivos escolhidos.")
                      : QCoreApplication::translate("JackRouting", "As portas JACK %1 já não existem; foram ligados "
                                                                   "os dispositivos escolhidos.")
                            .arg(gone.join(QStringLiteral(", ")));
        std::fprintf(stderr, "%s\n", notice_.toLocal8Bit().constData());
    }
    connectDevices();
}

bool JackRouting::routingIntact(QStringList& gone) const
{
    gone.clear();
    for (const QString& entry : routing_) {
        const QString other = entry.mid(entry.indexOf(QLatin1Char(kSeparator)) + 1);
        if (!JackPorts::exists(jack_, other) && !gone.contains(other))
            gone << other;
    }
    return gone.isEmpty() && !routing_.isEmpty();
}

void JackRouting::connect(const QString& from, const QString& to)
{
    jack_connect(jack_, from.toUtf8().constData(), to.toUtf8().constData());
}

void JackRouting::connectDevices()
{
    // The stream's inputs are ports that take signal, as a player's device has.
    const QStringList ourInputs = JackPorts::ofDevice(jack_, client_, JackPorts::Playback);
    const QStringList ourOutputs = JackPorts::ofDevice(jack_, client_, JackPorts::Capture);
    // Never the engine's own client, whatever the devices are called.
    const QStringList sources =
        inputDevice_ == client_ ? QStringList() : JackPorts::ofDevice(jack_, inputDevice_, JackPorts::Capture);
    const QStringList sinks =
        outputDevice_ == client_ ? QStringList() : JackPorts::ofDevice(jack_, outputDevice_, JackPorts::Playback);
    // Channel by channel; a device with fewer channels than the stream feeds all of them.
    for (int k = 0; k < ourInputs.size() && !sources.isEmpty(); ++k)
        connect(sources[k % sources.size()], ourInputs[k]);
    for (int k = 0; k < sinks.size() && !ourOutputs.isEmpty(); ++k)
        connect(ourOutputs[k % ourOutputs.size()], sinks[k]);
}

void JackRouting::restore()
{
    for (const QString& entry : routing_) {
        const int split = entry.indexOf(QLatin1Char(kSeparator));
        const QByteArray ours = fullName(client_, entry.left(split)).toUtf8();
        const QByteArray other = entry.mid(split + 1).toUtf8();
        jack_port_t* port = jack_port_by_name(jack_, ours.constData());
        if (!port)
            continue;
        if (jack_port_flags(port) & JackPortIsInput)
            jack_connect(jack_, other.constData(), ours.constData());
        else
            jack_connect(jack_, ours.constData(), other.constData());
    }
}

void JackRouting::remember(bool throttled)
{
    if (!jack_ || serverGone_.load() || client_.isEmpty() || !active_ || !active_())
        return;
    if (throttled && sincePoll_.isValid() && sincePoll_.elapsed() < kPollIntervalMs)
        return;
    sincePoll_.restart();
    const QSet<QString> now = readConnections();
    // A stream that ended while its connections were read has already lost them.
    if (!active_())
        return;
    routing_ = now;
    routingDevices_ = devices_;
    routingKnown_ = true;
}

void JackRouting::streamClosed()
{
    client_.clear();
    active_ = nullptr;
}
