// The options dialog with devices given by the test: lists, information, rates, buffers, confirmation.
#include "AudioApi.h"
#include "AppOptions.h"
#include "AppSettings.h"
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "FakeCatalog.h"
#include "ModalAnswer.h"
#include "TestWave.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Gathers the column-0 text of an item's direct children, in order; the information list puts each
// value under a caption item, so this reads what one caption holds, and an item with no children
// gives an empty list.
QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Item texts in the box's order, so a comparison checks both which entries are offered and their
// order.
QStringList boxTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Searches every level, the API header items and the devices under them, for an exact match in
// column 0, and returns the first match or nullptr; tests rely on nullptr to show that a device
// was never listed.
QTreeWidgetItem* entryNamed(QTreeWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

// Each slot gets a new window, settings, engine and dialog from init() and loses them in
// cleanup(). ds_ and asio_ hold the devices that the catalogs for API ids 6 and 5 report, and
// tests fill them before running the dialog.
class TestAppOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formLayout();
    void bufferBoxes();
    void sampleRatesOfTwoDirectSoundDevices();
    void asioInputOffersOnlyTheHighRates();
    void headerPressClearsInformation();
    void unprobedDeviceKeepsChoice();
    void libraryErrorWhileListing();
    void libraryErrorWhilePressing();
    void informationList();
    void differentApisWithoutDuplex();
    void failingTrialBringsItsMessage();
    void fileSourceUnderAsio();
    void firstExecution();
    void firstOpeningFillsRatesOnPress();
    void firstChoiceCannotBeDismissed_data();
    void firstChoiceCannotBeDismissed();
    void arrowKeysChooseLikeAPress();
    void deviceListsShowTheirFocus();
    void refusedWhileEngineRuns();

private:
    // Opens the dialog, runs body inside it and closes it with Cancelar unless body closed it.
    bool runDialog(bool fileSource, const std::function<void()>& body);
    void useApis(const QVector<AppOptions::ListedApi>& apis);

    QTemporaryDir configDir_;
    QWidget* window_ = nullptr;
    AppSettings* settings_ = nullptr;
    AudioOperations* engine_ = nullptr;
    AppOptions* dialog_ = nullptr;
    FakeApi ds_, asio_;
};

void TestAppOptions::initTestCase()
{
    // With test mode on, QStandardPaths and INI settings at user scope lead into configDir_, which
    // QTemporaryDir removes when the test object goes, so the user's own configuration is neither
    // read nor changed.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir_.path());
}

void TestAppOptions::init()
{
    window_ = new QWidget;
    // The settings are loaded and then marked as a later run with valid devices, so the dialog
    // opens as it does after the first start; the first-run tests set both flags back.
    settings_ = new AppSettings;
    settings_->load();
    settings_->firstExecution = false;
    settings_->devicesInvalid = false;
    engine_ = new AudioOperations;
    dialog_ = new AppOptions(window_, engine_, settings_);
    // Reset on every slot so that devices or failures set by one test do not carry into the next.
    ds_ = FakeApi();
    asio_ = FakeApi();
    // Ids 6 and 5 are the ones the factory in useApis maps to ds_ and asio_; the names are the
    // header texts the lists show above each API's devices.
    useApis({{6, "Direct Sound"}, {5, "ASIO"}});
}

void TestAppOptions::cleanup()
{
    // The dialog was built with the other three, so it is deleted before them.
    delete dialog_;
    delete engine_;
    delete settings_;
    delete window_;
}

void TestAppOptions::useApis(const QVector<AppOptions::ListedApi>& apis)
{
    // A new FakeCatalog over ds_ or asio_ is made each time the dialog asks, so edits to those
    // members during a dialog show at the next lookup; any other id throws DeviceError, which the
    // dialog then meets as a library error.
    dialog_->setDeviceBackend(apis, [this](unsigned api) -> std::unique_ptr<DeviceCatalog> {
        if (api == 6)
            return std::make_unique<FakeCatalog>(&ds_);
        if (api == 5)
            return std::make_unique<FakeCatalog>(&asio_);
        throw DeviceError("no such API");
    });
}

