// JackRouting: keeps the connections a user makes to the engine's JACK ports from one run to the next.
// The audio library deactivates and closes its JACK client at every stop, which drops them; this
// class records them while a stream runs, and when the next stream of the same devices starts it
// makes them again in place of the library's automatic connections (connections that others make
// meanwhile are left alone). GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

typedef struct _jack_client jack_client_t;

class JackRouting {
public:
    // The name the engine's stream asks JACK for; JACK adds "-01" and so on while it is taken.
    static const char* const kClientName;
    // How often a running stream's connections are read again.
    static constexpr int kPollIntervalMs = 200;

    JackRouting() = default;
    ~JackRouting();
    JackRouting(const JackRouting&) = delete;
    JackRouting& operator=(const JackRouting&) = delete;

    // Before a stream of the device pair `devices` opens: notes the clients of the engine's name
    // that exist already, so that the stream's own client can be told from them once it is there.
    // Returns whether the library should connect the stream's ports itself: false when an earlier
    // stream of the same pair left a routing to restore.
    bool streamOpening(const QString& devices);
    // The stream has started: the routing is restored. `active` says whether the stream's ports are
    // still up (true until its run has ended).
    void streamStarted(std::function<bool()> active);
    // Records the stream's connections now, or, with throttled set, only once per poll interval.
    void remember(bool throttled = false);
    // The stream is gone.
    void streamClosed();

    // The stream's client as JACK named it; empty while no stream runs.
    QString clientName() const { return client_; }
    // The recorded routing: one "our port|other port" entry per connection.
    QSet<QString> routing() const { return routing_; }

private:
    bool open();
    void close();
    QStringList clientsOfOurName() const;
    QSet<QString> readConnections() const;
    // Makes the recorded connections.
    void restore();

    jack_client_t* jack_ = nullptr;
    std::atomic<bool> serverGone_{false};
    QStringList clientsBefore_;
    QString client_;
    QString devices_;
    QString routingDevices_;
    QSet<QString> routing_;
    bool routingKnown_ = false;
    std::function<bool()> active_;
    QElapsedTimer sincePoll_;
};
