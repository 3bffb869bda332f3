/*
 * Tests the terminal QR drawing by undoing it: the drawn text is parsed back into a grid of
 * modules, the grid is painted as grey pixels, and ZXing decodes those pixels to a text compared
 * with the address. A mistake in either the encoding or the drawing breaks that round trip. The
 * coloured form is checked only for its escape sequences, because the parser takes each byte
 * outside a block glyph as a light module.
 */
#include "phone/QrCode.h"

#include "cli/TerminalQr.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace quelmora;

namespace {

const std::string address = "http://192.168.0.10:8765/parear/" + std::string(64, 'a');

// The modules a terminal drawing shows, quiet zone included: two rows a line, by its half blocks.
std::vector<std::vector<bool>> modulesDrawn(const std::string& drawing) {
    std::vector<std::vector<bool>> rows;
    std::istringstream lines(drawing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<bool> top;
        std::vector<bool> bottom;
        for (std::size_t at = 0; at < line.size();) {
            // Each block glyph is three bytes in UTF-8, so it is matched and skipped as three; any
            // other byte is one module, light in both rows.
            const bool isBlock = line.compare(at, 3, "█") == 0 || line.compare(at, 3, "▀") == 0 ||
                                 line.compare(at, 3, "▄") == 0;
            const std::string glyph = line.substr(at, isBlock ? 3 : 1);
            top.push_back(glyph == "█" || glyph == "▀");
            bottom.push_back(glyph == "█" || glyph == "▄");
            at += glyph.size();
        }
        rows.push_back(top);
        rows.push_back(bottom);
    }
    return rows;
}

// The drawing as a picture, four pixels a module, read back by ZXing-C++'s reader.
std::string readBack(const std::vector<std::vector<bool>>& modules) {
    constexpr int scale = 4;
    const int width = static_cast<int>(modules.front().size()) * scale;
    const int height = static_cast<int>(modules.size()) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    // Integer division maps four pixels to one module: x = 7 reads module 1, x = 8 module 2. Dark
    // is 0, light 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] =
                modules[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)] ? 0 : 255;
    const ZXing::Result result =
        ZXing::ReadBarcode({pixels.data(), width, height, ZXing::ImageFormat::Lum},
                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    // A failed decode gives an empty text, which cannot equal the address.
    const std::wstring text = result.isValid() ? result.text() : std::wstring();
    return {text.begin(), text.end()}; // an address is ASCII
}

TEST(QrCode, TheTerminalDrawingReadsBackAsTheAddress) {
    const phone::QrCode code = phone::qrCodeOf(address);
    ASSERT_GT(code.size, 20);
    const std::vector<std::vector<bool>> modules = modulesDrawn(cli::qrCodeForTerminal(code, false));
    // A quiet zone of four light modules on every side.
    EXPECT_EQ(modules.front().size(), static_cast<std::size_t>(code.size + 8));
    // With four light modules before the code, index 3 is the last light one and index 4 the dark
    // corner of the finder pattern.
    EXPECT_FALSE(modules[3][3]);
    EXPECT_TRUE(modules[4][4]);
    EXPECT_EQ(readBack(modules), address);
}

TEST(QrCode, ColoursOnlyFrameEachLine) {
    const phone::QrCode code = phone::qrCodeOf(address);
    const std::string plain = cli::qrCodeForTerminal(code, false);
    const std::string coloured = cli::qrCodeForTerminal(code, true);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    std::istringstream lines(coloured);
    std::string first;
    std::getline(lines, first);
    EXPECT_TRUE(first.starts_with("\x1b[30;107m"));
    EXPECT_TRUE(first.ends_with("\x1b[0m"));
}

} // namespace
