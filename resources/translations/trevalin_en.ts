<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>guiAppClass</name>
    <message>
        <source>Trevalin</source>
        <translation>Trevalin</translation>
    </message>
    <message>
        <source>  Parâmetros de entrada / saída de áudio  </source>
        <translation>  Audio input / output  </translation>
    </message>
    <message>
        <source>Origem do áudio</source>
        <translation>Audio source</translation>
    </message>
    <message>
        <source>Destino do áudio</source>
        <translation>Audio destination</translation>
    </message>
    <message>
        <source>Ficheiro WAVE</source>
        <translation>WAVE file</translation>
    </message>
    <message>
        <source>Placa de som</source>
        <translation>Sound card</translation>
    </message>
    <message>
        <source>Ajuste de volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>  Caixa de efeitos  </source>
        <translation>  Effects  </translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Destino</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>test</source>
        <translation>test</translation>
    </message>
    <message>
        <source>Time Pitch Shift</source>
        <translation>Time Pitch Shift</translation>
    </message>
    <message>
        <source>Freq Pitch Shift</source>
        <translation>Freq Pitch Shift</translation>
    </message>
    <message>
        <source>Warp</source>
        <translation>Warp</translation>
    </message>
    <message>
        <source>Schroeder</source>
        <translation>Schroeder</translation>
    </message>
    <message>
        <source>Phase Vocoder</source>
        <translation>Phase Vocoder</translation>
    </message>
    <message>
        <source>SBB Modulation</source>
        <translation>SBB Modulation</translation>
    </message>
    <message>
        <source>Cher</source>
        <translation>Cher</translation>
    </message>
    <message>
        <source>Efeito actual</source>
        <translation>Current effect</translation>
    </message>
    <message>
        <source> Bypass</source>
        <translation> Bypass</translation>
    </message>
    <message>
        <source>Activar/Desactivar entrada/saída directa do áudio </source>
        <translation>Turn passing the audio through untouched on or off </translation>
    </message>
    <message>
        <source>Ajuste do efeito</source>
        <translation>Effect strength</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Frequência de amostragem (Hertz)</source>
        <translation>Sample rate (hertz)</translation>
    </message>
    <message>
        <source>Tamanho do buffer</source>
        <translation>Buffer size</translation>
    </message>
    <message>
        <source>Freq. Amostragem</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <source>Tamanho do buffer de processamento (amostras)</source>
        <translation>Processing buffer size (samples)</translation>
    </message>
    <message>
        <source>|</source>
        <translation>|</translation>
    </message>
    <message>
        <source>Representação temporal do sinal de entrada</source>
        <translation>Input signal over time</translation>
    </message>
    <message>
        <source>Representação espectral do sinal de entrada</source>
        <translation>Input signal spectrum</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Sair do Trevalin</source>
        <translation>Quit Trevalin</translation>
    </message>
    <message>
        <source>Opções</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Opções do Trevalin</source>
        <translation>Trevalin options</translation>
    </message>
    <message>
        <source>Microfone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Tocar também no dispositivo de saída a voz enviada aos outros programas</source>
        <translation>Also play the voice sent to other programs on the output device</translation>
    </message>
    <message>
        <source>Ouvir também a voz</source>
        <translation>Hear the voice too</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Força do efeito</source>
        <translation>Effect strength</translation>
    </message>
    <message>
        <source>Vozes: escolha uma, ou prima 1 a 9 na janela</source>
        <translation>Voices: choose one, or press 1 to 9 in the window</translation>
    </message>
    <message>
        <source>Guardar o efeito, a força e o bypass actuais como uma voz</source>
        <translation>Save the current effect, strength and bypass as a voice</translation>
    </message>
    <message>
        <source>Vozes</source>
        <translation>Voices</translation>
    </message>
    <message>
        <source>Guardar voz</source>
        <translation>Save voice</translation>
    </message>
