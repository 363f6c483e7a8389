/*
 * Turns run error codes into translated messages and failure details into text. Codes start at 1
 * and index the message table at code - 1. QT_TRANSLATE_NOOP marks the texts so the translation
 * tools collect them, and they are translated only when text() is called, under the MainWindow
 * context.
 */
#include "ErrorMessages.h"

#include "FileName.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// Source texts, indexed by code - 1; they are looked up in the main window's catalogue.
const char* const kMessages[] = {
    QT_TRANSLATE_NOOP("MainWindow", "O ficheiro não possui extensão..."),
    QT_TRANSLATE_NOOP("MainWindow", "Ocorreu um erro durante a leitura do ficheiro Wave."),
    QT_TRANSLATE_NOOP("MainWindow",
                      "Ocorreu um erro na escrita do ficheiro Wave.\n"
                      "O ficheiro poderá estar a ser utilizado por outra aplicação."),
    QT_TRANSLATE_NOOP("MainWindow", "Não foi possível inicializar o processamento de áudio."),
    QT_TRANSLATE_NOOP("MainWindow", "Não foi possível inicializar o \"streaming\" de áudio."),
    QT_TRANSLATE_NOOP("MainWindow", "Ficheiro inválido."),
    QT_TRANSLATE_NOOP("MainWindow", "O formato do ficheiro de entrada não é suportado."),
    QT_TRANSLATE_NOOP("MainWindow",
                      "A extensão do ficheiro de saída não indica um formato suportado (.wav, .flac, .ogg, .opus, .mp3)."),
    QT_TRANSLATE_NOOP("MainWindow", "Ocorreu um erro durante o processamento do efeito."),
    QT_TRANSLATE_NOOP("MainWindow",
                      "A frequência de amostragem deste ficheiro não é suportada pelo dispositivo de áudio actual."),
    QT_TRANSLATE_NOOP("MainWindow", "Os ficheiros de origem e destino são idênticos"),
    QT_TRANSLATE_NOOP("MainWindow", "O processamento de áudio parou: o servidor de som desapareceu."),
    QT_TRANSLATE_NOOP("MainWindow", "O processamento de áudio parou: o dispositivo de áudio escolhido desapareceu."),
    QT_TRANSLATE_NOOP("MainWindow", "Não é possível escrever no ficheiro de saída."),
    QT_TRANSLATE_NOOP("MainWindow", "Os efeitos não funcionam à frequência de amostragem deste ficheiro."),
};

}  // namespace

QString ErrorMessages::text(int code)
{
    const int count = static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0]));
    // Zero, negatives and codes past the table's end give an empty string: with the fifteen
    // messages, code 16 returns empty.
    if (code < 1 || code > count)
        return QString();
    // The context must match the one given to QT_TRANSLATE_NOOP, or the lookup finds no
    // translation and returns the source text.
    return QCoreApplication::translate("MainWindow", kMessages[code - 1]);
}

QString ErrorMessages::detail(const RunError& error)
{
    // A stored detail wins over the system error number, so the errno text appears only when no
    // detail was kept.
    if (!error.detail.empty())
        return FileName::fromBytes(error.detail.c_str());
    // strerror gives the C library's text in the locale's encoding, hence fromLocal8Bit.
    if (error.systemError != 0)
        return QString::fromLocal8Bit(std::strerror(error.systemError));
    // Neither a detail nor an error number was recorded, so there is nothing to add to the coded
    // message.
    return QString();
}
