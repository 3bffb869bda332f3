/*
 * Runs a copy of the program as a process of its own and judges it from outside: by its exit code,
 * its two outputs, the files it leaves and the picture rows in the catalogue. The ImportProgram
 * fixture reloads the seed data around each test, offers an administrator's connection to look at
 * the rows, and holds a folder for the pictures and the program's copy. The tests work on the
 * shared `beleza` database, so they can't run side by side with others that use it.
 */
#include "ProgramRun.h"
#include "config/ServerFile.h"
#include "import/ImportFolder.h"
#include "seed/BarcodePhotos.h"
#include "seed/Fixture.h"
#include "seed/SeedConnection.h"

#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace quelmora;
using quelmora::test::fixtureBarcode;
using quelmora::test::ImportFolder;
using quelmora::test::ProgramCopy;
using quelmora::test::ProgramOutcome;

namespace {

namespace fs = std::filesystem;
namespace fixture = seed::fixture;
using namespace std::string_literals;

QString text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Binary mode keeps the line ends as written. A file that can't be opened gives an empty string,
// so the callers' checks on the content fail.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Splits at LF and takes one CR off the end of a line, so "a\r\nb\n" gives "a" and "b". The last
// line break adds no empty line, which lets tests count lines exactly.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// A BMP file header and info header that pass for a BMP by their first bytes, with no pixels after them: the
// plan takes it, writing it fails.
const std::string bmpCutShort = "BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0"s;

// Reloading before and after each test means a test starts from known rows even if the one before
// failed, and leaves none of its own behind.
class ImportProgram : public ::testing::Test {
protected:
    ImportProgram() { seed::loadFixture(m_admin); }
    ~ImportProgram() override { seed::loadFixture(m_admin); }

    // Every picture row of the catalogue: its number, product and a digest of its text.
    std::string pictureRows() {
        // Rows are put in order of their number, so two equal strings mean the same rows.
        // CONCAT_WS skips NULL arguments, so a missing picture is written as the word NULL to keep
        // its place.
        return m_admin.scalar("SELECT GROUP_CONCAT(CONCAT_WS(':', codigo, codprod, IFNULL(SHA2(foto, 256), "
                              "'NULL')) ORDER BY codigo SEPARATOR ' ') FROM beleza.fotoproduto");
    }
    // The count comes back as text, so callers compare it with "0" and not with a number.
    std::string pictureCount(int code) {
        return m_admin.scalar("SELECT COUNT(*) FROM beleza.fotoproduto WHERE codprod=" +
                              std::to_string(code));
    }

