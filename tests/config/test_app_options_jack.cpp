// The options dialog against the test JACK server: the server's device is listed, shown and stored.
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioApi.h"
#include "AudioOperations.h"
#include "ProbeConfig.h"
#include "ModalAnswer.h"
#include "TestJackServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// An output-only device of another API, next to the server's real devices.
class SpeakerCatalog : public DeviceCatalog {
public:
    // The catalogue holds one device, and deviceInfo ignores its index. Any index the dialog asks
    // for describes that same device.
    unsigned int deviceCount() override { return 1; }
    DeviceInfo deviceInfo(unsigned int) override
    {
        // probed is set and only outputChannels is given a count. The dialog therefore has an
        // entry to offer under the output list, at the 44100 Hz that the tests' settings ask for.
        DeviceInfo d;
        d.probed = true;
        d.name = "Speakers";
        d.outputChannels = 2;
        d.sampleRates = {44100};
        return d;
    }
};

}  // namespace

// Each test builds its own settings, engine and dialog. Only configDir_ is shared between them.
class TestAppOptionsJack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void jackDeviceIsListedAndStored();
    void fullDuplexInputTakesTheOtherApisOutput();
    void serverRateIsOfferedAndStored_data();
    void serverRateIsOfferedAndStored();

private:
    // Lives as long as the test object. All user-scope INI files of the run are written here, not
    // in the real configuration.
    QTemporaryDir configDir_;
};

void TestAppOptionsJack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Sends user-scope INI reads and writes to configDir_, so every AppSettings::load and save in
    // the tests uses that folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
}

