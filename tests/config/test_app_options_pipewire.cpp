// The options dialog on a PipeWire desktop. PipeWire's own tree comes first and "default", which
// follows the desktop's default devices, is a first start's proposal; a node chosen there is found again by its name after it has been made
// anew under another id. Through PipeWire's JACK side, the session's microphone in and its speakers
// out are two devices that both have ports on either side; the pair is taken as chosen, and a run
// connects exactly those ports.
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioApi.h"
#include "AudioOperations.h"
#include "DeviceCatalog.h"
#include "EffectProcessor.h"
#include "ModalAnswer.h"
#include "PipeWireJackConnections.h"

#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The device shown as `shown` under the API's header of a device list.
QTreeWidgetItem* deviceUnder(QTreeWidget* list, const QString& api, const QString& shown)
{
    const auto header = list->findItems(api, Qt::MatchExactly, 0);
    for (int k = 0; header.size() == 1 && k < header.first()->childCount(); ++k)
        if (header.first()->child(k)->text(0) == shown)
            return header.first()->child(k);
    return nullptr;
}

bool pactl(const QStringList& arguments)
{
    return QProcess::execute("pactl", arguments) == 0;
}

// What the dialog works on: settings that ask for a choice, and an engine that can run it.
struct Rig {
    Rig()
    {
        settings.load();
        settings.devicesInvalid = true;
        engine.setEffectProcessor(&processor);
    }
    QWidget window;
    AppSettings settings;
    AudioOperations engine;
    EffectProcessor processor;
};

// The JACK devices the catalogue, which the dialog lists, marks as the defaults: "input|output".
QString jackDefaults()
{
    const std::unique_ptr<DeviceCatalog> jack = DeviceCatalog::forApi(AudioApi::UnixJack);
    // The library may list a device more than once; the dialog shows it once.
    QStringList input, output;
    for (unsigned i = 0; i < jack->deviceCount(); ++i) {
        const DeviceInfo info = jack->deviceInfo(i);
        if (info.isDefaultInput)
            input << QString::fromStdString(info.name);
        if (info.isDefaultOutput)
            output << QString::fromStdString(info.name);
    }
    input.removeDuplicates();
    output.removeDuplicates();
    return input.join(',') + '|' + output.join(',');
}

// A sink whose name and description differ, as a desktop's devices do.
constexpr const char* kHeadsetName = "usb-headset";
constexpr const char* kHeadsetShown = "Headset";
const QStringList kHeadsetModule = {"load-module", "module-null-sink", "sink_name=usb-headset", "rate=48000",
                                    "channels=2", "sink_properties=device.description=Headset"};

bool unloadHeadset()
{
    return QProcess::execute("bash", {"-c", "pactl list short modules | awk '/sink_name=usb-headset/ {print $1}' | "
                                            "xargs -r -n1 pactl unload-module"}) == 0;
}

}  // namespace

class TestAppOptionsPipeWire : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartProposesPipeWire();
    void microphoneInSpeakersOut();
    void choiceFoundAgainAfterTheNodeIsMadeAnew();
    void jackSideProposesTheDesktopsDefaults();

private:
    QTemporaryDir configDir_;
};

void TestAppOptionsPipeWire::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
}

