// AppOptions: the modal dialog in which the user chooses the audio devices and stream settings.
#pragma once

#include "AppOptionsForm.h"
#include "DeviceCatalog.h"
#include "DeviceDirectory.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class AppSettings;
class AudioOperations;
class ImageExpand;
class QCloseEvent;
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;

class AppOptions : public QDialog {
    Q_OBJECT

public:
    // An audio API whose devices the lists show, under a header with its label.
    struct ListedApi {
        unsigned number;
        QString label;
    };
    using CatalogFactory = std::function<std::unique_ptr<DeviceCatalog>(unsigned api)>;

    AppOptions(QWidget* mainWindow, AudioOperations* engine, AppSettings* settings);
    ~AppOptions() override;

    // Where device information comes from; the production form lists ALSA and JACK.
    void setDeviceBackend(const QVector<ListedApi>& apis, CatalogFactory factory);

    // Shows the dialog; true when the user confirmed a configuration that the engine could open.
    bool execOptions(bool fileSource);
    // The interface language shown in the dialog's language box when it last closed.
    int chosenLanguage() const;

    AppOptionsForm ui;

public slots:
    void cancelOptions();
    void confirmOptions();
    void show_expand_collapse(int a);
    void sampleRateChanged(int index);
    void nmrBuffersChange(int index);
    void bufferSizeChange(int index);
    void inpDevicePressed(QTreeWidgetItem* item);
    void outDevicePressed(QTreeWidgetItem* item);

protected:
    // Escape and the title bar's close button cannot leave a first choice of devices unmade.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum Side { Input, Output };

    // Arrow keys in a device list choose the entry they move to, as a press does.
    void deviceListMoved(QTreeWidget* list, QTreeWidgetItem* current, Side side);
    // No usable devices are stored yet, and the lists offer some to choose from.
    bool mustChoose() const;

    void refreshOptions();
    void listDevices();
    void listApiDevices(DeviceCatalog* audio, unsigned api, const QString& label);
    void addDeviceItem(QTreeWidgetItem* header, unsigned api, const DeviceDirectory::Device& device,
                       Side side);
    bool selectDevice(QTreeWidgetItem* entry, Side side);
    void showDeviceInfo(const DeviceInfo& info);
    void fillSampleRates();
    void fillBufferCounts(int keep);
    bool testConfiguration();
    DeviceCatalog* catalogFor(unsigned api) const;
    int listedIndex(unsigned api) const;
    int listedIndex(const QString& label) const;
    QString optionsTitle() const;
    // Confirm's state; when it cannot be pressed, its tool tip and description give the reason.
    void setConfirmable(bool confirmable, const QString& reason = QString());
    // Why a press on item leaves nothing to confirm.
    QString refusalOf(const QTreeWidgetItem* item) const;

    QWidget* mainWindow;
    AudioOperations* engine;
    AppSettings* settings;
    QVector<ListedApi> listedApis_;
    CatalogFactory catalogFactory_;
    // One library object per listed API, alive while the dialog is open.
    std::vector<std::unique_ptr<DeviceCatalog>> catalogs_;
    DeviceCatalog* currentAudio = nullptr;
    ImageExpand* expandToggle = nullptr;

    QString inputDeviceName;
    int inputDeviceId = 0;
    int inputChannels = 0;
    QString outputDeviceName;
    int outputDeviceId = 0;
    int outputChannels = 0;
    int sampleRate = 0;
    int bufferSize = 0;
    int nmrBuffers = 0;
    int apiNumber = 0;
    int inputApi = 0;   // no API yet
    int outputApi = 0;  // no API yet
    bool inputDuplex = false;
    bool outputDuplex = false;
    bool inputChosen = false;
    bool outputChosen = false;
    bool inputMatched = false;
    bool outputMatched = false;
    QTreeWidgetItem* inputItem = nullptr;
    bool sampleRatesReady = false;
    bool advancedVisible = false;
    bool fileSource = false;
    // Set while the lists are filled, when moving the highlight is not the user's choice.
    bool listing_ = false;
};
