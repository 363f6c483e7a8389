// Devices by name: a stored choice finds its device wherever the library now numbers it, a device
// listed twice counts once, a vanished one is no device, and a side opens at most the channels
// the device has.
#include "DeviceDirectory.h"
#include "FakeCatalog.h"

#include <QtTest>

namespace {

// The test session's devices as PipeWire's JACK side lists them while a player runs: the player
// comes first, and the microphone's ports come in two runs, so the library lists it twice.
FakeApi sessionWithPlayer()
{
    FakeApi api;
    api.devices = {fakeDevice("paplay", 0, 2, 0, {48000}), fakeDevice("Microphone", 1, 1, 1, {48000}, true, true),
                   fakeDevice("Speakers", 2, 2, 2, {48000}), fakeDevice("Microphone", 1, 1, 1, {48000})};
    return api;
}

}  // namespace

class TestDeviceDirectory : public QObject {
    Q_OBJECT

private slots:
    void aDeviceListedTwiceCountsOnce();
    void storedChoicesFollowTheirNames_data();
    void storedChoicesFollowTheirNames();
    void typedChoicesTakeANameADescriptionOrANumber();
    void channelsFollowTheDevice_data();
    void channelsFollowTheDevice();
    void aFailingDeviceEndsTheListWithTheLibrarysWords();
};

void TestDeviceDirectory::aDeviceListedTwiceCountsOnce()
{
    FakeApi api = sessionWithPlayer();
    FakeCatalog catalog(&api);
    const DeviceDirectory devices(catalog);
    QStringList names;
    QList<unsigned> numbers;
    for (const DeviceDirectory::Device& d : devices.devices()) {
        names << d.name();
        numbers << d.index;
    }
    QCOMPARE(names, QStringList({"paplay", "Microphone", "Speakers"}));
    QCOMPARE(numbers, QList<unsigned>({0, 1, 2}));
    QVERIFY(devices.error().isEmpty());
}

void TestDeviceDirectory::storedChoicesFollowTheirNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("found");  // the library's number now, -1 for none

    // Stored while Speakers was number 1: a player has moved it to 2 since.
    QTest::newRow("output moved by a player") << "Speakers" << 1 << int(DeviceDirectory::Output) << 2;
    QTest::newRow("input moved by a player") << "Microphone" << 0 << int(DeviceDirectory::Input) << 1;
    QTest::newRow("vanished output") << "USB Headset" << 2 << int(DeviceDirectory::Output) << -1;
    QTest::newRow("vanished input, its number taken") << "USB Headset" << 1 << int(DeviceDirectory::Input) << -1;
    QTest::newRow("a device without inputs is no input") << "paplay" << 0 << int(DeviceDirectory::Input) << -1;
    // Files written before names were kept hold the placeholder or nothing: the number counts.
    QTest::newRow("placeholder name") << DeviceDirectory::noDeviceName() << 2 << int(DeviceDirectory::Output) << 2;
    QTest::newRow("no name") << QString() << 1 << int(DeviceDirectory::Input) << 1;
    QTest::newRow("no name, number out of the list") << QString() << 9 << int(DeviceDirectory::Output) << -1;
    QTest::newRow("no name, the listing's second entry of a name") << QString() << 3 << int(DeviceDirectory::Input) << -1;
}

void TestDeviceDirectory::storedChoicesFollowTheirNames()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(int, side);
    QFETCH(int, found);
    FakeApi api = sessionWithPlayer();
    FakeCatalog catalog(&api);
    const DeviceDirectory devices(catalog);
    const DeviceDirectory::Device* device = devices.resolve(name, id, DeviceDirectory::Side(side));
    QCOMPARE(device ? int(device->index) : -1, found);
}

void TestDeviceDirectory::typedChoicesTakeANameADescriptionOrANumber()
{
    FakeApi api = sessionWithPlayer();
    // As PipeWire describes its nodes.
    api.descriptions = {{0, "Music player"}, {1, "Built-in Audio Analog Stereo"}, {2, "Microphone"}};
    FakeCatalog catalog(&api);
    const DeviceDirectory devices(catalog);
    QCOMPARE(devices.lookup("Speakers", DeviceDirectory::Output)->index, 2u);
    QCOMPARE(devices.lookup("2", DeviceDirectory::Output)->name(), QString("Speakers"));
    QCOMPARE(devices.lookup("1", DeviceDirectory::Input)->name(), QString("Microphone"));
    QVERIFY(!devices.lookup("speakers", DeviceDirectory::Output));
    QVERIFY(!devices.lookup("7", DeviceDirectory::Output));
    QVERIFY(!devices.lookup("", DeviceDirectory::Output));
    // What --list-devices prints in quotes.
    QCOMPARE(devices.lookup("Built-in Audio Analog Stereo", DeviceDirectory::Input)->name(), QString("Microphone"));
    QCOMPARE(devices.lookup("Music player", DeviceDirectory::Output)->name(), QString("paplay"));
    QVERIFY(!devices.lookup("Music player", DeviceDirectory::Input));
    // A name wins over another device's description.
    QCOMPARE(devices.lookup("Microphone", DeviceDirectory::Output)->name(), QString("Microphone"));
    QCOMPARE(devices.preferred(DeviceDirectory::Input)->name(), QString("Microphone"));
}

void TestDeviceDirectory::channelsFollowTheDevice_data()
{
    QTest::addColumn<unsigned>("has");
    QTest::addColumn<unsigned>("opened");
    QTest::newRow("mono") << 1u << 1u;
    QTest::newRow("stereo") << 2u << 2u;
    QTest::newRow("a server's 64 channels") << 64u << 2u;
    QTest::newRow("none") << 0u << 0u;
}

void TestDeviceDirectory::channelsFollowTheDevice()
{
    QFETCH(unsigned, has);
    QFETCH(unsigned, opened);
    const DeviceInfo input = fakeDevice("in", has, 0, 0, {48000});
    const DeviceInfo output = fakeDevice("out", 0, has, 0, {48000});
    QCOMPARE(DeviceDirectory::channelsFor(input, DeviceDirectory::Input), opened);
    QCOMPARE(DeviceDirectory::channelsFor(output, DeviceDirectory::Output), opened);
    QCOMPARE(DeviceDirectory::channelsFor(input, DeviceDirectory::Output), 0u);
}

void TestDeviceDirectory::aFailingDeviceEndsTheListWithTheLibrarysWords()
{
    FakeApi api = sessionWithPlayer();
    api.failing = {2};
    FakeCatalog catalog(&api);
    const DeviceDirectory devices(catalog);
    QCOMPARE(devices.devices().size(), size_t(2));
    QCOMPARE(devices.error(), QString("device vanished"));
    QVERIFY(!devices.find("Speakers", DeviceDirectory::Output));
}

QTEST_GUILESS_MAIN(TestDeviceDirectory)
#include "test_device_directory.moc"