</context>
<context>
    <name>fileDialog</name>
    <message>
        <source>Ficheiro de origem</source>
        <translation>Source file</translation>
    </message>
    <message>
        <source>Procurar...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>Ficheiro de destino</source>
        <translation>Destination file</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AppOptions</name>
    <message>
        <source>Trevalin</source>
        <translation>Trevalin</translation>
    </message>
    <message>
        <source>  Dispositivos de áudio  </source>
        <translation>  Audio devices  </translation>
    </message>
    <message>
        <source>Dispositivo de entrada actualmente seleccionado</source>
        <translation>Input device currently chosen</translation>
    </message>
    <message>
        <source>Selecção:</source>
        <translation>Choice:</translation>
    </message>
    <message>
        <source>Dispositivo de saída actualmente seleccionado</source>
        <translation>Output device currently chosen</translation>
    </message>
    <message>
        <source>Opções de configuração</source>
        <translation>Configuration options</translation>
    </message>
    <message>
        <source>  Informação de dispositivo  </source>
        <translation>  Device information  </translation>
    </message>
    <message>
        <source>Frequência de amostragem</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <source>Frequência de amostragem do áudio</source>
        <translation>Audio sample rate</translation>
    </message>
    <message>
        <source>Definições avançadas</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>Optimiza a latência da placa de áudio</source>
        <translation>Tunes the sound card&apos;s latency</translation>
    </message>
    <message>
        <source>Tamanho do buffer</source>
        <translation>Buffer size</translation>
    </message>
    <message>
        <source>128</source>
        <translation>128</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>512</source>
        <translation>512</translation>
    </message>
    <message>
        <source>1024</source>
        <translation>1024</translation>
    </message>
    <message>
        <source>Tamanho do buffer para processamento do áudio</source>
        <translation>Buffer size for audio processing</translation>
    </message>
    <message>
        <source>Número de buffers</source>
        <translation>Number of buffers</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>Número de buffers para processamento do áudio</source>
        <translation>Number of buffers for audio processing</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Dispositivos de gravação</source>
        <translation>Recording devices</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Dispositivos de reprodução</source>
        <translation>Playback devices</translation>
    </message>
    <message>
        <source>Informação do dispositivo</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>Opções</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Não é possível modificar opções durante o processamento de um efeito</source>
        <translation>Options cannot be changed while an effect is running</translation>
    </message>
    <message>
        <source>Não foi possível obter informação do dispositivo: </source>
        <translation>Could not read the device&apos;s information: </translation>
    </message>
    <message>
        <source>A interface de àudio </source>
        <translation>The audio interface </translation>
    </message>
    <message>
        <source> não é suportada.</source>
        <translation> is not supported.</translation>
    </message>
    <message>
        <source>Ocorreu durante a aquisição de informação do dispositivo: </source>
        <translation>Failed while reading the device&apos;s information: </translation>
    </message>
    <message>
        <source>Nome do dispositivo de áudio:</source>
        <translation>Audio device name:</translation>
    </message>
    <message>
        <source>Não existe informação acerca do dispositivo seleccionado...</source>
        <translation>There is no information about the chosen device...</translation>
    </message>
    <message>
        <source>Entrada: </source>
        <translation>Input: </translation>
    </message>
    <message>
        <source>Saída: </source>
        <translation>Output: </translation>
    </message>
    <message>
        <source>Duplex: </source>
        <translation>Duplex: </translation>
    </message>
    <message>
        <source>Tipos de dados suportados:</source>
        <translation>Supported data types:</translation>
    </message>
    <message>
        <source>Não existe suporte de tipos nativos..?!</source>
        <translation>No native data types are supported..?!</translation>
    </message>
    <message>
        <source>Frequências de amostragem (nativas):</source>
        <translation>Sample rates (native):</translation>
    </message>
    <message>
        <source>Dispositivos que não suportem o modo &quot;full duplex&quot; têm de pertencer à mesma API áudio
(Ex. Direct Sound)</source>
        <translation>Devices that do not support &quot;full duplex&quot; must belong to the same audio API
(e.g. Direct Sound)</translation>
    </message>
    <message>
        <source>Não foi possível carregar as novas configurações para o àudio</source>
        <translation>The new audio settings could not be loaded</translation>
    </message>
    <message>
        <source>O dispositivo de àudio seleccionado não suporta a reprodução do ficheiro actual.
Por favor seleccione um outro dispositivo.</source>
        <translation>The chosen audio device cannot play the current file.
Please choose another device.</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Idioma do Trevalin; muda quando o Trevalin recomeça</source>
        <translation>Trevalin&apos;s language; it changes when Trevalin restarts</translation>
    </message>
    <message>
        <source>Dispositivo de gravação escolhido</source>
        <translation>Chosen recording device</translation>
    </message>
    <message>
        <source>Dispositivo de reprodução escolhido</source>
        <translation>Chosen playback device</translation>
    </message>
    <message>
        <source>Número de canais de entrada/saída:</source>
        <translation>Input/output channels:</translation>
    </message>
    <message>
        <source>Nada foi alterado</source>
        <translation>Nothing has changed</translation>
    </message>
    <message>
        <source>&quot;%1&quot; é o título de uma lista: escolha um dos seus dispositivos</source>
        <translation>&quot;%1&quot; is the title of a list: choose one of its devices</translation>
    </message>
    <message>
        <source>Não existe informação acerca do dispositivo seleccionado: escolha outro</source>
        <translation>There is no information about the chosen device: choose another one</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Bem vindo ao </source>
        <translation>Welcome to </translation>
    </message>
    <message>
        <source>.
Neste momento não existem quaisquer dispositivos de áudio pré-definidos.
Por favor seleccione um dispositivo compatível do menu de opções da aplicação.</source>
        <translation>.
