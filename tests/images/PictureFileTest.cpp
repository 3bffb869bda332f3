/*
 * Small files are written to a temporary folder and loaded through three entry points:
 * loadPictureFile goes by the extension, while loadPictureForStoring and loadShownImage go by the
 * first bytes. Names often contradict contents on purpose, so that the result shows which of the
 * two decided. Loaded pictures are compared by kind, by bytes, through Base64 or by corner
 * colours, and failures by their exact message.
 */
#include "images/PictureFile.h"

#include "ConvertibleFiles.h"
#include "ImageErrorText.h"
#include "Quadrants.h"
#include "images/Base64.h"
#include "images/FileFormat.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegEncoder.h"
#include "seed/PhonePhotos.h"
#include "seed/SamplePictures.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace quelmora::images;
using namespace quelmora::testfiles;
using quelmora::images::test::errorOf;
using quelmora::seed::exifWithOrientation;
using quelmora::seed::heicFile;
using quelmora::seed::withApp1;
namespace seed = quelmora::seed;

namespace {

// GoogleTest makes a new fixture for each test, so each has its own folder, deleted with it, and
// file names may repeat from test to test.
class PictureFile : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes can be
        // read back as soon as the path is returned. An empty vector leaves a file of zero bytes.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path dir() const { return m_dir.path().toStdString(); }

    const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(seed::drawPhoto(2, 40, 30), 85);
    const std::vector<std::uint8_t> bmp = seed::encodeBmp(seed::drawPhoto(2, 40, 30));

private:
    QTemporaryDir m_dir;
};

TEST_F(PictureFile, ChoosesTheKindByExtensionInAnyLetterCase) {
    // Only the text after the last dot counts, so "a.b.Jpg" is a JPEG. ".bmp" is a bitmap too,
    // although std::filesystem would see no extension in that name.
    const std::vector<std::pair<std::string, PictureKind>> known = {
        {"a.jpg", PictureKind::Jpeg},   {"a.JPEG", PictureKind::Jpeg},    {"a.b.Jpg", PictureKind::Jpeg},
        {"a.bmp", PictureKind::Bitmap}, {"A.BMP", PictureKind::Bitmap},   {"a.png", PictureKind::Png},
        {"a.ICO", PictureKind::Icon},   {"a.wmf", PictureKind::Metafile}, {"a.Emf", PictureKind::Metafile},
        {"a.tif", PictureKind::Tiff},   {"a.TIFF", PictureKind::Tiff},    {".bmp", PictureKind::Bitmap},
    };
    for (const auto& [name, kind] : known)
        EXPECT_EQ(pictureKindForFile(name), kind) << name;

    // The message keeps the letter case of the extension and shows a lone dot where there is none.
    // A dot in a folder's name does not count, as "pictures.jpg/photo" shows.
    const std::vector<std::pair<std::string, std::string>> unknown = {
        {"a.gif", "Unknown picture file extension (.gif)"},
        {"a.JPE", "Unknown picture file extension (.JPE)"},
        {"noextension", "Unknown picture file extension (.)"},
        {"a.", "Unknown picture file extension (.)"},
        {"pictures.jpg/photo", "Unknown picture file extension (.)"},
        {"a.jpg.txt", "Unknown picture file extension (.txt)"},
    };
    for (const auto& [name, message] : unknown)
        EXPECT_EQ(errorOf([&] { pictureKindForFile(name); }), message) << name;
}

TEST_F(PictureFile, UnknownExtensionFailsWithoutOpeningTheFile) {
    // The file does not exist, so a message about its extension shows that the kind is settled
    // before any attempt to open it.
    EXPECT_EQ(errorOf([&] { loadPictureFile(dir() / "missing.gif"); }),
              "Unknown picture file extension (.gif)");
}

TEST_F(PictureFile, ReportsAFileThatCannotBeOpenedWithTheSystemsText) {
    const auto missing = dir() / "missing.jpg";
    EXPECT_EQ(errorOf([&] { loadPictureFile(missing); }),
              "Cannot open file \"" + missing.string() + "\". No such file or directory");
    // On Linux a folder can be opened for reading and fails only when it is read, so this case is
    // not covered by the missing file above.
    std::filesystem::create_directory(dir() / "folder.bmp");
    EXPECT_EQ(errorOf([&] { loadPictureFile(dir() / "folder.bmp"); }),
              "Cannot open file \"" + (dir() / "folder.bmp").string() + "\". Is a directory");
}

TEST_F(PictureFile, LoadsJpegAndBmpAndEncodesTheirFileForms) {
    const Picture photo = loadPictureFile(write("photo.JPG", jpeg));
    EXPECT_EQ(photo.kind(), PictureKind::Jpeg);
    // A JPEG's text holds the file's bytes unchanged.
    EXPECT_EQ(DecodeBase64(Base64FromGraphic(photo)), jpeg);

    const Picture bitmap = loadPictureFile(write("photo.bmp", bmp));
    EXPECT_EQ(bitmap.kind(), PictureKind::Bitmap);
    // The bitmap goes through text and back and is compared by its pixels, which leaves its exact
    // bytes open.
    const Picture readBack = pictureFromBase64(Base64FromGraphic(bitmap), QSize(40, 30));
    EXPECT_EQ(readBack.imageCovering(QSize(40, 30)), bitmap.imageCovering(QSize(40, 30)));
}

TEST_F(PictureFile, AFileOfTheOtherKindFailsByItsExtensionsReader) {
    // Neither loader looks for a better match in the bytes: the reader that the extension names
    // gets them and fails in its own words.
    EXPECT_EQ(errorOf([&] { loadPictureFile(write("photo.jpg", bmp)); }), "JPEG error #53");
    EXPECT_EQ(errorOf([&] { loadPictureFile(write("photo.bmp", jpeg)); }), "Bitmap image is not valid");
}

