/*
 * Lets the user choose the input and output sound devices, the sample rate, the buffer size and
 * count, the language and whether the advanced panel shows. execOptions refuses while the engine
 * runs; otherwise refreshOptions copies the stored settings into working fields, listDevices opens
 * one catalog per listed API through the factory and fills both trees, and fillSampleRates offers
 * the rates both devices share. Pressing or arrowing onto a device goes through selectDevice,
 * which updates that side and the rates, while setConfirmable gates OK. confirmOptions settles on
 * one API, probes the result through the engine and writes settings only on success; the catalogs
 * are dropped after each showing.
 */
#include "AppOptions.h"

#include "AppSettings.h"
#include "AudioApi.h"
#include "AudioOperations.h"
#include "DeviceDirectory.h"
#include "ImageExpand.h"

#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// What the settings file and the engine use per side.
constexpr unsigned kMaxChannels = AppSettings::kMaxChannels;

// DirectSound and ALSA report a range by its ends: every table rate between them is offered.
bool widensRates(int api)
{
    return api == AppSettings::ApiWindowsDs || api == AppSettings::ApiLinuxAlsa;
}

// Replaces a reported list with every AudioApi::kRates entry between its front and back, both ends
// included, taken as the lower and upper end as given; for example {8000, 48000} keeps each table
// rate r with 8000 <= r <= 48000. Callers pass only lists of two or more.
std::vector<unsigned int> widened(const std::vector<unsigned int>& rates)
{
    std::vector<unsigned int> out;
    for (int r : AudioApi::kRates)
        if (r >= static_cast<int>(rates.front()) && r <= static_cast<int>(rates.back()))
            out.push_back(static_cast<unsigned int>(r));
    return out;
}

// Joins the names of the flags set in formats, in table order; each name carries a trailing ", "
// that chop(2) removes from the last. SINT16|FLOAT32 gives "16-bit signed, 32-bit float"; no set
// flag leaves the string empty, which showDeviceInfo turns into its no-native-types line.
QString formatNames(unsigned long formats)
{
    static const struct {
        RtAudioFormat flag;
        const char* name;
    } kFormats[] = {{RTAUDIO_SINT8, "8-bit signed, "},   {RTAUDIO_SINT16, "16-bit signed, "},
                    {RTAUDIO_SINT24, "24-bit signed, "}, {RTAUDIO_SINT32, "32-bit signed, "},
                    {RTAUDIO_FLOAT32, "32-bit float, "}, {RTAUDIO_FLOAT64, "64-bit float, "}};
    QString names;
    for (const auto& f : kFormats)
        if (formats & f.flag)
            names += QString::fromLatin1(f.name);
    names.chop(2);
    return names;
}

// Adds a top-level line to the info tree, already expanded so that its children show without a
// click.
QTreeWidgetItem* infoEntry(QTreeWidget* list, const QString& text)
{
    auto* item = new QTreeWidgetItem(list, QStringList(text));
    item->setExpanded(true);
    return item;
}

// Adds a child line and expands its parent.
void infoChild(QTreeWidgetItem* parent, const QString& text)
{
    new QTreeWidgetItem(parent, QStringList(text));
    parent->setExpanded(true);
}

}  // namespace

