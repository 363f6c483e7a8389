// The file progress bar: clamping, how many pixels a fraction fills, and repaints only on change.
#include "ProgressGraph.h"

#include <QImage>
#include <QtTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Public so the test can read the count directly.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint event through to the bar, so counting does not change
        // what is drawn.
        return false;
    }
};

int greenPixelsInMiddleRow(ProgressGraph &bar)
{
    // Row 3 of the 8-pixel-high bar lies inside the white outline. Only exact pure green counts as
    // filled.
    const QImage image = bar.grab().toImage();
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, 3) == QColor(0, 255, 0) ? 1 : 0;
    return count;
}

} // namespace

class TestProgressGraph : public QObject
{
    Q_OBJECT

private slots:
    void takesParentWidth();
    void fillsByTheRoundingRule_data();
    void fillsByTheRoundingRule();
    void repaintsOnlyWhenPixelsChange();
};

void TestProgressGraph::takesParentWidth()
{
    QWidget frame;
    frame.resize(209, 16);
    ProgressGraph bar(&frame);
    // The bar takes its parent's width and a fixed height of 8.
    QCOMPARE(bar.size(), QSize(209, 8));
    QCOMPARE(bar.progress(), 0.0f);
    QCOMPARE(greenPixelsInMiddleRow(bar), 0);
}

// Each row gives the value set, the value expected back after clamping, and the filled pixel count
// for a 100-pixel bar. NaN is stored as 0, and values above 1 fill 98 pixels.
void TestProgressGraph::fillsByTheRoundingRule_data()
{
    QTest::addColumn<float>("val");
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("pixels");
    QTest::newRow("half: 49.5 truncated") << 0.5f << 0.5f << 49;
    QTest::newRow("too little for a pixel") << 0.004f << 0.004f << 0;
    QTest::newRow("just enough for a pixel") << 0.0052f << 0.0052f << 1;
    QTest::newRow("negative clamps to empty") << -0.5f << 0.0f << 0;
    QTest::newRow("above one clamps to full") << 1.7f << 1.0f << 98;
    QTest::newRow("not a number counts as empty") << std::numeric_limits<float>::quiet_NaN() << 0.0f << 0;
}

void TestProgressGraph::fillsByTheRoundingRule()
{
    QFETCH(float, val);
    QFETCH(float, stored);
    QFETCH(int, pixels);
    QWidget frame;
    frame.resize(100, 16);
    ProgressGraph bar(&frame);
    // Setting 0.3 first means each row's value replaces a partly filled bar instead of the initial
    // empty one.
    bar.setValue(0.3f);
    bar.setValue(val);
    QCOMPARE(bar.progress(), stored);
    QCOMPARE(bar.filledPixels(), pixels);
    QCOMPARE(greenPixelsInMiddleRow(bar), pixels);
    // The white outline stays round the bar, full or empty.
    const QImage image = bar.grab().toImage();
    // Pixel 0 of the middle row and pixels 50 of the top and bottom rows belong to the outline.
    QCOMPARE(image.pixelColor(0, 3), QColor(Qt::white));
    QCOMPARE(image.pixelColor(50, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(50, 6), QColor(Qt::white));
}

void TestProgressGraph::repaintsOnlyWhenPixelsChange()
{
    QWidget frame;
    frame.resize(100, 16);
    ProgressGraph bar(&frame);
    // The frame is shown and exposed so that updates really produce paint events. processEvents
    // then flushes the first paint before counting starts.
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar.installEventFilter(&counter);

    // Counts are cumulative and rise only when the filled pixel count changes. 0.501 and 0.5005
    // stay at 49 pixels, and 0.0 after -1.0 stays empty, so neither adds a paint.
    const struct {
        float val;
        int paints;
    } steps[] = {
        {0.004f, 0},  // still empty
        {0.5f, 1},    // 49 pixels
        {0.501f, 1},  // still 49
        {0.5005f, 1}, // still 49
        {0.6f, 2},    // 59 pixels
        {-1.0f, 3},   // empty again
        {0.0f, 3},
    };
    for (const auto &step : steps) {
        bar.setValue(step.val);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, step.paints);
    }
}

QTEST_MAIN(TestProgressGraph)
#include "test_progress_graph.moc"
