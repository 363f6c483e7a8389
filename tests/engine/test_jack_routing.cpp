// The engine's JACK client on the test server: it is named "Trevalin", and the connections a user
// makes to its ports (and the ones the user removes) survive a stop and the next start.
#include "AudioOperations.h"
#include "JackRig.h"
#include "JackRouting.h"
#include "TestJackClient.h"

#include <QtTest>

#include <jack/jack.h>

#include <set>
#include <string>

namespace {

using Connections = std::set<std::string>;

// A port-less client of the test's own that reads and changes the server's graph, as a patch bay does.
class PatchBay {
public:
    PatchBay() { client_ = jack_client_open("trevalin-test-patchbay", JackNoStartServer, nullptr); }
    ~PatchBay()
    {
        if (client_)
            jack_client_close(client_);
    }
    bool isOpen() const { return client_ != nullptr; }

    Connections connections(const std::string& port) const
    {
        Connections found;
        jack_port_t* p = jack_port_by_name(client_, port.c_str());
        const char** names = p ? jack_port_get_all_connections(client_, p) : nullptr;
        for (int i = 0; names && names[i]; ++i)
            found.insert(names[i]);
        if (names)
            jack_free(names);
        return found;
    }
    bool exists(const std::string& port) const { return jack_port_by_name(client_, port.c_str()) != nullptr; }
    bool disconnect(const std::string& source, const std::string& destination)
    {
        return jack_disconnect(client_, source.c_str(), destination.c_str()) == 0;
    }

private:
    jack_client_t* client_ = nullptr;
};

const std::string kIn = "Trevalin:inport 0";
const std::string kOutLeft = "Trevalin:outport 0";
const std::string kOutRight = "Trevalin:outport 1";

// Frames of what the client heard since `from` that are not silent.
int heardSince(const TestJackClient& client, int from)
{
    const std::vector<float> heard = client.received(0);
    int n = 0;
    for (size_t i = static_cast<size_t>(from); i < heard.size(); ++i)
        n += heard[i] != 0.0f;
    return n;
}

}  // namespace

class TestJackRouting : public QObject {
    Q_OBJECT

private slots:
    void theUsersRoutingOutlivesAStop();
};

void TestJackRouting::theUsersRoutingOutlivesAStop()
{
    JackRig rig;
    PatchBay bay;
    QVERIFY(bay.isOpen());
    TestJackClient client(std::vector<float>(JackRig::kRate, 0.25f), 30.0);
    QVERIFY(client.isOpen());

    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QTRY_COMPARE(rig.engine.runState(), 2);
    // The stream's client carries the program's name; the library connected it to the server's ports.
    QVERIFY(bay.exists(kIn));
    QTRY_COMPARE(bay.connections(kIn), Connections({"system:capture_1"}));

    // The user's routing: the test client into and out of Trevalin, and no capture from the card.
    QVERIFY(client.connectEngine(JackRouting::kClientName));
    QVERIFY(bay.disconnect("system:capture_1", kIn));
    const Connections input{"trevalin-test-client:out_1"};
    const Connections left{"system:playback_1", "trevalin-test-client:in_1"};
    const Connections right{"system:playback_2", "trevalin-test-client:in_2"};
    QTRY_COMPARE(bay.connections(kIn), input);
    QTRY_COMPARE(bay.connections(kOutLeft), left);
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(client, 0) > JackRig::kRate / 10, 10000);
    // The engine reads the routing a few times a second.
    QTest::qWait(3 * JackRouting::kPollIntervalMs);

    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(1));
    // Stopping the stream drops every connection of its ports.
    QTRY_COMPARE(bay.connections(kIn), Connections());
    const int stoppedAt = client.recorded();

    QVERIFY2(rig.engine.start(), qPrintable(rig.engine.libraryError()));
    QTRY_COMPARE(rig.engine.runState(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(bay.connections(kIn), input, 5000);
    QTRY_COMPARE(bay.connections(kOutLeft), left);
    QTRY_COMPARE(bay.connections(kOutRight), right);
    // Heard again without the client connecting anything.
    QTRY_VERIFY_WITH_TIMEOUT(heardSince(client, stoppedAt) > JackRig::kRate / 10, 10000);
    rig.engine.stop();
    QVERIFY(rig.log.waitForStops(2));
}

QTEST_MAIN(TestJackRouting)
#include "test_jack_routing.moc"
