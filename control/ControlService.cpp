// ControlService: the voice's remote control on the session bus.
#include "ControlService.h"

#include "ControlAdaptor.h"
#include "SessionBus.h"
#include "VoiceControl.h"
#include "VoicePreset.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

const char* const ControlService::kServiceName = "pt.kestrun.Trevalin";
const char* const ControlService::kObjectPath = "/pt/kestrun/Trevalin";
const char* const ControlService::kInterface = "pt.kestrun.Trevalin";

QString ControlService::stateName(int state)
{
    // Any value other than Running or Paused reads as "stopped".
    switch (state) {
    case VoiceControl::Running: return QStringLiteral("running");
    case VoiceControl::Paused: return QStringLiteral("paused");
    default: return QStringLiteral("stopped");
    }
}

ControlService::ControlService(VoiceControl& control, QObject* parent)
    : QObject(parent)
    , control_(control)
{
    // Made a child of this object, the adaptor is deleted with the service.
    new ControlAdaptor(this);
}

ControlService::~ControlService()
{
    // Only what a successful start() registered is undone.
    if (!started_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(kObjectPath));
    bus.unregisterService(QLatin1String(kServiceName));
}

bool ControlService::start()
{
    // This check comes before sessionBus() is touched, since that first connection is the one that
    // could wait for ever.
    if (!SessionBus::threadAvailable(&error_)) {
        noThread_ = true;
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error_ = bus.lastError().message();
        return false;
    }
    // One voice answers to the name: a second program leaves it to the first.
    const auto reply = bus.interface()->registerService(QLatin1String(kServiceName), QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        // A valid reply that is not ServiceRegistered means another program holds the name; an
        // invalid reply is a bus error.
        nameTaken_ = reply.isValid();
        error_ = reply.isValid() ? QStringLiteral("%1 is taken by another program").arg(QLatin1String(kServiceName))
                                 : reply.error().message();
        return false;
    }
    if (!bus.registerObject(QLatin1String(kObjectPath), this)) {
        error_ = bus.lastError().message();
        // The name is given back so that a failed start holds nothing on the bus.
        bus.unregisterService(QLatin1String(kServiceName));
        return false;
    }
    started_ = true;
    // The baseline, so the first publish() announces only what changed after start().
    published_ = properties();
    return true;
}

QVariantMap ControlService::properties() const
{
    return {{QStringLiteral("Voice"), control_.voice()},
            {QStringLiteral("Effect"), QString::fromLatin1(VoicePreset::effectName(control_.effect()))},
            {QStringLiteral("Strength"), control_.strength()},
            {QStringLiteral("Bypass"), control_.bypass()},
            {QStringLiteral("State"), stateName(control_.state())}};
}

void ControlService::publish()
{
    if (!started_)
        return;
    const QVariantMap now = properties();
    QVariantMap changed;
    // A key missing from published_ yields an invalid QVariant, which differs from any real value
    // and is therefore announced.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (published_.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    published_ = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface, the changed values and a list of invalidated names,
    // left empty here.
    signal << QLatin1String(kInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void ControlService::stepVoice(int step)
{
    const QStringList names = control_.voiceNames();
    if (names.isEmpty())
        return;
    const int n = names.size();
    const int current = names.indexOf(control_.voice());
    // The double modulo keeps the index in range for a negative step: with 5 voices, current 0 and
    // step -1 it gives ((-1 % 5) + 5) % 5 = 4; with no current voice, +1 gives 0 and -1 gives 4.
    const int next = current < 0 ? (step > 0 ? 0 : n - 1) : ((current + step) % n + n) % n;
    control_.chooseVoice(names[next]);
}
