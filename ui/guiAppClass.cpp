/*
 * Builds the main window's widget tree onto a QMainWindow and fills in its texts. setupUi nests
 * vboxLayout1 in the central widget's layout and stacks fixed-size panels in it from top to
 * bottom: a logo frame, the audio parameter box with the source and destination choices and the
 * volume slider, the effect panel, the time and spectrum plot panels each under a header, and a
 * bottom row of buttons, with zero-height spacers between the later panels. Inside each panel the
 * children sit at absolute positions. retranslateUi sets every caption, tooltip and style sheet,
 * and it may run only after setupUi, since it reaches the widgets through the members setupUi
 * fills.
 */
#include "guiAppClass.h"

#include "ChoiceGroup.h"
#include "FocusMark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// retranslateUi gives this sheet to most captions, choices and check boxes, so their parent's
// background shows through.
const char* const kTransparent = "background: transparent;";

// Rows of the source and destination choices inside their frames.
constexpr int kFirstChoiceRow = 2;
// Rows are 19 pixels apart and each choice is 18 tall, so neighbouring choices leave a 1-pixel gap
// and the third row ends at 58, inside the 61-pixel frames.
constexpr int kSecondChoiceRow = 21;
constexpr int kThirdChoiceRow = 40;

// Groove and handle of the volume slider; retranslateUi appends FocusMark's handle rules after
// these.
const char* const kVolumeSliderStyle =
    "QSlider::groove:horizontal {\n"
    "         border: 1px solid #999999;\n"
    "         height: 3px; /* the groove expands to the size of the slider by default. by giving it a height, it has a fixed size */\n"
    "         background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #fe8d1e);\n"
    "         margin: 2px 0;\n"
    "}\n"
    "\n"
    "QSlider::handle:horizontal {\n"
    "         background:qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #cdcdcd, stop:1 #3d3d3d);\n"
    "         border: 1px solid #5c5c5c;\n"
    "         width: 18px;\n"
    "         margin: -3px 0; /* handle is placed by default on the contents rect of the groove. Expand outside the groove */\n"
    "         border-radius: 3px;\n"
    "} ";

// Same shape as the volume style, but with an orange groove border. The groove height, handle
// margin and corner radius are one pixel larger, and the handle is two pixels wider.
const char* const kEffectSliderStyle =
    "QSlider::groove:horizontal {\n"
    "         border: 1px solid #fe8d1e;\n"
    "         height: 4px;\n"
    "         background:  qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #fe8d1e);\n"
    "         margin: 2px 0;\n"
    "}\n"
    "\n"
    "QSlider::handle:horizontal {\n"
    "         background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #cdcdcd, stop:1 #3d3d3d);\n"
    "         border: 1px solid #5c5c5c;\n"
    "         width: 20px;\n"
    "         margin: -4px 0;\n"
    "         border-radius: 4px;\n"
    "} ";

// Tick marks under the effect slider: label number and x position, in creation order.
struct Tick {
    int number;
    int x;
};
// The numbers must cover 1 to 12 once each: setupUi stores each label at number - 1 and
// retranslateUi looks each up by number. The first five, 1, 4, 6, 9 and 12, sit within the x spans
// of the five scale labels below them; the rest fall between those.
const Tick kTicks[] = {{1, 103}, {4, 168}, {6, 232}, {9, 297}, {12, 361}, {2, 126},
                       {3, 150}, {5, 196}, {7, 243}, {8, 268}, {10, 314}, {11, 338}};

// Looks each text up under the "guiAppClass" translation context. With no translation installed,
// the Portuguese source text is returned unchanged.
QString tr(const char* text)
{
    return QCoreApplication::translate("guiAppClass", text);
}

// One colour for the active and inactive groups, another for the disabled one.
void setRole(QPalette& palette, QPalette::ColorRole role, const QColor& normal, const QColor& disabled)
{
    // Active and Inactive share one colour, so the widget looks the same whether or not the window
    // has focus.
    palette.setColor(QPalette::Active, role, normal);
    palette.setColor(QPalette::Inactive, role, normal);
    palette.setColor(QPalette::Disabled, role, disabled);
}

