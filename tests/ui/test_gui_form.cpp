// The main window form: widget tree, geometry, texts, sliders and the effect combo.
#include "guiAppClass.h"

#include "ChoiceGroup.h"
#include "FocusMark.h"

#include <QAccessible>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

class TestGuiForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void placedWidgets_data();
    void placedWidgets();
    void stackedWidgets_data();
    void stackedWidgets();
    void texts_data();
    void texts();
    void sliders();
    void effectCombo();
    void colours();
    void tickLabels();
    void choiceGroups();

private:
    QMainWindow* window_ = nullptr;
    guiAppClass ui_;
};

// Runs before every test slot, so each test gets a new QMainWindow. Resetting ui_ to a
// default-constructed form before setupUi replaces every pointer the previous test left, and no
// widget state carries over between tests.
void TestGuiForm::init()
{
    window_ = new QMainWindow;
    ui_ = guiAppClass();
    ui_.setupUi(window_);
}

// Runs after every test slot. Deleting the window also deletes every widget setupUi parented under
// it, so ui_'s pointers dangle until the next init fills them again; no test may touch ui_ outside
// its own slot.
void TestGuiForm::cleanup()
{
    delete window_;
}

// Checks the top-level window: object name, a width pinned at 514 with a height allowed from 0 to
// 1000, the fixed/expanding size policy, the title, the central widget, the outer layout's spacing
// and top margin, and the order of the layout's items and of the central widget's children.
void TestGuiForm::window()
{
    QCOMPARE(window_->objectName(), QString("guiAppClass"));
    QCOMPARE(window_->size(), QSize(514, 669));
    QCOMPARE(window_->minimumSize(), QSize(514, 0));
    QCOMPARE(window_->maximumSize(), QSize(514, 1000));
    QCOMPARE(window_->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(window_->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(window_->windowTitle(), QString("Trevalin"));
    QCOMPARE(window_->centralWidget(), ui_.centralwidget);
    QCOMPARE(ui_.vboxLayout1->spacing(), 1);
    QCOMPARE(ui_.vboxLayout1->contentsMargins().top(), 0);

    // The window grows vertically up to 1000 pixels but never sideways.
    window_->resize(700, 1200);
    // The request is clamped to the size limits: width 700 is cut to 514 because minimum and
    // maximum width are both 514, and height 1200 is cut to the maximum of 1000.
    QCOMPARE(window_->size(), QSize(514, 1000));

    // Layout order of vboxLayout1.
    const QList<QWidget*> expected = {ui_.logoframe,   ui_.paramGroupBox, ui_.effectGroupBox, nullptr,
                                      ui_.timeFrame,   ui_.timePlotBox,   nullptr,            ui_.spectralFrame,
                                      ui_.specPlotBox, nullptr,           ui_.downFrame};
    // Eleven items are expected: eight panels and three spacers. The null entries in expected mark
    // where a spacer must sit.
    QCOMPARE(ui_.vboxLayout1->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QLayoutItem* item = ui_.vboxLayout1->itemAt(i);
        // itemAt walks the layout in insertion order. A null expected entry only demands that a
        // spacer occupy that slot, whatever its size.
        if (expected[i])
            QCOMPARE(item->widget(), expected[i]);
        else
            QVERIFY(item->spacerItem() != nullptr);
    }

    // Creation order: the central widget's direct and nested children appear in the pointer list order.
    const QStringList order = {"logoframe", "paramGroupBox", "effectGroupBox", "timeFrame", "timePlotBox",
                               "spectralFrame", "specPlotBox", "downFrame"};
    // children() lists objects in creation order. Non-widget children are skipped, so only the
    // eight panels are compared against order, and a panel created out of sequence fails here even
    // if the layout order is right.
    QStringList children;
    for (QObject* o : ui_.centralwidget->children())
        if (o->isWidgetType())
            children << o->objectName();
    QCOMPARE(children, order);
}

// Rows for widgets placed at absolute positions. Each row gives the object name, the exact class
// name, the parent's object name and the geometry in parent coordinates, so moving a widget to
// another parent also breaks its row.
void TestGuiForm::placedWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");

    struct Row {
        const char* name;
        const char* cls;
        const char* parent;
        QRect geometry;
    };
    // The rows cover both parents and their nested children, for example the three button frames
    // inside frame_audioControl at x 10, 60 and 110.
    const Row rows[] = {
        {"frame_audioControl", "QFrame", "paramGroupBox", {170, 20, 161, 41}},
        {"frame_goButton", "QFrame", "frame_audioControl", {10, 0, 41, 41}},
        {"frame_pauseButton", "QFrame", "frame_audioControl", {60, 0, 41, 41}},
        {"frame_stopButton", "QFrame", "frame_audioControl", {110, 0, 41, 41}},
        {"inputLabel", "QLabel", "paramGroupBox", {9, 20, 121, 20}},
        {"outputLabel", "QLabel", "paramGroupBox", {369, 20, 120, 20}},
        {"frameProgress", "QFrame", "paramGroupBox", {146, 63, 209, 16}},
        {"frameOrig", "ChoiceGroup", "paramGroupBox", {20, 40, 120, 61}},
        {"rad_orig_card", "QRadioButton", "frameOrig", {10, 2, 101, 18}},
        {"rad_orig_file", "QRadioButton", "frameOrig", {10, 21, 101, 18}},
        {"frameDest", "ChoiceGroup", "paramGroupBox", {360, 40, 120, 61}},
        {"rad_dest_card", "QRadioButton", "frameDest", {27, 2, 84, 18}},
        {"rad_dest_file", "QRadioButton", "frameDest", {27, 21, 90, 18}},
        {"rad_dest_mic", "QRadioButton", "frameDest", {27, 40, 90, 18}},
        {"volImage", "QLabel", "paramGroupBox", {145, 81, 28, 20}},
        {"volSliderFrame", "QFrame", "paramGroupBox", {171, 81, 184, 20}},
        {"volumeSlider", "QSlider", "volSliderFrame", {0, 4, 179, 10}},
        {"effectCombo", "QComboBox", "effectGroupBox", {350, 15, 121, 20}},
        {"bypassCheckBox", "QCheckBox", "effectGroupBox", {280, 15, 61, 20}},
        {"monitorCheckBox", "QCheckBox", "effectGroupBox", {30, 15, 231, 20}},
        {"effectSlider", "QSlider", "effectGroupBox", {100, 40, 281, 31}},
        {"volumeLabel_5", "QLabel", "effectGroupBox", {30, 44, 71, 20}},
        {"effectEdit", "QLineEdit", "effectGroupBox", {410, 43, 61, 20}},
        {"minLabel", "QLabel", "effectGroupBox", {97, 70, 30, 16}},
        {"iqtLabel", "QLabel", "effectGroupBox", {158, 70, 30, 16}},
        {"midLabel", "QLabel", "effectGroupBox", {222, 70, 30, 16}},
        {"sqtLabel", "QLabel", "effectGroupBox", {287, 70, 30, 16}},
        {"maxLabel", "QLabel", "effectGroupBox", {351, 70, 30, 16}},
        {"unitLabel", "QLabel", "effectGroupBox", {412, 70, 56, 16}},
        {"volumeLabel_6", "QLabel", "effectGroupBox", {30, 92, 61, 18}},
        {"msg_source", "QLineEdit", "effectGroupBox", {90, 92, 150, 18}},
        {"volumeLabel_7", "QLabel", "effectGroupBox", {240, 92, 81, 18}},
        {"msg_dest", "QLineEdit", "effectGroupBox", {321, 92, 150, 18}},
        {"bufferLabel", "QLabel", "effectGroupBox", {30, 117, 131, 18}},
        {"bufferEdit", "QLineEdit", "effectGroupBox", {165, 117, 75, 18}},
        {"fsLabel", "QLabel", "effectGroupBox", {263, 117, 121, 18}},
        {"fsEdit", "QLineEdit", "effectGroupBox", {380, 117, 91, 18}},
        {"timeExpandBtnFrame", "QWidget", "timeFrame", {1, 3, 11, 11}},
        {"timePlotLabel", "QLabel", "timeFrame", {20, 1, 300, 16}},
        {"spectralExpandBtnFrame", "QWidget", "spectralFrame", {1, 3, 11, 11}},
        {"spectralPlotLabel", "QLabel", "spectralFrame", {20, 0, 300, 16}},
        {"copyright", "QFrame", "downFrame", {155, 4, 179, 27}},
        {"optButton", "QPushButton", "downFrame", {336, 4, 75, 27}},
        {"closeButton", "QPushButton", "downFrame", {412, 4, 75, 27}},
    };
    // Each row is named after its widget, so a failure report names the widget that moved.
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.name << r.cls << r.parent << r.geometry;
    // X positions of the twelve tick labels label_1 to label_12 in effectGroupBox. All of them
    // share y 57 and a 16x16 size, so only x varies between them.
    const int tickX[] = {103, 126, 150, 168, 196, 232, 243, 268, 297, 314, 338, 361};
    for (int i = 0; i < 12; ++i) {
        // Builds the row name from the index. For example, i = 0 gives label_1 at x 103, and i =
        // 11 gives label_12 at x 361.
        const QByteArray name = "label_" + QByteArray::number(i + 1);
        QTest::newRow(name.constData()) << QString(name) << "QLabel" << "effectGroupBox" << QRect(tickX[i], 57, 16, 16);
    }
}

// Finds the widget by name anywhere under the window. className() reports the most derived class
// with its own meta-object, so ChoiceGroup rows pass only if that class is reported under its own
// name.
void TestGuiForm::placedWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QWidget* w = window_->findChild<QWidget*>(name);
    // Stops the row with the missing name printed, before the dereferences below.
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(QString(w->metaObject()->className()), className);
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    QCOMPARE(w->geometry(), geometry);
}