    seed::SeedConnection m_admin;
    ImportFolder m_folder;
    ProgramCopy m_program{"localhost"};
};

// One run of the program on a freshly filled folder, and what it must leave behind.
struct ExitCase {
    const char* name;
    std::vector<std::string> files; // "NAME:KIND", KIND one of jpeg, barcode-of-103, bmp-cut, pipe-link, text
    QStringList arguments;          // FOLDER stands for the test's folder
    // As the cases and tests here show: 0 when there was something to write and no file failed, 1
    // when a file failed, 2 when there was nothing to write, 3 without a connection, 4 when the
    // arguments can't be used.
    int exitCode;
    bool catalogueChanges;
};

// A photo named as a camera names it, showing the fixture's product `code`'s barcode.
std::vector<std::uint8_t> photoShowingBarcodeOf(int code) {
    seed::PhotoRecipe recipe;
    recipe.size = QSize(1200, 900);
    recipe.labels.push_back({.digits = fixtureBarcode(code), .widthShare = 0.25});
    return seed::barcodePhoto(recipe).jpeg;
}

// Splits at the last colon: "103.bmp:bmp-cut" gives the name "103.bmp" and the kind "bmp-cut". A
// kind that is not known, a misspelt one included, ends up as a text file.
void addFile(ImportFolder& folder, const std::string& file) {
    const auto colon = file.rfind(':');
    const std::string name = file.substr(0, colon);
    const std::string kind = file.substr(colon + 1);
    if (kind == "jpeg")
        folder.addJpeg(name, static_cast<int>(name.size()));
    else if (kind == "barcode-of-103")
        folder.addBytes(name, photoShowingBarcodeOf(fixture::conditionerNoPicture));
    else if (kind == "bmp-cut")
        folder.addText(name, bmpCutShort);
    else if (kind == "pipe-link") {
        // A pipe that no one writes to, and a link to it named like a picture.
        const fs::path pipe = folder.path() / "f";
        // The pipe's name is fixed, so a folder can hold one such file; a second mkfifo would
        // fail. A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // Opening a pipe for reading waits until someone opens it for writing. A program that
        // followed the link and read it like a picture would hang here.
        fs::create_symlink(pipe, folder.path() / name);
    } else
        folder.addText(name, "not a picture");
}

// These two stand before the table because objects of one source file are initialised in the order
// they are defined, and the table copies them.
const std::string micellarByCode = std::to_string(fixture::micellarWater) + ".jpg:jpeg";
const std::string soapByCode = std::to_string(fixture::soapJpeg) + ".jpg:jpeg";

// In the fixture the micellar water has no picture and the soap has one. The first is therefore
// something to write, while the second counts only with --replace. A camera's file name identifies
// no product; such a file is left out without spoiling the exit code, unless the photo itself
// shows a barcode.
const ExitCase exitCases[] = {
    {"every file stored", {micellarByCode, "IMG_20200810_111707.jpg:jpeg"}, {"--import", "FOLDER"}, 0, true},
    {"dry run with files to write and to replace",
     {micellarByCode, soapByCode},
     {"--import", "FOLDER", "--replace", "--dry-run"},
     0,
     false},
    {"a file fails", {micellarByCode, "103.bmp:bmp-cut"}, {"--import", "FOLDER"}, 1, true},
    {"nothing to write",
     {"IMG_20200810_111707.jpg:jpeg", "notas.jpg:text", soapByCode},
     {"--import", "FOLDER"},
     2,
     false},
    {"dry run with nothing to write", {soapByCode}, {"--import", "FOLDER", "--dry-run"}, 2, false},
    {"a link to a pipe named like a barcode",
     {"7891003010041.jpg:pipe-link", soapByCode},
     {"--import", "FOLDER", "--dry-run"},
     2,
     false},
    {"a photo stored by the barcode it shows",
     {"IMG_4711.jpg:barcode-of-103"},
     {"--import", "FOLDER"},
     0,
     true},
    {"the same photo, barcodes not read",
     {"IMG_4711.jpg:barcode-of-103"},
     {"--import", "FOLDER", "--no-read-barcodes"},
     2,
     false},
    {"unknown option", {micellarByCode}, {"--import", "FOLDER", "--bogus"}, 4, false},
    {"no folder given", {micellarByCode}, {"--import"}, 4, false},
    {"folder not found", {micellarByCode}, {"--import", "FOLDER/nao-existe"}, 4, false},
    {"undo without its report", {}, {"--undo-import", "FOLDER/nao-existe.csv"}, 4, false},
};

TEST_F(ImportProgram, ExitCodeTellsHowTheImportEnded) {
    for (const ExitCase& c : exitCases) {
        SCOPED_TRACE(c.name);
        // Earlier cases write to the catalogue, so each one needs the seed data again. The folder
        // below is new for each case too, for the same reason.
        seed::loadFixture(m_admin);
        ImportFolder folder;
        for (const std::string& file : c.files)
            addFile(folder, file);
        QStringList arguments = c.arguments;
        // Replaces the word inside longer arguments as well, so "FOLDER/nao-existe" becomes a path
        // below the test's folder.
        arguments.replaceInStrings(QStringLiteral("FOLDER"), text(folder.path()));
        const std::string before = pictureRows();
        const ProgramOutcome outcome = m_program.run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.out << outcome.err;
        // Both directions are checked: a dry run or a refusal must leave the rows equal, and a
        // real import must change them.
        EXPECT_EQ(pictureRows() != before, c.catalogueChanges);
    }
}

// The test reads the program's output through a pipe, not a terminal, so progress must come as
// whole lines. With two photos the first two lines are the progress and the third belongs to the
// plan.
TEST_F(ImportProgram, TheBarcodesSearchIsShownLineByLineWhenTheOutputIsNoTerminal) {
    for (const char* name : {"IMG_4711.jpg", "IMG_4712.jpg"})
        m_folder.addBytes(name, photoShowingBarcodeOf(fixture::conditionerNoPicture));
    const ProgramOutcome outcome = m_program.run({"--import", text(m_folder.path()), "--dry-run"});
    const auto lines = linesOf(outcome.out);
    // The first photo is shown at once, the last always; the plan follows.
    ASSERT_GE(lines.size(), 3u) << outcome.out;
    EXPECT_EQ(lines[0], "Procurando códigos de barras nas fotos: 1 de 2");
    EXPECT_EQ(lines[1], "Procurando códigos de barras nas fotos: 2 de 2");
    EXPECT_NE(lines[2].find(" arquivos em "), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos) << "no line is redrawn in a log";
}

// A second Ctrl+C ends the program at once, even while the server holds the planning up (here a table
// another client has locked): nothing was written, and it says so.
TEST_F(ImportProgram, ASecondInterruptEndsTheImportAtOnce) {
    m_folder.addJpeg(std::to_string(fixture::micellarWater) + ".jpg", 1);
    // A second session is needed: one that holds table locks may use only the tables it has
    // locked, and m_admin must still query the process list.
    seed::SeedConnection till;
    till.execute("LOCK TABLES beleza.cadprod WRITE");
    const std::unique_ptr<QProcess> program = m_program.start({"--import", text(m_folder.path())});
    const auto waitFor = [&](const std::function<bool()>& done) {
        // Tries for up to about a minute, 600 times 100 ms. Waiting on the process also lets Qt
        // collect its output; once the process has ended, the wait returns at once and the tries
        // run out quickly.
        for (int tries = 0; tries < 600 && !done(); ++tries)
            program->waitForFinished(100);
        return done();
    };
    // The signal may be sent only when the program is really stuck behind the lock. Sent earlier,
    // it could arrive before the planning has begun and test something else.
    ASSERT_TRUE(waitFor([&] {
        return m_admin.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                              "'Waiting for table%'") != "0";
    })) << "the planning waits for the lock";

