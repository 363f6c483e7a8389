/*
 * Counts the engine's stop and error signals and collects its progress values. Queued connections
 * deliver each one through this object's event loop, so the counters change only while that loop
 * runs, as waitForStops makes it run.
 */
#include "EngineSignals.h"

#include "AudioOperations.h"

#include <QTest>

EngineSignals::EngineSignals(AudioOperations* engine)
{
    connect(engine, &AudioOperations::audioStop, this, [this] { ++stops; }, Qt::QueuedConnection);
    connect(engine, &AudioOperations::throwErrorSignal, this, [this] { ++errors; }, Qt::QueuedConnection);
    connect(engine, &AudioOperations::percentageChanged, this, [this](float f) { progress.append(f); },
            Qt::QueuedConnection);
}

bool EngineSignals::waitForStops(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return stops >= count; }, timeoutMs);
}
