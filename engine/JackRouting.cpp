#include "JackRouting.h"

#include <jack/jack.h>

namespace {

// The helper's own client: it has no ports and never runs a process cycle.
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

bool JackRouting::streamOpening(const QString& devices)
{
    client_.clear();
    devices_ = devices;
    clientsBefore_ = open() ? clientsOfOurName() : QStringList();
    return !(jack_ && routingKnown_ && routingDevices_ == devices_);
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
    if (!client_.isEmpty() && routingKnown_ && routingDevices_ == devices_)
        restore();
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
        // A port that has gone since is simply left out.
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