    std::string err;
    ::kill(static_cast<pid_t>(program->processId()), SIGINT);
    // Each read takes the output away from the process, so the pieces are gathered in one string
    // until the message is complete.
    ASSERT_TRUE(waitFor([&] {
        err += program->readAllStandardError().toStdString();
        return err.find("Interrompendo") != std::string::npos;
    }));
    // Guards the difference between the two signals: after the first one the program has announced
    // the interruption but has not left.
    EXPECT_EQ(program->state(), QProcess::Running) << "the first one waits for the work under way";
    ::kill(static_cast<pid_t>(program->processId()), SIGINT);
    const ProgramOutcome outcome = ProgramCopy::outcomeOf(*program);
    // Released only after the program's end has been collected, so the exit can't be owed to the
    // lock being gone. The fixture's reload needs the table free again.
    till.execute("UNLOCK TABLES");
    err += outcome.err;
    EXPECT_EQ(outcome.exitCode, 1) << err;
    EXPECT_NE(err.find("Encerrando já"), std::string::npos) << err;
    EXPECT_NE(err.find("Interrompido antes de gravar qualquer imagem."), std::string::npos) << err;
    // This text belongs to the plan's summary. Its absence shows that the planning never came to
    // an end.
    EXPECT_EQ(outcome.out.find(" arquivos em "), std::string::npos) << outcome.out;
    EXPECT_EQ(pictureCount(fixture::micellarWater), "0");
}

