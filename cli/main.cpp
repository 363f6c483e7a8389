// trevalin-cli: runs Trevalin's processing engine from the command line, files or sound card.
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "ControlCommand.h"
#include "PipeRunner.h"
#include "TrevalinVersion.h"
#include "VoiceStore.h"

#include "FileName.h"
#include "MessageLanguage.h"
#include "WaveStream.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The program once its standard streams and write errors are seen to.
int runCli(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Portuguese for a Portuguese environment, English for every other.
    const QLocale::Language language =
        MessageLanguage::fromEnvironment() == QLocale::Portuguese ? QLocale::Portuguese : QLocale::English;
    QTranslator catalogue;
    if (catalogue.load(MessageLanguage::catalogue(language)))
        QCoreApplication::installTranslator(&catalogue);
    // The reader's own Portuguese line would only precede the English message.
    if (language != QLocale::Portuguese)
        WaveStream::setFormatNotice(false);
    // File names are the system's bytes, whatever the locale makes of them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FileName::fromBytes(QByteArray(argv[i]));
    if (arguments.value(0) == QLatin1String("control"))
        return ControlCommand().run(arguments.mid(1));
    CliOptions options;
    if (!options.parse(arguments)) {
        std::fprintf(stderr, "trevalin-cli: %s\n\n%s", FileName::toBytes(options.error()).constData(),
                     qPrintable(CliOptions::usage()));
        return CliRunner::BadUsage;
    }
    if (options.help) {
        std::printf("%s", qPrintable(CliOptions::usage()));
        return CliRunner::Done;
    }
    if (options.listVoices) {
        VoiceStore voices;
        voices.load();
        for (const VoiceStore::Voice& v : voices.voices())
            std::printf("%-16s %s, strength %d%s%s\n", FileName::toBytes(v.name).constData(),
                        VoicePreset::effectName(v.effect), v.strength, v.bypass ? ", bypass" : "",
                        v.saved ? "" : " (shipped)");
        return CliRunner::Done;
    }
    if (options.version) {
        std::printf("trevalin-cli %s\n", kTrevalinVersion);
        return CliRunner::Done;
    }
    CliRunner runner(options);
    return options.listDevices ? runner.listDevices() : runner.run();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Before anything opens a file that could take the number of a closed standard stream.
    PipeRunner::noteClosedStreams();
    CliInterrupt::reportWriteErrors();
    try {
        return runCli(argc, argv);
    } catch (const std::bad_alloc&) {
        // The run's objects are gone by now, and with them its hidden file and lock.
        std::fprintf(stderr, "trevalin-cli: %s\n", std::strerror(ENOMEM));
        return CliRunner::EngineError;
    }
}
