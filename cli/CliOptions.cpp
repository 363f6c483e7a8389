/*
 * Turns trevalin-cli's arguments into the public fields of CliOptions and checks that they fit
 * together, keeping the reason for a refusal in error_. parse walks the arguments once, reading
 * values through takeValue and takeInt, which report through fail and return false. After the loop
 * it lays a --preset file or voice under the typed options, converts --strength once the effect is
 * known, and, unless an option that only prints was given, passes the remaining words to
 * takePaths. takePaths tells a batch from a single run and refuses options that do not apply to
 * it; checkBits and bitsRefusal match --bits against the destination's container.
 */
#include "CliOptions.h"

#include "AppSettings.h"
#include "AudioApi.h"
#include "EffectCatalogue.h"
#include "FileName.h"
#include "VoicePreset.h"
#include "VoiceStore.h"

#include <QFileInfo>

#include <QCoreApplication>

#include <algorithm>
#include <climits>

// The word for a stream on standard input or output, as a SOURCE or DESTINATION.
const QString CliOptions::kStream = QStringLiteral("-");

namespace {

// "card" is the sound card on either side; "mic" is accepted only as a DESTINATION; kMaxJobs is
// the top of --jobs.
const QString kCard = QStringLiteral("card");
const QString kMicrophone = QStringLiteral("mic");
constexpr int kMaxJobs = 1024;

}  // namespace

QString CliOptions::usage()
{
    // Each effect with its strength range.
    QString names;
    // One line per kind, from 0 to kindCount-1. The negative width -22 left-aligns the number and
    // quoted name in a 22-column field, and the kind's min..max range follows.
    for (unsigned k = 0; k < EffectCatalogue::kindCount; ++k) {
        const SliderScale& scale = EffectCatalogue::entry(k).scale;
        const QString named = QStringLiteral("%1 \"%2\"").arg(k).arg(QLatin1String(VoicePreset::effectName(k)));
        names += QStringLiteral("                         %1 %2..%3\n").arg(named, -22).arg(scale.min).arg(scale.max);
    }
    // The whole text goes through tr, so it is translated; %1 takes the effect table built above.
    return tr(
               "Usage: trevalin-cli [options] SOURCE DESTINATION\n"
               "  or:  trevalin-cli [options] SOURCE... --output-dir DIR\n"
               "  or:  trevalin-cli control COMMAND (see trevalin-cli control --help)\n"
               "Puts a Trevalin voice effect on audio. SOURCE and DESTINATION are each an audio file,\n"
               "the word \"card\" (the sound card) or \"-\" (a stream on standard input or output).\n"
               "A SOURCE is read by its content: WAVE (8, 16, 24, 32-bit and float), FLAC, MP3, Ogg\n"
               "Vorbis and Opus, M4A/AAC, WebM, MP4, MKV, AIFF, CAF, W64 and RF64 where this build\n"
               "has their libraries. A DESTINATION is written as its extension says: .wav, .flac,\n"
               ".ogg or .opus (Opus) and .mp3. A file at a rate the effects do not run at (above\n"
               "48000 Hz) is processed at the nearest one they do and written back at its own rate.\n"
               "The effect takes the first channel of a source, or all of them mixed with --mix.\n"
               "The card is the settings file's API and devices; with no --api and no API in the settings,\n"
               "the first API that answers: PipeWire, else a running JACK server, else ALSA, with its\n"
               "default devices. DESTINATION \"mic\" (under PipeWire) makes the voice a microphone that\n"
               "other programs record from, the PipeWire source \"trevalin-voice\".\n"
               "With --monitor you also hear that voice on the output device.\n"
               "With --output-dir every SOURCE file is processed into DIR under its own name.\n"
               "\n"
               "Options:\n"
               "  --effect NAME|INDEX    the effect (default 0), with the range of its strength:\n"
               "%1"
               "  --strength V           the effect slider's value, in the effect's own range;\n"
               "                         default its start value\n"
               "  --bypass               pass the input through (the effect keeps running)\n"
               "  --buffer R             block size 128, 256, 512 or 1024 (default: BufferSize setting)\n"
               "  --volume V             card output volume 0-100 (default 100)\n"
               "  --seconds S            stop a run from the card after S seconds (else Ctrl-C stops it)\n"
               "  --api NAME             audio API: pipewire, jack or alsa (default: as for \"card\" above)\n"
               "  --input-device NAME|N  capture device: its name, description or number as --list-devices\n"
               "                         shows them (default: settings file, else the API's default)\n"
               "  --output-device NAME|N\n"
               "                         playback device, the same way\n"
               "  --monitor              with DESTINATION \"mic\": also play the voice on the output\n"
               "                         device, chosen as for \"card\", to hear yourself\n"
               "  --rate HZ              card sample rate, 8000-48000 (default: the SampleRate setting\n"
               "                         when the devices run at it, else the rate they prefer)\n"
               "  --preset FILE|VOICE    effect, strength, bypass and buffer from the [Preset] group\n"
               "                         of an INI file, or a voice by name (see --list-voices);\n"
               "                         options on the command line win over it\n"
               "  --list-voices          list the voices and exit\n"
               "  --print-preset         write the effect options as a preset and exit\n"
               "  --bits 16|24|float     the samples of a WAVE destination (default 16); FLAC takes\n"
               "                         16 or 24\n"
               "  --mix                  mix all the source's channels into one (default: the first)\n"
               "  --format EXT           the format of DESTINATION \"-\": wav (default), flac, ogg,\n"
               "                         opus or mp3\n"
               "  --output-dir DIR       process every SOURCE into DIR (created when missing)\n"
               "  --output-format EXT    the outputs of --output-dir get the extension EXT (wav, flac,\n"
               "                         ogg, opus or mp3) in place of their source's\n"
               "  --jobs N               files processed at once (default: one per core)\n"
               "  --force                replace files that already exist in DIR\n"
               "  --list-devices         list the devices of the API (without --api: of every API) and exit\n"
               "  --quiet                no progress bar\n"
               "  --help                 show this text\n"
               "  --version              show the version\n"
               "\n"
               "Ctrl-C, SIGTERM and SIGHUP stop a run: a recording is kept, a file-to-file output removed.\n"
               "Messages follow LC_ALL, LC_MESSAGES, LANG and LANGUAGE (Portuguese or English).\n"
               "Exit status: 0 done, 1 processing error (in a batch: a file failed), 2 bad usage,\n"
               "128+N stopped by signal N (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM).\n")
        .arg(names);
}

