#include "cli/CommandLine.h"

#include "cli/ProgramVersion.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace quelmora::cli {
namespace {

struct KnownOption {
    std::string_view name;
    std::string_view valueName; // empty for an option without a value
};

constexpr std::array<KnownOption, 11> knownOptions{{
    {"--import", "PASTA"},
    {"--undo-import", "RELATÓRIO"},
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

const KnownOption* knownOption(std::string_view argument) {
    const auto found =
        std::find_if(knownOptions.begin(), knownOptions.end(),
                     [argument](const KnownOption& option) { return option.name == argument; });
    return found == knownOptions.end() ? nullptr : &*found;
}

ParsedCommandLine failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

} // namespace

bool asksForCommandLine(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return knownOption(argument) != nullptr; });
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& argument) { return argument == "--help" || argument == "-h"; }))
        return {HelpArguments{}, {}};
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end())
        return {VersionArguments{}, {}};

    std::map<std::string_view, std::string> given; // option name → its value, empty for a flag
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const KnownOption* option = knownOption(argument);
        if (!option)
            return failure(argument.starts_with("-") ? "opção desconhecida: " + argument
                                                     : "argumento inesperado: " + argument);
        if (given.contains(option->name))
            return failure(argument + " foi dada mais de uma vez");
        std::string value;
        if (!option->valueName.empty()) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1].starts_with("--"))
                return failure(argument + " precisa de " + std::string(option->valueName));
            value = arguments[++i];
        }
        given.emplace(option->name, std::move(value));
    }

    const bool import = given.contains("--import");
    const bool undo = given.contains("--undo-import");
    if (import && undo)
        return failure("use --import ou --undo-import, não os dois");
    if (undo) {
        for (std::string_view option : importOnlyOptions)
            if (given.contains(option))
                return failure(std::string(option) + " só vale com --import");
        return {UndoArguments{given.at("--undo-import")}, {}};
    }
    if (!import)
        return failure("falta --import PASTA ou --undo-import RELATÓRIO");

    if (given.contains("--read-barcodes") && given.contains("--no-read-barcodes"))
        return failure("use --read-barcodes ou --no-read-barcodes, não os dois");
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

std::string helpText() {
    return "Quelmora " + std::string(programVersion()) + "\n\n" + R"(Uso:
  quelmora                     abre a janela
  quelmora --import PASTA [--recursive] [--replace] [--dry-run] [--report ARQUIVO.csv]
                         [--no-read-barcodes]
  quelmora --undo-import RELATÓRIO.csv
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
--help               mostra este texto
--version            mostra a versão do programa

O servidor é o de sys.txt, na pasta do programa ou em /etc/quelmora/sys.txt, como na janela;
a senha e o socket vêm do grupo [quelmora] dos arquivos de opções do MySQL.
Ctrl+C interrompe a importação depois do arquivo em curso; o relatório é gravado assim mesmo.

Códigos de saída:
  0  todos os arquivos a gravar foram gravados (--dry-run: há o que gravar); desfazer: tudo restaurado
  1  algum arquivo falhou ou foi ignorado ao gravar, ou a execução parou antes do fim
     (servidor perdido, Ctrl+C); desfazer: algum produto ignorado ou com falha
  2  nada a gravar
  3  sem conexão com o servidor, ou sys.txt não encontrado
  4  argumentos inválidos: opção desconhecida, pasta não encontrada, relatório que não pode
     ser lido ou gravado
)";
}

} // namespace quelmora::cli
