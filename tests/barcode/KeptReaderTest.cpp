#include "barcode/BarcodeSearch.h"
#include "barcode/ReadingNotes.h"
#include "seed/BarcodePhotos.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelmora;
using namespace quelmora::barcode;

namespace {

const std::string shownNumber = "7891000315507";

// A search that keeps its readers, over stand-in readers written as shell scripts that speak the reader's
// protocol, each start written down, and that fail on pictures of given sizes.
class KeptReader : public ::testing::Test {
protected:
    // A reader that answers every picture with one barcode, unless `onSize` says otherwise for its size:
    // shell lines run in its place (`case` branches of the form "13) kill -ABRT $$ ;;").
    BarcodeSearch searchWith(const QByteArray& onSize) {
        const QString path = m_folder.filePath(QStringLiteral("reader"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo started >> '" +
                     QFile::encodeName(startsFile()) +
                     "'\n"
                     "while read -r word bytes; do\n"
                     "  dd bs=\"$bytes\" count=1 iflag=fullblock status=none >/dev/null\n"
                     "  case $bytes in\n" +
                     onSize +
                     "\n"
                     "  *) echo 'barcode EAN-13 " +
                     QByteArray::fromStdString(shownNumber) +
                     " 0 0 1 0 1 1 0 1'; echo end ;;\n"
                     "  esac\n"
                     "done\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        return BarcodeSearch(path, std::chrono::milliseconds(1500), defaultReaderMemory,
                             ReaderLife::ManyPictures);
    }
    int starts() const {
        QFile file(startsFile());
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
    }

private:
    QString startsFile() const { return m_folder.filePath(QStringLiteral("starts")); }
    QTemporaryDir m_folder;
};

std::vector<std::uint8_t> pictureOf(std::size_t bytes) {
    return std::vector<std::uint8_t>(bytes, 'x');
}

TEST_F(KeptReader, ServesPictureAfterPictureFromOneStart) {
    const BarcodeSearch search = searchWith("");
    for (std::size_t bytes : {10u, 2000u, 300000u}) {
        const BarcodeReading reading = search.search(pictureOf(bytes));
        ASSERT_EQ(reading.barcodes.size(), 1u) << bytes << ": " << reading.note;
        EXPECT_EQ(reading.barcodes[0].digits, shownNumber);
    }
    EXPECT_EQ(starts(), 1);
}

struct FailureCase {
    const char* name;
    QByteArray onSize; // what the reader does with a picture of 13 bytes
    std::string note;
};

// A reader that fails on one picture gives that picture the note that says why; the pictures after it are
// read by a new reader.
TEST_F(KeptReader, APictureThatEndsItsReaderIsThatPicturesFailureAlone) {
    const FailureCase cases[] = {
        {"aborts", "13) kill -ABRT $$ ;;", notes::readerCrashed()},
        {"ends with an error", "13) exit 3 ;;", notes::readerExited(3)},
        {"takes too long", "13) exec sleep 30 ;;", notes::timedOut()},
        {"answers nonsense", "13) echo 'Assertion failed'; echo end ;;", notes::readerAnswerUnclear()},
    };
    for (const FailureCase& c : cases) {
        const int startsBefore = starts();
        const BarcodeSearch search = searchWith(c.onSize);
        EXPECT_EQ(search.search(pictureOf(10)).barcodes.size(), 1u) << c.name;
        const BarcodeReading failed = search.search(pictureOf(13));
        EXPECT_TRUE(failed.barcodes.empty()) << c.name;
        EXPECT_EQ(failed.note, c.note) << c.name;
        const BarcodeReading next = search.search(pictureOf(10));
        EXPECT_EQ(next.barcodes.size(), 1u) << c.name << ": " << next.note;
        EXPECT_EQ(starts() - startsBefore, 2) << c.name;
    }
}

TEST(KeptReaderProgram, ReadsOnePhotoAfterAnotherWithTheirOwnBarcodes) {
    const BarcodeSearch search(QStringLiteral(QUELMORA_BARCODE_READER), BarcodeSearch::defaultTimeLimit,
                               defaultReaderMemory, ReaderLife::ManyPictures);
    for (const char* digits : {"7891000315507", "7896036090244", "7891000315507"}) {
        seed::PhotoRecipe recipe;
        recipe.size = QSize(1200, 900);
        seed::Label label;
        label.digits = digits;
        label.widthShare = 0.3;
        label.angle = 25;
        recipe.labels = {label};
        const BarcodeReading reading = search.search(seed::barcodePhoto(recipe).jpeg);
        ASSERT_EQ(reading.barcodes.size(), 1u) << digits << ": " << reading.note;
        EXPECT_EQ(reading.barcodes[0].digits, digits);
    }
    const std::vector<std::uint8_t> notAPicture{'x', 'y', 'z'};
    EXPECT_EQ(search.search(notAPicture).note, notes::pictureUnreadable("Unknown picture format"));
}

} // namespace
