/*
 * Turns a barcode reading, or the request for a picture of a given size, into lines of text and
 * back. Writing and parsing share the leading words below, so changing one changes both
 * directions. Parsing is all or nothing: a single line that does not fit makes the whole answer
 * nullopt. A barcode line is split by wordsOf, its digits are checked again by gtinOf, and its
 * coordinates go through numberOf.
 */
#include "barcode/ReaderAnswer.h"

#include "barcode/Gtin.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace quelmora::barcode {
namespace {

constexpr std::string_view barcodeWord = "barcode ";
constexpr std::string_view noteWord = "note ";
constexpr std::string_view pictureWord = "picture ";

// Writes a space and two decimals, so 12.5 becomes " 12.50". A number too long for the buffer
// leaves just the space, and the line then no longer parses.
void appendNumber(std::string& out, double value) {
    std::array<char, 32> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    out += ' ';
    out.append(text.data(), error == std::errc() ? end : text.data());
}

// Two spaces in a row give an empty word, which keeps the later words from sliding into its
// position. The words point into `line`, whose text must outlive them.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    }
    return words;
}

std::optional<double> numberOf(std::string_view word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use and also accepts "inf" and "nan",
    // hence the checks for the end of the word and for a finite value.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<ProductBarcode> barcodeOf(std::string_view line) {
    const std::vector<std::string_view> words = wordsOf(line);
    // The symbology, the digits and two numbers for each of four corners: 1 + 1 + 8.
    if (words.size() != 10)
        return std::nullopt;
    const std::optional<ProductSymbology> symbology = symbologyNamed(words[0]);
    if (!symbology)
        return std::nullopt;
    ProductBarcode barcode{*symbology, std::string(words[1]), {}};
    if (!gtinOf(barcode))
        return std::nullopt;
    for (std::size_t corner = 0; corner < barcode.place.size(); ++corner) {
        // Corner 0 takes words 2 and 3, corner 3 takes words 8 and 9.
        const std::optional<double> x = numberOf(words[2 + 2 * corner]);
        const std::optional<double> y = numberOf(words[3 + 2 * corner]);
        if (!x || !y)
            return std::nullopt;
        barcode.place[corner] = QPointF(*x, *y);
    }
    return barcode;
}

} // namespace

std::string pictureRequestLine(std::size_t bytes) {
    return std::string(pictureWord) + std::to_string(bytes) + '\n';
}

std::optional<std::size_t> parsedPictureRequestLine(std::string_view line) {
    if (!line.starts_with(pictureWord))
        return std::nullopt;
    line.remove_prefix(pictureWord.size());
    std::size_t bytes = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), bytes);
    // "120" passes, "12x" stops before its end, and a minus sign or a number past size_t is an
    // error.
    if (error != std::errc() || end != line.data() + line.size() || line.empty())
        return std::nullopt;
    return bytes;
}

std::string readerAnswer(const BarcodeReading& reading) {
    std::string answer;
    for (const ProductBarcode& barcode : reading.barcodes) {
        answer += barcodeWord;
        answer += symbologyName(barcode.symbology);
        answer += ' ';
        answer += barcode.digits;
        for (const QPointF& corner : barcode.place) {
            appendNumber(answer, corner.x());
            appendNumber(answer, corner.y());
        }
        answer += '\n';
    }
    if (!reading.note.empty()) {
        answer += noteWord;
        // A note is one line, whatever message it quotes.
        for (const char c : reading.note)
            answer += c == '\n' || c == '\r' ? ' ' : c;
        answer += '\n';
    }
    return answer;
}

std::optional<BarcodeReading> parsedReaderAnswer(std::string_view answer) {
    BarcodeReading reading;
    while (!answer.empty()) {
        // A missing line feed means the answer was cut short, however well its last line reads.
        const std::size_t end = answer.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = answer.substr(0, end);
        answer.remove_prefix(end + 1);
        if (line.starts_with(barcodeWord)) {
            std::optional<ProductBarcode> barcode = barcodeOf(line.substr(barcodeWord.size()));
            if (!barcode)
                return std::nullopt;
            reading.barcodes.push_back(std::move(*barcode));
        } else if (line.starts_with(noteWord) && reading.note.empty()) {
            reading.note = line.substr(noteWord.size());
        } else {
            // The line "end" lands here too, so a caller must take it off before parsing.
            return std::nullopt;
        }
    }
    return reading;
}

} // namespace quelmora::barcode
