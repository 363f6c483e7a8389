<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>guiAppClass</name>
    <message>
        <source>Trevalin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Parâmetros de entrada / saída de áudio  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Origem do áudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destino do áudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheiro WAVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Placa de som</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ajuste de volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Caixa de efeitos  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Origem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destino</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Pitch Shift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freq Pitch Shift</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schroeder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phase Vocoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SBB Modulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cher</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Efeito actual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Bypass</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activar/Desactivar entrada/saída directa do áudio </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ajuste do efeito</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequência de amostragem (Hertz)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tamanho do buffer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freq. Amostragem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tamanho do buffer de processamento (amostras)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>|</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Representação temporal do sinal de entrada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Representação espectral do sinal de entrada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sair do Trevalin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opções</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opções do Trevalin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microfone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tocar também no dispositivo de saída a voz enviada aos outros programas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ouvir também a voz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Força do efeito</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vozes: escolha uma, ou prima 1 a 9 na janela</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guardar o efeito, a força e o bypass actuais como uma voz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vozes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guardar voz</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>fileDialog</name>
    <message>
        <source>Ficheiro de origem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Procurar...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheiro de destino</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppOptions</name>
    <message>
        <source>Trevalin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Dispositivos de áudio  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivo de entrada actualmente seleccionado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selecção:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivo de saída actualmente seleccionado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opções de configuração</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Informação de dispositivo  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequência de amostragem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequência de amostragem do áudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Definições avançadas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Optimiza a latência da placa de áudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tamanho do buffer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>128</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>512</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1024</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tamanho do buffer para processamento do áudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Número de buffers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Número de buffers para processamento do áudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivos de gravação</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Número</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivos de reprodução</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Informação do dispositivo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opções</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não é possível modificar opções durante o processamento de um efeito</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível obter informação do dispositivo: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A interface de àudio </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> não é suportada.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ocorreu durante a aquisição de informação do dispositivo: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nome do dispositivo de áudio:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não existe informação acerca do dispositivo seleccionado...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entrada: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saída: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplex: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tipos de dados suportados:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não existe suporte de tipos nativos..?!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequências de amostragem (nativas):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivos que não suportem o modo &quot;full duplex&quot; têm de pertencer à mesma API áudio
(Ex. Direct Sound)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível carregar as novas configurações para o àudio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O dispositivo de àudio seleccionado não suporta a reprodução do ficheiro actual.
Por favor seleccione um outro dispositivo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idioma do Trevalin; muda quando o Trevalin recomeça</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivo de gravação escolhido</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispositivo de reprodução escolhido</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Número de canais de entrada/saída:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nada foi alterado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; é o título de uma lista: escolha um dos seus dispositivos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não existe informação acerca do dispositivo seleccionado: escolha outro</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Bem vindo ao </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.
Neste momento não existem quaisquer dispositivos de áudio pré-definidos.
Por favor seleccione um dispositivo compatível do menu de opções da aplicação.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O dispositivo de áudio %1 já não está disponível.
Por favor seleccione outro no menu de opções da aplicação.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ocorreu um erro ao carregar as definições dos dispositivos
de áudio utilizados pelo </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.
Por favor seleccione um dispositivo compatível do menu de opções da aplicação.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Escolheu terminar o </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>. Tem a certeza?         </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sim</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Change Language</source>
        <translation> Mudar de idioma</translation>
    </message>
    <message>
        <source>This operation will restart %1.
Confirm?</source>
        <translation>Esta operação vai reiniciar o %1.
Confirma?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sim</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Não</translation>
    </message>
    <message>
        <source>O ficheiro não possui extensão...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ocorreu um erro durante a leitura do ficheiro Wave.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ocorreu um erro na escrita do ficheiro Wave.