bool TestAppOptions::runDialog(bool fileSource, const std::function<void()>& body)
{
    bool ran = false;
    // whenModal runs this once the modal widget named AppOptions is up, so body's checks happen
    // inside the dialog's own event loop.
    whenModal("AppOptions", [&](QWidget*) {
        ran = true;
        body();
        // On a first run Cancelar is disabled, and a click on a disabled button does nothing, so
        // reject() is the way out there; without it exec would never return.
        if (dialog_->isVisible())
            dialog_->ui.cancelBtn->isEnabled() ? dialog_->ui.cancelBtn->click() : dialog_->reject();
    });
    // Returns only once the dialog has closed, so the result reflects what body and the close
    // above did.
    const bool accepted = dialog_->execOptions(fileSource);
    if (!ran)
        qWarning("the options dialog never showed");
    return accepted;
}

void TestAppOptions::formLayout()
{
    AppOptionsForm& ui = dialog_->ui;
    // Size, minimum and maximum are equal, so the dialog cannot be resized.
    QCOMPARE(dialog_->size(), QSize(631, 442));
    QCOMPARE(dialog_->minimumSize(), QSize(631, 442));
    QCOMPARE(dialog_->maximumSize(), QSize(631, 442));
    QCOMPARE(dialog_->objectName(), QString("AppOptions"));
    QCOMPARE(ui.audioDeviceInpList->geometry(), QRect(10, 20, 311, 145));
    QCOMPARE(ui.audioDeviceOutList->geometry(), QRect(10, 206, 312, 145));
    QCOMPARE(ui.okBtn->geometry(), QRect(541, 408, 80, 25));
    QCOMPARE(ui.label->parentWidget(), static_cast<QWidget*>(dialog_));
    QCOMPARE(ui.inpSelectedDevice->text(), QString("Selecção:"));
    QCOMPARE(ui.outSelectedDevice->text(), QString("Selecção:"));
    QCOMPARE(ui.audioDeviceInpList->headerItem()->text(0), QString("Dispositivos de gravação"));
    QVERIFY(ui.audioDeviceInpList->isColumnHidden(1));
    QCOMPARE(ui.audioDeviceNfoList->headerItem()->text(0), QString("Informação do dispositivo"));
    QCOMPARE(boxTexts(ui.bufferSizeBox), QStringList({"128", "256", "512", "1024"}));
    QCOMPARE(ui.titleLabel->font().pixelSize(), 18);
    // What screen readers hear: the dialog by what it is, each field by what it chooses, the labels as
    // the names of their boxes, Confirm as the default button.
    QCOMPARE(dialog_->windowTitle(), QString::fromUtf8("Trevalin - Opções"));
    QCOMPARE(ui.audioDeviceInpEdit->accessibleName(), QString::fromUtf8("Dispositivo de gravação escolhido"));
    QCOMPARE(ui.audioDeviceOutEdit->accessibleName(), QString::fromUtf8("Dispositivo de reprodução escolhido"));
    QCOMPARE(ui.audioDeviceInpList->accessibleName(), QString::fromUtf8("Dispositivos de gravação"));
    QCOMPARE(ui.bufferSizeLabel->buddy(), static_cast<QWidget*>(ui.bufferSizeBox));
    QCOMPARE(ui.nmrBuffersLabel->buddy(), static_cast<QWidget*>(ui.nmrBuffersBox));
    QCOMPARE(ui.sampleRateLabel->buddy(), static_cast<QWidget*>(ui.sampleRateBox));
    QCOMPARE(ui.inpSelectedDevice->buddy(), static_cast<QWidget*>(ui.audioDeviceInpEdit));
    QVERIFY(ui.okBtn->isDefault());

    // Hiding the advanced section leaves its caption and the latency note in view.
    runDialog(false, [&] {
        // 0 hides the advanced group, while both 1 and 7 show it.
        dialog_->show_expand_collapse(0);
        QVERIFY(!ui.advancedGroupBox->isVisible());
        QVERIFY(ui.label->isVisible());
        QVERIFY(ui.advancedLabel->isVisible());
        dialog_->show_expand_collapse(1);
        QVERIFY(ui.advancedGroupBox->isVisible());
        dialog_->show_expand_collapse(7);
        QVERIFY(ui.advancedGroupBox->isVisible());
    });
    // The last shown state reaches settings_ even though the dialog was closed with Cancelar.
    QVERIFY(settings_->advnVis);
}