AppOptions::AppOptions(QWidget* mainWindow, AudioOperations* engine, AppSettings* settings)
    : QDialog(mainWindow)
    , mainWindow(mainWindow)
    , engine(engine)
    , settings(settings)
    // In the order of DeviceCatalog::desktopApi(): an API is listed only where it answers, and the
    // first one's default devices are a first start's proposal. PipeWire, where its server runs, is
    // the desktop's own sound system; else a running JACK server holds the cards ALSA would offer.
    , listedApis_({{AppSettings::ApiPipeWire, QStringLiteral("PipeWire")},
                   {AppSettings::ApiUnixJack, QStringLiteral("JACK")},
                   {AppSettings::ApiLinuxAlsa, QStringLiteral("ALSA")}})
    , catalogFactory_(&DeviceCatalog::forApi)
{
    // catalogs_ keeps one slot per listed API in the same order, so an index from listedIndex
    // addresses both; slots start empty and listDevices opens them.
    ui.setupUi(this);
    catalogs_.resize(listedApis_.size());

    // The toggle is laid over the advanced widget at its size; its shownew signal drives
    // show_expand_collapse.
    expandToggle = new ImageExpand(ui.advancedWidget);
    expandToggle->setImages(QStringLiteral(":/image/options/warningexpand.png"),
                            QStringLiteral(":/image/options/warningcollapse.png"));
    expandToggle->fitImages(ui.advancedWidget->width(), ui.advancedWidget->height());
    expandToggle->resize(ui.advancedWidget->size());
    expandToggle->setAccessibleName(ui.advancedLabel->text());
    setWindowTitle(optionsTitle());

    // The style draws no focus on a list: a ring in the highlight colour around it shows where the
    // arrows choose.
    auto* ring = new QFocusFrame(this);
    QPalette ringColour = ring->palette();
    ringColour.setColor(QPalette::WindowText, ringColour.color(QPalette::Highlight));
    ring->setPalette(ringColour);
    // The ring follows focus across the whole application and is detached on any other widget, so
    // it only ever frames one of the two device lists.
    connect(qApp, &QApplication::focusChanged, ring, [this, ring](QWidget*, QWidget* now) {
        ring->setWidget(now == ui.audioDeviceInpList || now == ui.audioDeviceOutList ? now : nullptr);
    });

    connect(ui.okBtn, &QPushButton::clicked, this, &AppOptions::confirmOptions);
    connect(ui.cancelBtn, &QPushButton::clicked, this, &AppOptions::cancelOptions);
    // A press calls its slot directly, while keyboard moves change the current item and reach the
    // same slots through deviceListMoved, which skips moves made with a mouse button down, so a
    // click is not handled twice.
    connect(ui.audioDeviceInpList, &QTreeWidget::itemPressed, this, &AppOptions::inpDevicePressed);
    connect(ui.audioDeviceOutList, &QTreeWidget::itemPressed, this, &AppOptions::outDevicePressed);
    connect(ui.audioDeviceInpList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { deviceListMoved(ui.audioDeviceInpList, current, Input); });
    connect(ui.audioDeviceOutList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { deviceListMoved(ui.audioDeviceOutList, current, Output); });
    connect(ui.bufferSizeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AppOptions::bufferSizeChange);
    connect(ui.nmrBuffersBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AppOptions::nmrBuffersChange);
    connect(ui.sampleRateBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AppOptions::sampleRateChanged);
    connect(expandToggle, &ImageExpand::shownew, this, &AppOptions::show_expand_collapse);

    // Column 1 holds each device's index as hidden text; selectDevice reads it back with toUInt to
    // ask the catalog about the device.
    ui.audioDeviceInpList->setColumnCount(2);
    ui.audioDeviceInpList->setHeaderLabels({tr("Dispositivos de gravação"), tr("Número")});
    ui.audioDeviceInpList->hideColumn(1);
    ui.audioDeviceOutList->setColumnCount(2);
    ui.audioDeviceOutList->setHeaderLabels({tr("Dispositivos de reprodução"), tr("Número")});
    ui.audioDeviceOutList->hideColumn(1);
    ui.audioDeviceNfoList->setColumnCount(1);
    ui.audioDeviceNfoList->setHeaderLabels({tr("Informação do dispositivo")});
}

AppOptions::~AppOptions() = default;

// Discards every open catalog, so the next listDevices opens them anew through the new factory
// with one slot per new listed API.
void AppOptions::setDeviceBackend(const QVector<ListedApi>& apis, CatalogFactory factory)
{
    listedApis_ = apis;
    catalogFactory_ = std::move(factory);
    catalogs_.clear();
    catalogs_.resize(listedApis_.size());
}

QString AppOptions::optionsTitle() const
{
    return tr("Trevalin") + QStringLiteral(" - ") + tr("Opções");
}

int AppOptions::listedIndex(unsigned api) const
{
    // Returns -1 when the API number is not listed.
    for (int i = 0; i < listedApis_.size(); ++i)
        if (listedApis_[i].number == api)
            return i;
    return -1;
}

int AppOptions::listedIndex(const QString& label) const
{
    // Header lines carry their API's label as text, so a line's text matching a label is how it is
    // recognised as a header; -1 otherwise.
    for (int i = 0; i < listedApis_.size(); ++i)
        if (listedApis_[i].label == label)
            return i;
    return -1;
}

