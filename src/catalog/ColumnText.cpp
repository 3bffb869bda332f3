#include "catalog/ColumnText.h"

#include "config/LocaleText.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mysql.h>

namespace quelmora::catalog {
namespace {

// The server's latin1 is Windows code page 1252, with the five bytes that code page leaves undefined taken as
// the C1 control characters of the same number. These are the characters of bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> latin1Controls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isAscii(std::string_view text) {
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        seen |= word;
    }
    for (; i < text.size(); ++i)
        seen |= static_cast<unsigned char>(text[i]);
    return (seen & highBits) == 0;
}

void appendUtf8(std::string& out, char16_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        appendUtf8(out, code >= 0x80 && code < 0xA0 ? latin1Controls[code - 0x80] : char16_t{code});
    }
    return out;
}

} // namespace

ColumnText::ColumnText(unsigned charsetNumber, bool holdsText) {
    if (!holdsText)
        return;
    // Binary strings, whose encoding the client library names ASCII, pass unchanged like ASCII and UTF-8.
    const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(charsetNumber);
    if (charset == nullptr || std::strcmp(charset->encoding, "UTF-8") == 0 ||
        std::strcmp(charset->encoding, "ASCII") == 0)
        return;
    if (std::strcmp(charset->csname, "latin1") == 0) {
        m_conversion = Conversion::Latin1;
    } else {
        m_conversion = Conversion::Other;
        m_codeSet = charset->encoding;
    }
}

std::string_view ColumnText::toUtf8(std::string_view raw, std::string& converted) const {
    if (m_conversion == Conversion::None || (isAscii(raw) && m_conversion == Conversion::Latin1))
        return raw;
    converted = m_conversion == Conversion::Latin1 ? latin1ToUtf8(raw) : config::textToUtf8(raw, m_codeSet);
    return converted;
}

} // namespace quelmora::catalog
