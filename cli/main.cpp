// trevalin-cli: runs Trevalin's processing engine from the command line, files or sound card.
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "ControlCommand.h"
#include "TrevalinVersion.h"
#include "VoiceStore.h"

#include "FileName.h"
#include "MessageLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[])
{
    CliInterrupt::reportWriteErrors();
    QCoreApplication app(argc, argv);
    // Portuguese for a Portuguese environment, English for every other.
    const QLocale::Language language =
        MessageLanguage::fromEnvironment() == QLocale::Portuguese ? QLocale::Portuguese : QLocale::English;
    QTranslator catalogue;
    if (catalogue.load(MessageLanguage::catalogue(language)))
        QCoreApplication::installTranslator(&catalogue);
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