DeviceCatalog* AppOptions::catalogFor(unsigned api) const
{
    const int i = listedIndex(api);
    // Null both for an unlisted API and for one whose catalog is not open (its factory threw, or
    // execOptions reset it).
    return i < 0 ? nullptr : catalogs_[i].get();
}

// Returns true only when the dialog was accepted; while the engine runs, nothing is shown and
// false comes back.
bool AppOptions::execOptions(bool fileSource)
{
    this->fileSource = fileSource;
    if (engine->runState() != AudioOperations::Stopped) {
        QMessageBox::information(mainWindow, tr("Trevalin"),
                                 tr("Não é possível modificar opções durante o processamento de um efeito"));
        return false;
    }
    engine->cleanup();
    // refreshOptions must come first: addDeviceItem compares the listing with the stored names,
    // ids and chosen flags set there, and fillSampleRates needs the sides' APIs that listing sets.
    refreshOptions();
    listDevices();
    fillSampleRates();
    // inputItem is set only by a default proposal or a stored match; selecting it fills the info
    // tree and recomputes the rates.
    if (inputItem)
        selectDevice(inputItem, Input);
    ui.sampleRateBox->setEnabled(true);
    // The devices are the first thing to choose; the focus waits there for the dialog to show.
    ui.audioDeviceInpList->setFocus();
    const int result = exec();
    // currentAudio points into a catalog, so it is cleared before the catalogs are released; every
    // showing then lists the devices afresh.
    currentAudio = nullptr;
    for (auto& catalog : catalogs_)
        catalog.reset();
    return result == QDialog::Accepted;
}

int AppOptions::chosenLanguage() const
{
    return ui.languageBox->currentData().toInt();
}

bool AppOptions::mustChoose() const
{
    // True only when the settings hold no usable devices and at least one device is listed; with
    // nothing to choose from, the dialog can still be left.
    const bool nothingStored = settings->firstExecution || settings->devicesInvalid;
    return nothingStored &&
           (ui.audioDeviceInpList->topLevelItemCount() > 0 || ui.audioDeviceOutList->topLevelItemCount() > 0);
}

