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
        <source>O formato do ficheiro de saída deve ser Wave.</source>
        <translation>The output file&apos;s format must be Wave.</translation>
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
        <source>Não é possível escrever no ficheiro de saída.</source>
        <translation>The output file cannot be written.</translation>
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
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Abrir ficheiro WAVE...</source>
        <translation>Open WAVE file...</translation>
    </message>
    <message>
        <source>Guardar ficheiro WAVE...</source>
        <translation>Save WAVE file...</translation>
    </message>
    <message>
        <source>Wave Audio(*.wav)</source>
        <translation>Wave audio (*.wav)</translation>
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
</TS>
