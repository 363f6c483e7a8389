// PulseRecorder: a recording made by a plain PulseAudio client (parec) from a source of the test
// PipeWire session, as a 16-bit WAVE file at the session's rate.
#pragma once

#include <QProcess>
#include <QString>

class PulseRecorder {
public:
    static constexpr int kRate = 48000;
    static constexpr int kLatencyMs = 20;

    ~PulseRecorder() { stop(); }

    // Starts recording `channels` of `source` into `path`; false when parec did not start.
    bool start(const QString& source, const QString& path, unsigned channels = 1)
    {
        // Short fragments: what the server still holds when parec is ended is lost.
        parec_.start(QStringLiteral("parec"), {QStringLiteral("-d"), source, QStringLiteral("--rate=%1").arg(kRate),
                                               QStringLiteral("--channels=%1").arg(channels),
                                               QStringLiteral("--format=s16le"), QStringLiteral("--latency-msec=%1").arg(kLatencyMs),
                                               QStringLiteral("--file-format=wav"), path});
        if (!parec_.waitForStarted(5000))
            return false;
        // parec exits at once when the source does not exist.
        return !parec_.waitForFinished(500);
    }
    // Ends the recording; parec then completes the file's header. True when it was still recording.
    bool stop()
    {
        if (parec_.state() == QProcess::NotRunning)
            return false;
        parec_.terminate();
        return parec_.waitForFinished(5000);
    }
    QString errors() { return QString::fromLocal8Bit(parec_.readAllStandardError()); }

private:
    QProcess parec_;
};