O ficheiro poderá estar a ser utilizado por outra aplicação.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível inicializar o processamento de áudio.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível inicializar o &quot;streaming&quot; de áudio.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheiro inválido.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O formato do ficheiro de entrada não é suportado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A extensão do ficheiro de saída não indica um formato suportado (.wav, .flac, .ogg, .opus, .mp3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ocorreu um erro durante o processamento do efeito.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A frequência de amostragem deste ficheiro não é suportada pelo dispositivo de áudio actual.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Os ficheiros de origem e destino são idênticos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Os efeitos não funcionam à frequência de amostragem deste ficheiro.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Representação temporal do sinal de entrada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Representação espectral do sinal de entrada</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opções</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opções do </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sair do </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Iniciar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Placa de som</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheiro de origem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheiro de destino</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>semitons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Espaço</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microfone para outros programas: a voz com o efeito é o microfone &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microfone para outros programas: escolha dispositivos PipeWire nas opções</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progresso do ficheiro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A processar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Em pausa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Causa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O processamento de áudio parou: o servidor de som desapareceu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O processamento de áudio parou: o dispositivo de áudio escolhido desapareceu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uma chamada está a usar o microfone &quot;%1&quot;: vai passar a ouvir o seu próprio microfone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mudar mesmo assim de destino?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nome da voz:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; não serve de nome de uma voz: até %2 caracteres, sem &quot;/&quot; e sem &quot;.&quot; no início.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível guardar a voz.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As definições usam a interface de áudio %1, que esta versão não tem; é usada a %2.
Por favor seleccione um dispositivo compatível do menu de opções da aplicação.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não é possível escrever no ficheiro de saída.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (canal 1 de %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Abrir ficheiro de áudio...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guardar ficheiro de áudio...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ficheiros de áudio</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>%1 não pode ser lido; são usadas as definições predefinidas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: linhas ignoradas: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: valor inválido: %2; são usadas as definições predefinidas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fica como está até as definições serem guardadas; nessa altura é guardada uma cópia em %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AudioOperations</name>
    <message>
        <source>Não chegou áudio durante um segundo: o servidor de som ou o dispositivo desapareceu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O dispositivo %1 desapareceu.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation>Utilização: trevalin-cli [opções] ORIGEM DESTINO
       ou:  trevalin-cli [opções] ORIGEM... --output-dir PASTA
       ou:  trevalin-cli control COMANDO (veja trevalin-cli control --help)
Põe um efeito de voz do Trevalin em áudio. ORIGEM e DESTINO são cada um um ficheiro de áudio,
a palavra &quot;card&quot; (a placa de som) ou &quot;-&quot; (um fluxo na entrada ou na saída padrão).
Uma ORIGEM é lida pelo seu conteúdo: WAVE (8, 16, 24, 32 bits e vírgula flutuante), FLAC, MP3,
Ogg Vorbis e Opus, M4A/AAC, WebM, MP4, MKV, AIFF, CAF, W64 e RF64 onde esta versão tem as
suas bibliotecas. Um DESTINO é escrito como a sua extensão diz: .wav, .flac, .ogg ou .opus
(Opus) e .mp3. Um ficheiro a uma frequência a que os efeitos não funcionam (acima de 48000 Hz)
é processado à mais próxima a que funcionam e escrito de volta à sua própria frequência.
O efeito usa o primeiro canal de uma origem, ou todos misturados com --mix.
A placa de som é a interface de áudio e os dispositivos do ficheiro de definições; sem --api e
sem interface nas definições, a primeira interface que responde: PipeWire, senão um servidor
JACK a correr, senão ALSA, com os seus dispositivos predefinidos. O DESTINO &quot;mic&quot; (com PipeWire)
faz da voz um microfone que outros programas gravam, a fonte PipeWire &quot;trevalin-voice&quot;.
Com --monitor também ouve essa voz no dispositivo de saída.
Com --output-dir cada ficheiro ORIGEM é processado para PASTA com o seu próprio nome.

Opções:
  --effect NOME|ÍNDICE   o efeito (predefinido 0), com a gama da sua intensidade:
%1  --strength V           o valor do cursor do efeito, na gama do próprio efeito;
                         predefinido o seu valor inicial
  --bypass               deixa passar a entrada (o efeito continua a correr)
  --buffer R             tamanho do bloco 128, 256, 512 ou 1024 (predefinido: BufferSize)
  --volume V             volume de saída da placa 0-100 (predefinido 100)
  --seconds S            pára uma execução a partir da placa após S segundos (senão Ctrl-C)
  --api NOME             interface de áudio: pipewire, jack ou alsa (predefinida: como para &quot;card&quot;)
  --input-device NOME|N  dispositivo de captura: o seu nome, descrição ou número como
                         --list-devices os mostra (predefinido: definições, senão o da interface)
  --output-device NOME|N
                         dispositivo de reprodução, da mesma forma
  --monitor              com o DESTINO &quot;mic&quot;: toca também a voz no dispositivo de saída,
                         escolhido como para &quot;card&quot;, para se ouvir
  --rate HZ              frequência de amostragem da placa, 8000-48000 (predefinida: SampleRate
                         quando os dispositivos a suportam, senão a que preferem)
  --preset FICHEIRO|VOZ efeito, intensidade, bypass e bloco do grupo [Preset] de um
                         ficheiro INI, ou uma voz pelo nome (veja --list-voices);
                         as opções da linha de comandos prevalecem
  --list-voices          lista as vozes e termina
  --print-preset         escreve as opções do efeito como predefinição e termina
  --bits 16|24|float     as amostras de um DESTINO WAVE (predefinido 16); FLAC aceita
                         16 ou 24
  --mix                  mistura todos os canais da origem num só (predefinido: o primeiro)
  --format EXT           o formato do DESTINO &quot;-&quot;: wav (predefinido), flac, ogg, opus ou mp3
  --output-dir PASTA     processa cada ORIGEM para PASTA (criada quando não existe)
  --output-format EXT    as saídas de --output-dir recebem a extensão EXT (wav, flac, ogg,
                         opus ou mp3) em vez da da sua origem
  --jobs N               ficheiros processados ao mesmo tempo (predefinido: um por núcleo)
  --force                substitui ficheiros que já existem em PASTA
  --list-devices         lista os dispositivos da interface (sem --api: de todas) e termina
  --quiet                sem barra de progresso
  --help                 mostra este texto
  --version              mostra a versão

Ctrl-C, SIGTERM e SIGHUP param uma execução: uma gravação é mantida, uma saída de ficheiro para
ficheiro é removida. As mensagens seguem LC_ALL, LC_MESSAGES, LANG e LANGUAGE (português ou inglês).
Estado de saída: 0 feito, 1 erro de processamento (num lote: um ficheiro falhou), 2 utilização
errada, 128+N parado pelo sinal N (130 Ctrl-C, 129 SIGHUP, 143 SIGTERM).
</translation>
    </message>
    <message>
        <source>--monitor applies to the DESTINATION &quot;mic&quot; only</source>
        <translation>--monitor só se aplica ao DESTINO &quot;mic&quot;</translation>
    </message>
    <message>
        <source>the destination &quot;mic&quot; is a PipeWire source: it needs PipeWire (--api pipewire, or no --api where a PipeWire session runs)</source>
        <translation>o destino &quot;mic&quot; é uma fonte PipeWire: precisa do PipeWire (--api pipewire, ou nenhum --api onde corre uma sessão PipeWire)</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 precisa de um valor</translation>
    </message>
    <message>
        <source>%1: %2 is not a number from %3 to %4</source>
        <translation>%1: %2 não é um número de %3 a %4</translation>
    </message>
    <message>
        <source>--output-dir needs a folder</source>
        <translation>--output-dir precisa de uma pasta</translation>
    </message>
    <message>
        <source>--effect: unknown effect &quot;%1&quot;</source>
        <translation>--effect: efeito desconhecido &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--buffer: %1 is not 128, 256, 512 or 1024</source>
        <translation>--buffer: %1 não é 128, 256, 512 nem 1024</translation>
    </message>
    <message>
        <source>--seconds: %1 is not a positive number of seconds</source>
        <translation>--seconds: %1 não é um número positivo de segundos</translation>
    </message>
    <message>
        <source>--api: %1 is not pipewire, jack or alsa</source>
        <translation>--api: %1 não é pipewire, jack nem alsa</translation>
    </message>
    <message>
        <source>%1: a device name or number is needed</source>
        <translation>%1: é preciso o nome, a descrição ou o número de um dispositivo</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opção desconhecida %1</translation>
    </message>
    <message>
        <source>give the SOURCE files that go into --output-dir</source>
        <translation>indique os ficheiros ORIGEM que vão para --output-dir</translation>
    </message>
    <message>
        <source>--output-dir takes audio files, not &quot;%1&quot;</source>
        <translation>--output-dir recebe ficheiros de áudio, não &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--seconds applies to a card source only</source>
        <translation>--seconds só se aplica com a placa de som como ORIGEM</translation>
    </message>
    <message>
        <source>--jobs applies to a batch with --output-dir</source>
        <translation>--jobs só se aplica a um lote com --output-dir</translation>
    </message>
    <message>
        <source>give a SOURCE and a DESTINATION</source>
        <translation>indique uma ORIGEM e um DESTINO</translation>
    </message>
    <message>
        <source>&quot;mic&quot; is a DESTINATION: other programs record from it</source>
        <translation>&quot;mic&quot; é um DESTINO: outros programas gravam a partir dele</translation>
    </message>
    <message>
        <source>&quot;-&quot; streams audio between files and pipes, not the card</source>
        <translation>&quot;-&quot; passa áudio entre ficheiros e pipes, não a placa de som</translation>
    </message>
    <message>
        <source>--strength: %1 is not a number from %2 to %3 for %4</source>
        <translation>--strength: %1 não é um número de %2 a %3 para %4</translation>
    </message>
    <message>
        <source>--bits: %1 is not 16, 24 or float</source>
        <translation>--bits: %1 não é 16, 24 nem float</translation>
    </message>
    <message>
        <source>%1: %2 is not wav, flac, ogg, opus or mp3</source>
        <translation>%1: %2 não é wav, flac, ogg, opus nem mp3</translation>
    </message>
    <message>
        <source>--format applies to standard output (DESTINATION &quot;-&quot;) only</source>
        <translation>--format aplica-se só à saída padrão (DESTINO &quot;-&quot;)</translation>
    </message>
    <message>
        <source>--output-format applies to a batch with --output-dir</source>
        <translation>--output-format aplica-se a um lote com --output-dir</translation>
    </message>
    <message>
        <source>--mix applies to a file or stream SOURCE</source>
        <translation>--mix aplica-se a uma ORIGEM que é ficheiro ou fluxo</translation>
    </message>
    <message>
        <source>--bits float applies to a WAVE destination only</source>
        <translation>--bits float aplica-se só a um destino WAVE</translation>
    </message>
    <message>
        <source>--bits 24 applies to a WAVE or FLAC destination only</source>
        <translation>--bits 24 aplica-se só a um destino WAVE ou FLAC</translation>
    </message>
    <message>
        <source>--bits applies to a file or stream SOURCE</source>
        <translation>--bits aplica-se a uma ORIGEM que é ficheiro ou fluxo</translation>
    </message>
</context>
<context>
    <name>CliRunner</name>
    <message>
        <source>trevalin-cli: the settings file's audio API %1 (APINumber=%2) is not in this build; using %3</source>
        <translation>trevalin-cli: a interface de áudio %1 do ficheiro de definições (APINumber=%2) não existe nesta versão; é usada a %3</translation>
    </message>
    <message>
        <source>trevalin-cli: the devices do not run at %1 Hz; using their preferred rate, %2 Hz</source>
        <translation>trevalin-cli: os dispositivos não funcionam a %1 Hz; é usada a frequência que preferem, %2 Hz</translation>
    </message>
    <message>
        <source>trevalin-cli: using the devices' preferred rate, %1 Hz</source>
        <translation>trevalin-cli: é usada a frequência que os dispositivos preferem, %1 Hz</translation>
    </message>
    <message>
        <source>trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end</source>
        <translation>trevalin-cli: aviso: %1 acaba antes do que o seu bloco de dados diz; é lido até ao fim</translation>
    </message>
    <message>
        <source>trevalin-cli: 1 xrun</source>
        <translation>trevalin-cli: 1 falha de tempo real (xrun)</translation>
    </message>
    <message>
        <source>trevalin-cli: %1 xruns</source>
        <translation>trevalin-cli: %1 falhas de tempo real (xruns)</translation>
    </message>
    <message>
        <source>trevalin-cli: no audio devices found. Start a PipeWire session or a JACK server (for example &quot;jackd -d alsa&quot;), or check that ALSA sees a sound card (&quot;aplay -l&quot;).</source>
        <translation>trevalin-cli: nenhum dispositivo de áudio encontrado. Inicie uma sessão PipeWire ou um servidor JACK (por exemplo &quot;jackd -d alsa&quot;), ou verifique que o ALSA vê uma placa de som (&quot;aplay -l&quot;).</translation>
    </message>
    <message>
        <source>trevalin-cli: %1 has %2 channels; the first is used (--mix mixes them)</source>
        <translation>trevalin-cli: %1 tem %2 canais; é usado o primeiro (--mix mistura-os)</translation>
    </message>
</context>
<context>
    <name>CardDevices</name>
    <message>
        <source>no devices</source>
        <translation>nenhum dispositivo</translation>
    </message>
    <message>
        <source>default input</source>
        <translation>entrada predefinida</translation>
    </message>
    <message>
        <source>default output</source>
        <translation>saída predefinida</translation>
    </message>
    <message>
        <source>(in %1, out %2)</source>
        <translation>(entradas %1, saídas %2)</translation>
    </message>
    <message>
        <source>--input-device: no input device &quot;%1&quot; (--list-devices lists them)</source>
        <translation>--input-device: não há dispositivo de entrada &quot;%1&quot; (--list-devices mostra-os)</translation>
    </message>
    <message>
        <source>--output-device: no output device &quot;%1&quot; (--list-devices lists them)</source>
        <translation>--output-device: não há dispositivo de saída &quot;%1&quot; (--list-devices mostra-os)</translation>
    </message>
    <message>
        <source>the input device of the settings file, &quot;%1&quot;, is gone; choose one with --input-device (--list-devices lists them)</source>
        <translation>o dispositivo de entrada do ficheiro de definições, &quot;%1&quot;, já não existe; escolha outro com --input-device (--list-devices mostra-os)</translation>
    </message>
    <message>
        <source>the input device of the settings file, number %1, is gone; choose one with --input-device (--list-devices lists them)</source>
        <translation>o dispositivo de entrada do ficheiro de definições, número %1, já não existe; escolha outro com --input-device (--list-devices mostra-os)</translation>
    </message>
    <message>
        <source>the output device of the settings file, &quot;%1&quot;, is gone; choose one with --output-device (--list-devices lists them)</source>
        <translation>o dispositivo de saída do ficheiro de definições, &quot;%1&quot;, já não existe; escolha outro com --output-device (--list-devices mostra-os)</translation>
    </message>
    <message>
        <source>the output device of the settings file, number %1, is gone; choose one with --output-device (--list-devices lists them)</source>
        <translation>o dispositivo de saída do ficheiro de definições, número %1, já não existe; escolha outro com --output-device (--list-devices mostra-os)</translation>
    </message>
    <message>
        <source>the API has no input device</source>
        <translation>a interface de áudio não tem dispositivo de entrada</translation>
    </message>
    <message>
        <source>the API has no output device</source>
        <translation>a interface de áudio não tem dispositivo de saída</translation>
    </message>
</context>
<context>
    <name>VoicePreset</name>
    <message>
        <source>not a [group] or key=value line</source>
        <translation>não é uma linha [grupo] nem chave=valor</translation>
    </message>
    <message>
        <source>a key before any [group]</source>
        <translation>uma chave antes de qualquer [grupo]</translation>
    </message>
    <message>
        <source>a key given twice</source>
        <translation>uma chave dada duas vezes</translation>
    </message>
    <message>
        <source>a value without a key</source>
        <translation>um valor sem chave</translation>
    </message>
    <message>
        <source>--preset: cannot read %1</source>
        <translation>--preset: não é possível ler %1</translation>
    </message>
    <message>
        <source>--preset: %1: line %2: %3: &quot;%4&quot;</source>
        <translation>--preset: %1: linha %2: %3: &quot;%4&quot;</translation>
    </message>
    <message>
        <source>--preset: %1 has no [%2] group</source>
        <translation>--preset: %1 não tem o grupo [%2]</translation>
    </message>
    <message>
        <source>--preset: %1: line %2: %3=%4</source>
        <translation>--preset: %1: linha %2: %3=%4</translation>
    </message>
    <message>
        <source>%1: an encoded value, not read</source>
        <translation>%1: um valor codificado, não é lido</translation>
    </message>
    <message>
        <source>%1: unknown effect</source>
        <translation>%1: efeito desconhecido</translation>
    </message>
    <message>
        <source>%1: not a number</source>
        <translation>%1: não é um número</translation>
    </message>
    <message>
        <source>%1: not true or false</source>
        <translation>%1: não é true nem false</translation>
    </message>
    <message>
        <source>%1: not 128, 256, 512 or 1024</source>
        <translation>%1: não é 128, 256, 512 nem 1024</translation>
    </message>
    <message>
        <source>%1: unknown key</source>
        <translation>%1: chave desconhecida</translation>
    </message>
    <message>
        <source>--preset: cannot read %1: %2</source>
        <translation>--preset: não é possível ler %1: %2</translation>
    </message>
</context>
<context>
    <name>CliEffect</name>
    <message>
        <source>%1: %2 is outside %3..%4 for %5</source>
        <translation>%1: %2 está fora de %3..%4 para %5</translation>
    </message>
</context>
<context>
    <name>BatchRunner</name>
    <message>
        <source>its output would replace it</source>
        <translation>a sua saída substituí-lo-ia</translation>
    </message>
    <message>
        <source>an earlier source has the same name %1</source>
        <translation>uma origem anterior tem o mesmo nome %1</translation>
    </message>
    <message>
        <source>trevalin-cli: cannot create the folder %1: %2</source>
        <translation>trevalin-cli: não é possível criar a pasta %1: %2</translation>
    </message>
    <message>
        <source>%1 per core</source>
        <translation>%1 por núcleo</translation>
    </message>
    <message>
        <source>the limit of %1 open files</source>
        <translation>o limite de %1 ficheiros abertos</translation>
    </message>
    <message>
        <source>trevalin-cli: --jobs %1 lowered to %2 (%3)</source>
        <translation>trevalin-cli: --jobs %1 reduzido para %2 (%3)</translation>
    </message>
    <message>
        <source>%1: %2 s in %3 s</source>
        <translation>%1: %2 s em %3 s</translation>
    </message>
    <message>
        <source>%1: stopped</source>
        <translation>%1: parado</translation>
    </message>
    <message>
        <source>%1 files: %2 done, %3 failed</source>
        <translation>%1 ficheiros: %2 feitos, %3 falhados</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 parados</translation>
    </message>
    <message>
        <source>, %1 not started</source>
        <translation>, %1 não começados</translation>
    </message>
    <message>
        <source>%1; %2 s of audio in %3 s, %4 s of audio per second</source>
        <translation>%1; %2 s de áudio em %3 s, %4 s de áudio por segundo</translation>
    </message>
    <message>
        <source>%1 file: %2 done, %3 failed</source>
        <translation>%1 ficheiro: %2 feitos, %3 falhados</translation>
    </message>
</context>
<context>
    <name>BatchWorker</name>
    <message>
        <source>%1 exists (--force replaces it)</source>
        <translation>%1 existe (--force substitui-o)</translation>
    </message>
</context>
<context>
    <name>PipeRunner</name>
    <message>
        <source>standard output is a terminal</source>
        <translation>a saída padrão é um terminal</translation>
    </message>
    <message>
        <source>standard input is a terminal</source>
        <translation>a entrada padrão é um terminal</translation>
    </message>
    <message>
        <source>trevalin-cli: warning: %1 ends before its data chunk says; it is read to its end</source>
        <translation>trevalin-cli: aviso: %1 acaba antes do que o seu bloco de dados diz; é lido até ao fim</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>a entrada padrão</translation>
    </message>
</context>
<context>
    <name>JackRouting</name>
    <message>
        <source>A ligação JACK da última execução não tinha portas; foram ligados os dispositivos escolhidos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As portas JACK %1 já não existem; foram ligados os dispositivos escolhidos.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