// Widgets with pinned size limits. Most have equal minimum and maximum, so the outer layout cannot
// stretch them. downFrame is the exception: it has a 16x31 minimum and QWIDGETSIZE_MAX as maximum,
// so it can grow both ways.
void TestGuiForm::stackedWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::newRow("logoframe") << "logoframe" << QSize(494, 60) << QSize(494, 60);
    QTest::newRow("paramGroupBox") << "paramGroupBox" << QSize(494, 108) << QSize(494, 108);
    QTest::newRow("effectGroupBox") << "effectGroupBox" << QSize(494, 144) << QSize(494, 144);
    QTest::newRow("timeFrame") << "timeFrame" << QSize(494, 18) << QSize(494, 18);
    QTest::newRow("timePlotBox") << "timePlotBox" << QSize(489, 130) << QSize(489, 130);
    QTest::newRow("spectralFrame") << "spectralFrame" << QSize(494, 18) << QSize(494, 18);
    QTest::newRow("specPlotBox") << "specPlotBox" << QSize(489, 130) << QSize(489, 130);
    QTest::newRow("downFrame") << "downFrame" << QSize(16, 31) << QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QTest::newRow("timeExpandBtnFrame") << "timeExpandBtnFrame" << QSize(11, 11) << QSize(11, 11);
    QTest::newRow("timePlotLabel") << "timePlotLabel" << QSize(300, 16) << QSize(300, 16);
}