void TestAppOptionsPipeWire::firstStartProposesPipeWire()
{
    Rig rig;
    AppSettings& settings = rig.settings;
    AudioOperations& engine = rig.engine;
    settings.applyDefaults();
    AppOptions dialog(&rig.window, &engine, &settings);

    whenModal("AppOptions", [&](QWidget*) {
        [&] {
            for (QTreeWidget* list : {dialog.ui.audioDeviceInpList, dialog.ui.audioDeviceOutList})
                QCOMPARE(list->topLevelItem(0)->text(0), QString("PipeWire"));
            const auto microphone = dialog.ui.audioDeviceInpList->findItems("Microphone", Qt::MatchExactly | Qt::MatchRecursive, 0);
            QCOMPARE(microphone.size(), 2);  // PipeWire's node and its JACK side
            QCOMPARE(microphone.first()->parent()->text(0), QString("PipeWire"));
            // The proposal follows the desktop's defaults wherever the user moves them.
            for (QTreeWidget* list : {dialog.ui.audioDeviceInpList, dialog.ui.audioDeviceOutList})
                QCOMPARE(list->topLevelItem(0)->child(0)->text(0), QString("default"));
            QCOMPARE(dialog.ui.audioDeviceInpEdit->text(), QString("default"));
            QCOMPARE(dialog.ui.audioDeviceOutEdit->text(), QString("default"));
            dialog.ui.okBtn->click();
        }();
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY(dialog.execOptions(false));
    QCOMPARE(settings.APINumber, int(AudioApi::PipeWire));
    QCOMPARE(settings.PlayBackDeviceName, QString("default"));
    QCOMPARE(settings.RecordDeviceName, QString("default"));
    QCOMPARE(settings.SampleRate, 48000);

    // Runs as the dialog handed the choice to the engine: on the desktop's default sink, and on the
    // one the user makes the default afterwards.
    for (const char* sink : {"Speakers", kHeadsetName}) {
        if (QString(sink) == kHeadsetName) {
            QVERIFY(pactl(kHeadsetModule));
            QVERIFY(pactl({"set-default-sink", kHeadsetName}));
        }
        QVERIFY2(engine.start(), qPrintable(engine.errorDetail()));
        const QStringList expected = {QStringLiteral("Trevalin.playback:output_FL>%1:playback_FL").arg(sink),
                                      QStringLiteral("Trevalin.playback:output_FR>%1:playback_FR").arg(sink)};
        QTRY_COMPARE_WITH_TIMEOUT(linksFrom("Trevalin.playback"), expected, 5000);
        engine.stop();
        engine.waitForRunEnd();
    }
    QVERIFY(pactl({"set-default-sink", "Speakers"}));
    QVERIFY(unloadHeadset());
}

void TestAppOptionsPipeWire::microphoneInSpeakersOut()
{
    Rig rig;
    AppSettings& settings = rig.settings;
    AudioOperations& engine = rig.engine;
    settings.SampleRate = 48000;
    settings.BufferSize = 512;
    AppOptions dialog(&rig.window, &engine, &settings);

    QStringList refused;
    whenModal("QMessageBox", [&refused](QWidget* box) {
        refused << static_cast<QMessageBox*>(box)->text();
        static_cast<QDialog*>(box)->reject();
    });
    whenModal("AppOptions", [&](QWidget*) {
        [&] {
            QTreeWidgetItem* microphone = deviceUnder(dialog.ui.audioDeviceInpList, "JACK", "Microphone");
            QTreeWidgetItem* speakers = deviceUnder(dialog.ui.audioDeviceOutList, "JACK", "Speakers");
            QVERIFY(microphone);
            QVERIFY(speakers);
            dialog.inpDevicePressed(microphone);
            dialog.outDevicePressed(speakers);
            QCOMPARE(dialog.ui.audioDeviceInpEdit->text(), QString("Microphone"));
            QCOMPARE(dialog.ui.audioDeviceOutEdit->text(), QString("Speakers"));
            QVERIFY(dialog.ui.okBtn->isEnabled());
            dialog.ui.okBtn->click();
        }();
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY2(dialog.execOptions(false), qPrintable(refused.join('\n')));
    QCOMPARE(refused, QStringList());
    QCOMPARE(settings.APINumber, int(AudioApi::UnixJack));
    QCOMPARE(settings.PlayBackDeviceName, QString("Microphone"));
    QCOMPARE(settings.RecordDeviceName, QString("Speakers"));
    QCOMPARE(settings.PlayBackDeviceChannels, 1);
    QCOMPARE(settings.RecordDeviceChannels, 2);

    // Play: the engine's ports reach those devices and nothing else (not its own ports).
    QVERIFY2(engine.start(), qPrintable(engine.errorDetail()));
    const QStringList expected = {"Trevalin:inport 0>Microphone:capture_MONO", "Trevalin:outport 0>Speakers:playback_FL",
                                  "Trevalin:outport 1>Speakers:playback_FR"};
    QTRY_COMPARE_WITH_TIMEOUT(trevalinConnections(), expected, 5000);
    engine.stop();
    engine.waitForRunEnd();
    QTRY_COMPARE(engine.runState(), int(AudioOperations::Stopped));
}

void TestAppOptionsPipeWire::choiceFoundAgainAfterTheNodeIsMadeAnew()
{
    QVERIFY(pactl(kHeadsetModule));
    Rig rig;
    AppSettings& settings = rig.settings;
    AudioOperations& engine = rig.engine;
    {
        AppOptions dialog(&rig.window, &engine, &settings);
        whenModal("AppOptions", [&](QWidget*) {
            [&] {
                QTreeWidgetItem* headset = deviceUnder(dialog.ui.audioDeviceOutList, "PipeWire", kHeadsetShown);
                QVERIFY(headset);
                dialog.outDevicePressed(headset);
                QTreeWidgetItem* microphone = deviceUnder(dialog.ui.audioDeviceInpList, "PipeWire", "Microphone");
                QVERIFY(microphone);
                dialog.inpDevicePressed(microphone);
                dialog.ui.okBtn->click();
            }();
            if (dialog.isVisible())
                dialog.reject();
        });
        QVERIFY(dialog.execOptions(false));
    }
    QCOMPARE(settings.APINumber, int(AudioApi::PipeWire));
    QCOMPARE(settings.RecordDeviceName, QString(kHeadsetName));

    // The sink goes and comes back under another id, as after a restart of the session.
    QVERIFY(unloadHeadset());
    QVERIFY(pactl(kHeadsetModule));

    AppOptions dialog(&rig.window, &engine, &settings);
    QString shownChoice;
    QString highlighted;
    whenModal("AppOptions", [&](QWidget*) {
        shownChoice = dialog.ui.audioDeviceOutEdit->text();
        if (QTreeWidgetItem* current = dialog.ui.audioDeviceOutList->currentItem())
            highlighted = current->parent() ? current->parent()->text(0) + '/' + current->text(0) : current->text(0);
        dialog.reject();
    });
    dialog.execOptions(false);
    QCOMPARE(shownChoice, QString(kHeadsetShown));
    QCOMPARE(highlighted, QStringLiteral("PipeWire/%1").arg(kHeadsetShown));

    // The dialog gave the engine the names: a run plays to the new node, not to the default sink.
    QVERIFY2(engine.start(), qPrintable(engine.errorDetail()));
    const QStringList expected = {"Trevalin.playback:output_FL>usb-headset:playback_FL",
                                  "Trevalin.playback:output_FR>usb-headset:playback_FR"};
    QTRY_COMPARE_WITH_TIMEOUT(linksFrom("Trevalin.playback"), expected, 5000);
    engine.stop();
    engine.waitForRunEnd();
    QVERIFY(unloadHeadset());
}

QTEST_MAIN(TestAppOptionsPipeWire)
// The session's microphone is a remapped one whose input port PipeWire's JACK lists with it, first:
// the JACK side proposes the desktop's default source and sink, where the user moves them, never the
// microphone's input as an output.
void TestAppOptionsPipeWire::jackSideProposesTheDesktopsDefaults()
{
    QCOMPARE(jackDefaults(), QString("Microphone|Speakers"));
    QVERIFY(pactl(kHeadsetModule));
    QVERIFY(pactl({"set-default-sink", kHeadsetName}));
    // JACK names the node by its description.
    QTRY_COMPARE_WITH_TIMEOUT(jackDefaults(), QStringLiteral("Microphone|%1").arg(kHeadsetShown), 5000);
    QVERIFY(pactl({"set-default-sink", "Speakers"}));
    QVERIFY(unloadHeadset());
}

#include "test_app_options_pipewire.moc"