void TestAppOptions::bufferBoxes()
{
    // With a 1024-sample buffer the count box offers 2 to 4; with 512 it offers 2 to 8.
    settings_->BufferSize = 1024;
    settings_->NmrBuffers = 4;
    runDialog(false, [&] {
        QCOMPARE(boxTexts(dialog_->ui.nmrBuffersBox), QStringList({"2", "3", "4"}));
        QCOMPARE(dialog_->ui.nmrBuffersBox->currentText(), QString("4"));
        // Nothing has changed yet, so Confirm stays greyed out and says why to screen readers.
        QVERIFY(!dialog_->ui.okBtn->isEnabled());
        QCOMPARE(dialog_->ui.okBtn->accessibleDescription(), QString("Nada foi alterado"));
        dialog_->ui.bufferSizeBox->setCurrentIndex(dialog_->ui.bufferSizeBox->findText("512"));
        QCOMPARE(boxTexts(dialog_->ui.nmrBuffersBox), QStringList({"2", "3", "4", "5", "6", "7", "8"}));
        QCOMPARE(dialog_->ui.nmrBuffersBox->currentText(), QString("4"));
        // A new buffer size counts as a change, so Confirm comes on.
        QVERIFY(dialog_->ui.okBtn->isEnabled());
        // A count that does not fit the larger size falls back to the largest that does.
        dialog_->ui.nmrBuffersBox->setCurrentIndex(dialog_->ui.nmrBuffersBox->findText("8"));
        dialog_->ui.bufferSizeBox->setCurrentIndex(dialog_->ui.bufferSizeBox->findText("1024"));
        QCOMPARE(dialog_->ui.nmrBuffersBox->currentText(), QString("4"));
    });
}

void TestAppOptions::sampleRatesOfTwoDirectSoundDevices()
{
    // Both devices sit under API 6; their lowest rates are 8000 and 11025 and their highest are
    // both 44100.
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {8000, 44100}), fakeDevice("Microphone", 2, 0, 0, {11025, 44100})};
    settings_->APINumber = 6;
    settings_->RecordDeviceId = 0;
    settings_->PlayBackDeviceId = 1;
    settings_->SampleRate = 16000;
    // The box starts at 11025, the higher of the two lowest rates, and ends at 44100, with the
    // table's rates in between whether or not a device lists them: neither lists 12000.
    const QStringList expected = {"11025 Hz", "12000 Hz", "16000 Hz", "22050 Hz", "24000 Hz", "32000 Hz", "44100 Hz"};
    runDialog(false, [&] {
        QCOMPARE(boxTexts(dialog_->ui.sampleRateBox), expected);
        QCOMPARE(dialog_->ui.sampleRateBox->currentText(), QString("16000 Hz"));
    });
    // 8000 is below what the pair offers, so the box falls back to its first entry, 11025.
    settings_->SampleRate = 8000;
    runDialog(false, [&] {
        QCOMPARE(dialog_->ui.sampleRateBox->currentIndex(), 0);
        QCOMPARE(dialog_->ui.sampleRateBox->currentData().toInt(), 11025);
    });
}

