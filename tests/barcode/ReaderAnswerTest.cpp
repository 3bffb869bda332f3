/*
 * Pins down the line-based text that carries a barcode reading as an answer, and the request line
 * that announces a picture's size. A reading is written with readerAnswer and read back with
 * parsedReaderAnswer, which gives either the whole reading or nullopt. The tables then feed it
 * malformed text, where one bad line is enough to lose the whole answer.
 */
#include "barcode/ReaderAnswer.h"

#include <gtest/gtest.h>
#include <optional>

using namespace quelmora::barcode;

namespace {

TEST(ReaderAnswer, AReadingGoesThroughItsAnswerUnchanged) {
    const BarcodeReading reading{
        {{ProductSymbology::Ean13,
          "7891234001016",
          {QPointF(10.25, 20.5), QPointF(300, 20.75), QPointF(300.5, 200), QPointF(10, 199.25)}},
         {ProductSymbology::UpcE, "04252614", {QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8)}}},
        "leitura do código de barras falhou: tempo esgotado"};
    const std::optional<BarcodeReading> parsed = parsedReaderAnswer(readerAnswer(reading));
    ASSERT_TRUE(parsed.has_value());
    // Stops the test here on a wrong size, since the loop below indexes both lists up to 1.
    ASSERT_EQ(parsed->barcodes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(parsed->barcodes[i].symbology, reading.barcodes[i].symbology);
        EXPECT_EQ(parsed->barcodes[i].digits, reading.barcodes[i].digits);
        EXPECT_EQ(parsed->barcodes[i].place, reading.barcodes[i].place);
    }
    EXPECT_EQ(parsed->note, reading.note);
}

TEST(ReaderAnswer, NoAnswerIsNoBarcodes) {
    // Empty text is a valid answer that holds nothing, which differs from nullopt, the result for
    // a refused one.
    const std::optional<BarcodeReading> parsed = parsedReaderAnswer("");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->barcodes.empty());
    EXPECT_TRUE(parsed->note.empty());
}

TEST(ReaderAnswer, ANoteIsOneLineWhateverItQuotes) {
    // A line feed ends a line of the answer, so one inside a note has to become a space when
    // written; left in, it would split the note in two.
    const std::optional<BarcodeReading> parsed =
        parsedReaderAnswer(readerAnswer({{}, "falhou:\nduas linhas"}));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->note, "falhou: duas linhas");
}

// What a reader that went wrong might write: each is refused whole.
const char* const unclearAnswers[] = {
    "barcode EAN-13 7891234001016 1 2 3 4 5 6 7 8", // no line feed
    "barcode EAN-13 7891234001016 1 2 3 4 5 6 7\n",
    "barcode EAN-13 7891234001016 1 2 3 4 5 6 7 8 9\n",
    "barcode EAN-13 7891234001017 1 2 3 4 5 6 7 8\n", // wrong check digit
    "barcode QR 7891234001016 1 2 3 4 5 6 7 8\n",
    "barcode EAN-13 7891234001016 1 2 3 4 5 6 7 x\n",
    "barcode EAN-13 7891234001016 1 2 3 4 5 6 7 nan\n",
    "barcode EAN-13  7891234001016 1 2 3 4 5 6 7 8\n",
    "note a\nnote b\n",
    "Assertion `lineCount() == 1' failed.\n",
};

TEST(ReaderAnswer, AnAnswerWithAnyLineOutOfFormIsNoReading) {
    for (const char* answer : unclearAnswers)
        EXPECT_FALSE(parsedReaderAnswer(answer).has_value()) << answer;
}

struct RequestLineCase {
    const char* line; // without its line feed
    // nullopt stands for a refused line; 0 is a real count, as in "picture 0".
    std::optional<std::size_t> bytes;
};

// The 23-digit number is beyond a 64-bit size_t (about 1.8e19) and must be refused, not wrapped to
// a smaller count.
const RequestLineCase requestLineCases[] = {
    {"picture 0", 0},
    {"picture 2500000", 2500000},
    {"picture ", std::nullopt},
    {"picture -1", std::nullopt},
    {"picture 12x", std::nullopt},
    {"picture  12", std::nullopt},
    {"picture 99999999999999999999999", std::nullopt},
    {"barcode EAN-13 7891234001016 1 2 3 4 5 6 7 8", std::nullopt},
};

TEST(ReaderAnswer, ARequestLineAnnouncesThePicturesBytesAndNothingElseIsOne) {
    for (const RequestLineCase& c : requestLineCases)
        EXPECT_EQ(parsedPictureRequestLine(c.line), c.bytes) << c.line;
    // The writer adds the line feed, while the parser takes the line without it.
    EXPECT_EQ(pictureRequestLine(4096), "picture 4096\n");
}

} // namespace