// takePaths uses this when --api names an API other than PipeWire together with DESTINATION "mic".
QString CliOptions::microphoneNeedsPipeWire()
{
    return tr("the destination \"mic\" is a PipeWire source: it needs PipeWire (--api pipewire, or no --api "
                          "where a PipeWire session runs)");
}

// It returns false so that callers can write "return fail(...)"; a later call replaces the earlier
// message.
bool CliOptions::fail(const QString& message)
{
    error_ = message;
    return false;
}

// i is moved onto the value, so parse's loop resumes after it. A value that starts with "--" is
// still taken as a value: "--output-dir --quiet" names a folder "--quiet".
bool CliOptions::takeValue(const QStringList& arguments, int& i, QString& value)
{
    if (i + 1 >= arguments.size())
        return fail(tr("%1 needs a value").arg(arguments[i]));
    value = arguments[++i];
    return true;
}

bool CliOptions::takeInt(const QStringList& arguments, int& i, int low, int high, int& value)
{
    // The option's name is kept before takeValue moves i. For example, "--jobs 0" fails with
    // "--jobs: 0 is not a number from 1 to 1024".
    const QString option = arguments[i];
    QString text;
    if (!takeValue(arguments, i, text))
        return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return fail(tr("%1: %2 is not a number from %3 to %4").arg(option, text).arg(low).arg(high));
    value = v;
    return true;
}

bool CliOptions::takeInt(const QStringList& arguments, int& i, int low, int high, std::optional<int>& value)
{
    // The optional is set only on success, so a refused value leaves it unchanged.
    int v = 0;
    if (!takeInt(arguments, i, low, high, v))
        return false;
    value = v;
    return true;
}