void TestAppOptions::asioInputOffersOnlyTheHighRates()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {8000, 48000}), fakeDevice("Microphone", 2, 0, 0, {8000, 48000})};
    asio_.devices = {fakeDevice("Interface", 2, 0, 0, {8000, 11025, 22050, 44100, 48000})};
    settings_->APINumber = 6;
    settings_->RecordDeviceId = 0;
    settings_->PlayBackDeviceId = 1;
    runDialog(false, [&] {
        QCOMPARE(dialog_->ui.sampleRateBox->count(), 9);
        QTreeWidgetItem* asioInput = entryNamed(dialog_->ui.audioDeviceInpList, "Interface");
        QVERIFY(asioInput);
        QCOMPARE(asioInput->parent()->text(0), QString("ASIO"));
        // The ASIO input lists 8000 to 48000, yet after the press only 44100 and 48000 stay.
        dialog_->inpDevicePressed(asioInput);
        // ASIO takes only the table's rates from 44100 Hz up.
        QCOMPARE(boxTexts(dialog_->ui.sampleRateBox), QStringList({"44100 Hz", "48000 Hz"}));
    });
}

void TestAppOptions::headerPressClearsInformation()
{
    // Pressing the API's header instead of a device empties the information list and greys out
    // Confirm again.
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Microphone", 2, 0, 0, {44100})};
    runDialog(false, [&] {
        QTreeWidget* in = dialog_->ui.audioDeviceInpList;
        dialog_->inpDevicePressed(entryNamed(in, "Microphone"));
        QVERIFY(dialog_->ui.audioDeviceNfoList->topLevelItemCount() > 0);
        QVERIFY(dialog_->ui.okBtn->isEnabled());
        // Top-level item 0 of the input list is the Direct Sound header, not a device.
        dialog_->inpDevicePressed(in->topLevelItem(0));
        QCOMPARE(in->topLevelItem(0)->text(0), QString("Direct Sound"));
        QCOMPARE(dialog_->ui.audioDeviceNfoList->topLevelItemCount(), 0);
        QVERIFY(!dialog_->ui.okBtn->isEnabled());
    });
}

void TestAppOptions::unprobedDeviceKeepsChoice()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Microphone", 2, 0, 0, {44100})};
    runDialog(false, [&] {
        QTreeWidget* in = dialog_->ui.audioDeviceInpList;
        QTreeWidgetItem* mic = entryNamed(in, "Microphone");
        dialog_->inpDevicePressed(mic);
        QCOMPARE(dialog_->ui.audioDeviceInpEdit->text(), QString("Microphone"));
        // The catalog is rebuilt over ds_ on the next press, so this device now reports itself
        // unprobed and renamed.
        ds_.devices[1].probed = false;
        ds_.devices[1].name = "Microphone (gone)";
        dialog_->inpDevicePressed(mic);
        QTreeWidget* info = dialog_->ui.audioDeviceNfoList;
        QCOMPARE(info->topLevelItemCount(), 2);
        QCOMPARE(info->topLevelItem(0)->text(0), QString("Nome do dispositivo de áudio:"));
        QCOMPARE(childTexts(info->topLevelItem(0)), QStringList({"Microphone (gone)"}));
        // Only the name is shown, followed by the note that there is no information; the edit
        // keeps the earlier choice and Confirm is greyed out.
        QCOMPARE(info->topLevelItem(1)->text(0), QString("Não existe informação acerca do dispositivo seleccionado..."));
        QCOMPARE(dialog_->ui.audioDeviceInpEdit->text(), QString("Microphone"));
        QVERIFY(!dialog_->ui.okBtn->isEnabled());
    });
}

void TestAppOptions::libraryErrorWhileListing()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Broken", 2, 2, 0, {44100}),
                   fakeDevice("Microphone", 2, 0, 0, {44100})};
    // The device at index 1, Broken, fails; the message shows the catalog reporting it as device
    // vanished.
    ds_.failing = {1};
    SeenMessage seen;
    // The box comes up while the dialog is being filled, before it is shown.
    answerMessageBox(&seen);
    runDialog(false, [&] {
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.title, QString("Trevalin - Opções"));
        QCOMPARE(seen.text, QString("Não foi possível obter informação do dispositivo: device vanished"));
        // Listing stops at the failing device.
        QVERIFY(entryNamed(dialog_->ui.audioDeviceOutList, "Speakers"));
        // Speakers, listed before Broken, is there; Microphone, listed after it, is not.
        QVERIFY(!entryNamed(dialog_->ui.audioDeviceInpList, "Microphone"));
    });
}