void TestGuiForm::stackedWidgets()
{
    QFETCH(QString, name);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    // The lookup spans the whole window tree, so nested widgets such as timePlotLabel inside
    // timeFrame are found too.
    QWidget* w = window_->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->minimumSize(), minimum);
    QCOMPARE(w->maximumSize(), maximum);
}

// Expected text and tool tip per widget. An empty expected text covers both an empty string and a
// widget with no text property at all, such as a slider or the combo box.
void TestGuiForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("inputLabel") << "inputLabel" << "Origem do áudio" << "";
    QTest::newRow("outputLabel") << "outputLabel" << "Destino do áudio" << "";
    QTest::newRow("rad_orig_file") << "rad_orig_file" << "Ficheiro WAVE" << "";
    QTest::newRow("rad_dest_file") << "rad_dest_file" << "Ficheiro WAVE" << "";
    QTest::newRow("rad_orig_card") << "rad_orig_card" << "Placa de som" << "";
    QTest::newRow("rad_dest_card") << "rad_dest_card" << "Placa de som" << "";
    QTest::newRow("rad_dest_mic") << "rad_dest_mic" << "Microfone" << "";
    QTest::newRow("volImage") << "volImage" << "" << "";
    QTest::newRow("volumeSlider") << "volumeSlider" << "" << "Ajuste de volume";
    QTest::newRow("volumeLabel_6") << "volumeLabel_6" << "Origem" << "";
    QTest::newRow("volumeLabel_7") << "volumeLabel_7" << "Destino" << "";
    QTest::newRow("msg_dest") << "msg_dest" << "test" << "Destino do áudio";
    QTest::newRow("msg_source") << "msg_source" << "test" << "Origem do áudio";
    QTest::newRow("effectCombo") << "effectCombo" << "" << "Efeito actual";
    QTest::newRow("bypassCheckBox") << "bypassCheckBox" << " Bypass" << "Activar/Desactivar entrada/saída directa do áudio ";
    QTest::newRow("monitorCheckBox") << "monitorCheckBox" << "Ouvir também a voz"
                                     << "Tocar também no dispositivo de saída a voz enviada aos outros programas";
    QTest::newRow("effectSlider") << "effectSlider" << "" << "Ajuste do efeito";
    QTest::newRow("volumeLabel_5") << "volumeLabel_5" << "Factor" << "";
    QTest::newRow("fsEdit") << "fsEdit" << "test" << "Frequência de amostragem (Hertz)";
    QTest::newRow("bufferLabel") << "bufferLabel" << "Tamanho do buffer" << "";
    QTest::newRow("fsLabel") << "fsLabel" << "Freq. Amostragem" << "";
    QTest::newRow("bufferEdit") << "bufferEdit" << "test" << "Tamanho do buffer de processamento (amostras)";
    QTest::newRow("unitLabel") << "unitLabel" << "" << "";
    QTest::newRow("effectEdit") << "effectEdit" << "" << "";
    QTest::newRow("label_7") << "label_7" << "|" << "";
    QTest::newRow("timePlotLabel") << "timePlotLabel" << "Representação temporal do sinal de entrada" << "";
    QTest::newRow("spectralPlotLabel") << "spectralPlotLabel" << "Representação espectral do sinal de entrada" << "";
    QTest::newRow("closeButton") << "closeButton" << "Sair" << "Sair do Trevalin";
    QTest::newRow("optButton") << "optButton" << "Opções" << "Opções do Trevalin";
}

void TestGuiForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QWidget* w = window_->findChild<QWidget*>(name);
    QVERIFY(w);
    // property("text") gives an invalid QVariant for classes without that property. Such widgets
    // pass only when the row expects empty text, so a text on a label still gets compared.
    const QVariant shown = w->property("text");
    if (shown.isValid())
        QCOMPARE(shown.toString(), text);
    else
        QVERIFY(text.isEmpty());
    QCOMPARE(w->toolTip(), toolTip);
    // The two group-box titles are checked on every data row, whichever widget the row names,
    // including the padding spaces at both ends.
    QCOMPARE(ui_.paramGroupBox->title(), QString("  Parâmetros de entrada / saída de áudio  "));
    QCOMPARE(ui_.effectGroupBox->title(), QString("  Caixa de efeitos  "));
}

// Checks range, value, tick and tracking settings, style sheets, cursor, label buddies and
// accessible names of the volume and effect sliders.
void TestGuiForm::sliders()
{
    QSlider* v = ui_.volumeSlider;
    QCOMPARE(v->minimum(), 0);
    QCOMPARE(v->maximum(), 100);
    QCOMPARE(v->value(), 50);
    QCOMPARE(v->orientation(), Qt::Horizontal);
    QCOMPARE(v->tickPosition(), QSlider::NoTicks);
    // startsWith and contains compare literally, so the newline and indentation inside the style
    // sheet are part of what is checked.
    QVERIFY(v->styleSheet().startsWith("QSlider::groove:horizontal {\n         border: 1px solid #999999;"));
    QVERIFY(v->styleSheet().contains("border-radius: 3px;\n} "));
    // Focused, the handle changes its look: the style sheet has taken the dotted frame away.
    QVERIFY(v->styleSheet().endsWith(FocusMark::sliderHandle()));

    // The effect slider runs from -100 to 100 in steps of 25, so the arrow keys stop at nine
    // values (-100, -75, … 100). Its page step is 0, and a tick interval of 0 leaves the tick
    // spacing to the slider itself.
    QSlider* e = ui_.effectSlider;
    QCOMPARE(e->minimum(), -100);
    QCOMPARE(e->maximum(), 100);
    QCOMPARE(e->singleStep(), 25);
    QCOMPARE(e->pageStep(), 0);
    QCOMPARE(e->value(), 50);
    QCOMPARE(e->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(e->tickInterval(), 0);
    QVERIFY(e->hasTracking());
    QVERIFY(e->styleSheet().contains("border-radius: 4px;\n} "));
    QVERIFY(e->styleSheet().endsWith(FocusMark::sliderHandle()));
    QCOMPARE(e->cursor().shape(), Qt::PointingHandCursor);
    // The captions name what they stand by; the slider's is its own.
    QCOMPARE(ui_.volumeLabel_5->buddy(), e);
    QCOMPARE(ui_.volumeLabel_6->buddy(), ui_.msg_source);
    QCOMPARE(ui_.volumeLabel_7->buddy(), ui_.msg_dest);
    QCOMPARE(ui_.bufferLabel->buddy(), ui_.bufferEdit);
    QCOMPARE(ui_.fsLabel->buddy(), ui_.fsEdit);
    // The source caption is left without a buddy, unlike the five captions above it.
    QVERIFY(!ui_.inputLabel->buddy());
    QCOMPARE(e->accessibleName(), QString("Força do efeito"));
    QCOMPARE(v->accessibleName(), QString("Volume"));
}

// The seven effect names are checked after setupUi and again after retranslateUi, so retranslation
// must rewrite the existing items rather than append a second set.
void TestGuiForm::effectCombo()
{
    const QStringList names = {"Time Pitch Shift", "Freq Pitch Shift", "Warp", "Schroeder",
                               "Phase Vocoder", "SBB Modulation", "Cher"};
    // Each pass checks the list and then retranslates. The list is thus checked after setupUi and
    // after one retranslateUi, and the checks after the loop follow a second call.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(ui_.effectCombo->count(), 7);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(ui_.effectCombo->itemText(i), names[i]);
        ui_.retranslateUi(window_);
    }
    QCOMPARE(ui_.effectCombo->count(), 7);
    QCOMPARE(ui_.effectCombo->itemText(6), QString("Cher"));
}

