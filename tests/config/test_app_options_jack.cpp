// The options dialog against the test JACK server: the server's device is listed, shown and stored.
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioOperations.h"
#include "ModalAnswer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestAppOptionsJack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void jackDeviceIsListedAndStored();

private:
    QTemporaryDir configDir_;
};

void TestAppOptionsJack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
}

void TestAppOptionsJack::jackDeviceIsListedAndStored()
{
    QWidget window;
    AppSettings settings;
    settings.load();
    settings.devicesInvalid = true;
    settings.SampleRate = 44100;
    settings.BufferSize = 256;
    AudioOperations engine;
    AppOptions dialog(&window, &engine, &settings);

    bool ran = false;
    auto body = [&] {
        ran = true;
        QTreeWidget* in = dialog.ui.audioDeviceInpList;
        QTreeWidget* out = dialog.ui.audioDeviceOutList;
        const auto headers = in->findItems("JACK", Qt::MatchExactly, 0);
        QCOMPARE(headers.size(), 1);
        QTreeWidgetItem* jackIn = headers.first()->child(0);
        QVERIFY(jackIn);
        QCOMPARE(jackIn->text(1), QString("0"));
        QVERIFY(in->isColumnHidden(1));
        // ALSA, when it has devices, comes first.
        QCOMPARE(in->topLevelItem(in->topLevelItemCount() - 1)->text(0), QString("JACK"));

        dialog.inpDevicePressed(jackIn);
        QTreeWidget* info = dialog.ui.audioDeviceNfoList;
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
    whenModal("AppOptions", [&](QWidget*) {
        body();
        // A failed check above leaves the dialog open: close it so the test ends.
        if (dialog.isVisible())
            dialog.reject();
    });
    QVERIFY(dialog.execOptions(false));
    QVERIFY(ran);
    QCOMPARE(settings.APINumber, 3);
    QCOMPARE(settings.apiName, QString("UNIX_JACK"));
    QCOMPARE(settings.PlayBackDeviceId, 0);
    QCOMPARE(settings.RecordDeviceId, 0);
    QCOMPARE(settings.RecordDeviceChannels, 2);
    QVERIFY(settings.PlayBackDeviceChannels >= 1 && settings.PlayBackDeviceChannels <= 2);
    QCOMPARE(settings.SampleRate, 44100);
    QVERIFY(!settings.firstExecution);
    QVERIFY(!settings.devicesInvalid);
    QCOMPARE(engine.apiNumber(), 3u);
    // The engine now runs on the stored device.
    QVERIFY(engine.probeDevices(0, 2, 0, static_cast<unsigned>(settings.PlayBackDeviceChannels), 44100, 256, 3, 3));
}

QTEST_MAIN(TestAppOptionsJack)
#include "test_app_options_jack.moc"