void TestAppOptions::libraryErrorWhilePressing()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Microphone", 2, 0, 0, {44100})};
    runDialog(false, [&] {
        // Set only after the dialog is filled, so listing succeeds and just the press meets the
        // failure, with a message worded for a press.
        ds_.failing = {1};
        SeenMessage seen;
        answerMessageBox(&seen);
        dialog_->inpDevicePressed(entryNamed(dialog_->ui.audioDeviceInpList, "Microphone"));
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.text, QString("Ocorreu durante a aquisição de informação do dispositivo: device vanished"));
        QCOMPARE(dialog_->ui.audioDeviceNfoList->topLevelItemCount(), 0);
        QVERIFY(!dialog_->ui.okBtn->isEnabled());
    });
}

void TestAppOptions::informationList()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {8000, 22050, 44100}), fakeDevice("Mic", 2, 0, 0, {44100})};
    ds_.devices[1].nativeFormats = 0;
    runDialog(false, [&] {
        QTreeWidget* info = dialog_->ui.audioDeviceNfoList;
        dialog_->outDevicePressed(entryNamed(dialog_->ui.audioDeviceOutList, "Speakers"));
        // Four bold captions, each holding its values as children: name, channel counts, data
        // types and native rates.
        QCOMPARE(info->topLevelItemCount(), 4);
        QCOMPARE(info->topLevelItem(0)->text(0), QString("Nome do dispositivo de áudio:"));
        QVERIFY(info->topLevelItem(0)->font(0).bold());
        QCOMPARE(info->topLevelItem(1)->text(0), QString("Número de canais de entrada/saída:"));
        QCOMPARE(childTexts(info->topLevelItem(1)), QStringList({"Entrada: 0", "Saída: 2", "Duplex: 0"}));
        QCOMPARE(info->topLevelItem(2)->text(0), QString("Tipos de dados suportados:"));
        QCOMPARE(childTexts(info->topLevelItem(2)), QStringList({"16-bit signed, 32-bit float"}));
        QCOMPARE(info->topLevelItem(3)->text(0), QString("Frequências de amostragem (nativas):"));
        // The native rates are joined into one child as "8000Hz, 22050Hz, 44100Hz".
        QCOMPARE(childTexts(info->topLevelItem(3)), QStringList({"8000Hz, 22050Hz, 44100Hz"}));
        QCOMPARE(dialog_->ui.audioDeviceOutEdit->text(), QString("Speakers"));

        dialog_->inpDevicePressed(entryNamed(dialog_->ui.audioDeviceInpList, "Mic"));
        QCOMPARE(childTexts(info->topLevelItem(2)), QStringList({"Não existe suporte de tipos nativos..?!"}));
    });
}

void TestAppOptions::differentApisWithoutDuplex()
{
    // One device per API, each with a duplex count of 0.
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100})};
    asio_.devices = {fakeDevice("Interface", 2, 0, 0, {44100})};
    const int storedRate = settings_->SampleRate;
    SeenMessage seen;
    const bool accepted = runDialog(false, [&] {
        dialog_->outDevicePressed(entryNamed(dialog_->ui.audioDeviceOutList, "Speakers"));
        dialog_->inpDevicePressed(entryNamed(dialog_->ui.audioDeviceInpList, "Interface"));
        answerMessageBox(&seen);
        // Confirm refuses the pair with the message below and the dialog closes unaccepted,
        // leaving the stored device name and rate as they were.
        dialog_->ui.okBtn->click();
        QVERIFY(!dialog_->isVisible());
    });
    QVERIFY(!accepted);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, QString("Dispositivos que não suportem o modo \"full duplex\" têm de pertencer à mesma API "
                                "áudio\n(Ex. Direct Sound)"));
    QCOMPARE(settings_->RecordDeviceName, QString("Não definido"));
    QCOMPARE(settings_->SampleRate, storedRate);
}