void setTextColour(QWidget* w, const QColor& normal, const QColor& disabled)
{
    // A fresh QPalette starts from the application's default, so only WindowText differs from it.
    QPalette p;
    setRole(p, QPalette::WindowText, normal, disabled);
    w->setPalette(p);
}

const QColor kDarkGrey(64, 64, 64);
const QColor kDisabledGrey(112, 111, 113);
const QColor kDisabledSand(118, 116, 108);
const QColor kSand(212, 208, 200);

// Palette of the display fields that show the source, the destination and the slider value.
void setDisplayFieldColours(QLineEdit* w, const QColor& windowText, const QColor& text,
                            const QColor& disabledWindowText)
{
    // displayField disables these fields, so the Disabled column is what they show until they are
    // enabled.
    QPalette p;
    setRole(p, QPalette::WindowText, windowText, disabledWindowText);
    setRole(p, QPalette::Dark, kDarkGrey, kDarkGrey);
    setRole(p, QPalette::Text, text, QColor(143, 143, 143));
    setRole(p, QPalette::ButtonText, Qt::black, kDarkGrey);
    w->setPalette(p);
}

template <class W>
W* make(QWidget* parent, const char* name)
{
    // The parent takes ownership, so every widget built through these helpers is deleted with the
    // window.
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <class W>
W* place(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    W* w = make<W>(parent, name);
    w->setGeometry(QRect(x, y, width, height));
    return w;
}

// A widget whose size is fixed by its minimum and maximum, laid out by vboxLayout1.
template <class W>
W* stacked(QWidget* parent, const char* name, int width, int height)
{
    // Equal minimum and maximum fix the size whatever the policy; the Fixed vertical policy also
    // tells the layout not to stretch it.
    W* w = make<W>(parent, name);
    w->setMinimumSize(width, height);
    w->setMaximumSize(width, height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

QFrame* plainFrame(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    QFrame* f = place<QFrame>(parent, name, x, y, width, height);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(QFrame::Plain);
    return f;
}

ChoiceGroup* choiceFrame(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    ChoiceGroup* f = place<ChoiceGroup>(parent, name, x, y, width, height);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(QFrame::Plain);
    return f;
}

// Every radio choice is 18 tall with a pointing-hand cursor; only the position and width vary.
QRadioButton* radio(QWidget* parent, const char* name, int x, int y, int width)
{
    QRadioButton* r = place<QRadioButton>(parent, name, x, y, width, 18);
    r->setCursor(Qt::PointingHandCursor);
    setTextColour(r, kDarkGrey, kDisabledGrey);
    return r;
}

QLabel* scaleLabel(QWidget* parent, const char* name, int x)
{
    // Scale labels share one row at y 70, below the tick marks at y 57, each 30 wide with its text
    // centred.
    QLabel* l = place<QLabel>(parent, name, x, 70, 30, 16);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    setTextColour(l, Qt::black, kDisabledSand);
    return l;
}

QLineEdit* displayField(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    QLineEdit* e = place<QLineEdit>(parent, name, x, y, width, height);
    // Starts disabled, so the field only shows a value and ignores typing.
    e->setEnabled(false);
    e->setFrame(true);
    e->setAlignment(Qt::AlignCenter);
    e->setAutoFillBackground(false);
    return e;
}

QLineEdit* numberField(QWidget* parent, const char* name, int x, int width)
{
    // Number fields share the effect panel's bottom row at y 117 and start disabled.
    QLineEdit* e = place<QLineEdit>(parent, name, x, 117, width, 18);
    e->setEnabled(false);
    e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette p;
    setRole(p, QPalette::Text, Qt::black, QColor(143, 143, 143));
    e->setPalette(p);
    return e;
}

// panel adds a styled border; volumeLabel_5 is the only caption built without one.
QLabel* rowLabel(QWidget* parent, const char* name, int x, int y, int width, int height, bool panel)
{
    QLabel* l = place<QLabel>(parent, name, x, y, width, height);
    if (panel)
        l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    l->setCursor(Qt::ArrowCursor);
    setTextColour(l, kDarkGrey, kDisabledGrey);
    return l;
}

QFrame* panelHeader(QWidget* parent, const char* name)
{
    // Headers are 494 wide like the panels and 18 tall; the expand area and the title sit inside
    // them.
    QFrame* f = stacked<QFrame>(parent, name, 494, 18);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

QWidget* expandButtonFrame(QWidget* parent, const char* name)
{
    // An 11-pixel square at (1, 3) inside the 18-pixel header, fixed so that nothing resizes it.
    QWidget* w = place<QWidget>(parent, name, 1, 3, 11, 11);
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    w->setMinimumSize(11, 11);
    w->setMaximumSize(11, 11);
    return w;
}

QLabel* panelTitle(QWidget* parent, const char* name, int y)
{
    QLabel* l = place<QLabel>(parent, name, 20, y, 300, 16);
    l->setMinimumSize(300, 16);
    l->setMaximumSize(300, 16);
    return l;
}

QFrame* plotBox(QWidget* parent, const char* name, bool autoFill)
{
    // Plot area of 489 by 130. Only the spectrum box fills its own background; the time box leaves
    // its parent's background showing.
    QFrame* f = stacked<QFrame>(parent, name, 489, 130);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(QFrame::Plain);
    f->setLineWidth(0);
    f->setAutoFillBackground(autoFill);
    return f;
}

QPushButton* downButton(QWidget* parent, const char* name, int x, const char* icon)
{
    // Bottom-row buttons are 75 by 27 at y 4, each with a 12-pixel icon loaded from the path
    // given.
    QPushButton* b = place<QPushButton>(parent, name, x, 4, 75, 27);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(12, 12));
    // Enter and Return press it too, as they do the buttons of a dialog.
    b->setAutoDefault(true);
    return b;
}

QSpacerItem* spacer()
{
    // Starts with zero height; its Minimum vertical policy lets the layout give it height beyond
    // that.
    return new QSpacerItem(494, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
}

}  // namespace

// The array order maps number n to label_n: tickLabel(1) gives label_1, tickLabel(12) gives
// label_12, and 0 or 13 give null. The results are meaningful only after setupUi has created the
// labels.
QLabel* guiAppClass::tickLabel(int number) const
{
    QLabel* const ticks[] = {label_1, label_2, label_3, label_4, label_5, label_6,
                             label_7, label_8, label_9, label_10, label_11, label_12};
    return number >= 1 && number <= 12 ? ticks[number - 1] : nullptr;
}

void guiAppClass::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QString::fromLatin1("guiAppClass"));
    window->setWindowModality(Qt::NonModal);
    // The width is fixed at 514 while the height may run up to 1000. The panels above the bottom
    // row alone take 608 pixels (60 + 108 + 144 + 18 + 130 + 18 + 130).
    window->resize(514, 669);
    window->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    window->setMinimumSize(514, 0);
    window->setMaximumSize(514, 1000);
    window->setIconSize(QSize(32, 32));
    window->setToolButtonStyle(Qt::ToolButtonIconOnly);

    centralwidget = make<QWidget>(window, "centralwidget");
    vboxLayout = new QVBoxLayout(centralwidget);
    vboxLayout->setObjectName(QString::fromLatin1("vboxLayout"));
    // vboxLayout1 is nested so that it can have 1-pixel spacing and no top margin; -1 keeps the
    // style's default for the other three margins.
    vboxLayout1 = new QVBoxLayout();
    vboxLayout1->setSpacing(1);
    vboxLayout1->setObjectName(QString::fromLatin1("vboxLayout1"));
    vboxLayout1->setContentsMargins(-1, 0, -1, -1);

    logoframe = stacked<QFrame>(centralwidget, "logoframe", 494, 60);
    logoframe->setFrameShape(QFrame::NoFrame);
    logoframe->setFrameShadow(QFrame::Plain);
    vboxLayout1->addWidget(logoframe);

    // Audio input / output parameters.
    paramGroupBox = stacked<QGroupBox>(centralwidget, "paramGroupBox", 494, 108);
    setTextColour(paramGroupBox, QColor(4, 22, 120), kDisabledSand);
    // Transport area 161 wide from x 170, holding three 41-pixel button frames 50 pixels apart.
    frame_audioControl = plainFrame(paramGroupBox, "frame_audioControl", 170, 20, 161, 41);
    frame_goButton = plainFrame(frame_audioControl, "frame_goButton", 10, 0, 41, 41);
    frame_pauseButton = plainFrame(frame_audioControl, "frame_pauseButton", 60, 0, 41, 41);
    frame_stopButton = plainFrame(frame_audioControl, "frame_stopButton", 110, 0, 41, 41);
    QFont bold;
    bold.setBold(true);
    bold.setWeight(75);
    // One loop builds both captions, and comparing the slot's address tells them apart: the input
    // caption sits at x 9 and is 121 wide, the output caption at x 369 and 120 wide.
    for (QLabel** label : {&inputLabel, &outputLabel}) {
        const bool input = label == &inputLabel;
        *label = place<QLabel>(paramGroupBox, input ? "inputLabel" : "outputLabel", input ? 9 : 369, 20,
                               input ? 121 : 120, 20);
        setTextColour(*label, QColor(186, 115, 61), kDisabledGrey);
        (*label)->setFont(bold);
        (*label)->setCursor(Qt::ArrowCursor);
        (*label)->setAlignment(Qt::AlignCenter);
    }
    frameProgress = plainFrame(paramGroupBox, "frameProgress", 146, 63, 209, 16);
    // Source and destination choices sit below their captions, in 120 by 61 frames at x 20 and x
    // 360.
    frameOrig = choiceFrame(paramGroupBox, "frameOrig", 20, 40, 120, 61);
    // Three destinations share the frame's height; the sources' rows line up with theirs.
    rad_orig_file = radio(frameOrig, "rad_orig_file", 10, kSecondChoiceRow, 101);
    rad_orig_card = radio(frameOrig, "rad_orig_card", 10, kFirstChoiceRow, 101);
    frameDest = choiceFrame(paramGroupBox, "frameDest", 360, 40, 120, 61);
    rad_dest_file = radio(frameDest, "rad_dest_file", 27, kSecondChoiceRow, 90);
    rad_dest_card = radio(frameDest, "rad_dest_card", 27, kFirstChoiceRow, 84);
    rad_dest_card->setAutoFillBackground(false);
    rad_dest_mic = radio(frameDest, "rad_dest_mic", 27, kThirdChoiceRow, 90);
    // A WAVE file is chosen in a dialog: arrowing onto it must not open one.
    frameOrig->setChoices({rad_orig_card, rad_orig_file}, {rad_orig_file});
    // Each first list follows the rows from top to bottom: sound card at row 2, file at 21,
    // microphone at 40.
    frameDest->setChoices({rad_dest_card, rad_dest_file, rad_dest_mic}, {rad_dest_file});
    volImage = place<QLabel>(paramGroupBox, "volImage", 145, 81, 28, 20);
    volImage->setFrameShape(QFrame::StyledPanel);
    volImage->setCursor(Qt::ArrowCursor);
    volSliderFrame = plainFrame(paramGroupBox, "volSliderFrame", 171, 81, 184, 20);
    volumeSlider = place<QSlider>(volSliderFrame, "volumeSlider", 0, 4, 179, 10);
    volumeSlider->setCursor(Qt::PointingHandCursor);
    // Volume runs from 0 to 100 and starts halfway.
    volumeSlider->setMaximum(100);
    volumeSlider->setValue(50);
    volumeSlider->setOrientation(Qt::Horizontal);
    volumeSlider->setTickPosition(QSlider::NoTicks);
    vboxLayout1->addWidget(paramGroupBox);

    // Effect box.
    effectGroupBox = stacked<EffectPanel>(centralwidget, "effectGroupBox", 494, 144);
    // A default QPalette puts the panel back on the application's colours.
    effectGroupBox->setPalette(QPalette());
    volumeLabel_6 = rowLabel(effectGroupBox, "volumeLabel_6", 30, 92, 61, 18, true);
    volumeLabel_7 = place<QLabel>(effectGroupBox, "volumeLabel_7", 240, 92, 81, 18);
    volumeLabel_7->setAlignment(Qt::AlignCenter);
    volumeLabel_7->setCursor(Qt::ArrowCursor);
    setTextColour(volumeLabel_7, kDarkGrey, kDisabledGrey);
    // The source and destination fields tile one row at y 92 with their captions: Origem from 30
    // to 91, the source from 90 to 240, Destino from 240 to 321 and the destination from 321 to
    // 471.
    msg_dest = displayField(effectGroupBox, "msg_dest", 321, 92, 150, 18);
    setDisplayFieldColours(msg_dest, Qt::black, QColor(0, 0, 0, 254), QColor(255, 0, 0));
    msg_source = displayField(effectGroupBox, "msg_source", 90, 92, 150, 18);
    setDisplayFieldColours(msg_source, QColor(0, 0, 127), Qt::black, kDarkGrey);
    // Top row at y 15: the monitor check box from 30 to 261, bypass from 280 to 341 and the effect
    // list from 350 to 471.
    effectCombo = place<QComboBox>(effectGroupBox, "effectCombo", 350, 15, 121, 20);
    effectCombo->setCursor(Qt::PointingHandCursor);
    bypassCheckBox = place<QCheckBox>(effectGroupBox, "bypassCheckBox", 280, 15, 61, 20);
    bypassCheckBox->setCursor(Qt::PointingHandCursor);
    setTextColour(bypassCheckBox, kDarkGrey, kDisabledGrey);
    monitorCheckBox = place<QCheckBox>(effectGroupBox, "monitorCheckBox", 30, 15, 231, 20);
    monitorCheckBox->setCursor(Qt::PointingHandCursor);
    setTextColour(monitorCheckBox, kDarkGrey, kDisabledGrey);
    effectSlider = place<QSlider>(effectGroupBox, "effectSlider", 100, 40, 281, 31);
    effectSlider->setCursor(Qt::PointingHandCursor);
    effectSlider->setAutoFillBackground(false);
    // Effect strength runs from -100 to 100 and starts at 50. The arrow keys move it 25 at a time,
    // so crossing the whole range takes 8 steps.
    effectSlider->setMinimum(-100);
    effectSlider->setMaximum(100);
    effectSlider->setSingleStep(25);
    effectSlider->setPageStep(0);
    effectSlider->setValue(50);
    effectSlider->setSliderPosition(50);
    effectSlider->setTracking(true);
    effectSlider->setOrientation(Qt::Horizontal);
    effectSlider->setTickPosition(QSlider::TicksBelow);
    effectSlider->setTickInterval(0);
    volumeLabel_5 = rowLabel(effectGroupBox, "volumeLabel_5", 30, 44, 71, 20, false);
    // The scale labels run from min at x 97 to max at x 351, about 64 apart, under the slider that
    // spans x 100 to 381.
    maxLabel = scaleLabel(effectGroupBox, "maxLabel", 351);
    iqtLabel = scaleLabel(effectGroupBox, "iqtLabel", 158);
    midLabel = scaleLabel(effectGroupBox, "midLabel", 222);
    sqtLabel = scaleLabel(effectGroupBox, "sqtLabel", 287);
    minLabel = scaleLabel(effectGroupBox, "minLabel", 97);
    fsEdit = numberField(effectGroupBox, "fsEdit", 380, 91);
    fsEdit->setReadOnly(false);
    bufferLabel = rowLabel(effectGroupBox, "bufferLabel", 30, 117, 131, 18, true);
    fsLabel = place<QLabel>(effectGroupBox, "fsLabel", 263, 117, 121, 18);
    fsLabel->setFrameShape(QFrame::StyledPanel);
    setTextColour(fsLabel, Qt::black, kDisabledSand);
    bufferEdit = numberField(effectGroupBox, "bufferEdit", 165, 75);
    unitLabel = place<QLabel>(effectGroupBox, "unitLabel", 412, 70, 56, 16);
    unitLabel->setAlignment(Qt::AlignCenter);
    setTextColour(unitLabel, Qt::black, kDisabledSand);
    // Shows the effect value to the right of the slider; it is disabled like the other display
    // fields.
    effectEdit = displayField(effectGroupBox, "effectEdit", 410, 43, 61, 20);
    setDisplayFieldColours(effectEdit, QColor(0, 0, 127), Qt::black, kDarkGrey);

    QFont tickFont;
    // A point size of 5 keeps the "|" marks small enough for their 16-pixel labels.
    tickFont.setPointSize(5);
    QLabel** const tickSlots[] = {&label_1, &label_2, &label_3, &label_4, &label_5, &label_6,
                                  &label_7, &label_8, &label_9, &label_10, &label_11, &label_12};
    // Labels are created in kTicks order, and each is stored through its number, so label_n ends
    // up in member label_n whatever the table order.
    for (const Tick& t : kTicks) {
        const QByteArray name = "label_" + QByteArray::number(t.number);
        QLabel* l = place<QLabel>(effectGroupBox, name.constData(), t.x, 57, 16, 16);
        l->setFont(tickFont);
        l->setAlignment(Qt::AlignCenter);
        *tickSlots[t.number - 1] = l;
    }
    // Must follow the loop, since the tick labels it passes do not exist before it. It receives
    // the effect list, the slider, the five scale labels, the unit label, the value field and all
    // twelve ticks.
    effectGroupBox->setControls({effectCombo, effectSlider, minLabel, iqtLabel, midLabel, sqtLabel, maxLabel, unitLabel,
                                 effectEdit, {label_1, label_2, label_3, label_4, label_5, label_6, label_7, label_8,
                                              label_9, label_10, label_11, label_12}});
    vboxLayout1->addWidget(effectGroupBox);

    spacerItem = spacer();
    vboxLayout1->addItem(spacerItem);

    // Time plot panel.
    timeFrame = panelHeader(centralwidget, "timeFrame");
    {
        QPalette p;
        // The header's Window colour is the same green in every state; only Base changes when it
        // is disabled.
        setRole(p, QPalette::Base, QColor(255, 85, 255), QColor(128, 236, 131));
        setRole(p, QPalette::Window, QColor(128, 236, 131), QColor(128, 236, 131));
        timeFrame->setPalette(p);
    }
    timeExpandBtnFrame = expandButtonFrame(timeFrame, "timeExpandBtnFrame");
    {
        QPalette p;
        // Green while enabled, sand grey once disabled.
        setRole(p, QPalette::Window, QColor(128, 236, 131), kSand);
        timeExpandBtnFrame->setPalette(p);
    }
    timePlotLabel = panelTitle(timeFrame, "timePlotLabel", 1);
    {
        QPalette p;
        setRole(p, QPalette::WindowText, QColor(4, 22, 120), kDisabledGrey);
        setRole(p, QPalette::Base, QColor(255, 85, 255), kSand);
        setRole(p, QPalette::Window, kSand, kSand);
        timePlotLabel->setPalette(p);
    }
    vboxLayout1->addWidget(timeFrame);
    timePlotBox = plotBox(centralwidget, "timePlotBox", false);
    vboxLayout1->addWidget(timePlotBox);

    spacerItem1 = spacer();
    vboxLayout1->addItem(spacerItem1);

    // Spectrum plot panel.
    spectralFrame = panelHeader(centralwidget, "spectralFrame");
    {
        QPalette p;
        setRole(p, QPalette::Base, Qt::white, QColor(141, 236, 136));
        setRole(p, QPalette::Window, QColor(141, 236, 136), QColor(141, 236, 136));
        spectralFrame->setPalette(p);
    }
    spectralExpandBtnFrame = expandButtonFrame(spectralFrame, "spectralExpandBtnFrame");
    spectralPlotLabel = panelTitle(spectralFrame, "spectralPlotLabel", 0);
    {
        // The spectrum title sets nearly every role: sand grey with navy text in normal use, with
        // darker grey text when disabled.
        const QColor dark(106, 104, 100), mid(141, 139, 133), midlight(233, 231, 227);
        QPalette p;
        setRole(p, QPalette::WindowText, QColor(4, 22, 120), dark);
        setRole(p, QPalette::Button, kSand, kSand);
        setRole(p, QPalette::Window, kSand, kSand);
        setRole(p, QPalette::Light, Qt::white, Qt::white);
        setRole(p, QPalette::BrightText, Qt::white, Qt::white);
        setRole(p, QPalette::Base, Qt::white, kSand);
        setRole(p, QPalette::Midlight, midlight, midlight);
        setRole(p, QPalette::AlternateBase, midlight, kSand);
        setRole(p, QPalette::Dark, dark, dark);
        setRole(p, QPalette::Mid, mid, mid);
        setRole(p, QPalette::Text, Qt::black, dark);
        setRole(p, QPalette::ButtonText, Qt::black, dark);
        setRole(p, QPalette::Shadow, Qt::black, Qt::black);
        spectralPlotLabel->setPalette(p);
    }
    vboxLayout1->addWidget(spectralFrame);
    specPlotBox = plotBox(centralwidget, "specPlotBox", true);
    vboxLayout1->addWidget(specPlotBox);

    spacerItem2 = spacer();
    vboxLayout1->addItem(spacerItem2);

    // Bottom row.
    downFrame = make<QFrame>(centralwidget, "downFrame");
    downFrame->setMinimumSize(16, 31);
    downFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    downFrame->setPalette(QPalette());
    downFrame->setFrameShape(QFrame::NoFrame);
    downFrame->setFrameShadow(QFrame::Plain);
    closeButton = downButton(downFrame, "closeButton", 412, ":/image/buttons/close.png");
    closeButton->setDefault(false);
    optButton = downButton(downFrame, "optButton", 336, ":/image/buttons/options_16x16.png");
    optButton->setFlat(false);
    copyright = place<QFrame>(downFrame, "copyright", 155, 4, 179, 27);
    copyright->setFrameShape(QFrame::StyledPanel);
    copyright->setFrameShadow(QFrame::Raised);
    vboxLayout1->addWidget(downFrame);

    // Only here does the inner stack enter the central widget's layout, and setCentralWidget then
    // hands the central widget to the window.
    vboxLayout->addLayout(vboxLayout1);
    window->setCentralWidget(centralwidget);

    // Each caption names the control it stands by, for screen readers; the titles over the source and
    // destination choices name their groups instead (see retranslateUi).
    volumeLabel_5->setBuddy(effectSlider);
    volumeLabel_6->setBuddy(msg_source);
    volumeLabel_7->setBuddy(msg_dest);
    bufferLabel->setBuddy(bufferEdit);
    fsLabel->setBuddy(fsEdit);

    // Texts come last, once every widget they touch exists. connectSlotsByName then links the
    // window's slots to children by the object names set above.
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void guiAppClass::retranslateUi(QMainWindow* window)
{
    const QString transparent = QString::fromLatin1(kTransparent);
    window->setWindowTitle(tr("Trevalin"));
    // Clears any window-wide style sheet, so only the per-widget sheets below apply.
    window->setStyleSheet(QString());
    paramGroupBox->setTitle(tr("  Parâmetros de entrada / saída de áudio  "));
    inputLabel->setText(tr("Origem do áudio"));
    outputLabel->setText(tr("Destino do áudio"));
    // Copies the caption's current text, so it must follow the setText above; each call of
    // retranslateUi refreshes it.
    frameOrig->setAccessibleName(inputLabel->text());
    frameDest->setAccessibleName(outputLabel->text());
    rad_orig_file->setStyleSheet(transparent);
    rad_orig_file->setText(tr("Ficheiro WAVE"));
    rad_orig_card->setStyleSheet(transparent);
    rad_orig_card->setText(tr("Placa de som"));
    rad_dest_file->setStyleSheet(transparent);
    rad_dest_file->setText(tr("Ficheiro WAVE"));
    rad_dest_card->setStyleSheet(transparent);
    rad_dest_card->setText(tr("Placa de som"));
    rad_dest_mic->setStyleSheet(transparent);
    rad_dest_mic->setText(tr("Microfone"));
    volImage->setStyleSheet(transparent);
    volImage->setText(QString());
    volumeSlider->setToolTip(tr("Ajuste de volume"));
    volumeSlider->setAccessibleName(tr("Volume"));
    // FocusMark's rules are appended after the groove and handle rules.
    volumeSlider->setStyleSheet(QString::fromLatin1(kVolumeSliderStyle) + FocusMark::sliderHandle());
    effectGroupBox->setTitle(tr("  Caixa de efeitos  "));
    volumeLabel_6->setStyleSheet(transparent);
    volumeLabel_6->setText(tr("Origem"));
    volumeLabel_7->setText(tr("Destino"));
    msg_dest->setToolTip(tr("Destino do áudio"));
    msg_dest->setText(tr("test"));
    msg_source->setToolTip(tr("Origem do áudio"));
    msg_source->setText(tr("test"));
    effectGroupBox->listEffects();
    effectCombo->setToolTip(tr("Efeito actual"));
    bypassCheckBox->setToolTip(tr("Activar/Desactivar entrada/saída directa do áudio "));
    bypassCheckBox->setStyleSheet(transparent);
    bypassCheckBox->setText(tr(" Bypass"));
    monitorCheckBox->setToolTip(tr("Tocar também no dispositivo de saída a voz enviada aos outros programas"));
    monitorCheckBox->setStyleSheet(transparent);
    monitorCheckBox->setText(tr("Ouvir também a voz"));
    effectSlider->setToolTip(tr("Ajuste do efeito"));
    effectSlider->setAccessibleName(tr("Força do efeito"));
    effectSlider->setStyleSheet(QString::fromLatin1(kEffectSliderStyle) + FocusMark::sliderHandle());
    volumeLabel_5->setStyleSheet(transparent);
    volumeLabel_5->setText(tr("Factor"));
    for (QLabel* scale : {maxLabel, iqtLabel, midLabel, sqtLabel, minLabel})
        scale->setStyleSheet(transparent);
    fsEdit->setToolTip(tr("Frequência de amostragem (Hertz)"));
    fsEdit->setText(tr("test"));
    bufferLabel->setStyleSheet(transparent);
    bufferLabel->setText(tr("Tamanho do buffer"));
    fsLabel->setStyleSheet(transparent);
    fsLabel->setText(tr("Freq. Amostragem"));
    bufferEdit->setToolTip(tr("Tamanho do buffer de processamento (amostras)"));
    bufferEdit->setText(tr("test"));
    unitLabel->setStyleSheet(transparent);
    unitLabel->setText(QString());
    effectEdit->setText(QString());
    // Every kTicks number lies between 1 and 12, so tickLabel never returns null here.
    for (const Tick& t : kTicks)
        tickLabel(t.number)->setText(tr("|"));
    timePlotLabel->setStyleSheet(transparent);
    timePlotLabel->setText(tr("Representação temporal do sinal de entrada"));
    spectralPlotLabel->setStyleSheet(transparent);
    spectralPlotLabel->setText(tr("Representação espectral do sinal de entrada"));
    closeButton->setToolTip(tr("Sair do Trevalin"));
    closeButton->setText(tr("Sair"));
    optButton->setToolTip(tr("Opções do Trevalin"));
    optButton->setText(tr("Opções"));
}
