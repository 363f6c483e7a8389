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
        <source>O formato do ficheiro de saída deve ser Wave.</source>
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
        <source>Não é possível escrever no ficheiro de saída.</source>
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
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Abrir ficheiro WAVE...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guardar ficheiro WAVE...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wave Audio(*.wav)</source>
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
</TS>