void TestAppOptions::failingTrialBringsItsMessage()
{
    // DirectSound is not in this build of the audio library, so the engine cannot open the pair.
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Microphone", 2, 0, 0, {44100})};
    SeenMessage seen;
    const bool accepted = runDialog(false, [&] {
        dialog_->outDevicePressed(entryNamed(dialog_->ui.audioDeviceOutList, "Speakers"));
        dialog_->inpDevicePressed(entryNamed(dialog_->ui.audioDeviceInpList, "Microphone"));
        answerMessageBox(&seen);
        dialog_->ui.okBtn->click();
    });
    QVERIFY(!accepted);
    // The dialog is not accepted, and the stored playback device and advnVis stay as they were.
    QCOMPARE(seen.text, QString("Não foi possível carregar as novas configurações para o àudio"));
    QCOMPARE(settings_->PlayBackDeviceName, QString("Não definido"));
    QVERIFY(!settings_->advnVis);
}

void TestAppOptions::fileSourceUnderAsio()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("voice.wav");
    QVERIFY(TestWave::write(source.toStdString(), std::vector<float>(1000, 0.1f), 22050));
    // A 22050 Hz file is the current input, as effectiveSampleRate confirms; the dialog is then
    // opened with fileSource set.
    engine_->setApiNumber(AudioApi::WindowsDs);
    QVERIFY(engine_->setInputFile(source));
    QVERIFY(engine_->checkInputFile(false));
    QCOMPARE(engine_->effectiveSampleRate(), 22050);

    // The only ASIO device offers 44100 Hz alone.
    asio_.devices = {fakeDevice("Interface", 2, 2, 2, {44100})};
    SeenMessage seen;
    runDialog(true, [&] {
        dialog_->inpDevicePressed(entryNamed(dialog_->ui.audioDeviceInpList, "Interface"));
        dialog_->outDevicePressed(entryNamed(dialog_->ui.audioDeviceOutList, "Interface"));
        // Two boxes are answered after Confirm, and the dialog stays open for another device; the
        // last box's text is checked after the dialog closes.
        answerMessageBox(&seen, 2);
        dialog_->ui.okBtn->click();
        QVERIFY(dialog_->isVisible());
        QTRY_COMPARE(seen.count, 2);
    });
    QCOMPARE(seen.text, QString("O dispositivo de àudio seleccionado não suporta a reprodução do ficheiro actual.\n"
                                "Por favor seleccione um outro dispositivo."));
    QCOMPARE(settings_->PlayBackDeviceName, QString("Não definido"));
}

void TestAppOptions::firstExecution()
{
    settings_->firstExecution = true;
    settings_->devicesInvalid = true;
    // Unlike in firstOpeningFillsRatesOnPress, these devices carry the extra flags, and the dialog
    // opens with them already chosen.
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}, false, true), fakeDevice("Microphone", 2, 0, 0, {44100}, true)};
    runDialog(false, [&] {
        // Cancelar is greyed out on a first run; Confirm is on because a pair is already chosen.
        QVERIFY(!dialog_->ui.cancelBtn->isEnabled());
        QVERIFY(dialog_->ui.okBtn->isEnabled());
        QCOMPARE(dialog_->ui.audioDeviceInpEdit->text(), QString("Microphone"));
        QCOMPARE(dialog_->ui.audioDeviceOutEdit->text(), QString("Speakers"));
        QVERIFY(dialog_->ui.audioDeviceNfoList->topLevelItemCount() > 0);
        // What is shown as chosen is highlighted, and the rate box offers its rates at once.
        QCOMPARE(dialog_->ui.audioDeviceInpList->currentItem(), entryNamed(dialog_->ui.audioDeviceInpList, "Microphone"));
        QCOMPARE(dialog_->ui.audioDeviceOutList->currentItem(), entryNamed(dialog_->ui.audioDeviceOutList, "Speakers"));
        QCOMPARE(boxTexts(dialog_->ui.sampleRateBox), QStringList({"44100 Hz"}));
    });
}

void TestAppOptions::firstChoiceCannotBeDismissed_data()
{
    QTest::addColumn<bool>("devicesListed");
    // With devices listed, the first run cannot be dismissed by Escape, by close() or by a failing
    // Confirm.
    QTest::newRow("devices to choose from") << true;
    // Nothing could work: the dialog lets the user go, and the window's options button stays.
    QTest::newRow("no device at all") << false;
}

