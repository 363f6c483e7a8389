// Evento: the main window's posted event, stamped so that a newer event of its type overtakes it.
#pragma once

#include <QEvent>

class Evento : public QEvent {
public:
    // Types 2001 to 2199 are the main window's own.
    static constexpr int kFirstType = 2001;
    static constexpr int kLastType = 2199;
    static constexpr int kSequenceModulo = 10000;

    enum Type {
        Factor = 2003,
        Bypass = 2010,
        Volume = 2011,
        Start = 2012,
        Stopped = 2013,
        Startup = 2021,
        InputFile = 2030,
        OutputFile = 2031
    };

    Evento(int type, int sequence)
        : QEvent(static_cast<QEvent::Type>(type))
        , sequence(sequence)
    {
    }

    static bool isOwnType(int type) { return type >= kFirstType && type <= kLastType; }

    const int sequence;
};
