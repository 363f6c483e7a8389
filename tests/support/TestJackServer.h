// TestJackServer: a JACK server of one test's own (dummy backend, no realtime scheduling) at a
// chosen rate and period, started, stopped or killed by the test.
//
//   TestJackServer server(TestJackServer::nameFor("p128"), 44100, 128);
//   QVERIFY2(server.start(), server.log().c_str());  // returns once clients can connect
//   // From here on the JACK clients of this process (RtAudio's, TestJackClient) and the programs it
//   // starts meet this server: start() points JACK_DEFAULT_SERVER at it.
//   server.kill();  // SIGKILL, the way a crashed server goes; stop() ends it with SIGTERM
//
// The destructor stops a server that still runs and puts JACK_DEFAULT_SERVER back. Tests that start
// their own servers are JACK tests (they run alone, see trevalin_add_test) so that two dummy servers
// never compete for the processor.
#pragma once

#include <string>

#include <sys/types.h>

class TestJackServer {
public:
    TestJackServer(std::string name, int rate, int period);
    ~TestJackServer();
    TestJackServer(const TestJackServer&) = delete;
    TestJackServer& operator=(const TestJackServer&) = delete;

    // A server name unique to this build folder's tests: the fixture server's name (from
    // JACK_DEFAULT_SERVER) with the suffix.
    static std::string nameFor(const std::string& suffix);

    // Starts jackd and waits up to timeoutMs until a client can connect; false (with log() telling
    // why) when it did not come up.
    bool start(int timeoutMs = 10000);
    // SIGTERM, then SIGKILL when it has not ended within two seconds; waits until it has gone.
    void stop();
    // SIGKILL at once; waits until it has gone.
    void kill();
    bool running() const { return pid_ > 0; }

    const std::string& name() const { return name_; }
    int rate() const { return rate_; }
    int period() const { return period_; }
    // What jackd printed.
    std::string log() const;

private:
    bool accepts() const;
    void end(int signal, int graceMs);

    std::string name_;
    int rate_;
    int period_;
    pid_t pid_ = 0;
    std::string logPath_;
    std::string previousDefault_;
    bool hadDefault_ = false;
    bool envSet_ = false;
};
