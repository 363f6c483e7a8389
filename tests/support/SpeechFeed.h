// SpeechFeed: speech played into the test PipeWire session's "Microphone" (through the sink
// "SpeechFeed" whose monitor the microphone repeats), and the pitch a recording of it has.
#pragma once

#include "PitchSignals.h"

#include <QProcess>
#include <QString>

#include <string>
#include <vector>

class SpeechFeed {
public:
    static constexpr const char* kSink = "SpeechFeed";
    // The recorded speech: one speaker, 16000 Hz.
    static QString speechFile() { return QStringLiteral(TREVALIN_TEST_DATA "/speech/speech16k.wav"); }

    ~SpeechFeed()
    {
        if (player_.state() != QProcess::NotRunning) {
            player_.kill();
            player_.waitForFinished(5000);
        }
    }

    // Starts playing the speech; false when the player did not start.
    bool play()
    {
        player_.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QString::fromLatin1(kSink), speechFile()});
        return player_.waitForStarted(5000);
    }
    // Waits for the end of the speech; true when the player played it all.
    bool finish(int timeoutMs = 30000)
    {
        return player_.waitForFinished(timeoutMs) && player_.exitStatus() == QProcess::NormalExit &&
               player_.exitCode() == 0;
    }
    QString errors() { return QString::fromLocal8Bit(player_.readAllStandardError()); }

    // Median pitch (Hz) of the clearly voiced frames of a signal at rate fs; 0 when none.
    static double medianPitch(const std::vector<float>& x, int fs)
    {
        const pitchtest::Analysis a(fs);
        if (static_cast<int>(x.size()) < a.frame + a.maxLag + 2 + a.hop)
            return 0.0;
        const int frames = static_cast<int>(x.size() - a.frame - a.maxLag - 2) / a.hop;
        const pitchtest::Track track = pitchtest::pitchTrack(a, x, 0, frames);
        std::vector<double> voiced;
        for (double f : track.frequency)
            if (f > 0.0)
                voiced.push_back(f);
        return pitchtest::median(voiced);
    }
    // The speech file's own median pitch.
    static double speechPitch()
    {
        std::vector<float> speech;
        int fs = 0;
        return pitchtest::readWave16(speechFile().toStdString(), speech, fs) ? medianPitch(speech, fs) : 0.0;
    }

    // How far a recording of the speech has its pitch moved: its median pitch over the speech's own.
    static double pitchRatio(const std::vector<float>& recorded, int fs) { return medianPitch(recorded, fs) / speechPitch(); }

private:
    QProcess player_;
};
