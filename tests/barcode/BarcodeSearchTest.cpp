#include "barcode/BarcodeSearch.h"

#include "ConvertibleFiles.h"
#include "barcode/ReaderLimits.h"
#include "barcode/ReadingNotes.h"
#include "seed/BarcodePhotos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace quelmora;
using namespace quelmora::barcode;

namespace {

const QString builtReader = QStringLiteral(QUELMORA_BARCODE_READER);

seed::BarcodePhoto photoWith(const std::string& digits, double angle) {
    seed::PhotoRecipe recipe;
    recipe.size = QSize(1600, 1200);
    seed::Label label;
    label.digits = digits;
    label.widthShare = 0.3;
    label.angle = angle;
    recipe.labels = {label};
    return seed::barcodePhoto(recipe);
}

bool hasBarcodeAt(const BarcodeReading& reading, const std::string& digits, QPointF centre) {
    return reading.barcodes.size() == 1 && reading.barcodes[0].digits == digits &&
           seed::placeContains(reading.barcodes[0].place, centre);
}

TEST(BarcodeSearch, ReadsAPhotoThroughTheReaderProgram) {
    const seed::BarcodePhoto photo = photoWith("7891000315507", 40);
    const BarcodeReading reading =
        BarcodeSearch(builtReader, BarcodeSearch::defaultTimeLimit).search(photo.jpeg);
    EXPECT_TRUE(hasBarcodeAt(reading, "7891000315507", photo.barCentres[0])) << reading.note;
    EXPECT_EQ(reading.note, "");
}

TEST(BarcodeSearch, APictureTheReaderCannotDecodeComesBackWithItsNote) {
    const std::vector<std::uint8_t> notAPicture{'x', 'y', 'z'};
    const BarcodeReading reading =
        BarcodeSearch(builtReader, BarcodeSearch::defaultTimeLimit).search(notAPicture);
    EXPECT_TRUE(reading.barcodes.empty());
    EXPECT_EQ(reading.note, notes::pictureUnreadable("Unknown picture format"));
}

TEST(BarcodeSearch, SearchesOnSeveralThreadsAtOnceEachGetTheirOwnAnswer) {
    const seed::BarcodePhoto photos[] = {photoWith("7891000315507", 15), photoWith("7896036090244", 100)};
    const char* const digits[] = {"7891000315507", "7896036090244"};
    BarcodeReading readings[4];
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            readings[i] =
                BarcodeSearch(builtReader, BarcodeSearch::defaultTimeLimit).search(photos[i % 2].jpeg);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(hasBarcodeAt(readings[i], digits[i % 2], photos[i % 2].barCentres[0])) << i;
}

// A file larger than any the reader takes is refused unread, by the search and by the reader itself: it
// costs neither a child's memory nor the time to read it.
TEST(BarcodeSearch, AFileLargerThanTheReaderTakesIsRefusedUnread) {
    const std::vector<std::uint8_t> tooLarge(maxReaderFileBytes + 1);
    const BarcodeReading reading =
        BarcodeSearch(QStringLiteral("/no/such/reader"), BarcodeSearch::defaultTimeLimit).search(tooLarge);
    EXPECT_TRUE(reading.barcodes.empty());
    EXPECT_EQ(reading.note, notes::pictureTooLarge(maxReaderFileBytes));

    // Four times the bound: a reader that read it whole would take more than a gigabyte.
    QProcess reader;
    reader.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("head -c %1 /dev/zero | '%2'")
                                            .arg(4 * static_cast<qulonglong>(maxReaderFileBytes))
                                            .arg(builtReader)});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(),
              "note " + notes::pictureTooLarge(maxReaderFileBytes) + "\n");
}