void TestAppOptions::firstChoiceCannotBeDismissed()
{
    QFETCH(bool, devicesListed);
    settings_->firstExecution = true;
    settings_->devicesInvalid = true;
    if (devicesListed)
        ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}, false, true),
                       fakeDevice("Microphone", 2, 0, 0, {44100}, true)};
    SeenMessage failure;
    bool stillOpen = false;
    runDialog(false, [&] {
        // Escape closes the dialog only when no device is listed.
        QTest::keyClick(dialog_, Qt::Key_Escape);
        QCOMPARE(dialog_->isVisible(), devicesListed);
        if (!devicesListed)
            return;
        // close() returns false because the close is refused.
        QVERIFY(!dialog_->close());
        QVERIFY(dialog_->isVisible());
        // The engine cannot open these made-up devices: the failure is told, and the dialog stays
        // for another choice.
        answerMessageBox(&failure);
        dialog_->ui.okBtn->click();
        stillOpen = dialog_->isVisible();
    });
    if (devicesListed) {
        QCOMPARE(failure.text, QString::fromUtf8("Não foi possível carregar as novas configurações para o àudio"));
        QVERIFY(stillOpen);
        // A failed first choice leaves the run marked as the first one.
        QVERIFY(settings_->firstExecution);
    }
}

void TestAppOptions::arrowKeysChooseLikeAPress()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Microphone", 2, 0, 0, {44100}),
                   fakeDevice("Headset", 2, 0, 0, {16000, 44100})};
    runDialog(false, [&] {
        QTreeWidget* list = dialog_->ui.audioDeviceInpList;
        // Key clicks reach the list only in the active window once it holds the focus; QTRY waits
        // for the focus to arrive.
        QApplication::setActiveWindow(dialog_);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // Making an item current works as a press: the edit takes the name.
        list->setCurrentItem(entryNamed(list, "Microphone"));
        QCOMPARE(dialog_->ui.audioDeviceInpEdit->text(), QString("Microphone"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem(), entryNamed(list, "Headset"));
        QCOMPARE(dialog_->ui.audioDeviceInpEdit->text(), QString("Headset"));
        QCOMPARE(dialog_->ui.audioDeviceNfoList->topLevelItem(0)->child(0)->text(0), QString("Headset"));
        QVERIFY(dialog_->ui.okBtn->isEnabled());
        // Up to the API's header: as a press on it, no device is shown and nothing can be confirmed.
        QTest::keyClick(list, Qt::Key_Up);
        // From Headset, one Up goes to Microphone and the next to the Direct Sound header, since
        // Speakers has no inputs and is not in this list.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentItem()->text(0), QString("Direct Sound"));
        QCOMPARE(dialog_->ui.audioDeviceNfoList->topLevelItemCount(), 0);
        QVERIFY(!dialog_->ui.okBtn->isEnabled());
        // Greyed out, Confirm says why, to the pointer and to screen readers.
        const QString why = QString::fromUtf8("\"Direct Sound\" é o título de uma lista: escolha um dos seus dispositivos");
        QCOMPARE(dialog_->ui.okBtn->toolTip(), why);
        QCOMPARE(dialog_->ui.okBtn->accessibleDescription(), why);
        // Back on a device, Confirm comes on again and its tooltip and description are cleared.
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(dialog_->ui.okBtn->isEnabled());
        QCOMPARE(dialog_->ui.okBtn->toolTip(), QString());
        QCOMPARE(dialog_->ui.okBtn->accessibleDescription(), QString());
    });
}

