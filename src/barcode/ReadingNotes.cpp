/*
 * Builds the Portuguese notes for a failed reading: each function supplies its reason, and one
 * helper puts the same opening before it.
 */
#include "barcode/ReadingNotes.h"

namespace quelmora::barcode::notes {
namespace {

// Holds the shared opening, so a change here changes all the notes.
std::string failed(std::string_view why) {
    return "leitura do código de barras falhou: " + std::string(why);
}

} // namespace

std::string timedOut() {
    return failed("tempo esgotado");
}

std::string readerCrashed() {
    return failed("o leitor terminou de forma anormal");
}

std::string readerNotStarted() {
    return failed("o leitor não pôde ser iniciado");
}

std::string readerExited(int code) {
    return failed("o leitor terminou com o código " + std::to_string(code));
}

std::string readerAnswerUnclear() {
    return failed("resposta ilegível do leitor");
}

std::string pictureUnreadable(std::string_view imageMessage) {
    return failed("imagem ilegível (" + std::string(imageMessage) + ")");
}

std::string outOfMemory() {
    return failed("memória insuficiente");
}

// The shift divides by 1048576 and drops the remainder: a limit of 3500000 bytes is shown as 3 MB.
std::string pictureTooLarge(std::size_t maxBytes) {
    return failed("arquivo grande demais (mais de " + std::to_string(maxBytes >> 20) + " MB)");
}

} // namespace quelmora::barcode::notes
