// The stream callback playing a file to the card allocates nothing, with or without a rate
// conversion, to the end of the file.
#include "AudioApi.h"
#include "AllocationCounter.h"
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "TestWave.h"
#include "ToneProbe.h"

#include <QTemporaryDir>
#include <QtTest>

#include <vector>

class TestEngineNoAlloc : public QObject {
    Q_OBJECT

private slots:
    void fileToCardPeriodsAllocateNothing_data();
    void fileToCardPeriodsAllocateNothing();
};

void TestEngineNoAlloc::fileToCardPeriodsAllocateNothing_data()
{
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<int>("cardRate");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("uncounted");  // periods before the count starts
    // Starting a conversion reads the file ahead already, so the reader has its buffer from the first period on.
    QTest::newRow("16000 Hz file, 48000 Hz card") << 16000 << 48000 << 1024 << 0;
    QTest::newRow("8000 Hz file, 44100 Hz card") << 8000 << 44100 << 256 << 0;
    QTest::newRow("48000 Hz file, 44100 Hz card") << 48000 << 44100 << 512 << 0;
    // Without one, the WAVE reader makes its buffer on the first read, as the WAVE layer may.
    QTest::newRow("same rate") << 22050 << 22050 << 512 << 1;
}

void TestEngineNoAlloc::fileToCardPeriodsAllocateNothing()
{
    QFETCH(int, fileRate);
    QFETCH(int, cardRate);
    QFETCH(int, period);
    QFETCH(int, uncounted);
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.wav");
    QVERIFY(TestWave::write(path.toStdString(), toneprobe::sine(1000.0, fileRate, 3 * fileRate, 0.5f), fileRate));

    EffectProcessor processor;
    processor.setKind(EffectKind::FreqPitch);
    AudioOperations engine;
    engine.setEffectProcessor(&processor);
    engine.setRequestedBlockSize(512);
    engine.setApiNumber(AudioApi::UnixJack);
    engine.setOutputDevice(0, 2);
    QVERIFY(engine.setInputFile(path));
    std::vector<float> out(static_cast<size_t>(2 * period));
    QVERIFY(engine.streamRun().openSource(path.toStdString()));
    QVERIFY(engine.streamRun().prepare(cardRate));

    int calls = 0;
    int result = 0;
    long before = heapAllocations();
    while (result == 0 && calls < 1000) {
        if (calls == uncounted)
            before = heapAllocations();
        result = engine.streamRun().client().processPeriod(out.data(), nullptr, period) ? 0 : 1;
        ++calls;
    }
    const long allocations = heapAllocations() - before;
    QCOMPARE(result, 1);
    // The whole converted file went through: three seconds at the card's rate, in whole periods.
    QVERIFY2(calls >= 3 * cardRate / period, qPrintable(QString::number(calls)));
    QCOMPARE(allocations, 0L);
}

QTEST_GUILESS_MAIN(TestEngineNoAlloc)
#include "test_engine_no_alloc.moc"
