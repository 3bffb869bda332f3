/*
 * Draws a QR code as text by pairing module rows, so that each character shows an upper and a
 * lower module.
 */
#include "cli/TerminalQr.h"

namespace quelmora::cli {
namespace {

constexpr int quietZone = 4;

// Coordinates outside the code count as light, which produces the quiet zone and the missing lower
// row when the height is odd.
bool isDarkAt(const phone::QrCode& code, int x, int y) {
    return x >= 0 && y >= 0 && x < code.size && y < code.size && code.isDark(x, y);
}

} // namespace

std::string qrCodeForTerminal(const phone::QrCode& code, bool colours) {
    std::string text;
    // A code of size 21 runs from -4 to 24 in steps of 2, giving 15 lines of 29 characters; the
    // last one's lower half is row 25, outside the code.
    for (int y = -quietZone; y < code.size + quietZone; y += 2) {
        if (colours)
            text += "\x1b[30;107m";
        for (int x = -quietZone; x < code.size + quietZone; ++x) {
            const bool top = isDarkAt(code, x, y);
            const bool bottom = isDarkAt(code, x, y + 1);
            text += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
        }
        if (colours)
            text += "\x1b[0m";
        text += '\n';
    }
    return text;
}

} // namespace quelmora::cli
