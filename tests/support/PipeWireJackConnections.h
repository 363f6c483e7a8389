// PipeWireJackConnections: the links of a PipeWire session as "port>other" entries, sorted: the
// engine's JACK connections on PipeWire's JACK side (`jack_lsp -c` under pw-jack), and the links that
// leave a native node's ports (`pw-link -l`).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a lister that prints each port on a line of its own and its peers indented under it; keeps the
// entries of the ports whose names start with prefix, each peer cleaned of the lister's arrow.
inline QStringList listedConnections(const QString& program, const QStringList& arguments, const QString& prefix)
{
    QProcess lister;
    lister.start(program, arguments);
    lister.waitForFinished(10000);
    QStringList found;
    QString port;
    for (const QString& line : QString::fromLocal8Bit(lister.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(' ')) {
            port = line;
            continue;
        }
        QString peer = line.trimmed();
        // pw-link marks the direction: only the links that leave the port are this port's own.
        if (peer.startsWith(QLatin1String("|<-")))
            continue;
        if (peer.startsWith(QLatin1String("|->")))
            peer = peer.mid(3).trimmed();
        if (port.startsWith(prefix))
            found << port + '>' + peer;
    }
    found.sort();
    return found;
}

inline QStringList trevalinConnections()
{
    return listedConnections("pw-jack", {"jack_lsp", "-c"}, "Trevalin:");
}

// The links from the ports of a native PipeWire node.
inline QStringList linksFrom(const QString& node)
{
    return listedConnections("pw-link", {"-l"}, node + ':');
}
