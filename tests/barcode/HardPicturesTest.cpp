#include "LibraryReading.h"
#include "barcode/ProductBarcodeReader.h"
#include "seed/HardBarcodePictures.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace quelmora;

namespace {

constexpr std::uint32_t kindsSeed = 11;

// Small pictures are where a search tuned for photos loses bars; they are cheap, so they are the most. A
// 12-megapixel photo takes long to make, so the blurred ones are the fewest.
int picturesOf(seed::HardKind kind) {
    switch (kind) {
    case seed::HardKind::Small:
        return 40;
    case seed::HardKind::Blur:
        return 4;
    default:
        return 10;
    }
}

bool holds(const std::vector<std::string>& digits, const std::string& wanted) {
    return std::find(digits.begin(), digits.end(), wanted) != digits.end();
}

// Over pictures of each kind that readers find hard, the reader reads every barcode that ZXing-C++ reads on
// its own, and never gives digits that the picture does not show.
TEST(HardPictures, TheReaderReadsWhatTheLibraryAloneReadsAndNothingElse) {
    for (const seed::HardKind kind : seed::hardKinds) {
        const std::string kindName(seed::hardKindName(kind));
        int readerRight = 0;
        int libraryRight = 0;
        for (const seed::PhotoRecipe& recipe : seed::hardRecipes(kind, kindsSeed, picturesOf(kind))) {
            const seed::BarcodePhoto photo = seed::barcodePhoto(recipe);
            const std::string shown = seed::digitsRead(recipe.labels[0]);
            std::vector<std::string> read;
            for (const barcode::ProductBarcode& barcode : barcode::readProductBarcodes(photo.jpeg).barcodes)
                read.push_back(barcode.digits);
            const bool libraryReads = holds(testfiles::libraryAloneDigits(photo.jpeg), shown);
            libraryRight += libraryReads;
            readerRight += holds(read, shown);
            EXPECT_TRUE(!libraryReads || holds(read, shown)) << kindName << ": " << shown << " missed";
            for (const std::string& digits : read)
                EXPECT_EQ(digits, shown) << kindName << ": a wrong read";
        }
        EXPECT_GE(readerRight, libraryRight) << kindName;
    }
}

} // namespace