TEST_F(PictureFile, PngTypedByNameLoadsAndEncodesButCannotBeReadBack) {
    // These 17 bytes are the PNG signature and the start of a header chunk, with no picture behind
    // them, so loading and encoding succeed only because nothing is decoded. Text carries no file
    // name to go by, and reading it back ends in the bitmap reader's error.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13,  10,  26,  10, 0,
                                           0,    0,   13,  'I', 'H', 'D', 'R', 0};
    const Picture picture = loadPictureFile(write("logo.png", png));
    EXPECT_EQ(picture.kind(), PictureKind::Png);
    const std::string text = Base64FromGraphic(picture);
    EXPECT_EQ(DecodeBase64(text), png);
    EXPECT_EQ(errorOf([&] { pictureFromBase64(text, QSize(10, 10)); }), "Bitmap image is not valid");
}

TEST_F(PictureFile, ZeroByteJpegAndBmpLoadAsEmptyPictures) {
    for (const char* name : {"empty.jpg", "empty.bmp"}) {
        const Picture picture = loadPictureFile(write(name, {}));
        EXPECT_TRUE(picture.isEmpty()) << name;
        const std::string text = Base64FromGraphic(picture);
        EXPECT_EQ(text, "") << name;
        // The kind does not survive the text: the empty JPEG comes back as an empty bitmap.
        const Picture readBack = pictureFromBase64(text, QSize(10, 10));
        EXPECT_EQ(readBack.kind(), PictureKind::Bitmap) << name;
        EXPECT_TRUE(readBack.isEmpty()) << name;
    }
}

TEST_F(PictureFile, ForStoringKeepsJpegAndBmpAndConvertsTheRestByTheirFirstBytes) {
    const Picture keptJpeg = loadPictureForStoring(write("photo.png", jpeg));
    EXPECT_EQ(keptJpeg.kind(), PictureKind::Jpeg);
    EXPECT_EQ(keptJpeg.fileBytes(), jpeg);

    const Picture keptBmp = loadPictureForStoring(write("photo.jpg", bmp));
    EXPECT_EQ(keptBmp.kind(), PictureKind::Bitmap);
    // Compared with what loadPictureFile makes of the same bytes rather than with `bmp` itself, so
    // the test asks only that both loaders agree.
    EXPECT_EQ(keptBmp.fileBytes(), loadPictureFile(write("same.bmp", bmp)).fileBytes());

    // PNG bytes under a JPEG name: the conversion follows the content. Its result is lossy, so the
    // corners are checked by named colour and not by exact pixels.
    const Picture converted =
        loadPictureForStoring(write("quadrants.jpg", writtenByQt(quadrantImage(QSize(64, 48)), "png")));
    EXPECT_EQ(converted.kind(), PictureKind::Jpeg);
    EXPECT_EQ(fileFormatOfHead(converted.fileBytes()), FileFormat::Jpeg);
    EXPECT_EQ(cornerColours(converted.imageCovering(QSize(64, 48))), "RGBY");

    EXPECT_EQ(errorOf([&] {
                  loadPictureForStoring(write("notes.png", {'n', 'o', 't', 'e', 's'}));
              }),
              "Unknown picture format");
}

TEST_F(PictureFile, ShownImageIsUprightAndFitsTheBoxWhateverTheFormat) {
    // Stored 64 x 32; turned a quarter by its tag, it shows 32 x 64 and fits a 40 x 40 box as 20 x 40.
    const QImage stored = quadrantImage(QSize(64, 32));
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string corners;
        QSize shown;
    };
    // Tag 6 turns the stored picture a quarter clockwise: blue moves from bottom left to top left,
    // red to top right, yellow to bottom left and green to bottom right, hence BRYG.
    const std::vector<Case> cases = {
        {"jpeg.png", encodeJpeg(stored, 95), "RGBY", QSize(40, 20)},
        {"turned.jpg", withApp1(encodeJpeg(stored, 95), exifWithOrientation(6)), "BRYG", QSize(20, 40)},
        {"bitmap.jpg", seed::encodeBmp(stored), "RGBY", QSize(40, 20)},
        {"png.jpg", writtenByQt(stored, "png"), "RGBY", QSize(40, 20)},
        {"heic.jpg", heicFile(stored, 6), "BRYG", QSize(20, 40)},
    };
    for (const Case& c : cases) {
        const ShownImage shown = loadShownImage(write(c.name, c.bytes), QSize(40, 40));
        EXPECT_EQ(shown.image.size(), c.shown) << c.name;
        // The full size is the upright one before fitting to the box: 32 x 64 for the turned
        // pictures and 64 x 32 for the others.
        EXPECT_EQ(shown.fullSize, c.shown.width() < c.shown.height() ? QSize(32, 64) : QSize(64, 32))
            << c.name;
        EXPECT_EQ(cornerColours(shown.image), c.corners) << c.name;
    }
    EXPECT_EQ(errorOf([&] {
                  loadShownImage(write("notes.jpg", {'n', 'o'}), QSize(40, 40));
              }),
              "Unknown picture format");
    // At four bytes a pixel this would take 40 GB, so the refusal has to come before room for the
    // pixels is made.
    EXPECT_EQ(errorOf([&] { loadShownImage(write("bomb.png", pngClaiming(100000, 100000)), QSize(40, 40)); }),
              "PNG image is too large (100000 x 100000 pixels)");
}

} // namespace
