// JackRouting: connects the engine's JACK ports to the chosen devices' ports by name, and keeps the
// connections a user makes to them from one run to the next. The library would connect by the
// devices' places in its list, which its own ports shift; and it deactivates and closes its client
// at every stop, which drops the user's connections. This class records them while a stream runs
// and makes them again when the next stream of the same devices starts, if every port they reach
// is still there; else it connects the chosen devices and says so (connections that others make
// meanwhile are left alone). GUI thread only.
#pragma once

#include "StreamRouting.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

typedef struct _jack_client jack_client_t;

class JackRouting : public StreamRouting {
public:
    // The name the engine's stream asks JACK for; JACK adds "-01" and so on while it is taken.
    static const char* const kClientName;
    // How often a running stream's connections are read again.
    static constexpr int kPollIntervalMs = 200;

    JackRouting() = default;
    virtual ~JackRouting();
    JackRouting(const JackRouting&) = delete;
    JackRouting& operator=(const JackRouting&) = delete;

    // Before a stream of the device pair `devices` ("input number/output number/1 when the input is
    // used", the library's numbers) opens: notes the devices' names and the clients of the engine's
    // name that exist already, so that the stream's own client can be told from them once it is
    // there. Returns whether the library should connect the stream's ports itself: only when this
    // class cannot reach the server.
    bool streamOpening(const std::string& devices) override;
    // The stream has started: the routing is restored. `active` says whether the stream's ports are
    // still up (true until its run has ended).
    void streamStarted(std::function<bool()> active) override;
    // Records the stream's connections now, or, with throttled set, only once per poll interval.
    void remember(bool throttled = false) override;
    // The stream is gone.
    void streamClosed() override;

    // The server's period now; 0 when the server cannot be reached.
    unsigned serverPeriod() override;

    // The stream's client as JACK named it; empty while no stream runs.
    QString clientName() const { return client_; }
    // The recorded routing: one "our port|other port" entry per connection.
    QSet<QString> routing() const { return routing_; }
    // What the user should know about the last start: the remembered connections could not be
    // made again and the chosen devices were connected instead; empty otherwise.
    QString notice() const { return notice_; }

private:
    bool open();
    void close();
    QStringList clientsOfOurName() const;
    QSet<QString> readConnections() const;
    // Makes the recorded connections.
    void restore();
    // Whether every port the recorded connections reach still exists; the missing ones in `gone`.
    bool routingIntact(QStringList& gone) const;
    // Connects the stream's ports to the chosen devices' ports, in order.
    void connectDevices();
    void connect(const QString& from, const QString& to);

    jack_client_t* jack_ = nullptr;
    std::atomic<bool> serverGone_{false};
    std::atomic<unsigned> serverPeriod_{0};
    QStringList clientsBefore_;
    QString client_;
    QString devices_;
    QString inputDevice_;   // the chosen devices' client names; empty for a side not used
    QString outputDevice_;
    QString notice_;
    QString routingDevices_;
    QSet<QString> routing_;
    bool routingKnown_ = false;
    std::function<bool()> active_;
    QElapsedTimer sincePoll_;
};
