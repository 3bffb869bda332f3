#pragma once

#include <string>
#include <vector>

namespace quelmora::phone {

// A QR code's modules, row after row, true for dark ones; the quiet zone around it is not included.
struct QrCode {
    int size = 0;
    std::vector<bool> dark;

    bool isDark(int x, int y) const {
        return dark[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size)) +
                    static_cast<std::size_t>(x)];
    }
};

// The QR code of `text` (an address), by ZXing-C++'s writer, with the writer's own error correction level.
QrCode qrCodeOf(const std::string& text);

} // namespace quelmora::phone
