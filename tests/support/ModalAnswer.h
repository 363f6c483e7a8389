// Test helpers that answer modal windows (dialogs, message boxes) instead of a person.
#pragma once

#include <QApplication>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs action on the next modal window of the given class once it is shown.
inline void whenModal(const char* className, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, className, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || qstrcmp(w->metaObject()->className(), className) != 0)
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

// What a message box said before the test closed it.
struct SeenMessage {
    QString title;
    QString text;
    QString detail;  // the box's details, empty when it has none
    QString informative;  // the text under the main one, empty when it has none
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};

// Closes the next `times` message boxes with the given button and records what the last one said.
inline void answerMessageBox(SeenMessage* seen, int times = 1, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto* last = new QPointer<QWidget>;
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last->data() || !box->isVisible())
            return;
        *last = box;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->detail = box->detailedText();
        seen->informative = box->informativeText();
        seen->icon = box->icon();
        if (++seen->count >= times) {
            timer->stop();
            timer->deleteLater();
            delete last;
        }
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
    timer->start();
}

// Answers the next standard file dialog with path (cancels it when path is empty), retrying until
// the dialog has closed.
// startFolder, when given, receives the folder the dialog opened in.
inline void answerFileDialog(const QString& path, QString* startFolder = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto* seen = new bool(false);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd)
            return;
        if (startFolder && !*seen)
            *startFolder = fd->directory().absolutePath();
        *seen = true;
        if (path.isEmpty()) {
            fd->reject();
        } else {
            // selectFile() leaves the name field alone once it has the focus: type the name instead.
            fd->setOption(QFileDialog::DontConfirmOverwrite, true);
            if (auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            else
                fd->selectFile(path);
            QMetaObject::invokeMethod(fd, "accept");
        }
        if (!fd->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete seen;
        }
    });
    timer->start();
}

// Picks a file in the WAVE file dialog: browse, answer the standard dialog, then "Ok"; or cancels both.
inline void chooseInFileDialog(const QString& path, bool confirm = true)
{
    whenModal("QDialog", [path, confirm](QWidget* w) {
        answerFileDialog(confirm ? path : QString());
        auto* browseIn = w->findChild<QPushButton*>("pushButton_browsein");
        (browseIn->isVisible() ? browseIn : w->findChild<QPushButton*>("pushButton_browseout"))->click();
        w->findChild<QPushButton*>(confirm ? "pushButton_ok" : "pushButton_cancel")->click();
    });
}