No audio devices have been chosen yet.
Please choose a compatible device in the application&apos;s options.</translation>
    </message>
    <message>
        <source>O dispositivo de áudio %1 já não está disponível.
Por favor seleccione outro no menu de opções da aplicação.</source>
        <translation>The audio device %1 is no longer available.
Please choose another one in the application's options menu.</translation>
    </message>
    <message>
        <source>Ocorreu um erro ao carregar as definições dos dispositivos
de áudio utilizados pelo </source>
        <translation>An error occurred while loading the settings of the audio devices
used by </translation>
    </message>
    <message>
        <source>.
Por favor seleccione um dispositivo compatível do menu de opções da aplicação.</source>
        <translation>.
Please choose a compatible device in the application&apos;s options.</translation>
    </message>
    <message>
        <source>Escolheu terminar o </source>
        <translation>You chose to quit </translation>
    </message>
    <message>
        <source>. Tem a certeza?         </source>
        <translation>. Are you sure?         </translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source> Change Language</source>
        <translation> Change Language</translation>
    </message>
    <message>
        <source>This operation will restart %1.
Confirm?</source>
        <translation>This operation will restart %1.
Confirm?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>O ficheiro não possui extensão...</source>
        <translation>The file has no extension...</translation>
    </message>
    <message>
        <source>Ocorreu um erro durante a leitura do ficheiro Wave.</source>
        <translation>An error occurred while reading the Wave file.</translation>
    </message>
    <message>
        <source>Ocorreu um erro na escrita do ficheiro Wave.
O ficheiro poderá estar a ser utilizado por outra aplicação.</source>
        <translation>An error occurred while writing the Wave file.
The file may be in use by another application.</translation>
    </message>
    <message>
        <source>Não foi possível inicializar o processamento de áudio.</source>
        <translation>Audio processing could not be started.</translation>
    </message>
    <message>
        <source>Não foi possível inicializar o &quot;streaming&quot; de áudio.</source>
        <translation>Audio &quot;streaming&quot; could not be started.</translation>
    </message>
    <message>
        <source>Ficheiro inválido.</source>
        <translation>Invalid file.</translation>
    </message>
    <message>
        <source>O formato do ficheiro de entrada não é suportado.</source>
        <translation>The input file&apos;s format is not supported.</translation>
    </message>
    <message>
        <source>A extensão do ficheiro de saída não indica um formato suportado (.wav, .flac, .ogg, .opus, .mp3).</source>
        <translation>The output file&apos;s extension names no supported format (.wav, .flac, .ogg, .opus, .mp3).</translation>
    </message>
    <message>
        <source>Ocorreu um erro durante o processamento do efeito.</source>
        <translation>An error occurred while processing the effect.</translation>
    </message>
    <message>
        <source>A frequência de amostragem deste ficheiro não é suportada pelo dispositivo de áudio actual.</source>
        <translation>The current audio device does not support this file&apos;s sample rate.</translation>
    </message>
    <message>
        <source>Os ficheiros de origem e destino são idênticos</source>
        <translation>The source and destination files are the same</translation>
    </message>
    <message>
        <source>Os efeitos não funcionam à frequência de amostragem deste ficheiro.</source>
        <translation>The effects do not run at this file&apos;s sample rate.</translation>
    </message>
    <message>
        <source>Representação temporal do sinal de entrada</source>
        <translation>Input signal over time</translation>
    </message>
    <message>
        <source>Representação espectral do sinal de entrada</source>
        <translation>Input signal spectrum</translation>
    </message>
    <message>
        <source>Opções</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Opções do </source>
        <translation>Options of </translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Sair do </source>
        <translation>Quit </translation>
    </message>
    <message>
        <source>Iniciar</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Placa de som</source>
        <translation>Sound card</translation>
    </message>
    <message>
        <source>Ficheiro de origem</source>
        <translation>Source file</translation>
    </message>
    <message>
        <source>Ficheiro de destino</source>
        <translation>Destination file</translation>
    </message>
    <message>
        <source>semitons</source>
        <translation>semitones</translation>
    </message>
    <message>
        <source>Espaço</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Microfone para outros programas: a voz com o efeito é o microfone &quot;%1&quot;</source>
        <translation>Microphone for other programs: the voice with the effect is the microphone &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Microfone para outros programas: escolha dispositivos PipeWire nas opções</source>
        <translation>Microphone for other programs: choose PipeWire devices in the options</translation>
    </message>
    <message>
        <source>Progresso do ficheiro</source>
        <translation>File progress</translation>
    </message>
    <message>
        <source>A processar</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Em pausa</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Causa</source>
        <translation>Cause</translation>
    </message>
    <message>
        <source>O processamento de áudio parou: o servidor de som desapareceu.</source>
        <translation>Audio processing stopped: the sound server went away.</translation>
    </message>
    <message>
        <source>O processamento de áudio parou: o dispositivo de áudio escolhido desapareceu.</source>
        <translation>Audio processing stopped: the chosen audio device went away.</translation>
    </message>
    <message>
        <source>Uma chamada está a usar o microfone &quot;%1&quot;: vai passar a ouvir o seu próprio microfone.</source>
        <translation>A call is using the microphone &quot;%1&quot;: it will hear your own microphone.</translation>
    </message>
    <message>
        <source>Mudar mesmo assim de destino?</source>
        <translation>Change the destination all the same?</translation>
    </message>
    <message>
        <source>Nome da voz:</source>
        <translation>Voice name:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; não serve de nome de uma voz: até %2 caracteres, sem &quot;/&quot; e sem &quot;.&quot; no início.</source>
        <translation>&quot;%1&quot; cannot name a voice: up to %2 characters, no &quot;/&quot;, no &quot;.&quot; at the start.</translation>
    </message>
    <message>
        <source>Não foi possível guardar a voz.</source>
        <translation>The voice could not be saved.</translation>
    </message>
    <message>
        <source>As definições usam a interface de áudio %1, que esta versão não tem; é usada a %2.