// The style draws no focus on a list: a ring in the highlight colour goes round the focused one, and
// goes when the focus leaves. The pictures are kept for a look by eye (TREVALIN_SHOTS=folder).
void TestAppOptions::deviceListsShowTheirFocus()
{
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100}), fakeDevice("Microphone", 2, 0, 0, {44100})};
    runDialog(false, [&] {
        QApplication::setActiveWindow(dialog_);
        QVERIFY(QTest::qWaitForWindowActive(dialog_));
        const QColor ring = dialog_->palette().color(QPalette::Highlight);
        // Two pixels left of each list, halfway down: inside the ring when the list has the focus.
        const auto ringed = [&](QTreeWidget* list) {
            const QImage shot = dialog_->grab().toImage();
            // Mapped from the list's coordinates into the dialog's, the point lies just outside
            // the list's left edge, where the ring is drawn.
            const QPoint p = list->mapTo(dialog_, QPoint(-1, list->height() / 2));
            return shot.pixelColor(p) == ring;
        };
        for (QTreeWidget* list : {dialog_->ui.audioDeviceInpList, dialog_->ui.audioDeviceOutList}) {
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
            QTRY_VERIFY2(ringed(list), qPrintable(list->objectName()));
            // Pictures are saved only when TREVALIN_SHOTS names a folder.
            const QString shots = qEnvironmentVariable("TREVALIN_SHOTS");
            if (!shots.isEmpty())
                dialog_->grab().save(QStringLiteral("%1/focus-%2.png").arg(shots, list->objectName()));
            // Focus moves to the language box, and the ring must go with it.
            dialog_->ui.languageBox->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!list->hasFocus());
            QTRY_VERIFY(!ringed(list));
        }
    });
}

void TestAppOptions::firstOpeningFillsRatesOnPress()
{
    // No device has an API before one is pressed: the box fills once both sides are pressed.
    settings_->firstExecution = true;
    settings_->devicesInvalid = true;
    ds_.devices = {fakeDevice("Speakers", 0, 2, 0, {44100, 48000}), fakeDevice("Microphone", 2, 0, 0, {32000, 44100})};
    runDialog(false, [&] {
        // Neither side has been pressed yet, and one pressed side is still not enough.
        QCOMPARE(dialog_->ui.sampleRateBox->count(), 0);
        dialog_->outDevicePressed(entryNamed(dialog_->ui.audioDeviceOutList, "Speakers"));
        QCOMPARE(dialog_->ui.sampleRateBox->count(), 0);
        dialog_->inpDevicePressed(entryNamed(dialog_->ui.audioDeviceInpList, "Microphone"));
        // Speakers offers 44100 and 48000 and Microphone 32000 and 44100, so both the higher
        // lowest rate and the lower highest rate are 44100, and that is the only entry.
        QCOMPARE(boxTexts(dialog_->ui.sampleRateBox), QStringList({"44100 Hz"}));
        QCOMPARE(dialog_->ui.sampleRateBox->currentData().toInt(), 44100);
    });
}

void TestAppOptions::refusedWhileEngineRuns()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("long.wav");
    // Sixty seconds of input, so the run is still going when the dialog is asked for.
    QVERIFY(TestWave::write(source.toStdString(), std::vector<float>(44100 * 60, 0.1f), 44100));
    engine_->setApiNumber(AudioApi::WindowsDs);
    QVERIFY(engine_->setInputFile(source));
    QVERIFY(engine_->checkInputFile(false));
    QVERIFY(engine_->setOutputFile(dir.filePath("out.wav")));
    EffectProcessor processor;
    processor.setKind(2);
    engine_->setEffectProcessor(&processor);
    engine_->setRequestedBlockSize(256);
    QVERIFY(engine_->start());
    // Even paused, with runState 1, the engine counts as processing.
    engine_->pause();
    QCOMPARE(engine_->runState(), 1);

    SeenMessage seen;
    answerMessageBox(&seen);
    // Called directly: the dialog never shows, and runDialog would warn about that.
    QVERIFY(!dialog_->execOptions(false));
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QString("Trevalin"));
    QCOMPARE(seen.text, QString("Não é possível modificar opções durante o processamento de um efeito"));
    // Stops the run, waits for runState 0 and then for the engine, so it has ended before dir goes
    // out of scope and cleanup deletes engine_.
    engine_->stop();
    QTRY_COMPARE(engine_->runState(), 0);
    engine_->wait();
}

QTEST_MAIN(TestAppOptions)
#include "test_app_options.moc"
