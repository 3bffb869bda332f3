#include "import/TextFold.h"

#include <algorithm>

namespace quelmora::import {

using namespace std::string_view_literals;

std::string foldedForComparison(std::string_view text) {
    // The base letters of U+00C0..U+00FF in upper case ('\0' keeps a letter or sign that has none, such as
    // Æ, ×, ß); the small letters are 0x20 above their capitals.
    static constexpr std::string_view baseLetters = "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0"
                                                    "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0Y"sv;
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte >= 'a' && byte <= 'z') {
            folded += static_cast<char>(byte - 'a' + 'A');
        } else if (byte == 0xC3 && next >= 0x80 && next <= 0xBF) {
            // U+00C0..U+00FF: a letter with an accent gives its base letter; the others their capital.
            const char base = baseLetters[next - 0x80];
            if (base != '\0') {
                folded += base;
            } else {
                folded += text[i];
                folded +=
                    static_cast<char>(next >= 0xA0 && next != 0xB7 && next != 0xBF ? next - 0x20 : next);
            }
            ++i;
        } else if ((byte == 0xCC && next >= 0x80 && next <= 0xBF) ||
                   (byte == 0xCD && next >= 0x80 && next <= 0xAF)) {
            // U+0300..U+036F, the combining accents that names written in decomposed form carry: dropped.
            ++i;
        } else {
            folded += text[i];
        }
    }
    return folded;
}

} // namespace quelmora::import