Por favor seleccione um dispositivo compatível do menu de opções da aplicação.</source>
        <translation>The settings use the audio API %1, which this build does not have; %2 is used.
Please choose a compatible device in the application's options.</translation>
    </message>
    <message>
        <source>Não é possível escrever no ficheiro de saída.</source>
        <translation>The output file cannot be written.</translation>
    </message>
    <message>
        <source>%1 (canal 1 de %2)</source>
        <translation>%1 (channel 1 of %2)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Abrir ficheiro de áudio...</source>
        <translation>Open audio file...</translation>
    </message>
    <message>
        <source>Guardar ficheiro de áudio...</source>
        <translation>Save audio file...</translation>
    </message>
    <message>
        <source>Ficheiros de áudio</source>
        <translation>Audio files</translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>%1 não pode ser lido; são usadas as definições predefinidas.</source>
        <translation>%1 cannot be read; the default settings are used.</translation>
    </message>
    <message>
        <source>%1: linhas ignoradas: %2.</source>
        <translation>%1: lines skipped: %2.</translation>
    </message>
    <message>
        <source>%1: valor inválido: %2; são usadas as definições predefinidas.</source>
        <translation>%1: not valid: %2; the default settings are used.</translation>
    </message>
    <message>
        <source>%1 fica como está até as definições serem guardadas; nessa altura é guardada uma cópia em %2.</source>
        <translation>%1 is left as it is until the settings are saved; a copy is then kept as %2.</translation>
    </message>
</context>
<context>
    <name>AudioOperations</name>
    <message>
        <source>Não chegou áudio durante um segundo: o servidor de som ou o dispositivo desapareceu.</source>
        <translation>No audio came for a second: the sound server or the device has gone away.</translation>
    </message>
    <message>
        <source>O dispositivo %1 desapareceu.</source>
        <translation>The device %1 has gone away.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Utilização: trevalin [--help] [--version] [opções do Qt]
Abre a janela do Trevalin, que põe efeitos de voz na fala, ao vivo da placa de som ou em
ficheiros WAVE. O trevalin-cli faz o mesmo na linha de comandos (trevalin-cli --help).

  --help     mostra este texto
  --version  mostra a versão
</source>
        <translation>Usage: trevalin [--help] [--version] [Qt options]
Opens the Trevalin window, which puts voice effects on speech, live from the sound card or on
WAVE files. trevalin-cli does the same on the command line (trevalin-cli --help).

  --help     show this text
  --version  show the version
</translation>
    </message>
</context>
<context>
    <name>CliOptions</name>
    <message>
        <source>Usage: trevalin-cli [options] SOURCE DESTINATION
  or:  trevalin-cli [options] SOURCE... --output-dir DIR
  or:  trevalin-cli control COMMAND (see trevalin-cli control --help)
Puts a Trevalin voice effect on audio. SOURCE and DESTINATION are each an audio file,
the word &quot;card&quot; (the sound card) or &quot;-&quot; (a stream on standard input or output).
A SOURCE is read by its content: WAVE (8, 16, 24, 32-bit and float), FLAC, MP3, Ogg
Vorbis and Opus, M4A/AAC, WebM, MP4, MKV, AIFF, CAF, W64 and RF64 where this build
has their libraries. A DESTINATION is written as its extension says: .wav, .flac,
.ogg or .opus (Opus) and .mp3. A file at a rate the effects do not run at (above
48000 Hz) is processed at the nearest one they do and written back at its own rate.
The effect takes the first channel of a source, or all of them mixed with --mix.
The card is the settings file's API and devices; with no --api and no API in the settings,
the first API that answers: PipeWire, else a running JACK server, else ALSA, with its
default devices. DESTINATION &quot;mic&quot; (under PipeWire) makes the voice a microphone that
other programs record from, the PipeWire source &quot;trevalin-voice&quot;.
With --monitor you also hear that voice on the output device.
With --output-dir every SOURCE file is processed into DIR under its own name.