void AppOptions::keyPressEvent(QKeyEvent* event)
{
    // Accepting Escape without passing it on keeps QDialog from rejecting the dialog.
    if (event->key() == Qt::Key_Escape && mustChoose()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppOptions::closeEvent(QCloseEvent* event)
{
    // Only a shown dialog refuses to close; close events while hidden pass through.
    if (isVisible() && mustChoose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void AppOptions::deviceListMoved(QTreeWidget* list, QTreeWidgetItem* current, Side side)
{
    // A mouse press reaches the press slots itself.
    if (listing_ || !current || !list->hasFocus() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    side == Input ? inpDevicePressed(current) : outDevicePressed(current);
}

void AppOptions::refreshOptions()
{
    ui.retranslateUi(this);
    setWindowTitle(optionsTitle());
    setAccessibleDescription(ui.titleLabel->text());
    // The input side takes the settings' PlayBack fields and the output side the Record fields;
    // confirmOptions writes them back the same way.
    inputDeviceName = settings->PlayBackDeviceName;
    inputDeviceId = settings->PlayBackDeviceId;
    inputChannels = settings->PlayBackDeviceChannels;
    outputDeviceName = settings->RecordDeviceName;
    outputDeviceId = settings->RecordDeviceId;
    outputChannels = settings->RecordDeviceChannels;
    sampleRate = settings->SampleRate;
    bufferSize = settings->BufferSize;
    nmrBuffers = settings->NmrBuffers;
    apiNumber = settings->APINumber;

    inputDuplex = outputDuplex = false;
    // With valid stored devices both sides count as chosen, so addDeviceItem proposes no system
    // default over them; matched starts false so that the first stored device in the new listing
    // is taken.
    inputChosen = outputChosen = !settings->devicesInvalid;
    inputMatched = outputMatched = false;
    inputItem = nullptr;

    ui.audioDeviceInpEdit->setText(inputDeviceName);
    ui.audioDeviceOutEdit->setText(outputDeviceName);

    // The retranslated box lists every count: narrow it to the stored buffer size before selecting.
    fillBufferCounts(nmrBuffers);
    // findText gives -1 for a value not listed, which leaves the box without a current item; a
    // changed buffer size index runs bufferSizeChange, which refills the counts.
    ui.nmrBuffersBox->setCurrentIndex(ui.nmrBuffersBox->findText(QString::number(nmrBuffers)));
    ui.bufferSizeBox->setCurrentIndex(ui.bufferSizeBox->findText(QString::number(bufferSize)));

    const int language = ui.languageBox->findData(settings->language);
    if (language >= 0)
        ui.languageBox->setCurrentIndex(language);

    advancedVisible = settings->advnVis;
    expandToggle->setCollapsed(!advancedVisible);
    ui.advancedGroupBox->setVisible(advancedVisible);

    const bool mustChoose = settings->firstExecution || settings->devicesInvalid;
    // Comes after the boxes were set, whose slots may have enabled OK: OK starts enabled only when
    // a choice is required, otherwise it waits for a change and its tooltip says nothing changed.
    setConfirmable(mustChoose, tr("Nada foi alterado"));
    ui.cancelBtn->setEnabled(!mustChoose);
}

void AppOptions::listDevices()
{
    // The rollback restores listing_ on every way out of this method.
    const QScopedValueRollback<bool> listing(listing_, true);
    ui.audioDeviceInpList->clear();
    ui.audioDeviceOutList->clear();
    ui.audioDeviceNfoList->clear();
    for (int i = 0; i < listedApis_.size(); ++i) {
        // A catalog is opened only in an empty slot, so repeated listings within one showing reuse
        // it; one that throws stays null, gets no header, and catalogFor later returns null for
        // its API.
        if (!catalogs_[i]) {
            try {
                catalogs_[i] = catalogFactory_(listedApis_[i].number);
            } catch (const RtAudioError&) {
                // An API without a server (no PipeWire session, no JACK server) lists nothing.
                continue;
            }
        }
        listApiDevices(catalogs_[i].get(), listedApis_[i].number, listedApis_[i].label);
    }
}

void AppOptions::listApiDevices(DeviceCatalog* audio, unsigned api, const QString& label)
{
    const DeviceDirectory directory(*audio);
    // An API with neither devices nor an error adds no titled list at all.
    if (directory.devices().empty() && directory.error().isEmpty())
        return;
    QFont headerFont;
    headerFont.setPointSize(9);
    QTreeWidgetItem* headers[2];
    // headers and lists are indexed by Side, so Input and Output must be the indexes of the
    // recording and playback lists; both headers are made even when one side gets no device.
    QTreeWidget* lists[2] = {ui.audioDeviceInpList, ui.audioDeviceOutList};
    for (int k = 0; k < 2; ++k) {
        headers[k] = new QTreeWidgetItem(lists[k], QStringList(label));
        headers[k]->setFont(0, headerFont);
        // Headers are enabled but not selectable, so they cannot become the chosen line.
        headers[k]->setFlags(Qt::ItemIsEnabled);
    }
    // Each device once, however often the library lists it.
    for (const DeviceDirectory::Device& device : directory.devices()) {
        if (device.info.inputChannels >= 1)
            addDeviceItem(headers[Input], api, device, Input);
        if (device.info.outputChannels >= 1)
            addDeviceItem(headers[Output], api, device, Output);
    }
    if (!directory.error().isEmpty())
        QMessageBox::warning(this, optionsTitle(),
                             tr("Não foi possível obter informação do dispositivo: ") + directory.error());
    headers[Input]->setExpanded(true);
    headers[Output]->setExpanded(true);
}

void AppOptions::addDeviceItem(QTreeWidgetItem* header, unsigned api, const DeviceDirectory::Device& device,
                               Side side)
{
    const RtAudio::DeviceInfo& info = device.info;
    const unsigned index = device.index;
    // An unprobed device is left out of both lists.
    if (!info.probed)
        return;
    // Stored by its name; shown by its description where the API keeps one (PipeWire's nodes).
    const QString name = device.name();
    const QString shown = device.description.isEmpty() ? name : device.description;
    auto* entry = new QTreeWidgetItem(header, {shown, QString::number(index)});
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    // The system's default devices are shown as the choice: they are highlighted, and their API
    // counts as the side's, so that the rates they offer are listed at once.
    if (info.isDefaultInput && !inputChosen && side == Input) {
        entry->treeWidget()->setCurrentItem(entry);
        inputApi = static_cast<int>(api);
        inputDuplex = info.duplexChannels > 0;
        inputItem = entry;
        inputChosen = true;
        inputDeviceId = static_cast<int>(index);
        inputDeviceName = name;
        inputChannels = static_cast<int>(std::min(info.inputChannels, kMaxChannels));
        ui.audioDeviceInpEdit->setText(shown);
    }
    if (info.isDefaultOutput && !outputChosen && side == Output) {
        entry->treeWidget()->setCurrentItem(entry);
        outputApi = static_cast<int>(api);
        outputDuplex = info.duplexChannels > 0;
        outputChosen = true;
        outputDeviceId = static_cast<int>(index);
        outputDeviceName = name;
        outputChannels = static_cast<int>(std::min(info.outputChannels, kMaxChannels));
        ui.audioDeviceOutEdit->setText(shown);
    }

    const bool matchesApi = static_cast<int>(api) == apiNumber;
    // The stored device by its name where one is stored: the library's numbers move.
    const auto isStored = [&](const QString& storedName, int storedId) {
        // When the stored value counts as a name, names are compared; otherwise the library index
        // is compared with the stored id.
        return DeviceDirectory::isName(storedName) ? name == storedName : static_cast<int>(index) == storedId;
    };
    // Only within the stored API and only the first match per side; coming after the default
    // block, a stored match overrides a default proposed in the same pass. Its channel count comes
    // from channelsFor.
    if (side == Input && isStored(inputDeviceName, inputDeviceId) && !inputMatched && matchesApi) {
        inputDeviceId = static_cast<int>(index);
        inputDeviceName = name;
        inputChannels = static_cast<int>(DeviceDirectory::channelsFor(info, DeviceDirectory::Input));
        entry->treeWidget()->setCurrentItem(entry);
        inputApi = apiNumber;
        inputItem = entry;
        inputMatched = true;
        inputDuplex = info.duplexChannels > 0;
        ui.audioDeviceInpEdit->setText(shown);
    } else if (side == Output && isStored(outputDeviceName, outputDeviceId) && !outputMatched && matchesApi) {
        outputDeviceId = static_cast<int>(index);
        outputDeviceName = name;
        outputChannels = static_cast<int>(DeviceDirectory::channelsFor(info, DeviceDirectory::Output));
        entry->treeWidget()->setCurrentItem(entry);
        outputApi = apiNumber;
        outputMatched = true;
        outputDuplex = info.duplexChannels > 0;
        ui.audioDeviceOutEdit->setText(shown);
    }
}

void AppOptions::inpDevicePressed(QTreeWidgetItem* item)
{
    // The press's result gates OK, and refusalOf gives the greyed button its reason.
    setConfirmable(selectDevice(item, Input), refusalOf(item));
}

void AppOptions::outDevicePressed(QTreeWidgetItem* item)
{
    setConfirmable(selectDevice(item, Output), refusalOf(item));
}

QString AppOptions::refusalOf(const QTreeWidgetItem* item) const
{
    // A line without a parent, or one labelled like an API, is a header; any other refusal gets
    // the no-information text, while the other refusals of selectDevice have already shown their
    // own message box.
    if (item && (!item->parent() || listedIndex(item->text(0)) >= 0))
        return tr("\"%1\" é o título de uma lista: escolha um dos seus dispositivos").arg(item->text(0));
    return tr("Não existe informação acerca do dispositivo seleccionado: escolha outro");
}

void AppOptions::setConfirmable(bool confirmable, const QString& reason)
{
    ui.okBtn->setEnabled(confirmable);
    // A button greyed out says why, to the pointer and to screen readers alike.
    const QString why = confirmable ? QString() : reason;
    ui.okBtn->setToolTip(why);
    ui.okBtn->setAccessibleDescription(why);
}

bool AppOptions::selectDevice(QTreeWidgetItem* entry, Side side)
{
    // Cleared first, so a refused line leaves the info tree empty.
    ui.audioDeviceNfoList->clear();
    if (!entry || listedIndex(entry->text(0)) >= 0 || !entry->parent())
        return false;

    const QString headerText = entry->parent()->text(0);
    const int listed = listedIndex(headerText);
    if (listed < 0) {
        QMessageBox::warning(this, optionsTitle(),
                             tr("A interface de àudio ") + headerText + tr(" não é suportada."));
        return false;
    }
    currentAudio = catalogs_[listed].get();
    (side == Input ? inputApi : outputApi) = static_cast<int>(listedApis_[listed].number);

    RtAudio::DeviceInfo info;
    const unsigned index = entry->text(1).toUInt();
    try {
        // A catalog that never opened goes the same way as a library error: a warning and false.
        if (!currentAudio)
            throw RtAudioError("audio API not open", RtAudioError::INVALID_USE);
        info = currentAudio->deviceInfo(index);
    } catch (const RtAudioError& e) {
        QMessageBox::warning(this, optionsTitle(), tr("Ocorreu durante a aquisição de informação do dispositivo: ") +
                                                       QString::fromStdString(e.getMessage()));
        ui.audioDeviceNfoList->clear();
        return false;
    }

    QTreeWidgetItem* nameEntry = infoEntry(ui.audioDeviceNfoList, tr("Nome do dispositivo de áudio:"));
    QFont bold;
    bold.setBold(true);
    bold.setWeight(75);
    nameEntry->setFont(0, bold);
    infoChild(nameEntry, QString::fromStdString(info.name));
    // An unprobed device shows its name and a note, returns false, and leaves the side's fields
    // untouched.
    if (!info.probed) {
        infoEntry(ui.audioDeviceNfoList, tr("Não existe informação acerca do dispositivo seleccionado..."));
        return false;
    }
    showDeviceInfo(info);

    const QString name = QString::fromStdString(info.name);
    if (side == Input) {
        inputDuplex = info.duplexChannels > 0;
        inputDeviceId = static_cast<int>(index);
        inputDeviceName = name;
        // Unlike a stored match in addDeviceItem, the channels here are capped with min rather
        // than taken from channelsFor.
        inputChannels = static_cast<int>(std::min(info.inputChannels, kMaxChannels));
        ui.audioDeviceInpEdit->setText(entry->text(0));
    } else {
        outputDuplex = info.duplexChannels > 0;
        outputDeviceId = static_cast<int>(index);
        outputDeviceName = name;
        outputChannels = static_cast<int>(std::min(info.outputChannels, kMaxChannels));
        ui.audioDeviceOutEdit->setText(entry->text(0));
    }
    // Also before the box was ever filled: on a first start neither side has an API until a device is
    // pressed, and the default rate is not one every device runs at.
    fillSampleRates();
    return true;
}

void AppOptions::showDeviceInfo(const RtAudio::DeviceInfo& info)
{
    QTreeWidgetItem* channels = infoEntry(ui.audioDeviceNfoList, tr("Número de canais de entrada/saída:"));
    infoChild(channels, tr("Entrada: ") + QString::number(info.inputChannels));
    infoChild(channels, tr("Saída: ") + QString::number(info.outputChannels));
    infoChild(channels, tr("Duplex: ") + QString::number(info.duplexChannels));

    QTreeWidgetItem* formats = infoEntry(ui.audioDeviceNfoList, tr("Tipos de dados suportados:"));
    const QString names = formatNames(info.nativeFormats);
    infoChild(formats, names.isEmpty() ? tr("Não existe suporte de tipos nativos..?!") : names);

    QTreeWidgetItem* rates = infoEntry(ui.audioDeviceNfoList, tr("Frequências de amostragem (nativas):"));
    QStringList rateTexts;
    for (unsigned int r : info.sampleRates)
        rateTexts << QString::number(r) + QStringLiteral("Hz");
    infoChild(rates, rateTexts.join(QStringLiteral(", ")));
}

void AppOptions::fillSampleRates()
{
    DeviceCatalog* outputAudio = catalogFor(static_cast<unsigned>(outputApi));
    DeviceCatalog* inputAudio = catalogFor(static_cast<unsigned>(inputApi));
    // Without an open catalog for either side's API, or when a query throws, the box keeps
    // whatever it held before.
    if (!outputAudio || !inputAudio)
        return;
    std::vector<unsigned int> outputRates, inputRates;
    int preferredRate = 0;
    try {
        const RtAudio::DeviceInfo output = outputAudio->deviceInfo(static_cast<unsigned>(outputDeviceId));
        outputRates = output.sampleRates;
        inputRates = inputAudio->deviceInfo(static_cast<unsigned>(inputDeviceId)).sampleRates;
        preferredRate = static_cast<int>(output.preferredSampleRate);
    } catch (const RtAudioError&) {
        return;
    }
    // Before any rate was confirmed, the devices' own rate (a sound server's) is the proposal.
    if (settings->firstExecution && preferredRate > 0 &&
        std::find(inputRates.begin(), inputRates.end(), static_cast<unsigned>(preferredRate)) != inputRates.end())
        sampleRate = preferredRate;
    if (widensRates(outputApi) && outputRates.size() >= 2)
        outputRates = widened(outputRates);
    if (widensRates(inputApi) && inputRates.size() >= 2)
        inputRates = widened(inputRates);

    // While this flag is false, sampleRateChanged ignores the index changes that clearing and
    // filling the box cause.
    sampleRatesReady = false;
    ui.sampleRateBox->clear();
    for (unsigned int rate : outputRates) {
        const int r = static_cast<int>(rate);
        // Offered are the output's rates, in its order, that the input also lists and that
        // AudioApi::acceptsRate allows for the input's API.
        if (AudioApi::acceptsRate(static_cast<unsigned>(inputApi), r) && std::find(inputRates.begin(), inputRates.end(), rate) != inputRates.end())
            ui.sampleRateBox->addItem(QString::number(r) + QStringLiteral(" Hz"), r);
    }
    // The last item in box order whose rate is not above the current one is kept: with 44100
    // stored and 32000, 48000 offered, 32000 is chosen; with none at or below it, the first item.
    int chosen = -1;
    for (int i = 0; i < ui.sampleRateBox->count(); ++i)
        if (ui.sampleRateBox->itemData(i).toInt() <= sampleRate)
            chosen = i;
    if (ui.sampleRateBox->count() == 0) {
        // With no common rate the rate becomes 0, which testConfiguration refuses.
        sampleRate = 0;
    } else {
        if (chosen < 0)
            chosen = 0;
        ui.sampleRateBox->setCurrentIndex(chosen);
        sampleRate = ui.sampleRateBox->itemData(chosen).toInt();
    }
    sampleRatesReady = true;
}

void AppOptions::sampleRateChanged(int index)
{
    if (!sampleRatesReady || index < 0)
        return;
    sampleRate = ui.sampleRateBox->itemData(index).toInt();
    setConfirmable(true);
}

void AppOptions::nmrBuffersChange(int index)
{
    if (index < 0)
        return;
    // The count is read from the item's text.
    nmrBuffers = ui.nmrBuffersBox->itemText(index).toInt();
    setConfirmable(true);
}

void AppOptions::fillBufferCounts(int keep)
{
    // Signals are blocked, so refilling neither runs nmrBuffersChange nor updates nmrBuffers;
    // bufferSizeChange does that afterwards itself.
    const QSignalBlocker block(ui.nmrBuffersBox);
    ui.nmrBuffersBox->clear();
    // Counts run from kMinBuffers up and stop at the first whose total samples with the current
    // buffer size exceed kMaxQueuedSamples; if even kMinBuffers exceeds it, the box stays empty
    // with index -1.
    for (int count = AppSettings::kMinBuffers; count <= AppSettings::kMaxBuffers; ++count) {
        if (count * bufferSize > AppSettings::kMaxQueuedSamples)
            break;
        ui.nmrBuffersBox->addItem(QString::number(count));
    }
    const int found = ui.nmrBuffersBox->findText(QString::number(keep));
    // The kept count is reselected when still listed, else the largest count that remains.
    ui.nmrBuffersBox->setCurrentIndex(found >= 0 ? found : ui.nmrBuffersBox->count() - 1);
}

void AppOptions::bufferSizeChange(int index)
{
    if (index < 0)
        return;
    bufferSize = ui.bufferSizeBox->itemText(index).toInt();
    // The counts depend on the buffer size, so they are refilled keeping the current count where
    // it still fits, and nmrBuffers is then read from the box explicitly; an empty box gives index
    // -1, which nmrBuffersChange ignores.
    fillBufferCounts(ui.nmrBuffersBox->currentText().toInt());
    nmrBuffersChange(ui.nmrBuffersBox->currentIndex());
    setConfirmable(true);
}

void AppOptions::show_expand_collapse(int a)
{
    // Only 0 and 1 are acted on; 1 shows the advanced group. The state reaches the settings on
    // cancel and confirm alike.
    if (a != 0 && a != 1)
        return;
    advancedVisible = a == 1;
    ui.advancedGroupBox->setVisible(advancedVisible);
}

void AppOptions::cancelOptions()
{
    settings->advnVis = advancedVisible;
    reject();
}

void AppOptions::confirmOptions()
{
    bool ok;
    // Two devices of one API make a pair as chosen, whether or not either could also serve the
    // other side (under PipeWire almost every device has ports of both kinds).
    if (inputApi == outputApi && inputApi != 0) {
        apiNumber = inputApi;
        ok = testConfiguration();
    } else if (inputDuplex) {
        outputDeviceId = inputDeviceId;
        outputDeviceName = inputDeviceName;
        apiNumber = inputApi;
        ok = testConfiguration();
    } else if (outputDuplex) {
        inputDeviceId = outputDeviceId;
        inputDeviceName = outputDeviceName;
        apiNumber = outputApi;
        ok = testConfiguration();
    } else if (inputApi == outputApi) {
        apiNumber = inputApi;
        ok = testConfiguration();
    } else {
        QMessageBox::information(this, optionsTitle(),
                                 tr("Dispositivos que não suportem o modo \"full duplex\" têm de pertencer à mesma "
                                    "API áudio\n(Ex. Direct Sound)"));
        ok = false;
    }

    // ASIO runs only from 44100 Hz up: a file source must not leave it a lower rate. Elsewhere the
    // card keeps the rate chosen here, and a file source is converted to it as it is read.
    if (fileSource && apiNumber == AppSettings::ApiWindowsAsio && engine->effectiveSampleRate() < 44100) {
        QMessageBox::information(this, optionsTitle(),
                                 tr("O dispositivo de àudio seleccionado não suporta a reprodução do ficheiro "
                                    "actual.\nPor favor seleccione um outro dispositivo."));
        return;
    }

    // Settings and the engine's stream configuration change only after a successful probe, which
    // also ends the first-start and invalid-devices states.
    if (ok) {
        settings->setPlayBackDeviceName(inputDeviceName);
        settings->PlayBackDeviceId = inputDeviceId;
        settings->PlayBackDeviceChannels = inputChannels;
        settings->setRecordDeviceName(outputDeviceName);
        settings->RecordDeviceId = outputDeviceId;
        settings->RecordDeviceChannels = outputChannels;
        settings->SampleRate = sampleRate;
        settings->BufferSize = bufferSize;
        settings->NmrBuffers = nmrBuffers;
        settings->setApiNumber(apiNumber);
        // Names too: PipeWire opens its nodes by name, and the JACK routing connects ports by name.
        engine->setStreamConfig(settings->streamConfig());
        settings->firstExecution = false;
        settings->devicesInvalid = false;
    }
    // A first choice of devices must work: the dialog stays open for another one.
    if (!ok && mustChoose())
        return;
    settings->advnVis = advancedVisible;
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool AppOptions::testConfiguration()
{
    // Every refusal shows the same message and gives false.
    const auto refuse = [this] {
        QMessageBox::information(this, optionsTitle(),
                                 tr("Não foi possível carregar as novas configurações para o àudio"));
        return false;
    };
    // ASIO is always tried with two channels on each side.
    if (apiNumber == AppSettings::ApiWindowsAsio)
        inputChannels = outputChannels = 2;
    // A choice that cannot be tried fails silently, except where the dialog then stays open.
    if (sampleRate <= 0 || inputChannels <= 0 || outputChannels <= 0 || outputChannels > static_cast<int>(kMaxChannels))
        return mustChoose() ? refuse() : false;
    // The output is probed with 2 channels and the input with inputChannels; both names go through
    // openedName, and a failed probe shows the refusal message.
    if (engine->probeDevices(static_cast<unsigned>(outputDeviceId), 2, static_cast<unsigned>(inputDeviceId),
                             static_cast<unsigned>(inputChannels), sampleRate, static_cast<unsigned>(bufferSize),
                             static_cast<unsigned>(nmrBuffers), static_cast<unsigned>(apiNumber),
                             DeviceDirectory::openedName(inputDeviceName), DeviceDirectory::openedName(outputDeviceName)))
        return true;
    return refuse();
}
