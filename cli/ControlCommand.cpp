// ControlCommand: trevalin-cli control: changes the voice of the running Trevalin through its
// remote control on the session bus.
#include "ControlCommand.h"

#include "ControlService.h"
#include "SessionBus.h"
#include "FileName.h"
#include "VoiceControl.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <algorithm>
#include <cstdio>

namespace {

// Sends one command to a running Trevalin over the session bus and prints what the program reports
// afterwards. run() checks that the command and its argument count fit, that the bus can be used
// and that the service is registered. It then builds the remote interface, keeps a pointer to it
// in remote_ and hands off to one handler per command. The handlers read and write properties
// through the standard Properties interface's Get and Set calls, using get() and set(), or call
// methods directly. They return Done, BadUsage or NothingRuns, and after a change run() reads back
// the affected properties with status().
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The order matters: status prints all five, and a voice change prints only the first three
// (Voice, Effect, Strength).
const QStringList kAllProperties{"Voice", "Effect", "Strength", "Bypass", "State"};

// Booleans print as on or off, and every other value prints through its string form.
QString shown(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return value.toString();
}

}  // namespace

QString ControlCommand::usage()
{
    // Written to stderr with exit status 2 when no command is given, and to stdout with status 0
    // for --help.
    return QStringLiteral(
        "Usage: trevalin-cli control COMMAND\n"
        "Changes the voice of the Trevalin that runs now (the window, or trevalin-cli from the card)\n"
        "through its remote control on the session bus, pt.kestrun.Trevalin.\n"
        "\n"
        "Commands:\n"
        "  status                  the voice, effect, strength, bypass and state\n"
        "  voice NAME|next|previous  a voice by name, or the next or previous of the list\n"
        "  effect NAME|INDEX       an effect, at its starting strength\n"
        "  strength N|+N|-N|=N     set N, move up or down by N (within the effect's range),\n"
        "                          or set a negative value, e.g. =-30\n"
        "  bypass on|off|toggle    pass the input through, or not\n"
        "  play|pause|stop         the transport\n"
        "\n"
        "Exit status: 0 done, 1 no Trevalin runs, 2 bad usage or a value that is refused.\n");
}

// Returns the status it was given, so callers can write return fail(...).
int ControlCommand::fail(int status, const QString& message)
{
    std::fprintf(stderr, "trevalin-cli: control: %s\n", FileName::toBytes(message).constData());
    return status;
}

bool ControlCommand::get(const char* property, QVariant& value)
{
    // Get takes the remote interface's name and the property name; a reply that is invalid,
    // whether an error or no answer, leaves value untouched.
    const QDBusReply<QVariant> reply =
        remote_->connection().call(QDBusMessage::createMethodCall(remote_->service(), remote_->path(), kPropertiesInterface,
                                                                  QStringLiteral("Get"))
                                   << remote_->interface() << QLatin1String(property));
    if (!reply.isValid())
        return false;
    value = reply.value();
    return true;
}

bool ControlCommand::set(const char* property, const QVariant& value)
{
    // The value has to be wrapped in QDBusVariant so it travels as a variant, which is what Set
    // takes. Any reply but a method return, including a refusal of the value, counts as failure.
    const QDBusMessage reply = remote_->connection().call(
        QDBusMessage::createMethodCall(remote_->service(), remote_->path(), kPropertiesInterface, QStringLiteral("Set"))
        << remote_->interface() << QLatin1String(property) << QVariant::fromValue(QDBusVariant(value)));
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool ControlCommand::call(const char* method)
{
    return remote_->call(QLatin1String(method)).type() == QDBusMessage::ReplyMessage;
}

int ControlCommand::run(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments[0] == QLatin1String("--help")) {
        std::fputs(qPrintable(usage()), arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? BadUsage : Done;
    }
    const QString command = arguments[0];
    const bool takesValue = QStringList{"voice", "effect", "strength", "bypass"}.contains(command);
    const bool alone = QStringList{"status", "play", "pause", "stop"}.contains(command);
    // "strength +5" passes with two arguments, while "status now" fails because status takes one.
    // A word that is in neither list fails whatever the count, and the message repeats every
    // argument.
    if ((!takesValue && !alone) || arguments.size() != (takesValue ? 2 : 1))
        return fail(BadUsage, QStringLiteral("unknown command \"%1\"; see trevalin-cli control --help")
                                  .arg(arguments.join(QLatin1Char(' '))));

    // Checked before sessionBus() is touched; the reason given is reported with exit status 1.
    if (QString why; !SessionBus::threadAvailable(&why))
        return fail(NothingRuns, why);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QLatin1String(ControlService::kServiceName);
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service))
        return fail(NothingRuns, QStringLiteral("no Trevalin is running (nothing answers on the session bus as %1)")
                                     .arg(service));
    QDBusInterface remote(service, QLatin1String(ControlService::kObjectPath),
                          QLatin1String(ControlService::kInterface), bus);
    // remote_ points to this local object, so it is only valid until run() returns, and the
    // handlers below must only be called from here.
    remote_ = &remote;

    int result = Done;
    // status returns straight away, with no read-back afterwards.
    if (command == QLatin1String("status"))
        return status(kAllProperties);
    if (command == QLatin1String("voice"))
        result = voice(arguments[1]);
    else if (command == QLatin1String("effect"))
        result = effect(arguments[1]);
    else if (command == QLatin1String("strength"))
        result = strength(arguments[1]);
    else if (command == QLatin1String("bypass"))
        result = bypass(arguments[1]);
    else if (!call(command == QLatin1String("play") ? "Play" : command == QLatin1String("pause") ? "Pause" : "Stop"))
        result = NothingRuns;
    // A BadUsage from a handler has already been printed and is passed on unchanged. A NothingRuns
    // from a handler has printed nothing, so it gets its message here.
    if (result != Done)
        return result == NothingRuns ? fail(NothingRuns, QStringLiteral("Trevalin stopped answering")) : result;
    // A trevalin-cli run ends with its stop, and may be gone before it could be asked.
    QVariant state;
    // If State cannot be read after a stop, the process is taken as gone and the run is reported
    // as stopped with status 0.
    if (command == QLatin1String("stop") && !get("State", state)) {
        std::printf("state: %s\n", qPrintable(ControlService::stateName(VoiceControl::Stopped)));
        return Done;
    }
    // What the voice is now, as the program took it.
    return status(command == QLatin1String("voice") ? kAllProperties.mid(0, 3)
                  : command == QLatin1String("effect") ? QStringList{"Effect", "Strength"}
                  : command == QLatin1String("strength") ? QStringList{"Strength"}
                  : command == QLatin1String("bypass") ? QStringList{"Bypass"}
                                                          : QStringList{"State"});
}

