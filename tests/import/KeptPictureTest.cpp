#include "import/KeptPicture.h"

#include "images/Base64.h"
#include "import/ImportFolder.h"

#include <gtest/gtest.h>

using namespace quelmora;
using namespace quelmora::import;

namespace {

std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return images::EncodeBase64(bytes);
}

TEST(KeptPicture, APictureIsKeptAsItsFileAndAnyOtherTextAsItIsAndBothComeBackByteForByte) {
    test::ImportFolder folder;
    const std::vector<std::uint8_t> jpeg = seed::encodeJpeg(QImage(300, 200, QImage::Format_RGB32), 90);
    std::string otherBreaks = textOf(jpeg);
    for (std::size_t at = otherBreaks.find("\r\n"); at != std::string::npos;
         at = otherBreaks.find("\r\n", at))
        otherBreaks.erase(at, 1); // LF only, as another program may have written it
    const struct {
        std::string text;
        std::string fileName;
    } cases[] = {
        {textOf(jpeg), "7.jpg"},   {textOf(seed::encodeBmp(QImage(4, 4, QImage::Format_RGB32))), "7.bmp"},
        {otherBreaks, "7.txt"},    {"texto que não é imagem", "7-2.txt"},
        {textOf(jpeg), "7-2.jpg"}, // a second picture of the product takes the next free name
    };
    for (const auto& c : cases) {
        const std::filesystem::path kept = keepPicture(folder.path() / "anteriores", 7, c.text);
        EXPECT_EQ(kept.filename(), c.fileName);
        EXPECT_EQ(keptPictureText(kept), c.text) << c.fileName;
    }
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "anteriores" / "7.jpg"), jpeg.size())
        << "the picture file people can open";
}

} // namespace
