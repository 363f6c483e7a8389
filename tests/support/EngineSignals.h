// EngineSignals: records the engine's signals as the window gets them, queued to the test's thread.
#pragma once

#include <QObject>
#include <QVector>

class AudioOperations;

class EngineSignals : public QObject {
    Q_OBJECT

public:
    explicit EngineSignals(AudioOperations* engine);

    // Runs the event loop until `count` audioStop() have arrived; false after timeoutMs.
    bool waitForStops(int count, int timeoutMs = 10000);

    int stops = 0;
    int errors = 0;
    QVector<float> progress;
};