bool CliOptions::parse(const QStringList& arguments)
{
    QStringList positional;
    QString presetPath;
    QString strengthText;
    bool strengthGiven = false;
    bool effectGiven = false;
    // Options may come in any order: the preset and the strength are resolved only after the loop,
    // so command-line values win wherever they stand.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        QString text;
        // Even "--help" or "--version" after "--" is taken as a file name.
        if (a == QLatin1String("--")) {
            // Everything after it is a file, whatever it looks like.
            positional << arguments.mid(i + 1);
            break;
        } else if (a == QLatin1String("--help")) {
            // --help does not stop the loop, so a bad option later on the line is still refused.
            help = true;
        } else if (a == QLatin1String("--version")) {
            // The version is the answer, whatever follows on the line.
            version = true;
            // Returning here skips the preset, the strength and the paths, so nothing after
            // --version is checked.
            return true;
        } else if (a == QLatin1String("--list-devices")) {
            listDevices = true;
        } else if (a == QLatin1String("--list-voices")) {
            listVoices = true;
        } else if (a == QLatin1String("--quiet")) {
            quiet = true;
        } else if (a == QLatin1String("--bypass")) {
            bypass = true;
        } else if (a == QLatin1String("--print-preset")) {
            printPreset = true;
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--mix")) {
            mix = true;
        } else if (a == QLatin1String("--bits")) {
            if (!takeValue(arguments, i, text))
                return false;
            if (text == QLatin1String("16"))
                bits = SinkFormat::Sample::Pcm16;
            else if (text == QLatin1String("24"))
                bits = SinkFormat::Sample::Pcm24;
            else if (text == QLatin1String("float"))
                bits = SinkFormat::Sample::Float;
            else
                return fail(tr("--bits: %1 is not 16, 24 or float").arg(text));
        } else if (a == QLatin1String("--output-format") || a == QLatin1String("--format")) {
            if (!takeValue(arguments, i, text))
                return false;
            // takeExtension has already called fail when it returns nothing.
            const auto container = takeExtension(a, text);
            if (!container)
                return false;
            // Only --format keeps the container; --output-format keeps its text without a leading
            // dot, so ".flac" becomes "flac".
            if (a == QLatin1String("--format")) {
                streamFormat = *container;
                // The flag records that --format was typed; takePaths refuses it for any
                // destination other than "-".
                formatGiven_ = true;
            } else {
                outputFormat = text.startsWith(QLatin1Char('.')) ? text.mid(1) : text;
            }
        } else if (a == QLatin1String("--monitor")) {
            monitor = true;
        } else if (a == QLatin1String("--preset")) {
            // Only the path is kept here; the preset is read after the loop.
            if (!takeValue(arguments, i, presetPath))
                return false;
        } else if (a == QLatin1String("--output-dir")) {
            if (!takeValue(arguments, i, outputDir))
                return false;
            // An empty folder is refused here, before the batch check in takePaths.
            if (outputDir.isEmpty())
                return fail(tr("--output-dir needs a folder"));
        } else if (a == QLatin1String("--jobs")) {
            // A value of 1 or more also tells takePaths that --jobs was typed.
            if (!takeInt(arguments, i, 1, kMaxJobs, jobs))
                return false;
        } else if (a == QLatin1String("--effect")) {
            if (!takeValue(arguments, i, text))
                return false;
            // effectIndex either sets effect or reports an unknown name.
            if (!VoicePreset::effectIndex(text, effect))
                return fail(tr("--effect: unknown effect \"%1\"").arg(text));
            effectGiven = true;
        } else if (a == QLatin1String("--strength")) {
            // Read, and checked against the effect's own range, once the effect is known.
            if (!takeValue(arguments, i, strengthText))
                return false;
            // The text waits until the effect, typed or from a preset, is known.
            strengthGiven = true;
        } else if (a == QLatin1String("--buffer")) {
            // Any int passes here; isOfferedBuffer then limits it to the offered block sizes.
            if (!takeInt(arguments, i, INT_MIN, INT_MAX, buffer))
                return false;
            if (!AppSettings::isOfferedBuffer(*buffer))
                return fail(tr("--buffer: %1 is not 128, 256, 512 or 1024").arg(*buffer));
        } else if (a == QLatin1String("--volume")) {
            if (!takeInt(arguments, i, 0, AppSettings::kMaxVolume, volume))
                return false;
        } else if (a == QLatin1String("--seconds")) {
            if (!takeValue(arguments, i, text))
                return false;
            bool ok = false;
            // The negated test also refuses NaN, and the 1e6 bound refuses infinity.
            seconds = text.toDouble(&ok);
            if (!ok || !(seconds > 0.0) || seconds > 1e6)
                return fail(tr("--seconds: %1 is not a positive number of seconds").arg(text));
        } else if (a == QLatin1String("--api")) {
            if (!takeValue(arguments, i, text))
                return false;
            // The word must match an entry of kApiNames exactly; api gets that entry's number.
            const auto* named = std::find_if(std::begin(kApiNames), std::end(kApiNames),
                                             [&](const ApiName& n) { return text == QLatin1String(n.word); });
            if (named == std::end(kApiNames))
                return fail(tr("--api: %1 is not pipewire, jack or alsa").arg(text));
            api = named->number;
        } else if (a == QLatin1String("--input-device") || a == QLatin1String("--output-device")) {
            if (!takeValue(arguments, i, text))
                return false;
            // An empty name would match no device, so it is refused here.
            if (text.isEmpty())
                return fail(tr("%1: a device name or number is needed").arg(a));
            (a == QLatin1String("--input-device") ? inputDevice : outputDevice) = text;
        } else if (a == QLatin1String("--rate")) {
            if (!takeInt(arguments, i, AppSettings::kMinSampleRate, AppSettings::kMaxSampleRate, rate))
                return false;
        } else if (a.startsWith(QLatin1String("--"))) {
            // Only words starting with "--" can be unknown options; "-" and other words become
            // positional.
            return fail(tr("unknown option %1").arg(a));
        } else {
            positional << a;
        }
    }
    if (!presetPath.isEmpty()) {
        VoicePreset preset;
        // A name that is no file is a voice of the window's: a shipped one, or a file of the store.
        VoiceStore voices;
        const VoiceStore::Voice* voice = nullptr;
        // An existing path is read as a file; otherwise a word that is a voice name makes the
        // store load.
        if (!QFileInfo::exists(presetPath) && VoiceStore::isName(presetPath)) {
            voices.load();
            voice = voices.find(presetPath);
            // A saved voice is read from its file, which also names what is wrong with one.
            const QString file = VoiceStore::pathOf(voice ? voice->name : presetPath);
            // A voice that has a file in the store is read from that file, so its errors name the
            // file.
            if (QFileInfo::exists(file)) {
                presetPath = file;
                voice = nullptr;
            } else if (!voice) {
                return fail(QStringLiteral("--preset: %1 is neither a file nor a voice").arg(presetPath));
            }
        }
        // A shipped voice gives its preset directly; otherwise the file is read, and a failed
        // read's error is the refusal.
        if (voice)
            preset = voice->preset();
        else if (!preset.read(presetPath))
            return fail(preset.error());
        // The preset fills only what the command line left unset.
        if (!effectGiven && preset.effect)
            effect = *preset.effect;
        if (!strengthGiven && preset.strength) {
            strength = preset.strength;
            // The source names the file and key, so CliEffect's range error points at the preset
            // rather than at --strength.
            strengthSource = QStringLiteral("--preset: %1: %2").arg(presetPath, QLatin1String(VoicePreset::kStrengthKey));
        }
        // The preset can turn bypass on but never turns off a typed --bypass.
        bypass = bypass || preset.bypass.value_or(false);
        // A typed --buffer wins; otherwise the preset's value, which may be empty, is taken.
        if (!buffer)
            buffer = preset.buffer;
    }
    // Only the number format is checked here; the range is checked by CliEffect. The message names
    // the range of the final effect, so "--effect 2 --strength abc" quotes effect 2's range.
    if (strengthGiven) {
        bool ok = false;
        strength = strengthText.toInt(&ok);
        const SliderScale& scale = EffectCatalogue::entry(effect).scale;
        if (!ok)
            return fail(tr("--strength: %1 is not a number from %2 to %3 for %4")
                            .arg(strengthText)
                            .arg(scale.min)
                            .arg(scale.max)
                            .arg(QLatin1String(VoicePreset::effectName(effect))));
    }
    // Options that only print or list skip the path rules, so no SOURCE or DESTINATION is needed.
    if (help || listDevices || listVoices || printPreset)
        return true;
    return takePaths(positional);
}

