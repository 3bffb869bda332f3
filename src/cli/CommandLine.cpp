/*
 * Turns the program's arguments into one command, or into a Portuguese message saying what is
 * wrong with them. Parsing first looks for help and version anywhere in the list, then collects
 * the options with their values in a map, and only then checks which options go together. Because
 * the map is complete before those checks, the order in which options are given does not matter.
 * One table of known options serves both the parser and the test for whether the arguments ask for
 * a command line mode at all.
 */
#include "cli/CommandLine.h"

#include "cli/ProgramVersion.h"
#include "config/PlainText.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <map>
#include <string_view>

namespace quelmora::cli {
namespace {

// The value's name serves two ends: when not empty it makes the parser take the next argument, and
// it is the word shown when that argument is missing.
struct KnownOption {
    std::string_view name;
    std::string_view valueName; // empty for an option without a value
};

// The help and version entries are here for asksForCommandLine; parseCommandLine answers them
// before it looks up options.
constexpr std::array<KnownOption, 14> knownOptions{{
    {"--import", "PASTA"},
    {"--undo-import", "RELATÓRIO"},
    {"--phones", ""},
    {"--listen", "ENDEREÇO:PORTA"},
    {"--https", ""},
    {"--report", "ARQUIVO"},
    {"--recursive", ""},
    {"--replace", ""},
    {"--dry-run", ""},
    {"--read-barcodes", ""},
    {"--no-read-barcodes", ""},
    {"--help", ""},
    {"-h", ""},
    {"--version", ""},
}};

// The options that only --import takes.
constexpr std::array<std::string_view, 6> importOnlyOptions{
    "--recursive", "--replace", "--dry-run", "--report", "--read-barcodes", "--no-read-barcodes"};

// The match is exact, so neither a shortened name nor the form --report=FILE is known. The pointer
// leads into the constant table and stays valid; null means the argument is no option.
const KnownOption* knownOption(std::string_view argument) {
    const auto found =
        std::find_if(knownOptions.begin(), knownOptions.end(),
                     [argument](const KnownOption& option) { return option.name == argument; });
    return found == knownOptions.end() ? nullptr : &*found;
}

ParsedCommandLine failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

// ADDRESS:PORT, an IPv4 address written out and a port of 0 to 65535.
std::optional<PhonesArguments::Place> listenPlace(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string address = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    in_addr parsed{};
    // The length is tested before std::stoi runs, so a long row of digits cannot overflow it and
    // throw. Five digits can still be too many: 65535 passes, 70000 does not.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || !config::isAllDigits(port) || port.size() > 5 ||
        std::stoi(port) > 65535)
        return std::nullopt;
    return PhonesArguments::Place{address, std::stoi(port)};
}

// Expects a map that holds --phones, and answers with the command or a failure.
ParsedCommandLine phonesCommand(const std::map<std::string_view, std::string>& given) {
    // The map holds each option once, so counting is enough to find a stranger. With --phones and
    // --https the size is 2 and 2 are allowed; with --phones and --report the size is 2 but only 1
    // is allowed.
    if (given.size() > 1U + given.count("--listen") + given.count("--https"))
        return failure("--phones só aceita --listen ENDEREÇO:PORTA e --https");
    PhonesArguments command;
    command.https = given.contains("--https");
    if (given.contains("--listen")) {
        // An absent --listen leaves the place empty, which is a valid command; a place that is
        // empty after this call means the text could not be read.
        command.listen = listenPlace(given.at("--listen"));
        if (!command.listen)
            return failure("--listen precisa de ENDEREÇO:PORTA, como 192.168.0.10:8765: " +
                           given.at("--listen"));
    }
    return {command, {}};
}

} // namespace

// One known option anywhere is enough. An unknown option on its own gives false, so it does not
// reach the parser's error message by this test.
bool asksForCommandLine(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return knownOption(argument) != nullptr; });
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    // Looked for before anything is checked, so help is given even beside unknown or repeated
    // options, or where a value was expected, as in --import -h.
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& argument) { return argument == "--help" || argument == "-h"; }))
        return {HelpArguments{}, {}};
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end())
        return {VersionArguments{}, {}};

    // The keys are views of names in the constant table, not of the arguments, so they stay valid
    // as long as the map is used.
    std::map<std::string_view, std::string> given; // option name → its value, empty for a flag
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const KnownOption* option = knownOption(argument);
        // Values are taken together with their option further down, so whatever arrives here
        // without being an option is a stray argument. The leading dash only chooses the message.
        if (!option)
            return failure(argument.starts_with("-") ? "opção desconhecida: " + argument
                                                     : "argumento inesperado: " + argument);
        if (given.contains(option->name))
            return failure(argument + " foi dada mais de uma vez");
        std::string value;
        if (!option->valueName.empty()) {
            // A following argument that starts with two dashes counts as a missing value, so
            // --import --recursive is refused instead of taking --recursive as the folder. One
            // that starts with a single dash is accepted as a value.
            if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1].starts_with("--"))
                return failure(argument + " precisa de " + std::string(option->valueName));
            // Steps over the value, so that the next round does not read it as an option.
            value = arguments[++i];
        }
        given.emplace(option->name, std::move(value));
    }

    const bool import = given.contains("--import");
    const bool undo = given.contains("--undo-import");
    const bool phones = given.contains("--phones");
    // Each flag counts as 0 or 1, so a sum above 1 means two modes were given. A sum of 0 is
    // reported later, after the checks for misplaced options.
    if (int(import) + int(undo) + int(phones) > 1)
        return failure("use só um de --import, --undo-import e --phones");
    // Has to come before the two checks below, which refuse --listen and --https for whatever is
    // not --phones.
    if (phones)
        return phonesCommand(given);
    if (given.contains("--listen"))
        return failure("--listen só vale com --phones");
    if (given.contains("--https"))
        return failure("--https só vale com --phones");
    if (undo) {
        // With --listen and --https already refused, these are the options that could still stand
        // beside --undo-import.
        for (std::string_view option : importOnlyOptions)
            if (given.contains(option))
                return failure(std::string(option) + " só vale com --import");
        return {UndoArguments{given.at("--undo-import")}, {}};
    }
    // Reached with options but no mode, for example --recursive alone.
    if (!import)
        return failure("falta --import PASTA, --undo-import RELATÓRIO ou --phones");

    if (given.contains("--read-barcodes") && given.contains("--no-read-barcodes"))
        return failure("use --read-barcodes ou --no-read-barcodes, não os dois");
    // From here the map can hold only --import and its own options. Reading barcodes is the
    // default, so only --no-read-barcodes changes the result; --read-barcodes merely states it.
    ImportArguments command{.folder = given.at("--import"),
                            .recursive = given.contains("--recursive"),
                            .replace = given.contains("--replace"),
                            .dryRun = given.contains("--dry-run"),
                            .readBarcodes = !given.contains("--no-read-barcodes"),
                            .report = std::nullopt};
    if (given.contains("--report"))
        command.report = given.at("--report");
    return {command, {}};
}

