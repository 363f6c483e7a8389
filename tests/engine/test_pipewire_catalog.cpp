// The PipeWire catalogue on the test PipeWire session: "default", then the session's sources and
// sinks by node.name, the defaults marked, descriptions for display, a node found by its name again after it has come
// back under another id, and the engine's trial open of the nodes chosen by name.
#include "AudioApi.h"
#include "AudioOperations.h"
#include "ProbeConfig.h"
#include "DeviceDirectory.h"
#include "PipeWireCatalog.h"

#include <QProcess>
#include <QtTest>

namespace {

constexpr const char* kHeadsetName = "trevalin_test_headset";
constexpr const char* kHeadsetDescription = "USB Headset";
constexpr const char* kFillerName = "trevalin_test_filler";

// A sink that the test adds to the session and removes again.
class TestSink {
public:
    TestSink(const QString& name, const QString& description)
    {
        QProcess pactl;
        pactl.start("pactl", {"load-module", "module-null-sink", QStringLiteral("sink_name=%1").arg(name), "channels=2",
                              QStringLiteral("sink_properties='device.description=\"%1\"'").arg(description)});
        pactl.waitForFinished(5000);
        module_ = QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
    }
    ~TestSink()
    {
        if (!module_.isEmpty())
            QProcess::execute("pactl", {"unload-module", module_});
    }
    bool loaded() const { return !module_.isEmpty(); }

private:
    QString module_;
};

// The session's id for the sink named kHeadsetName now; 0 while it is not there.
uint32_t headsetId()
{
    PipeWireNodes nodes;
    const PipeWireNodes::Node* node = nodes.list() ? nodes.find(kHeadsetName, false) : nullptr;
    return node ? node->id : 0;
}

}  // namespace

class TestPipeWireCatalog : public QObject {
    Q_OBJECT

private slots:
    void listsSessionNodesByName_data();
    void listsSessionNodesByName();
    void defaultFollowsTheDesktop();
    void storedNameFindsANodeThatCameBack();
    void probeOpensTheNodesByName_data();
    void probeOpensTheNodesByName();
};

void TestPipeWireCatalog::listsSessionNodesByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::addColumn<unsigned>("channels");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("the microphone") << "Microphone" << int(DeviceDirectory::Input) << 1u << true;
    QTest::newRow("the speakers") << "Speakers" << int(DeviceDirectory::Output) << 2u << true;
    QTest::newRow("the speech feed") << "SpeechFeed" << int(DeviceDirectory::Output) << 1u << false;
}

void TestPipeWireCatalog::listsSessionNodesByName()
{
    QFETCH(QString, name);
    QFETCH(int, side);
    QFETCH(unsigned, channels);
    QFETCH(bool, isDefault);
    PipeWireCatalog catalog;
    DeviceDirectory directory(catalog);
    QVERIFY2(directory.error().isEmpty(), qPrintable(directory.error()));
    const auto s = DeviceDirectory::Side(side);
    const DeviceDirectory::Device* device = directory.find(name, s);
    QVERIFY(device);
    QCOMPARE(device->channels(s), channels);
    const auto other = s == DeviceDirectory::Input ? DeviceDirectory::Output : DeviceDirectory::Input;
    QCOMPARE(device->channels(other), 0u);
    QVERIFY(!directory.find(name, other));
    QCOMPARE(device->description, name);
    QCOMPARE(s == DeviceDirectory::Input ? device->info.isDefaultInput : device->info.isDefaultOutput, isDefault);
    QCOMPARE(device->info.preferredSampleRate, PipeWireCatalog::kGraphRate);
    QVERIFY(device->info.sampleRates.size() > 1);
}

// "default" comes first, with the channels of the desktop's default source and sink, and is what a
// first choice proposes on both sides; a stream opened by it follows the desktop's defaults.
void TestPipeWireCatalog::defaultFollowsTheDesktop()
{
    PipeWireCatalog catalog;
    DeviceDirectory directory(catalog);
    QVERIFY2(directory.error().isEmpty(), qPrintable(directory.error()));
    QVERIFY(!directory.devices().empty());
    const DeviceDirectory::Device& first = directory.devices().front();
    QCOMPARE(first.name(), QString("default"));
    QCOMPARE(first.description, QString("default"));
    QCOMPARE(first.channels(DeviceDirectory::Input), 1u);   // the Microphone's
    QCOMPARE(first.channels(DeviceDirectory::Output), 2u);  // the Speakers'
    QCOMPARE(directory.preferred(DeviceDirectory::Input), &first);
    QCOMPARE(directory.preferred(DeviceDirectory::Output), &first);

    AudioOperations engine;
    QVERIFY(engine.probe(probeConfig(AudioApi::PipeWire, 48000, 512, "default", "default")));
}

void TestPipeWireCatalog::storedNameFindsANodeThatCameBack()
{
    uint32_t firstId = 0;
    {
        TestSink sink(kHeadsetName, kHeadsetDescription);
        QVERIFY(sink.loaded());
        QTRY_VERIFY_WITH_TIMEOUT((firstId = headsetId()) != 0, 5000);
        PipeWireCatalog catalog;
        DeviceDirectory directory(catalog);
        const DeviceDirectory::Device* device = directory.find(kHeadsetName, DeviceDirectory::Output);
        QVERIFY(device);
        QCOMPARE(device->description, QString(kHeadsetDescription));
        QCOMPARE(device->channels(DeviceDirectory::Output), 2u);
        // What a user types may be the name the desktop shows; the stored choice is the node's name.
        QVERIFY(!directory.find(kHeadsetDescription, DeviceDirectory::Output));
    }
    QTRY_COMPARE_WITH_TIMEOUT(headsetId(), 0u, 5000);
    // The session gives a freed id to the next object: another sink takes the headset's.
    TestSink filler(kFillerName, kFillerName);
    QVERIFY(filler.loaded());
    TestSink again(kHeadsetName, kHeadsetDescription);
    QVERIFY(again.loaded());
    uint32_t secondId = 0;
    QTRY_VERIFY_WITH_TIMEOUT((secondId = headsetId()) != 0, 5000);
    QVERIFY(secondId != firstId);
    PipeWireCatalog catalog;
    DeviceDirectory directory(catalog);
    const DeviceDirectory::Device* device = directory.resolve(kHeadsetName, 0, DeviceDirectory::Output);
    QVERIFY(device);
    QCOMPARE(device->name(), QString(kHeadsetName));
}

void TestPipeWireCatalog::probeOpensTheNodesByName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the session's nodes") << "Microphone" << "Speakers" << true;
    QTest::newRow("the desktop's defaults") << "" << "" << true;
    QTest::newRow("a source that is gone") << "USB Mic" << "Speakers" << false;
    QTest::newRow("a sink that is gone") << "Microphone" << "USB Headset" << false;
    QTest::newRow("a sink as the source") << "Speakers" << "Speakers" << false;
}

// The options dialog's trial open: the device numbers mean nothing to PipeWire, the names do.
void TestPipeWireCatalog::probeOpensTheNodesByName()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, opens);
    AudioOperations engine;
    QCOMPARE(engine.probe(probeConfig(AudioApi::PipeWire, PipeWireCatalog::kGraphRate, 512, input.toStdString(),
                                      output.toStdString())),
             opens);
    // A probe leaves no stream behind: the next one opens as well.
    QVERIFY(engine.probe(probeConfig(AudioApi::PipeWire, PipeWireCatalog::kGraphRate, 512)));
}

QTEST_GUILESS_MAIN(TestPipeWireCatalog)
#include "test_pipewire_catalog.moc"
