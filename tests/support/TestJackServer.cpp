// TestJackServer: a JACK server of one test's own at a chosen rate and period.
#include "TestJackServer.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Interval of start's readiness polling; end polls ten times as often, every 10 ms.
constexpr int kPollMs = 50;
// How long stop lets the server end on SIGTERM before end sends SIGKILL.
constexpr int kStopGraceMs = 2000;
// Client timeout (ms) of the server: a busy test machine must not get the engine's client thrown out.
constexpr const char* kClientTimeoutMs = "5000";

// Swallows JACK's error and info messages while accepts probes a server that may still be coming
// up.
void quiet(const char*) {}

// The handler accepts puts back after a probe, so later JACK messages of this process go to
// standard error, one per line.
void toStandardError(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
}

}  // namespace

TestJackServer::TestJackServer(std::string name, int rate, int period)
    : name_(std::move(name))
    , rate_(rate)
    , period_(period)
{
    // One log per server name; start truncates it on every run and the destructor deletes it.
    logPath_ = "/tmp/" + name_ + ".log";
}

TestJackServer::~TestJackServer()
{
    // The environment is touched only when start set it: the value saved by the first start comes
    // back, or the variable goes away if there was none.
    stop();
    if (envSet_ && hadDefault_)
        ::setenv("JACK_DEFAULT_SERVER", previousDefault_.c_str(), 1);
    else if (envSet_)
        ::unsetenv("JACK_DEFAULT_SERVER");
    std::remove(logPath_.c_str());
}

std::string TestJackServer::nameFor(const std::string& suffix)
{
    const char* base = std::getenv("JACK_DEFAULT_SERVER");
    // For example, with JACK_DEFAULT_SERVER set to "ci" and suffix "p128" this gives "ci-p128";
    // unset or empty, it gives "trevalin-test-p128".
    return std::string(base && *base ? base : "trevalin-test") + "-" + suffix;
}

bool TestJackServer::start(int timeoutMs)
{
    // A server this object still runs is ended first, so its process id is never overwritten while
    // the child lives.
    stop();
    // Everything the child needs is prepared here: between fork and exec only system calls are safe.
    const std::string rate = std::to_string(rate_);
    const std::string period = std::to_string(period_);
    std::vector<const char*> argv = {"jackd", "--no-realtime", "-t", kClientTimeoutMs, "-n", name_.c_str(),
                                     "-d", "dummy", "-r", rate.c_str(), "-p", period.c_str(), nullptr};
    // The child gets the parent's environment plus JACK_NO_AUDIO_RESERVATION=1; the pointers refer
    // to environ and string literals, which stay valid up to exec.
    std::vector<const char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("JACK_NO_AUDIO_RESERVATION=1");
    env.push_back(nullptr);
    // O_CLOEXEC closes these descriptors in jackd at exec, while the dup2 copies on the standard
    // streams stay open. A failed open (-1) only leaves that stream as the child inherited it.
    const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own session, so that signals meant for the test never reach it; its output in the log.
        ::setsid();
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        ::execvpe("jackd", const_cast<char* const*>(argv.data()), const_cast<char* const*>(env.data()));
        ::_exit(127);
    }
    // The parent's copies are closed on every path, including a failed fork.
    if (log >= 0)
        ::close(log);
    if (null >= 0)
        ::close(null);
    if (pid < 0)
        return false;
    pid_ = pid;

    // Only the first start records the earlier JACK_DEFAULT_SERVER, so a restart does not save
    // this server's own name as the value to restore.
    if (!envSet_) {
        const char* previous = std::getenv("JACK_DEFAULT_SERVER");
        hadDefault_ = previous != nullptr;
        previousDefault_ = previous ? previous : "";
        envSet_ = true;
    }
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    // Each round first reaps a child that already exited (jackd refused its arguments, or exec
    // failed with 127), failing at once instead of waiting out the timeout, then tries a client
    // connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        if (accepts())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // Timed out: the child that never accepted a client is ended, and log() keeps what it printed.
    stop();
    return false;
}

bool TestJackServer::accepts() const
{
    // Every refused try would print a few lines while the server comes up.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status;
    // JackServerName aims the probe at name_ whatever the environment says, and JackNoStartServer
    // keeps libjack from launching a server of its own.
    jack_client_t* client = jack_client_open("trevalin-server-probe",
                                             static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, name_.c_str());
    if (client)
        jack_client_close(client);
    // The handlers go back to toStandardError, not to whatever was installed before the probe.
    jack_set_error_function(toStandardError);
    jack_set_info_function(toStandardError);
    return client != nullptr;
}

void TestJackServer::stop()
{
    end(SIGTERM, kStopGraceMs);
}

void TestJackServer::kill()
{
    end(SIGKILL, 0);
}

void TestJackServer::end(int signal, int graceMs)
{
    // Nothing runs (never started, failed, or already ended), so neither signals nor the shared
    // memory cleanup happen.
    if (pid_ <= 0)
        return;
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    int status = 0;
    // waitpid returns 0 while the child lives; once it is reaped (or waitpid fails) the loop ends.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        // With graceMs 0, as kill() passes, the first check is already past the deadline: a second
        // SIGKILL and a blocking wait follow.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs / 5));
    }
    pid_ = 0;
    // A killed server leaves its semaphores and sockets behind.
    glob_t found{};
    // For example, with name "ci-p128" this matches /dev/shm/jack*_ci-p128_*, the files only this
    // server name leaves.
    const std::string pattern = "/dev/shm/jack*_" + name_ + "_*";
    // No match makes glob return nonzero and nothing is unlinked; globfree runs either way on the
    // zero-initialised result.
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i)
            ::unlink(found.gl_pathv[i]);
    ::globfree(&found);
}

std::string TestJackServer::log() const
{
    // A log that cannot be opened makes the insertion fail, so the text stays empty.
    std::ifstream in(logPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