TEST_F(ImportProgram, CannotConnectWithoutSysTxtOrServer) {
    m_folder.addJpeg(std::to_string(fixture::micellarWater) + ".jpg", 1);
    const QStringList import{"--import", text(m_folder.path())};
    // The report named here is the picture, simply because it exists: a missing report ends with
    // 4, and this test is after 3.
    const QStringList undo{"--undo-import",
                           text(m_folder.path() / (std::to_string(fixture::micellarWater) + ".jpg"))};

    // An option file that sends the client to a socket where no server listens.
    QTemporaryDir noServer;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(noServer.filePath("my.cnf").toStdString())
        << "[quelmora]\nsocket=" << noServer.filePath("nenhum.sock").toStdString() << "\n";
    QProcessEnvironment elsewhere;
    // The MariaDB client looks for a my.cnf in the folder this variable names, which turns the
    // program away from the real server without touching its sys.txt.
    elsewhere.insert(QStringLiteral("MARIADB_HOME"), noServer.path());
    for (const QStringList& arguments : {import, undo}) {
        const ProgramOutcome outcome = m_program.run(arguments, elsewhere);
        EXPECT_EQ(outcome.exitCode, 3) << outcome.err;
        EXPECT_NE(outcome.err.find("Sem conexão com localhost"), std::string::npos) << outcome.err;
    }

    // The arguments are checked before the server is asked for.
    const ProgramOutcome missingFolder =
        m_program.run({"--import", text(m_folder.path() / "nao-existe")}, elsewhere);
    // With the same unreachable server, a missing folder gives 4 and not 3, which fixes the order
    // of the two checks.
    EXPECT_EQ(missingFolder.exitCode, 4) << missingFolder.err;

    // The skip ends the test here, so the checks that work on any machine come before it.
    if (config::fileExists("/etc/quelmora/sys.txt"))
        GTEST_SKIP() << "this machine has /etc/quelmora/sys.txt, which a program without its own finds";
    const ProgramCopy withoutSysTxt(std::nullopt);
    for (const QStringList& arguments : {import, undo}) {
        const ProgramOutcome outcome = withoutSysTxt.run(arguments);
        EXPECT_EQ(outcome.exitCode, 3) << outcome.err;
        EXPECT_NE(outcome.err.find("Arquivo SYS.TXT não encontrado"), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(pictureCount(fixture::micellarWater), "0");
}

// The version goes to the output and nowhere else, and --help names the same one; neither needs a server or a
// display (the program runs here without sys.txt and without DISPLAY).
TEST(Program, PrintsItsVersionAndExitsWithoutServerOrDisplay) {
    // The copy is made without a sys.txt, so an attempt to connect would end with 3, as the test
    // above shows.
    const ProgramCopy program(std::nullopt);
    const ProgramOutcome version = program.run({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_TRUE(version.out.starts_with("quelmora " QUELMORA_RELEASE)) << version.out;
    EXPECT_TRUE(version.err.empty()) << version.err;

    const ProgramOutcome help = program.run({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    const std::string versionLine = version.out.substr(0, version.out.find('\n'));
    // Help and version differ only in the first letter of the name. Swapping the "q" for a "Q"
    // turns one first line into the other, and the line break makes sure nothing follows the
    // version.
    EXPECT_TRUE(help.out.starts_with("Q" + versionLine.substr(1) + "\n")) << help.out;
}

TEST_F(ImportProgram, ReportListsEveryFileOnceInUtf8) {
    // The names cover a barcode, a product code, accents with spaces, a comma that the CSV must
    // cope with, and a file that is no picture.
    const std::vector<std::string> names{fixtureBarcode(fixture::micellarWater) + ".jpg",
                                         std::to_string(fixture::soapJpeg) + ".jpg", "água de coco.jpg",
                                         "sabonete, líquido.jpg", "notas.jpg"};
    for (const std::string& name : names)
        name == "notas.jpg" ? m_folder.addText(name, "text") : m_folder.addJpeg(name, 9);
    const fs::path report = m_program.folder() / "maio.csv";

    const ProgramOutcome outcome =
        m_program.run({"--import", text(m_folder.path()), "--replace", "--report", text(report)});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

    const std::string csv = readFile(report);
    EXPECT_TRUE(QString::fromUtf8(csv.data(), static_cast<qsizetype>(csv.size())).toUtf8().toStdString() ==
                csv);
    const auto lines = linesOf(csv);
    // Five files and the header make six lines, so a name that broke its line in two would show
    // here.
    ASSERT_EQ(lines.size(), names.size() + 1) << csv;
    EXPECT_TRUE(lines[0].starts_with("arquivo,")) << lines[0];
    for (const std::string& name : names) {
        // Starts after the header and looks for the full path, so quotes around a name with a
        // comma do not disturb the match.
        const auto mentions = std::count_if(lines.begin() + 1, lines.end(), [&](const std::string& line) {
            return line.find((m_folder.path() / name).string()) != std::string::npos;
        });
        EXPECT_EQ(mentions, 1) << name;
    }
    // The soap's picture was replaced: the one before is kept beside the report.
    EXPECT_FALSE(fs::is_empty(m_program.folder() / "maio-anteriores"));
    EXPECT_NE(outcome.out.find("Relatório: " + report.string()), std::string::npos) << outcome.out;
}

// Two of the four products have no picture yet, the micellar water and the conditioner, and two
// have one, the soap and the lipstick. The undo must therefore both remove rows and bring back old
// pictures. The snapshot includes each row's number, so a restored picture under a new number
// would not pass.
TEST_F(ImportProgram, UndoPutsBackWhatTheImportDid) {
    m_folder.addJpeg(fixtureBarcode(fixture::micellarWater) + ".jpg", 1);
    m_folder.addJpeg("con-300.jpg", 2); // the conditioner, by reference
    m_folder.addBmp(std::to_string(fixture::soapJpeg) + ".bmp", 3);
    m_folder.addJpeg(std::to_string(fixture::lipstickBmp) + ".jpg", 4);
    const std::string before = pictureRows();

    // Without --report the run's folder is in the user's data folder, where undo finds the report.
    const ProgramOutcome imported = m_program.run({"--import", text(m_folder.path()), "--replace"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    ASSERT_NE(pictureRows(), before);
    const fs::path runs = m_program.dataHome() / "Quelmora" / "importacoes";
    ASSERT_TRUE(fs::is_directory(runs));
    // The program's data folder belongs to this test's copy and has seen one import, so the first
    // entry is that run.
    const fs::path run = fs::directory_iterator(runs)->path();
    const fs::path report = run / "relatorio.csv";
    ASSERT_TRUE(fs::exists(report));
    EXPECT_NE(imported.out.find(report.string()), std::string::npos) << imported.out;
    // Only the replaced pictures, the soap's and the lipstick's, are kept; the two new ones had
    // nothing before them.
    EXPECT_EQ(std::distance(fs::directory_iterator(run / "relatorio-anteriores"), fs::directory_iterator()),
              2);

    const ProgramOutcome undone = m_program.run({"--undo-import", text(report)});
    EXPECT_EQ(undone.exitCode, 0) << undone.out << undone.err;
    EXPECT_EQ(pictureRows(), before);
    EXPECT_EQ(linesOf(undone.out).size(), 5u) << undone.out; // a line per product and the summary

    // Undone once, the rows are no longer what the import wrote: nothing is touched again.
    const ProgramOutcome again = m_program.run({"--undo-import", text(report)});
    // The second undo ends with 1, as an import with a failed file does, and the rows stay as the
    // first undo left them.
    EXPECT_EQ(again.exitCode, 1) << again.out;
    EXPECT_EQ(pictureRows(), before);
}

} // namespace

// Replaces GoogleTest's own main so that a QCoreApplication exists while the tests run processes
// through Qt. InitGoogleTest takes its own options out of the arguments, and the result must be
// returned, since it is what tells the caller that a test failed.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
