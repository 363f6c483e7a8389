// Every text of the main window, the options dialog and the WAVE file dialog fits its widget in the
// application's font, in both interface languages: measured with the font metrics and the style.
#include "MainWindow.h"
#include "WindowTour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// What one text needs and the room its widget gives it.
struct Fit {
    QString text;
    QSize need;
    QSize room;
};
using Measure = std::function<QList<Fit>(QWidget*)>;

QStyle* styleOf(QWidget* w)
{
    return w->style();
}

QList<Fit> radioOrCheck(QWidget* w)
{
    auto* b = static_cast<QAbstractButton*>(w);
    // The style draws the text in the rectangle right of the indicator.
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const bool radio = w->inherits("QRadioButton");
    const QRect contents = styleOf(b)->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
    const QFontMetrics fm(b->font());
    return {{b->text(), QSize(fm.horizontalAdvance(b->text()), fm.height()), contents.size()}};
}

QList<Fit> pushButton(QWidget* w)
{
    auto* b = static_cast<QPushButton*>(w);
    const QFontMetrics fm(b->font());
    QStyleOptionButton option;
    option.initFrom(b);
    const int margins = styleOf(b)->pixelMetric(QStyle::PM_ButtonMargin, &option, b) +
                        2 * styleOf(b)->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, b);
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    const QSize need(fm.horizontalAdvance(b->text()) + icon + margins, fm.height());
    return {{b->text(), need, b->size()}};
}

QList<Fit> label(QWidget* w)
{
    auto* l = static_cast<QLabel*>(w);
    if (l->wordWrap())
        return {{l->text(), QSize(0, l->heightForWidth(l->width())), l->size()}};
    // Across, the label's own size hint; upwards, the ink of the text inside the frame, since the
    // short scale labels have room for the digits but not for a whole line's descent.
    const QFontMetrics fm(l->font());
    const int ink = fm.tightBoundingRect(l->text()).height();
    return {{l->text(), QSize(l->sizeHint().width(), ink + 2 * l->frameWidth() + 2 * l->margin()), l->size()}};
}

QList<Fit> groupBox(QWidget* w)
{
    auto* g = static_cast<QGroupBox*>(w);
    return {{g->title(), QSize(g->minimumSizeHint().width(), 0), g->size()}};
}

QList<Fit> lineEdit(QWidget* w)
{
    auto* e = static_cast<QLineEdit*>(w);
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->rect();
    option.lineWidth = e->hasFrame() ? styleOf(e)->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = styleOf(e)->subElementRect(QStyle::SE_LineEditContents, &option, e);
    const QMargins margins = e->textMargins();
    // The line edit keeps two pixels free on either side of its text.
    const QSize room(contents.width() - margins.left() - margins.right() - 4,
                     contents.height() - margins.top() - margins.bottom());
    const QFontMetrics fm(e->font());
    return {{e->text(), QSize(fm.horizontalAdvance(e->text()), fm.height()), room}};
}

QList<Fit> comboBox(QWidget* w)
{
    auto* c = static_cast<QComboBox*>(w);
    const QFontMetrics fm(c->font());
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = false;
    QList<Fit> fits;
    for (int i = 0; i < c->count(); ++i) {
        const QSize text(fm.horizontalAdvance(c->itemText(i)), fm.height());
        // The style's width for the text, the frame and the arrow; the height is the text's own.
        const QSize need(styleOf(c)->sizeFromContents(QStyle::CT_ComboBox, &option, text, c).width(), fm.height());
        fits << Fit{c->itemText(i), need, c->size()};
    }
    return fits;
}

int depthOf(QTreeWidgetItem* item)
{
    int depth = 0;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

QList<Fit> treeWidget(QWidget* w)
{
    auto* t = static_cast<QTreeWidget*>(w);
    QList<Fit> fits;
    const QFontMetrics headerMetrics(t->header()->font());
    const int headerMargin = 2 * styleOf(t)->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t);
    for (int column = 0; column < t->columnCount(); ++column) {
        if (t->isColumnHidden(column))
            continue;
        const QString title = t->headerItem()->text(column);
        fits << Fit{title, QSize(headerMetrics.horizontalAdvance(title) + headerMargin, 0),
                    QSize(t->header()->sectionSize(column), 0)};
    }
    // Items: indentation, the item view's text margins, and the text (its widest word when it wraps).
    const int textMargins = 2 * (styleOf(t)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QFontMetrics fm(item->font(0));
        int textWidth = 0;
        if (t->wordWrap()) {
            for (const QString& word : item->text(0).split(QLatin1Char(' ')))
                textWidth = std::max(textWidth, fm.horizontalAdvance(word));
        } else {
            textWidth = fm.horizontalAdvance(item->text(0));
        }
        const int indent = (depthOf(item) + (t->rootIsDecorated() ? 1 : 0)) * t->indentation();
        fits << Fit{item->text(0), QSize(indent + textMargins + textWidth, 0), QSize(t->columnWidth(0), 0)};
    }
    return fits;
}