// The raw text is returned as it stands, so its line breaks and column alignment are part of the
// output. It is written apart from the table of known options: a new option has to be added in
// both places, and a changed default described here too.
std::string helpText() {
    return "Quelmora " + std::string(programVersion()) + "\n\n" + R"(Uso:
  quelmora                     abre a janela
  quelmora --import PASTA [--recursive] [--replace] [--dry-run] [--report ARQUIVO.csv]
                         [--no-read-barcodes]
  quelmora --undo-import RELATÓRIO.csv
  quelmora --phones [--listen ENDEREÇO:PORTA] [--https]
  quelmora --help | --version

--import PASTA       grava as imagens da pasta nos produtos cujo código de barras, referência ou
                     código é o nome do arquivo (JPEG e BMP como estão; PNG, WebP, GIF, TIFF e
                     HEIC convertidas para JPEG)
  --recursive        inclui as subpastas
  --replace          substitui a imagem dos produtos que já têm uma (a anterior é guardada)
  --dry-run          mostra o que seria feito e não grava nada no banco
  --report ARQ.csv   grava o relatório nesse arquivo, e as imagens substituídas em ARQ-anteriores/;
                     sem ele, o relatório vai para ~/.local/share/Quelmora/importacoes/DATA-HORA/
                     (ou $XDG_DATA_HOME/Quelmora/...)
  --read-barcodes    procura códigos de barras nas fotos (o normal): uma foto cujo nome não acha
                     produto fica com o produto do código de barras que mostra, e uma que mostra o
                     código de outro produto que o do nome fica em conflito, sem ser gravada
  --no-read-barcodes não procura códigos de barras nas fotos
--undo-import REL.csv
                     desfaz a importação do relatório: restaura as imagens substituídas e remove
                     as gravadas, salvo as que mudaram desde então
--phones             abre a página dos celulares na rede da loja: mostra o endereço a abrir
                     (numa linha só) e o código QR dele, que pareia celulares por 10 minutos; os
                     celulares pareados buscam produtos, percorrem os produtos sem imagem, veem
                     a imagem de cada um e abrem um produto pela foto do seu código de barras.
                     Serve até Ctrl+C ou SIGTERM (saída 0)
  --listen END:PORTA escuta só nesse endereço IPv4 desta máquina e nessa porta (0.0.0.0: todos os
                     endereços; porta 0: uma livre); sem ele, o endereço da rede da loja (o de
                     loopback só quando é o único) e a porta 8765 ou a próxima livre
  --https            serve por HTTPS, com um certificado próprio feito no primeiro uso e guardado
                     em ~/.local/share/Quelmora/ (o celular pergunta uma vez se confia nele); o
                     endereço mostrado começa com https://
--help               mostra este texto
--version            mostra a versão do programa

O servidor é o de sys.txt, na pasta do programa ou em /etc/quelmora/sys.txt, como na janela;
a senha e o socket vêm do grupo [quelmora] dos arquivos de opções do MySQL.
Ctrl+C interrompe a importação depois do arquivo em curso; o relatório é gravado assim mesmo.

Códigos de saída:
  0  todos os arquivos a gravar foram gravados (--dry-run: há o que gravar); desfazer: tudo restaurado;
     --phones: encerrado por Ctrl+C ou SIGTERM
  1  algum arquivo falhou ou foi ignorado ao gravar, ou a execução parou antes do fim
     (servidor perdido, Ctrl+C); desfazer: algum produto ignorado ou com falha
  2  nada a gravar
  3  sem conexão com o servidor, ou sys.txt não encontrado
  4  argumentos inválidos: opção desconhecida, pasta não encontrada, relatório que não pode
     ser lido ou gravado; --phones: endereço ou porta onde não é possível escutar, ou
     certificado do HTTPS que não pode ser feito
)";
}

} // namespace quelmora::cli