bool CliOptions::takePaths(const QStringList& positional)
{
    if (isBatch()) {
        if (positional.isEmpty())
            return fail(tr("give the SOURCE files that go into --output-dir"));
        for (const QString& p : positional) {
            // A batch takes files only: "card", "-" and "mic" are refused among its sources.
            if (p == kCard || p == kStream || p == kMicrophone)
                return fail(tr("--output-dir takes audio files, not \"%1\"").arg(p));
        }
        if (seconds > 0.0)
            return fail(tr("--seconds applies to a card source only"));
        if (monitor)
            return fail(tr("--monitor applies to the DESTINATION \"mic\" only"));
        // The sources are kept before the --format check, which can still refuse the run.
        sources = positional;
        if (formatGiven_)
            return fail(tr("--format applies to standard output (DESTINATION \"-\") only"));
        // Without --output-format each output keeps its source's format, checked file by file.
        return outputFormat.isEmpty() || checkBits(SinkFormat::fromPath("x." + outputFormat.toStdString()));
    }
    // Options that belong to a batch are refused in a single run; --jobs counts as typed when it
    // is above 0.
    if (!outputFormat.isEmpty())
        return fail(tr("--output-format applies to a batch with --output-dir"));
    if (jobs > 0)
        return fail(tr("--jobs applies to a batch with --output-dir"));
    // A single run needs exactly one SOURCE and one DESTINATION.
    if (positional.size() != 2)
        return fail(tr("give a SOURCE and a DESTINATION"));
    if (positional[0] == kMicrophone)
        return fail(tr("\"mic\" is a DESTINATION: other programs record from it"));
    // An empty source means the card, and later checks test for it with isEmpty.
    source = positional[0] == kCard ? QString() : positional[0];
    toMicrophone = positional[1] == kMicrophone;
    // The destination is left empty for both the card and "mic"; toMicrophone tells them apart.
    destination = positional[1] == kCard || toMicrophone ? QString() : positional[1];
    // With no --api, a "mic" destination is not refused here.
    if (toMicrophone && api && *api != AudioApi::PipeWire)
        return fail(microphoneNeedsPipeWire());
    if (monitor && !toMicrophone)
        return fail(tr("--monitor applies to the DESTINATION \"mic\" only"));
    if (isPipe() && (source.isEmpty() || destination.isEmpty()))
        return fail(tr("\"-\" streams audio between files and pipes, not the card"));
    if (seconds > 0.0 && !source.isEmpty())
        return fail(tr("--seconds applies to a card source only"));
    if (formatGiven_ && destination != kStream)
        return fail(tr("--format applies to standard output (DESTINATION \"-\") only"));
    if (mix && source.isEmpty())
        return fail(tr("--mix applies to a file or stream SOURCE"));
    // A recording from the card is written as 16-bit WAVE or as its extension's codec chooses.
    if (bits && source.isEmpty())
        return fail(tr("--bits applies to a file or stream SOURCE"));
    // A stream destination's container comes from --format.
    if (destination == kStream)
        return checkBits(streamFormat);
    // A name that names no format is refused when the run opens it, in the run's words.
    return destination.isEmpty() || checkBits(SinkFormat::fromPath(FileName::toBytes(destination).toStdString()));
}

