// trevalin-cli: runs Trevalin's processing engine from the command line, files or sound card.
#include "CliOptions.h"
#include "CliRunner.h"
#include "TrevalinVersion.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    CliOptions options;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (!options.parse(arguments)) {
        std::fprintf(stderr, "trevalin-cli: %s\n\n%s", qPrintable(options.error()), qPrintable(CliOptions::usage()));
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
