// PipeWireJackConnections: the engine's JACK connections on PipeWire's JACK side, as `jack_lsp -c`
// prints them under pw-jack: "port>other" entries, sorted.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

inline QStringList trevalinConnections()
{
    QProcess lsp;
    lsp.start("pw-jack", {"jack_lsp", "-c"});
    lsp.waitForFinished(10000);
    QStringList found;
    QString port;
    for (const QString& line : QString::fromLocal8Bit(lsp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(' '))
            port = line;
        else if (port.startsWith("Trevalin:"))
            found << port + '>' + line.trimmed();
    }
    found.sort();
    return found;
}