// A leading dot is dropped, and a made-up name "x.EXT" lets fromPath choose the container, so
// ".mp3" and "mp3" both work.
std::optional<SinkFormat::Container> CliOptions::takeExtension(const QString& option, const QString& value)
{
    const QString extension = value.startsWith(QLatin1Char('.')) ? value.mid(1) : value;
    const auto container = SinkFormat::fromPath("x." + extension.toStdString());
    if (!container || extension.isEmpty())
        fail(tr("%1: %2 is not wav, flac, ogg, opus or mp3").arg(option, value));
    // An empty extension gives nullopt even when fromPath has recognised the name "x.".
    return extension.isEmpty() ? std::nullopt : container;
}

// A container fromPath does not know gives no refusal here.
bool CliOptions::checkBits(std::optional<SinkFormat::Container> container)
{
    const QString refusal = container ? bitsRefusal(*container) : QString();
    return refusal.isEmpty() || fail(refusal);
}

// No --bits or 16 suits every container, and WAVE takes all three; float elsewhere is refused; 24
// suits FLAC, and with .ogg, for example, is refused.
QString CliOptions::bitsRefusal(SinkFormat::Container container) const
{
    // 16 bits is every format's default; the lossy ones choose their own precision.
    if (!bits || *bits == SinkFormat::Sample::Pcm16 || container == SinkFormat::Container::Wave)
        return QString();
    if (*bits == SinkFormat::Sample::Float)
        return tr("--bits float applies to a WAVE destination only");
    if (container == SinkFormat::Container::Flac)
        return QString();
    return tr("--bits 24 applies to a WAVE or FLAC destination only");
}
