// WindowTour: a first start of the main window in one language, with devices given by the test, that
// hands each of the program's three windows to the test while it is shown.
#pragma once

#include "AppOptions.h"
#include "FakeCatalog.h"
#include "InterfaceSetup.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "WaveFileSelector.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

struct WindowTour {
    enum Stop { Options, Main, FileDialog };

    // Devices of the ALSA and JACK lists.
    FakeApi alsa;
    FakeApi jack;
    // What the welcome box said.
    QString welcome;

    // Runs the tour: the options dialog (advanced section open) as the first start opens it, the main
    // window, and the WAVE file dialog with both rows; visit sees each, the window still open.
    bool run(int language, const std::function<void(Stop, QWidget*)>& visit)
    {
        QTemporaryDir configDir;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());
        InterfaceSetup setup(language);
        MainWindow window(language);
        window.optionsDialog()->setDeviceBackend({{1, "ALSA"}, {3, "JACK"}}, [this](unsigned api) {
            return std::make_unique<FakeCatalog>(api == 1 ? &alsa : &jack);
        });
        SeenMessage seen;
        answerMessageBox(&seen);
        bool optionsSeen = false;
        whenModal("AppOptions", [&](QWidget* w) {
            static_cast<AppOptions*>(w)->show_expand_collapse(1);
            visit(Options, w);
            optionsSeen = true;
            static_cast<QDialog*>(w)->reject();
        });
        if (!QTest::qWaitFor([&] { return optionsSeen; }, 10000))
            return false;
        welcome = seen.text;
        visit(Main, &window);

        bool fileDialogSeen = false;
        whenModal("QDialog", [&](QWidget* w) {
            visit(FileDialog, w);
            fileDialogSeen = true;
            static_cast<QDialog*>(w)->reject();
        });
        QString in, out;
        window.fileSelector()->selectWaveFiles(&window, &in, &out, QStringLiteral("x"));
        window.closeConfirmed = true;
        window.close();
        return fileDialogSeen;
    }
};
