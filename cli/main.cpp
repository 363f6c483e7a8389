// trevalin-cli: runs Trevalin's processing engine from the command line, files or sound card.
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "PipeRunner.h"
#include "TrevalinVersion.h"

#include "FileName.h"
#include "WaveStream.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The language of messages as the C library chooses it: the first of LC_ALL, LC_MESSAGES and LANG
// that is set.
bool portugueseMessages()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return QByteArray(value).startsWith("pt");
    }
    return false;
}

// The program once its standard streams and write errors are seen to.
int runCli(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The messages shared with the window are written in Portuguese; everyone else reads English.
    QTranslator english;
    if (!portugueseMessages()) {
        if (english.load(QStringLiteral(":translations/translations/trevalin_en")))
            QCoreApplication::installTranslator(&english);
        // The reader's own Portuguese line would only precede the English message.
        WaveStream::setFormatNotice(false);
    }
    CliOptions options;
    // File names are the system's bytes, whatever the locale makes of them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FileName::fromBytes(QByteArray(argv[i]));
    if (!options.parse(arguments)) {
        std::fprintf(stderr, "trevalin-cli: %s\n\n%s", FileName::toBytes(options.error()).constData(),
                     qPrintable(CliOptions::usage()));
        return CliRunner::BadUsage;
    }
    if (options.help) {
        std::printf("%s", qPrintable(CliOptions::usage()));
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