// One row per kind of widget that shows a text; the first kind a widget belongs to measures it.
struct Kind {
    const char* className;
    Measure measure;
};
const Kind kKinds[] = {
    {"QRadioButton", radioOrCheck}, {"QCheckBox", radioOrCheck}, {"QPushButton", pushButton},
    {"QLabel", label},              {"QGroupBox", groupBox},     {"QLineEdit", lineEdit},
    {"QComboBox", comboBox},        {"QTreeWidget", treeWidget},
};

// Measures every shown widget of window, adding each text that does not fit to problems; returns how
// many texts were measured.
int checkWindow(QWidget* window, const QString& where, QStringList* problems)
{
    int measured = 0;
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        w->ensurePolished();
        for (const Kind& kind : kKinds) {
            if (!w->inherits(kind.className))
                continue;
            for (const Fit& fit : kind.measure(w)) {
                if (fit.text.isEmpty())
                    continue;
                ++measured;
                const bool fits = fit.need.width() <= fit.room.width() && fit.need.height() <= fit.room.height();
                if (!fits)
                    *problems << QStringLiteral("%1: %2 \"%3\" needs %4 x %5, has %6 x %7")
                                     .arg(where, w->objectName(), fit.text)
                                     .arg(fit.need.width())
                                     .arg(fit.need.height())
                                     .arg(fit.room.width())
                                     .arg(fit.room.height());
            }
            break;
        }
    }
    return measured;
}

}  // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextFits_data();
    void everyTextFits();

private:
    WindowTour tour_;
};

void TestTextFit::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Names as the two APIs report them on a usual machine.
    tour_.alsa.devices = {fakeDevice("HDA Intel PCH: ALC3246 Analog (hw:0,0)", 2, 2, 2,
                                     {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000}, true, true),
                          fakeDevice("USB Audio Device: - (hw:1,0)", 1, 2, 1, {44100, 48000})};
    tour_.jack.devices = {fakeDevice("system", 2, 2, 2, {44100})};
}

void TestTextFit::everyTextFits_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Portuguese") << int(MainWindow::Portuguese);
    QTest::newRow("English") << int(MainWindow::English);
}

void TestTextFit::everyTextFits()
{
    QFETCH(int, language);
    QStringList problems;
    QMap<WindowTour::Stop, int> measured;
    // A first start: the options dialog with the system's default devices chosen, then the main window
    // with each effect's scale, then the file dialog.
    QVERIFY(tour_.run(language, [&](WindowTour::Stop stop, QWidget* w) {
        QCOMPARE(QApplication::font().family(), InterfaceSetup::interfaceFont().family());
        if (stop == WindowTour::Main) {
            auto* window = static_cast<MainWindow*>(w);
            for (int kind = 0; kind < 7; ++kind) {
                window->update_effect(kind);
                measured[stop] += checkWindow(w, QStringLiteral("main window, effect %1").arg(kind), &problems);
            }
            // A file name with an underscore, which a field too low for the font loses.
            window->form().msg_source->setText(QStringLiteral("voz_gravada.wav"));
            // What shows only with the microphone for other programs chosen.
            window->form().monitorCheckBox->show();
        } else if (stop == WindowTour::FileDialog) {
            w->findChild<QLineEdit*>(QStringLiteral("lineEditIn"))->setText(QStringLiteral("C:\\voz_1.wav"));
            w->findChild<QLineEdit*>(QStringLiteral("lineEditOut"))->setText(QStringLiteral("C:\\voz_2.wav"));
        }
        measured[stop] += checkWindow(w, QStringLiteral("window %1").arg(stop), &problems);
    }));
    QCOMPARE(measured.size(), 3);
    for (int count : measured)
        QVERIFY(count > 0);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
