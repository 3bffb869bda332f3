#pragma once

#include <string>
#include <string_view>

namespace quelmora::catalog {

// How the text of one result column becomes the UTF-8 that fields hold. The server sends every column in the
// column's own character set (the connection asks for no conversion of results), so that megabytes of picture
// text, plain ASCII stored in a latin1 column, cross unconverted; text that needs it is converted here,
// exactly as the server would have converted it.
class ColumnText {
public:
    // For a column of the character set numbered `charsetNumber` (the server's number). Values of columns
    // that hold no text (numbers, dates, binary strings) pass as they are.
    ColumnText(unsigned charsetNumber, bool holdsText);

    // `raw` as UTF-8: `raw` itself when it is that already, otherwise its conversion, made in `converted`.
    std::string_view toUtf8(std::string_view raw, std::string& converted) const;

private:
    enum class Conversion { None, Latin1, Other };
    Conversion m_conversion = Conversion::None;
    const char* m_codeSet = nullptr; // the iconv name of the character set, for Other
};

} // namespace quelmora::catalog