int ControlCommand::status(const QStringList& names)
{
    // Stops at the first property that cannot be read, after the earlier lines have already been
    // printed; labels are lower-cased, so Strength prints as "strength: 40".
    for (const QString& name : names) {
        QVariant value;
        if (!get(qPrintable(name), value))
            return fail(NothingRuns, QStringLiteral("Trevalin stopped answering"));
        std::printf("%s: %s\n", qPrintable(name.toLower()), FileName::toBytes(shown(value)).constData());
    }
    return Done;
}

int ControlCommand::bypass(const QString& word)
{
    QVariant now;
    // The current value is read even for on and off: this confirms the program still answers, and
    // toggle needs it.
    if (!get("Bypass", now))
        return NothingRuns;
    bool on = false;
    if (word == QLatin1String("on"))
        on = true;
    else if (word == QLatin1String("toggle"))
        on = !now.toBool();
    else if (word != QLatin1String("off"))
        return fail(BadUsage, QStringLiteral("bypass: \"%1\" is not on, off or toggle").arg(word));
    return set("Bypass", on) ? Done : NothingRuns;
}

int ControlCommand::voice(const QString& word)
{
    // next and previous are method calls, so no check against the voice list is made for them.
    if (word == QLatin1String("next"))
        return call("NextVoice") ? Done : NothingRuns;
    if (word == QLatin1String("previous"))
        return call("PreviousVoice") ? Done : NothingRuns;
    QVariant names;
    if (!get("Voices", names))
        return NothingRuns;
    const QStringList list = names.toStringList();
    // The name is matched without regard to case, but it is sent as typed, not in the list's
    // spelling.
    if (!list.contains(word, Qt::CaseInsensitive))
        return fail(BadUsage, QStringLiteral("no voice \"%1\"; the voices: %2").arg(word, list.join(QStringLiteral(", "))));
    return set("Voice", word) ? Done : NothingRuns;
}

int ControlCommand::effect(const QString& word)
{
    QVariant names;
    if (!get("Effects", names))
        return NothingRuns;
    const QStringList list = names.toStringList();
    bool isIndex = false;
    const int index = word.toInt(&isIndex);
    // A name or an index is accepted. With four effects, "3" passes and "4" is refused. Either way
    // the word is sent as the string the user typed.
    if (!list.contains(word, Qt::CaseInsensitive) && !(isIndex && index >= 0 && index < list.size()))
        return fail(BadUsage, QStringLiteral("no effect \"%1\"; the effects: %2").arg(word, list.join(QStringLiteral(", "))));
    return set("Effect", word) ? Done : NothingRuns;
}

int ControlCommand::strength(const QString& word)
{
    QVariant now, low, high;
    if (!get("Strength", now) || !get("StrengthMinimum", low) || !get("StrengthMaximum", high))
        return NothingRuns;
    // "+N" and "-N" move the strength, "N" and "=N" set it.
    const bool relative = word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-'));
    const QString number = word.startsWith(QLatin1Char('=')) ? word.mid(1) : word;
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok)
        return fail(BadUsage, QStringLiteral("strength: \"%1\" is not N, +N, -N or =N").arg(word));
    int wanted = value;
    if (relative)
        wanted = std::clamp(now.toInt() + value, low.toInt(), high.toInt());
    else if (value < low.toInt() || value > high.toInt())
        return fail(BadUsage, QStringLiteral("strength: %1 is outside %2..%3 for the effect in use")
                                  .arg(value)
                                  .arg(low.toInt())
                                  .arg(high.toInt()));
    // The program can still refuse the value, and that refusal is reported as NothingRuns.
    return set("Strength", wanted) ? Done : NothingRuns;
}