void TestAppOptionsJack::jackDeviceIsListedAndStored()
{
    QWidget window;
    AppSettings settings;
    settings.load();
    // The devices are marked invalid so that the confirmation has to clear the flag, which the end
    // of the test checks.
    settings.devicesInvalid = true;
    settings.SampleRate = 44100;
    settings.BufferSize = 256;
    AudioOperations engine;
    AppOptions dialog(&window, &engine, &settings);

    // Set only inside the modal callback. If execOptions never opened the dialog, the body never
    // ran and the final check fails.
    bool ran = false;
    // QCOMPARE and QVERIFY return from the function they sit in. Putting the checks in a lambda
    // means a failure leaves only the lambda, and the caller still closes the dialog.
    auto body = [&] {
        ran = true;
        QTreeWidget* in = dialog.ui.audioDeviceInpList;
        QTreeWidget* out = dialog.ui.audioDeviceOutList;
        // Without MatchRecursive, findItems searches only top-level items, so this finds the API
        // header and not a device that happens to share its name.
        const auto headers = in->findItems("JACK", Qt::MatchExactly, 0);
        QCOMPARE(headers.size(), 1);
        QTreeWidgetItem* jackIn = headers.first()->child(0);
        QVERIFY(jackIn);
        // The hidden column 1 holds the device's index in the catalogue. The server's first device
        // has index "0".
        QCOMPARE(jackIn->text(1), QString("0"));
        QVERIFY(in->isColumnHidden(1));
        // A running server comes before ALSA's cards: its devices are a first start's proposal.
        QCOMPARE(in->topLevelItem(0)->text(0), QString("JACK"));

        // The press slot is called directly, so no mouse event is needed. It fills the information
        // tree and the input edit.
        dialog.inpDevicePressed(jackIn);
        QTreeWidget* info = dialog.ui.audioDeviceNfoList;
        // The information tree has four groups. The first child of group 0 is the device name, and
        // the first child of group 3 is the rate, shown as "44100Hz".
        QCOMPARE(info->topLevelItemCount(), 4);
        QCOMPARE(info->topLevelItem(0)->child(0)->text(0), jackIn->text(0));
        QCOMPARE(info->topLevelItem(3)->child(0)->text(0), QString("44100Hz"));
        QCOMPARE(dialog.ui.audioDeviceInpEdit->text(), jackIn->text(0));

        const auto outHeaders = out->findItems("JACK", Qt::MatchExactly, 0);
        QCOMPARE(outHeaders.size(), 1);
        dialog.outDevicePressed(outHeaders.first()->child(0));
        QVERIFY(dialog.ui.okBtn->isEnabled());
        dialog.ui.okBtn->click();
    };
    // The callback drives the dialog while execOptions below waits in its modal loop. A failed
    // check still ends with reject, so the loop returns.
    whenModal("AppOptions", [&](QWidget*) {
        body();
        // A failed check above leaves the dialog open: close it so the test ends.
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY(dialog.execOptions(false));
    QVERIFY(ran);
    // 3 is AudioApi::UnixJack, and apiName is the matching table name.
    QCOMPARE(settings.APINumber, 3);
    QCOMPARE(settings.apiName, QString("UNIX_JACK"));
    QCOMPARE(settings.PlayBackDeviceId, 0);
    QCOMPARE(settings.RecordDeviceId, 0);
    QCOMPARE(settings.RecordDeviceChannels, 2);
    // The playback channel count depends on the ports the server offers, so either 1 or 2 is
    // accepted.
    QVERIFY(settings.PlayBackDeviceChannels >= 1 && settings.PlayBackDeviceChannels <= 2);
    QCOMPARE(settings.SampleRate, 44100);
    QVERIFY(!settings.firstExecution);
    QVERIFY(!settings.devicesInvalid);
    QCOMPARE(engine.apiNumber(), 3u);
    // The engine now runs on the stored device.
    QVERIFY2(engine.probe(probeConfig(AudioApi::UnixJack, 44100, 256, "", "", static_cast<unsigned>(settings.PlayBackDeviceChannels))),
             qPrintable(engine.libraryError()));
}


void TestAppOptionsJack::fullDuplexInputTakesTheOtherApisOutput()
{
    QWidget window;
    AppSettings settings;
    settings.load();
    settings.firstExecution = false;
    settings.devicesInvalid = false;
    settings.SampleRate = 44100;
    settings.BufferSize = 256;
    AudioOperations engine;
    AppOptions dialog(&window, &engine, &settings);
    // Replaces the API list and the catalogue factory. ALSA gets the one-device SpeakerCatalog,
    // and JACK still gets its real catalogue.
    dialog.setDeviceBackend({{AudioApi::LinuxAlsa, "ALSA"}, {AudioApi::UnixJack, "JACK"}},
                            [](unsigned api) -> std::unique_ptr<DeviceCatalog> {
                                if (api == AudioApi::LinuxAlsa)
                                    return std::make_unique<SpeakerCatalog>();
                                return DeviceCatalog::forApi(api);
                            });

    QString jackName;
    whenModal("AppOptions", [&](QWidget*) {
        [&] {
            const auto in = dialog.ui.audioDeviceInpList->findItems("JACK", Qt::MatchExactly, 0);
            QCOMPARE(in.size(), 1);
            jackName = in.first()->child(0)->text(0);
            dialog.inpDevicePressed(in.first()->child(0));
            // MatchRecursive is needed here because "Speakers" is a child under the ALSA header,
            // not a top-level item.
            const auto out = dialog.ui.audioDeviceOutList->findItems("Speakers", Qt::MatchExactly | Qt::MatchRecursive, 0);
            QCOMPARE(out.size(), 1);
            QCOMPARE(out.first()->parent()->text(0), QString("ALSA"));
            dialog.outDevicePressed(out.first());
            QCOMPARE(dialog.ui.audioDeviceOutEdit->text(), QString("Speakers"));
            dialog.ui.okBtn->click();
        }();
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY(dialog.execOptions(false));
    // The JACK device is full duplex: it serves as the output too, and its API is the one stored.
    QCOMPARE(settings.APINumber, 3);
    QCOMPARE(settings.PlayBackDeviceName, jackName);
    QCOMPARE(settings.RecordDeviceName, jackName);
    // Both directions use the same JACK index, even though an ALSA output was pressed.
    QCOMPARE(settings.RecordDeviceId, settings.PlayBackDeviceId);
    QCOMPARE(engine.apiNumber(), 3u);
}

void TestAppOptionsJack::serverRateIsOfferedAndStored_data()
{
    QTest::addColumn<int>("rate");
    // One row for each server rate; each row starts its own server.
    QTest::newRow("48000 Hz server") << 48000;
    QTest::newRow("44100 Hz server") << 44100;
}

// A first start on a server of today's rates: the box offers the server's rate and the confirmation
// stores it, for the settings and for the engine.
void TestAppOptionsJack::serverRateIsOfferedAndStored()
{
    QFETCH(int, rate);
    // A server named after the rate, with 1024 frames per period, so the two rows do not share a
    // server.
    TestJackServer server(TestJackServer::nameFor("options" + std::to_string(rate)), rate, 1024);
    QVERIFY2(server.start(), server.log().c_str());
    QWidget window;
    AppSettings settings;
    settings.load();
    settings.firstExecution = true;
    settings.devicesInvalid = true;
    // 22050 is not the server's rate. A stored result equal to the row's rate can only come from
    // the server.
    settings.SampleRate = 22050;
    AudioOperations engine;
    AppOptions dialog(&window, &engine, &settings);

    QStringList offered;
    whenModal("AppOptions", [&](QWidget*) {
        [&] {
            const auto in = dialog.ui.audioDeviceInpList->findItems("JACK", Qt::MatchExactly, 0);
            const auto out = dialog.ui.audioDeviceOutList->findItems("JACK", Qt::MatchExactly, 0);
            QCOMPARE(in.size(), 1);
            QCOMPARE(out.size(), 1);
            dialog.inpDevicePressed(in.first()->child(0));
            dialog.outDevicePressed(out.first()->child(0));
            // Collects every entry of the rate box as it is offered after both devices are
            // pressed.
            for (int i = 0; i < dialog.ui.sampleRateBox->count(); ++i)
                offered << dialog.ui.sampleRateBox->itemText(i);
            dialog.ui.okBtn->click();
        }();
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY(dialog.execOptions(false));
    // Exactly one entry is offered, for example "48000 Hz" in the 48000 row.
    QCOMPARE(offered, QStringList(QString("%1 Hz").arg(rate)));
    QCOMPARE(settings.SampleRate, rate);
    QCOMPARE(settings.APINumber, 3);
    QCOMPARE(engine.effectiveSampleRate(), rate);
}

QTEST_MAIN(TestAppOptionsJack)
#include "test_app_options_jack.moc"