// A picture that needs more memory than the reader may take fails in the reader, which answers so, and
// leaves the rest of the machine's memory alone.
TEST(BarcodeSearch, APictureThatNeedsMoreMemoryThanTheReaderMayTakeIsNoBarcodesAndANote) {
    if (!readerMemoryIsLimited)
        GTEST_SKIP() << "a reader built with AddressSanitizer runs without a memory limit";
    QImage picture(4000, 4000, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // The reader's libraries alone take about 90 MB of address space, and the 48 MB file as much again.
    const BarcodeReading reading = BarcodeSearch(builtReader, BarcodeSearch::defaultTimeLimit, 128 << 20)
                                       .search(testfiles::writtenByQt(picture, "bmp"));
    EXPECT_TRUE(reading.barcodes.empty());
    EXPECT_EQ(reading.note, notes::outOfMemory());
}

// Stand-in reader programs, written as shell scripts, that fail the way a reader can.
class FailingReader : public ::testing::Test {
protected:
    QString script(const char* name, const QByteArray& body, bool executable = true) {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    QString missing() const { return m_folder.filePath(QStringLiteral("no-such-reader")); }

    // A picture of a few megabytes, more than a pipe holds, so that a reader which never reads it leaves the
    // search writing into a closed pipe.
    const std::vector<std::uint8_t> m_picture = photoWith("7891000315507", 0).jpeg;

private:
    QTemporaryDir m_folder;
};

struct FailureCase {
    const char* name;
    QByteArray script;
    std::string note;
};

TEST_F(FailingReader, EachFailureIsNoBarcodesAndANoteSayingWhy) {
    const FailureCase cases[] = {
        {"takes too long", "exec sleep 30", notes::timedOut()},
        {"aborts", "kill -ABRT $$", notes::readerCrashed()},
        {"is killed", "cat >/dev/null; kill -KILL $$", notes::readerCrashed()},
        {"ends at once with an error", "exit 3", notes::readerExited(3)},
        {"answers nonsense", "cat >/dev/null; echo \"Assertion failed\"", notes::readerAnswerUnclear()},
    };
    for (const FailureCase& c : cases) {
        const BarcodeSearch search(script(c.name, c.script), std::chrono::milliseconds(1500));
        const BarcodeReading reading = search.search(m_picture);
        EXPECT_TRUE(reading.barcodes.empty()) << c.name;
        EXPECT_EQ(reading.note, c.note) << c.name;
    }
}

TEST_F(FailingReader, TheReaderSeesNoVariableOfTheProgramsEnvironmentButPathAndLanguage) {
    qputenv("QUELMORA_PASSWORD", "secret");
    qputenv("LANG", "pt_BR.UTF-8");
    // Answers a barcode when it sees PATH and LANG and nothing of the program's own variable.
    const QByteArray body = "cat >/dev/null\n"
                            "[ -n \"$PATH\" ] && [ \"$LANG\" = pt_BR.UTF-8 ] || exit 2\n"
                            "[ -z \"${QUELMORA_PASSWORD+seen}\" ] || exit 3\n"
                            "echo 'barcode EAN-13 7891000315507 0 0 1 0 1 1 0 1'";
    const BarcodeReading reading =
        BarcodeSearch(script("environment", body), BarcodeSearch::defaultTimeLimit).search(m_picture);
    qunsetenv("QUELMORA_PASSWORD");
    EXPECT_EQ(reading.note, "");
    ASSERT_EQ(reading.barcodes.size(), 1u);
    EXPECT_EQ(reading.barcodes[0].digits, "7891000315507");
}

TEST_F(FailingReader, AReaderThatCannotStartIsNoBarcodesAndANote) {
    for (const QString& program : {missing(), script("not-executable", "exit 0", false)}) {
        const BarcodeReading reading =
            BarcodeSearch(program, BarcodeSearch::defaultTimeLimit).search(m_picture);
        EXPECT_TRUE(reading.barcodes.empty());
        EXPECT_EQ(reading.note, notes::readerNotStarted()) << program.toStdString();
    }
}

// Where the program finds its reader: as built, beside it; as installed, bin/quelmora and
// libexec/quelmora/quelmora-barcode-reader under one prefix.
struct ReaderPlaceCase {
    const char* name;
    bool besideExists;
    bool besideIsExecutable;
    bool installedExists;
    const char* found; // relative to the prefix
};

TEST(BarcodeSearch, FindsTheReaderBesideTheProgramOrElseInTheHelperProgramsFolder) {
    const ReaderPlaceCase cases[] = {
        {"as built", true, true, false, "bin/quelmora-barcode-reader"},
        {"as installed", false, false, true, "libexec/quelmora/quelmora-barcode-reader"},
        {"both: the one beside wins", true, true, true, "bin/quelmora-barcode-reader"},
        {"a file beside that cannot run", true, false, true, "libexec/quelmora/quelmora-barcode-reader"},
        {"neither: beside, to say it did not start", false, false, false, "bin/quelmora-barcode-reader"},
    };
    for (const ReaderPlaceCase& c : cases) {
        const QTemporaryDir prefix;
        const QDir root(prefix.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("libexec/quelmora")));
        const auto place = [&root](const QString& path, bool executable) {
            QFile file(root.filePath(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            if (executable)
                file.setPermissions(file.permissions() | QFile::ExeOwner);
        };
        if (c.besideExists)
            place(QStringLiteral("bin/quelmora-barcode-reader"), c.besideIsExecutable);
        if (c.installedExists)
            place(QStringLiteral("libexec/quelmora/quelmora-barcode-reader"), true);
        EXPECT_EQ(BarcodeSearch::readerProgramFor(root.filePath(QStringLiteral("bin"))),
                  root.filePath(QString::fromLatin1(c.found)))
            << c.name;
    }
}

} // namespace