Options:
  --effect NAME|INDEX    the effect (default 0), with the range of its strength:
%1  --strength V           the effect slider's value, in the effect's own range;
                         default its start value
  --bypass               pass the input through (the effect keeps running)
  --buffer R             block size 128, 256, 512 or 1024 (default: BufferSize setting)
  --volume V             card output volume 0-100 (default 100)
  --seconds S            stop a run from the card after S seconds (else Ctrl-C stops it)
  --api NAME             audio API: pipewire, jack or alsa (default: as for &quot;card&quot; above)
  --input-device NAME|N  capture device: its name, description or number as --list-devices
                         shows them (default: settings file, else the API's default)
  --output-device NAME|N
                         playback device, the same way
  --monitor              with DESTINATION &quot;mic&quot;: also play the voice on the output
                         device, chosen as for &quot;card&quot;, to hear yourself
  --rate HZ              card sample rate, 8000-48000 (default: the SampleRate setting
                         when the devices run at it, else the rate they prefer)
  --preset FILE|VOICE    effect, strength, bypass and buffer from the [Preset] group
                         of an INI file, or a voice by name (see --list-voices);
                         options on the command line win over it
  --list-voices          list the voices and exit
  --print-preset         write the effect options as a preset and exit
  --bits 16|24|float     the samples of a WAVE destination (default 16); FLAC takes
                         16 or 24
  --mix                  mix all the source&apos;s channels into one (default: the first)
  --format EXT           the format of DESTINATION &quot;-&quot;: wav (default), flac, ogg,
                         opus or mp3
  --output-dir DIR       process every SOURCE into DIR (created when missing)
  --output-format EXT    the outputs of --output-dir get the extension EXT (wav, flac,
                         ogg, opus or mp3) in place of their source&apos;s
  --jobs N               files processed at once (default: one per core)
  --force                replace files that already exist in DIR
  --list-devices         list the devices of the API (without --api: of every API) and exit
  --quiet                no progress bar
  --help                 show this text
  --version              show the version

Ctrl-C, SIGTERM and SIGHUP stop a run: a recording is kept, a file-to-file output removed.
Messages follow LC_ALL, LC_MESSAGES, LANG and LANGUAGE (Portuguese or English).
Exit status: 0 done, 1 processing error (in a batch: a file failed), 2 bad usage,
128+N stopped by signal N (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM).
</source>
        <translation>Usage: trevalin-cli [options] SOURCE DESTINATION
  or:  trevalin-cli [options] SOURCE... --output-dir DIR
  or:  trevalin-cli control COMMAND (see trevalin-cli control --help)
Puts a Trevalin voice effect on audio. SOURCE and DESTINATION are each an audio file,
the word &quot;card&quot; (the sound card) or &quot;-&quot; (a stream on standard input or output).
A SOURCE is read by its content: WAVE (8, 16, 24, 32-bit and float), FLAC, MP3, Ogg
Vorbis and Opus, M4A/AAC, WebM, MP4, MKV, AIFF, CAF, W64 and RF64 where this build
has their libraries. A DESTINATION is written as its extension says: .wav, .flac,
.ogg or .opus (Opus) and .mp3. A file at a rate the effects do not run at (above
48000 Hz) is processed at the nearest one they do and written back at its own rate.
The effect takes the first channel of a source, or all of them mixed with --mix.
The card is the settings file's API and devices; with no --api and no API in the settings,
the first API that answers: PipeWire, else a running JACK server, else ALSA, with its
default devices. DESTINATION &quot;mic&quot; (under PipeWire) makes the voice a microphone that
other programs record from, the PipeWire source &quot;trevalin-voice&quot;.
With --monitor you also hear that voice on the output device.
With --output-dir every SOURCE file is processed into DIR under its own name.

Options:
  --effect NAME|INDEX    the effect (default 0), with the range of its strength:
%1  --strength V           the effect slider's value, in the effect's own range;
                         default its start value
  --bypass               pass the input through (the effect keeps running)
  --buffer R             block size 128, 256, 512 or 1024 (default: BufferSize setting)
  --volume V             card output volume 0-100 (default 100)
  --seconds S            stop a run from the card after S seconds (else Ctrl-C stops it)
  --api NAME             audio API: pipewire, jack or alsa (default: as for &quot;card&quot; above)
  --input-device NAME|N  capture device: its name, description or number as --list-devices
                         shows them (default: settings file, else the API's default)
  --output-device NAME|N
                         playback device, the same way
  --monitor              with DESTINATION &quot;mic&quot;: also play the voice on the output
                         device, chosen as for &quot;card&quot;, to hear yourself
  --rate HZ              card sample rate, 8000-48000 (default: the SampleRate setting
                         when the devices run at it, else the rate they prefer)
  --preset FILE|VOICE    effect, strength, bypass and buffer from the [Preset] group
                         of an INI file, or a voice by name (see --list-voices);
                         options on the command line win over it
  --list-voices          list the voices and exit
  --print-preset         write the effect options as a preset and exit
  --bits 16|24|float     the samples of a WAVE destination (default 16); FLAC takes
                         16 or 24
  --mix                  mix all the source&apos;s channels into one (default: the first)
  --format EXT           the format of DESTINATION &quot;-&quot;: wav (default), flac, ogg,
                         opus or mp3
  --output-dir DIR       process every SOURCE into DIR (created when missing)
  --output-format EXT    the outputs of --output-dir get the extension EXT (wav, flac,
                         ogg, opus or mp3) in place of their source&apos;s
  --jobs N               files processed at once (default: one per core)
  --force                replace files that already exist in DIR
  --list-devices         list the devices of the API (without --api: of every API) and exit
  --quiet                no progress bar
  --help                 show this text
  --version              show the version

Ctrl-C, SIGTERM and SIGHUP stop a run: a recording is kept, a file-to-file output removed.
Messages follow LC_ALL, LC_MESSAGES, LANG and LANGUAGE (Portuguese or English).
Exit status: 0 done, 1 processing error (in a batch: a file failed), 2 bad usage,
128+N stopped by signal N (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM).
</translation>
    </message>
    <message>
        <source>--monitor applies to the DESTINATION &quot;mic&quot; only</source>
        <translation>--monitor applies to the DESTINATION &quot;mic&quot; only</translation>
    </message>
    <message>
        <source>the destination &quot;mic&quot; is a PipeWire source: it needs PipeWire (--api pipewire, or no --api where a PipeWire session runs)</source>
        <translation>the destination &quot;mic&quot; is a PipeWire source: it needs PipeWire (--api pipewire, or no --api where a PipeWire session runs)</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1: %2 is not a number from %3 to %4</source>
        <translation>%1: %2 is not a number from %3 to %4</translation>
    </message>
    <message>
        <source>--output-dir needs a folder</source>
        <translation>--output-dir needs a folder</translation>
    </message>
    <message>
        <source>--effect: unknown effect &quot;%1&quot;</source>
        <translation>--effect: unknown effect &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--buffer: %1 is not 128, 256, 512 or 1024</source>
        <translation>--buffer: %1 is not 128, 256, 512 or 1024</translation>
    </message>
    <message>
        <source>--seconds: %1 is not a positive number of seconds</source>
        <translation>--seconds: %1 is not a positive number of seconds</translation>
    </message>
    <message>
        <source>--api: %1 is not pipewire, jack or alsa</source>
        <translation>--api: %1 is not pipewire, jack or alsa</translation>
    </message>
    <message>
        <source>%1: a device name or number is needed</source>
        <translation>%1: a device name or number is needed</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>give the SOURCE files that go into --output-dir</source>
        <translation>give the SOURCE files that go into --output-dir</translation>
    </message>
    <message>
        <source>--output-dir takes audio files, not &quot;%1&quot;</source>
        <translation>--output-dir takes audio files, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--seconds applies to a card source only</source>
        <translation>--seconds applies to a card source only</translation>
    </message>
    <message>
        <source>--jobs applies to a batch with --output-dir</source>
        <translation>--jobs applies to a batch with --output-dir</translation>
    </message>
    <message>
        <source>give a SOURCE and a DESTINATION</source>
        <translation>give a SOURCE and a DESTINATION</translation>
    </message>
    <message>
        <source>&quot;mic&quot; is a DESTINATION: other programs record from it</source>
        <translation>&quot;mic&quot; is a DESTINATION: other programs record from it</translation>
    </message>
    <message>
        <source>&quot;-&quot; streams audio between files and pipes, not the card</source>
        <translation>&quot;-&quot; streams audio between files and pipes, not the card</translation>
    </message>
    <message>
        <source>--strength: %1 is not a number from %2 to %3 for %4</source>
        <translation>--strength: %1 is not a number from %2 to %3 for %4</translation>
    </message>
    <message>
        <source>--bits: %1 is not 16, 24 or float</source>
        <translation>--bits: %1 is not 16, 24 or float</translation>
    </message>
    <message>
        <source>%1: %2 is not wav, flac, ogg, opus or mp3</source>
        <translation>%1: %2 is not wav, flac, ogg, opus or mp3</translation>
    </message>
    <message>
        <source>--format applies to standard output (DESTINATION &quot;-&quot;) only</source>
        <translation>--format applies to standard output (DESTINATION &quot;-&quot;) only</translation>
    </message>
    <message>
        <source>--output-format applies to a batch with --output-dir</source>
        <translation>--output-format applies to a batch with --output-dir</translation>
    </message>
    <message>
        <source>--mix applies to a file or stream SOURCE</source>
        <translation>--mix applies to a file or stream SOURCE</translation>
    </message>
    <message>
        <source>--bits float applies to a WAVE destination only</source>
        <translation>--bits float applies to a WAVE destination only</translation>
    </message>
    <message>
        <source>--bits 24 applies to a WAVE or FLAC destination only</source>
        <translation>--bits 24 applies to a WAVE or FLAC destination only</translation>
    </message>
    <message>
        <source>--bits applies to a file or stream SOURCE</source>
        <translation>--bits applies to a file or stream SOURCE</translation>
    </message>
</context>
<context>
    <name>CliRunner</name>
    <message>
        <source>trevalin-cli: the settings file's audio API %1 (APINumber=%2) is not in this build; using %3</source>
        <translation>trevalin-cli: the settings file's audio API %1 (APINumber=%2) is not in this build; using %3</translation>
    </message>
    <message>
        <source>trevalin-cli: the devices do not run at %1 Hz; using their preferred rate, %2 Hz</source>
        <translation>trevalin-cli: the devices do not run at %1 Hz; using their preferred rate, %2 Hz</translation>
    </message>
    <message>
        <source>trevalin-cli: using the devices' preferred rate, %1 Hz</source>
        <translation>trevalin-cli: using the devices' preferred rate, %1 Hz</translation>
    </message>
    <message>
        <source>trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end</source>
        <translation>trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end</translation>
    </message>
    <message>
        <source>trevalin-cli: 1 xrun</source>
        <translation>trevalin-cli: 1 xrun</translation>
    </message>
    <message>
        <source>trevalin-cli: %1 xruns</source>
        <translation>trevalin-cli: %1 xruns</translation>
    </message>
    <message>
        <source>trevalin-cli: no audio devices found. Start a PipeWire session or a JACK server (for example &quot;jackd -d alsa&quot;), or check that ALSA sees a sound card (&quot;aplay -l&quot;).</source>
        <translation>trevalin-cli: no audio devices found. Start a PipeWire session or a JACK server (for example &quot;jackd -d alsa&quot;), or check that ALSA sees a sound card (&quot;aplay -l&quot;).</translation>
    </message>
    <message>
        <source>trevalin-cli: %1 has %2 channels; the first is used (--mix mixes them)</source>
        <translation>trevalin-cli: %1 has %2 channels; the first is used (--mix mixes them)</translation>
    </message>
</context>
<context>
    <name>CardDevices</name>
    <message>
        <source>no devices</source>
        <translation>no devices</translation>
    </message>
    <message>
        <source>default input</source>
        <translation>default input</translation>
    </message>
    <message>
        <source>default output</source>
        <translation>default output</translation>
    </message>
    <message>
        <source>(in %1, out %2)</source>
        <translation>(in %1, out %2)</translation>
    </message>
    <message>
        <source>--input-device: no input device &quot;%1&quot; (--list-devices lists them)</source>
        <translation>--input-device: no input device &quot;%1&quot; (--list-devices lists them)</translation>
    </message>
    <message>
        <source>--output-device: no output device &quot;%1&quot; (--list-devices lists them)</source>
        <translation>--output-device: no output device &quot;%1&quot; (--list-devices lists them)</translation>
    </message>
    <message>
        <source>the input device of the settings file, &quot;%1&quot;, is gone; choose one with --input-device (--list-devices lists them)</source>
        <translation>the input device of the settings file, &quot;%1&quot;, is gone; choose one with --input-device (--list-devices lists them)</translation>
    </message>
    <message>
        <source>the input device of the settings file, number %1, is gone; choose one with --input-device (--list-devices lists them)</source>
        <translation>the input device of the settings file, number %1, is gone; choose one with --input-device (--list-devices lists them)</translation>
    </message>
    <message>
        <source>the output device of the settings file, &quot;%1&quot;, is gone; choose one with --output-device (--list-devices lists them)</source>
        <translation>the output device of the settings file, &quot;%1&quot;, is gone; choose one with --output-device (--list-devices lists them)</translation>
    </message>
    <message>
        <source>the output device of the settings file, number %1, is gone; choose one with --output-device (--list-devices lists them)</source>
        <translation>the output device of the settings file, number %1, is gone; choose one with --output-device (--list-devices lists them)</translation>
    </message>
    <message>
        <source>the API has no input device</source>
        <translation>the API has no input device</translation>
    </message>
    <message>
        <source>the API has no output device</source>
        <translation>the API has no output device</translation>
    </message>
</context>
<context>
    <name>VoicePreset</name>
    <message>
        <source>not a [group] or key=value line</source>
        <translation>not a [group] or key=value line</translation>
    </message>
    <message>
        <source>a key before any [group]</source>
        <translation>a key before any [group]</translation>
    </message>
    <message>
        <source>a key given twice</source>
        <translation>a key given twice</translation>
    </message>
    <message>
        <source>a value without a key</source>
        <translation>a value without a key</translation>
    </message>
    <message>
        <source>--preset: cannot read %1</source>
        <translation>--preset: cannot read %1</translation>
    </message>
    <message>
        <source>--preset: %1: line %2: %3: &quot;%4&quot;</source>
        <translation>--preset: %1: line %2: %3: &quot;%4&quot;</translation>
    </message>
    <message>
        <source>--preset: %1 has no [%2] group</source>
        <translation>--preset: %1 has no [%2] group</translation>
    </message>
    <message>
        <source>--preset: %1: line %2: %3=%4</source>
        <translation>--preset: %1: line %2: %3=%4</translation>
    </message>
    <message>
        <source>%1: an encoded value, not read</source>
        <translation>%1: an encoded value, not read</translation>
    </message>
    <message>
        <source>%1: unknown effect</source>
        <translation>%1: unknown effect</translation>
    </message>
    <message>
        <source>%1: not a number</source>
        <translation>%1: not a number</translation>
    </message>
    <message>
        <source>%1: not true or false</source>
        <translation>%1: not true or false</translation>
    </message>
    <message>
        <source>%1: not 128, 256, 512 or 1024</source>
        <translation>%1: not 128, 256, 512 or 1024</translation>
    </message>
    <message>
        <source>%1: unknown key</source>
        <translation>%1: unknown key</translation>
    </message>
    <message>
        <source>--preset: cannot read %1: %2</source>
        <translation>--preset: cannot read %1: %2</translation>
    </message>
</context>
<context>
    <name>CliEffect</name>
    <message>
        <source>%1: %2 is outside %3..%4 for %5</source>
        <translation>%1: %2 is outside %3..%4 for %5</translation>
    </message>
</context>
<context>
    <name>BatchRunner</name>
    <message>
        <source>its output would replace it</source>
        <translation>its output would replace it</translation>
    </message>
    <message>
        <source>an earlier source has the same name %1</source>
        <translation>an earlier source has the same name %1</translation>
    </message>
    <message>
        <source>trevalin-cli: cannot create the folder %1: %2</source>
        <translation>trevalin-cli: cannot create the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 per core</source>
        <translation>%1 per core</translation>
    </message>
    <message>
        <source>the limit of %1 open files</source>
        <translation>the limit of %1 open files</translation>
    </message>
    <message>
        <source>trevalin-cli: --jobs %1 lowered to %2 (%3)</source>
        <translation>trevalin-cli: --jobs %1 lowered to %2 (%3)</translation>
    </message>
    <message>
        <source>%1: %2 s in %3 s</source>
        <translation>%1: %2 s in %3 s</translation>
    </message>
    <message>
        <source>%1: stopped</source>
        <translation>%1: stopped</translation>
    </message>
    <message>
        <source>%1 files: %2 done, %3 failed</source>
        <translation>%1 files: %2 done, %3 failed</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 stopped</translation>
    </message>
    <message>
        <source>, %1 not started</source>
        <translation>, %1 not started</translation>
    </message>
    <message>
        <source>%1; %2 s of audio in %3 s, %4 s of audio per second</source>
        <translation>%1; %2 s of audio in %3 s, %4 s of audio per second</translation>
    </message>
    <message>
        <source>%1 file: %2 done, %3 failed</source>
        <translation>%1 file: %2 done, %3 failed</translation>
    </message>
</context>
<context>
    <name>BatchWorker</name>
    <message>
        <source>%1 exists (--force replaces it)</source>
        <translation>%1 exists (--force replaces it)</translation>
    </message>
</context>
<context>
    <name>PipeRunner</name>
    <message>
        <source>standard output is a terminal</source>
        <translation>standard output is a terminal</translation>
    </message>
    <message>
        <source>standard input is a terminal</source>
        <translation>standard input is a terminal</translation>
    </message>
    <message>
        <source>trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end</source>
        <translation>trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>standard input</translation>
    </message>
</context>
<context>
    <name>JackRouting</name>
    <message>
        <source>A ligação JACK da última execução não tinha portas; foram ligados os dispositivos escolhidos.</source>
        <translation>The JACK connections of the last run had no ports; the chosen devices were connected.</translation>
    </message>
    <message>
        <source>As portas JACK %1 já não existem; foram ligados os dispositivos escolhidos.</source>
        <translation>The JACK ports %1 no longer exist; the chosen devices were connected.</translation>
    </message>
</context>
</TS>