void TestGuiForm::colours()
{
    // Reads the widget's effective palette for one colour group and role. Group matters:
    // paramGroupBox has different WindowText colours in Active and Disabled.
    auto colour = [](QWidget* w, QPalette::ColorGroup g, QPalette::ColorRole r) { return w->palette().color(g, r); };
    QCOMPARE(colour(ui_.paramGroupBox, QPalette::Active, QPalette::WindowText), QColor(4, 22, 120));
    QCOMPARE(colour(ui_.paramGroupBox, QPalette::Disabled, QPalette::WindowText), QColor(118, 116, 108));
    QCOMPARE(colour(ui_.inputLabel, QPalette::Inactive, QPalette::WindowText), QColor(186, 115, 61));
    QCOMPARE(colour(ui_.rad_dest_card, QPalette::Disabled, QPalette::WindowText), QColor(112, 111, 113));
    QCOMPARE(colour(ui_.msg_dest, QPalette::Disabled, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(colour(ui_.msg_dest, QPalette::Active, QPalette::Text), QColor(0, 0, 0, 254));
    QCOMPARE(colour(ui_.msg_source, QPalette::Active, QPalette::WindowText), QColor(0, 0, 127));
    QCOMPARE(colour(ui_.fsEdit, QPalette::Disabled, QPalette::Text), QColor(143, 143, 143));
    QCOMPARE(colour(ui_.timeFrame, QPalette::Active, QPalette::Window), QColor(128, 236, 131));
    QCOMPARE(colour(ui_.spectralFrame, QPalette::Active, QPalette::Window), QColor(141, 236, 136));
    QCOMPARE(colour(ui_.spectralPlotLabel, QPalette::Disabled, QPalette::Mid), QColor(141, 139, 133));
    QVERIFY(ui_.inputLabel->font().bold());
    // label_3 is one of the tick labels, set in a 5-point font.
    QCOMPARE(ui_.label_3->font().pointSize(), 5);
    QCOMPARE(ui_.rad_orig_card->styleSheet(), QString("background: transparent;"));
    QCOMPARE(ui_.effectCombo->styleSheet(), QString());
    // fsEdit is disabled but not read-only, so it accepts no input only because it is disabled.
    QVERIFY(!ui_.fsEdit->isEnabled());
    QVERIFY(!ui_.fsEdit->isReadOnly());
    // Only specPlotBox fills its background; timePlotBox does not, although the two are otherwise
    // sized alike.
    QVERIFY(ui_.specPlotBox->autoFillBackground());
    QVERIFY(!ui_.timePlotBox->autoFillBackground());
    QCOMPARE(ui_.optButton->iconSize(), QSize(12, 12));
}

// tickLabel(n) maps 1..12 to label_n and returns null outside that range. 0 and 13 are the first
// values past each end.
void TestGuiForm::tickLabels()
{
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(ui_.tickLabel(n)->objectName(), QString("label_%1").arg(n));
    QVERIFY(ui_.tickLabel(0) == nullptr);
    QVERIFY(ui_.tickLabel(13) == nullptr);
}

// The source and destination choices: titled groups to screen readers, whose arrows choose as they
// move except onto a WAVE file, which waits for Return or Space (its dialog must not open by itself).
void TestGuiForm::choiceGroups()
{
    // Keyboard focus and arrow navigation need a shown, active window. The wait makes sure key
    // events reach the buttons rather than being dropped.
    window_->show();
    QApplication::setActiveWindow(window_);
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // The spies count clicked, the signal a user choice emits. setChecked does not emit clicked,
    // so all three spies start at zero after the setup below.
    QSignalSpy card(ui_.rad_dest_card, &QRadioButton::clicked);
    QSignalSpy file(ui_.rad_dest_file, &QRadioButton::clicked);
    QSignalSpy mic(ui_.rad_dest_mic, &QRadioButton::clicked);
    ui_.rad_dest_card->setChecked(true);
    ui_.rad_dest_card->setFocus();
    QTRY_VERIFY(ui_.rad_dest_card->hasFocus());
    // Each key goes to whichever widget has focus at that moment, so a press follows focus as the
    // arrows move it.
    const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k)); };

    // Down moves focus from card to file. The file choice is not taken by the arrow: no click, and
    // card stays checked.
    key(Qt::Key_Down);
    QVERIFY(ui_.rad_dest_file->hasFocus());
    QCOMPARE(file.count(), 0);
    QVERIFY(ui_.rad_dest_card->isChecked());
    // Right moves on to mic, which is taken on arrival: one click, and it becomes checked.
    key(Qt::Key_Right);
    QVERIFY(ui_.rad_dest_mic->hasFocus());
    QCOMPARE(mic.count(), 1);
    QVERIFY(ui_.rad_dest_mic->isChecked());
    key(Qt::Key_Up);
    QVERIFY(ui_.rad_dest_file->hasFocus());
    QCOMPARE(file.count(), 0);
    // Return on the focused file choice takes it, giving its only click so far.
    key(Qt::Key_Return);
    QCOMPARE(file.count(), 1);
    // A choice that cannot be taken is passed over; the arrows go round.
    ui_.rad_dest_mic->setEnabled(false);
    // With mic disabled, Down from file skips mic and wraps to card, which is taken by the arrow
    // and gives card its first click.
    key(Qt::Key_Down);
    QVERIFY(ui_.rad_dest_card->hasFocus());
    QCOMPARE(card.count(), 1);
    // Left from card wraps backwards past the disabled mic onto file. Focus lands there without a
    // click, so file's count stays at one.
    key(Qt::Key_Left);
    QVERIFY(ui_.rad_dest_file->hasFocus());
    QCOMPARE(file.count(), 1);

    // A ChoiceGroup is exposed as a grouping whose name equals the caption above it, for both the
    // source and the destination group.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(ui_.frameOrig);
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), QString::fromUtf8("Origem do áudio"));
    QCOMPARE(QAccessible::queryAccessibleInterface(ui_.frameDest)->text(QAccessible::Name),
             QString::fromUtf8("Destino do áudio"));
    // Pressed by assistive technology, a choice is clicked: the window follows.
    QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(ui_.rad_dest_card);
    QCOMPARE(choice->role(), QAccessible::RadioButton);
    QCOMPARE(choice->text(QAccessible::Name), QString("Placa de som"));
    // Card is already checked here, yet the toggle action still emits clicked, bringing its count
    // to two, and the button stays checked.
    choice->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(card.count(), 2);
    QVERIFY(choice->state().checked);
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order,
// calling init and cleanup around each one.
QTEST_MAIN(TestGuiForm)
#include "test_gui_form.moc"
