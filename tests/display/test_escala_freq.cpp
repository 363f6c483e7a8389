// The scale strip: which labels it draws, where, and from the value its pointer holds at paint time.
#include "escalaFreq.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QtTest>

namespace {

// One entry per drawTextItem call: the baseline origin the painter passed in, the text, the font
// of the text item and the pen colour in force when it was drawn.
struct DrawnText {
    QPointF at;
    QString text;
    QFont font;
    QColor colour;
};

// Records every text the widget draws, with the baseline point, font and pen it used.
class TextRecorder : public QPaintEngine
{
public:
    // Claiming every feature means QPainter emulates nothing, so text reaches drawTextItem as text
    // items instead of being turned into paths or pixmaps first.
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // begin and end always succeed, and every draw override except drawTextItem discards its
    // input, so only text is recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // state is the painter state QPaintEngine keeps, so the pen colour is the one set at the
        // moment of drawing and not a later one.
        texts.append({p, item.text(), item.font(), state->pen().color()});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> texts;
};

// A paint device that sends all drawing to a TextRecorder while reporting the given widget's size
// and resolution, so fonts measure as they would on screen.
class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QWidget &widget)
        : reference(widget)
    {
    }
    // paintEngine is const but must return a non-const engine, which is why recorder is declared
    // mutable.
    QPaintEngine *paintEngine() const override { return &recorder; }
    QList<DrawnText> &texts() { return recorder.texts; }

protected:
    // The widget's own metrics, so that text is laid out as on screen.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return reference.width();
        case PdmHeight: return reference.height();
        case PdmWidthMM: return reference.widthMM();
        case PdmHeightMM: return reference.heightMM();
        case PdmNumColors: return reference.colorCount();
        case PdmDepth: return reference.depth();
        case PdmDpiX: return reference.logicalDpiX();
        case PdmDpiY: return reference.logicalDpiY();
        case PdmPhysicalDpiX: return reference.physicalDpiX();
        case PdmPhysicalDpiY: return reference.physicalDpiY();
        // A device pixel ratio of 1 makes the recorded points plain widget pixels, the units the
        // test compares against kWidth.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        // Any metric not handled above reads as 0.
        return 0;
    }

private:
    // Held by reference, so the widget must outlive the device; drawnTexts keeps both within one
    // call.
    const QWidget &reference;
    mutable TextRecorder recorder;
};

// The expected middle positions derive from this width: for label i the tick is at int(0.125 * i *
// 440 + 0.5) + 5, so label 1 centres on 60 and label 4 on 225.
constexpr int kWidth = 446;

QList<DrawnText> drawnTexts(escalaFreq &scale)
{
    RecordingDevice device(scale);
    // An empty QRegion renders the whole widget at offset zero, and leaving out
    // DrawWindowBackground keeps a background fill out of the recording.
    scale.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.texts();
}

} // namespace

class TestEscalaFreq : public QObject
{
    Q_OBJECT

private slots:
    void labelsForEndValue_data();
    void labelsForEndValue();
    void readsValueAtPaintTime();
};

// Each row fixes all nine label strings for one end value. The last label is the end value with
// its fraction dropped, for example 22.05 gives "22" and 10.67 gives "10".
void TestEscalaFreq::labelsForEndValue_data()
{
    QTest::addColumn<float>("endValue");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("spectrum at 44100 Hz") << 22.05f
        << QStringList{"0", "2.4", "5.2", "8.0", "10.8", "13.6", "16.5", "19.3", "22"};
    QTest::newRow("time at 44100 Hz") << 11.61f
        << QStringList{"0", "1.1", "2.6", "4.1", "5.6", "7.1", "8.6", "10.1", "11"};
    QTest::newRow("spectrum at 48000 Hz") << 24.0f
        << QStringList{"0", "2.6", "5.7", "8.7", "11.8", "14.9", "17.9", "21.0", "24"};
    // 512 samples at 48000 Hz come to about 10.667 ms, so the last label reads "10".
    QTest::newRow("time at 48000 Hz") << 512.0f / 48000.0f * 1000.0f
        << QStringList{"0", "0.9", "2.3", "3.7", "5.1", "6.5", "7.9", "9.3", "10"};
    QTest::newRow("spectrum at 8000 Hz") << 4.0f
        << QStringList{"0", "0.1", "0.7", "1.2", "1.8", "2.4", "2.9", "3.5", "4"};
    QTest::newRow("time at 8000 Hz") << 64.0f
        << QStringList{"0", "7.6", "15.7", "23.7", "31.8", "39.9", "47.9", "56.0", "64"};
}

void TestEscalaFreq::labelsForEndValue()
{
    QFETCH(float, endValue);
    QFETCH(QStringList, labels);
    QWidget parent;
    // The scale is given a pointer to this local, which must stay alive for as long as the scale
    // paints.
    float end = endValue;
    escalaFreq scale(&parent, &end);
    scale.setGeometry(0, 0, kWidth, 10);

    const QList<DrawnText> drawn = drawnTexts(scale);
    QStringList texts;
    for (const DrawnText &d : drawn)
        texts.append(d.text);
    QCOMPARE(texts, labels);

    // A single QFontMetrics is enough because every label is checked below to use the same family
    // and point size.
    const QFontMetrics metrics(drawn.first().font);
    for (int i = 0; i < drawn.size(); ++i) {
        const DrawnText &d = drawn.at(i);
        QCOMPARE(d.at.y(), 7.0);
        QCOMPARE(d.colour, QColor(145, 145, 145));
        QCOMPARE(d.font.family(), QStringLiteral("Verdana"));
        QCOMPARE(d.font.pointSize(), 7);
        const int textWidth = metrics.horizontalAdvance(d.text);
        // The first label is placed at x = 2 and the last ends flush with the right edge. Every
        // other label is centred on its tick.
        if (i == 0) {
            QCOMPARE(d.at.x(), 2.0);
        } else if (i == drawn.size() - 1) {
            QCOMPARE(int(d.at.x()) + textWidth, kWidth);
        } else {
            // Centred on the label's tick, the half width rounded down.
            const int centre = int(0.125f * i * (kWidth - 6) + 0.5f) + 5;
            // textWidth / 2 is integer division, so a 15-pixel label starts 7 pixels left of its
            // tick.
            QCOMPARE(int(d.at.x()), centre - textWidth / 2);
        }
    }
}

// Changing the pointed-to float with no call on the widget must change the next paint, so the
// labels have to come from the value at paint time and not from the one seen at construction.
void TestEscalaFreq::readsValueAtPaintTime()
{
    float end = 22.05f;
    QWidget parent;
    escalaFreq scale(&parent, &end);
    scale.setGeometry(0, 0, kWidth, 10);
    QCOMPARE(drawnTexts(scale).last().text, QStringLiteral("22"));
    end = 4.0f;
    const QList<DrawnText> drawn = drawnTexts(scale);
    // With the end value at 4.0, index 4 reads "1.8", the same as in the 8000 Hz spectrum row of
    // the data table.
    QCOMPARE(drawn.at(4).text, QStringLiteral("1.8"));
    QCOMPARE(drawn.last().text, QStringLiteral("4"));
}

QTEST_MAIN(TestEscalaFreq)
#include "test_escala_freq.moc"
