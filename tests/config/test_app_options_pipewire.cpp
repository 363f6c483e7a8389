// The options dialog on a PipeWire desktop. PipeWire's own tree comes first and its default devices
// are a first start's proposal. Through PipeWire's JACK side, the session's microphone in and its
// speakers out are two devices that both have ports on either side; the pair is taken as chosen,
// and a run connects exactly those ports.
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioOperations.h"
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

QTreeWidgetItem* jackDevice(QTreeWidget* list, const QString& name)
{
    const auto headers = list->findItems("JACK", Qt::MatchExactly, 0);
    if (headers.size() != 1)
        return nullptr;
    for (int k = 0; k < headers.first()->childCount(); ++k)
        if (headers.first()->child(k)->text(0) == name)
            return headers.first()->child(k);
    return nullptr;
}

}  // namespace

class TestAppOptionsPipeWire : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartProposesPipeWire();
    void microphoneInSpeakersOut();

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
    QWidget window;
    AppSettings settings;
    settings.load();
    settings.applyDefaults();
    settings.devicesInvalid = true;
    AudioOperations engine;
    EffectProcessor processor;
    engine.setEffectProcessor(&processor);
    AppOptions dialog(&window, &engine, &settings);

    whenModal("AppOptions", [&](QWidget*) {
        [&] {
            for (QTreeWidget* list : {dialog.ui.audioDeviceInpList, dialog.ui.audioDeviceOutList})
                QCOMPARE(list->topLevelItem(0)->text(0), QString("PipeWire"));
            const auto microphone = dialog.ui.audioDeviceInpList->findItems("Microphone", Qt::MatchExactly | Qt::MatchRecursive, 0);
            QCOMPARE(microphone.size(), 2);  // PipeWire's node and its JACK side
            QCOMPARE(microphone.first()->parent()->text(0), QString("PipeWire"));
            // The desktop's defaults, as the session set them, are the proposal.
            QCOMPARE(dialog.ui.audioDeviceInpEdit->text(), QString("Microphone"));
            QCOMPARE(dialog.ui.audioDeviceOutEdit->text(), QString("Speakers"));
            dialog.ui.okBtn->click();
        }();
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY(dialog.execOptions(false));
    QCOMPARE(settings.APINumber, int(AppSettings::ApiPipeWire));
    QCOMPARE(settings.PlayBackDeviceName, QString("Microphone"));
    QCOMPARE(settings.RecordDeviceName, QString("Speakers"));
    QCOMPARE(settings.SampleRate, 48000);

    // A run on them.
    engine.applySettings(settings);
    QVERIFY2(engine.start(), qPrintable(engine.errorDetail()));
    QTRY_VERIFY_WITH_TIMEOUT(engine.streamFrames() > 4800, 5000);
    engine.stop();
    engine.waitForRunEnd();
}

void TestAppOptionsPipeWire::microphoneInSpeakersOut()
{
    QWidget window;
    AppSettings settings;
    settings.load();
    settings.devicesInvalid = true;
    settings.SampleRate = 48000;
    settings.BufferSize = 512;
    AudioOperations engine;
    EffectProcessor processor;
    engine.setEffectProcessor(&processor);
    AppOptions dialog(&window, &engine, &settings);

    QStringList refused;
    whenModal("QMessageBox", [&refused](QWidget* box) {
        refused << static_cast<QMessageBox*>(box)->text();
        static_cast<QDialog*>(box)->reject();
    });
    whenModal("AppOptions", [&](QWidget*) {
        [&] {
            QTreeWidgetItem* microphone = jackDevice(dialog.ui.audioDeviceInpList, "Microphone");
            QTreeWidgetItem* speakers = jackDevice(dialog.ui.audioDeviceOutList, "Speakers");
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
    QCOMPARE(settings.APINumber, int(AppSettings::ApiUnixJack));
    QCOMPARE(settings.PlayBackDeviceName, QString("Microphone"));
    QCOMPARE(settings.RecordDeviceName, QString("Speakers"));
    QCOMPARE(settings.PlayBackDeviceChannels, 1);
    QCOMPARE(settings.RecordDeviceChannels, 2);

    // Play: the engine's ports reach those devices and nothing else (not its own ports).
    engine.applySettings(settings);
    QVERIFY2(engine.start(), qPrintable(engine.errorDetail()));
    const QStringList expected = {"Trevalin:inport 0>Microphone:capture_MONO", "Trevalin:outport 0>Speakers:playback_FL",
                                  "Trevalin:outport 1>Speakers:playback_FR"};
    QTRY_COMPARE_WITH_TIMEOUT(trevalinConnections(), expected, 5000);
    engine.stop();
    engine.waitForRunEnd();
    QTRY_COMPARE(engine.runState(), int(AudioOperations::Stopped));
}

QTEST_MAIN(TestAppOptionsPipeWire)
#include "test_app_options_pipewire.moc"
